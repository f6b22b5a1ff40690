/*
 * Measures latency in two steps: a result that moved the marks leaves its capture time pending,
 * and the next present turns it into one sample and clears it. Durations are taken on the steady
 * clock, while the time windows of the queries use the game's unscaled time stored with each
 * entry. The queries therefore scan the filled part of a ring without caring about its order.
 */
#include "vision/vision_latency.h"

#include <algorithm>
#include <chrono>

#include "platform/engine/time.h"
#include "vision/result_path.h"

namespace juggle {
namespace {

struct Sample {
  double at = 0;
  double seconds = 0;
};

// The counts stop at kCapacity while the next positions wrap round, so entries 0 to count - 1 are
// valid, but not in time order once a ring has wrapped.
struct State {
  std::array<Sample, VisionLatency::kCapacity> samples{};
  std::size_t sampleCount = 0, sampleNext = 0;
  std::uint64_t taken = 0;
  double last = 0;
  std::array<double, VisionLatency::kCapacity> results{};
  std::size_t resultCount = 0, resultNext = 0;
  double movedCaptureAt = -1;  // a result that moved the marks (its capture, steady clock), not yet shown
  std::array<double, VisionLatency::kCapacity> scratch{};
};

JUGGLE_RESULT_PATH State& S() {
  static State s;
  return s;
}

}  // namespace

JUGGLE_RESULT_PATH void VisionLatency::ResultArrived(bool moved, double captureClock) {
  State& s = S();
  s.results[s.resultNext] = Time::unscaledTime();
  s.resultNext = (s.resultNext + 1) % kCapacity;
  s.resultCount = std::min(s.resultCount + 1, kCapacity);
  // Two results before one present: the marks show the newer one, so the sample is the newer one's.
  if (moved && captureClock > 0) s.movedCaptureAt = captureClock;
}

bool VisionLatency::FramePresented(double* closed) {
  State& s = S();
  if (s.movedCaptureAt < 0) return false;
  const double clock =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // A capture stamp later than the present counts as 0, not as a negative latency.
  const double seconds = std::max(0.0, clock - s.movedCaptureAt);
  s.samples[s.sampleNext] = Sample{Time::unscaledTime(), seconds};
  s.sampleNext = (s.sampleNext + 1) % kCapacity;
  s.sampleCount = std::min(s.sampleCount + 1, kCapacity);
  s.movedCaptureAt = -1;
  ++s.taken;
  s.last = seconds;
  if (closed) *closed = seconds;
  return true;
}

double VisionLatency::Quantile(double q, double windowSeconds) {
  State& s = S();
  const double since = Time::unscaledTime() - windowSeconds;
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.sampleCount; ++i)
    if (s.samples[i].at >= since) s.scratch[n++] = s.samples[i].seconds;
  if (n == 0) return 0;
  // Rounds to the nearest rank: with 10 samples, q = 0.95 gives 8.55 + 0.5, cut to index 9, the
  // largest. The sorting works on the scratch copy because it reorders what it is given.
  const auto k = static_cast<std::size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(n - 1) + 0.5);
  std::nth_element(s.scratch.begin(), s.scratch.begin() + static_cast<std::ptrdiff_t>(k),
                   s.scratch.begin() + static_cast<std::ptrdiff_t>(n));
  return s.scratch[k];
}

std::uint64_t VisionLatency::SamplesTaken() { return S().taken; }
double VisionLatency::LastSample() { return S().last; }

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
  // The window's start is left out: at 10.0 s, results at 9.0, 9.5 and 10.0 count as 2 in a
  // one-second window, not 3.
  for (std::size_t i = 0; i < s.resultCount; ++i) n += s.results[i] > since ? 1 : 0;
  // Early in a run the window reaches back before the first result: divide by the time actually covered.
  const double covered = std::min(windowSeconds, now);
  return covered > 0 ? n / covered : 0;
}

// The old entries stay in the rings, but with the counts at 0 no query reads them.
void VisionLatency::Reset() {
  State& s = S();
  s.sampleCount = s.sampleNext = 0;
  s.resultCount = s.resultNext = 0;
  s.movedCaptureAt = -1;
  s.taken = 0;
  s.last = 0;
}

}  // namespace juggle
