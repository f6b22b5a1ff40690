// The arcade mode: scoring, the stored best and the end-of-round event, the item grid and the item tutorials.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/fish_wallet.h"
#include "modes/arcade_item_pools.h"
#include "modes/arcade_mode_level_manager.h"
#include "modes_world.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle::modes_test {
namespace {

using CommEnum::BallType;
using CommEnum::FootType;
using Tutorial = ArcadeModeLevelManager::ItemTutorialType;

// The item template copies these timings into each item it builds. A test that needs other values
// sets them before Play(), because the scene and its pools are built there.
struct ArcadeOptions {
  float spawnTime = 0;
  float lifeTime = 10;
};
// A global, because the template runs later from inside the pools, where no test can pass it
// arguments.
ArcadeOptions g_Options;

// The returned function captures nothing and reads g_Options when it runs, not when ItemTemplate()
// is called, so an item gets the options in force when it is built.
Template ItemTemplate() {
  return [](Scene&, Transform* parent) -> GameObject& {
    GameObject& item = CreateGameObject("Item", parent);
    item.AddComponent<CircleCollider2D>(30.f).SetIsTrigger(true);
    auto& script = item.AddComponent<ArcadeItemScript>();
    script._SpawnTime = g_Options.spawnTime;
    script._LifeTime = g_Options.lifeTime;
    script._SpriteUI = &CreateGameObject("Icon", &item.transform()).AddComponent<UISprite>();
    return item;
  };
}

// The pools differ only in their type here: each gets the same template and the same maximum of
// three.
template <typename Pool>
void ItemPool() {
  auto& pool = CreateGameObject("ItemPool").AddComponent<Pool>();
  pool._Prefab = ItemTemplate();
  pool._MaxCount = 3;
}

// The constructor only registers how to build the arcade scene. Nothing exists until Play() loads
// it, so a test can first change the stored settings, the item options and gravity.
class ArcadeModeTest : public ModeTest {
 protected:
  ArcadeModeTest() {
    // Takes back what the previous test set, since the options outlive the fixture.
    g_Options = {};
    SceneManager::AddToBuild("QMVArcadeModeLevel", [](Scene&) {
      ItemPool<ArcadeItemBasketBallPool>();
      ItemPool<ArcadeItemBombPool>();
      ItemPool<ArcadeItemFishPool>();
      ItemPool<ArcadeItemFootBallPool>();
      ItemPool<ArcadeItemSizeDownPool>();
      ItemPool<ArcadeItemSizeUpPool>();
      ItemPool<ArcadeItemSoccerBallPool>();
      UIScript& hud = MakeHud(nullptr);  // before the manager, whose set-up shows its start screen
      auto& m = CreateGameObject("ArcadeModeLevelManager").AddComponent<ArcadeModeLevelManager>();
      m.uiScript = &hud;
      m.multiBall = &CreateGameObject("MultiBall").AddComponent<UILabel>();
      m.highScoreText = &CreateGameObject("HighScore").AddComponent<UILabel>();
      m.finalScoreText = &CreateGameObject("FinalScore").AddComponent<UILabel>();
      m._UI_Text_Gold = &CreateGameObject("Gold").AddComponent<UILabel>();
      m._TutorialUI_BlackCurtain = &CreateGameObject("Curtain");
      m._TutorialUI_Ball_Item = &CreateGameObject("BallPanel");
      m._TutorialUI_SizeUp_Item = &CreateGameObject("SizeUpPanel");
      m._TutorialUI_SizeDown_Item = &CreateGameObject("SizeDownPanel");
      m._TutorialUI_Bomb_Item = &CreateGameObject("BombPanel");
    });
  }
  // The time scale is global and a shown tutorial sets it to 0. A test that stops during the pause
  // would otherwise leave the next one with a frozen clock.
  ~ArcadeModeTest() override { Time::SetTimeScale(1); }
  // Loads the gameplay scene with stored level 0 and the force flag set, which brings up the
  // arcade scene instead of an ordinary level. The round is not running yet: the tests call
  // StartGame() themselves.
  ArcadeModeLevelManager& Play() {
    LevelManager::SetForceToLoad(true);
    Load(0);
    ArcadeModeLevelManager* m = ArcadeModeLevelManager::Instance();
    EXPECT_NE(m, nullptr) << "the arcade scene did not come up";
    return *m;
  }
  // Stores the finished mark 1 for the listed tutorials, so that items do not pause a test that is
  // about something else. A test that wants a different mark must write it after this call.
  static void AllTutorialsDone() {
    for (Tutorial t :
         {Tutorial::Invalid, Tutorial::BALL, Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BOMB})
      PlayerPrefs::SetInt(ArcadeModeLevelManager::TutorialKey(t), 1);
  }
  // Raises the score event directly, without a ball touching a foot. The ball type is fixed, so
  // only the choice of foot decides how the combo moves.
  static void Kick(FootType foot) { LevelLoader::AddScoreEvent(BallType::SOCCER, foot, {}); }
  // Puts every ball far below the field and leaves it to the mode to notice. The round therefore
  // ends in the frames that follow, not in this call, and callers step two frames before they
  // look.
  static void DropAllBalls(ArcadeModeLevelManager& m) {
    for (auto& b : m.m_ActiveBalls) b->InitializePhysicsWithLocalPosition({0, -4000, 0});
  }
  // Searches from the newest event back, so after several rounds it finds the last one's result.
  static const AnalyticsEvent& LastGameOver() {
    for (auto it = Analytics::Recorded().rbegin(); it != Analytics::Recorded().rend(); ++it)
      if (it->name == "gameOver") return *it;
    // Static, so that the returned reference stays valid after the failure has been recorded.
    static const AnalyticsEvent none;
    ADD_FAILURE() << "no gameOver event";
    return none;
  }
};

// A kick is worth the combo times the balls in play. The first kick lifts the combo from 1 to 2
// and scores 2, the same foot again drops it to 1 and scores 1, and the other foot with two balls
// scores 2 x 2 = 4, for 7 in all.
TEST_F(ArcadeModeTest, KickScoresComboTimesBallsInPlayWithoutTheBombs) {
  // Without gravity the ball cannot drop out of the field and end the round by itself.
  physics.SetGravity({0, 0});
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  ASSERT_EQ(m.m_ActiveBalls.size(), 1u);
  Kick(FootType::LEFT);
  EXPECT_EQ(m.combo, 2);
  EXPECT_EQ(m.score, 2);
  EXPECT_EQ(Line(*m.uiScript, 0), "Score: 2");
  EXPECT_EQ(Line(*m.uiScript, 1), "Combo x2");
  Kick(FootType::LEFT);  // the same foot again
  EXPECT_EQ(m.combo, 1);
  EXPECT_EQ(m.score, 3);
  // A combo of 1 is not shown: the line goes blank instead of reading "Combo x1".
  EXPECT_EQ(Line(*m.uiScript, 1), "");

  m.SpawnBallWithType(BallType::BOMBBALL);
  m.ShowMultiBall();
  EXPECT_EQ(m.multiBall->text, "") << "a bomb is no extra ball";
  m.SpawnBallWithType(BallType::BASKETBALL);
  m.ShowMultiBall();
  EXPECT_EQ(m.multiBall->text, "2x Ball Bonus!");
  // Three balls are active now, soccer, bomb and basketball, but the factor is two. Counting the
  // bomb would give 2 x 3 = 6.
  Kick(FootType::RIGHT);
  EXPECT_EQ(m.addedScore, 4);  // combo 2 x two balls
  EXPECT_EQ(m.score, 7);
}

// The first round scores 2 + 3 = 5 against a stored best of 5, so it must not count as a new best.
// The second scores 9 and is ended by a bomb, which covers the other value of both flags.
TEST_F(ArcadeModeTest, EqualScoreIsNoNewBestAndEveryRoundEndsWithItsFiveValues) {
  physics.SetGravity({0, 0});
  // Stored before Play(), so that the mode starts with this best.
  PlayerPrefs::SetInt("highScore", 5);
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  Kick(FootType::LEFT);   // 2
  Kick(FootType::RIGHT);  // 3
  DropAllBalls(m);
  Frames(2);
  ASSERT_FALSE(ArcadeModeLevelManager::IsPlaying());
  const AnalyticsEvent& tie = LastGameOver();
  const EventParams expected{
      {"score", 5}, {"prevHighScore", 5}, {"isHighScore", false}, {"bomb", false}, {"fishCollected", 0}};
  EXPECT_EQ(tie.values, expected);
  EXPECT_EQ(PlayerPrefs::GetInt("highScore", -1), 5);
  EXPECT_EQ(m.uiScript->completeText->text, "COMPLETE!");
  EXPECT_EQ(m.finalScoreText->text, "5");

  // A better round that a bomb ends: stored (and flushed) before the next round.
  m.StartGame();
  // The sum of 9 also shows that StartGame() cleared the old score and combo: a combo carried over
  // from the first round would make these kicks worth more.
  for (FootType f : {FootType::LEFT, FootType::RIGHT, FootType::LEFT}) Kick(f);  // 2 + 3 + 4
  m.SpawnBallWithType(BallType::BOMBBALL);
  // The explosion ends the round within the call, so the event and the stored best are checked
  // without stepping a frame.
  LevelLoader::ExplodeEvent();
  const AnalyticsEvent& best = LastGameOver();
  const EventParams expectedBest{
      {"score", 9}, {"prevHighScore", 5}, {"isHighScore", true}, {"bomb", true}, {"fishCollected", 0}};
  EXPECT_EQ(best.values, expectedBest);
  EXPECT_EQ(PlayerPrefs::GetInt("highScore", -1), 9);
  EXPECT_EQ(m.uiScript->completeText->text, "HIGHSCORE!");
  // The explosion takes the soccer ball off the field along with the bomb, and the loader's own
  // count must agree with the manager's list.
  EXPECT_TRUE(m.m_ActiveBalls.empty());
  EXPECT_EQ(LevelLoader::GetActiveBallCount(), 0);
}

// Two settings hold values that the mode cannot use: a text where the best score belongs and a 7
// where a mark may be 0 or 1. Both must read as 0, each with one warning, and the round must still
// be playable.
TEST_F(ArcadeModeTest, UnusableStoredBestAndTutorialMarksFallBackToTheirDefaultsWithAWarning) {
  physics.SetGravity({0, 0});
  AllTutorialsDone();
  PlayerPrefs::SetString("highScore", "lots");
  // Has to follow AllTutorialsDone(), which would overwrite the 7 with a valid mark.
  PlayerPrefs::SetInt(ArcadeModeLevelManager::TutorialKey(Tutorial::BOMB), 7);
  // Starts before the scene loads, so that warnings given during the mode's set-up are counted
  // too.
  LogCapture cap;
  ArcadeModeLevelManager& m = Play();
  EXPECT_TRUE(m.NeedToDoItemTutorial(Tutorial::BOMB)) << "an unknown mark is no finished tutorial";
  EXPECT_FALSE(m.NeedToDoItemTutorial(Tutorial::BALL));
  m.StartGame();
  Kick(FootType::LEFT);
  DropAllBalls(m);
  Frames(2);
  ASSERT_FALSE(ArcadeModeLevelManager::IsPlaying());
  // The text counts as a best of 0, so a single kick worth 2 already beats it.
  const EventParams expected{
      {"score", 2}, {"prevHighScore", 0}, {"isHighScore", true}, {"bomb", false}, {"fishCollected", 0}};
  EXPECT_EQ(LastGameOver().values, expected);
  EXPECT_EQ(PlayerPrefs::GetInt("highScore", -1), 2) << "the new best replaces the unusable one";
  // Exactly one warning for the whole round, from the set-up to the storing of the new best.
  EXPECT_EQ(cap.Count(LogLevel::Warning, "\"highScore\" holds 'lots' (a text)"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Warning,
                      "\"ItemTutorialType_BOMB_Complete\" holds 7, not a whole number "
                      "from 0 to 1; using the default 0"),
            1);
}

// Every tile is free once or held by exactly one item on the field.
void ExpectTilesIntact(const ArcadeModeLevelManager& m, int step) {
  // Free and held tiles go into one set, so an insert that fails means a tile listed twice, held
  // twice, or both free and held. The final size then shows that none was lost.
  std::set<std::pair<int, int>> seen;
  for (const ItemTile& t : m.m_AvailableTileIndice)
    ASSERT_TRUE(seen.insert({t.column, t.row}).second) << "tile twice in the free list at step " << step;
  for (const auto& item : m.m_ObtainableItems) {
    const ItemTile t = item->GetTileIndex();
    ASSERT_TRUE(seen.insert({t.column, t.row}).second) << "a held tile is also free, at step " << step;
  }
  // The grid has 200 tiles. With 3 items on the field, for example, the free list must hold the
  // other 197.
  ASSERT_EQ(seen.size(), 200u) << "a tile went missing at step " << step;
}

TEST_F(ArcadeModeTest, FreeTilesStayWholeThroughSpawnsCollectionsVanishingsAndRestarts) {
  physics.SetGravity({0, 0});
  AllTutorialsDone();
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  // A fixed seed gives the same 600 steps at each run, so the step number in a failure message can
  // be reached again.
  Random::InitState(7);
  for (int step = 0; step < 600; ++step) {
    // The upper bound is exclusive, as the index drawn below also relies on. Of the ten values, 0
    // to 4 spawn, 5 and 6 collect, 7 and 8 let an item vanish and 9 restarts. With no item on the
    // field, 5 to 8 restart as well.
    const int action = Random::Range(0, 10);
    if (action < 5) {
      m.SpawnRandomItem();
    } else if (action < 7 && !m.m_ObtainableItems.empty()) {
      ArcadeItemScript* item = m.m_ObtainableItems[static_cast<std::size_t>(Random::Range(
                                                       0, static_cast<int>(m.m_ObtainableItems.size())))]
                                   .get();
      // Collects the item by calling its trigger handler with a ball's collider. This needs an
      // active ball, which is why a round that has ended is started again at the end of each step.
      item->OnTriggerEnter2D(*m.m_ActiveBalls.front()->collider2D.get());
    } else if (action < 9 && !m.m_ObtainableItems.empty()) {
      // The other way off the field: the item goes without being collected, and its tile must come
      // back just the same.
      ArcadeModeLevelManager::Disappear(m.m_ObtainableItems.front().get());
    } else {
      m.StartGame();
    }
    ExpectTilesIntact(m, step);
    // A fatal assertion in the helper only leaves the helper, so the loop has to stop itself or it
    // would repeat the failure at each later step.
    if (HasFatalFailure()) return;
    if (!ArcadeModeLevelManager::IsPlaying()) m.StartGame();  // a collected bomb or ball may not end it
  }
  EXPECT_GT(FishWallet::_CurrentCount(), 0) << "no fish item was collected in 600 steps";
}

// No tutorial is marked as done, so the mode must bring the four items in a fixed order and stop
// the game for each.
TEST_F(ArcadeModeTest, FreshSettingsBringTheFourTutorialItemsThreeSecondsApartAndPauseForEach) {
  g_Options.spawnTime = 0.5f;
  physics.SetGravity({0, 0});
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  std::vector<Tutorial> shown;
  std::vector<double> spawnTimes;
  // The condition doubles as the player: whenever a tutorial is up, it checks the pause, notes the
  // kind and closes the panel at once. The limit of 1200 frames is 20 seconds at 60 frames a
  // second.
  ASSERT_TRUE(FramesUntil(
      [&] {
        if (m.IsTutorialShown()) {
          EXPECT_EQ(Time::timeScale(), 0.f);
          EXPECT_TRUE(m._TutorialUI_BlackCurtain->activeSelf());
          EXPECT_FALSE(m.uiScript->scoreText[0]->gameObject().activeSelf()) << "the score lines stay up";
          // Read before the tutorial is closed, while the front of the queue is still the one on
          // show.
          shown.push_back(m.m_ItemTutorialReserved.front().type);
          m.ReceiveItemTutorialEnd();
          EXPECT_EQ(Time::timeScale(), 1.f);
          EXPECT_TRUE(m.uiScript->scoreText[0]->gameObject().activeSelf());
        }
        return shown.size() == 4;
      },
      60 * 20));
  EXPECT_EQ(shown,
            (std::vector<Tutorial>{Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BALL, Tutorial::BOMB}));
  ASSERT_GE(m.spawnLog().size(), 4u);
  // The same order as the tutorials above, with the ball tutorial brought by a basketball item.
  const char* kinds[] = {"size-up", "size-down", "basketball", "bomb"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(ArcadeModeLevelManager::KindName(m.spawnLog()[i].kind), kinds[i]);
    if (i > 0) {
      // Spawns fall on whole frames, so the gap may be off by one and a half frames, 0.025
      // seconds.
      EXPECT_NEAR(m.spawnLog()[i].time - m.spawnLog()[i - 1].time, 3.0, 1.5 / 60) << i;
    }
  }
  // The fallback of -1 tells a mark that was never written from one stored as 0.
  for (Tutorial t : {Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BALL, Tutorial::BOMB})
    EXPECT_EQ(PlayerPrefs::GetInt(ArcadeModeLevelManager::TutorialKey(t), -1), 1)
        << ArcadeModeLevelManager::TutorialKey(t);
}

// Gravity stays on here, unlike in the other tests, because a falling ball is what shows whether
// the pause holds and whether it ends.
TEST_F(ArcadeModeTest, PausedTutorialFreezesTheBallsAndTheItemRoutines) {
  g_Options.spawnTime = 0.5f;
  g_Options.lifeTime = 1.f;  // shorter than the pause: it would vanish if its life ran on
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  ASSERT_TRUE(FramesUntil([&] { return m.IsTutorialShown(); }, 120));
  BallScript& ball = *m.m_ActiveBalls.front().get();
  ArcadeItemScript& item = *m.m_ObtainableItems.front().get();
  const Vec3 before = ball.GetWorldPosition();
  const double t = Time::time();
  const float alpha = item._SpriteUI->alpha;
  // 90 frames are 1.5 seconds at 60 a second, longer than the item's life of 1 second, so a life
  // that ignored the pause would run out in here.
  Frames(90);
  EXPECT_EQ(ball.GetWorldPosition(), before) << "the ball moved during the pause";
  EXPECT_EQ(Time::time(), t);
  EXPECT_EQ(m.m_ObtainableItems.size(), 1u) << "an item spawned during the pause";
  EXPECT_EQ(item._SpriteUI->alpha, alpha) << "the item blinked during the pause";
  EXPECT_TRUE(item.gameObject().activeSelf()) << "the item's life ran on during the pause";
  m.ReceiveItemTutorialEnd();
  Frames(5);
  EXPECT_LT(ball.GetWorldPosition().y, before.y) << "the ball does not fall again after the pause";
}

}  // namespace
}  // namespace juggle::modes_test
