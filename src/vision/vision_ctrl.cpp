/*
 * Turns vision results into foot marks that move smoothly between results. OnNativeVision takes in
 * a result and creates or corrects one tracker per foot slot, while Update advances the trackers
 * every frame and places the marks through PredictSlot and SetFootData. The two sides share
 * m_TrackerTime, the moment a tracker's state stands for, and m_Correction, the offset that keeps
 * a corrected mark from jumping. OnEnable has to collect the marks first: while _maxMarkCount is
 * 0, a result only re-arms the camera.
 */
#include "vision/vision_ctrl.h"

#include <algorithm>
#include <cmath>

#include "foundation/comm_func.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/render/render_system.h"
#include "vision/kalman_box_tracker.h"
#include "vision/native_manager.h"
#include "vision/result_path.h"
#include "vision/vision_camera.h"
#include "vision/vision_data_pool.h"
#include "vision/vision_latency.h"

namespace juggle {
namespace {

using CommEnum::FootType;

}  // namespace

VisionCtrl::VisionCtrl() {
  _LeftFootPool.reserve(16);
  _RightFootPool.reserve(16);
}

void VisionCtrl::Init() {
  Application::SetTargetFrameRate(60);
  Debug::SetStackTrace(LogLevel::Info, false);
  RegisterMethod("StartVision", [this](const std::string&) { StartVision(); });
  Invoke("StartVision", START_VISION_DELAY);
}

void VisionCtrl::Deinit() { StopVision(); }

// New limits take effect at OnEnable or the next Update, not when they are set, so the slots of
// one result are judged by the same limits.
void VisionCtrl::ApplyPendingValues() {
  _maxVisibleMarkCount = _maxVisibleMarkCountNew;
  _scoreFilterValueCur = _scoreFilterValueNew;
}

void VisionCtrl::OnEnable() {
  ApplyPendingValues();
  MapToScreen();
  if (markSource) markSource(&transform(), _LeftFootPool, _RightFootPool);
  // The smaller pool decides, so that every counted slot has an entry on both sides: 3 left and 2
  // right marks give 2 slots. It has to follow markSource, which is handed the pools to fill.
  _maxMarkCount = static_cast<std::int32_t>(std::min(_LeftFootPool.size(), _RightFootPool.size()));
}

// Runs at enable and again when Update sees another screen size. On a screen 1920 pixels high the
// noise is scaled by 2; trackers that already exist are not given the new noise.
void VisionCtrl::MapToScreen() {
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  m_MappedScreen = {sw, sh};
  // The trackers' noise is given for a screen 960 pixels high: scaled to this one, a foot's motion gives the
  // same marks at any window size.
  if (sh > 0) smoothing.SetNoise(KalmanBoxTracker::Noise{}.Scaled(sh / 960.0));
  const NativeManager* native = NativeManager::Instance();
  const float r = native ? native->_ratio : 1.f;
  _detectionRatio =
      Vec2{VisionCamera::DetectionWidth() / (r * sw), VisionCamera::DetectionHeight() / (r * sh)};
}

void VisionCtrl::OnDisable() {
  // Comes before the count is cleared, because StopVision hides the marks by looping up to
  // _maxMarkCount.
  StopVision();
  _maxMarkCount = 0;
}

void VisionCtrl::StartVision() {
  // Keeps a second call from adding the listener twice, as Init's delayed call may come after a
  // direct one.
  if (_isRun) return;
  _isRun = true;
  VisionDataPool::Instance()->onNativeVision.AddListener(this, &VisionCtrl::OnNativeVision);
  VisionCamera::StartVision();
}

void VisionCtrl::StopVision() {
  if (!_isRun) return;
  // Cleared first, so that a result delivered during the steps below is ignored by OnNativeVision.
  _isRun = false;
  VisionDataPool* pool = VisionDataPool::Instance();
  pool->onNativeVision.RemoveListener(this, &VisionCtrl::OnNativeVision);
  VisionCamera::StopVision();
  pool->ClearVisionData();
  for (int k = 0; k < _maxMarkCount; ++k) {
    CommFunc::SetActive(LeftMark(k), false);
    CommFunc::SetActive(RightMark(k), false);
  }
}

JUGGLE_RESULT_PATH void VisionCtrl::OnNativeVision(const std::vector<VisionData>* value,
                                                   const VisionResult& result) {
  if (!_isRun) return;
  if (_maxMarkCount <= 0) {
    // With no marks to place the result is dropped, but the camera must still be armed or it would
    // send no further frame.
    VisionCamera::SetReadyToSend(true);
    return;
  }
  if (!value) {
    for (int k = 0; k < _maxMarkCount; ++k) {
      CommFunc::SetActive(LeftMark(k), false);
      CommFunc::SetActive(RightMark(k), false);
    }
    VisionLatency::ResultArrived(false, result.frame.captureClock);
  } else {
    bool moved = false;
    const int n = static_cast<int>(value->size());
    for (int k = 0; k < _maxMarkCount; ++k) {
      const VisionData* entry =
          (k < n && k < _maxVisibleMarkCount) ? &(*value)[static_cast<std::size_t>(k)] : nullptr;
      // With a filter value of 0.5, scores of 0.5 and 1 are accepted, while 0.4 and 1.2 are
      // refused.
      const bool usable =
          entry && !(entry->score < 0) && !(entry->score > 1) && !(entry->score < _scoreFilterValueCur);
      const bool hasSlot = k < kSlotCount;
      if (usable && hasSlot && trackerInitialized[static_cast<std::size_t>(k)]) {
        UpdateSlot(k, *entry, result.captureTime);
        moved = true;
      } else if (usable && hasSlot && k == static_cast<int>(smoothing.trackers.size())) {
        // InitTracker appends, so slot k may only get its tracker when exactly k exist; otherwise
        // index and slot would drift apart. A first detection for slot 1 is therefore passed over
        // until slot 0 has a tracker, which may happen earlier in this same loop.
        smoothing.InitTracker(entry->rect);
        trackerInitialized[static_cast<std::size_t>(k)] = true;
        // The tracker starts at the time its first picture was taken.
        const double capture = result.captureTime;
        // A capture time later than now is cut to now, and one that is not finite is replaced by
        // it, so the first prediction starts from a usable time.
        m_TrackerTime[static_cast<std::size_t>(k)] =
            std::isfinite(capture) ? std::min(capture, Time::time()) : Time::time();
        m_Correction[static_cast<std::size_t>(k)] = Vec2{};
        // -1 marks the capture time as unknown; UpdateSlot then reports an interval of 0.
        m_LastCapture[static_cast<std::size_t>(k)] = std::isfinite(capture) ? capture : -1;
        moved = true;
        if (trackerInitialized[1]) s_FeetDetected = true;  // the HUD's tutorial may move on
      } else {
        HideFeet(k);
      }
    }
    // A result taken in after this frame's marks were placed (the camera waited for it) places them again, so
    // that this frame draws it.
    if (moved && m_PlacedFrame == Time::frameCount())
      for (int k = 0; k < kSlotCount; ++k)
        if (trackerInitialized[static_cast<std::size_t>(k)])
          PredictSlot(k, SlotFoot(k), m_TrackerTime[static_cast<std::size_t>(k)]);
    VisionLatency::ResultArrived(moved, result.frame.captureClock);
  }
  // Tested again because a call made above may have led to StopVision, and its disarmed camera
  // must stay so.
  if (_isRun) VisionCamera::SetReadyToSend(true);
}

// Corrects the tracker without moving the mark at once. If the centre stood at x = 100 and the
// detection pulls it to 108, the correction becomes -8: the mark is still drawn at 100 and drifts
// to 108 as PredictSlot fades the offset.
JUGGLE_RESULT_PATH void VisionCtrl::UpdateSlot(int slot, const VisionData& entry, double capture) {
  const auto k = static_cast<std::size_t>(slot);
  // How old the picture is, as seen from the tracker's time (the last displayed frame).
  const double age = std::isfinite(capture) ? std::max(0.0, m_TrackerTime[k] - capture) : 0.0;
  // Refers to the filter's live state, so the old centre has to be copied out before Update
  // changes it, and the new one is read through the same reference.
  const BoxKalmanFilter::StateVector& x = smoothing.trackers[k].kf.State();
  const Vec2 before{static_cast<float>(x(KalmanBoxTracker::kCx)),
                    static_cast<float>(x(KalmanBoxTracker::kCy))};
  double interval = 0;
  if (std::isfinite(capture)) {
    // Only a picture newer than the last gives an interval; a first, repeated or older one leaves
    // it at 0.
    if (m_LastCapture[k] >= 0 && capture > m_LastCapture[k]) interval = capture - m_LastCapture[k];
    m_LastCapture[k] = capture;
  }
  smoothing.Update(entry, slot, age, interval);
  const Vec2 after{static_cast<float>(x(KalmanBoxTracker::kCx)),
                   static_cast<float>(x(KalmanBoxTracker::kCy))};
  // The mark goes on from where it stands; the correction shows over the blend time.
  const Vec2 correction = m_Correction[k] + (before - after);
  // A value that is not finite would never fade and would spoil each later sum, so the offset
  // starts again from zero.
  m_Correction[k] = (std::isfinite(correction.x) && std::isfinite(correction.y)) ? correction : Vec2{};
}

// A lone foot is shown as the right one. Once slot 1 has a tracker, slot 0 changes to left and
// slot 1 is the right.
JUGGLE_RESULT_PATH FootType VisionCtrl::SlotFoot(int slot) const {
  return slot == 0 && !trackerInitialized[1] ? FootType::RIGHT
                                             : (slot == 0 ? FootType::LEFT : FootType::RIGHT);
}

// Predicts ahead to when the frame will be seen: about 0.017 s at 60 frames a second, with a long
// frame cut to _maxDisplayLead. Headless runs get no lead.
double VisionCtrl::DisplayLead() const {
  const RenderSystem* render = RenderSystem::Current();
  if (!render || render->isHeadless()) return 0;
  // With the display's pacing, this frame is presented about one frame step after it started.
  return std::clamp(static_cast<double>(Time::deltaTime()), 0.0, static_cast<double>(_maxDisplayLead));
}

void VisionCtrl::Update() {
  ApplyPendingValues();
  if (m_MappedScreen.x != static_cast<float>(Screen::width()) ||
      m_MappedScreen.y != static_cast<float>(Screen::height()))
    MapToScreen();
  const double now = Time::time() + DisplayLead();
  if (trackerInitialized[0]) PredictSlot(0, SlotFoot(0), now);
  if (trackerInitialized[1]) PredictSlot(1, SlotFoot(1), now);
  // Lets OnNativeVision see that this frame's marks are already placed. It then places them again
  // with a time step of 0, which shows the correction without advancing the trackers.
  m_PlacedFrame = Time::frameCount();
}

JUGGLE_RESULT_PATH void VisionCtrl::PredictSlot(int slot, FootType footType, double now) {
  const auto k = static_cast<std::size_t>(slot);
  // The lead varies from frame to frame, so now can lie behind the tracker's time. With the
  // tracker at 5.020 and now at 5.018, the step is 0 and the tracker stays at 5.020, since time is
  // never turned back.
  const double dt = std::max(0.0, now - m_TrackerTime[k]);
  m_TrackerTime[k] = std::max(m_TrackerTime[k], now);
  const std::optional<SORTSmoothing::Prediction> prediction = smoothing.Predict(slot, dt);
  // No time gone (the marks placed again for a result in the frame they were placed): exp(-0) is exactly 1,
  // so the correction stays as it is without a call into the maths library.
  float fade = 0.f;
  if (_correctionBlendSeconds > 0)
    fade = dt == 0 ? 1.f : static_cast<float>(std::exp(-dt / _correctionBlendSeconds));
  // Faded even when there is no prediction. With a blend time of 0.1 s, a step of 0.1 s leaves
  // about 37 percent of the offset.
  m_Correction[k] = m_Correction[k] * fade;
  if (!prediction) return;  // not a number: the marks stay as they are this frame
  VisionData data = prediction->ToVisionData();
  // The offset was measured between centres, but shifting the corner by it moves the centre
  // equally, as the size is unchanged.
  data.rect.x += m_Correction[k].x;
  data.rect.y += m_Correction[k].y;
  data.footType = footType;
  SetFootData(data, slot);
}

JUGGLE_RESULT_PATH VisionMarkUI* VisionCtrl::LeftMark(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < _LeftFootPool.size()
             ? _LeftFootPool[static_cast<std::size_t>(index)].get()
             : nullptr;
}

JUGGLE_RESULT_PATH VisionMarkUI* VisionCtrl::RightMark(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < _RightFootPool.size()
             ? _RightFootPool[static_cast<std::size_t>(index)].get()
             : nullptr;
}

// Shows one side of the slot and hides the other, so a slot that changes foot leaves no second
// mark behind. The data is set before the mark is activated, so it does not appear at its old
// place. Other foot types change nothing.
JUGGLE_RESULT_PATH void VisionCtrl::SetFootData(const VisionData& visionData, int index) {
  if (index < 0 || index >= _maxMarkCount) return;
  VisionMarkUI* left = LeftMark(index);
  VisionMarkUI* right = RightMark(index);
  if (visionData.footType == FootType::RIGHT) {
    if (right) right->Set(visionData);
    CommFunc::SetActive(left, false);
    CommFunc::SetActive(right, true);
  } else if (visionData.footType == FootType::LEFT) {
    if (left) left->Set(visionData);
    CommFunc::SetActive(left, true);
    CommFunc::SetActive(right, false);
  }
}

void VisionCtrl::HideFeet(int index) {
  if (index < 0 || index >= _maxMarkCount) return;
  for (VisionMarkUI* mark : {LeftMark(index), RightMark(index)}) {
    if (!mark) continue;
    // Parked as well as switched off, so the mark does not keep its last position.
    mark->transform().SetLocalPosition(VisionMarkUI::PARKED_POSITION);
    CommFunc::SetActive(mark, false);
  }
}

// Lights the marks of the foot opposite to footType and turns off those of footType itself, across
// the whole pools, hidden marks included. Other values leave the glows as they are.
void VisionCtrl::TurnOnGlows(FootType footType) {
  auto glow = [](const MarkList& marks, bool on) {
    for (const Ref<VisionMarkUI>& ref : marks) {
      const VisionMarkUI* mark = ref.get();
      FootGlow* foot = mark ? mark->footScript.get() : nullptr;
      if (!foot) continue;
      if (on)
        foot->TurnOnGlow();
      else
        foot->TurnOffGlow();
    }
  };
  if (footType == FootType::LEFT) {
    glow(_LeftFootPool, false);
    glow(_RightFootPool, true);
  } else if (footType == FootType::RIGHT) {
    glow(_LeftFootPool, true);
    glow(_RightFootPool, false);
  }
}

}  // namespace juggle
