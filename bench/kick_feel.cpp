// How a kick feels across the things a player cannot see: the expert simulated player (the same foot motion
// every time) juggles one ball for each of results at 30 and 60 a second, display at 60 and 144 frames a
// second and windows of 540 x 960 and 1080 x 1920. Prints, per case, the ball's launch speed (just after each
// kick) and the apex of its flights (world y; the view spans -1..1), then the spread of the apex medians:
// the same foot motion should give the same kick everywhere (goal: max / min at most 1.2).
// Usage: kick_feel [--seconds N] [--seed N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
  double launch = 0, apex = 0, cycle = 0;
};

Figures Play(int resultRate, int fps, int width, int height, double seconds, std::uint64_t seed) {
  Options options;
  options.headless = true;
  options.skill = "expert@" + std::to_string(resultRate);
  options.fps = fps;
  options.width = width;
  options.height = height;
  options.seed = seed;
  options.level = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("juggle_kick_feel_" + std::to_string(::getpid()) + "_" +
                                                std::to_string(resultRate) + "_" + std::to_string(fps));
  options.dataDir = dir.string();
  Figures f;
  std::vector<double> launches, apexes, kickTimes;
  {
    GameSession session(options, true);
    if (!session.Start()) {
      std::fprintf(stderr, "kick_feel: %s\n", session.error().c_str());
      return f;
    }
    bool started = false;
    double startTime = 0;
    int lastKicks = 0;
    float lastY = 0;
    bool rising = false;
    bool wasShown = false;
    double kickStep = 0;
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
      BallScript* ball = gm->activeBall.get();
      const bool shown = ball && ball->IsShown();
      if (shown) {
        // The body moves only on physics steps: frames between them see the same height.
        const float y = ball->GetWorldPosition().y;
        if (y != lastY) {
          if (rising && y < lastY && gm->GetKicks() > 0) apexes.push_back(lastY);
          rising = y > lastY;
          lastY = y;
        }
        if (gm->GetKicks() > lastKicks) {
          // The kick's force acts in the physics step after the touch: read the speed after that step.
          launches.push_back(0);
          kickTimes.push_back(Time::time());
          kickStep = Time::fixedTime();
        } else if (!launches.empty() && launches.back() == 0 && ball->rb2D && Time::fixedTime() > kickStep) {
          launches.back() = ball->rb2D->velocity().Length();
        }
      }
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
  std::erase(launches, 0.0);
  std::vector<double> gaps;
  for (std::size_t i = 1; i < kickTimes.size(); ++i) gaps.push_back(kickTimes[i] - kickTimes[i - 1]);
  f.launch = Median(launches);
  f.apex = Median(apexes);
  f.cycle = Median(gaps);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 40;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed"))
      seed = std::stoull(argv[i + 1]);
  }
  Debug::SetEcho(false);
  std::printf("kick_feel: expert player, %.0f s of juggling per case, seed %llu\n", seconds,
              static_cast<unsigned long long>(seed));
  double lo = 1e9, hi = 0, slo = 1e9, shi = 0;
  for (int results : {30, 60})
    for (int fps : {60, 144})
      for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        // Each case in a process of its own, so that nothing one game leaves behind reaches the next.
        Figures f;
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
          close(pipeFds[0]);
          const Figures mine = Play(results, fps, w, h, seconds, seed);
          const ssize_t n = write(pipeFds[1], &mine, sizeof(mine));
          _exit(n == static_cast<ssize_t>(sizeof(mine)) ? 0 : 1);
        }
        close(pipeFds[1]);
        if (read(pipeFds[0], &f, sizeof(f)) != static_cast<ssize_t>(sizeof(f)))
          std::fprintf(stderr, "kick_feel: the case did not report its figures\n");
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        std::printf(
            "results %2d/s, display %3d/s, window %4dx%-4d: launch speed p50 %.2f units/s, apex p50 %.2f, "
            "kick cycle p50 %.2f s, kicks %d, drops %d\n",
            results, fps, w, h, f.launch, f.apex, f.cycle, f.kicks, f.drops);
        std::fflush(stdout);
        lo = std::min(lo, f.apex);
        hi = std::max(hi, f.apex);
        slo = std::min(slo, f.launch);
        shi = std::max(shi, f.launch);
      }
  std::printf("launch speed p50 max/min: %.2f\n", slo > 0 ? shi / slo : 0.0);
  std::printf("kick apex p50 max/min: %.2f\n", lo > 0 ? hi / lo : 0.0);
  return 0;
}
