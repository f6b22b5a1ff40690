#pragma once
// The vision developer screen: three sliders (the back end's weight, how many detections the controller
// considers, its score filter), a button that cycles the vision mode (and only stops vision while it runs),
// a stop button, the model name, a result line and the back end's processor use, refreshed every second.
// AVGTimeCounter shows the back end's mean frame-to-result time in whole milliseconds.
//
// The sliders' handlers write the controller's pending values, which it takes over at its next frame; a new
// weight reaches the back end at this screen's next frame. Nothing here is stored.
#include <string>
#include <string_view>

#include "foundation/scene_singleton.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace juggle {

class INativeVision;
class UILabel;
class UISlider;

class VisionCtrlDev : public SceneSingleton<VisionCtrlDev> {
 public:
  static constexpr std::string_view kCPUCheckRoutine = "CPUCheck";

  Ref<UILabel> _label;
  Ref<UILabel> _labelModel;
  Ref<UILabel> _labelCPU;
  Ref<UISlider> _sliderWeight;
  Ref<UILabel> _labelSliderWeight;
  Ref<UILabel> _labelSliderWeightValue;
  Ref<UISlider> _sliderTargetCount;
  Ref<UILabel> _labelVisionTargetCount;
  Ref<UILabel> _labelVisionTargetCountValue;
  Ref<UISlider> _sliderScoreFilter;
  Ref<UILabel> _labelScoreFilter;
  Ref<UILabel> _labelScoreFilterValue;
  Ref<UILabel> _labelResult;
  Ref<GameObject> _spriteBG;
  float _weightCur = 0.5f;
  float _weightNew = 0.5f;
  // Whether the first frame starts the processor-use line (the scene's binding of CPUCheckStart).
  bool cpuCheckAtStart = false;

  void OnClickStop();
  void OnClickVisionMode();
  void OnClickVisionDataWeight();
  void OnClickVisionScoreFilter();
  void OnClickVisionTargetCount();
  void OnClickMaxDetectCount();
  void OnClickMaxResultCount();
  void OnSliderValueChange(float value);
  void OnSliderValueChangeTargetCount(float value);
  void OnSliderValueChangeScoreFilter(float value);
  void CPUCheckStart();

  void SetModelName(std::string_view name);
  void SetResult(std::string_view name, Color color);
  void ShowResultBG(bool bShow);
  // The back end's own processor use, in percent of one core (its calls and its worker threads).
  void SetCPUUsage(std::string_view percent);

  // The vision back end, or null when there is none (the screen then shows nothing of it).
  static INativeVision* Backend();

  void Start() override;
  void Update() override;

 protected:
  void Init() override {}

 private:
  Routine CPUCheck();
  static void ShowSlider(const Ref<UISlider>& slider, bool show);
  static bool SliderShown(const Ref<UISlider>& slider);
};

// A label that shows the back end's mean time from frame to result: "33 ms" (whole milliseconds).
class AVGTimeCounter : public Behaviour {
 public:
  float avgTime = 0;
  Ref<UILabel> label;

  void Update() override;
};

}  // namespace juggle
