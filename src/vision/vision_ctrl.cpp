#include "vision/vision_ctrl.h"

#include <algorithm>

#include "foundation/comm_func.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "vision/kalman_box_tracker.h"
#include "vision/native_manager.h"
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

bool VisionCtrl::TryGetDetectionRatio(Vec2& ratio) {
  const VisionCtrl* self = instance.get();
  if (!self) return false;
  ratio = self->_detectionRatio;
  return true;
}

void VisionCtrl::Init() {
  Application::SetTargetFrameRate(60);
  Debug::SetStackTrace(LogLevel::Info, false);
  RegisterMethod("StartVision", [this](const std::string&) { StartVision(); });
  Invoke("StartVision", START_VISION_DELAY);
}

void VisionCtrl::Deinit() { StopVision(); }

void VisionCtrl::ApplyPendingValues() {
  _maxVisibleMarkCount = _maxVisibleMarkCountNew;
  _scoreFilterValueCur = _scoreFilterValueNew;
}

void VisionCtrl::OnEnable() {
  ApplyPendingValues();
  if (markSource) markSource(&transform(), _LeftFootPool, _RightFootPool);
  _maxMarkCount = static_cast<std::int32_t>(std::min(_LeftFootPool.size(), _RightFootPool.size()));
  const NativeManager* native = NativeManager::Instance();
  const float r = native ? native->_ratio : 1.f;
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  _detectionRatio =
      Vec2{VisionCamera::DetectionWidth() / (r * sw), VisionCamera::DetectionHeight() / (r * sh)};
}

void VisionCtrl::OnDisable() {
  StopVision();
  _maxMarkCount = 0;
}

void VisionCtrl::StartVision() {
  if (_isRun) return;
  _isRun = true;
  VisionDataPool::Instance()->onNativeVision.AddListener(this, &VisionCtrl::OnNativeVision);
  VisionCamera::StartVision();
}

void VisionCtrl::StopVision() {
  if (!_isRun) return;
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

void VisionCtrl::OnNativeVision(const std::vector<VisionData>* value) {
  if (!_isRun) return;
  if (_maxMarkCount <= 0) {
    VisionCamera::SetReadyToSend(true);
    return;
  }
  if (!value) {
    for (int k = 0; k < _maxMarkCount; ++k) {
      CommFunc::SetActive(LeftMark(k), false);
      CommFunc::SetActive(RightMark(k), false);
    }
    VisionLatency::ResultArrived(false);
  } else {
    bool moved = false;
    const int n = static_cast<int>(value->size());
    for (int k = 0; k < _maxMarkCount; ++k) {
      const VisionData* entry =
          (k < n && k < _maxVisibleMarkCount) ? &(*value)[static_cast<std::size_t>(k)] : nullptr;
      const bool usable =
          entry && !(entry->score < 0) && !(entry->score > 1) && !(entry->score < _scoreFilterValueCur);
      const bool hasSlot = k < kSlotCount;
      if (usable && hasSlot && trackerInitialized[static_cast<std::size_t>(k)]) {
        smoothing.Update(*entry, k);
        moved = true;
      } else if (usable && hasSlot && k == static_cast<int>(smoothing.trackers.size())) {
        smoothing.InitTracker(entry->rect);
        trackerInitialized[static_cast<std::size_t>(k)] = true;
        moved = true;
        if (trackerInitialized[1]) feetDetected = true;  // the HUD's tutorial may move on
      } else {
        HideFeet(k);
      }
    }
    VisionLatency::ResultArrived(moved);
  }
  if (_isRun) VisionCamera::SetReadyToSend(true);
}

void VisionCtrl::Update() {
  ApplyPendingValues();
  if (trackerInitialized[0]) PredictSlot(0, trackerInitialized[1] ? FootType::LEFT : FootType::RIGHT);
  if (trackerInitialized[1]) PredictSlot(1, FootType::RIGHT);
}

void VisionCtrl::PredictSlot(int slot, FootType footType) {
  const std::optional<SORTSmoothing::Prediction> prediction = smoothing.Predict(slot);
  if (!prediction) return;  // not a number: the marks stay as they are this frame
  VisionData data = prediction->ToVisionData();
  data.footType = footType;
  SetFootData(data, slot);
}

VisionMarkUI* VisionCtrl::LeftMark(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < _LeftFootPool.size()
             ? _LeftFootPool[static_cast<std::size_t>(index)].get()
             : nullptr;
}

VisionMarkUI* VisionCtrl::RightMark(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < _RightFootPool.size()
             ? _RightFootPool[static_cast<std::size_t>(index)].get()
             : nullptr;
}

void VisionCtrl::SetFootData(const VisionData& visionData, int index) {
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
    mark->transform().SetLocalPosition(VisionMarkUI::PARKED_POSITION);
    CommFunc::SetActive(mark, false);
  }
}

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
