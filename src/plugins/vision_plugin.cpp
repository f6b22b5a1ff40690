/*
 * Decodes the bridge's string-named calls into typed hooks of the derived back end. Call wraps
 * Dispatch in processor-time accounting; Dispatch checks the arguments, stores what the getters
 * return and then runs the hook. Frames go on to OnFrame, whose results return to the game through
 * Answer, while names outside the contract fall through to OnOtherCall.
 */
#include "plugins/vision_plugin.h"

#include <algorithm>
#include <cmath>

#include "platform/bridge/bridge.h"

namespace juggle {
namespace {

std::string Text(const PluginArg& a) {
  const std::string* s = a.If<std::string>();
  return s ? *s : std::string();
}

// Unlike Text, keeps a missing string apart from an empty one.
std::optional<std::string> Nullable(const PluginArg& a) {
  if (const std::string* s = a.If<std::string>()) return *s;
  return std::nullopt;
}

}  // namespace

void VisionPlugin::Answer(std::string_view text) { Bridge::SendMessage(kResultObject, kResultMethod, text); }

bool VisionPlugin::Call(std::string_view method, std::span<const PluginArg> args) {
  // The time the back end spends in its calls is its own processor use.
  m_Cpu.BeginCall();
  const bool handled = Dispatch(method, args);
  m_Cpu.EndCall();
  return handled;
}

// Returns whether the method name is known, not whether the call worked: rejected arguments still
// give true.
bool VisionPlugin::Dispatch(std::string_view method, std::span<const PluginArg> args) {
  using CommEnum::VisionMode;
  VisionMode frameMode = VisionMode::INVALID;
  if (method == "Detection")
    frameMode = VisionMode::DETECT_MODE;
  else if (method == "Classification")
    frameMode = VisionMode::CLASSIFY_MODE;
  else if (method == "DetectToClassify")
    frameMode = VisionMode::DETECT_TO_CLASSIFY_MODE;
  if (frameMode != VisionMode::INVALID) {
    if (CheckArgs(method, args, "I")) {
      OnFrame(frameMode, *args[0].If<std::int32_t>());
    } else {
      // The game still waits for this frame's answer: give it one, without a result.
      Answer(std::string());
    }
    return true;
  }
  if (method == "SetContext") {
    if (CheckArgs(method, args, "O")) {
      const PluginObject* o = args[0].If<PluginObject>();
      m_Activity = o ? *o : PluginObject();
      OnSetContext(m_Activity);
    }
    return true;
  }
  if (method == "InitVision") {
    if (!CheckArgs(method, args, "IZSSSSSSS")) return true;
    InitParams p;
    p.mode = static_cast<VisionMode>(*args[0].If<std::int32_t>());
    p.floatTexture = *args[1].If<bool>();
    p.dataPath = Text(args[2]);
    p.deModel = Text(args[3]);
    p.deLabel = Text(args[4]);
    p.clModel = Text(args[5]);
    p.clLabel = Text(args[6]);
    p.findCategory = Nullable(args[7]);
    p.findTarget = Nullable(args[8]);
    // Stored before the hook runs, so initParams() and initialised() are already current inside
    // it.
    m_Init = std::move(p);
    m_Initialised = true;
    OnInitVision(m_Init);
    return true;
  }
  if (method == "StopVision") {
    if (CheckArgs(method, args, "")) OnStopVision();
    return true;
  }
  if (method == "SetWeight") {
    if (CheckArgs(method, args, "F")) {
      const float w = *args[0].If<float>();
      // std::clamp would let NaN through, so it becomes the neutral 0.5; 1.7 becomes 1 and -2
      // becomes 0.
      m_Weight = std::isnan(w) ? 0.5f : std::clamp(w, 0.f, 1.f);
      OnSetWeight(m_Weight);
    }
    return true;
  }
  return OnOtherCall(method, args);
}

std::optional<PluginArg> VisionPlugin::GetStatic(std::string_view field) const {
  if (field == kCpuUsageField) return PluginArg(m_Cpu.Sample());
  return std::nullopt;
}

}  // namespace juggle
