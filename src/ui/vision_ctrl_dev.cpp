/*
 * Connects the tuning controls to vision: slider events are cut to steps and kept as pending
 * values, buttons choose the visible slider or the mode, and labels show the figures that come
 * back. The weight alone passes through this object, from _weightNew to the back end in Update;
 * the other two values go straight to the controller. Back end and controller are looked up at
 * each use and may be missing, in which case their part is skipped or shown as zero.
 */
#include "ui/vision_ctrl_dev.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/comm_func.h"
#include "platform/engine/engine.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_slider.h"
#include "vision/native_manager.h"
#include "vision/native_vision.h"
#include "vision/vision_camera.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_errors.h"

namespace juggle {
namespace {

using CommEnum::VisionMode;

void SetText(const Ref<UILabel>& label, std::string_view text) {
  if (UILabel* l = label.get()) l->SetText(text);
}

// Rounds to the nearest whole number, so 33.4 gives "33". Infinity and NaN give "0", which keeps
// words such as "nan" off the labels.
std::string WholeNumber(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", std::isfinite(value) ? value : 0.f);
  return text;
}

}  // namespace

// Looks the back end up afresh at each call. A NullReferenceError from the manager becomes null as
// well, so callers have one case to test and need no try block.
INativeVision* VisionCtrlDev::Backend() {
  NativeManager* manager = NativeManager::Instance();
  if (!manager) return nullptr;
  try {
    return manager->GetNativeInstance();
  } catch (const NullReferenceError&) {
    return nullptr;
  }
}

// ------------------------------------------------------------------ frames

void VisionCtrlDev::Start() {
  // Makes the two weights equal, so Update sends nothing until a slider event changes _weightNew.
  _weightCur = _weightNew;
  ShowSlider(_sliderWeight, false);
  ShowSlider(_sliderTargetCount, false);
  ShowSlider(_sliderScoreFilter, false);
  SetModelName("");
  SetResult("", Color::Black());
  ShowResultBG(false);
  if (cpuCheckAtStart) CPUCheckStart();
}

void VisionCtrlDev::Update() {
  // Several slider events between two frames end in one SetWeight call with the last value,
  // because only the difference is tested here.
  if (_weightCur == _weightNew) return;
  _weightCur = _weightNew;
  if (INativeVision* backend = Backend()) backend->SetWeight(_weightCur);
}

// ------------------------------------------------------------------ display

void VisionCtrlDev::SetModelName(std::string_view name) { SetText(_labelModel, name); }

void VisionCtrlDev::SetResult(std::string_view name, Color color) {
  if (UILabel* l = _labelResult.get()) {
    l->color = color;
    l->SetText(name);
  }
}

void VisionCtrlDev::ShowResultBG(bool bShow) { CommFunc::SetActive(_spriteBG, bShow); }

void VisionCtrlDev::SetCPUUsage(std::string_view percent) {
  if (UILabel* l = _labelCPU.get()) l->SetText("- CPU -\n" + std::string(percent) + "%");
}

// ------------------------------------------------------------------ controls

void VisionCtrlDev::ShowSlider(const Ref<UISlider>& slider, bool show) {
  CommFunc::SetActive(slider.get(), show);
}

bool VisionCtrlDev::SliderShown(const Ref<UISlider>& slider) {
  const UISlider* s = slider.get();
  return s && s->gameObject().activeSelf();
}

// Toggles its own slider and hides the other two, so a click leaves at most one of the three open.
void VisionCtrlDev::OnClickVisionDataWeight() {
  ShowSlider(_sliderWeight, !SliderShown(_sliderWeight));
  ShowSlider(_sliderTargetCount, false);
  ShowSlider(_sliderScoreFilter, false);
}

void VisionCtrlDev::OnClickVisionScoreFilter() {
  ShowSlider(_sliderWeight, false);
  ShowSlider(_sliderTargetCount, false);
  ShowSlider(_sliderScoreFilter, !SliderShown(_sliderScoreFilter));
}

void VisionCtrlDev::OnClickVisionTargetCount() {
  ShowSlider(_sliderWeight, false);
  ShowSlider(_sliderTargetCount, true);
  ShowSlider(_sliderScoreFilter, false);
}

void VisionCtrlDev::OnClickMaxDetectCount() {
  ShowSlider(_sliderWeight, false);
  ShowSlider(_sliderTargetCount, false);
  ShowSlider(_sliderScoreFilter, false);
}

void VisionCtrlDev::OnClickMaxResultCount() { OnClickMaxDetectCount(); }

void VisionCtrlDev::OnClickStop() {
  if (VisionCtrl* vision = VisionCtrl::Instance()) vision->StopVision();
}

void VisionCtrlDev::OnClickVisionMode() {
  VisionCtrl* vision = VisionCtrl::Instance();
  if (vision && vision->_isRun) {
    vision->StopVision();
    // Stopping uses up the click: the mode changes only on a click that finds vision at rest.
    return;
  }
  const char* text = nullptr;
  switch (VisionCamera::Mode()) {
    case VisionMode::DETECT_TO_CLASSIFY_MODE:
      VisionCamera::SetMode(VisionMode::DETECT_MODE);
      text = "DETECT\nMODE";
      break;
    case VisionMode::DETECT_MODE:
      VisionCamera::SetMode(VisionMode::CLASSIFY_MODE);
      text = "CLASSIFY\nMODE";
      break;
    case VisionMode::CLASSIFY_MODE:
      VisionCamera::SetMode(VisionMode::DETECT_TO_CLASSIFY_MODE);
      text = "DETECT TO CLASSIFY\nMODE";
      break;
    default:
      // Any other mode leaves mode and label alone. Returning here also keeps the null text from
      // SetText, since a string_view must not be built from a null pointer.
      return;
  }
  SetText(_label, text);
}

void VisionCtrlDev::OnSliderValueChange(float value) {
  if (!_sliderWeight) return;
  // Works in whole hundredths: 0.257 gives a = 25, a weight of 0.25 and the text "75 vs 25", where
  // the first number is the remainder to 100. Moves within one hundredth give the same weight, so
  // Update sends nothing for them.
  const int a = static_cast<int>(value * 100);  // cut toward zero
  _weightNew = static_cast<float>(a) * 0.01f;
  const std::string text = std::to_string(100 - a) + " vs " + std::to_string(a);
  SetText(_labelSliderWeight, text);
  SetText(_labelSliderWeightValue, text);
}

void VisionCtrlDev::OnSliderValueChangeTargetCount(float value) {
  if (!_sliderTargetCount) return;
  // Tenths of the slider become the count, cut toward zero: 0.37 gives 3, 1.0 gives 10, and
  // anything from 0 to just under 0.1 gives 0.
  const int count = static_cast<int>(value * 10);
  if (VisionCtrl* vision = VisionCtrl::Instance()) vision->_maxVisibleMarkCountNew = count;
  const std::string text = std::to_string(count);
  SetText(_labelVisionTargetCount, text);
  SetText(_labelVisionTargetCountValue, text);
}

void VisionCtrlDev::OnSliderValueChangeScoreFilter(float value) {
  if (!_sliderScoreFilter) return;
  // Rounds down to hundredths before both uses, so the labels show the value the controller is
  // given: 0.456 becomes 0.45 in both places.
  const float f = std::floor(value * 100) * 0.01f;
  if (VisionCtrl* vision = VisionCtrl::Instance()) vision->_scoreFilterValueNew = f;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", f);
  SetText(_labelScoreFilter, text);
  SetText(_labelScoreFilterValue, text);
}

void VisionCtrlDev::CPUCheckStart() { StartCoroutine(kCPUCheckRoutine, CPUCheck()); }

Routine VisionCtrlDev::CPUCheck() {
  for (;;) {
    // Fetched again in each round, so a back end that appears or goes away later is noticed;
    // without one the line reads 0%.
    INativeVision* backend = Backend();
    const std::string percent = WholeNumber(backend ? backend->GetCPUUsage() : 0.f);
    SetCPUUsage(percent);
    // The wait is the loop's only point of suspension; without it the routine would never hand
    // control back to the frame loop.
    co_await WaitForSeconds{1.f};
  }
}

// ------------------------------------------------------------------ mean time

void AVGTimeCounter::Update() {
  INativeVision* backend = VisionCtrlDev::Backend();
  // Without a back end the field returns to 0 and the label reads "0 ms". avgTime keeps the
  // unrounded value; only the text is rounded.
  avgTime = backend ? backend->GetAvgTime() : 0.f;
  if (UILabel* l = label.get()) l->SetText(WholeNumber(avgTime) + " ms");
}

}  // namespace juggle
