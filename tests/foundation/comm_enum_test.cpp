/*
 * Pins the values that saved settings and scenes depend on: the number and name of the enum
 * members, the conversions between the two, the height at which a ball is lost, and the wait
 * object used by coroutines. Numbers go out through ToInt, names through Name and ToString, and
 * TryParse reads both forms back. A changed number would give stored data another meaning, and a
 * renamed member would change the keys built from it. The tests share no state and can run in any
 * order.
 */
#include "foundation/comm_enum.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/comm_value.h"
#include "foundation/wait_for_seconds_ext.h"

namespace juggle {
namespace {

using namespace CommEnum;

// The numbers are stored in the settings: every member is pinned here.
TEST(CommEnumTest, StoredNumbersAndNames) {
  // Pairs what the code gives with the literal it must give, so rows of different enum types fit
  // in one table.
  struct Row {
    std::int32_t number;
    std::string_view name;
    std::int32_t expected;
    std::string_view expectedName;
  };
  // ShoesType is the odd one: INVALID is 1 and not -1, so real shoes start at 2 and 0 is no member
  // at all.
  const Row rows[] = {
      {ToInt(VisionMode::INVALID), Name(VisionMode::INVALID), -1, "INVALID"},
      {ToInt(VisionMode::DETECT_TO_CLASSIFY_MODE), Name(VisionMode::DETECT_TO_CLASSIFY_MODE), 0,
       "DETECT_TO_CLASSIFY_MODE"},
      {ToInt(VisionMode::DETECT_MODE), Name(VisionMode::DETECT_MODE), 1, "DETECT_MODE"},
      {ToInt(VisionMode::CLASSIFY_MODE), Name(VisionMode::CLASSIFY_MODE), 2, "CLASSIFY_MODE"},
      {ToInt(VisionToolMode::MODE_TOOL), Name(VisionToolMode::MODE_TOOL), 0, "MODE_TOOL"},
      {ToInt(VisionToolMode::MODE_GAME), Name(VisionToolMode::MODE_GAME), 1, "MODE_GAME"},
      {ToInt(LevelType::INVALID), Name(LevelType::INVALID), -1, "INVALID"},
      {ToInt(LevelType::NO_KICKS), Name(LevelType::NO_KICKS), 0, "NO_KICKS"},
      {ToInt(LevelType::NO_COMBOS), Name(LevelType::NO_COMBOS), 1, "NO_COMBOS"},
      {ToInt(LevelType::NO_COMBO_KICKS), Name(LevelType::NO_COMBO_KICKS), 2, "NO_COMBO_KICKS"},
      {ToInt(LevelType::TUTORIAL), Name(LevelType::TUTORIAL), 3, "TUTORIAL"},
      {ToInt(LevelType::FREE_PLAY), Name(LevelType::FREE_PLAY), 4, "FREE_PLAY"},
      {ToInt(LevelType::BONUS), Name(LevelType::BONUS), 5, "BONUS"},
      {ToInt(LevelType::BLOCK), Name(LevelType::BLOCK), 6, "BLOCK"},
      {ToInt(LevelType::ARCADEMODE), Name(LevelType::ARCADEMODE), 7, "ARCADEMODE"},
      {ToInt(LevelType::Count), Name(LevelType::Count), 8, "Count"},
      {ToInt(BallType::INVALID), Name(BallType::INVALID), -1, "INVALID"},
      {ToInt(BallType::SOCCER), Name(BallType::SOCCER), 0, "SOCCER"},
      {ToInt(BallType::FOOTBALL), Name(BallType::FOOTBALL), 1, "FOOTBALL"},
      {ToInt(BallType::BASKETBALL), Name(BallType::BASKETBALL), 2, "BASKETBALL"},
      {ToInt(BallType::BOMBBALL), Name(BallType::BOMBBALL), 3, "BOMBBALL"},
      {ToInt(BallType::Count), Name(BallType::Count), 4, "Count"},
      {ToInt(FootType::INVALID), Name(FootType::INVALID), -1, "INVALID"},
      {ToInt(FootType::LEFT), Name(FootType::LEFT), 0, "LEFT"},
      {ToInt(FootType::RIGHT), Name(FootType::RIGHT), 1, "RIGHT"},
      {ToInt(FootType::Count), Name(FootType::Count), 2, "Count"},
      {ToInt(ShoesType::INVALID), Name(ShoesType::INVALID), 1, "INVALID"},
      {ToInt(ShoesType::DEFAULT), Name(ShoesType::DEFAULT), 2, "DEFAULT"},
      {ToInt(ShoesType::FISH), Name(ShoesType::FISH), 3, "FISH"},
      {ToInt(ShoesType::PENGUIN), Name(ShoesType::PENGUIN), 4, "PENGUIN"},
      {ToInt(ShoesType::SNOWBOOTS), Name(ShoesType::SNOWBOOTS), 5, "SNOWBOOTS"},
      {ToInt(ShoesType::Count), Name(ShoesType::Count), 6, "Count"},
  };
  // Each message shows the other half of the row, as the number alone is shared by several enums.
  for (const Row& r : rows) {
    EXPECT_EQ(r.number, r.expected) << r.expectedName;
    EXPECT_EQ(r.name, r.expectedName) << r.expected;
  }
  // Four bytes match the std::int32_t in which the numbers are handled.
  static_assert(sizeof(ShoesType) == 4 && sizeof(LevelType) == 4);
}

// The spelling of the prefix is part of the key, so correcting it would lose the purchases already
// stored under it.
TEST(CommEnumTest, KeysAreBuiltFromTheMemberNameNeverTheNumber) {
  const std::string key = "SHOES_INVENTORY_PURCHANSED_" + ToString(ShoesType::DEFAULT);
  EXPECT_EQ(key, "SHOES_INVENTORY_PURCHANSED_DEFAULT");
  EXPECT_EQ(ToString(ShoesType::SNOWBOOTS), "SNOWBOOTS");
  // A number that is not a member comes out as its number, as the settings may hold one.
  EXPECT_EQ(ToString(static_cast<ShoesType>(9)), "9");
  // Name has no text for an unknown number and returns an empty view, whereas ToString falls back
  // to the digits. Use IsDefined to tell members from other numbers.
  EXPECT_EQ(Name(static_cast<ShoesType>(9)), "");
  EXPECT_FALSE(IsDefined(static_cast<ShoesType>(0)));
}

// Case matters unless the caller asks otherwise, and digits are taken as the stored number: "3"
// gives FISH.
TEST(CommEnumTest, TryParseReadsNamesAndNumbers) {
  ShoesType s = ShoesType::INVALID;
  EXPECT_TRUE(TryParse("PENGUIN", s));
  EXPECT_EQ(s, ShoesType::PENGUIN);
  EXPECT_FALSE(TryParse("penguin", s));
  EXPECT_TRUE(TryParse("penguin", s, /*ignoreCase=*/true));
  EXPECT_TRUE(TryParse("3", s));
  EXPECT_EQ(s, ShoesType::FISH);
  // Set to a known member first, to show that a failed parse leaves the output untouched.
  s = ShoesType::DEFAULT;
  // The whole text must match: a trailing letter or a leading space is refused, although both
  // contain a valid 3.
  for (std::string_view bad : {"", "FISHY", "3x", " 3"}) {
    EXPECT_FALSE(TryParse(bad, s)) << bad;
    EXPECT_EQ(s, ShoesType::DEFAULT) << bad;
  }
}

TEST(CommValueTest, BallIsLostBelowMinusThree) { EXPECT_EQ(CommValue::MIN_Y, -3.0f); }

// The first yield() fixes the duration at 0.5 s. Setting _Time to 2 afterwards changes nothing,
// and both calls return the same object, so the time has to be set before first use.
TEST(WaitForSecondsExtTest, TheWaitObjectIsMadeOnceFromTheTimeOfFirstUse) {
  WaitForSecondsExt wait;
  wait._Time = 0.5f;
  const WaitForSeconds& first = wait.yield();
  wait._Time = 2.f;
  const WaitForSeconds& second = wait.yield();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.seconds, 0.5f);
}

}  // namespace
}  // namespace juggle
