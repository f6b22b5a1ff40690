// A whole arcade run: the simulated player plays rounds headless through the real arcade scene, with the
// pilot pressing START and RETRY and closing the item tutorials.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/run_report.h"
#include "modes/arcade_mode_level_manager.h"
#include "platform/engine/debug_log.h"
#include "platform/services/analytics.h"
#include "platform/storage/player_prefs.h"
#include "support/temp_dir.h"

using namespace juggle;

namespace {

TEST(ArcadePlay, RoundsEndWithTheirEventsTheBestIsStoredAndTheTutorialsComeFirst) {
  test::TempDir tmp{"juggle-arcade"};
  ASSERT_FALSE(tmp.Path().empty());
  Options options;
  options.headless = true;
  options.seed = 1;
  options.dataDir = tmp.Path().string();
  options.arcade = true;
  options.rounds = 2;
  Debug::SetEcho(false);
  std::vector<std::string> firstKinds;
  {
    GameSession session(options, true);
    ASSERT_TRUE(session.Start()) << session.error();
    RunReport report(options, true);
    for (int frame = 0; frame < 60 * 60 * 15 && !report.Finished(); ++frame) {
      session.Frame();
      report.AfterFrame();
    }
    EXPECT_TRUE(report.Finished());
    ArcadeModeLevelManager* arcade = ArcadeModeLevelManager::Instance();
    ASSERT_NE(arcade, nullptr);
    for (const auto& s : arcade->spawnLog())
      firstKinds.emplace_back(ArcadeModeLevelManager::KindName(s.kind));
    for (const char* kind : {"BALL", "SIZEUP", "SIZEDOWN", "BOMB"})
      EXPECT_EQ(PlayerPrefs::GetInt(std::string("ItemTutorialType_") + kind + "_Complete", -1), 1) << kind;
  }
  Debug::SetEcho(true);
  ASSERT_GE(firstKinds.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(firstKinds.begin(), firstKinds.begin() + 4),
            (std::vector<std::string>{"size-up", "size-down", "basketball", "bomb"}));

  int best = 0, rounds = 0;
  for (const AnalyticsEvent& e : Analytics::ReadLog(tmp.Path())) {
    if (e.name != "gameOver") continue;
    ++rounds;
    std::vector<std::string> keys;
    for (const EventParam& p : e.values) keys.push_back(p.name);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"score", "prevHighScore", "isHighScore", "bomb", "fishCollected"}));
    best = std::max(best, std::get<int>(e.values.at(0).value));
  }
  EXPECT_EQ(rounds, 2);
  EXPECT_GT(best, 0);
  ASSERT_TRUE(PlayerPrefs::Open(tmp.Path()));
  EXPECT_EQ(PlayerPrefs::GetInt("highScore", -1), best);
  PlayerPrefs::Close();
}

// The first round pauses the game for each of its four item tutorials: a recorded round replays to the same
// state, pauses included.
TEST(ArcadePlay, ARecordedRoundWithItsTutorialsReplaysToTheSameState) {
  test::TempDir tmp{"juggle-arcade-replay"};
  Debug::SetEcho(false);
  auto play = [&](Options options, const char* dir) {
    options.headless = true;
    options.seed = 1;
    options.arcade = true;
    options.rounds = 1;
    options.dataDir = (tmp.Path() / dir).string();
    GameSession session(options, true);
    EXPECT_TRUE(session.Start()) << session.error();
    RunReport report(options, true);
    for (int frame = 0; frame < 60 * 60 * 10 && !report.Finished(); ++frame) {
      session.Frame();
      report.AfterFrame();
    }
    EXPECT_TRUE(report.Finished());
    return RunReport::StateHash();
  };
  Options record;
  record.recordVision = (tmp.Path() / "round.replay").string();
  const std::uint64_t recorded = play(record, "a");
  Options replay;
  replay.vision = "replay:" + record.recordVision;
  EXPECT_EQ(play(replay, "b"), recorded);
  Debug::SetEcho(true);
}

}  // namespace
