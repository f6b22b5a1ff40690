#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/random.h"

using namespace juggle;

namespace {

TEST(FixedStepClock, TurnsFramesIntoSteps) {
  struct Case {
    double frame, scale;
    int expected;
  };
  // One clock per row, each starting empty.
  for (Case c : {Case{1.0 / 60, 1, 1}, Case{1.0 / 30, 1, 2}, Case{1.0 / 120, 1, 0}, Case{1.0 / 60, 0, 0},
                 Case{10.0, 1, 8} /* clamped */, Case{1.0 / 30, 0.5, 1}}) {
    FixedStepClock clock(1.0 / 60, 0.25, 8);
    EXPECT_EQ(clock.Advance(c.frame, c.scale), c.expected) << c.frame << " x " << c.scale;
  }
  FixedStepClock clock;
  int steps = 0;
  for (int i = 0; i < 600; ++i) steps += clock.Advance(1.0 / 60, 1);
  EXPECT_EQ(steps, 600);  // no drift
  FixedStepClock half;
  EXPECT_EQ(half.Advance(1.0 / 120, 1), 0);
  // The first half step was kept, and this one completes it: 1/120 + 1/120 = 1/60.
  EXPECT_EQ(half.Advance(1.0 / 120, 1), 1);
  FixedStepClock stall(1.0 / 60, 0.25, 8);
  // 0.25 s holds 15 steps of 1/60 s, but the last constructor argument allows 8 per call.
  EXPECT_EQ(stall.Advance(0.25, 1), 8);
  EXPECT_LT(stall.Accumulated(), 1.0 / 60);  // what exceeds the step budget is dropped
}

TEST(EngineTime, TimeScaleZeroFreezesScaledTimeAndPhysicsSteps) {
  struct StepCounter : Behaviour {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  Engine engine;
  StepCounter& s = CreateGameObject("s").AddComponent<StepCounter>();
  engine.RunFrames(60);
  EXPECT_NEAR(Time::time(), 1.0, 1e-9);
  EXPECT_EQ(s.steps, 60);  // Start runs before the first frame's physics steps
  Time::SetTimeScale(0);
  engine.RunFrames(60);
  EXPECT_NEAR(Time::time(), 1.0, 1e-9);
  // Unscaled time counts both runs, 120 / 60 = 2 s, while scaled time stays at 1 s.
  EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-9);
  EXPECT_EQ(s.steps, 60);
  EXPECT_EQ(Time::frameCount(), 120u);
}

// One budget per frame: after a hitch the game clock and the physics clock still agree to within a step.
TEST(EngineTime, AHitchIsClampedOnceForTheGameAndThePhysicsClock) {
  for (double hitch : {0.3, 0.2, 2.0}) {
    SCOPED_TRACE(hitch);
    Engine engine;
    engine.RunFrames(10);
    engine.Frame(hitch);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
    EXPECT_LT(std::abs(Time::time() - Time::fixedTime()), 1.0 / 60);
    // The 10 + 30 ordinary frames make 40 / 60 s, and each hitch must add at least 0.15 s to that.
    EXPECT_GE(Time::time(), 40.0 / 60 + 0.15) << "the hitch still counts, up to the clamp";
  }
}

TEST(EngineRandom, SeededGeneratorRepeatsAndStaysInRange) {
  Random::InitState(42);
  float a = Random::Range(0.f, 1.f);
  int b = Random::Range(0, 10);
  Random::InitState(42);
  EXPECT_EQ(a, Random::Range(0.f, 1.f));
  EXPECT_EQ(b, Random::Range(0, 10));
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(3, 7);
    EXPECT_GE(v, 3);
    // The int overload leaves out its upper bound, while the float one may return it.
    EXPECT_LT(v, 7);
    float f = Random::Range(-2.f, 2.f);
    EXPECT_GE(f, -2.f);
    EXPECT_LE(f, 2.f);
  }
  // An empty int range gives its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace

namespace {

// An hour at 144 frames a second: the physics clock counts its steps exactly, with no drift from adding a
// float step, and keeps to the game clock within a step.
TEST(EngineTime, AnHourAt144HzKeepsThePhysicsClockExact) {
  struct StepCounter : Behaviour {
    std::int64_t steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  Engine engine;
  StepCounter& s = CreateGameObject("s").AddComponent<StepCounter>();
  for (int i = 0; i < 3600 * 144; ++i) engine.Frame(1.0 / 144);
  EXPECT_NEAR(Time::fixedTime(), static_cast<double>(s.steps) / 60.0, 1e-6);
  EXPECT_GE(Time::time() - Time::fixedTime(), -1e-6);
  EXPECT_LT(Time::time() - Time::fixedTime(), 1.0 / 60);
}

}  // namespace

namespace {

// The target frame rate paces a window only when the display does not: the wait fills the frame up to it.
TEST(EngineTime, TheTargetFrameRatePacesFramesTheDisplayDoesNot) {
  Engine engine;
  const int before = Application::targetFrameRate();
  Application::SetTargetFrameRate(60);
  EXPECT_NEAR(Application::FrameWaitSeconds(0.004, false), 1.0 / 60 - 0.004, 1e-12);
  EXPECT_EQ(Application::FrameWaitSeconds(0.004, true), 0.0);
  EXPECT_EQ(Application::FrameWaitSeconds(0.03, false), 0.0);
  Application::SetTargetFrameRate(0);
  EXPECT_EQ(Application::FrameWaitSeconds(0.004, false), 0.0);
  Application::SetTargetFrameRate(before);
}

}  // namespace
