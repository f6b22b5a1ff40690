// Whole-game runs: the simulated player plays the level sequence headless through the real scenes, the vision
// back end, the pipeline, physics and the HUD, with the pilot pressing the buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_session.h"
#include "app/run_report.h"
#include "core/ball_script.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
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

class KickLevelsPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty()) << "could not make a temporary folder: check that /tmp is writable";
    options.headless = true;
    options.seed = 1;
    options.dataDir = dir.string();
    Debug::SetEcho(false);
  }
  void TearDown() override { Debug::SetEcho(true); }
  test::TempDir tmp{"juggle-play"};
  const std::filesystem::path& dir = tmp.Path();
  Options options;
};

TEST_F(KickLevelsPlay, TheSimulatedPlayerPlaysTheWholeSequenceToTheClosingEntryFromFreshSettings) {
  {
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
    for (const auto& e : events) n += e.name == name ? 1 : 0;
    EXPECT_EQ(n, 1) << name;
  }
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
    if (!gm || !vision || gm->GetCurrentLevel().number != 1 || gm->GetKicks() < 3) continue;
    BallScript* ball = gm->activeBall.get();
    if (!ball || !ball->IsShown() || ball->GetWorldPosition().y < -0.2f || ball->GetWorldPosition().y > 0.9f)
      continue;
    int marks = 0;
    for (auto* list : {&vision->_LeftFootPool, &vision->_RightFootPool})
      for (auto& m : *list) marks += (m && m->gameObject().activeInHierarchy()) ? 1 : 0;
    if (marks != 2) continue;
    UILabel* line = UIScript::Of(gm->uiScript)->scoreText[0].get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText().rfind("Kicks: ", 0), 0u) << line->GetText();
    EXPECT_TRUE(line->gameObject().activeInHierarchy());
    session.render().RequestScreenshot(shot.string(), 0);
    session.Frame();
    captured = true;
  }
  ASSERT_TRUE(captured) << "level 1 never showed a ball in view with both marks";
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_GT(std::filesystem::file_size(shot), 10000u);
}

}  // namespace
