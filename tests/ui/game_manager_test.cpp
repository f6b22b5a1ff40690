// The kick-level rules: kicks, combos, goals, the lost ball, one save per completed level.
#include "core/game_manager.h"
#include "foundation/social_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/core_world.h"
#include "core/fx_script.h"
#include "platform/widgets/ui_label.h"
#include "ui/ui_script.h"

namespace juggle::core_test {
namespace {

using CommEnum::BallType;
using CommEnum::FootType;
using CommEnum::LevelType;
constexpr FootType L = FootType::LEFT;
constexpr FootType R = FootType::RIGHT;

// Runs the kick-level manager in a small scene with a bare HUD. Kicks are sent as score events
// instead of ball contacts, so a test decides exactly which foot kicks and when; only the lost
// ball is played by moving it.
class GameManagerTest : public CoreTest {
 protected:
  GameManagerTest() {
    physics.SetGravity({0, 0});  // the ball stays where it is put
    SceneManager::AddToBuild("Gameplay", [](Scene&) { BuildGameplay(); });
    SceneManager::AddToBuild("QMVDefault", [](Scene&) {
      GameObject& go = CreateGameObject("GameManager");
      auto& gm = go.AddComponent<GameManager>();
      gm.arcadeUnlockedText = &CreateGameObject("ArcadeUnlocked", &go.transform());
      auto& hud = CreateGameObject("HUD", &go.transform()).AddComponent<UIScript>();
      for (int i = 0; i < 2; ++i)
        hud.scoreText.emplace_back(&CreateGameObject("ScoreLine", &hud.transform()).AddComponent<UILabel>());
      gm.uiScript = &hud;
    });
    // Completing a level can lead to a level of another kind; these empty scenes give the loader
    // somewhere to go.
    for (const char* name : {"QMVBonusLevel", "QMVBlockLevel", "QMVArcadeModeLevel", "Splash"})
      SceneManager::AddToBuild(name, [](Scene&) {});
  }

  // The level is stored before the load because the manager takes its level from there. The frames
  // let the scenes come up before the instance is asked for.
  GameManager& Play(int storedLevel) {
    PlayerPrefs::SetInt("currentLevel", storedLevel);
    EXPECT_TRUE(SceneManager::LoadScene("Gameplay"));
    Frames(2);
    GameManager* gm = GameManager::Instance();
    EXPECT_NE(gm, nullptr) << "the kick-level scene did not come up";
    return *gm;
  }
  // Plays the catalogue level from its start: the loader moves on to it (a restart of this scene) and the
  // start button is pressed.
  void Replay(GameManager& gm, int storedLevel) {
    // The stored number comes first, since the loader picks the level by it. No frame is needed
    // before StartGame: the running manager is reset within the LoadNextLevel call.
    PlayerPrefs::SetInt("currentLevel", storedLevel);
    LevelLoader::LoadNextLevel();
    gm.StartGame();
  }
  // The text of a HUD score line.
  static std::string Line(const GameManager& gm, int position) {
    return UIScript::Of(gm.uiScript)->scoreText.at(static_cast<std::size_t>(position))->text;
  }
  // Goes through the loader's score listeners, the way the manager hears of a kick, without any
  // physics.
  static void Kick(FootType foot) { LevelLoader::AddScoreEvent(BallType::SOCCER, foot, {}); }
  static int SavedLevel() { return PlayerPrefs::GetInt("currentLevel", -1); }
  static int CompletionEvents() {
    int n = 0;
    // rfind with position 0 matches only at the start, so this is a prefix test: "levelComplete0"
    // counts, whatever level number follows.
    for (const AnalyticsEvent& e : Analytics::Recorded()) n += e.name.rfind("levelComplete", 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(GameManagerTest, StartsReadyWithAHiddenBallOfTheLevel) {
  GameManager& gm = Play(5);
  EXPECT_EQ(gm.GetCurrentLevel().number, 5);
  ASSERT_NE(gm.activeBall.get(), nullptr);
  EXPECT_EQ(gm.activeBall->ballType, BallType::FOOTBALL);
  EXPECT_FALSE(gm.activeBall->IsShown());
  EXPECT_FALSE(gm.arcadeUnlockedText->activeSelf());
  EXPECT_EQ(gm.GetKicks(), 0);
  // The combo rests at 1, not 0. With no previous foot, the first kick of either foot counts as a
  // change and makes it 2.
  EXPECT_EQ(gm.combo, 1);
  EXPECT_EQ(gm.prevFootType, FootType::INVALID);

  gm.StartGame();
  EXPECT_TRUE(gm.activeBall->IsShown());
  EXPECT_EQ(gm.activeBall->transform().localPosition(), Vec3(0, 941, 5000));
}

TEST_F(GameManagerTest, TenthKickEndsTheLevelAndLaterKicksDoNotSaveAgain) {
  GameManager& gm = Play(0);
  gm.StartGame();
  // Nine kicks, L first and L last, so the tenth below is the one that reaches the target.
  for (int i = 0; i < 9; ++i) Kick(i % 2 ? R : L);
  EXPECT_FALSE(gm.HasLevelEnded());
  EXPECT_EQ(SavedLevel(), 0);
  Kick(R);
  EXPECT_TRUE(gm.HasLevelEnded());
  EXPECT_EQ(gm.GetKicks(), 10);
  EXPECT_THAT(Line(gm, 0), testing::AllOf(testing::HasSubstr("Kicks"), testing::HasSubstr("10/10")));
  EXPECT_EQ(SavedLevel(), 1);
  ASSERT_EQ(CompletionEvents(), 1);
  EXPECT_EQ(Analytics::Recorded().back().name, "levelComplete0");
  ASSERT_EQ(SocialSdk::Calls().size(), 1u);
  EXPECT_EQ(SocialSdk::Calls()[0].eventName, SocialEvents::EVENT_LEVEL_ACHIEVED);
  // The event carries the level just finished (0), while the stored number has already moved on to
  // 1.
  EXPECT_EQ(SocialSdk::Calls()[0].params,
            (EventParams{{SocialEvents::PARAM_DESCRIPTION, std::string("Level Completed")},
                         {SocialEvents::PARAM_LEVEL, 0}}));

  // The ball is still in play for a second: its kicks count for nothing.
  for (int i = 0; i < 6; ++i) Kick(i % 2 ? R : L);
  Frames(30);
  Kick(L);
  EXPECT_EQ(SavedLevel(), 1) << "a kick after the end must not skip a level";
  EXPECT_EQ(CompletionEvents(), 1);
  EXPECT_EQ(gm.GetKicks(), 10);
  EXPECT_TRUE(gm.activeBall->IsShown());
  // 30 + 31 = 61 frames, just over one second at 60 frames a second; the check before it stands at
  // half a second.
  Frames(31);
  EXPECT_FALSE(gm.activeBall->IsShown()) << "the ball goes away a second after the end";
}

TEST_F(GameManagerTest, ComboLevelEndsOnTheCurrentComboReachingItsTarget) {
  struct Case {
    std::vector<FootType> feet;
    std::vector<int> combos;
  };
  // Another foot adds 1, the same foot puts the combo back to 1, and 4 is the target. For L L R L
  // R the combo goes 2, 1, 2, 3, 4, so a break costs the run but not the level.
  const Case cases[] = {
      {{L, R, L}, {2, 3, 4}},
      {{L, L, R, L, R}, {2, 1, 2, 3, 4}},
      {{R, R, R, L, L, R, L, R}, {2, 1, 1, 2, 1, 2, 3, 4}},
  };
  GameManager& gm = Play(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.feet.size() << " kicks");
    Replay(gm, 2);
    for (std::size_t i = 0; i < c.feet.size(); ++i) {
      EXPECT_FALSE(gm.HasLevelEnded()) << "ended before kick " << i + 1;
      Kick(c.feet[i]);
      EXPECT_EQ(gm.combo, c.combos[i]) << "after kick " << i + 1;
    }
    EXPECT_TRUE(gm.HasLevelEnded());
    EXPECT_EQ(SavedLevel(), 3);
  }
  // One completion for each of the three replays of the same level in the same manager.
  EXPECT_EQ(CompletionEvents(), 3);
}

TEST_F(GameManagerTest, KicksAndComboLevelNeedsBothGoalsInEitherOrder) {
  GameManager& gm = Play(6);
  gm.StartGame();
  // The combo first: reached on the third kick and frozen from then on.
  Kick(L);
  Kick(R);
  EXPECT_FALSE(gm.targetComboReached);
  Kick(L);
  EXPECT_TRUE(gm.targetComboReached);
  EXPECT_EQ(gm.GetMaxCombo(), 4);
  const std::string comboLine = Line(gm, 1);
  EXPECT_THAT(comboLine, testing::AllOf(testing::HasSubstr("Combo"), testing::HasSubstr("4/4")));
  // Repeated left kicks would drop a live combo to 1. Together with the first three they make 9
  // kicks, one short of the other goal.
  for (int i = 0; i < 6; ++i) Kick(L);
  EXPECT_EQ(Line(gm, 1), comboLine) << "the combo line is frozen once its goal is reached";
  EXPECT_THAT(Line(gm, 0), testing::HasSubstr("9/10"));
  EXPECT_EQ(gm.GetKicks(), 9);
  EXPECT_FALSE(gm.HasLevelEnded());
  Kick(L);
  EXPECT_TRUE(gm.HasLevelEnded());
  EXPECT_EQ(SavedLevel(), 7);

  // The kicks first: held at 10 until the combo goal is met.
  Replay(gm, 6);
  // Only the first kick changes foot, so the combo goes to 2 and then back to 1. The two kicks
  // past the target leave the count at 10.
  for (int i = 0; i < 12; ++i) Kick(L);
  EXPECT_EQ(gm.GetKicks(), 10);
  EXPECT_FALSE(gm.HasLevelEnded());
  EXPECT_THAT(Line(gm, 0), testing::HasSubstr("10/10"));
  // The line shows the current combo of 1, not the best of 2 reached on the first kick.
  EXPECT_THAT(Line(gm, 1), testing::HasSubstr("1/4"));
  // R, L, R after the last left kick make 2, 3 and 4, and the level ends on the third.
  Kick(R);
  Kick(L);
  EXPECT_FALSE(gm.HasLevelEnded());
  Kick(R);
  EXPECT_TRUE(gm.HasLevelEnded());
  EXPECT_EQ(gm.GetKicks(), 10);
  EXPECT_EQ(gm.GetMaxCombo(), 4);
}

TEST_F(GameManagerTest, BallBelowTheFloorIsLostAndTheCountsStartAgain) {
  GameManager& gm = Play(0);
  gm.StartGame();
  Kick(L);
  Kick(R);
  BallScript& ball = *gm.activeBall;
  // The two heights, -2.9 and -3.1, enclose the limit below which the ball counts as lost.
  ball.transform().SetPosition({0, -2.9f, 0});
  Frames(2);
  EXPECT_TRUE(ball.IsShown());
  EXPECT_EQ(gm.GetKicks(), 2);
  ball.transform().SetPosition({0, -3.1f, 0});
  Frames(2);
  EXPECT_FALSE(ball.IsShown());
  EXPECT_EQ(gm.GetKicks(), 0);
  EXPECT_EQ(gm.combo, 1);
  EXPECT_EQ(gm.GetMaxCombo(), 1);
  EXPECT_EQ(gm.prevFootType, R) << "the last foot is kept over a loss";
  EXPECT_EQ(SavedLevel(), 0);

  gm.StartGame();
  EXPECT_TRUE(ball.IsShown());
  // The last foot before the loss was also the right one, so this kick counts but does not raise
  // the combo to 2.
  Kick(R);
  EXPECT_EQ(gm.combo, 1);
  EXPECT_EQ(gm.GetKicks(), 1);
}

TEST_F(GameManagerTest, ArcadeNoticeOnlyAfterTheThirdLevel) {
  struct Case {
    int level;
    int kicks;
    bool notice;
  };
  // The kicks are just enough for each level: 10 or 20 for the count, and on level 2 three
  // alternating kicks for a combo of 4. Levels count from 0, so level 2 is the third.
  const Case cases[] = {{0, 10, false}, {1, 20, false}, {2, 3, true}, {5, 10, false}};
  GameManager& gm = Play(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    Replay(gm, c.level);
    ASSERT_EQ(gm.GetCurrentLevel().number, c.level);
    // The manager is the same throughout, so the notice shown after level 2 has to be hidden again
    // by the restart before level 5.
    EXPECT_FALSE(gm.arcadeUnlockedText->activeSelf());
    for (int i = 0; i < c.kicks; ++i) Kick(i % 2 ? R : L);
    ASSERT_TRUE(gm.HasLevelEnded());
    EXPECT_EQ(gm.arcadeUnlockedText->activeSelf(), c.notice);
  }
}

TEST_F(GameManagerTest, NextKickLevelResetsTheManagerInTheSameScene) {
  GameManager& gm = Play(0);
  gm.StartGame();
  BallScript* first = gm.activeBall.get();
  for (int i = 0; i < 10; ++i) Kick(i % 2 ? R : L);
  ASSERT_TRUE(gm.HasLevelEnded());
  // A kick in the second the ball stays after the end shows its hit effect (0.8 s of life).
  FXScript* afterEnd = HitFXPool::ProvideSingle();
  ASSERT_NE(afterEnd, nullptr);
  afterEnd->Show();

  gm.NextLevel();
  EXPECT_EQ(HitFXPool::GetAvailableCount(), HitFXPool::GetMaxCount())
      << "an effect of the last round must not play over the next start screen";
  EXPECT_EQ(GameManager::Instance(), &gm);
  EXPECT_FALSE(gm.HasLevelEnded());
  EXPECT_EQ(gm.GetCurrentLevel().number, 1);
  EXPECT_EQ(gm.GetCurrentLevel().targetKicks, 20);
  EXPECT_EQ(gm.GetKicks(), 0);
  EXPECT_EQ(gm.prevFootType, FootType::INVALID);
  ASSERT_NE(gm.activeBall.get(), nullptr);
  EXPECT_FALSE(gm.activeBall->IsShown());
  EXPECT_EQ(SoccerBallPool::GetAvailableCount(), 2) << "the old ball went back before the new one was taken";
  (void)first;

  // Started within the second after the end: the pending removal of the old ball must not hide the new one.
  gm.StartGame();
  // 70 frames are more than a second, past the moment when the old ball was due to be removed.
  Frames(70);
  EXPECT_TRUE(gm.activeBall->IsShown());
  Kick(L);
  EXPECT_EQ(gm.GetKicks(), 1);
}

TEST_F(GameManagerTest, LeavingTheSceneRemovesItsListeners) {
  Play(2);
  EXPECT_EQ(LevelLoader::ScoreListenerCount(), 1u);
  EXPECT_EQ(LevelLoader::RestartListenerCount(), 1u);
  // Three alternating kicks reach the combo of 4 and store level 3, which makes the loader leave
  // this scene.
  for (int i = 0; i < 3; ++i) Kick(i % 2 ? R : L);
  LevelLoader::LoadNextLevel();  // level 3 is a bonus level
  Frames(1);
  EXPECT_EQ(GameManager::Instance(), nullptr);
  // A listener left behind would be called for a manager that is gone.
  EXPECT_EQ(LevelLoader::ScoreListenerCount(), 0u);
  EXPECT_EQ(LevelLoader::RestartListenerCount(), 0u);
}

}  // namespace
}  // namespace juggle::core_test
