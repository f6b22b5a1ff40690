/*
 * Switches the level HUD between its start, tutorial, play and result screens, and writes the two
 * score lines. ShowStartScreen copies the current level into currentLevel, and the later screens
 * choose their texts, buttons and colours by that copy, so it has to run first. While the tutorial
 * flag is set it shows the tutorial instead, and LeaveTutorial clears the flag and calls it again.
 * Text with numbers is built in the shared buffer m_Text, and access to a score line goes through
 * Line, which checks the position. Progress updates also start a pulse, whose end is a coroutine.
 */
#include "ui/ui_script.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/game_manager.h"
#include "core/level_loader.h"
#include "core/level_manager.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "platform/audio/audio_clip.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/scene.h"
#include "platform/services/analytics.h"
#include "platform/widgets/state_player.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_label.h"
#include "vision/vision_ctrl.h"

namespace juggle {

using CommEnum::LevelType;

namespace {

constexpr const char* kPlayHi = "PlayHi";
constexpr const char* kMenuScene = "Splash";

// The 16 characters hold any 32-bit int (the longest, -2147483648, takes 11), so the conversion
// cannot run out of room. to_chars writes no terminating zero, hence the append up to end.
void AppendNumber(std::string& out, int value) {
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  out.append(digits, end);
}

bool IsBonusOrArcade(LevelType type) { return type == LevelType::BONUS || type == LevelType::ARCADEMODE; }

SoundManager* Sound() { return SoundManager::Instance(); }

}  // namespace

// Splits the hue circle into six sectors; in each, one channel is v, one is p and the third moves
// between them by q or t. For winColor (0.45, 0.6, 1) scaled is 2.7, so sector is 2 and f 0.7; p
// is 0.4 and t 0.82, which gives (0.4, 1, 0.82).
Color UIScript::HSVToRGB(float h, float s, float v) {
  if (s <= 0.f) return {v, v, v, 1};
  const float scaled = (h - std::floor(h)) * 6.f;  // hue wraps around
  // A tiny negative hue can round to exactly 1 after the wrap, making scaled 6; the modulo brings
  // that back to sector 0.
  const int sector = static_cast<int>(scaled) % 6;
  const float f = scaled - std::floor(scaled);
  const float p = v * (1.f - s);
  const float q = v * (1.f - s * f);
  const float t = v * (1.f - s * (1.f - f));
  switch (sector) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

UIScript::UIScript()
    : failColor(HSVToRGB(0.f, 0.6f, 1.f)),
      winColor(HSVToRGB(0.45f, 0.6f, 1.f)),
      timeColor(HSVToRGB(0.55f, 0.25f, 0.9f)) {
  // assign and clear keep this capacity, so a line allocates again only if it outgrows it.
  m_Text.reserve(64);
}

void UIScript::Awake() {
  // ShowStartScreen schedules PlayHi by this name, so it has to be registered before that call.
  RegisterMethod(kPlayHi, [this](const std::string&) { PlayHi(); });
}

// ------------------------------------------------------------------ screens

void UIScript::ShowStartScreen() {
  // Without level info the previous copy stays; at first that is the INVALID level numbered -1.
  if (const Level* level = LevelLoader::GetCurrentLevelInfo()) currentLevel = *level;
  if (LevelManager::GetShowTutorial()) {
    ShowTutorial();
    return;
  }

  CommFunc::SetActive(nextButton, false);
  // Needed on every start screen, because a fail or an arcade result leaves the button reading
  // RETRY.
  if (UIButton* start = startButton.get()) start->SetLabelText("START");
  CommFunc::SetActive(startButton, true);
  CommFunc::SetActive(menuButton, true);
  CommFunc::SetActive(penguin, true);
  CommFunc::SetActive(levelSign, true);

  if (IsBonusOrArcade(currentLevel.levelType)) {
    CommFunc::SetActive(levelText, false);
    CommFunc::SetActive(completeText, true);
    if (UILabel* text = completeText.get())
      text->SetText(currentLevel.levelType == LevelType::BONUS ? "BONUS" : "ARCADE");
    SetLine(0, {});
    SetLine(1, {});
  } else {
    CommFunc::SetActive(levelText, true);
    CommFunc::SetActive(completeText, false);
    if (UILabel* text = levelText.get()) {
      m_Text.clear();
      // Level numbers count from 0, so the level numbered 2 is shown as 3.
      AppendNumber(m_Text, currentLevel.number + 1);
      text->SetText(m_Text);
    }
    ShowGoalText();
  }

  // The combo hint belongs to the first level with a combo goal.
  if (currentLevel.number == 2) CommFunc::SetActive(comboExplanation, true);

  PlayState("Idle");
  // The mascot idles for HI_DELAY, one second, before it waves in.
  Invoke(kPlayHi, HI_DELAY);
}

void UIScript::PlayHi() { PlayState("Hi"); }

void UIScript::ShowTutorial() {
  CommFunc::SetActive(nextButton, false);
  CommFunc::SetActive(startButton, false);
  CommFunc::SetActive(menuButton, false);
  CommFunc::SetActive(penguin, false);
  CommFunc::SetActive(levelSign, false);
  SetLine(0, {});
  SetLine(1, {});
  CommFunc::SetActive(tutorialDisplay, true);
}

void UIScript::ShowGoalText() {
  // Lines may still carry the win, fail or time colour of an earlier try, so both are reset before
  // any case sets its own.
  SetLineColor(0, Color::White());
  SetLineColor(1, Color::White());

  const GameManager* game = GameManager::Instance();
  const int kicks = game ? game->GetKicks() : 0;
  const int maxCombo = game ? game->GetMaxCombo() : 0;
  switch (currentLevel.levelType) {
    case LevelType::NO_KICKS:
      m_Text.assign("Kicks: ");
      AppendNumber(m_Text, kicks);
      m_Text.push_back('/');
      AppendNumber(m_Text, currentLevel.targetKicks);
      SetLine(0, m_Text);
      SetLine(1, {});
      break;
    case LevelType::NO_COMBOS:
      m_Text.assign("Combo x");
      AppendNumber(m_Text, maxCombo);
      m_Text.push_back('/');
      AppendNumber(m_Text, currentLevel.targetCombo);
      SetLine(0, m_Text);
      SetLine(1, {});
      break;
    case LevelType::NO_COMBO_KICKS:
      m_Text.assign("Kicks: ");
      AppendNumber(m_Text, kicks);
      m_Text.push_back('/');
      AppendNumber(m_Text, currentLevel.targetKicks);
      SetLine(0, m_Text);
      m_Text.assign("Combo x");
      AppendNumber(m_Text, maxCombo);
      m_Text.push_back('/');
      AppendNumber(m_Text, currentLevel.targetCombo);
      SetLine(1, m_Text);
      break;
    case LevelType::BLOCK:
      m_Text.assign("Blocks: ");
      // Without a block manager the line reads "Blocks: 0/0".
      AppendNumber(m_Text, blockGoal ? blockGoal->GetBlocks() : 0);
      m_Text.push_back('/');
      AppendNumber(m_Text, blockGoal ? blockGoal->GetTotalBlocks() : 0);
      SetLine(0, m_Text);
      SetLine(1, {});
      break;
    case LevelType::BONUS:
      // The remaining time has a label of its own; the second line only takes the time colour.
      SetLine(0, "Time Left");
      SetLineColor(1, timeColor);
      break;
    // Arcade play has no goal and lands here, so both lines start empty.
    default:
      SetLine(0, {});
      SetLine(1, {});
      break;
  }
}

void UIScript::StartGame() {
  if (SoundManager* sound = Sound()) sound->PlayButtonDown();
  CommFunc::SetActive(startButton, false);
  CommFunc::SetActive(menuButton, false);
  CommFunc::SetActive(penguin, false);
  CommFunc::SetActive(levelText, false);
  CommFunc::SetActive(levelSign, false);
  // Written again at the start of play, so the counts are current and the colours of a failed try
  // are gone.
  ShowGoalText();
}

void UIScript::ShowComplete() {
  if (SoundManager* sound = Sound()) sound->PlayOneShot(winClip.get());
  CommFunc::SetActive(nextButton, true);
  CommFunc::SetActive(menuButton, true);
  CommFunc::SetActive(penguin, true);
  CommFunc::SetActive(levelSign, true);
  CommFunc::SetActive(completeText, true);
  if (UILabel* text = completeText.get()) text->SetText("COMPLETE!");
  // The combo hint explains how to play; on the result it would crowd the notices shown there.
  CommFunc::SetActive(comboExplanation, false);
  // These two modes have no goal worth leaving on the result screen, so their lines are emptied.
  if (IsBonusOrArcade(currentLevel.levelType)) {
    SetLine(0, {});
    SetLine(1, {});
  }
  if (currentLevel.levelType == LevelType::ARCADEMODE) {
    // The arcade mode has no next level: the start button becomes the retry button.
    CommFunc::SetActive(nextButton, false);
    // Must come after the general part above, which has already switched the next button on.
    CommFunc::SetActive(startButton, true);
    if (UIButton* start = startButton.get()) start->SetLabelText("RETRY");
  }
  PlayState("Win");
}

// Only replaces the caption, so it belongs after ShowComplete, which activates the label and would
// overwrite it with "COMPLETE!".
void UIScript::ShowHighScore() {
  if (UILabel* text = completeText.get()) text->SetText("HIGHSCORE!");
}

void UIScript::ShowLose() {
  if (SoundManager* sound = Sound()) sound->PlayOneShot(loseClip.get());
  CommFunc::SetActive(levelSign, true);
  CommFunc::SetActive(menuButton, true);
  CommFunc::SetActive(completeText, true);
  if (UILabel* text = completeText.get()) text->SetText("FAIL");
  CommFunc::SetActive(penguin, true);
  PlayState("Lose");

  if (currentLevel.levelType == LevelType::NO_COMBO_KICKS) {
    const GameManager* game = GameManager::Instance();
    const int kicks = game ? game->GetKicks() : 0;
    const int maxCombo = game ? game->GetMaxCombo() : 0;
    if (kicks < currentLevel.targetKicks) SetLineColor(0, failColor);
    if (maxCombo < currentLevel.targetCombo) SetLineColor(1, failColor);
  } else {
    SetLineColor(0, failColor);
  }

  if (UIButton* start = startButton.get()) start->SetLabelText("RETRY");
  CommFunc::SetActive(startButton, true);
}

// ------------------------------------------------------------------ progress lines

void UIScript::UpdateScoreText(int position, const std::string& displayText, int current, int target) {
  m_Text.assign(displayText);
  m_Text.append(": ");
  AppendNumber(m_Text, current);
  m_Text.push_back('/');
  AppendNumber(m_Text, target);
  SetLine(position, m_Text);
  Pulse(position);
  // Reaching the target exactly counts. A later, lower value does not take the colour away, since
  // there is no else branch.
  if (current >= target) SetLineColor(position, winColor);
}

// Differs from UpdateScoreText only in the separator, giving "Combo x3/5" instead of "Kicks:
// 3/10".
void UIScript::UpdateComboLevelText(int position, const std::string& displayText, int current, int target) {
  m_Text.assign(displayText);
  m_Text.append(" x");
  AppendNumber(m_Text, current);
  m_Text.push_back('/');
  AppendNumber(m_Text, target);
  SetLine(position, m_Text);
  Pulse(position);
  if (current >= target) SetLineColor(position, winColor);
}

// There is no target here, so the line pulses but never changes colour.
void UIScript::UpdateArcadeText(int position, const std::string& displayText, int current) {
  m_Text.assign(displayText);
  m_Text.append(": ");
  AppendNumber(m_Text, current);
  SetLine(position, m_Text);
  Pulse(position);
}

void UIScript::UpdateComboText(int position, const std::string& displayText, int combo) {
  // A single hit is no combo yet: 0 and 1 empty the line without a pulse, and 2 is the first value
  // shown.
  if (combo < 2) {
    SetLine(position, {});
    return;
  }
  m_Text.assign(displayText);
  m_Text.append(" x");
  AppendNumber(m_Text, combo);
  SetLine(position, m_Text);
  Pulse(position);
}

void UIScript::ShowOverlay() {
  for (int i = 0; i < 2; ++i) CommFunc::SetActive(Line(i), true);
}

// Switches the labels off but keeps their text for ShowOverlay; HideScore does the reverse,
// emptying the text and leaving the labels active.
void UIScript::HideOverlay() {
  for (int i = 0; i < 2; ++i) CommFunc::SetActive(Line(i), false);
}

void UIScript::HideScore() {
  SetLine(0, {});
  SetLine(1, {});
}

// ------------------------------------------------------------------ navigation

void UIScript::GoToMenu() {
  if (SoundManager* sound = Sound()) sound->PlayButtonDown();
  SceneManager::LoadScene(kMenuScene, LoadSceneMode::Single);
  // The sound manager is asked for again, so no pointer is carried across the scene load.
  if (SoundManager* sound = Sound()) sound->PlayMenuMusic();
}

void UIScript::LeaveTutorial() {
  if (SoundManager* sound = Sound()) sound->PlayButtonDown();
  // Has to be cleared before ShowStartScreen runs, or that would open the tutorial again.
  LevelManager::SetShowTutorial(false);
  CommFunc::SetActive(tutorialDisplay, false);
  ShowStartScreen();
}

void UIScript::Update() {
  GameObject* tutorial = tutorialDisplay.get();
  // The flag is looked at only while the tutorial is open; raised at another time, it is left as
  // it is.
  if (!tutorial || !tutorial->activeSelf() || !VisionCtrl::FeetDetected()) return;
  CommFunc::SetActive(tutorialNextButton, true);
  Analytics::CustomEvent("feetDetected");
  // Clearing the flag makes this a one-time step; otherwise the event would be sent again on each
  // frame until the tutorial closes.
  VisionCtrl::SetFeetDetected(false);
}

// ------------------------------------------------------------------ helpers

UILabel* UIScript::Line(int position) const {
  // Callers must expect null in two cases: a position outside the list, which is logged, and an
  // entry whose label is not set, which is not.
  if (position < 0 || static_cast<std::size_t>(position) >= scoreText.size()) {
    Debug::LogError(
        Format("UIScript on '{0}' has no score line {1} ({2} set); give the scene two score lines",
               gameObject().name(), position, scoreText.size()));
    return nullptr;
  }
  return scoreText[static_cast<std::size_t>(position)].get();
}

void UIScript::SetLine(int position, std::string_view text) {
  if (UILabel* line = Line(position)) line->SetText(text);
}

void UIScript::SetLineColor(int position, const Color& color) {
  if (UILabel* line = Line(position)) line->color = color;
}

void UIScript::Pulse(int position) {
  UILabel* line = Line(position);
  if (!line) return;
  // The scale is set, not multiplied, so quick updates cannot enlarge a line beyond PULSE_SCALE.
  line->transform().SetLocalScale({PULSE_SCALE, PULSE_SCALE, 1});
  if (!isActiveAndEnabled()) {
    // An inactive HUD runs no routines: the line is not left enlarged.
    line->transform().SetLocalScale({1, 1, 1});
    return;
  }
  // Pulses are never merged: each has a routine of its own that restores the scale when its wait ends.
  char name[24];
  // The serial gives each pulse its own routine name, repeating only after 100000 pulses. The
  // longest, "ResetScale99999", has 15 characters and fits the buffer. With pulses at 0 and 0.1 s,
  // the first routine restores the scale at 0.2 s and the second sets it to 1 again at 0.3 s.
  std::snprintf(name, sizeof name, "ResetScale%u", static_cast<unsigned>(m_PulseSerial++ % 100000u));
  StartCoroutine(name, ResetScale(Ref<UILabel>(line)));
}

// The Ref is passed by value so that the coroutine keeps its own copy through the wait, and it is
// tested afterwards because the label may be gone by then.
Routine UIScript::ResetScale(Ref<UILabel> line) {
  co_await WaitForSeconds{PULSE_SECONDS};
  if (UILabel* l = line.get()) l->transform().SetLocalScale({1, 1, 1});
}

void UIScript::PlayState(const char* state) {
  if (StatePlayer* player = animator.get()) player->Play(state);
}

}  // namespace juggle
