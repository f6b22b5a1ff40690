#pragma once
// The vision controller: starts and stops the flow of frames, feeds each result's detections slot by slot
// into the box trackers, and at every displayed frame places the foot marks at the trackers' predictions.
//
// Two foot slots, 0 and 1. Slot k has tracker k, the left mark _LeftFootPool[k] and the right mark
// _RightFootPool[k]; the slot's foot type decides which of the two is shown. The tracker of slot k is created
// at the slot's first usable detection, and only once slot k - 1 has one, so slot 0 is the first foot seen.
// While only slot 0 is tracked it shows as the right foot; once both are, slot 0 is the left and slot 1 the
// right foot. After a kick the other foot's marks glow.
//
// The trackers run in seconds: at every displayed frame each is predicted once with the frame's real time
// step, so a mark stands where its foot is at the display time, whatever the result rate. A detection is
// compared with where the tracker says the foot was when its picture was taken (the result's capture stamp);
// the jump the correction makes is not shown at once but blended in over _correctionBlendSeconds.
//
// Vision starts 1.5 seconds after the controller is set up. The pending values (_maxVisibleMarkCountNew,
// _scoreFilterValueNew), which the developer screen writes, are taken over when enabled and at every frame.
#include <array>
#include <vector>

#include "foundation/comm_enum.h"
#include "foundation/scene_singleton.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "vision/sort_smoothing.h"
#include "vision/vision_data.h"
#include "vision/vision_mark_ui.h"
#include "vision/vision_result.h"

namespace juggle {

class VisionCtrl : public SceneSingleton<VisionCtrl> {
 public:
  using MarkList = std::vector<Ref<VisionMarkUI>>;
  // Who lends the foot marks: appends its marks to both lists and parks them under the parent. The gameplay
  // scene hands the level loader's pools to the controller when it is built; without a source the lists
  // stay as they are.
  using MarkSource = void (*)(Transform* parent, MarkList& left, MarkList& right);
  static constexpr float START_VISION_DELAY = 1.5f;
  static constexpr int kSlotCount = 2;

  // How many entries of a result are considered.
  std::int32_t _maxVisibleMarkCount = 10;
  std::int32_t _maxVisibleMarkCountNew = 10;
  // The marks of each foot, index = slot.
  MarkList _LeftFootPool;
  MarkList _RightFootPool;
  // Usable slots: the smaller count of the two lists (set when enabled, 0 after disabling).
  std::int32_t _maxMarkCount = 1;
  // Minimum score of an entry, inclusive.
  float _scoreFilterValueCur = 0.2f;
  float _scoreFilterValueNew = 0.2f;
  bool _isRun = false;
  // Detection picture size over the scaled screen size, as the vision camera puts it on each frame it sends.
  Vec2 _detectionRatio{1, 1};
  SORTSmoothing smoothing;
  std::array<bool, kSlotCount> trackerInitialized{false, false};
  // How long a tracker's correction takes to show in full on its mark (an exponential blend).
  float _correctionBlendSeconds = 0.06f;
  // In a window the marks drawn in a frame are seen at its present, about one frame after the frame's time:
  // they are placed where the trackers say the feet are then, at most this far ahead (seconds). Headless
  // runs place them at the frame's time.
  float _maxDisplayLead = 1.f / 30.f;

  // Where the marks come from (read when enabled).
  MarkSource markSource = nullptr;

  // Set once both foot slots have a tracker; the HUD's tutorial reads it, and clears it once it moved on.
  // Class-level: it outlives the controller until the HUD has seen it.
  static bool FeetDetected() { return s_FeetDetected; }
  static void SetFeetDetected(bool detected) { s_FeetDetected = detected; }

  VisionCtrl();

  void StartVision();
  void StopVision();
  // The detection pool's subscriber: one call per result, with null after an empty result text, and the
  // result's record (its frame's capture stamps).
  void OnNativeVision(const std::vector<VisionData>* value, const VisionResult& result);
  // A result without stamps (tests, tools).
  void OnNativeVision(const std::vector<VisionData>* value) { OnNativeVision(value, VisionResult{}); }
  // After a kick by footType, the other foot's marks glow.
  void TurnOnGlows(CommEnum::FootType footType);
  void SetMaxVisibleMarkCount(std::int32_t nCount) { _maxVisibleMarkCountNew = nCount; }
  void SetScoreFilterValue(float fScore) { _scoreFilterValueNew = fScore; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  void Init() override;
  void Deinit() override;

 private:
  // The detection ratio and the trackers' noise follow the screen's size: worked out when enabled and again
  // whenever the window is resized.
  void MapToScreen();
  Vec2 m_MappedScreen{0, 0};
  void ApplyPendingValues();
  void SetFootData(const VisionData& visionData, int index);
  void HideFeet(int index);
  void PredictSlot(int slot, CommEnum::FootType footType, double now);
  CommEnum::FootType SlotFoot(int slot) const;
  // How far after the frame's time its marks are seen (0 headless).
  double DisplayLead() const;
  void UpdateSlot(int slot, const VisionData& entry, double capture);
  VisionMarkUI* LeftMark(int index) const;
  VisionMarkUI* RightMark(int index) const;

  // Per slot: the game time its tracker has been predicted to, and the part of the last corrections not
  // shown yet (screen pixels, added to the predicted centre and fading out).
  std::array<double, kSlotCount> m_TrackerTime{0, 0};
  std::array<Vec2, kSlotCount> m_Correction{};
  // When each slot's last detection was taken (game time; -1: none yet).
  std::array<double, kSlotCount> m_LastCapture{-1, -1};
  // The frame whose marks have been placed (a result that comes later in that frame places them again).
  std::uint64_t m_PlacedFrame = UINT64_MAX;
  inline static bool s_FeetDetected = false;
};

}  // namespace juggle
