// The level catalogue and the stored progress.
#include "core/level_manager.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/engine/debug_log.h"

namespace juggle::core_test {
namespace {

using CommEnum::BallType;
using CommEnum::LevelType;

// The fixture unloads the catalogue and clears the force and tutorial flags before each test, so
// the stored index alone decides the starting level.
class LevelManagerTest : public StoreTest {};

TEST_F(LevelManagerTest, CatalogueHoldsTheNineEntriesInOrderBuiltOnce) {
  struct Row {
    LevelType type;
    int kicks, combo;
    BallType ball;
  };
  // A row's position is its level number: the loop compares entry i with a Level built from i and
  // row i, so swapping two rows fails the test.
  const Row rows[] = {
      {LevelType::NO_KICKS, 10, 0, BallType::SOCCER},
      {LevelType::NO_KICKS, 20, 0, BallType::SOCCER},
      {LevelType::NO_COMBOS, 0, 4, BallType::SOCCER},
      {LevelType::BONUS, 10, 0, BallType::SOCCER},
      {LevelType::BLOCK, 0, 0, BallType::SOCCER},
      {LevelType::NO_KICKS, 10, 0, BallType::FOOTBALL},
      {LevelType::NO_COMBO_KICKS, 10, 4, BallType::FOOTBALL},
      {LevelType::BONUS, 0, 0, BallType::SOCCER},
      {LevelType::INVALID, 0, 0, BallType::SOCCER},
  };
  LevelManager::Initialize();
  // The address of the first entry is kept to show that five more Initialize calls leave the same
  // object in place, not just an equal one.
  const Level* first = LevelManager::Levels().front().get();
  for (int i = 0; i < 5; ++i) LevelManager::Initialize();
  const auto& levels = LevelManager::Levels();
  ASSERT_EQ(levels.size(), 9u);
  EXPECT_EQ(levels.front().get(), first) << "Initialize must build the catalogue once";
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const Level& l = *levels[static_cast<std::size_t>(i)];
    EXPECT_EQ(l, Level(i, rows[i].type, rows[i].kicks, rows[i].combo, rows[i].ball));
  }
  // The closing INVALID entry, number 8, is the very object BackToSplashLevel returns. The arcade
  // level carries number 9 and stays outside the list of nine.
  EXPECT_EQ(levels.back().get(), LevelManager::BackToSplashLevel());
  ASSERT_NE(LevelManager::ArcadeModeLevel(), nullptr);
  EXPECT_EQ(*LevelManager::ArcadeModeLevel(), Level(9, LevelType::ARCADEMODE, 0, 0, BallType::SOCCER));
}

TEST_F(LevelManagerTest, NoStoredValueStartsAtTheFirstLevel) {
  EXPECT_EQ(LevelManager::CurrentLevel().number, 0);
  EXPECT_EQ(LevelManager::CurrentLevel().levelType, LevelType::NO_KICKS);
  EXPECT_EQ(LevelManager::CurrentLevel().targetKicks, 10);
}

// Saving on level 2 sends levelComplete2 and stores 3, yet the index in memory stays 2. NextLevel
// therefore gives level 3 and not level 4.
TEST_F(LevelManagerTest, SaveLevelSendsTheEventStoresTheNextIndexAndSurvivesARestart) {
  PlayerPrefs::SetInt("currentLevel", 2);
  LevelManager::SaveLevel();
  EXPECT_EQ(EventNames(), std::vector<std::string>{"levelComplete2"});
  EXPECT_EQ(PlayerPrefs::GetInt("currentLevel", -1), 3);
  EXPECT_EQ(LevelManager::CurrentIndex(), 2) << "the index in memory waits for the next call";
  EXPECT_EQ(LevelManager::NextLevel().levelType, LevelType::BONUS);
  EXPECT_EQ(LevelManager::NextLevel().number, 3);
  // Going through a close and open checks that the 3 was kept in the settings folder.
  Reopen();
  EXPECT_EQ(LevelManager::CurrentLevel().number, 3);
}

// With the flag set, the current level is the arcade one and the next is the closing entry,
// whatever index is stored. CurrentLevelNoArcade ignores the flag, and clearing it brings level 5
// back, so forcing leaves the progress alone.
TEST_F(LevelManagerTest, ForceArcadeSwapsCurrentAndNextButNotTheMenuView) {
  PlayerPrefs::SetInt("currentLevel", 5);
  LevelManager::SetForceToLoad(true);
  EXPECT_EQ(LevelManager::CurrentLevel().levelType, LevelType::ARCADEMODE);
  EXPECT_EQ(LevelManager::NextLevel().levelType, LevelType::INVALID);
  EXPECT_EQ(&LevelManager::NextLevel(), LevelManager::BackToSplashLevel());
  EXPECT_EQ(LevelManager::CurrentLevelNoArcade().number, 5);
  LevelManager::SetForceToLoad(false);
  EXPECT_EQ(LevelManager::CurrentLevel().number, 5);
}

// Unlike the fish count, the level index follows the store after its first load: the first call
// sees 0, and the 6 written afterwards is picked up by the next one.
TEST_F(LevelManagerTest, AnotherWriterIsSeenAtTheNextCall) {
  EXPECT_EQ(LevelManager::CurrentLevelNoArcade().number, 0);
  PlayerPrefs::SetInt("currentLevel", 6);
  EXPECT_EQ(LevelManager::CurrentLevelNoArcade().levelType, LevelType::NO_COMBO_KICKS);
}

// The index is held to 0 through 8, so 42 gives level 8 and -5 gives level 0. Reading 42 twice
// warns once, while a different bad value warns again.
TEST_F(LevelManagerTest, StoredIndexOutsideTheCatalogueIsClampedWithOneWarning) {
  LogCapture cap;
  PlayerPrefs::SetInt("currentLevel", 42);
  EXPECT_EQ(LevelManager::CurrentLevel().number, 8);
  EXPECT_EQ(LevelManager::CurrentLevel().number, 8);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "\"currentLevel\" is 42"), 1);
  PlayerPrefs::SetInt("currentLevel", -5);
  EXPECT_EQ(LevelManager::CurrentLevel().number, 0);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "\"currentLevel\" is -5"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("currentLevel"), -5) << "reading must not rewrite the stored value";
}

// Index 8 is the last entry, so saving there stores 8 again instead of 9, and NextLevel stays on
// the closing entry.
TEST_F(LevelManagerTest, SavingAtTheClosingEntryNeverStoresAnIndexPastIt) {
  PlayerPrefs::SetInt("currentLevel", 8);
  LevelManager::SaveLevel();
  EXPECT_EQ(PlayerPrefs::GetInt("currentLevel"), 8);
  EXPECT_EQ(LevelManager::NextLevel().levelType, LevelType::INVALID);
}

// A store that refuses the write (none open, read-only data, a newer game's file): the run goes on to the
// next level from memory, saying once that the progress is not saved.
TEST_F(LevelManagerTest, ProgressTheStoreRefusesIsKeptInMemoryWithOneWarning) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only store" : "no store");
    // This write needs an open, writable store: the fixture supplies it for the first pass and the
    // Reopen at the end of the loop for the second.
    PlayerPrefs::SetInt("currentLevel", 2);
    PlayerPrefs::Close();
    if (readOnly) {
      ASSERT_TRUE(PlayerPrefs::Open(DataDir(), true));
    }
    // Clears what the previous pass left in memory, so each pass starts from what its own store
    // can deliver.
    LevelManager::Unload();
    Analytics::ClearRecorded();
    LogCapture cap;
    // A read-only store still delivers the saved 2, but with no store open the index starts at 0.
    const int first = readOnly ? 2 : 0;
    // Two saves in a row show that progress keeps moving without the store: 0, 1, 2 with none open
    // and 2, 3, 4 when read-only. The two refused writes share one warning.
    LevelManager::SaveLevel();
    EXPECT_EQ(LevelManager::NextLevel().number, first + 1);
    LevelManager::SaveLevel();
    EXPECT_EQ(LevelManager::NextLevel().number, first + 2);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"levelComplete" + std::to_string(first),
                                                      "levelComplete" + std::to_string(first + 1)}));
    EXPECT_EQ(cap.Count(LogLevel::Warning, "will not be saved"), 1);
    if (readOnly) {
      // Only the read-only pass can check this, as the other has no store open to read from.
      EXPECT_EQ(PlayerPrefs::GetInt("currentLevel"), 2);
    }
    Reopen();
  }
}

TEST_F(LevelManagerTest, TutorialFlagIsKeptInMemory) {
  EXPECT_FALSE(LevelManager::GetShowTutorial());
  LevelManager::SetShowTutorial(true);
  EXPECT_TRUE(LevelManager::GetShowTutorial());
  // The flag is process-wide and the fixture's destructor does not clear it, so the test puts it
  // back itself.
  LevelManager::SetShowTutorial(false);
}

}  // namespace
}  // namespace juggle::core_test
