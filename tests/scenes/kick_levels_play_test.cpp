// Whole-game runs: the simulated player plays the level sequence headless through the real scenes, the vision
// back end, the pipeline, physics and the HUD, with the pilot pressing the buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_session.h"
#include "app/run_report.h"
#include "core/ball_script.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/scene.h"
#include "platform/render/render_system.h"
#include "platform/services/analytics.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_label.h"
#include "support/temp_dir.h"
#include "ui/ui_script.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_mark_ui.h"

using namespace juggle;

namespace {

// Plays whole games headless through GameSession, one Frame call per step, and judges each run by
// what it leaves behind: stored settings, the event log, a screenshot or a hash of the final
// state. The fixture gives its tests a temporary data folder, so a run starts from fresh settings.
// RunReport::AfterFrame follows Frame inside the loops, and a full run stops when the report is
// finished or a frame limit is reached. PlayTwoLevels is the run shared by the replay and drawing
// tests, which compare state hashes between runs.
class KickLevelsPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no session starts
    // without a data folder.
    ASSERT_FALSE(dir.empty()) << "could not make a temporary folder: check that /tmp is writable";
    options.headless = true;
    options.seed = 1;
    options.dataDir = dir.string();
    Debug::SetEcho(false);
  }
  void TearDown() override { Debug::SetEcho(true); }
  test::TempDir tmp{"juggle-play"};
  // This refers to the path held by tmp, so tmp must stay declared above it: members are
  // initialised in the order of their declaration.
  const std::filesystem::path& dir = tmp.Path();
  Options options;
};

TEST_F(KickLevelsPlay, TheSimulatedPlayerPlaysTheWholeSequenceToTheClosingEntryFromFreshSettings) {
  {
    // The session and report live in this inner block, so both are destroyed before the event log
    // is read.
    GameSession session(options, true);
    ASSERT_TRUE(session.Start()) << session.error();
    RunReport report(options, true);
    // 30 minutes of game time at most; the run stops by itself at the closing entry.
    for (int frame = 0; frame < 60 * 60 * 30 && !report.Finished(); ++frame) {
      session.Frame();
      report.AfterFrame();
    }
    EXPECT_TRUE(report.Finished());
    EXPECT_EQ(report.ExitCode(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("currentLevel", -1), 8);
    // The fish come from the coins of the two bonus levels, one each.
    EXPECT_GT(report.BonusCoins(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT", -1), report.BonusCoins());
  }
  auto events = Analytics::ReadLog(dir);
  for (int level = 0; level < 8; ++level) {
    const std::string name = "levelComplete" + std::to_string(level);
    int n = 0;
    // The whole name is compared and counted, so a level that reported its end twice fails just as
    // one that never did.
    for (const auto& e : events) n += e.name == name ? 1 : 0;
    EXPECT_EQ(n, 1) << name;
  }
}

TEST_F(KickLevelsPlay, FramesSentAndResultsAreBothCountedOverTheRun) {
  // The gameplay scene loaded again (as from the menu) brings a new vision camera: the frames the first
  // one sent still count.
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  RunReport report(options, true);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(SceneManager::LoadScene("Game", LoadSceneMode::Single));
    for (int frame = 0; frame < 60 * 8; ++frame) {
      session.Frame();
      report.AfterFrame();
    }
  }
  ASSERT_GT(report.ResultsReceived(), 300u);
  // Every frame sent is answered once; at most one is with the plug-in at the end.
  EXPECT_LE(report.FramesSent() - report.ResultsReceived(), 1u)
      << report.FramesSent() << " frames sent, " << report.ResultsReceived() << " results";
}

TEST_F(KickLevelsPlay, DuringLevelOneTheScreenShowsTheKickLineTwoMarksAndTheBall) {
  options.level = 1;
  const std::filesystem::path shot = dir / "level1.png";
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  RunReport report(options, true);
  bool captured = false;
  for (int frame = 0; frame < 60 * 60 && !captured; ++frame) {
    session.Frame();
    report.AfterFrame();
    GameManager* gm = GameManager::Instance();
    VisionCtrl* vision = VisionCtrl::Instance();
    // Passing over frames until the third kick of level 1 means the kick line already has a real
    // count to show.
    if (!gm || !vision || gm->GetCurrentLevel().number != 1 || gm->GetKicks() < 3) continue;
    BallScript* ball = gm->activeBall.get();
    // The height limits are in world units; a ball above or below them does not count as in view,
    // and the loop tries the next frame.
    if (!ball || !ball->IsShown() || ball->GetWorldPosition().y < -0.2f || ball->GetWorldPosition().y > 0.9f)
      continue;
    int marks = 0;
    for (auto* list : {&vision->_LeftFootPool, &vision->_RightFootPool})
      for (auto& m : *list) marks += (m && m->gameObject().activeInHierarchy()) ? 1 : 0;
    // The sum runs over both foot pools, so two active marks are wanted in total before the screen
    // is judged.
    if (marks != 2) continue;
    UILabel* line = UIScript::Of(gm->uiScript)->scoreText[0].get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText().rfind("Kicks: ", 0), 0u) << line->GetText();
    EXPECT_TRUE(line->gameObject().activeInHierarchy());
    // The picture is requested before the frame that draws it, so one more Frame call must follow
    // before the file is looked for.
    session.render().RequestScreenshot(shot.string(), 0);
    session.Frame();
    captured = true;
  }
  ASSERT_TRUE(captured) << "level 1 never showed a ball in view with both marks";
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_GT(std::filesystem::file_size(shot), 10000u);
}

}  // namespace

namespace {

// Plays levels 0 and 1 headless from fresh settings in `dir`; returns the state hash at the end.
std::uint64_t PlayTwoLevels(Options options, const std::filesystem::path& dir, int& levelReached,
                            bool drawEveryFrame = false) {
  // The options are a copy, so the folder and the level limit set here do not reach the caller,
  // who can pass the same options to the next run.
  options.dataDir = dir.string();
  options.levels = 2;
  GameSession session(options, true);
  EXPECT_TRUE(session.Start()) << session.error();
  // Declaring the pixels as read makes the headless renderer draw each frame instead of skipping
  // it.
  if (drawEveryFrame) session.render().SetPixelsRead(true);
  RunReport report(options, true);
  for (int frame = 0; frame < 60 * 60 * 10 && !report.Finished(); ++frame) {
    session.Frame();
    report.AfterFrame();
  }
  EXPECT_TRUE(report.Finished());
  if (drawEveryFrame) {
    // One frame of slack is allowed: after 600 counted frames, 599 drawn ones are enough.
    EXPECT_GE(session.render().framesDrawn(), Time::frameCount() - 1);
  }
  levelReached = PlayerPrefs::GetInt("currentLevel", -1);
  return RunReport::StateHash();
}

TEST(RecordAndReplay, AReplayOfARecordedRunEndsInTheSameState) {
  test::TempDir tmp{"juggle-replay"};
  Debug::SetEcho(false);
  Options options;
  options.headless = true;
  options.seed = 3;
  options.recordVision = (tmp.Path() / "run.replay").string();
  int recordedLevel = 0;
  const std::uint64_t recorded = PlayTwoLevels(options, tmp.Path() / "a", recordedLevel);
  // Levels 0 and 1 were played, so the stored level is now 2. Without this check two runs that
  // both stalled early could still agree.
  EXPECT_EQ(recordedLevel, 2);

  // Recording is switched off first, because the replay reads the very file that the recording
  // wrote.
  options.recordVision.clear();
  options.vision = "replay:" + (tmp.Path() / "run.replay").string();
  // Two replays, each with its own folder, show that the result depends on neither stored settings
  // nor an earlier replay.
  for (const char* run : {"b", "c"}) {
    int level = 0;
    EXPECT_EQ(PlayTwoLevels(options, tmp.Path() / run, level), recorded) << "replay " << run;
    EXPECT_EQ(level, recordedLevel);
  }
  Debug::SetEcho(true);
}

// A recording names the rate, size, seed and start it was made with: a replay with other values is refused
// with a line naming both, unless told to go on anyway.
TEST(RecordAndReplay, AReplayWithOtherRunValuesIsRefusedUnlessAskedToGoOn) {
  test::TempDir tmp{"juggle-replay-values"};
  Debug::SetEcho(false);
  Options options;
  options.headless = true;
  options.seed = 3;
  options.levels = 1;
  options.recordVision = (tmp.Path() / "run.replay").string();
  int level = 0;
  PlayTwoLevels(options, tmp.Path() / "a", level);
  options.recordVision.clear();
  options.vision = "replay:" + (tmp.Path() / "run.replay").string();
  struct Case {
    double fps;
    int width;
    std::uint64_t seed;
    int level;
    const char *recorded, *here;
  };
  for (const Case& c :
       {Case{144, 540, 3, 0, "rate 60", "rate 144"}, Case{60, 270, 3, 0, "size 540x960", "size 270x960"},
        Case{60, 540, 4, 0, "seed 3", "seed 4"}, Case{60, 540, 3, 2, "start level 0", "start level 2"}}) {
    Options o = options;
    o.fps = c.fps;
    o.width = c.width;
    o.seed = c.seed;
    o.level = c.level;
    o.dataDir = (tmp.Path() / "b").string();
    GameSession refused(o, true);
    EXPECT_FALSE(refused.ok()) << c.here;
    EXPECT_NE(refused.error().find(std::string("recorded with ") + c.recorded), std::string::npos)
        << refused.error();
    EXPECT_NE(refused.error().find(std::string("this run has ") + c.here), std::string::npos)
        << refused.error();
    o.replayAnyway = true;
    GameSession anyway(o, true);
    EXPECT_TRUE(anyway.ok()) << anyway.error();
  }
  Debug::SetEcho(true);
}

// A recording made in a window has the menu's time in its stamps: replayed headless, which starts in the
// gameplay scene at once, it plays from its first level as it was recorded.
TEST(RecordAndReplay, ARecordingWithMenuTimeReplaysHeadlessFromItsFirstLevel) {
  test::TempDir tmp{"juggle-replay-window"};
  Debug::SetEcho(false);
  Options options;
  options.headless = true;
  options.seed = 3;
  options.recordVision = (tmp.Path() / "run.replay").string();
  int recordedLevel = 0;
  const std::uint64_t recorded = PlayTwoLevels(options, tmp.Path() / "a", recordedLevel);
  // The same results, as a window that showed the menu for 7.25 s first would have stamped them.
  std::string file;
  {
    std::ifstream in(tmp.Path() / "run.replay");
    for (std::string line; std::getline(in, line);) {
      double t = 0, c = 0;
      char text[8192] = "";
      if (line.rfind("# run: ", 0) == 0) {
        line = "# run: rate window, size 540x960, seed 3";
      } else if (line.rfind("# play starts: level 0 @", 0) == 0 &&
                 std::sscanf(line.c_str() + 24, "%lf/%lf", &t, &c) == 2) {
        line = Format("# play starts: level 0 @{0}/{1}", t + 7.25, c + 7.25);
      } else if (line.rfind('@', 0) == 0 &&
                 std::sscanf(line.c_str(), "@%lf/%lf %8191[^\n]", &t, &c, text) >= 2) {
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "@%.9f/%.9f ", t + 7.25, c + 7.25);
        line = stamp + std::string(text);
      }
      file += line + "\n";
    }
  }
  { std::ofstream(tmp.Path() / "window.replay") << file; }
  options.recordVision.clear();
  options.vision = "replay:" + (tmp.Path() / "window.replay").string();
  int level = 0;
  EXPECT_EQ(PlayTwoLevels(options, tmp.Path() / "b", level), recorded);
  EXPECT_EQ(level, recordedLevel);
  Debug::SetEcho(true);
}

// The human-like player (reaction, jitter, dropped results, 30 results a second) keeps the ball in view: at
// a low and a high display rate few of its flights top out above the view.
TEST(HumanFeel, FewFlightsGoOverTheTopAtAnyDisplayRate) {
  test::TempDir tmp{"juggle-feel"};
  Debug::SetEcho(false);
  for (double fps : {30.0, 144.0}) {
    SCOPED_TRACE(fps);
    std::uint64_t flights = 0;
    double over = 0;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      Options options;
      options.headless = true;
      options.seed = seed;
      options.fps = fps;
      options.levels = 3;
      options.dataDir = (tmp.Path() / Format("{0}_{1}", fps, seed)).string();
      GameSession session(options, true);
      ASSERT_TRUE(session.Start()) << session.error();
      RunReport report(options, true);
      for (int frame = 0; frame < static_cast<int>(fps) * 600 && !report.Finished(); ++frame) {
        session.Frame();
        report.AfterFrame();
      }
      EXPECT_TRUE(report.Finished());
      flights += report.flights().Flights();
      over += report.flights().OverTheTopShare() * static_cast<double>(report.flights().Flights());
    }
    ASSERT_GT(flights, 60u);
    EXPECT_LT(over / static_cast<double>(flights), 0.06) << flights << " flights";
  }
  Debug::SetEcho(true);
}

// A headless run skips drawing what nobody reads; drawing every frame must not change the game.
TEST(HeadlessDrawing, DrawingEveryFrameEndsInTheSameState) {
  test::TempDir tmp{"juggle-drawing"};
  Debug::SetEcho(false);
  Options options;
  options.headless = true;
  options.seed = 2;
  int skipped = 0, drawn = 0;
  // The two runs differ only in their data folder and in drawing, so a different hash points to
  // drawing having an effect on the game.
  const std::uint64_t a = PlayTwoLevels(options, tmp.Path() / "a", skipped);
  const std::uint64_t b = PlayTwoLevels(options, tmp.Path() / "b", drawn, true);
  EXPECT_EQ(a, b);
  EXPECT_EQ(skipped, drawn);
  Debug::SetEcho(true);
}

}  // namespace
