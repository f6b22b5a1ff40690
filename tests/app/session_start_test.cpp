// The run's checks before the first frame and while it runs: a level whose scene is not in the build is
// refused at start (by the scenes registered, whatever they are), and a headless run without a level scene
// stops.
#include <gtest/gtest.h>

#include <string>

#include "app/game_session.h"
#include "app/run_report.h"
#include "core/level_loader.h"
#include "core/level_manager.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "support/temp_dir.h"

using namespace juggle;

namespace {

class SessionStart : public ::testing::Test {
 protected:
  void SetUp() override {
    options.headless = true;
    options.dataDir = tmp.Path().string();
    Debug::SetEcho(false);
  }
  void TearDown() override { Debug::SetEcho(true); }
  test::TempDir tmp{"juggle-session"};
  Options options;
};

TEST_F(SessionStart, ALevelWhoseSceneIsNotBuiltIsRefusedBeforeTheFirstFrame) {
  for (int level : {3, 4, 7}) {
    options.level = level;
    GameSession session(options, true);
    ASSERT_TRUE(session.ok()) << session.error();
    const std::string scene(LevelLoader::SceneNameFor(LevelManager::CurrentLevel().levelType));
    if (SceneManager::InBuild(scene)) continue;  // built by now: nothing to refuse
    EXPECT_FALSE(session.Start());
    EXPECT_NE(session.error().find("level " + std::to_string(level)), std::string::npos) << session.error();
    EXPECT_NE(session.error().find("needs the scene \"" + scene + "\", which is not in this build"),
              std::string::npos)
        << session.error();
    EXPECT_NE(session.error().find("one of: 0, 1, 2"), std::string::npos) << session.error();
  }
}

TEST_F(SessionStart, AHeadlessRunAtTheEndOfTheSequenceSaysThereIsNothingToPlay) {
  options.level = LevelManager::LAST_INDEX;
  GameSession session(options, true);
  EXPECT_FALSE(session.Start());
  EXPECT_NE(session.error().find("is the end of the sequence"), std::string::npos) << session.error();
}

TEST_F(SessionStart, TheCheckFollowsTheScenesThatAreRegistered) {
  options.level = 3;
  GameSession session(options, true);
  const std::string scene(LevelLoader::SceneNameFor(LevelManager::CurrentLevel().levelType));
  if (!SceneManager::InBuild(scene)) SceneManager::AddToBuild(scene, [](Scene&) {});
  EXPECT_TRUE(session.Start()) << session.error();
}

TEST_F(SessionStart, AHeadlessRunWithoutALevelSceneStopsSayingSo) {
  GameSession session(options, true);
  ASSERT_TRUE(session.Start()) << session.error();
  RunReport report(options, true);
  testing::internal::CaptureStdout();
  for (int frame = 0; frame < 60 * 90 && !report.Finished(); ++frame) {
    session.Frame();
    // The level scene goes away (as a scene that failed to load would never come): nothing can be played.
    if (frame == 30) SceneManager::UnloadScene(LevelLoader::GetCurrentSceneName());
    report.AfterFrame();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(report.Finished());
  EXPECT_EQ(report.ExitCode(), 1);
  EXPECT_NE(out.find("stopping: no level has been started or ended for 60 s of game time"), std::string::npos)
      << out;
  EXPECT_LT(Time::time(), 75.0);
}

}  // namespace
