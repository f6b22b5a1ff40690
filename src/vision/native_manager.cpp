/*
 * Keeps the pointer to the vision bridge and the static hooks and stamp that accompany its
 * results. Init takes the AOSManager, if there is one, as both bridge and owner.
 */
#include "vision/native_manager.h"

#include "platform/engine/screen.h"
#include "vision/aos_manager.h"
#include "vision/vision_errors.h"

namespace juggle {

NativeManager::VisionCameraHooks NativeManager::cameraHooks;
NativeManager::ResultStamp NativeManager::resultStamp;

void NativeManager::DescribeCurrentResult(std::string& out) {
  if (s_ResultOrigin)
    s_ResultOrigin->DescribeResult(resultStamp.index, out);
  else
    out = "the vision plug-in";
}

Event<const std::string&>& NativeManager::onJsonData() {
  // Built on the first call, so a subscriber can't reach it before it exists.
  static Event<const std::string&> s_Event;
  return s_Event;
}

void NativeManager::Init() {
  if (AOSManager* bridge = AOSManager::Instance()) SetNativeInstance(bridge, bridge);
  const int width = Screen::width();
  // A 1440 pixel wide screen gives 0.5.
  if (width > 720) _ratio = 720.f / static_cast<float>(width);
}

void NativeManager::SetNativeInstance(INativeVision* native, Behaviour* owner) {
  _native = native;
  m_NativeOwner = Ref<Behaviour>(owner);
  // Tells a destroyed owner from one never given: both leave m_NativeOwner empty, but only the
  // first makes GetNativeInstance throw.
  m_TrackOwner = owner != nullptr;
}

INativeVision* NativeManager::GetNativeInstance() {
  if (!_native || (m_TrackOwner && !m_NativeOwner)) throw NullReferenceError("Native Instance is null");
  return _native;
}

}  // namespace juggle
