// Heap allocations per frame of a running kick level played by the simulated player (10 000 frames after a
// warm-up). Last line: "allocations per frame: X (results: Y per result)".
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/game_session.h"
#include "core/game_manager.h"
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
  void On(const std::string&) { ++results; }
};
}  // namespace

int main() {
  Options options;
  options.headless = true;
  options.skill = "human";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("juggle_play_alloc_" + std::to_string(::getpid()));
  options.dataDir = dir.string();
  options.level = 0;
  Debug::SetEcho(false);
  double perFrame = 0, perResult = 0;
  std::uint64_t frames = 10000, results = 0, allocations = 0;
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
    auto keepPlaying = [&] {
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
    const std::uint64_t before = bench::AllocationCount();
    const std::uint64_t resultsBefore = counter.results;
    for (std::uint64_t i = 0; i < frames; ++i) {
      session.Frame();
      keepPlaying();
      if ((i + 1) % 2500 == 0) std::printf("  %llu frames\n", static_cast<unsigned long long>(i + 1));
    }
    allocations = bench::AllocationCount() - before;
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
