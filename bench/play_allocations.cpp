// Heap allocations per frame of a running kick level played by the simulated player (30 000 frames after a
// warm-up). Last line: "allocations per frame: X (results: Y per result)".
//
// "play_allocations arcade": the same in the arcade mode, rounds restarted as they end, with the items of
// the mode appearing (and one more every second), a third ball put into play whenever fewer than three are
// up, and a bomb ball dropped every ten seconds (the player lets it fall; one that touches a foot ends the
// round with its explosions).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_session.h"
#include "core/game_manager.h"
#include "core/level_loader.h"
#include "modes/arcade_mode_level_manager.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/widgets/ui_button.h"
#include "support/alloc_counter.h"
#include "ui/ui_script.h"
#include "vision/native_manager.h"

using namespace juggle;

namespace {
struct ResultCounter {
  std::uint64_t results = 0;
  void On(const VisionResult&) { ++results; }
};
}  // namespace

int main(int argc, char** argv) {
  const bool arcade = argc > 1 && std::string(argv[1]) == "arcade";
  Options options;
  options.headless = true;
  options.skill = "human";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("juggle_play_alloc_" + std::to_string(::getpid()));
  options.dataDir = dir.string();
  options.level = 0;
  options.arcade = arcade;
  Debug::SetEcho(false);
  double perFrame = 0, perResult = 0;
  std::uint64_t frames = 30000, results = 0, allocations = 0;
  {
    GameSession session(options, true);
    if (!session.Start()) {
      std::fprintf(stderr, "play_allocations: %s\n", session.error().c_str());
      return 1;
    }
    ResultCounter counter;
    NativeManager::onJsonData().AddListener(&counter, &ResultCounter::On);
    // Warm-up: the level loads, vision starts, the round starts and every pool and buffer reaches its size.
    std::printf("play_allocations: warming up (1200 frames)\n");
    std::uint64_t frame = 0, rounds = 0, bombs = 0, mostBalls = 0, items = 0;
    auto keepArcade = [&] {
      ArcadeModeLevelManager* a = ArcadeModeLevelManager::Instance();
      if (!a) return;
      ++frame;
      if (a->IsTutorialShown()) {
        a->ReceiveItemTutorialEnd();
        return;
      }
      if (!ArcadeModeLevelManager::IsPlaying()) {
        if (UIButton* b = UIScript::Of(a->uiScript)->startButton.get();
            b && b->gameObject().activeInHierarchy()) {
          b->Click();
          ++rounds;
        }
        return;
      }
      if (LevelLoader::GetActiveBallCount() < 3) a->SpawnBallWithType(CommEnum::BallType::SOCCER);
      if (frame % 600 == 0) {
        a->SpawnBallWithType(CommEnum::BallType::BOMBBALL);
        ++bombs;
      }
      // Items come every second as well as on the mode's own timer, so that several of every kind are out at
      // once and each pooled copy has been shown.
      if (frame % 60 == 0) a->SpawnRandomItem();
      mostBalls = std::max<std::uint64_t>(mostBalls, static_cast<std::uint64_t>(a->m_ActiveBalls.size()));
      items = std::max<std::uint64_t>(items, static_cast<std::uint64_t>(a->field().items().size()));
    };
    auto keepPlaying = [&] {
      if (arcade) {
        keepArcade();
        return;
      }
      GameManager* gm = GameManager::Instance();
      if (!gm || !gm->uiScript) return;
      gm->currentLevel.targetKicks = 1000000;  // the level must keep running
      if (UIButton* b = UIScript::Of(gm->uiScript)->startButton.get();
          b && b->gameObject().activeInHierarchy())
        b->Click();
    };
    for (int i = 0; i < 1200; ++i) {
      session.Frame();
      if (i > 90) keepPlaying();
    }
    std::printf("play_allocations: measuring %llu frames\n", static_cast<unsigned long long>(frames));
    if (const char* trace = std::getenv("JUGGLE_TRACE_ALLOCATIONS"))
      bench::TraceAllocations(std::atoi(trace));
    const std::uint64_t before = bench::AllocationCount();
    const std::uint64_t resultsBefore = counter.results;
    std::uint64_t atHalf = 0;
    for (std::uint64_t i = 0; i < frames; ++i) {
      if (i == frames / 2) {
        atHalf = bench::AllocationCount();
        // JUGGLE_TRACE_ALLOCATIONS=N writes the call stacks of the next N allocations of the second half.
        if (const char* trace = std::getenv("JUGGLE_TRACE_ALLOCATIONS"))
          bench::TraceAllocations(std::atoi(trace));
      }
      session.Frame();
      keepPlaying();
      if ((i + 1) % 2500 == 0) std::printf("  %llu frames\n", static_cast<unsigned long long>(i + 1));
    }
    allocations = bench::AllocationCount() - before;
    // A pooled copy allocates its own buffers (routine slots, particles, body fixtures, label text) the first
    // time it is shown; once every copy has been out, nothing more is allocated.
    std::printf("allocations in the first half: %llu, in the second half: %llu\n",
                static_cast<unsigned long long>(atHalf - before),
                static_cast<unsigned long long>(bench::AllocationCount() - atHalf));
    if (arcade)
      std::printf(
          "arcade: %llu rounds started, %llu bombs dropped, at most %llu balls and %llu items at once\n",
          static_cast<unsigned long long>(rounds), static_cast<unsigned long long>(bombs),
          static_cast<unsigned long long>(mostBalls), static_cast<unsigned long long>(items));
    results = counter.results - resultsBefore;
    NativeManager::onJsonData().RemoveListener(&counter, &ResultCounter::On);
  }
  std::filesystem::remove_all(dir);
  perFrame = static_cast<double>(allocations) / static_cast<double>(frames);
  perResult = results ? static_cast<double>(allocations) / static_cast<double>(results) : 0;
  std::printf("results: %llu in %llu frames\n", static_cast<unsigned long long>(results),
              static_cast<unsigned long long>(frames));
  std::printf("allocations per frame: %.3f (results: %.2f per result)\n", perFrame, perResult);
  return 0;
}
