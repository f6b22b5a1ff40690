// The bonus level: the clock, coins that pay on arrival, bundles one after another and the end of a round.
#include <gtest/gtest.h>

#include <vector>

#include "core/fish_wallet.h"
#include "modes/bonus_level_manager.h"
#include "modes/coin_bundle.h"
#include "modes/coin_script.h"
#include "modes_world.h"
#include "platform/engine/time.h"

namespace juggle::modes_test {
namespace {

// Builds a bonus level with two coins in the first bundle and one in the second. The tests touch
// coins by hand and then count frames, at 60 a second, to tell contact, arrival and the end of the
// round apart.
class BonusModeTest : public ModeTest {
 protected:
  BonusModeTest() {
    physics.SetGravity({0, 0});  // the ball stays at the spawn point
    // Two bundles: two coins, then one.
    SceneManager::AddToBuild("QMVBonusLevel", [](Scene&) {
      UIScript& hud = MakeHud(nullptr);  // before the manager, whose set-up shows its start screen
      auto& manager = CreateGameObject("BonusLevelManager").AddComponent<BonusLevelManager>();
      manager.uiScript = &hud;
      manager._UI_Label_LeftTime = &CreateGameObject("LeftTime").AddComponent<UILabel>();
      manager._UI_Text_Gold = &CreateGameObject("Gold").AddComponent<UILabel>();
      GameObject& collector = CreateGameObject("Collector");
      collector.transform().SetPosition({-0.5f, 0.9f, 0});
      manager._UI_CoinCollector = &collector;
      GameObject& end = CreateGameObject("EndPanel");
      CreateGameObject("Total", &end.transform()).AddComponent<UILabel>();
      end.SetActive(false);
      manager.endPanel = &end;
      // Half a second, or about 30 frames, between an emptied bundle and the next one.
      manager._WaitForNextCoinBundle._Time = 0.5f;
      for (int b = 0; b < 2; ++b) {
        GameObject& bundle = CreateGameObject("Bundle" + std::to_string(b));
        for (int c = 0; c < (b == 0 ? 2 : 1); ++c) {
          GameObject& coin = CreateGameObject("Coin", &bundle.transform());
          coin.transform().SetPosition({0.3f * static_cast<float>(c), 0.2f, 0});
          coin.AddComponent<CircleCollider2D>(0.05f).SetIsTrigger(true);
          coin.AddComponent<CoinScript>();
        }
        manager._CoinBundles.emplace_back(&bundle.AddComponent<CoinBundle>());
        // Only the first bundle starts visible; the manager has to bring up the second.
        if (b > 0) bundle.SetActive(false);
      }
    });
  }
  // Stored level 3 selects the bonus scene, so its completion saves 4. The round does not run
  // until StartGame().
  BonusLevelManager& Play() {
    Load(3);
    BonusLevelManager* m = BonusLevelManager::Instance();
    EXPECT_NE(m, nullptr) << "the bonus scene did not come up";
    return *m;
  }
  static CoinScript& Coin(BonusLevelManager& m, int bundle, int i) {
    return *m._CoinBundles.at(static_cast<std::size_t>(bundle))
                ->m_Coins.at(static_cast<std::size_t>(i))
                .get();
  }
  // Hands the ball's collider to the coin's trigger handler, so the ball need not move. The ball
  // is there before the round starts too, which one test uses.
  static void Touch(BonusLevelManager& m, CoinScript& coin) {
    coin.OnTriggerEnter2D(*m.m_ActiveBall->collider2D.get());
  }
  // Hides the engine's Time class inside the fixture, which is why the tests below write
  // juggle::Time::time() in full.
  static std::string Time(const BonusLevelManager& m) { return m._UI_Label_LeftTime->text; }
};

TEST_F(BonusModeTest, ClockReadsThirtyDownToOneAndZeroInTheFrameTheRoundEnds) {
  BonusLevelManager& m = Play();
  m.StartGame();
  // Keeps the first reading and then only changes, so a clock that skips, repeats or goes back to
  // a number gives a different list from 30 down to 0.
  std::vector<std::string> shown{Time(m)};
  bool endedBeforeZero = false;
  ASSERT_TRUE(FramesUntil(
      [&] {
        if (Time(m) != shown.back()) shown.push_back(Time(m));
        // Looks at the very frame in which the round ends: the label must already read 0 there,
        // not one frame later.
        if (!BonusLevelManager::IsPlaying() && Time(m) != "0") endedBeforeZero = true;
        return !BonusLevelManager::IsPlaying();
      },
      60 * 31));
  std::vector<std::string> expected;
  for (int s = 30; s >= 0; --s) expected.push_back(std::to_string(s));
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(endedBeforeZero);
  EXPECT_EQ(SavedLevel(), 4) << "a bonus round always completes its level";
  EXPECT_TRUE(m.endPanel->activeSelf());
  EXPECT_EQ(m.uiScript->completeText->text, "COMPLETE!");
}

TEST_F(BonusModeTest, CoinPaysItsFishOnArrivalNotOnContactAndOnlyDuringARound) {
  BonusLevelManager& m = Play();
  CoinScript& coin = Coin(m, 0, 0);
  const Vec3 place = coin.transform().position();
  Touch(m, coin);  // no round yet
  // Longer than a coin's flight of about a second, so a coin that had wrongly set off would have
  // arrived by now.
  Frames(70);
  EXPECT_EQ(coin.transform().position(), place);
  EXPECT_TRUE(coin.gameObject().activeSelf());
  EXPECT_EQ(FishWallet::_CurrentCount(), 0);

  m.StartGame();
  Touch(m, coin);
  // The collider goes off at the contact, so the ball cannot pick up the same coin a second time
  // while it flies.
  EXPECT_FALSE(coin.m_Collider->enabled());
  // 55 frames are about 0.92 seconds, just short of the arrival, and the 10 that follow bring it
  // to about 1.08, just past it.
  Frames(55);
  EXPECT_EQ(FishWallet::_CurrentCount(), 0) << "paid before the coin reached the collector";
  EXPECT_TRUE(coin.gameObject().activeSelf());
  Frames(10);
  EXPECT_EQ(FishWallet::_CurrentCount(), 1);
  EXPECT_FALSE(coin.gameObject().activeSelf());
  EXPECT_EQ(m._UI_Text_Gold->text, "x1");
  EXPECT_EQ(m._CoinBundles[0]->GetCollectableCount(), 1);
}

TEST_F(BonusModeTest, CoinStillFlyingWhenTheTimeRunsOutPaysNothing) {
  BonusLevelManager& m = Play();
  m.StartGame();
  // Leaves half a second of play, less than the flight takes, so the round ends while the coin is
  // in the air.
  m.m_PlayTime = 0.5f;
  Touch(m, Coin(m, 0, 0));
  // 80 frames, about 1.33 seconds, go past both the end of the round and the moment the coin would
  // have arrived.
  Frames(80);
  EXPECT_FALSE(BonusLevelManager::IsPlaying());
  EXPECT_EQ(FishWallet::_CurrentCount(), 0);
  // Behind the end panel the first bundle is back with all its coins.
  EXPECT_TRUE(m._CoinBundles[0]->gameObject().activeSelf());
  EXPECT_TRUE(Coin(m, 0, 0).gameObject().activeSelf());
  EXPECT_TRUE(Coin(m, 0, 0).m_Collider->enabled());
  EXPECT_EQ(m._CoinBundles[0]->GetCollectableCount(), 2);
}

TEST_F(BonusModeTest, EmptiedBundleBringsTheNextAndTheLastCoinEndsTheRoundAtOnce) {
  BonusLevelManager& m = Play();
  m.StartGame();
  const double start = juggle::Time::time();
  Touch(m, Coin(m, 0, 0));
  Touch(m, Coin(m, 0, 1));
  // Enough for both coins to land, but not for the delay of half a second that starts once the
  // bundle is empty.
  Frames(62);
  EXPECT_EQ(FishWallet::_CurrentCount(), 2);
  EXPECT_FALSE(m._CoinBundles[1]->gameObject().activeSelf()) << "the next bundle waits its delay";
  // 94 frames have now passed: about 60 for the flight and 30 for the delay, with a few to spare.
  Frames(32);
  ASSERT_TRUE(m._CoinBundles[1]->gameObject().activeSelf());
  EXPECT_EQ(m.m_CoinBundleIndex, 1);
  Touch(m, Coin(m, 1, 0));
  ASSERT_TRUE(FramesUntil([&] { return !BonusLevelManager::IsPlaying(); }, 70));
  EXPECT_EQ(FishWallet::_CurrentCount(), 3);
  // Even at the limit of the wait above, 94 + 70 = 164 frames make about 2.7 seconds, far from the
  // 30 of the clock.
  EXPECT_LT(juggle::Time::time() - start, 3.0) << "the round should end on the last coin, not on the clock";
  EXPECT_EQ(m.endPanel->GetComponentInChildren<UILabel>(true)->text, "x3");
  EXPECT_EQ(m.CoinsCollected(), 3);
}

}  // namespace
}  // namespace juggle::modes_test
