#include "app/game_app.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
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
#include "platform/engine/main_loop.h"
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
  auto session = std::make_unique<GameSession>(options, headless);
  if (!session->Start()) {
    std::fprintf(stderr, "juggle: %s\n", session->error().c_str());
    // In a window the player may not see the terminal: the reason is shown on the screen as well.
    if (!headless && !ShowErrorWindow("The game cannot start", session->error()))
      std::fprintf(stderr, "juggle: (the message could not be shown in a window either)\n");
    return 2;
  }
  if (!options.screenshot.empty() && options.screenshotFrame)
    session->render().RequestScreenshot(options.screenshot, *options.screenshotFrame);

  // Everything a run keeps between frames; the main loop owns it (a browser calls each frame back).
  struct Run {
    Run(const Options& o, bool h, std::unique_ptr<GameSession> s, std::optional<InputScript> sc)
        : options(o),
          headless(h),
          session(std::move(s)),
          script(std::move(sc)),
          report(std::make_unique<RunReport>(o, h)) {}
    Options options;  // a copy: in a browser the frames outlive RunMain
    bool headless;
    std::unique_ptr<GameSession> session;
    std::optional<InputScript> script;
    std::unique_ptr<RunReport> report;
    std::optional<UiStateFile> uiState;
    FrameStats stats;
    std::chrono::steady_clock::time_point startTime;
    std::chrono::steady_clock::time_point last;
    std::uint64_t limit = 0;
    std::uint64_t frames = 0;
    double firstFrameMs = 0;
  };
  auto run = std::make_shared<Run>(options, headless, std::move(session), std::move(script));
  run->report->SetCamera(run->session->camera());
  if (!options.uiState.empty()) run->uiState.emplace(options.uiState);
  run->startTime = std::chrono::steady_clock::now();
  // A headless run of the game plays until its levels are done; other headless runs stop after 600 frames.
  // A scripted run plays until its last step.
  run->limit = options.frames.value_or(
      headless && run->session->startScene() != "Game" && !run->script ? 600 : UINT64_MAX);
  run->last = run->startTime;

  MainLoop loop;
  loop.frame = [run]() {
    Run& r = *run;
    Engine& engine = r.session->engine();
    if (!(r.frames < r.limit && !engine.QuitRequested() && !r.report->Finished() && g_StopSignal == 0))
      return false;
    const auto t0 = std::chrono::steady_clock::now();
    // Headless runs advance a fixed step as fast as they can; a window follows the clock (vsync paces it).
    double step = engine.options().frameStep;
    if (!r.headless && r.frames > 0) step = std::chrono::duration<double>(t0 - r.last).count();
    r.last = t0;
    if (!r.options.screenshot.empty() && !r.options.screenshotFrame && r.frames + 1 == r.limit)
      r.session->render().RequestScreenshot(r.options.screenshot, 0);
    r.session->Frame(step);
    // The first frame is on the screen once its present returns (before any wait for the next frame).
    if (r.frames == 0)
      r.firstFrameMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_MainStart).count();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.stats.Add(took);
    // A window whose display does not pace the frames keeps to the game's target frame rate (a browser
    // calls each frame at the display's refresh itself).
    if (!r.headless && !HostPacesFrames())
      if (const double wait = Application::FrameWaitSeconds(took, r.session->render().displayPaced());
          wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    ++r.frames;
    r.report->AfterFrame();
    if (r.uiState) r.uiState->AfterFrame();
    if (r.script) {
      r.script->AfterFrame(&r.session->render());
      if (r.script->finished()) return false;
    }
    return true;
  };
  loop.finish = [run]() {
    Run& r = *run;
    const Options& options = r.options;
    const auto& script = r.script;
    const std::uint64_t frames = r.frames;
    Engine& engine = r.session->engine();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.startTime).count();
    if (r.uiState) r.uiState->AfterFrame(true);  // the last frame, however fast the run went
    const int signal = g_StopSignal;
    if (signal != 0)
      std::printf("stopped by %s after %llu frames; the settings are flushed\n",
                  signal == SIGINT   ? "SIGINT"
                  : signal == SIGHUP ? "SIGHUP"
                                     : "SIGTERM",
                  static_cast<unsigned long long>(frames));
    r.report->PrintEnd();
    std::printf(
        "frames: %llu, simulated: %.2f s, wall: %.3f s (%.0fx real time), frame time p50: %.3f ms, p99: %.3f "
        "ms; "
        "first frame %.1f ms after main\n",
        static_cast<unsigned long long>(frames), Time::time(), wall, wall > 0 ? Time::time() / wall : 0.0,
        r.stats.Quantile(0.5) * 1000, r.stats.Quantile(0.99) * 1000, r.firstFrameMs);
    std::fflush(stdout);
    int status = r.report->ExitCode();
    if (signal != 0) {
      status = 128 + signal;
    } else if (script && script->exitCode() != 0) {
      status = script->exitCode();
    } else if (script && !script->reachedEnd()) {
      std::fprintf(stderr, "juggle: the input script did not reach its end (%s)\n",
                   engine.QuitRequested() ? "the game quit first" : "the frame limit came first");
      status = 1;
    } else if (!options.screenshot.empty() && r.session->render().screenshotsWritten() == 0) {
      std::fprintf(stderr, "juggle: the screenshot '%s' was not written (see the error above)\n",
                   options.screenshot.c_str());
      status = 1;
    } else if (const std::uint64_t failed = r.session->render().screenshotsFailed(); failed > 0) {
      std::fprintf(stderr, "juggle: %llu screenshot(s) could not be written (see the error above)\n",
                   static_cast<unsigned long long>(failed));
      status = 1;
    }
    if (!r.session->FinishRecording()) {
      std::fprintf(stderr,
                   "juggle: the vision results were not all recorded into '%s' (see the error above)\n",
                   options.recordVision.c_str());
      if (signal == 0 && status == 0) status = 1;
    }
    // In the order a desktop run always ended: the report, then the session, which closes the stored
    // settings and the event log, so the run ends with its saves on disk.
    r.uiState.reset();
    r.report.reset();
    r.session.reset();
    return status;
  };
  return RunMainLoop(std::move(loop), headless);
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
