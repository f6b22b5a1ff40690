// The arcade round rules on their own: combo and score by the feet that kick, the best kept in memory.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "modes/arcade_round_rules.h"

namespace juggle {
namespace {

using CommEnum::FootType;

// Drives ArcadeRoundRules directly, with no scene or engine around it. The first test replays a
// table of kicks through a freshly reset round, the second pushes combo and score to the integer
// limit, and the last carries one object through a tied round, a reset and a winning round.
struct KickCase {
  const char* name;
  std::vector<FootType> feet;
  std::int32_t balls;
  std::int32_t combo;
  std::int32_t score;
  // Points of the last kick alone, while score sums the whole round.
  std::int32_t added;
};

// A kick with another foot than the last raises combo by one, the same foot puts it back to 1, and
// combo times balls is added to the score. L, R, L from combo 1 gives 2 + 3 + 4 = 9.
TEST(ArcadeRoundRules, ComboGrowsWithTheOtherFootAndFallsBackWithTheSame) {
  const FootType L = FootType::LEFT, R = FootType::RIGHT;
  const KickCase cases[] = {
      {"first kick of a round", {L}, 1, 2, 2, 2},  {"alternating feet", {L, R, L}, 1, 4, 9, 4},
      {"the same foot twice", {L, L}, 1, 1, 3, 1}, {"same foot, then the other", {R, R, L}, 1, 2, 5, 2},
      {"two balls in play", {L, R}, 2, 3, 10, 6},  {"no ball counted (only bombs)", {L, R}, 0, 3, 0, 0},
  };
  for (const KickCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArcadeRoundRules rules;
    rules.GoBackToInitialState();
    rules.BeginRound();
    for (FootType f : c.feet) rules.Kick(f, c.balls);
    EXPECT_EQ(rules.combo, c.combo);
    EXPECT_EQ(rules.score, c.score);
    EXPECT_EQ(rules.addedScore, c.added);
  }
}

TEST(ArcadeRoundRules, TheScoreSaturatesInsteadOfWrappingAround) {
  ArcadeRoundRules rules;
  // Only three points fit below the limit, so a plain addition would overflow a signed int, which
  // is undefined behaviour.
  rules.score = INT_MAX - 3;
  rules.Kick(FootType::LEFT, 1000);
  EXPECT_EQ(rules.score, INT_MAX);
  rules.combo = INT_MAX;
  rules.Kick(FootType::RIGHT, 1000);
  EXPECT_EQ(rules.combo, INT_MAX);
  EXPECT_EQ(rules.addedScore, INT_MAX);
  EXPECT_EQ(rules.score, INT_MAX);
}

TEST(ArcadeRoundRules, AnEqualScoreIsNoNewBestAndTheRestartKeepsTheFigures) {
  ArcadeRoundRules rules;
  rules.SaveHighScore(5);
  rules.BeginRound();
  rules.Kick(FootType::LEFT, 1);   // 2
  rules.Kick(FootType::RIGHT, 1);  // 3
  rules.NoteFish();
  const ArcadeRoundRules::RoundEnd tie = rules.EndRound(false);
  EXPECT_EQ(tie.score, 5);
  EXPECT_EQ(tie.prevHighScore, 5);
  EXPECT_FALSE(tie.isHighScore);
  EXPECT_EQ(rules.RoundsEnded(), 1);
  EXPECT_TRUE(rules.roundStats().ended);
  EXPECT_EQ(rules.fishCollected, 1);

  rules.GoBackToInitialState();
  EXPECT_EQ(rules.score, 0);
  EXPECT_EQ(rules.combo, 1);
  EXPECT_EQ(rules.fishCollected, 0);
  EXPECT_EQ(rules.m_PrevFootType, FootType::INVALID);
  EXPECT_EQ(rules.addedScore, 3) << "the last kick's points are not part of the reset";
  EXPECT_TRUE(rules.roundStats().ended) << "the report reads the ended round until the next begins";
  rules.BeginRound();
  // The reset forgot the previous foot, so this kick raises combo to 2, and 2 times 3 balls is 6,
  // one past the saved 5.
  rules.Kick(FootType::LEFT, 3);
  const ArcadeRoundRules::RoundEnd best = rules.EndRound(true);
  EXPECT_EQ(best.score, 6);
  EXPECT_TRUE(best.isHighScore);
  EXPECT_TRUE(rules.roundStats().bomb);
}

}  // namespace
}  // namespace juggle
