// How a kick feels across the things a player cannot see: the expert simulated player (the same foot motion
// every time) juggles one ball for each of results at 30 and 60 a second, display at 30, 60 and 144 frames a
// second and windows from 270 x 480 to 1440 x 2560. Prints, per case, the apex of the ball's flights (in view
// heights from the bottom of the view, as the run summary's "flights:" line: p50, p90, the share over the
// top) and the kick cycle, then the spread of the apex medians: the same foot motion should give the same
// kick everywhere (goal: every case within 10 % of the middle of the range).
// Usage: kick_feel [--seconds N] [--seed N] [--skill NAME]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/flight_log.h"
#include "app/game_session.h"
#include "core/ball_script.h"
#include "core/game_manager.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/widgets/ui_button.h"
#include "ui/ui_script.h"

using namespace juggle;

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct Figures {
  int kicks = 0;
  int drops = 0;
  int flights = 0;
  double apex = 0, apex90 = 0, overTop = 0, cycle = 0;
};

Figures Play(const std::string& skill, int resultRate, int fps, int width, int height, double seconds,
             std::uint64_t seed) {
  Options options;
  options.headless = true;
  options.skill = skill + "@" + std::to_string(resultRate);
  options.fps = fps;
  options.width = width;
  options.height = height;
  options.seed = seed;
  options.level = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("juggle_kick_feel_" + std::to_string(::getpid()));
  options.dataDir = dir.string();
  Figures f;
  std::vector<double> kickTimes;
  FlightLog flights;
  {
    GameSession session(options, true);
    if (!session.Start()) {
      std::fprintf(stderr, "kick_feel: %s\n", session.error().c_str());
      return f;
    }
    bool started = false;
    double startTime = 0;
    int lastKicks = 0;
    bool wasShown = false;
    while (true) {
      session.Frame();
      GameManager* gm = GameManager::Instance();
      if (!gm || !gm->uiScript) continue;
      UIButton* start = UIScript::Of(gm->uiScript)->startButton.get();
      if (!started) {
        if (Time::time() < 1.0 || !start || !start->gameObject().activeInHierarchy()) continue;
        gm->currentLevel.targetKicks = 1000000;
        start->Click();
        started = true;
        startTime = Time::time();
        continue;
      }
      if (Time::time() - startTime > seconds) break;
      flights.Watch();
      BallScript* ball = gm->activeBall.get();
      const bool shown = ball && ball->IsShown();
      if (shown && gm->GetKicks() > lastKicks) kickTimes.push_back(Time::time());
      if (gm->GetKicks() < lastKicks) ++f.drops;
      lastKicks = gm->GetKicks();
      f.kicks = std::max(f.kicks, lastKicks);
      // A lost ball: press RETRY as a player would.
      if (start && start->gameObject().activeInHierarchy() && wasShown && !shown) {
        ++f.drops;
        start->Click();
      }
      wasShown = shown;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::vector<double> gaps;
  for (std::size_t i = 1; i < kickTimes.size(); ++i) gaps.push_back(kickTimes[i] - kickTimes[i - 1]);
  f.flights = static_cast<int>(flights.Flights());
  f.apex = flights.ApexQuantile(0.5);
  f.apex90 = flights.ApexQuantile(0.9);
  f.overTop = flights.OverTheTopShare();
  f.cycle = Median(gaps);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 120;
  std::uint64_t seed = 1;
  std::string skill = "expert";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed"))
      seed = std::stoull(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--skill"))
      skill = argv[i + 1];
  }
  Debug::SetEcho(false);
  std::printf("kick_feel: %s player, %.0f s of juggling per case, seed %llu\n", skill.c_str(), seconds,
              static_cast<unsigned long long>(seed));
  double lo = 1e9, hi = 0;
  int failed = 0;
  for (int results : {30, 60})
    for (int fps : {30, 60, 144})
      for (auto [w, h] :
           {std::pair{270, 480}, std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1440, 2560}}) {
        // Each case in a process of its own, so that nothing one game leaves behind reaches the next.
        Figures f;
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
          close(pipeFds[0]);
          const Figures mine = Play(skill, results, fps, w, h, seconds, seed);
          const ssize_t n = write(pipeFds[1], &mine, sizeof(mine));
          _exit(n == static_cast<ssize_t>(sizeof(mine)) ? 0 : 1);
        }
        close(pipeFds[1]);
        if (read(pipeFds[0], &f, sizeof(f)) != static_cast<ssize_t>(sizeof(f))) {
          std::fprintf(stderr, "kick_feel: the case did not report its figures\n");
          ++failed;
        }
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        std::printf(
            "results %2d/s, display %3d/s, window %4dx%-4d: apex p50 %.3f, p90 %.3f, over the top %4.1f%%, "
            "flights %3d, kick cycle p50 %.2f s, kicks %d, drops %d\n",
            results, fps, w, h, f.apex, f.apex90, f.overTop * 100, f.flights, f.cycle, f.kicks, f.drops);
        std::fflush(stdout);
        lo = std::min(lo, f.apex);
        hi = std::max(hi, f.apex);
      }
  const double middle = 0.5 * (lo + hi);
  std::printf("apex p50 over the cases: min %.3f, max %.3f, max/min %.2f, spread +-%.1f %% around %.3f%s\n",
              lo, hi, lo > 0 ? hi / lo : 0.0, middle > 0 ? 100.0 * (hi - lo) / (hi + lo) : 0.0, middle,
              failed ? " (some cases failed: see above)" : "");
  return failed ? 1 : 0;
}
