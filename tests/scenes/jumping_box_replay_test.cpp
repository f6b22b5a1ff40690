// A recorded camera whose one box jumps between a large and a small size and place every two results, at
// uneven result spacings, played through the whole game: the trackers, the marks and the physics stay sound
// for 1000 frames, and the run ends as any other.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_session.h"
#include "app/run_report.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "plugins/replay_file.h"
#include "support/temp_dir.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_mark_ui.h"

using namespace juggle;

namespace {

// 30 results of one box (44, 292, 52, 54), then a box alternating every two results between (40, 190, 140,
// 199) and (60, 330, 22, 42); the results come 1/60, 1/30, 1/30 s apart, over and over.
void WriteJumpingBoxReplay(const std::filesystem::path& path) {
  std::ofstream out(path);
  out << ReplayFile::kHeader;
  const double spacings[] = {1.0 / 60, 1.0 / 30, 1.0 / 30};
  double t = 1.6;
  std::string line;
  for (int i = 0; t < 40; ++i) {
    int x = 44, y = 292, w = 52, h = 54;
    if (i >= 30) {
      const bool large = ((i - 30) / 2) % 2 == 0;
      x = large ? 40 : 60, y = large ? 190 : 330, w = large ? 140 : 22, h = large ? 199 : 42;
    }
    const std::string text =
        "{\"Recog\":[{\"Category\":\"Footwear\",\"ModelName\":\"Footwear\",\"x\":" + std::to_string(x) +
        ",\"y\":" + std::to_string(y) + ",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) +
        ",\"score\":0.9}]}";
    ReplayFile::FormatLine(t, text, line);
    out << line;
    t += spacings[i % 3];
  }
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(JumpingBoxReplay, PlaysAThousandFramesWithEveryMarkAtANumber) {
  for (const bool arcade : {false, true}) {
    SCOPED_TRACE(arcade ? "arcade" : "level 0");
    test::TempDir tmp{"juggle-jumping-box"};
    ASSERT_FALSE(tmp.Path().empty());
    WriteJumpingBoxReplay(tmp.Path() / "jump.replay");
    Options options;
    options.headless = true;
    options.seed = 1;
    options.dataDir = (tmp.Path() / "data").string();
    options.vision = "replay:" + (tmp.Path() / "jump.replay").string();
    options.frames = 1000;
    options.arcade = arcade;
    Debug::SetEcho(false);
    GameSession session(options, true);
    ASSERT_TRUE(session.Start()) << session.error();
    RunReport report(options, true);
    int shownFrames = 0;
    for (int frame = 0; frame < 1000 && !report.Finished(); ++frame) {
      session.Frame();
      report.AfterFrame();
      VisionCtrl* vision = VisionCtrl::Instance();
      if (!vision) continue;
      for (auto* list : {&vision->_LeftFootPool, &vision->_RightFootPool})
        for (auto& mark : *list) {
          if (!mark || !mark->gameObject().activeInHierarchy()) continue;
          ++shownFrames;
          ASSERT_TRUE(Finite(mark->transform().position())) << "frame " << frame;
          ASSERT_TRUE(Finite(mark->transform().localScale())) << "frame " << frame;
          ASSERT_GT(mark->transform().localScale().x, 0.f) << "frame " << frame;
        }
    }
    Debug::SetEcho(true);
    EXPECT_GT(shownFrames, 300) << "the box is a foot: its mark is shown";
    EXPECT_EQ(report.ExitCode(), 0);
  }
}

}  // namespace
