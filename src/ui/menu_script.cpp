/*
 * Play starts in two steps: ShowWarning splits a button's string into levelName and parameter and
 * opens the panel, and StartGame later reads both fields, so ShowWarning has to run first. Start
 * decides the two locks once, from the level reached at that moment. OnBack sends one key to
 * whichever panel is open. The swings at the end share one scheme: FixedUpdate blends between two
 * stored ends and, on arrival, calls StartLerping with the ends swapped.
 */
#include "ui/menu_script.h"

#include <algorithm>

#include "core/level_manager.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/services/attribution_sdk.h"
#include "platform/services/social_sdk.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_label.h"

namespace juggle {
namespace {

// Returns a view into the argument, not a copy, so it is valid only as long as that text; a string
// of nothing but white space gives an empty view.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const std::size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(kSpace);
  return s.substr(first, last - first + 1);
}

void ButtonDown() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonDown();
}

}  // namespace

// ------------------------------------------------------------------ start of the menu

void MenuScript::Start() {
  InitSocialSDK();
  // The menu music when nothing plays yet (the first start of the game; the HUD's menu button starts it too).
  if (SoundManager* sound = SoundManager::Instance()) {
    const AudioSource* music = sound->musicSource.get();
    if (music && !music->isPlaying()) sound->PlayMenuMusic();
  }
  const Level& level = LevelManager::CurrentLevelNoArcade();
  m_ArcadeLocked = level.number <= ARCADE_LOCKED_UP_TO;
  m_LevelLocked = level.levelType == CommEnum::LevelType::INVALID;
  if (m_ArcadeLocked) Lock(arcadeButton.get(), arcadeLockedText.get());
  if (m_LevelLocked) Lock(levelButton.get(), levelLockedText.get());
}

// The button and its label are optional, and the locked text is shown even when there is no button
// to disable.
void MenuScript::Lock(UIButton* button, UILabel* lockedText) {
  if (button) {
    button->SetInteractable(false);
    if (UILabel* text = button->label()) text->color = disabledColor;
  }
  CommFunc::SetActive(lockedText, true);
}

// The callback holds a Ref instead of a plain pointer, so an answer that arrives after the menu is
// gone finds no object and does nothing. The attribution SDK is started without waiting for that
// answer.
void MenuScript::InitSocialSDK() {
  if (SocialSdk::IsInitialized())
    SocialSdk::ActivateApp();
  else
    SocialSdk::Init([self = Ref<MenuScript>(this)] {
      if (MenuScript* menu = self.get()) menu->OnSocialSDKInitialized();
    });

  // The developer key is a secret of the build: read from its setting, handed over, never logged.
  const std::string devKey = AttributionSdk::DevKeyFromSettings();
  AttributionSdk::SetDevKey(devKey);
  AttributionSdk::SetIsDebug(true);
  AttributionSdk::SetAppId(APP_ID);
  AttributionSdk::Start(devKey, attributionCallbackObject.empty()
                                    ? std::string_view(gameObject().name())
                                    : std::string_view(attributionCallbackObject));
}

void MenuScript::OnSocialSDKInitialized() {
  if (SocialSdk::IsInitialized())
    SocialSdk::ActivateApp();
  else
    Debug::Log("Failed to Initialize the social SDK");
}

// ------------------------------------------------------------------ buttons

void MenuScript::ShowWarning(std::string_view inputName) {
  ButtonDown();
  // For "Game, 1,x" the comma is at 4: levelName becomes "Game", the rest is " 1,x", and its part
  // before the next comma is trimmed to "1". Without a comma, npos as the length takes the whole
  // string.
  const std::size_t comma = inputName.find(',');
  levelName.assign(Trim(inputName.substr(0, comma)));
  if (comma == std::string_view::npos) {
    // Clearing matters because StartGame reads this field: a "1" left from an earlier button would
    // force the load of the next choice too.
    parameter.clear();
  } else {
    std::string_view rest = inputName.substr(comma + 1);
    parameter.assign(Trim(rest.substr(0, rest.find(','))));
  }
  CommFunc::SetActive(warning, true);
}

void MenuScript::HideWarning() {
  ButtonDown();
  CommFunc::SetActive(warning, false);
}

// The warning is tested before the quit panel, so with both open one press closes only the
// warning. The click sound comes from the branch taken, once per press.
void MenuScript::OnBack() {
  if (GameObject* w = warning.get(); w && w->activeSelf()) {
    HideWarning();
  } else if (GameObject* q = quitPanel.get(); q && q->activeSelf()) {
    CancelQuit();
  } else {
    ButtonDown();
    CommFunc::SetActive(quitPanel, true);
  }
}

void MenuScript::ConfirmQuit() {
  ButtonDown();
  Debug::Log("Quit from the menu");
  Application::Quit();
}

void MenuScript::CancelQuit() {
  ButtonDown();
  CommFunc::SetActive(quitPanel, false);
}

void MenuScript::StartGame() {
  // Only the exact text "1" forces the load; an empty parameter resets the flag to false. Both
  // level flags are set before the scene is requested, so they are in place when it starts.
  LevelManager::SetForceToLoad(parameter == "1");
  ButtonDown();
  LevelManager::SetShowTutorial(true);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayInGameMusic();
  if (!SceneManager::LoadScene(levelName, LoadSceneMode::Single))
    Debug::LogError(
        Format("The menu could not start play: the scene '{0}' is not built into the game", levelName));
}

void MenuScript::LoadMenuScreen(std::string_view menuName) {
  ButtonDown();
  if (!SceneManager::LoadScene(menuName, LoadSceneMode::Single))
    Debug::LogError(Format("The menu screen '{0}' is not built into the game", menuName));
}

// ------------------------------------------------------------------ swings

Vec3 LerpClamped(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, std::clamp(t, 0.f, 1.f)); }

void MenuTitle::Start() {
  const Vec3 s = transform().localScale();
  const Vec3 p = transform().localPosition();
  // The height is a factor on the local position: with yPos 0.9 a title at y 200 swings between
  // 200 and 180, while one at y 0 would not move.
  StartLerping(s, {s.x * xScale, s.y * yScale, s.z * zScale}, p, {p.x, p.y * yPos, p.z});
}

// The vectors are taken by value on purpose: FixedUpdate passes the fields themselves in swapped
// order, and references would overwrite one end before it was copied.
void MenuTitle::StartLerping(Vec3 startSize, Vec3 endSize, Vec3 startPos, Vec3 endPos) {
  _isLerping = true;
  _timeStartedLerping = static_cast<float>(Time::time());
  _startSize = startSize;
  _endSize = endSize;
  _startPos = startPos;
  _endPos = endPos;
}

void MenuTitle::FixedUpdate() {
  if (!_isLerping) return;
  // With 0.45 seconds per leg, 0.225 seconds give t = 0.5. The last step may overshoot 1, but the
  // clamped blend lands exactly on the end before the legs are swapped.
  const float t = (static_cast<float>(Time::time()) - _timeStartedLerping) / timeTakenDuringLerp;
  transform().SetLocalScale(LerpClamped(_startSize, _endSize, t));
  transform().SetLocalPosition(LerpClamped(_startPos, _endPos, t));
  if (t >= 1) StartLerping(_endSize, _startSize, _endPos, _startPos);
}

void MenuBall::Start() {
  const Vec3 s = transform().localScale();
  StartLerping(s, {s.x * X_SCALE, s.y * YZ_SCALE, s.z * YZ_SCALE});
}

void MenuBall::StartLerping(Vec3 startSize, Vec3 endSize) {
  _isLerping = true;
  _timeStartedLerping = static_cast<float>(Time::time());
  _startSize = startSize;
  _endSize = endSize;
}

// The same swing as the title's, on the scale alone; the ball's position is left to others.
void MenuBall::FixedUpdate() {
  if (!_isLerping) return;
  const float t = (static_cast<float>(Time::time()) - _timeStartedLerping) / timeTakenDuringLerp;
  transform().SetLocalScale(LerpClamped(_startSize, _endSize, t));
  if (t >= 1) StartLerping(_endSize, _startSize);
}

}  // namespace juggle
