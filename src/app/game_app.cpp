#include "app/game_app.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/data_folder.h"
#include "app/detect_tool.h"
#include "app/frame_stats.h"
#include "app/game_session.h"
#include "app/input_script.h"
#include "app/run_report.h"
#include "app/ui_state_file.h"
#include "platform/engine/engine.h"
#include "platform/render/render_system.h"
#include "plugins/vision_backends.h"

namespace juggle {
namespace {
// When main began, for the start-up figure of the summary.
std::chrono::steady_clock::time_point g_MainStart = std::chrono::steady_clock::now();

volatile std::sig_atomic_t g_StopSignal = 0;

void OnStopSignal(int signal) { g_StopSignal = signal; }

}  // namespace

void InstallSignalHandling() {
  // Past a file-size limit a write fails with EFBIG, which the writers report, instead of killing the game.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl+C, a polite kill and a closed terminal (SIGHUP) end the run at the end of the frame: settings
  // flushed, the summary printed.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESETHAND;  // a second signal ends the game at once
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

int StopSignal() { return static_cast<int>(g_StopSignal); }

int RunGame(const Options& options) {
  const bool headless = options.headless || !DisplayAvailable();
  if (!options.headless && headless)
    std::fprintf(stderr,
                 "juggle: no display found (DISPLAY and WAYLAND_DISPLAY are unset): running headless\n");
  if (const DataFolderSearch shipped = FindShippedData(); !shipped.ok()) {
    std::fprintf(stderr, "juggle: %s\n", shipped.Describe().c_str());
    return 2;
  }
  std::optional<InputScript> script;
  if (!options.inputScript.empty()) {
    std::string error;
    script = InputScript::Load(options.inputScript, error);
    if (!script) {
      std::fprintf(stderr, "juggle: %s\n", error.c_str());
      return 2;
    }
  }
  GameSession session(options, headless);
  if (!session.Start()) {
    std::fprintf(stderr, "juggle: %s\n", session.error().c_str());
    // In a window the player may not see the terminal: the reason is shown on the screen as well.
    if (!headless && !ShowErrorWindow("The game cannot start", session.error()))
      std::fprintf(stderr, "juggle: (the message could not be shown in a window either)\n");
    return 2;
  }
  if (!options.screenshot.empty() && options.screenshotFrame)
    session.render().RequestScreenshot(options.screenshot, *options.screenshotFrame);

  RunReport report(options, headless);
  report.SetCamera(session.camera());
  std::optional<UiStateFile> uiState;
  if (!options.uiState.empty()) uiState.emplace(options.uiState);
  FrameStats stats;
  const auto startTime = std::chrono::steady_clock::now();
  // A headless run of the game plays until its levels are done; other headless runs stop after 600 frames.
  // A scripted run plays until its last step.
  const std::uint64_t limit =
      options.frames.value_or(headless && session.startScene() != "Game" && !script ? 600 : UINT64_MAX);
  std::uint64_t frames = 0;
  double firstFrameMs = 0;
  auto last = startTime;
  Engine& engine = session.engine();
  while (frames < limit && !engine.QuitRequested() && !report.Finished() && g_StopSignal == 0) {
    const auto t0 = std::chrono::steady_clock::now();
    // Headless runs advance a fixed step as fast as they can; a window follows the clock (vsync paces it).
    double step = engine.options().frameStep;
    if (!headless && frames > 0) step = std::chrono::duration<double>(t0 - last).count();
    last = t0;
    if (!options.screenshot.empty() && !options.screenshotFrame && frames + 1 == limit)
      session.render().RequestScreenshot(options.screenshot, 0);
    session.Frame(step);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    stats.Add(took);
    // A window whose display does not pace the frames keeps to the game's target frame rate.
    if (!headless)
      if (const double wait = Application::FrameWaitSeconds(took, session.render().displayPaced()); wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    ++frames;
    if (frames == 1)
      firstFrameMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_MainStart).count();
    report.AfterFrame();
    if (uiState) uiState->AfterFrame();
    if (script) {
      script->AfterFrame(&session.render());
      if (script->finished()) break;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
  if (uiState) uiState->AfterFrame(true);  // the last frame, however fast the run went
  const int signal = g_StopSignal;
  if (signal != 0)
    std::printf("stopped by %s after %llu frames; the settings are flushed\n",
                signal == SIGINT   ? "SIGINT"
                : signal == SIGHUP ? "SIGHUP"
                                   : "SIGTERM",
                static_cast<unsigned long long>(frames));
  report.PrintEnd();
  std::printf(
      "frames: %llu, simulated: %.2f s, wall: %.3f s (%.0fx real time), frame time p50: %.3f ms, p99: %.3f "
      "ms; "
      "first frame %.1f ms after main\n",
      static_cast<unsigned long long>(frames), Time::time(), wall, wall > 0 ? Time::time() / wall : 0.0,
      stats.Quantile(0.5) * 1000, stats.Quantile(0.99) * 1000, firstFrameMs);
  std::fflush(stdout);
  if (signal != 0) return 128 + signal;
  if (script && script->exitCode() != 0) return script->exitCode();
  if (script && !script->reachedEnd()) {
    std::fprintf(stderr, "juggle: the input script did not reach its end (%s)\n",
                 engine.QuitRequested() ? "the game quit first" : "the frame limit came first");
    return 1;
  }
  if (!options.screenshot.empty() && session.render().screenshotsWritten() == 0) {
    std::fprintf(stderr, "juggle: the screenshot '%s' was not written (see the error above)\n",
                 options.screenshot.c_str());
    return 1;
  }
  if (const std::uint64_t failed = session.render().screenshotsFailed(); failed > 0) {
    std::fprintf(stderr, "juggle: %llu screenshot(s) could not be written (see the error above)\n",
                 static_cast<unsigned long long>(failed));
    return 1;
  }
  if (!session.FinishRecording()) {
    std::fprintf(stderr, "juggle: the vision results were not all recorded into '%s' (see the error above)\n",
                 options.recordVision.c_str());
    return 1;
  }
  return report.ExitCode();
}

int RunMain(int argc, char** argv) {
  g_MainStart = std::chrono::steady_clock::now();
  InstallSignalHandling();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (IsDetectCommand(args)) return RunDetect({args.begin() + 1, args.end()});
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
