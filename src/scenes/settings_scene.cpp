/*
 * Builds the "Settings" screen: two volume sliders on a panel, a title and a BACK button, with a
 * SettingsManager behind them. The sound player is made sure of first, then the widgets are
 * created, and the manager is connected last. From then on a moved slider calls the manager's
 * volume method for music or effects, while the button and Escape both end in OnClickBack.
 */
#include "scenes/settings_scene.h"

#include <string>

#include "core/settings_manager.h"
#include "foundation/c_resolution.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resources.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_factory.h"
#include "scenes/screen_kit.h"
#include "scenes/sound_player.h"

namespace juggle {
namespace {

// Layout of the screen, in UI units of the 720 x 1280 root (origin at the centre, y up).
constexpr Color kBackground{0.16f, 0.42f, 0.66f, 1};
constexpr Color kBackgroundGlow{0.3f, 0.62f, 0.86f, 1};
// Same values as kit::kInk, declared again because this file uses the kit only by its prefix.
// Change both to keep the screens alike.
constexpr Color kInk{0.17f, 0.24f, 0.33f, 1};
constexpr Color kTitle{1, 1, 1, 1};
constexpr Vec2 kPanelSize{620, 700};
// At 540 x 960 one unit is 0.75 pixel: the top edge at 18 + 350 = 368 units falls on pixel 276
// from the centre, the bottom edge at -332 on -249.
constexpr Vec3 kPanelPosition{0, 18, 0};  // edges on whole pixels in the default 540 x 960 window
constexpr Vec2 kSliderSize{440, 44};
constexpr float kMusicY = 130;
constexpr float kEffectsY = -110;
constexpr float kLabelAbove = 70;
constexpr Vec2 kBackSize{300, 120};
// Matches what the anchor on the button gives in a view 1280 units high: -640 + 170 = -470.
constexpr Vec3 kBackPosition{0, -470, 0};
constexpr const char* kTestClip = "coin";

// A volume slider with the track, fill and knob images, and its caption above it.
UISlider& VolumeSlider(Transform* panel, const char* name, const char* caption, float y) {
  UILabel& label =
      CreateLabel(panel, (std::string(name) + "Label").c_str(), caption, 40, {0, y + kLabelAbove, 0}, kInk);
  // Created at the default volume; the stored one is not read in this function.
  UISlider& slider = CreateSlider(panel, name, kSliderSize, {0, y, 0}, SettingsManager::DEFAULT_VOLUME);
  slider.caption = Ref<UILabel>(label);
  if (UISprite* track = slider.background.get()) {
    track->SetTexture("slider_track");
    track->color = Color::White();
    track->border = {14, 14, 0, 0};
    // Ties the border scale to the slider's height: 44 / 32 = 1.375. The fill below uses the same
    // border and scale so that its ends match the track's.
    track->borderScale = kSliderSize.y / 32.f;
  }
  if (UISprite* fill = slider.foreground.get()) {
    fill->SetTexture("slider_fill");
    fill->color = Color{0.55f, 0.9f, 0.5f, 1};  // a green fill on the white image
    fill->border = {14, 14, 0, 0};
    fill->borderScale = kSliderSize.y / 32.f;
    fill->sortingOrder = 1;
  }
  // A missing part is skipped, as with the track and fill above. The knob is 76 units high on a
  // 44-unit track, so it stands out 16 units above and below, and order 2 draws it over the fill.
  if (GameObject* thumb = slider.thumb.get()) {
    if (UISprite* knob = thumb->GetComponent<UISprite>()) {
      knob->SetTexture("slider_knob");
      knob->color = Color::White();
      knob->size = {76, 76};
      knob->sortingOrder = 2;
    }
  }
  // Comes after the parts have their final images and sizes.
  slider.Refresh();
  return slider;
}

void BuildSettingsScene(Scene& /*scene*/) {
  // The sound player first: its set-up applies the stored volumes before the screen reads them.
  EnsureSoundPlayer();

  UIRoot& root = CreateUIRoot("UI Root", 720, 1280, false, true);
  root.gameObject().AddComponent<CResolution>();
  Transform* ui = &root.transform();
  // The camera clears to the same blue as the background sprite, so no edge shows where the sprite
  // ends.
  if (Camera* camera = root.GetComponentInChildren<Camera>()) camera->backgroundColor = kBackground;

  // Background: a deep blue screen with a lighter band behind the panel.
  UISprite& back = CreateSprite(ui, "Background", {}, {4000, 4000}, {0, 0, 0}, kBackground);
  back.sortingOrder = -20;
  UISprite& glow = CreateSprite(ui, "BackgroundBand", {}, {4000, 820}, {0, 20, 0}, kBackgroundGlow);
  glow.sortingOrder = -19;

  UILabel& title = CreateLabel(ui, "Title", "SETTINGS", 84, {0, 0, 0}, kTitle);
  title.effect = TextEffect::Shadow;
  title.effectColor = Color{0, 0, 0, 0.35f};
  title.effectDistance = 4;
  title.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::Top, Vec2{0, -150});

  UISprite& panel = CreateSprite(ui, "Panel", "panel", kPanelSize, kPanelPosition);
  panel.border = {48, 48, 48, 48};
  panel.sortingOrder = -10;
  Transform* p = &panel.transform();

  UISlider& music = VolumeSlider(p, "MusicSlider", "MUSIC", kMusicY);
  UISlider& effects = VolumeSlider(p, "SFXSlider", "EFFECTS", kEffectsY);

  UIButton& backButton = CreateButton(ui, "BackButton", "button", kBackSize, kBackPosition, "BACK");
  if (UILabel* label = backButton.label()) {
    label->color = kInk;
    label->fontSize = 48;
  }
  backButton.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::Bottom, Vec2{0, 170});

  GameObject& go = CreateGameObject("SettingsManager", ui);
  SettingsManager& settings = go.AddComponent<SettingsManager>();
  // The sliders and the test clip are set before the listeners are added, so a reported change
  // finds the manager complete.
  settings._UISlider_MusicVolume = &music;
  settings._UISlider_SFXVolume = &effects;
  settings.sfxTestClip = Resources::LoadClip(kTestClip);
  music.onValueChanged.AddListener(&settings, &SettingsManager::OnMusicVolumeChanged);
  effects.onValueChanged.AddListener(&settings, &SettingsManager::OnSFXVolumeChanged);
  backButton.onClick.AddListener(&settings, &SettingsManager::OnClickBack);
  Ref<SettingsManager> s(settings);
  // Escape takes the same way out as the BACK button, through a Ref that is tested when the key is
  // pressed.
  kit::AddFocus(root, [s] {
    if (SettingsManager* m = s.get()) m->OnClickBack();
  });
}

}  // namespace

void RegisterSettingsScene() { SceneManager::AddToBuild("Settings", BuildSettingsScene); }

}  // namespace juggle
