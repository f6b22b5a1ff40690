#include "app/game_app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/frame_stats.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/services/analytics.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/player_prefs.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace juggle {
namespace {

bool DisplayAvailable() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The game's shipped data folder: $JUGGLE_STREAMING_DIR, else data/streaming next to the build folder.
std::string StreamingDir() {
  if (const char* env = std::getenv("JUGGLE_STREAMING_DIR"); env && *env) return env;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0) {
    exe[n] = '\0';
    std::filesystem::path p = std::filesystem::path(exe).parent_path();
    for (int up = 0; up < 3 && !p.empty(); ++up, p = p.parent_path())
      if (std::filesystem::is_directory(p / "data" / "streaming")) return (p / "data" / "streaming").string();
  }
  return "data/streaming";
}

}  // namespace

int RunGame(const Options& options) {
  const bool headless = options.headless || !DisplayAvailable();
  EngineOptions eo;
  eo.headless = headless;
  eo.seed = options.seed;
  std::optional<std::filesystem::path> overrideDir;
  if (!options.dataDir.empty()) overrideDir = options.dataDir;
  const std::filesystem::path dataDir = ResolveDataDir(overrideDir);
  eo.dataDir = dataDir.string();
  eo.streamingDir = StreamingDir();
  PlayerPrefs::Open(dataDir);
  Analytics::Open(dataDir);
  auto enginePtr = std::make_unique<Engine>(eo);
  Engine& engine = *enginePtr;
  SceneManager::AddToBuild("Empty", [](Scene&) { CreateGameObject("Main Camera"); });
  SceneManager::LoadScene(options.scene.empty() ? "Empty" : options.scene);

  FrameStats stats;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t limit = options.frames.value_or(headless ? 600 : UINT64_MAX);
  std::uint64_t frames = 0;
  while (frames < limit && !engine.QuitRequested()) {
    auto t0 = std::chrono::steady_clock::now();
    engine.Frame(eo.frameStep);
    stats.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames: %llu, simulated: %.2f s, wall: %.3f s, frame time p50: %.3f ms, p99: %.3f ms\n",
              static_cast<unsigned long long>(frames), Time::time(), wall, stats.Quantile(0.5) * 1000,
              stats.Quantile(0.99) * 1000);
  // Objects may store settings when they are destroyed (the settings screen does): the engine goes first.
  enginePtr.reset();
  PlayerPrefs::Save();
  Analytics::Close();
  PlayerPrefs::Close();
  return 0;
}

int RunMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "juggle: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  return RunGame(*options);
}

}  // namespace juggle
