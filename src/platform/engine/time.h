#pragma once
// Game time. Scaled time advances by the frame step times the time scale; time scale 0 freezes scaled time
// and the physics step. The fixed physics step is 1/60 s, driven by FixedStepClock.
#include <algorithm>
#include <cstdint>

namespace juggle {

class Time {
 public:
  static double time();      // scaled seconds since start
  static float deltaTime();  // scaled frame step (the fixed step inside physics-step hooks)
  static double unscaledTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static std::uint64_t frameCount();
  static float fixedDeltaTime();
  static double fixedTime();
  static bool InFixedStep();

  // Used by the engine's main loop.
  struct State {
    double time = 0, unscaledTime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1, fixedDeltaTime = 1.f / 60.f;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
  };
  static State& Current();
  static void Reset();
};

// Turns frame times into a whole number of fixed steps. The clock is given from outside so it can be tested.
// A frame longer than maxFrame is clamped (after a stall the game slows down instead of spiralling), and at
// most maxSteps are run in one frame; what is left over waits for the next frame.
class FixedStepClock {
 public:
  explicit FixedStepClock(double step = 1.0 / 60.0, double maxFrame = 0.25, int maxSteps = 8)
      : m_Step(step), m_MaxFrame(maxFrame), m_MaxSteps(maxSteps) {}

  // Adds a frame of unscaled length frameSeconds at the given time scale; returns the steps to run now.
  int Advance(double frameSeconds, double timeScale);
  double Step() const { return m_Step; }
  // The longest frame that is counted in full: the clamp, or the most steps one frame may run if that is
  // less. The engine clamps a frame to it once, for the game clock and the steps alike.
  double MaxFrame() const { return std::min(m_MaxFrame, m_Step * m_MaxSteps); }
  double Accumulated() const { return m_Accumulator; }
  // Fraction of a step left in the accumulator (for interpolation).
  double Alpha() const { return m_Accumulator / m_Step; }
  void Reset() { m_Accumulator = 0; }

 private:
  double m_Step, m_MaxFrame;
  int m_MaxSteps;
  double m_Accumulator = 0;
};

}  // namespace juggle
