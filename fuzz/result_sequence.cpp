// Sequences of vision results played through the whole game: a replay of the results drives the vision
// bridge, the detection pool, the box trackers, the foot marks and the physics of a kick level (or the
// arcade) for many frames. Whatever the boxes do (tiny to huge, jumping, not numbers, at any spacing in time,
// mixed with result texts that are not results), nothing may abort, and every shown foot mark and every ball
// stays at a place and a size that are numbers.
//
// The input is a list of 8-byte records, one box each:
//   [0] time to the previous result, in 1/600 s (255: five seconds); 0 with bit 0 of [7] set: the same result
//   [1] x, [2] y (detection pixels, (b - 64) * 4), [3] w, [4] h (0.01 x 1.09^b: 0.01 to over a billion)
//   [5] score (b / 200), [6] unused but for the raw text, [7] how the box is written:
//       bit 0 joins the previous result, bit 1 a width of 0, bit 2 a negative height, bit 3 a width that is
//       not a number (1e999), bit 4 a raw text of the record's bytes instead of a box, bit 5 an empty result.
// The first byte's bit 0 picks the arcade instead of level 0.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_session.h"
#include "app/options.h"
#include "app/run_report.h"
#include "core/ball_script.h"
#include "core/game_manager.h"
#include "platform/engine/debug_log.h"
#include "plugins/replay_file.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_mark_ui.h"

namespace {

namespace fs = std::filesystem;
using namespace juggle;

std::string Number(double v) {
  if (std::isinf(v)) return v > 0 ? "1e999" : "-1e999";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g", v);
  return buffer;
}

// The replay text of the input, and whether it asks for the arcade.
std::string ReplayOf(const std::uint8_t* data, std::size_t size, bool& arcade, double& end) {
  arcade = size > 0 && (data[0] & 1);
  std::string out(ReplayFile::kHeader);
  std::string result, line;
  double t = 1.6;  // vision starts 1.5 s into a level
  auto flush = [&] {
    if (result.empty()) return;
    ReplayFile::FormatLine(t, result + "]}", line);
    out += line;
    result.clear();
  };
  for (std::size_t i = 1; i + 8 <= size && i < 1 + 8 * 2000; i += 8) {
    const std::uint8_t* r = data + i;
    const std::uint8_t how = r[7];
    if (!(how & 1) || result.empty()) {
      flush();
      t += r[0] == 255 ? 5.0 : r[0] / 600.0;
    }
    if (how & 0x20) {
      ReplayFile::FormatLine(t, "", line);
      out += line;
      continue;
    }
    if (how & 0x10) {
      flush();
      std::string raw(reinterpret_cast<const char*>(r), 8);
      for (char& c : raw)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
      ReplayFile::FormatLine(t, raw, line);
      out += line;
      continue;
    }
    double w = 0.01 * std::pow(1.09, r[3]), h = 0.01 * std::pow(1.09, r[4]);
    if (how & 2) w = 0;
    if (how & 4) h = -h;
    if (how & 8) w = INFINITY;
    result += result.empty() ? "{\"Recog\":[" : ",";
    result += "{\"Category\":\"Footwear\",\"ModelName\":\"Footwear\",\"x\":" + Number((r[1] - 64) * 4.0) +
              ",\"y\":" + Number((r[2] - 64) * 4.0) + ",\"w\":" + Number(w) + ",\"h\":" + Number(h) +
              ",\"score\":" + Number(r[5] / 200.0) + "}";
  }
  flush();
  end = t;
  return out;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckWorld() {
  if (VisionCtrl* vision = VisionCtrl::Instance()) {
    for (auto* list : {&vision->_LeftFootPool, &vision->_RightFootPool})
      for (auto& mark : *list) {
        if (!mark || !mark->gameObject().activeInHierarchy()) continue;
        const Vec3 scale = mark->transform().localScale();
        if (!Finite(mark->transform().position()) || !Finite(scale) || !(scale.x > 0) || !(scale.y > 0)) {
          std::fprintf(stderr, "a foot mark is at a place or size that is not a number\n");
          std::abort();
        }
        const Vec2 v = mark->GetVelocity();
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
          std::fprintf(stderr, "a foot mark moves at a speed that is not a number\n");
          std::abort();
        }
      }
  }
  if (GameManager* gm = GameManager::Instance())
    if (BallScript* ball = gm->activeBall.get(); ball && ball->IsShown()) {
      const Vec3 p = ball->GetWorldPosition();
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        std::fprintf(stderr, "the ball is at a place that is not a number\n");
        std::abort();
      }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  Debug::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool arcade = false;
  double end = 0;
  const std::string replay = ReplayOf(data, size, arcade, end);
  // Two seconds past the last result (the trackers run on without detections), at most 1500 frames.
  const int frames = static_cast<int>(std::min(1500.0, (end + 2) * 60));

  std::string pattern = (fs::temp_directory_path() / "juggle-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 0;
  const fs::path dir = pattern;
  {
    std::ofstream(dir / "run.replay", std::ios::binary) << replay;
    Options options;
    options.headless = true;
    options.seed = 1;
    options.dataDir = (dir / "data").string();
    options.vision = "replay:" + (dir / "run.replay").string();
    options.arcade = arcade;
    GameSession session(options, true);
    if (session.Start()) {
      RunReport report(options, true);
      for (int frame = 0; frame < frames && !report.Finished(); ++frame) {
        session.Frame();
        report.AfterFrame();
        CheckWorld();
      }
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
