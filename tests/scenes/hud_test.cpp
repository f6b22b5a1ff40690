// The in-game HUD: goal and progress lines, their colours and pulses, the start, tutorial and result screens.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/game_manager.h"
#include "core/level_loader.h"
#include "core/sound_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resources.h"
#include "platform/engine/scene.h"
#include "platform/widgets/state_player.h"
#include "platform/widgets/ui_factory.h"
#include "scenes/sound_player.h"
#include "ui/ui_fixture.h"
#include "ui/ui_script.h"
#include "vision/vision_ctrl.h"

namespace juggle::ui_test {
namespace {

using CommEnum::BallType;
using CommEnum::LevelType;

::testing::AssertionResult SameColor(const Color& a, const Color& b) {
  // Colours are compared channel by channel, alpha included, within 0.0001, because values
  // computed in float seldom equal the written decimals bit for bit.
  const float e = 1e-4f;
  if (std::fabs(a.r - b.r) < e && std::fabs(a.g - b.g) < e && std::fabs(a.b - b.b) < e &&
      std::fabs(a.a - b.a) < e)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not " << b;
}

// Stands up a UIScript with hand-made widgets in place of a level scene. The constructor builds
// the HUD alone; a test that needs a level calls Level() before it asks for a screen, then reads
// the widgets back through the pointers below.
class HudTest : public UiTest {
 protected:
  HudTest() {
    // The builders are empty: the level scene names become known to the scene manager without
    // bringing objects that would mix with the HUD built here.
    for (const char* scene : {"QMVDefault", "QMVBonusLevel", "QMVBlockLevel", "QMVArcadeModeLevel"})
      SceneManager::AddToBuild(scene, [](Scene&) {});
    sound = &CreateSoundPlayer();
    Build();
  }

  // The HUD's objects, as a level scene would give them.
  void Build() {
    Transform* ui = &CreateGameObject("HUD").transform();
    start = &CreateButton(ui, "StartButton", "button", {300, 110}, {0, -300, 0}, "START");
    next = &CreateButton(ui, "NextButton", "button", {300, 110}, {0, -440, 0}, "NEXT");
    menu = &CreateButton(ui, "MenuButton", "button", {300, 110}, {0, -580, 0}, "MENU");
    line0 = &CreateLabel(ui, "Score0", "", 48, {0, 560, 0});
    line1 = &CreateLabel(ui, "Score1", "", 48, {0, 500, 0});
    comboHint = &CreateLabel(ui, "ComboExplanation", "Kick with alternate feet", 32, {0, -200, 0});
    // Starts hidden, so a test that finds the hint active knows that the start screen turned it
    // on.
    comboHint->gameObject().SetActive(false);
    tutorial = &CreateGameObject("Tutorial", ui);
    tutorialNext = &CreateGameObject("TutorialNext", &tutorial->transform());
    tutorialNext->SetActive(false);
    tutorial->SetActive(false);
    penguin = &CreateSprite(ui, "Penguin", {}, {200, 200}, {0, 0, 0}).gameObject();
    animator = &penguin->AddComponent<StatePlayer>();
    // The state names are what the tests read back from currentState(); one small scale bounce
    // stands in for each animation.
    for (const char* state : {"Idle", "Hi", "Win", "Lose"})
      animator->AddTweenState(state, StatePlayer::Tween::ScaleBounce, {0.05f, 0.05f}, 0.5f);
    sign = &CreateGameObject("LevelSign", ui);
    complete = &CreateLabel(&sign->transform(), "CompleteText", "", 60, {});
    level = &CreateLabel(&sign->transform(), "LevelText", "", 60, {});

    GameObject& go = CreateGameObject("UIScript", ui);
    hud = &go.AddComponent<UIScript>();
    hud->startButton = start;
    hud->nextButton = next;
    hud->menuButton = menu;
    // The order matters: the first argument of the Update calls is an index into this list, so 0
    // writes line0 and 1 writes line1.
    hud->scoreText = {Ref<UILabel>(line0), Ref<UILabel>(line1)};
    hud->winClip = Resources::LoadClip("win");
    hud->loseClip = Resources::LoadClip("lose");
    hud->tutorialDisplay = tutorial;
    hud->tutorialNextButton = tutorialNext;
    hud->comboExplanation = comboHint;
    hud->penguin = penguin;
    hud->animator = animator;
    hud->levelSign = sign;
    hud->completeText = complete;
    hud->levelText = level;
  }

  // The gameplay scene's loader at a catalogue level (the arcade entry with force-arcade), and the kick-level
  // manager whose counters the goal lines read.
  void Level(int index, bool arcade = false) {
    // The index counts from zero while the level sign counts from one, so Level(2) is shown as
    // "3". Both this value and the arcade flag are set before the loader is created.
    PlayerPrefs::SetInt(LevelManager::PLAYERPREF_CURRENTLEVEL, index);
    // Written for ordinary levels too, so that a false replaces an arcade request left by an
    // earlier call.
    LevelManager::SetForceToLoad(arcade);
    CreateGameObject("LevelLoader").AddComponent<LevelLoader>();
    game = &CreateGameObject("GameManager").AddComponent<GameManager>();
  }

  // Reads the object's own flag, not its ancestors': a label under the hidden level sign can still
  // count as active, which is why tests check the sign and its labels separately.
  static bool Active(const Component* c) { return c->gameObject().activeSelf(); }
  static float ScaleX(const UILabel* l) { return l->transform().localScale().x; }

  SoundManager* sound = nullptr;
  UIScript* hud = nullptr;
  GameManager* game = nullptr;
  UIButton *start = nullptr, *next = nullptr, *menu = nullptr;
  UILabel *line0 = nullptr, *line1 = nullptr, *comboHint = nullptr, *complete = nullptr, *level = nullptr;
  GameObject *tutorial = nullptr, *tutorialNext = nullptr, *penguin = nullptr, *sign = nullptr;
  StatePlayer* animator = nullptr;
};

TEST_F(HudTest, ColoursComeFromHueSaturationValue) {
  EXPECT_TRUE(SameColor(hud->failColor, {1, 0.4f, 0.4f, 1}));
  EXPECT_TRUE(SameColor(hud->winColor, {0.4f, 1, 0.82f, 1}));
  EXPECT_TRUE(SameColor(hud->timeColor, {0.675f, 0.8325f, 0.9f, 1}));
}

TEST_F(HudTest, ProgressLinesReadTheirFormatTurnWinColourAtTargetAndPulse) {
  struct Case {
    const char* what;
    std::function<void(UIScript&)> update;
    int position;
    std::string expected;
    bool pulses;
    bool winColour;
  };
  // The target is reached at equality, 10 of 10 or 4 of 4. The arcade score has no target, so it
  // stays white, and an arcade combo below 2 empties its line without a pulse.
  const Case cases[] = {
      {"kicks below target", [](UIScript& h) { h.UpdateScoreText(0, "Kicks", 7, 10); }, 0, "Kicks: 7/10",
       true, false},
      {"kicks at target", [](UIScript& h) { h.UpdateScoreText(0, "Kicks", 10, 10); }, 0, "Kicks: 10/10", true,
       true},
      {"combo below target", [](UIScript& h) { h.UpdateComboLevelText(1, "Combo", 3, 4); }, 1, "Combo x3/4",
       true, false},
      {"combo at target", [](UIScript& h) { h.UpdateComboLevelText(1, "Combo", 4, 4); }, 1, "Combo x4/4",
       true, true},
      {"arcade score", [](UIScript& h) { h.UpdateArcadeText(0, "Score", 120); }, 0, "Score: 120", true,
       false},
      {"arcade combo 2", [](UIScript& h) { h.UpdateComboText(1, "Combo", 2); }, 1, "Combo x2", true, false},
      {"arcade combo 1", [](UIScript& h) { h.UpdateComboText(1, "Combo", 1); }, 1, "", false, false},
      {"arcade combo 0", [](UIScript& h) { h.UpdateComboText(1, "Combo", 0); }, 1, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UILabel* line = c.position == 0 ? line0 : line1;
    // The old text makes the empty results meaningful: the combo 0 and 1 cases pass only if the
    // update really clears the line.
    line->SetText("old");
    // The cases share two labels, so the win colour left by an "at target" case has to be wiped
    // before the next one.
    line->color = Color::White();
    c.update(*hud);
    EXPECT_EQ(line->text, c.expected);
    // Checked before any frame runs: the update itself sets the enlarged scale, and a routine
    // takes it back later.
    EXPECT_FLOAT_EQ(ScaleX(line), c.pulses ? 1.2f : 1.f);
    EXPECT_TRUE(SameColor(line->color, c.winColour ? hud->winColor : Color::White()));
    Seconds(0.25);
    EXPECT_FLOAT_EQ(ScaleX(line), 1.f) << "the pulse ends after 0.2 s";
  }
}

TEST_F(HudTest, PulsesAreNeitherCancelledNorMerged) {
  hud->UpdateScoreText(0, "Kicks", 1, 10);
  Seconds(0.1);
  hud->UpdateScoreText(0, "Kicks", 2, 10);
  EXPECT_EQ(hud->RoutineCount(), 2u);
  Seconds(0.12);  // the first pulse's wait is over, the second's is not
  EXPECT_FLOAT_EQ(ScaleX(line0), 1.f);
  EXPECT_EQ(hud->RoutineCount(), 1u);
  hud->UpdateScoreText(0, "Kicks", 3, 10);
  Seconds(0.25);
  EXPECT_FLOAT_EQ(ScaleX(line0), 1.f);
  EXPECT_EQ(hud->RoutineCount(), 0u);
}

TEST_F(HudTest, StartScreenOfTheFirstLevelShowsOneAndTheKickGoal) {
  Level(0);
  hud->ShowStartScreen();
  EXPECT_EQ(hud->currentLevel.number, 0);
  EXPECT_TRUE(Active(start));
  EXPECT_EQ(start->label()->text, "START");
  EXPECT_FALSE(Active(next));
  EXPECT_TRUE(Active(menu));
  EXPECT_TRUE(penguin->activeSelf());
  EXPECT_TRUE(sign->activeSelf());
  EXPECT_TRUE(Active(level));
  EXPECT_FALSE(Active(complete));
  EXPECT_EQ(level->text, "1");
  EXPECT_EQ(line0->text, "Kicks: 0/10");
  EXPECT_EQ(line1->text, "");
  EXPECT_FALSE(Active(comboHint));
  EXPECT_EQ(animator->currentState(), "Idle");
  // The penguin begins in Idle and changes to Hi by itself within this time, with no further call
  // to the HUD.
  Seconds(1.05);
  EXPECT_EQ(animator->currentState(), "Hi");
}

TEST_F(HudTest, StartScreenOfLevelTwoShowsTheComboHintAndGoal) {
  Level(2);
  hud->ShowStartScreen();
  EXPECT_EQ(level->text, "3");
  EXPECT_TRUE(Active(comboHint));
  EXPECT_EQ(line0->text, "Combo x1/4");  // a fresh round's longest combo is 1
  // A level with a single goal puts it on the first line, even when that goal is the combo.
  EXPECT_EQ(line1->text, "");
}

TEST_F(HudTest, KickAndComboLevelShowsBothGoalsInWhite) {
  Level(6);
  hud->ShowStartScreen();
  EXPECT_EQ(line0->text, "Kicks: 0/10");
  EXPECT_EQ(line1->text, "Combo x1/4");
  // Leftover result colours, as after a lost or won round; StartGame has to turn both lines white
  // again.
  line0->color = hud->failColor;
  line1->color = hud->winColor;
  // Counters that differ from the start screen's 0 and 1 show that StartGame reads the game
  // manager afresh and does not keep the old text. Both stay below their targets, so no win colour
  // is due.
  game->kicks = 3;
  game->maxCombo = 2;
  hud->StartGame();
  EXPECT_EQ(line0->text, "Kicks: 3/10");
  EXPECT_EQ(line1->text, "Combo x2/4");
  EXPECT_TRUE(SameColor(line0->color, Color::White()));
  EXPECT_TRUE(SameColor(line1->color, Color::White()));
  EXPECT_FALSE(Active(start));
  EXPECT_FALSE(Active(menu));
  EXPECT_FALSE(penguin->activeSelf());
  EXPECT_FALSE(Active(level));
  EXPECT_FALSE(sign->activeSelf());
  EXPECT_EQ(Plays("button_down", "SfxSource"), 1);
}

TEST_F(HudTest, ArcadeStartAndCompleteScreens) {
  Level(0, /*arcade=*/true);
  line0->SetText("Score: 5");
  hud->ShowStartScreen();
  EXPECT_EQ(complete->text, "ARCADE");
  EXPECT_TRUE(Active(complete));
  EXPECT_FALSE(Active(level));
  EXPECT_EQ(line0->text, "");
  EXPECT_EQ(line1->text, "");

  hud->StartGame();
  // An arcade result clears the score line, unlike a kick level, whose finished goal stays on
  // screen.
  line0->SetText("Score: 120");
  hud->ShowComplete();
  EXPECT_EQ(complete->text, "COMPLETE!");
  EXPECT_EQ(line0->text, "");
  EXPECT_FALSE(Active(next));
  EXPECT_TRUE(Active(start));
  EXPECT_EQ(start->label()->text, "RETRY");
  EXPECT_EQ(animator->currentState(), "Win");
  EXPECT_EQ(Plays("win", "SfxSource"), 1);
  // Called after ShowComplete because both write the same label; the later call decides the title.
  hud->ShowHighScore();
  EXPECT_EQ(complete->text, "HIGHSCORE!");
}

TEST_F(HudTest, BonusGoalTextKeepsTheSecondLineAndColoursIt) {
  Level(3);
  hud->ShowStartScreen();
  EXPECT_EQ(complete->text, "BONUS");
  // Set between the two calls to show that StartGame writes the first line but merely recolours
  // the second, which holds the clock.
  line1->SetText("0:30");
  hud->StartGame();
  EXPECT_EQ(line0->text, "Time Left");
  EXPECT_EQ(line1->text, "0:30");
  EXPECT_TRUE(SameColor(line1->color, hud->timeColor));
  EXPECT_TRUE(SameColor(line0->color, Color::White()));
}

TEST_F(HudTest, KickLevelCompleteShowsTheNextButton) {
  Level(0);
  hud->ShowStartScreen();
  hud->StartGame();
  line0->SetText("Kicks: 10/10");
  hud->ShowComplete();
  EXPECT_TRUE(Active(next));
  EXPECT_TRUE(Active(menu));
  EXPECT_EQ(complete->text, "COMPLETE!");
  EXPECT_EQ(line0->text, "Kicks: 10/10");
}

TEST_F(HudTest, LoseColoursTheMissedGoals) {
  struct Case {
    const char* what;
    LevelType type;
    int kicks, maxCombo;
    bool line0Fails, line1Fails;
  };
  const Case cases[] = {
      {"both goals missed", LevelType::NO_COMBO_KICKS, 4, 2, true, true},
      {"only the combo missed", LevelType::NO_COMBO_KICKS, 10, 2, false, true},
      {"only the kicks missed", LevelType::NO_COMBO_KICKS, 4, 4, true, false},
      {"a kick level", LevelType::NO_KICKS, 4, 1, true, false},
      {"a combo level", LevelType::NO_COMBOS, 0, 1, true, false},
  };
  Level(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the loaded level's data so that one HUD can run through the level types; the game
    // manager made by Level(6) stays and supplies the counters.
    hud->currentLevel = {6, c.type, 10, 4, BallType::FOOTBALL};
    line0->color = Color::White();
    line1->color = Color::White();
    // Both buttons are hidden first: start must come back through ShowLose, while next must be
    // left alone.
    next->gameObject().SetActive(false);
    start->gameObject().SetActive(false);
    game->kicks = c.kicks;
    game->maxCombo = c.maxCombo;
    hud->ShowLose();
    EXPECT_TRUE(SameColor(line0->color, c.line0Fails ? hud->failColor : Color::White()));
    EXPECT_TRUE(SameColor(line1->color, c.line1Fails ? hud->failColor : Color::White()));
    EXPECT_EQ(complete->text, "FAIL");
    EXPECT_TRUE(Active(start));
    EXPECT_EQ(start->label()->text, "RETRY");
    EXPECT_FALSE(Active(next)) << "the next button stays as it was";
    EXPECT_EQ(animator->currentState(), "Lose");
  }
  // One sound for each of the five cases, since the play log adds up over the loop.
  EXPECT_EQ(Plays("lose", "SfxSource"), 5);
}

TEST_F(HudTest, TutorialWaitsForBothFeetAndSendsOneEvent) {
  Level(0);
  // Must be set before ShowStartScreen, which picks the tutorial instead of the usual start screen
  // by this flag.
  LevelManager::SetShowTutorial(true);
  line0->SetText("x");
  hud->ShowStartScreen();
  EXPECT_TRUE(tutorial->activeSelf());
  for (const Component* c : std::initializer_list<const Component*>{start, next, menu})
    EXPECT_FALSE(Active(c)) << c->name();
  EXPECT_FALSE(penguin->activeSelf());
  EXPECT_FALSE(sign->activeSelf());
  EXPECT_EQ(line0->text, "");
  Frames(3);
  EXPECT_FALSE(tutorialNext->activeSelf());
  EXPECT_EQ(EventCount("feetDetected"), 0);

  VisionCtrl::SetFeetDetected(true);  // the vision controller tracks both feet
  Frames(1);
  EXPECT_TRUE(tutorialNext->activeSelf());
  EXPECT_EQ(EventCount("feetDetected"), 1);
  // The HUD takes the flag down when it has handled it, so the following frames send no second
  // event.
  EXPECT_FALSE(VisionCtrl::FeetDetected());
  Frames(3);
  EXPECT_EQ(EventCount("feetDetected"), 1);

  // Leaving clears the tutorial request and brings up the normal start screen, goal line included.
  hud->LeaveTutorial();
  EXPECT_FALSE(LevelManager::GetShowTutorial());
  EXPECT_FALSE(tutorial->activeSelf());
  EXPECT_TRUE(Active(start));
  EXPECT_EQ(line0->text, "Kicks: 0/10");
  // A flag raised while the tutorial is hidden waits for the next tutorial.
  VisionCtrl::SetFeetDetected(true);
  Frames(2);
  EXPECT_TRUE(VisionCtrl::FeetDetected());
  EXPECT_EQ(EventCount("feetDetected"), 1);
}

TEST_F(HudTest, MenuButtonLoadsTheMenuAndStartsItsMusic) {
  SceneManager::AddToBuild("Splash", [](Scene&) { CreateGameObject("Menu"); });
  // Game music is started first, so the menu music at the end of the log proves a change of track.
  sound->PlayInGameMusic();
  Frames(1);
  hud->GoToMenu();
  Frames(1);
  ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Splash");
  EXPECT_EQ(SoundManager::Instance(), sound) << "the sound player survives the load";
  EXPECT_EQ(Plays("button_down", "SfxSource"), 1);
  EXPECT_EQ(Plays("music_menu", "MusicSource"), 1);
  EXPECT_EQ(audio.PlayLog().back().clipName(), "music_menu");
}

}  // namespace
}  // namespace juggle::ui_test
