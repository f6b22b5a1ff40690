/*
 * Measures the delay by passing one capture time along: FrameCaptured stores it, ResultArrived
 * moves it to a second slot when the result moved a mark, and FrameShown turns that slot into a
 * sample and empties it. Both slots hold -1 while empty, so a call out of turn adds no sample.
 * Samples and result arrivals sit in two overwriting rings in one shared state, which the queries
 * scan for entries inside their time window.
 */
#include "vision/vision_latency.h"

#include <algorithm>

#include "platform/engine/time.h"

namespace juggle {
namespace {

struct Sample {
  double at = 0;
  double seconds = 0;
};

struct State {
  std::array<Sample, VisionLatency::kCapacity> samples{};
  std::size_t sampleCount = 0, sampleNext = 0;
  std::array<double, VisionLatency::kCapacity> results{};
  std::size_t resultCount = 0, resultNext = 0;
  double captureAt = -1;       // the frame with the plug-in
  double movedCaptureAt = -1;  // a result that moved the marks, waiting for its frame to be shown
  std::array<double, VisionLatency::kCapacity> scratch{};
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void VisionLatency::FrameCaptured() { S().captureAt = Time::unscaledTime(); }

void VisionLatency::ResultArrived(bool moved) {
  State& s = S();
  s.results[s.resultNext] = Time::unscaledTime();
  s.resultNext = (s.resultNext + 1) % kCapacity;
  s.resultCount = std::min(s.resultCount + 1, kCapacity);
  // A result that moved nothing, or came with no capture noted, leaves an earlier waiting time
  // alone, so that frame still gets its sample.
  if (moved && s.captureAt >= 0) s.movedCaptureAt = s.captureAt;
  s.captureAt = -1;
}

void VisionLatency::FrameShown() {
  State& s = S();
  if (s.movedCaptureAt < 0) return;
  const double now = Time::unscaledTime();
  s.samples[s.sampleNext] = Sample{now, now - s.movedCaptureAt};
  s.sampleNext = (s.sampleNext + 1) % kCapacity;
  s.sampleCount = std::min(s.sampleCount + 1, kCapacity);
  s.movedCaptureAt = -1;
}

double VisionLatency::Quantile(double q, double windowSeconds) {
  State& s = S();
  const double since = Time::unscaledTime() - windowSeconds;
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.sampleCount; ++i)
    if (s.samples[i].at >= since) s.scratch[n++] = s.samples[i].seconds;
  if (n == 0) return 0;
  // Nearest rank: with n = 5 and q = 0.9, 0.9 * 4 + 0.5 = 4.1 gives index 4, the largest. Clamping
  // q keeps k below n.
  const auto k = static_cast<std::size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(n - 1) + 0.5);
  std::nth_element(s.scratch.begin(), s.scratch.begin() + static_cast<std::ptrdiff_t>(k),
                   s.scratch.begin() + static_cast<std::ptrdiff_t>(n));
  return s.scratch[k];
}

int VisionLatency::SampleCount(double windowSeconds) {
  const State& s = S();
  const double since = Time::unscaledTime() - windowSeconds;
  int n = 0;
  for (std::size_t i = 0; i < s.sampleCount; ++i) n += s.samples[i].at >= since ? 1 : 0;
  return n;
}

double VisionLatency::ResultsPerSecond(double windowSeconds) {
  if (windowSeconds <= 0) return 0;
  const State& s = S();
  const double now = Time::unscaledTime();
  const double since = now - windowSeconds;
  int n = 0;
  for (std::size_t i = 0; i < s.resultCount; ++i) n += s.results[i] > since ? 1 : 0;
  // Early in a run the window reaches back before the first result: divide by the time actually covered.
  const double covered = std::min(windowSeconds, now);
  return covered > 0 ? n / covered : 0;
}

// The old ring entries stay in memory; zero counts hide them from the queries.
void VisionLatency::Reset() {
  State& s = S();
  s.sampleCount = s.sampleNext = 0;
  s.resultCount = s.resultNext = 0;
  s.captureAt = s.movedCaptureAt = -1;
}

}  // namespace juggle
