// Frame overhead of the engine per 1000 behaviours: ns per hook call for frame hooks, physics-step hooks and
// routines resumed each frame.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"

using namespace juggle;

namespace {

struct Empty : Behaviour {
  int n = 0;
  void Update() override { ++n; }
  void FixedUpdate() override { ++n; }
};

struct WithRoutine : Behaviour {
  void Start() override { StartCoroutine("DoingTick", DoingTick()); }
  Routine DoingTick() {
    for (;;) co_await NextFrame{};
  }
};

template <typename T>
void RunFrames(benchmark::State& state) {
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) CreateGameObject("b").AddComponent<T>();
  engine.RunFrames(10);
  for (auto _ : state) engine.Frame(1.0 / 60);
  // Per frame: one Update and one FixedUpdate (or one routine resume) per behaviour.
  state.counters["ns per behaviour"] =
      benchmark::Counter(static_cast<double>(count),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameHooks(benchmark::State& state) { RunFrames<Empty>(state); }
void BM_Routines(benchmark::State& state) { RunFrames<WithRoutine>(state); }

}  // namespace

BENCHMARK(BM_FrameHooks)->Arg(1000);
BENCHMARK(BM_Routines)->Arg(1000);
BENCHMARK_MAIN();
