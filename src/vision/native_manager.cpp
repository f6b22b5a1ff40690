/*
 * Links the vision bridge to the code that uses its results. Init registers this manager as the
 * bridge's client; results then arrive in OnResult and go out through a shared event. Questions
 * about the camera are answered from static hooks, with a fallback for each unset one.
 */
#include "vision/native_manager.h"

#include "platform/engine/screen.h"
#include "vision/aos_manager.h"
#include "vision/result_path.h"
#include "vision/vision_errors.h"

namespace juggle {

NativeManager::VisionCameraHooks NativeManager::cameraHooks;

void NativeManager::DescribeResult(std::uint64_t index, std::string& out) {
  if (s_ResultOrigin)
    s_ResultOrigin->DescribeResult(index, out);
  else
    out = "the vision plug-in";
}

JUGGLE_RESULT_PATH Event<const VisionResult&>& NativeManager::onJsonData() {
  static Event<const VisionResult&> s_Event;
  return s_Event;
}

void NativeManager::Init() {
  if (AOSManager* bridge = AOSManager::Instance()) {
    SetNativeInstance(bridge, bridge);
    bridge->SetClient(this);
    m_Bridge = Ref<AOSManager>(bridge);
  }
  const int width = Screen::width();
  // A screen 1440 wide gives 0.5.
  if (width > 720) _ratio = 720.f / static_cast<float>(width);
}

NativeManager::~NativeManager() {
  // The bridge may be gone or have another client by now, whose registration must stay.
  if (AOSManager* bridge = m_Bridge.get(); bridge && bridge->client() == this) bridge->SetClient(nullptr);
}

CommEnum::VisionMode NativeManager::CameraMode() {
  return cameraHooks.mode ? cameraHooks.mode() : CommEnum::VisionMode::INVALID;
}

FrameStamp NativeManager::StampFrame() {
  return cameraHooks.frameStamp ? cameraHooks.frameStamp() : FrameStamp{};
}

JUGGLE_RESULT_PATH void NativeManager::OnResult(const VisionResult& result) {
  // Listeners run before the camera is marked ready to send again.
  onJsonData().Invoke(result);
  if (cameraHooks.setReadyToSend) cameraHooks.setReadyToSend(true);
}

void NativeManager::SetNativeInstance(INativeVision* native, Behaviour* owner) {
  _native = native;
  m_NativeOwner = Ref<Behaviour>(owner);
  m_TrackOwner = owner != nullptr;
}

INativeVision* NativeManager::GetNativeInstance() {
  // The raw pointer does not turn null when its owner is destroyed, so an owner that was given is
  // checked as well.
  if (!_native || (m_TrackOwner && !m_NativeOwner)) throw NullReferenceError("Native Instance is null");
  return _native;
}

}  // namespace juggle
