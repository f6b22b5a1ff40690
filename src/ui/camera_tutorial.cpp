#include "ui/camera_tutorial.h"

#include "platform/input/input.h"
#include "vision/vision_camera.h"

namespace juggle {

std::string_view CameraTutorial::Guidance(const Seen& seen) {
  if (!seen.anyResult) return kStartingText;
  if (seen.warning == "dark" || seen.shown == VisionDataPool::Warning::TooDark) return kDarkText;
  if (seen.calibrating) return kCalibratingText;
  // A foot right in front of the lens hides the floor too: the foot is what to tell the player about, so
  // the foot's warnings come before the floor's.
  if (seen.shown == VisionDataPool::Warning::TooClose) return kTooCloseText;
  if (seen.shown == VisionDataPool::Warning::TooHigh) return kTooHighText;
  if (seen.warning == "nofloor") return kNoFloorText;
  if (seen.feet >= 2) return kBothFeetText;
  if (seen.feet == 1) return kOneFootText;
  return kStepInText;
}

void CameraTutorial::Recalibrate() {
  VisionCamera* camera = VisionCamera::s_Instance.get();
  if (!camera) return;
  ++m_Recalibrations;
  // A fresh start of the plug-in: the webcam back end learns the empty floor again.
  camera->VisionStart();
}

void CameraTutorial::Update() {
  if (Input::GetKeyDown(KeyCode::R)) Recalibrate();
  UILabel* label = text.get();
  if (!label) return;
  const VisionDataPool& pool = *VisionDataPool::Instance();
  Seen seen;
  seen.anyResult = pool.stats.results > 0;
  seen.calibrating = pool.nativeVisionData.Status == "calibrating";
  seen.warning = pool.nativeVisionData.Warning;
  seen.shown = pool.lastWarning;
  // Only an entry whose lifetime equals framesToPersist counts as a foot; any other value adds
  // nothing.
  for (const VisionData& d : pool.visionData) seen.feet += d.lifetime == pool.framesToPersist ? 1 : 0;
  const std::string_view guidance = Guidance(seen);
  if (label->text != guidance) label->text.assign(guidance);
}

}  // namespace juggle
