// Heap allocations per frame of a running scene: 100 objects with frame hooks, physics-step hooks and
// routines waiting on WaitForSeconds and the next frame. Last line: "allocations per frame: X" (goal 0).
#include <cstdio>

#include "platform/engine/engine.h"
#include "support/alloc_counter.h"

using namespace juggle;

namespace {

struct Busy : Behaviour {
  int frames = 0, steps = 0, waits = 0, restarts = 0;
  void Start() override {
    StartCoroutine("DoingTick", DoingTick());
    StartCoroutine("DoingWait", DoingWait());
  }
  void Update() override {
    ++frames;
    // Restart a short routine now and then, as gameplay code does.
    if (frames % 30 == 0) {
      ++restarts;
      StartCoroutine("DoingShort", DoingShort());
    }
  }
  void FixedUpdate() override { ++steps; }
  Routine DoingTick() {
    for (;;) co_await NextFrame{};
  }
  Routine DoingWait() {
    for (;;) {
      co_await WaitForSeconds{0.25f};
      ++waits;
    }
  }
  Routine DoingShort() {
    co_await WaitForSeconds{0.1f};
    co_await NextFrame{};
  }
};

}  // namespace

int main() {
  Engine engine;
  for (int i = 0; i < 100; ++i) {
    GameObject& o = CreateGameObject("busy");
    o.AddComponent<Busy>();
  }
  std::printf("frame_allocations: warming up (600 frames)\n");
  engine.RunFrames(600);
  const int frames = 10000;
  std::printf("frame_allocations: measuring %d frames of 100 objects\n", frames);
  std::uint64_t before = bench::AllocationCount();
  for (int i = 0; i < frames; ++i) {
    engine.Frame(1.0 / 60);
    if ((i + 1) % 2500 == 0) std::printf("  %d frames\n", i + 1);
  }
  std::uint64_t allocations = bench::AllocationCount() - before;
  std::printf("allocations per frame: %g\n", static_cast<double>(allocations) / frames);
  return 0;
}
