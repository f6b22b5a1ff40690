// The level loader: scene choice and restarts, pools emptied between scenes, provision and returns, marks of
// the equipped shoes.
#include "core/level_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core_world.h"
#include "foundation/transfer_through_scene.h"

namespace juggle::core_test {
namespace {

using CommEnum::BallType;
using CommEnum::LevelType;
using CommEnum::ShoesType;

// Five of the nine kinds share the default scene, so a step between two of those kinds needs no
// scene change. INVALID leads to the start scene, which is how the closing entry of the catalogue
// ends a run.
TEST(LevelLoaderScenesTest, EachKindOfLevelHasItsScene) {
  const std::pair<LevelType, const char*> table[] = {
      {LevelType::NO_KICKS, "QMVDefault"},
      {LevelType::NO_COMBOS, "QMVDefault"},
      {LevelType::NO_COMBO_KICKS, "QMVDefault"},
      {LevelType::TUTORIAL, "QMVDefault"},
      {LevelType::FREE_PLAY, "QMVDefault"},
      {LevelType::BONUS, "QMVBonusLevel"},
      {LevelType::BLOCK, "QMVBlockLevel"},
      {LevelType::ARCADEMODE, "QMVArcadeModeLevel"},
      {LevelType::INVALID, "Splash"},
  };
  // The member name in the message tells which row failed, since several rows expect the same
  // scene.
  for (const auto& [type, scene] : table)
    EXPECT_EQ(LevelLoader::SceneNameFor(type), scene) << CommEnum::Name(type);
}

// The gameplay base scene and level scenes that count their builds and hold two restart listeners each.
class LevelLoaderTest : public CoreTest {
 protected:
  LevelLoaderTest() {
    SceneManager::AddToBuild("Gameplay", [](Scene&) { BuildGameplay(); });
    for (const char* name :
         {"QMVDefault", "QMVBonusLevel", "QMVBlockLevel", "QMVArcadeModeLevel", "Splash"}) {
      // The lambda runs later, when the scene is built, so it copies the pointer to the literal
      // and not a reference to the loop variable.
      SceneManager::AddToBuild(name, [this, name](Scene&) {
        ++builds[name];
        // Two listeners per scene let the tests see that a restart reaches both, and reaches them
        // once.
        for (int i = 0; i < 2; ++i)
          CreateGameObject("Listener").AddComponent<EventRecorder>().registerOnAwake = true;
      });
    }
  }

  // Returns void because the ASSERT macros need it. The index is stored before the base scene
  // loads, since the loader picks its level scene from that value.
  void StartGameplay(int storedLevel) {
    PlayerPrefs::SetInt("currentLevel", storedLevel);
    ASSERT_TRUE(SceneManager::LoadScene("Gameplay"));
    Frames(2);  // the base scene, then the level scene its loader asked for
    ASSERT_NE(LevelLoader::Instance(), nullptr);
  }
  static std::vector<EventRecorder*> Listeners() { return FindObjectsOfType<EventRecorder>(); }
  // Sums the eight mark pools. They hold two marks each, so 16 means that nothing is lent.
  static int AvailableMarks() {
    return VisionMarkDefaultLeftPool::GetAvailableCount() + VisionMarkDefaultRightPool::GetAvailableCount() +
           VisionMarkFishLeftPool::GetAvailableCount() + VisionMarkFishRightPool::GetAvailableCount() +
           VisionMarkPenguinLeftPool::GetAvailableCount() + VisionMarkPenguinRightPool::GetAvailableCount() +
           VisionMarkSnowBootsLeftPool::GetAvailableCount() +
           VisionMarkSnowBootsRightPool::GetAvailableCount();
  }

  // Build count per scene name. It tells a real load from a restart of the scene that is already
  // there.
  std::map<std::string, int> builds;
};

// Entries 0 and 1 are both NO_KICKS and share QMVDefault, so going on from 0 must restart the
// scene instead of loading it.
TEST_F(LevelLoaderTest, NextKickLevelRestartsTheLoadedSceneOncePerListener) {
  StartGameplay(0);
  EXPECT_EQ(LevelLoader::GetCurrentSceneName(), "QMVDefault");
  EXPECT_EQ(builds["QMVDefault"], 1);
  ASSERT_EQ(Listeners().size(), 2u);
  BallScript* ball = LevelLoader::ProvideBallInCurrentLevel();
  ASSERT_NE(ball, nullptr);

  // Saving comes first because it moves the stored index from 0 to 1, and LoadNextLevel then goes
  // to the stored entry.
  LevelLoader::SaveLevel();
  LevelLoader::LoadNextLevel();
  // Checked before a frame runs: the restart is delivered inside LoadNextLevel itself.
  for (EventRecorder* r : Listeners()) EXPECT_EQ(r->restarts, 1);
  EXPECT_EQ(LevelLoader::GetCurrentLevelInfo()->number, 1);
  EXPECT_EQ(SoccerBallPool::GetAvailableCount(), 2) << "a restart leaves the pools to the managers";
  // Gives a scene load queued by mistake the time to show up in the counts below.
  Frames(2);
  EXPECT_EQ(builds["QMVDefault"], 1) << "the scene must not be loaded again";
  EXPECT_EQ(Listeners().size(), 2u);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
}

// Entry 2 plays in QMVDefault and entry 3 is a BONUS level, so this step needs another scene and
// everything lent must be back before the swap.
TEST_F(LevelLoaderTest, AnotherSceneTakesEverythingBackAndSwapsTheLevelScene) {
  StartGameplay(2);
  ASSERT_NE(LevelLoader::ProvideBallWithType(BallType::SOCCER), nullptr);
  ASSERT_NE(LevelLoader::ProvideBallWithType(BallType::BOMBBALL), nullptr);
  ASSERT_NE(HitFXPool::ProvideSingle(), nullptr);
  GameObject& holder = CreateGameObject("Holder");
  std::vector<VisionMarkUI*> left, right;
  // Takes two left and two right marks out of the pools, which leaves 16 - 4 = 12.
  LevelLoader::GetShoesPool(&holder.transform(), left, right);
  ASSERT_EQ(AvailableMarks(), 12);

  LevelLoader::SaveLevel();
  LevelLoader::LoadNextLevel();
  // No frame has run yet, so the returns happen within LoadNextLevel, while the old scene is still
  // loaded.
  EXPECT_EQ(LevelLoader::GetAvailableBallCount(), 12);
  EXPECT_EQ(HitFXPool::GetAvailableCount(), 10);
  EXPECT_EQ(AvailableMarks(), 16);
  for (EventRecorder* r : Listeners()) EXPECT_EQ(r->restarts, 0);
  // The swap itself takes effect in the next frame. The base scene stays, and with it the loader
  // and the pools.
  Frames(1);
  EXPECT_FALSE(SceneManager::IsLoaded("QMVDefault"));
  EXPECT_TRUE(SceneManager::IsLoaded("QMVBonusLevel"));
  EXPECT_TRUE(SceneManager::IsLoaded("Gameplay"));
  EXPECT_EQ(LevelLoader::GetCurrentSceneName(), "QMVBonusLevel");
  EXPECT_EQ(LevelLoader::GetCurrentLevelInfo()->levelType, LevelType::BONUS);
}

// Entry 7 is followed by the closing entry 8, whose INVALID type maps to Splash.
TEST_F(LevelLoaderTest, ClosingEntryLoadsTheStartSceneAloneAndTakesNothingBack) {
  StartGameplay(7);
  ASSERT_NE(LevelLoader::ProvideBallWithType(BallType::SOCCER), nullptr);
  LevelLoader::SaveLevel();
  LevelLoader::LoadNextLevel();
  // One of the three soccer balls stays lent: this path skips the returns that a change of level
  // scene makes.
  EXPECT_EQ(SoccerBallPool::GetAvailableCount(), 2);
  // The scene name still shows the old level, because the load waits for the next frame.
  EXPECT_EQ(LevelLoader::GetCurrentSceneName(), "QMVBonusLevel");
  Frames(1);
  // One scene in all means that Gameplay was unloaded too, which is why the loader instance is
  // gone below.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Splash");
  EXPECT_EQ(LevelLoader::Instance(), nullptr);
}

// The flag outranks the stored index, so entry 5 is ignored on loading. It must be set before the
// base scene starts, when the loader chooses. The stored progress still reads 5 afterwards.
TEST_F(LevelLoaderTest, ArcadeRequestLoadsTheArcadeSceneThenReturnsToTheStart) {
  LevelManager::SetForceToLoad(true);
  StartGameplay(5);
  EXPECT_EQ(LevelLoader::GetCurrentSceneName(), "QMVArcadeModeLevel");
  LevelLoader::LoadNextLevel();
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Splash");
  EXPECT_EQ(PlayerPrefs::GetInt("currentLevel"), 5);
}

TEST_F(LevelLoaderTest, BallsComeHiddenUnderTheUiRootAtTheirScale) {
  StartGameplay(0);
  // INVALID is -1 and Count is 4, the numbers just outside the real ball types, so both ends of
  // the range are tried.
  EXPECT_EQ(LevelLoader::ProvideBallWithType(BallType::INVALID), nullptr);
  EXPECT_EQ(LevelLoader::ProvideBallWithType(BallType::Count), nullptr);
  BallScript* bomb = LevelLoader::ProvideBallWithType(BallType::BOMBBALL);
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->ballType, BallType::BOMBBALL);
  EXPECT_FALSE(bomb->IsShown());
  ASSERT_NE(TransferThroughScene::GetRecordedUIRoot(), nullptr);
  EXPECT_EQ(bomb->transform().parent(), TransferThroughScene::GetRecordedUIRoot());
  EXPECT_EQ(bomb->transform().localScale(), Vec3(15000, 15000, 15000));
  // The local scale is multiplied by that of the UI root. The tolerance covers float rounding in
  // the product.
  EXPECT_NEAR(bomb->transform().lossyScale().x, 15000 * kUiScale, 1e-3f);
  // With the bomb above, these two empty the pool of three, so the fourth request gets null and no
  // new ball is made.
  ASSERT_NE(LevelLoader::ProvideBallWithType(BallType::BOMBBALL), nullptr);
  ASSERT_NE(LevelLoader::ProvideBallWithType(BallType::BOMBBALL), nullptr);
  EXPECT_EQ(LevelLoader::ProvideBallWithType(BallType::BOMBBALL), nullptr) << "the pool is empty";
}

TEST_F(LevelLoaderTest, CountsAndReturnsFindTheOwningPool) {
  StartGameplay(0);
  LevelLoader::ProvideBallWithType(BallType::SOCCER);
  LevelLoader::ProvideBallWithType(BallType::SOCCER);
  LevelLoader::ProvideBallWithType(BallType::BOMBBALL);
  BallScript* basket = LevelLoader::ProvideBallWithType(BallType::BASKETBALL);
  // Four balls are lent but the count is 3. Once the basketball is back it is 2, with two soccer
  // balls and the bomb still out, which fits a count that leaves bombs aside. Available balls are
  // 12 - 4 = 8.
  EXPECT_EQ(LevelLoader::GetActiveBallCount(), 3);
  EXPECT_EQ(LevelLoader::GetAvailableBallCount(), 8);

  EXPECT_TRUE(LevelLoader::ReturnBall(basket));
  // A returned ball hangs under its own pool again and no longer under the UI root.
  EXPECT_EQ(basket->transform().parent(), &BasketBallPool::Instance()->transform());
  EXPECT_FALSE(LevelLoader::ReturnBall(basket)) << "returned twice";
  EXPECT_EQ(LevelLoader::GetActiveBallCount(), 2);
  EXPECT_EQ(LevelLoader::GetAvailableBallCount(), 9);

  // Made from the same template as a pooled ball, so its type alone cannot tell that no pool owns
  // it.
  BallScript& stray = *Instantiate(BallTemplate(BallType::SOCCER)).GetComponent<BallScript>();
  EXPECT_FALSE(LevelLoader::ReturnBall(&stray));
  EXPECT_TRUE(stray.IsShown()) << "a ball no pool lent is left untouched";

  FXScript* fx = ScoreFXPool::ProvideSingle();
  EXPECT_TRUE(LevelLoader::ReturnFX(fx));
  EXPECT_FALSE(LevelLoader::ReturnFX(fx));
}

TEST_F(LevelLoaderTest, EquippedShoesGiveTheirMarksAllParkedAndHidden) {
  StartGameplay(0);
  ShoesInventory::ConfirmPurchasing(ShoesType::PENGUIN);
  ShoesInventory::_CurrentEquipped(ShoesType::PENGUIN);
  GameObject& controller = CreateGameObject("Controller");
  std::vector<Ref<VisionMarkUI>> left, right;
  // A mark already in the list, and shown, proves two things: new marks are appended behind it,
  // and it is parked and hidden along with them.
  VisionMarkUI* earlier = VisionMarkDefaultLeftPool::ProvideSingle();
  earlier->gameObject().SetActive(true);
  left.push_back(earlier);

  // One earlier mark plus two penguin marks give three on the left; the right list starts empty
  // and gets two.
  LevelLoader::GetShoesPool(&controller.transform(), left, right);
  ASSERT_EQ(left.size(), 3u);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(left[1]->gameObject().name(), "PenguinLeft");
  EXPECT_EQ(right[0]->gameObject().name(), "PenguinRight");
  for (const auto* list : {&left, &right}) {
    for (const Ref<VisionMarkUI>& mark : *list) {
      EXPECT_EQ(mark->transform().parent(), &controller.transform());
      EXPECT_EQ(mark->transform().localPosition(), Vec3(10000, 1000, 0));
      EXPECT_EQ(mark->transform().localScale(), Vec3(1, 1, 1));
      EXPECT_FALSE(mark->gameObject().activeSelf());
    }
  }
  // The worn pair is drained, while pools of other shoes keep both their marks.
  EXPECT_EQ(VisionMarkPenguinLeftPool::GetAvailableCount(), 0);
  EXPECT_EQ(VisionMarkPenguinRightPool::GetAvailableCount(), 0);
  EXPECT_EQ(VisionMarkFishLeftPool::GetAvailableCount(), 2);
  EXPECT_EQ(VisionMarkDefaultRightPool::GetAvailableCount(), 2);
}

TEST_F(LevelLoaderTest, StoredShoesWithoutMarkPoolsStillGiveTheDefaultMarks) {
  // A stored INVALID skin would leave the level without feet; the inventory wears DEFAULT instead.
  StartGameplay(0);
  PlayerPrefs::SetInt("SHOES_INVENTORY_CURRENT", CommEnum::ToInt(ShoesType::INVALID));
  // Drops what the inventory holds in memory, so that the stored value written above is the one it
  // works from.
  ShoesInventory::Unload();
  GameObject& controller = CreateGameObject("Controller");
  std::vector<VisionMarkUI*> left, right;
  LevelLoader::GetShoesPool(&controller.transform(), left, right);
  EXPECT_EQ(left.size(), 2u);
  EXPECT_EQ(right.size(), 2u);
  EXPECT_EQ(VisionMarkDefaultLeftPool::GetAvailableCount(), 0);
  EXPECT_EQ(AvailableMarks(), 12);
}

// No gameplay scene is started here, so each call must cope with a missing instance: pointers come
// back null, counts come back zero.
TEST_F(LevelLoaderTest, WithoutALoaderNothingHappens) {
  const int scenes = SceneManager::sceneCount();
  EXPECT_EQ(LevelLoader::GetCurrentLevelInfo(), nullptr);
  EXPECT_EQ(LevelLoader::ProvideBallWithType(BallType::SOCCER), nullptr);
  EXPECT_EQ(LevelLoader::ProvideBallInCurrentLevel(), nullptr);
  EXPECT_EQ(LevelLoader::GetAvailableBallCount(), 0);
  EXPECT_EQ(LevelLoader::GetActiveBallCount(), 0);
  LevelLoader::SaveLevel();
  LevelLoader::LoadNextLevel();
  LevelLoader::AddScoreEvent(BallType::SOCCER, CommEnum::FootType::LEFT, {});
  LevelLoader::ExplodeEvent();
  // Without a loader SaveLevel stops before the level manager, which would have stored an index
  // and sent an event.
  EXPECT_FALSE(PlayerPrefs::HasKey("currentLevel"));
  EXPECT_TRUE(Analytics::Recorded().empty());
  Frames(1);
  EXPECT_EQ(SceneManager::sceneCount(), scenes);
  EXPECT_TRUE(builds.empty());
}

}  // namespace
}  // namespace juggle::core_test
