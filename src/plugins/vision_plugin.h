#pragma once
// Base of the vision back ends behind the plug-in class "com.tavlin.nativevision.VeldoPluginMainClass".
// It reads the contract's calls ("SetContext", "InitVision", "Detection", "Classification",
// "DetectToClassify", "StopVision"), checks their arguments and hands them to the back end; the back end
// answers every frame exactly once with Answer, from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "foundation/comm_enum.h"
#include "platform/bridge/plugin.h"
#include "platform/engine/cpu_meter.h"

namespace juggle {

class VisionPlugin : public Plugin {
 public:
  // Where the answers go: the bridge object's result method.
  static constexpr std::string_view kResultObject = "AOSManager";
  static constexpr std::string_view kResultMethod = "SetJsonData";

  struct InitParams {
    CommEnum::VisionMode mode = CommEnum::VisionMode::INVALID;
    bool floatTexture = false;
    std::string dataPath;  // the file names below are relative to it
    std::string deModel, deLabel, clModel, clLabel;
    std::optional<std::string> findCategory, findTarget;  // null when absent
  };

  // The field that reports the back end's own processor use, in percent of one core over the last second:
  // the CPU time of its calls (on the game's main thread) and of the threads it registered with TrackThread,
  // not the game's drawing, physics or sound.
  static constexpr std::string_view kCpuUsageField = "cpuUsage";

  bool Call(std::string_view method, std::span<const PluginArg> args) final;
  std::optional<PluginArg> GetStatic(std::string_view field) const override;

  // The weight set with "SetWeight"(float 0..1); 0.5 until one is set. What it weighs is the back end's
  // affair (OnSetWeight); a back end without such a choice ignores it.
  float weight() const { return m_Weight; }

  // Sends one result text to the game: an empty text means the frame gave no result. Any thread.
  static void Answer(std::string_view text);

  bool initialised() const { return m_Initialised; }
  const InitParams& initParams() const { return m_Init; }
  const PluginObject& activity() const { return m_Activity; }

 protected:
  virtual void OnSetContext(const PluginObject& /*activity*/) {}
  virtual void OnInitVision(const InitParams& /*params*/) {}
  // One frame, sent in `mode` with the texture's handle. Must lead to exactly one Answer (now or later).
  virtual void OnFrame(CommEnum::VisionMode mode, std::int32_t texture) = 0;
  virtual void OnStopVision() {}
  virtual void OnSetWeight(float /*weight*/) {}
  // Methods of a back end's own, outside the contract; false when it has none of that name.
  virtual bool OnOtherCall(std::string_view /*method*/, std::span<const PluginArg> /*args*/) { return false; }

  // A thread of the back end's own, counted in its processor use; untrack it before joining it.
  void TrackThread(std::thread& thread) { m_Cpu.TrackThread(thread.native_handle()); }
  void UntrackThread(std::thread& thread) { m_Cpu.UntrackThread(thread.native_handle()); }

 private:
  PluginObject m_Activity;
  InitParams m_Init;
  bool m_Initialised = false;
  float m_Weight = 0.5f;
  bool Dispatch(std::string_view method, std::span<const PluginArg> args);

  mutable CpuMeter m_Cpu{CpuMeter::Scope::Own};
};

}  // namespace juggle
