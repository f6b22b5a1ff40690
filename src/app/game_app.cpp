#include "app/game_app.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/frame_stats.h"
#include "app/run_report.h"
#include "platform/audio/audio_system.h"
#include "platform/bridge/bridge.h"
#include "platform/camera/synthetic_picture.h"
#include "platform/camera/webcam_picture.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/screen.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_system.h"
#include "platform/services/analytics.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/player_prefs.h"
#include "plugins/play_view.h"
#include "plugins/result_recorder.h"
#include "plugins/sim_feet.h"
#include "plugins/sim_player_system.h"
#include "plugins/vision_backends.h"
#include "scenes/play_view_impl.h"
#include "scenes/scenes.h"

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

std::string StartScene(const Options& options) {
  if (!options.scene.empty()) return options.scene;
  if (options.demo == "physics") return "PhysicsDemo";
  return "Game";
}

std::string VisionChoice(const Options& options, bool headless) {
  if (!options.vision.empty()) {
    if (options.vision == "autoplay") return "autoplay:" + options.skill;
    return options.vision;
  }
  return headless ? "autoplay:" + options.skill : "pointer";
}

}  // namespace

int RunGame(const Options& options) {
  const bool headless = options.headless || !DisplayAvailable();
  if (!options.headless && headless)
    std::fprintf(stderr, "juggle: no display found (DISPLAY and WAYLAND_DISPLAY are unset): running headless\n");
  if (headless) setenv("ALSOFT_DRIVERS", "null", 0);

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
  RenderOptions ro;
  ro.fullscreen = options.fullscreen;
  ro.forceHeadless = headless;
  ro.screenshotFolder = eo.dataDir;
  RenderSystem& render = engine.AddSystem(std::make_unique<RenderSystem>(ro));
  engine.AddSystem(std::make_unique<BridgeSystem>());
  engine.AddSystem(std::make_unique<SimPlayerSystem>());
  engine.AddSystem(std::make_unique<PhysicsSystem>());
  AudioOptions ao;
  ao.silent = headless;
  engine.AddSystem(std::make_unique<AudioSystem>(ao));

  // The camera picture: a webcam when asked for, else the synthetic floor with the simulated shoes.
  std::unique_ptr<IBackgroundSource> picture;
  SyntheticPicture* synthetic = nullptr;
  if (options.camera >= 0) {
    if (auto cam = WebcamPicture::Open(options.camera)) picture = std::move(cam);
    else std::fprintf(stderr, "juggle: camera %d could not be opened; showing the synthetic picture\n", options.camera);
  }
  if (!picture) {
    auto s = std::make_unique<SyntheticPicture>(Screen::width(), Screen::height());
    synthetic = s.get();
    picture = std::move(s);
  }
  render.SetBackgroundSource(picture.get());
  SimFeet::SetPicture(synthetic);
  ScenePlayView playView;
  PlayView::Set(&playView);

  const std::string vision = VisionChoice(options, headless);
  if (!VisionBackends::Select(vision)) {
    std::fprintf(stderr, "juggle: the vision back end '%s' cannot start (see the error above)\n", vision.c_str());
    return 2;
  }
  ResultRecorder recorder;
  if (!options.recordVision.empty()) {
    if (!recorder.Open(options.recordVision)) return 2;
    recorder.Attach();
  }

  RegisterScenes();
  if (options.level) SetStoredLevel(*options.level);
  const std::string start = StartScene(options);
  if (!SceneManager::LoadScene(start)) {
    std::fprintf(stderr, "juggle: the scene '%s' is not built into the game (known: ", start.c_str());
    for (const std::string& n : SceneManager::BuildNames()) std::fprintf(stderr, "%s ", n.c_str());
    std::fprintf(stderr, ")\n");
    return 2;
  }
  if (!options.screenshot.empty() && options.screenshotFrame)
    render.RequestScreenshot(options.screenshot, *options.screenshotFrame);

  RunReport report(options, headless);
  FrameStats stats;
  const auto startTime = std::chrono::steady_clock::now();
  const std::uint64_t limit = options.frames.value_or(headless && start != "Game" ? 600 : UINT64_MAX);
  std::uint64_t frames = 0;
  auto last = std::chrono::steady_clock::now();
  while (frames < limit && !engine.QuitRequested() && !report.Finished()) {
    auto t0 = std::chrono::steady_clock::now();
    // Headless runs advance a fixed step as fast as they can; a window follows the clock (vsync paces it).
    double step = eo.frameStep;
    if (!headless) step = std::chrono::duration<double>(t0 - last).count();
    last = t0;
    if (!headless && frames == 0) step = eo.frameStep;
    engine.Frame(step);
    stats.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
    report.AfterFrame();
    if (!options.screenshot.empty() && !options.screenshotFrame && frames + 1 == limit)
      render.RequestScreenshot(options.screenshot, 0);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
  report.PrintEnd();
  std::printf("frames: %llu, simulated: %.2f s, wall: %.3f s, frame time p50: %.3f ms, p99: %.3f ms\n",
              static_cast<unsigned long long>(frames), Time::time(), wall, stats.Quantile(0.5) * 1000,
              stats.Quantile(0.99) * 1000);

  recorder.Detach();
  PlayView::Set(nullptr);
  SimFeet::SetPicture(nullptr);
  // Objects may store settings when they are destroyed (the settings screen does): the engine goes first.
  enginePtr.reset();
  picture.reset();
  PlayerPrefs::Save();
  Analytics::Close();
  PlayerPrefs::Close();
  return report.ExitCode();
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
    std::fputs("Vision back ends:\n", stdout);
    for (const std::string& d : VisionBackends::Describe()) std::printf("  %s\n", d.c_str());
    return 0;
  }
  return RunGame(*options);
}

}  // namespace juggle
