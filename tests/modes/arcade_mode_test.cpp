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

// The times ItemTemplate() copies into an item when it makes one. Items already made keep the
// times they got, so a test changes g_Options before Play().
struct ArcadeOptions {
  float spawnTime = 0;
  float lifeTime = 10;
};
ArcadeOptions g_Options;

Template ItemTemplate() {
  return [](Scene&, Transform* parent) -> GameObject& {
    GameObject& item = CreateGameObject("Item", parent);
    item.AddComponent<CircleCollider2D>(30.f).SetIsTrigger(true);
    auto& script = item.AddComponent<ArcadeItemScript>();
    script._SpawnTime = g_Options.spawnTime;
    script._LifeTime = g_Options.lifeTime;
    // The sprite sits on a child object; the manager fades and blinks it through alpha and lifts
    // it above the curtain through sortingOrder.
    script._SpriteUI = &CreateGameObject("Icon", &item.transform()).AddComponent<UISprite>();
    return item;
  };
}

template <typename Pool>
void ItemPool() {
  auto& pool = CreateGameObject("ItemPool").AddComponent<Pool>();
  pool._Prefab = ItemTemplate();
  // Small on purpose of the tests below: one empties a whole pool, another compares the free count
  // with this maximum once the items are back.
  pool._MaxCount = 3;
}

class ArcadeModeTest : public ModeTest {
 protected:
  ArcadeModeTest() {
    // g_Options outlives a test, so times set by the test before are dropped here.
    g_Options = {};
    // Only registers the builder. It runs when Play() loads the scene, so a test can still set
    // item times, gravity and stored values after this constructor.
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
  // A tutorial pause sets the time scale to 0. A test that stops in the middle of one would
  // otherwise leave the next test with a clock that stands still.
  ~ArcadeModeTest() override { Time::SetTimeScale(1); }
  // Loads the scene and hands back its manager, but starts no round: a test calls StartGame()
  // itself when it needs one. Stored marks and scores that the test relies on are written before
  // this call.
  ArcadeModeLevelManager& Play() {
    LevelManager::SetForceToLoad(true);
    Load(0);
    ArcadeModeLevelManager* m = ArcadeModeLevelManager::Instance();
    EXPECT_NE(m, nullptr) << "the arcade scene did not come up";
    return *m;
  }
  // With every mark stored as done, Invalid (the fish item's kind) included, no tutorial pauses
  // the game and the items are chosen by weight instead of by tutorial order.
  static void AllTutorialsDone() {
    for (Tutorial t :
         {Tutorial::Invalid, Tutorial::BALL, Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BOMB})
      PlayerPrefs::SetInt(ArcadeModeLevelManager::TutorialKey(t), 1);
  }
  static GameObject* PanelOf(const ArcadeModeLevelManager& m, Tutorial t) {
    switch (t) {
      case Tutorial::BALL:
        return m._TutorialUI_Ball_Item.get();
      case Tutorial::SIZEUP:
        return m._TutorialUI_SizeUp_Item.get();
      case Tutorial::SIZEDOWN:
        return m._TutorialUI_SizeDown_Item.get();
      // The bomb's panel. Invalid would land here too although it has no panel, so callers pass
      // only the four kinds that have one.
      default:
        return m._TutorialUI_Bomb_Item.get();
    }
  }
  // The item a tutorial lifts above the curtain (null when none is).
  static ArcadeItemScript* Spotlighted(const ArcadeModeLevelManager& m) {
    // The search goes on after a hit, so that a second lifted item is reported instead of being
    // missed.
    ArcadeItemScript* found = nullptr;
    for (const auto& item : m.field().items())
      if (item && item->_SpriteUI->sortingOrder == item->spotlightSortingOrder) {
        EXPECT_EQ(found, nullptr) << "two items above the curtain";
        found = item.get();
      }
    return found;
  }
  // Collects items with the first ball until a fish has come (the round goes on: bombs only join it).
  static void CollectAFish(ArcadeModeLevelManager& m) {
    // Which item comes is left to chance, hence the limit of 300 tries. Taking an item after each
    // spawn also keeps the tiles and the pools from running out.
    for (int i = 0; i < 300 && m.rules().fishCollected == 0; ++i) {
      m.SpawnRandomItem();
      if (m.field().items().empty()) continue;
      m.field().items().back()->OnTriggerEnter2D(*m.m_ActiveBalls.front()->collider2D.get());
    }
    // A fatal failure leaves only this helper, so the caller has to test HasFatalFailure() before
    // it goes on.
    ASSERT_GT(m.rules().fishCollected, 0) << "no fish item in 300 spawns";
  }
  // Sends the score event straight to the loader, so scoring is tested without a ball having to
  // hit a foot.
  static void Kick(FootType foot) { LevelLoader::AddScoreEvent(BallType::SOCCER, foot, {}); }
  // Puts the balls far below the field, which ends the round even without gravity. The manager
  // notices it in a later frame, so callers run a few frames before they look at the result.
  static void DropAllBalls(ArcadeModeLevelManager& m) {
    for (auto& b : m.m_ActiveBalls) b->InitializePhysicsWithLocalPosition({0, -4000, 0});
  }
  static const AnalyticsEvent& LastGameOver() {
    // Searched from the newest event back, since a test may play more than one round.
    for (auto it = Analytics::Recorded().rbegin(); it != Analytics::Recorded().rend(); ++it)
      if (it->name == "gameOver") return *it;
    // Lets the function return a valid reference when there is no such event; the test then fails
    // on the values instead of crashing.
    static const AnalyticsEvent none;
    ADD_FAILURE() << "no gameOver event";
    return none;
  }
};

TEST_F(ArcadeModeTest, KickScoresComboTimesBallsInPlayWithoutTheBombs) {
  // Without gravity a ball stays where it is put, so the round ends only when the test ends it.
  physics.SetGravity({0, 0});
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  ASSERT_EQ(m.m_ActiveBalls.size(), 1u);
  // The first kick has no foot before it and counts as a change: the combo goes from 1 to 2 and
  // the score from 0 to 2. The same foot again sets the combo back to 1, which adds 1 and gives 3.
  // At combo 1 the combo line is blank.
  Kick(FootType::LEFT);
  EXPECT_EQ(m.rules().combo, 2);
  EXPECT_EQ(m.rules().score, 2);
  EXPECT_EQ(Line(*m.uiScript, 0), "Score: 2");
  EXPECT_EQ(Line(*m.uiScript, 1), "Combo x2");
  Kick(FootType::LEFT);  // the same foot again
  EXPECT_EQ(m.rules().combo, 1);
  EXPECT_EQ(m.rules().score, 3);
  EXPECT_EQ(Line(*m.uiScript, 1), "");

  m.SpawnBallWithType(BallType::BOMBBALL);
  // Called by hand because no frame runs in this test to refresh the label.
  m.ShowMultiBall();
  EXPECT_EQ(m.multiBall->text, "") << "a bomb is no extra ball";
  m.SpawnBallWithType(BallType::BASKETBALL);
  m.ShowMultiBall();
  EXPECT_EQ(m.multiBall->text, "2x Ball Bonus!");
  // The other foot lifts the combo from 1 to 2. Three balls are in play but the bomb is not
  // counted, so the kick adds 2 x 2 = 4 and the score goes from 3 to 7.
  Kick(FootType::RIGHT);
  EXPECT_EQ(m.rules().addedScore, 4);  // combo 2 x two balls
  EXPECT_EQ(m.rules().score, 7);
}

TEST_F(ArcadeModeTest, EqualScoreIsNoNewBestAndEveryRoundEndsWithItsFiveValues) {
  physics.SetGravity({0, 0});
  // The two kicks below add 2 and 3, exactly this best, so the round ties with it.
  PlayerPrefs::SetInt("highScore", 5);
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  Kick(FootType::LEFT);   // 2
  Kick(FootType::RIGHT);  // 3
  DropAllBalls(m);
  Frames(2);
  ASSERT_FALSE(ArcadeModeLevelManager::IsPlaying());
  const AnalyticsEvent& tie = LastGameOver();
  // prevHighScore is the best from before the round. In the second round it is still 5 although 9
  // has been stored by then.
  const EventParams expected{
      {"score", 5}, {"prevHighScore", 5}, {"isHighScore", false}, {"bomb", false}, {"fishCollected", 0}};
  EXPECT_EQ(tie.values, expected);
  EXPECT_EQ(PlayerPrefs::GetInt("highScore", -1), 5);
  EXPECT_EQ(m.uiScript->completeText->text, "COMPLETE!");
  EXPECT_EQ(m.finalScoreText->text, "5");

  // A better round that a bomb ends: stored (and flushed) before the next round.
  m.StartGame();
  // The points start at 2 again, so StartGame() has reset the combo as well as the score; a combo
  // carried over from the first round would have made this more than 9.
  for (FootType f : {FootType::LEFT, FootType::RIGHT, FootType::LEFT}) Kick(f);  // 2 + 3 + 4
  m.SpawnBallWithType(BallType::BOMBBALL);
  // Ends the round within the call: the event, the stored best and the empty ball list are checked
  // without running a frame.
  LevelLoader::ExplodeEvent();
  const AnalyticsEvent& best = LastGameOver();
  const EventParams expectedBest{
      {"score", 9}, {"prevHighScore", 5}, {"isHighScore", true}, {"bomb", true}, {"fishCollected", 0}};
  EXPECT_EQ(best.values, expectedBest);
  EXPECT_EQ(PlayerPrefs::GetInt("highScore", -1), 9);
  EXPECT_EQ(m.uiScript->completeText->text, "HIGHSCORE!");
  EXPECT_TRUE(m.m_ActiveBalls.empty());
  EXPECT_EQ(LevelLoader::GetActiveBallCount(), 0);
}

TEST_F(ArcadeModeTest, UnusableStoredBestAndTutorialMarksFallBackToTheirDefaultsWithAWarning) {
  physics.SetGravity({0, 0});
  AllTutorialsDone();
  PlayerPrefs::SetString("highScore", "lots");
  // Must come after AllTutorialsDone(), which would write a valid 1 over it.
  PlayerPrefs::SetInt(ArcadeModeLevelManager::TutorialKey(Tutorial::BOMB), 7);
  // Starts before the scene loads, so warnings given while the stored values are read are caught
  // as well.
  LogCapture cap;
  ArcadeModeLevelManager& m = Play();
  EXPECT_TRUE(m.NeedToDoItemTutorial(Tutorial::BOMB)) << "an unknown mark is no finished tutorial";
  EXPECT_FALSE(m.NeedToDoItemTutorial(Tutorial::BALL));
  m.StartGame();
  Kick(FootType::LEFT);
  DropAllBalls(m);
  Frames(2);
  ASSERT_FALSE(ArcadeModeLevelManager::IsPlaying());
  // The unusable text counts as a best of 0, so a single kick worth 2 is already a new best.
  const EventParams expected{
      {"score", 2}, {"prevHighScore", 0}, {"isHighScore", true}, {"bomb", false}, {"fishCollected", 0}};
  EXPECT_EQ(LastGameOver().values, expected);
  EXPECT_EQ(PlayerPrefs::GetInt("highScore", -1), 2) << "the new best replaces the unusable one";
  // Exactly one warning over the loading and the whole round together.
  EXPECT_EQ(cap.Count(LogLevel::Warning, "\"highScore\" holds 'lots' (a text)"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Warning,
                      "\"ItemTutorialType_BOMB_Complete\" holds 7, not a whole number "
                      "from 0 to 1; using the default 0"),
            1);
}

// Every tile is free once or held by exactly one item on the field.
void ExpectTilesIntact(const ArcadeModeLevelManager& m, int step) {
  // Holds each tile met so far as column and row. An insert that fails means the tile was met
  // before, either twice in the free list or both free and held.
  std::set<std::pair<int, int>> seen;
  for (const ItemTile& t : m.field().freeTiles())
    ASSERT_TRUE(seen.insert({t.column, t.row}).second) << "tile twice in the free list at step " << step;
  for (const auto& item : m.field().items()) {
    const ItemTile t = item->GetTileIndex();
    ASSERT_TRUE(seen.insert({t.column, t.row}).second) << "a held tile is also free, at step " << step;
  }
  // 200 is the whole grid. As duplicates are ruled out above, free and held tiles must add up to
  // it: with 3 items on the field, 197 tiles are free.
  ASSERT_EQ(seen.size(), 200u) << "a tile went missing at step " << step;
}

TEST_F(ArcadeModeTest, FreeTilesStayWholeThroughSpawnsCollectionsVanishingsAndRestarts) {
  physics.SetGravity({0, 0});
  AllTutorialsDone();
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  // A fixed seed makes the same steps come in every run, so a step number in a failure message can
  // be reached again.
  Random::InitState(7);
  for (int step = 0; step < 600; ++step) {
    // Draws 0 to 9: 0 to 4 spawn, 5 and 6 collect, 7 and 8 let an item vanish, 9 restarts the
    // round. On an empty field 5 to 8 restart it too. No frame runs in the loop, so the field
    // changes only through these actions.
    const int action = Random::Range(0, 10);
    if (action < 5) {
      m.SpawnRandomItem();
    } else if (action < 7 && !m.field().items().empty()) {
      ArcadeItemScript* item =
          m.field()
              .items()[static_cast<std::size_t>(Random::Range(0, static_cast<int>(m.field().items().size())))]
              .get();
      item->OnTriggerEnter2D(*m.m_ActiveBalls.front()->collider2D.get());
    } else if (action < 9 && !m.field().items().empty()) {
      ArcadeModeLevelManager::Disappear(m.field().items().front().get());
    } else {
      m.StartGame();
    }
    ExpectTilesIntact(m, step);
    // The asserts in ExpectTilesIntact() leave only that function; without this the loop would go
    // on with a broken grid and report every later step.
    if (HasFatalFailure()) return;
    if (!ArcadeModeLevelManager::IsPlaying()) m.StartGame();  // a collected bomb or ball may not end it
  }
  // Shows that the collecting branch was really taken with a fish item, not only with an empty
  // field or other kinds.
  EXPECT_GT(FishWallet::_CurrentCount(), 0) << "no fish item was collected in 600 steps";
}

TEST_F(ArcadeModeTest, FreshSettingsBringTheFourTutorialItemsThreeSecondsApartAndPauseForEach) {
  g_Options.spawnTime = 0.5f;
  physics.SetGravity({0, 0});
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  std::vector<Tutorial> shown;
  std::vector<double> spawnTimes;
  // The limit is 1200 frames, 20 seconds at 60 frames a second. The fourth item comes about 9
  // seconds into play and needs half a second to appear, so there is ample room.
  ASSERT_TRUE(FramesUntil(
      [&] {
        if (m.IsTutorialShown()) {
          EXPECT_EQ(Time::timeScale(), 0.f);
          EXPECT_TRUE(m._TutorialUI_BlackCurtain->activeSelf());
          EXPECT_FALSE(m.uiScript->scoreText[0]->gameObject().activeSelf()) << "the score lines stay up";
          shown.push_back(m.tutorials().ShownType());
          EXPECT_TRUE(PanelOf(m, m.tutorials().ShownType())->activeSelf()) << "another kind's panel is up";
          // Ends the pause within the same check. While the time scale is 0 no further item would
          // come and the count would never reach 4.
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
  const char* kinds[] = {"size-up", "size-down", "basketball", "bomb"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(ArcadeModeLevelManager::KindName(m.spawnLog()[i].kind), kinds[i]);
    if (i > 0) {
      // An item can only come on a frame, so the gap may be off by up to one and a half frames,
      // 0.025 seconds.
      EXPECT_NEAR(m.spawnLog()[i].time - m.spawnLog()[i - 1].time, 3.0, 1.5 / 60) << i;
    }
  }
  // Read in play, written at the round's end.
  for (Tutorial t : {Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BALL, Tutorial::BOMB}) {
    EXPECT_FALSE(m.NeedToDoItemTutorial(t));
    // The default of -1 tells a mark that was never written from a stored 0.
    EXPECT_EQ(PlayerPrefs::GetInt(ArcadeModeLevelManager::TutorialKey(t), -1), -1)
        << ArcadeModeLevelManager::TutorialKey(t) << " written during play";
  }
  DropAllBalls(m);
  Frames(2);
  ASSERT_FALSE(ArcadeModeLevelManager::IsPlaying());
  for (Tutorial t : {Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BALL, Tutorial::BOMB})
    EXPECT_EQ(PlayerPrefs::GetInt(ArcadeModeLevelManager::TutorialKey(t), -1), 1)
        << ArcadeModeLevelManager::TutorialKey(t);
}

TEST_F(ArcadeModeTest, PausedTutorialFreezesTheBallsAndTheItemRoutines) {
  g_Options.spawnTime = 0.5f;
  g_Options.lifeTime = 1.f;  // shorter than the pause: it would vanish if its life ran on
  // Gravity is left on in this test, since only a ball that would fall can show that the pause
  // holds it.
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  ASSERT_TRUE(FramesUntil([&] { return m.IsTutorialShown(); }, 120));
  BallScript& ball = *m.m_ActiveBalls.front().get();
  ArcadeItemScript& item = *m.field().items().front().get();
  // Copies taken at the start of the pause. They are compared for exact equality below, because a
  // paused frame must add nothing at all, not even a rounding error.
  const Vec3 before = ball.GetWorldPosition();
  const double t = Time::time();
  const float alpha = item._SpriteUI->alpha;
  // 90 frames are 1.5 seconds at 60 a second, longer than the item's life of 1 second.
  Frames(90);
  EXPECT_EQ(ball.GetWorldPosition(), before) << "the ball moved during the pause";
  EXPECT_EQ(Time::time(), t);
  EXPECT_EQ(m.field().items().size(), 1u) << "an item spawned during the pause";
  EXPECT_EQ(item._SpriteUI->alpha, alpha) << "the item blinked during the pause";
  EXPECT_TRUE(item.gameObject().activeSelf()) << "the item's life ran on during the pause";
  m.ReceiveItemTutorialEnd();
  Frames(5);
  // Shows that the ball stood still because of the pause and not because nothing was moving it.
  EXPECT_LT(ball.GetWorldPosition().y, before.y) << "the ball does not fall again after the pause";
}

// A tutorial belongs to the item that appeared, in a running round: an item that appears after its round has
// ended shows nothing, its tutorial is not done (nothing stored), and it comes again with the next item of
// its kind, spotlighted alone above the curtain.
TEST_F(ArcadeModeTest, TutorialComesWithItsOwnItemOnlyInARunningRoundAndIsDoneWhenRead) {
  // Half a second of appearing leaves a gap in which the round can end before the item is fully
  // there.
  g_Options.spawnTime = 0.5f;
  physics.SetGravity({0, 0});
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  Frames(1);
  ASSERT_EQ(m.field().items().size(), 1u) << "the first item comes in the first playing frame";
  DropAllBalls(m);  // the round ends while the size-up item is still appearing
  // One second, twice the time the item needs to appear, so a tutorial that still came after the
  // round's end would be up by now.
  Frames(60);
  ASSERT_FALSE(ArcadeModeLevelManager::IsPlaying());
  EXPECT_FALSE(m.IsTutorialShown()) << "a tutorial after the round's end";
  EXPECT_FALSE(m._TutorialUI_BlackCurtain->activeSelf()) << "the curtain covers RETRY and MENU";
  EXPECT_FALSE(m._TutorialUI_SizeUp_Item->activeSelf());
  EXPECT_TRUE(m.uiScript->startButton->gameObject().activeSelf());
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_TRUE(m.NeedToDoItemTutorial(Tutorial::SIZEUP));
  EXPECT_EQ(PlayerPrefs::GetInt(ArcadeModeLevelManager::TutorialKey(Tutorial::SIZEUP), -1), -1);

  // The next round's first item is the next kind (the order moves on when an item is brought in), and the
  // panel shown is that item's own.
  m.StartGame();
  // Up to 480 frames, 8 seconds at 60 a second, though the new round's first item should come at
  // once.
  ASSERT_TRUE(FramesUntil([&] { return m.IsTutorialShown(); }, 60 * 8));
  EXPECT_EQ(m.tutorials().ShownType(), Tutorial::SIZEDOWN);
  EXPECT_STREQ(ArcadeModeLevelManager::KindName(m.spawnLog().back().kind), "size-down");
  EXPECT_TRUE(m._TutorialUI_SizeDown_Item->activeSelf());
  for (Tutorial other : {Tutorial::SIZEUP, Tutorial::BALL, Tutorial::BOMB})
    EXPECT_FALSE(PanelOf(m, other)->activeSelf());
  ArcadeItemScript* lit = Spotlighted(m);
  ASSERT_NE(lit, nullptr) << "the item is not above the curtain";
  // The item is lifted in depth as well as in sorting order; both must be undone when the tutorial
  // ends.
  EXPECT_EQ(lit->transform().localPosition().z, -500.f);
  m.ReceiveItemTutorialEnd();
  EXPECT_EQ(Spotlighted(m), nullptr) << "the item stays above the HUD's signs after the tutorial";
  EXPECT_EQ(lit->transform().localPosition().z, 0.f);
  EXPECT_FALSE(m.NeedToDoItemTutorial(Tutorial::SIZEDOWN));
  EXPECT_TRUE(m.NeedToDoItemTutorial(Tutorial::SIZEUP)) << "the missed tutorial counts as read";
}

// The items left at a round's end fade out (and can no longer be collected), then go back to their pools.
TEST_F(ArcadeModeTest, ItemsLeftAtTheRoundsEndFadeOutAndGoBackToTheirPools) {
  physics.SetGravity({0, 0});
  AllTutorialsDone();
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  for (int i = 0; i < 4; ++i) m.SpawnRandomItem();
  DropAllBalls(m);
  Frames(2);
  ASSERT_FALSE(ArcadeModeLevelManager::IsPlaying());
  const double ended = Time::time();
  const std::size_t onField = m.field().items().size();
  // At least four, not exactly: the manager may bring in an item of its own during the two frames
  // above.
  ASSERT_GE(onField, 4u) << "the items went at once";
  // The round's end has taken the round's own balls away, so the loader is asked for another one.
  BallScript* stray =
      LevelLoader::ProvideBallWithType(BallType::SOCCER);  // a ball that touches one after the end
  ASSERT_NE(stray, nullptr);
  ArcadeItemScript* first = m.field().items().front().get();
  EXPECT_TRUE(first->IsFading());
  const float alpha = first->_SpriteUI->alpha;
  // A fifth of a second: long enough for the fade to show, short enough for the items to be still
  // on the field.
  Frames(12);
  EXPECT_LT(first->_SpriteUI->alpha, alpha) << "the item does not fade";
  first->OnTriggerEnter2D(*stray->collider2D.get());
  EXPECT_EQ(m.field().items().size(), onField) << "a fading item was collected";
  ASSERT_TRUE(FramesUntil([&] { return m.field().items().empty(); }, 120));
  // The end was noted up to two frames after the balls were dropped, so the fade may seem a little
  // short; three frames, 0.05 seconds, are allowed for that.
  EXPECT_GE(Time::time(), ended + ArcadeModeLevelManager::ITEM_FADE_SECONDS - 3.0 / 60) << "gone too soon";
  EXPECT_EQ(m.field().freeTiles().size(), 200u);
  EXPECT_EQ(ArcadeItemFishPool::GetAvailableCount(), ArcadeItemFishPool::GetMaxCount());
  EXPECT_EQ(ArcadeItemSizeUpPool::GetAvailableCount(), ArcadeItemSizeUpPool::GetMaxCount());
}

// Play writes nothing: the fish are shown at once and stored at a flush point (the round's end, or leaving
// the scene), the tutorial marks and a new best with them.
TEST_F(ArcadeModeTest, FishAndTutorialMarksAreStoredAtTheRoundsEndOrWhenLeavingNotDuringPlay) {
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "leaving the scene" : "the round's end");
    PlayerPrefs::DeleteAll();
    // Deleting the stored values is not enough: the wallet also keeps its count in memory, and the
    // fish of the first pass would be added to those of the second.
    FishWallet::Unload();
    physics.SetGravity({0, 0});
    for (Tutorial t : {Tutorial::BALL, Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BOMB})
      PlayerPrefs::SetInt(ArcadeModeLevelManager::TutorialKey(t), 1);  // the fish item's kind is not done
    ArcadeModeLevelManager& m = Play();
    m.StartGame();
    CollectAFish(m);
    if (HasFatalFailure()) return;
    // Read back instead of taken as 1. With an empty wallet at the start, the round's fish are
    // also the wallet's total, so one fish shows as "x1".
    const int fish = m.rules().fishCollected;
    EXPECT_FALSE(m.IsTutorialShown()) << "the fish item's kind has no panel and no pause";
    std::string shown = "x";  // appended, not "x" + ...: GCC 12 warns wrongly about that at -O3
    shown += std::to_string(fish);
    EXPECT_EQ(m._UI_Text_Gold->text, shown);
    EXPECT_FALSE(PlayerPrefs::HasKey(FishWallet::PLAYERPREF_CURRENT)) << "a fish was written during play";
    EXPECT_FALSE(PlayerPrefs::HasKey(ArcadeModeLevelManager::TutorialKey(Tutorial::Invalid)));
    if (leave) {
      // Leaves in the middle of the round, so the values checked below cannot come from the
      // round's end.
      ASSERT_TRUE(SceneManager::LoadScene("Splash"));
      Frames(2);
    } else {
      DropAllBalls(m);
      Frames(2);
      ASSERT_FALSE(ArcadeModeLevelManager::IsPlaying());
      // fishCollected is the last of the event's five values.
      EXPECT_EQ(LastGameOver().values.back().value, EventValue{fish});
    }
    EXPECT_EQ(PlayerPrefs::GetInt(FishWallet::PLAYERPREF_CURRENT, -1), fish);
    EXPECT_EQ(PlayerPrefs::GetInt(ArcadeModeLevelManager::TutorialKey(Tutorial::Invalid), -1), 1);
  }
}

// The item field alone: a spawn takes one free tile and one item, or neither; a tutorial kind asked for comes
// first whatever its weight, and an empty pool of that kind leaves the choice to the weights.
TEST_F(ArcadeModeTest, ItemFieldTakesATileOnlyWithAnItemAndPutsATutorialKindFirst) {
  physics.SetGravity({0, 0});
  AllTutorialsDone();
  // Needed for the item pools only. The field under test is the local one below, and no round is
  // started whose items would share those pools.
  Play();
  ArcadeItemField field;
  field.Reset(2, 1);
  ASSERT_EQ(field.freeTiles().size(), 2u);
  const ArcadeItemField::Spawned up = field.Spawn(ItemTutorialType::SIZEUP, nullptr, nullptr, 720, 1280);
  ASSERT_NE(up.item, nullptr);
  EXPECT_EQ(up.kind, ArcadeItemKind::SizeUp);
  EXPECT_TRUE(up.tutorialAsked);
  EXPECT_EQ(field.freeTiles().size(), 1u);
  // The grid spans -w..w across (w = 720 / 2 - 100) and -100.. upwards, each item at its tile's corner.
  const Vec3 at = up.item->transform().localPosition();
  // With two columns w is 260 and the span of 520 is cut into tiles of 260, whose left corners lie
  // at -260 and 0. The free tile is picked by chance, so either is right.
  EXPECT_TRUE(at.x == -260.f || at.x == 0.f) << at.x;
  EXPECT_EQ(at.y, -100.f);

  // Takes the items and does not give them back, until the pool has none left and returns null.
  while (ArcadeItemSizeDownPool::ProvideSingle()) {
  }
  const ArcadeItemField::Spawned down = field.Spawn(ItemTutorialType::SIZEDOWN, nullptr, nullptr, 720, 1280);
  ASSERT_NE(down.item, nullptr) << "an empty pool of the asked kind leaves the choice to the weights";
  EXPECT_NE(down.kind, ArcadeItemKind::SizeDown);
  // The second spawn has taken the second of the two tiles, which sets up the check for a full
  // field.
  EXPECT_TRUE(field.freeTiles().empty());
  EXPECT_EQ(field.Spawn(ItemTutorialType::Invalid, nullptr, nullptr, 720, 1280).item, nullptr)
      << "a spawn without a free tile";

  EXPECT_EQ(field.Collect(*up.item), ArcadeItemKind::SizeUp);
  EXPECT_EQ(field.freeTiles().size(), 1u);
  // The second call finds the item no longer on the field, so it reports None and leaves the free
  // list alone.
  EXPECT_EQ(field.Collect(*up.item), ArcadeItemKind::None) << "an item collected twice";
  EXPECT_EQ(field.freeTiles().size(), 1u) << "a tile given back twice";
  // Gives back the tile still held by the second item, which brings the free list from 1 to 2.
  field.Clear();
  EXPECT_EQ(field.freeTiles().size(), 2u);
  EXPECT_TRUE(field.items().empty());
}

// The effects' size change: only the ball that touched the item, by the factor, within the limits.
TEST_F(ArcadeModeTest, SizeItemsScaleOnlyTheirBallWithinTheLimits) {
  physics.SetGravity({0, 0});
  ArcadeModeLevelManager& m = Play();
  m.StartGame();
  m.SpawnBallWithType(BallType::SOCCER);
  ASSERT_EQ(m.m_ActiveBalls.size(), 2u);
  BallScript& a = *m.m_ActiveBalls[0].get();
  BallScript& b = *m.m_ActiveBalls[1].get();
  struct Case {
    float start, factor, expected;
  };
  // 1.9 x 1.1 is 2.09 and is cut to 2; 0.52 x 0.9 is 0.468 and is raised to 0.5. A ball already at
  // a limit stays there.
  const Case cases[] = {{1.f, 1.1f, 1.1f}, {1.9f, 1.1f, 2.f},   {2.f, 1.1f, 2.f},
                        {1.f, 0.9f, 0.9f}, {0.52f, 0.9f, 0.5f}, {0.5f, 0.9f, 0.5f}};
  for (const Case& c : cases) {
    // Both balls are set anew for each case, so no case builds on the size left by the one before.
    a.ScaleChangeByItem(c.start);
    b.ScaleChangeByItem(1.f);
    // The ball is found by its collider, which is how an item knows what touched it.
    ArcadeItemEffects::ScaleBall(m.m_ActiveBalls, a.collider2D.get(), c.factor, m._BallScale_Min,
                                 m._BallScale_Max);
    EXPECT_NEAR(a.GetCurrentScaleByItem(), c.expected, 1e-5f) << c.start << " x " << c.factor;
    EXPECT_EQ(b.GetCurrentScaleByItem(), 1.f) << "another ball changed";
  }
  ArcadeItemEffects::ScaleBall(m.m_ActiveBalls, nullptr, 1.1f, 0.5f, 2.f);  // no ball: nothing
  EXPECT_EQ(b.GetCurrentScaleByItem(), 1.f);
}

// The tutorial marks alone: read once, written back only when one changed, the fish item's kind done at
// once without a panel or a pause.
TEST_F(ArcadeModeTest, TutorialMarksAreWrittenOnlyWhenOneWasRead) {
  PlayerPrefs::SetInt(ArcadeModeLevelManager::TutorialKey(Tutorial::BOMB), 1);
  Play();
  ArcadeItemTutorials tutorials;
  // Comes after the bomb's mark is stored, since the marks are read here and then kept in memory.
  tutorials.Load();
  EXPECT_FALSE(tutorials.NeedToDoItemTutorial(Tutorial::BOMB));
  EXPECT_EQ(tutorials.FirstNeeded(), Tutorial::SIZEUP);
  EXPECT_FALSE(tutorials.Flush()) << "nothing was read";
  ArcadeItemTutorials::Panels none;  // no panels at all: every kind is done at once
  ArcadeItemScript* item = ArcadeItemFishPool::ProvideSingle();
  ASSERT_NE(item, nullptr);
  // Invalid is the fish item's kind. The next call passes a kind that normally has a panel;
  // without one it too must be done at once, as a pause with nothing shown could not be closed by
  // the player.
  tutorials.CheckItemTutorial(Tutorial::Invalid, *item, none);
  tutorials.CheckItemTutorial(Tutorial::SIZEUP, *item, none);
  EXPECT_FALSE(tutorials.IsTutorialShown());
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(tutorials.NeedToDoItemTutorial(Tutorial::SIZEUP));
  EXPECT_EQ(tutorials.FirstNeeded(), Tutorial::SIZEDOWN);
  EXPECT_FALSE(PlayerPrefs::HasKey(ArcadeModeLevelManager::TutorialKey(Tutorial::SIZEUP)));
  // The result tells whether anything was written. Both kinds done above go out in this one call,
  // and the next call finds nothing changed.
  EXPECT_TRUE(tutorials.Flush());
  EXPECT_EQ(PlayerPrefs::GetInt(ArcadeModeLevelManager::TutorialKey(Tutorial::SIZEUP), -1), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(ArcadeModeLevelManager::TutorialKey(Tutorial::Invalid), -1), 1);
  EXPECT_FALSE(tutorials.Flush()) << "written twice";
}

}  // namespace
}  // namespace juggle::modes_test
