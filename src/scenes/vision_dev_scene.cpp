/*
 * Builds the developer screen where foot detection can be watched over the camera picture and its
 * settings changed. RegisterVisionDevScene lists BuildVisionDev under the scene's name, and
 * loading that scene runs it. The builder sets up the camera, the sound player and the UI root,
 * then the VisionCtrl with its marks, the overlay's box outlines and the band of figures and
 * controls. VisionCtrlDev is the hub: buttons and sliders call into it, and it holds Refs to the
 * labels and sliders. It must therefore exist before the controls that are wired to it.
 */
#include <string>

#include "core/shoes_inventory.h"
#include "core/sound_manager.h"
#include "foundation/c_resolution.h"
#include "platform/engine/scene.h"
#include "platform/physics/physics2d.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_factory.h"
#include "scenes/menu_scenes.h"
#include "scenes/screen_kit.h"
#include "scenes/sound_player.h"
#include "scenes/templates.h"
#include "scenes/tuning.h"
#include "ui/vision_ctrl_dev.h"
#include "ui/vision_dev_overlay.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_mark_ui.h"

namespace juggle {
namespace {

using namespace kit;
using CommEnum::FootType;

// Layout in UI units of the 720 x 1280 root (origin at the centre, y up). The camera picture fills the
// screen; the figures sit on a shaded band at the top and the controls on one at the bottom.
constexpr Color kShade{0, 0, 0, 0.55f};
constexpr Color kLabel{1, 1, 1, 1};
constexpr Color kResultBox{1, 0.85f, 0.2f, 0.9f};
constexpr Color kAcceptedBox{0.3f, 1, 0.45f, 0.95f};
// Four edge sprites make a box, so this sets aside 24 sprites, and the two accepted boxes 8 more.
constexpr int kResultBoxes = 6;
constexpr int kAcceptedBoxes = 2;
constexpr Vec2 kToolButton{164, 92};
// The smallest text: 10 pixels high at the smallest window (270 x 480, 0.375 pixels a unit).
constexpr int kSmallText = 27;
// Children of the band are placed from its centre, so they have y from -280 to 280: the title sits
// at 240, and the lowest buttons reach down to -228 - 38 = -266.
constexpr float kBandHeight = 560;
constexpr Vec2 kSliderSize{420, 40};

// Only lays in a stock of hidden 1 x 1 sprites, four a box, appended to the list; placing, sizing
// and showing them is left to the list's owner.
void Edges(Transform* parent, std::vector<Ref<UISprite>>& out, int boxes, Color color, int order) {
  for (int i = 0; i < boxes * 4; ++i) {
    UISprite& e = CreateSprite(parent, "BoxEdge", {}, {1, 1}, {}, color);
    e.sortingOrder = order;
    e.gameObject().SetActive(false);
    out.emplace_back(e);
  }
}

// A tool button with a small value line under its caption.
UIButton& ToolButton(Transform* parent, const char* name, const char* caption, float x,
                     Ref<UILabel>* valueLabel, const char* value) {
  // With a value line the caption moves up by 17 to make room; without one it stays centred. A
  // null valueLabel means no value line, and only then may value be null too.
  UIButton& b = Button(parent, name, caption, kToolButton, {x, 0, 0}, Color{1, 1, 1, 0.9f}, 28, 20);
  if (UILabel* l = b.label()) l->transform().SetLocalPosition({0, valueLabel ? 17.f : 0.f, 0});
  if (valueLabel) {
    UILabel& v =
        Text(&b.transform(), "Value", value, kSmallText, {0, -22, 0}, Color{0.25f, 0.35f, 0.5f, 1}, 21);
    *valueLabel = Ref<UILabel>(v);
  }
  return b;
}

UISlider& ToolSlider(Transform* parent, const char* name, float value, Ref<UILabel>& valueLabel,
                     const char* valueText) {
  // Every slider gets this same place, so only one of them can be readable at a time. The parts
  // are layered track, fill, knob from 20 up, over the band at 18; each is checked because a
  // slider may lack it.
  UISlider& s = CreateSlider(parent, name, kSliderSize, {-60, 0, 0}, value);
  if (UISprite* track = s.background.get()) track->sortingOrder = 20;
  if (UISprite* fill = s.foreground.get()) fill->sortingOrder = 21;
  if (GameObject* thumb = s.thumb.get())
    if (UISprite* knob = thumb->GetComponent<UISprite>()) knob->sortingOrder = 22;
  // The slider reaches 210 to the right of its centre, so at 300 the value's centre lies 90 beyond
  // its end.
  UILabel& v = Text(&s.transform(), "Value", valueText, 34, {300, 0, 0}, kLabel, 22);
  valueLabel = Ref<UILabel>(v);
  s.Refresh();
  return s;
}

void BuildVisionDev(Scene&) {
  // The tuning value is a size without direction; y points up, so the sign is turned here.
  Physics2D::SetGravity({0, -tuning::kGravity});
  templates::CameraPictureCamera();
  // The BACK button's click sound needs a registered player; this provides one even if no earlier
  // scene has.
  EnsureSoundPlayer();

  UIRoot& root = CreateUIRoot("UI Root", 720, 1280, false, true);
  root.gameObject().AddComponent<CResolution>();
  Transform* ui = &root.transform();

  // The controller with one pair of marks of the equipped shoes per slot (no level loader here).
  GameObject& visionObject = CreateGameObject("VisionCtrl", ui);
  VisionCtrl& vision = visionObject.AddComponent<VisionCtrl>();
  // Read once while building: the marks keep this skin until the scene is loaded again.
  const CommEnum::ShoesType shoes = ShoesInventory::_CurrentEquipped();
  Scene* scene = SceneManager::GetActiveScene();
  // Each round adds one left and one right mark, so index k in both pools belongs to the same
  // pair. The template hands the marks over switched off.
  for (int k = 0; k < VisionCtrl::kSlotCount; ++k) {
    for (FootType foot : {FootType::LEFT, FootType::RIGHT}) {
      GameObject& mark = templates::Mark(shoes, foot)(*scene, &visionObject.transform());
      VisionMarkUI* m = mark.GetComponent<VisionMarkUI>();
      (foot == FootType::LEFT ? vision._LeftFootPool : vision._RightFootPool).emplace_back(m);
    }
  }

  GameObject& overlayObject = CreateGameObject("VisionDevOverlay", ui);
  VisionDevOverlay& overlay = overlayObject.AddComponent<VisionDevOverlay>();
  // Result boxes lie one order above the accepted ones, so they stay visible where both overlap;
  // both lie over the shoes (3) and under the band (18).
  Edges(&overlayObject.transform(), overlay._ResultEdges, kResultBoxes, kResultBox, 9);
  Edges(&overlayObject.transform(), overlay._AcceptedEdges, kAcceptedBoxes, kAcceptedBox, 8);

  // The band at the top holds everything, so the feet at the bottom of the picture stay in view.
  UISprite& top = CreateSprite(ui, "TopBand", {}, {4000, kBandHeight}, {0, 0, 0}, kShade);
  top.sortingOrder = 18;
  // The anchor offset is half the band's height, which puts its upper edge on the screen's: at the
  // design size it covers y 640 down to 80. The width of 4000 leaves no bare strip at the sides of
  // wide windows.
  top.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::Top, Vec2{0, -kBandHeight / 2});
  Transform* tb = &top.transform();
  Text(tb, "Title", "VISION DEVELOPER", 36, {0, 240, 0}, Color{1, 0.9f, 0.4f, 1}, 19);
  UILabel& model = Text(tb, "ModelName", "", 28, {-190, 188, 0}, kLabel, 19);
  UISprite& resultBG = CreateSprite(tb, "ResultBG", {}, {300, 42}, {-190, 145, 0}, Color{1, 1, 1, 0.85f});
  // Between the band at 18 and the result text at 20: a higher order here would hide the text.
  resultBG.sortingOrder = 19;
  UILabel& result = Text(tb, "Result", "", 28, {-190, 145, 0}, Color::Black(), 20);
  UILabel& cpu = Text(tb, "CPU", "- CPU -\n0%", 28, {80, 165, 0}, kLabel, 19);
  UILabel& avg = Text(tb, "AvgTime", "0 ms", 30, {250, 197, 0}, kLabel, 19);
  Text(tb, "AvgCaption", "frame to\nresult", kSmallText, {250, 140, 0}, Color{0.8f, 0.8f, 0.8f, 1}, 19);
  UILabel& figures = Text(tb, "Figures", "", kSmallText, {0, 70, 0}, kLabel, 19);
  overlay._LabelFigures = Ref<UILabel>(figures);

  GameObject& devObject = CreateGameObject("VisionCtrlDev", ui);
  VisionCtrlDev& dev = devObject.AddComponent<VisionCtrlDev>();
  dev._labelModel = Ref<UILabel>(model);
  dev._labelResult = Ref<UILabel>(result);
  dev._spriteBG = Ref<GameObject>(resultBG.gameObject());
  dev._labelCPU = Ref<UILabel>(cpu);
  // The counter sits on the label's own object, so the two live and go together.
  AVGTimeCounter& counter = avg.gameObject().AddComponent<AVGTimeCounter>();
  counter.label = Ref<UILabel>(avg);
  // The click handlers outlive this function, so they hold a copy of this Ref and look the
  // component up at each click; once it is gone, a click does nothing.
  Ref<VisionCtrlDev> d(dev);

  // Tool buttons, then the slider row (one slider shown at a time), then the mode and back buttons.
  GameObject& tools = CreateGameObject("Tools", tb);
  tools.transform().SetLocalPosition({0, -35, 0});
  Transform* tt = &tools.transform();
  // The four buttons stand 180 apart and are 164 wide, which leaves gaps of 16 and puts the outer
  // edges at 352, just inside the 360 of the half width. A fifth would not fit in this row.
  UIButton& w = ToolButton(tt, "WeightButton", "WEIGHT", -270, &dev._labelSliderWeight, "50 vs 50");
  w.clickHandler = [d] {
    if (VisionCtrlDev* s = d.get()) s->OnClickVisionDataWeight();
  };
  UIButton& c = ToolButton(tt, "TargetCountButton", "COUNT", -90, &dev._labelVisionTargetCount, "10");
  c.clickHandler = [d] {
    if (VisionCtrlDev* s = d.get()) s->OnClickVisionTargetCount();
  };
  UIButton& f = ToolButton(tt, "ScoreFilterButton", "SCORE", 90, &dev._labelScoreFilter, "0.20");
  f.clickHandler = [d] {
    if (VisionCtrlDev* s = d.get()) s->OnClickVisionScoreFilter();
  };
  UIButton& stop = ToolButton(tt, "StopButton", "STOP", 270, nullptr, nullptr);
  if (UISprite* sp = stop.gameObject().GetComponent<UISprite>()) sp->color = kRedButton;
  stop.clickHandler = [d] {
    if (VisionCtrlDev* s = d.get()) s->OnClickStop();
  };

  GameObject& sliders = CreateGameObject("Sliders", tb);
  sliders.transform().SetLocalPosition({0, -135, 0});
  Transform* st = &sliders.transform();
  // Starting value and shown text are given separately and must be kept in step by hand, as 0.2
  // and "0.20" are; the same text also stands on the matching button above.
  UISlider& weight = ToolSlider(st, "WeightSlider", dev._weightNew, dev._labelSliderWeightValue, "50 vs 50");
  UISlider& count = ToolSlider(st, "TargetCountSlider", 1.f, dev._labelVisionTargetCountValue, "10");
  UISlider& score = ToolSlider(st, "ScoreFilterSlider", 0.2f, dev._labelScoreFilterValue, "0.20");
  // Each slider takes the label of its own button as caption, which is why the buttons have to be
  // built first.
  weight.caption = Ref<UILabel>(w.label());
  count.caption = Ref<UILabel>(c.label());
  score.caption = Ref<UILabel>(f.label());
  dev._sliderWeight = Ref<UISlider>(weight);
  dev._sliderTargetCount = Ref<UISlider>(count);
  dev._sliderScoreFilter = Ref<UISlider>(score);
  // The listeners are added only after the sliders have their starting values and the controller
  // its Refs, so nothing set off while building reaches the handlers too early.
  weight.onValueChanged.AddListener(&dev, &VisionCtrlDev::OnSliderValueChange);
  count.onValueChanged.AddListener(&dev, &VisionCtrlDev::OnSliderValueChangeTargetCount);
  score.onValueChanged.AddListener(&dev, &VisionCtrlDev::OnSliderValueChangeScoreFilter);

  UIButton& mode = Button(tb, "ModeButton", "DETECT\nMODE", {360, 76}, {-100, -228, 0}, Color{1, 1, 1, 0.9f},
                          kSmallText, 20);
  dev._label = Ref<UILabel>(mode.label());
  mode.clickHandler = [d] {
    if (VisionCtrlDev* s = d.get()) s->OnClickVisionMode();
  };
  UIButton& back = Button(tb, "BackButton", "BACK", {200, 76}, {210, -228, 0}, kYellowButton, 34, 20);
  // One closure serves both the button and the root's focus, so the two ways out cannot drift
  // apart. It captures nothing and so depends on no object of this scene. The sound player lives
  // on across scene loads, so the click can be started just before leaving.
  auto goBack = [] {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonDown();
    SceneManager::LoadScene("Splash", LoadSceneMode::Single);
  };
  back.clickHandler = goBack;
  AddFocus(root, goBack);
  dev.cpuCheckAtStart = true;
}

}  // namespace

// The builder is private to its namespace, so this is the way to reach it from elsewhere; it must
// run before "VisionDev" is loaded by name.
void RegisterVisionDevScene() { SceneManager::AddToBuild("VisionDev", BuildVisionDev); }

}  // namespace juggle
