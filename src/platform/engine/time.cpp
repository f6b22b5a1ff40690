/*
 * Holds the one clock state behind the Time getters, writable through Current, and turns frame
 * lengths into whole fixed steps.
 */
#include "platform/engine/time.h"
#include "platform/engine/hot_code.h"

#include <algorithm>
#include <cmath>

namespace juggle {
namespace {
Time::State g_State;
}

Time::State& Time::Current() { return g_State; }
void Time::Reset() { g_State = State{}; }

JUGGLE_HOT_CODE double Time::time() { return g_State.time; }
// Inside a fixed step this returns the fixed length, so the same hook code works in both.
float Time::deltaTime() { return g_State.inFixedStep ? g_State.fixedDeltaTime : g_State.deltaTime; }
JUGGLE_HOT_CODE double Time::unscaledTime() { return g_State.unscaledTime; }
float Time::unscaledDeltaTime() { return g_State.unscaledDeltaTime; }
JUGGLE_HOT_CODE float Time::timeScale() { return g_State.timeScale; }
void Time::SetTimeScale(float scale) { g_State.timeScale = scale < 0 ? 0 : scale; }
JUGGLE_HOT_CODE std::uint64_t Time::frameCount() { return g_State.frameCount; }
float Time::fixedDeltaTime() { return g_State.fixedDeltaTime; }
double Time::fixedTime() { return g_State.fixedTime; }
bool Time::InFixedStep() { return g_State.inFixedStep; }

int FixedStepClock::Advance(double frameSeconds, double timeScale) {
  double frame = std::clamp(frameSeconds, 0.0, m_MaxFrame);
  m_Accumulator += frame * std::max(0.0, timeScale);
  int steps = 0;
  // A small tolerance keeps 60 frames of 1/60 s from drifting into 59 steps through rounding.
  while (m_Accumulator + 1e-9 >= m_Step && steps < m_MaxSteps) {
    m_Accumulator -= m_Step;
    ++steps;
  }
  // At the step limit, whole steps still owed are dropped and the fraction kept. With the
  // defaults, 0.24 s is 14.4 steps: 8 run, 6 are dropped and 0.4 stays.
  if (steps == m_MaxSteps && m_Accumulator > m_Step) m_Accumulator = std::fmod(m_Accumulator, m_Step);
  // The tolerance can take a step slightly early, leaving a tiny negative remainder.
  if (m_Accumulator < 0) m_Accumulator = 0;
  return steps;
}

}  // namespace juggle
