// The expert simulated player juggles one ball in a kick level whose goal cannot be reached. Prints the kicks
// before the first drop and the median time between kicks (goals: >= 500 kicks; 0.8 - 1.4 s between kicks).
// Usage: juggle_endurance [--skill expert|human] [--seed N] [--max-kicks N]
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
#include "platform/widgets/ui_button.h"
#include "ui/ui_script.h"

using namespace juggle;

int main(int argc, char** argv) {
  Options options;
  options.headless = true;
  options.skill = "expert";
  int maxKicks = 600;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--skill"))
      options.skill = argv[i + 1];
    else if (!std::strcmp(argv[i], "--seed"))
      options.seed = std::stoull(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--max-kicks"))
      maxKicks = std::stoi(argv[i + 1]);
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("juggle_endurance_" + std::to_string(::getpid()));
  options.dataDir = dir.string();
  options.level = 0;
  Debug::SetEcho(false);
  std::printf("juggle_endurance: %s player, seed %llu, stopping at the first drop or %d kicks\n",
              options.skill.c_str(), static_cast<unsigned long long>(options.seed), maxKicks);
  int kicks = 0;
  std::vector<double> kickTimes;
  std::vector<double> apexes;  // highest world y of each flight (the view's top edge is y = 1)
  bool dropped = false;
  {
    GameSession session(options, true);
    if (!session.Start()) {
      std::fprintf(stderr, "juggle_endurance: %s\n", session.error().c_str());
      return 1;
    }
    bool started = false;
    int lastKicks = 0;
    float lastY = 0;
    bool rising = false;
    for (std::uint64_t frame = 0; frame < 60ull * 60 * 30 && !dropped && kicks < maxKicks; ++frame) {
      session.Frame();
      GameManager* gm = GameManager::Instance();
      if (!gm || !gm->uiScript) continue;
      if (!started) {
        // A goal that cannot be reached, then the start button.
        if (frame < 60) continue;
        gm->currentLevel.targetKicks = 1000000;
        UIScript::Of(gm->uiScript)->startButton->Click();
        started = true;
        continue;
      }
      if (BallScript* ball = gm->activeBall.get(); ball && ball->IsShown()) {
        const float y = ball->GetWorldPosition().y;
        if (rising && y < lastY) apexes.push_back(lastY);
        rising = y > lastY;
        lastY = y;
      }
      if (gm->GetKicks() > kicks) kicks = gm->GetKicks();  // the count goes back to 0 when the ball is lost
      if (kicks > lastKicks) {
        kickTimes.push_back(Time::time());
        lastKicks = kicks;
        if (kicks % 100 == 0) std::printf("  %d kicks at %.0f s of game time\n", kicks, Time::time());
      }
      // The HUD shows the start button again (as RETRY) when the ball is lost.
      if (UIButton* b = UIScript::Of(gm->uiScript)->startButton.get();
          b && b->gameObject().activeInHierarchy() && frame > 120)
        dropped = true;
    }
  }
  std::filesystem::remove_all(dir);
  std::vector<double> gaps;
  for (std::size_t i = 1; i < kickTimes.size(); ++i) gaps.push_back(kickTimes[i] - kickTimes[i - 1]);
  double median = 0;
  if (!gaps.empty()) {
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    median = gaps[gaps.size() / 2];
  }
  std::printf("kicks before the first drop: %d%s\n", kicks, dropped ? "" : " (no drop; stopped)");
  if (!apexes.empty()) {
    std::sort(apexes.begin(), apexes.end());
    auto q = [&](double f) {
      return apexes[static_cast<std::size_t>(f * static_cast<double>(apexes.size() - 1))];
    };
    std::printf("ball apex (world y; the view's top is 1.0): p10 %.2f, p50 %.2f, p90 %.2f\n", q(0.1), q(0.5),
                q(0.9));
  }
  std::printf("median time between kicks: %.2f s\n", median);
  return 0;
}
