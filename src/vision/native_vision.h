#pragma once
// The game's side of the vision back end: what the vision camera, the developer screen and the controller
// call. The one implementation is AOSManager, which talks to the vision plug-in through the plug-in bridge.
//
// A texture crosses as its native GPU handle (the render system's texture handle), never as pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/texture.h"

namespace juggle {

class INativeVision {
 public:
  virtual ~INativeVision() = default;

  // Starts the plug-in. The file names are relative to data_path; find_category and find_target may be absent
  // (the plug-in receives null).
  virtual void InitVision(int nVisionMode, bool float_texture, std::string_view data_path,
                          std::string_view de_model, std::string_view de_label, std::string_view cl_model,
                          std::string_view cl_label, std::optional<std::string_view> find_category,
                          std::optional<std::string_view> find_target) = 0;
  virtual void StopVision() = 0;
  // Each hands one frame to the plug-in, which answers it once, later, through SetJsonData.
  virtual void Classify(TextureHandle tex) = 0;
  virtual void Detect(TextureHandle tex) = 0;
  virtual void DetectToClassify(TextureHandle tex) = 0;
  // The plug-in's answer to one frame (an empty text: no result). Reached through the plug-in's message.
  virtual void SetJsonData(const std::string& str) = 0;
  virtual float GetCPUUsage() = 0;
  // Mean time from sending a frame to its result, in whole milliseconds.
  virtual float GetAvgTime() = 0;
  virtual float GetScaleFactor() = 0;
  virtual float GetStatusBarPointHeight() = 0;
  virtual void SetWeight(float weight) = 0;
  virtual float GetWeight() = 0;
};

}  // namespace juggle
