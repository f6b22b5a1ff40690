#pragma once
// The bridge to the vision plug-in. It creates the plug-in object from its class name, copies the model and
// label files from the game's shipped data folder to the persistent data folder at its first frame, starts
// the plug-in, hands it frames and receives its results.
//
// The plug-in's contract: an object of kPluginClassName made with no arguments, whose void methods are
//   "SetContext"(activity object)            once, right after the object is made;
//   "InitVision"(int mode, boolean float texture, String data folder, String detection model,
//                String detection labels, String classification model, String classification labels,
//                String category filter or null, String target or null)     once the files are copied;
//   "Detection"(int texture), "Classification"(int texture), "DetectToClassify"(int texture)   per frame;
//   "StopVision"()                           when StopVision is called.
// It answers every frame exactly once, with a JSON text (or an empty text for no result), by a message to the
// method "SetJsonData" of the object "AOSManager" (the name this object gets). The message is delivered on
// the main thread. Frames may come before "InitVision"; the plug-in answers them too.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "foundation/comm_enum.h"
#include "foundation/global_singleton.h"
#include "platform/bridge/plugin.h"
#include "vision/native_vision.h"
#include "vision/timer.h"
#include "vision/vision_result.h"

namespace juggle {

// Who the bridge works for (the NativeManager): it tells the bridge the camera's mode and what it knows of
// each frame sent, and receives every result as one record. Main thread.
class IBridgeClient {
 public:
  virtual ~IBridgeClient() = default;
  // The camera's current mode, read when the plug-in is started (INVALID without a camera).
  virtual CommEnum::VisionMode CameraMode() = 0;
  // What the sender knows of the frame being handed to the plug-in now.
  virtual FrameStamp StampFrame() = 0;
  // One result, with its frame's stamps.
  virtual void OnResult(const VisionResult& result) = 0;
};

class AOSManager : public GlobalSingleton<AOSManager>, public INativeVision {
 public:
  static constexpr std::string_view kPluginClassName = "com.tavlin.nativevision.VeldoPluginMainClass";
  // The files the plug-in reads, in the order they are copied.
  static constexpr std::array<std::string_view, 4> kModelFiles = {"de_model.tflite", "de_label.txt",
                                                                  "cl_model.tflite", "cl_label.txt"};

  // The persistent data folder followed by "/"; set by the start-up copy.
  std::string toPath;
  // The activity the plug-in receives through "SetContext", read from the player class.
  PluginObject activityContext;
  PluginObject mainClass;
  // The plug-in object; null when its class could not be created (every plug-in call is then skipped).
  PluginObject nativeVisionInstance;
  Timer timer;

  void InitVision(int nVisionMode, bool float_texture, std::string_view data_path, std::string_view de_model,
                  std::string_view de_label, std::string_view cl_model, std::string_view cl_label,
                  std::optional<std::string_view> find_category,
                  std::optional<std::string_view> find_target) override;
  void StopVision() override;
  // Replaces the plug-in with a new one of the class registered now (a back end chosen during the run): the
  // old one is stopped (it answers what it still holds) and the new one gets the context and, when the
  // start-up copy has run, "InitVision" as the first one got it.
  void ReplaceVision();
  void Classify(TextureHandle tex) override;
  void Detect(TextureHandle tex) override;
  void DetectToClassify(TextureHandle tex) override;
  void SetJsonData(const std::string& str) override;
  // The plug-in's processor use in percent of one core (its "cpuUsage" field); 0 without a plug-in.
  float GetCPUUsage() override;
  float GetAvgTime() override { return timer.GetAvgTime(); }
  // Not implemented: throws NotImplementedError. No part of the game calls them.
  float GetScaleFactor() override;
  float GetStatusBarPointHeight() override;
  // Hands the weight to the plug-in ("SetWeight"(float)); GetWeight answers the last one set.
  void SetWeight(float weight) override;
  float GetWeight() override { return m_Weight; }

  // Who receives the results (not owned; null: nobody, the results are dropped). The client clears itself
  // when it goes.
  void SetClient(IBridgeClient* client) { m_Client = client; }
  IBridgeClient* client() const { return m_Client; }

  // Whether the start-up copy has run and "InitVision" was sent.
  bool visionInitialised() const { return m_Initialised; }

 protected:
  void Init() override;
  void Start() override;

 private:
  // The start-up copy of the model and label files, then "InitVision".
  void NativeInit();
  void SendFrame(std::string_view method, TextureHandle tex);

  bool m_Initialised = false;
  IBridgeClient* m_Client = nullptr;
  // The game time of the last frame sent (its capture), NaN before the first, and what the sender knew of
  // it; results counted.
  double m_FrameTime = std::numeric_limits<double>::quiet_NaN();
  FrameStamp m_FrameStamp;
  std::uint64_t m_Results = 0;
  float m_Weight = 0.5f;
};

}  // namespace juggle
