// Cost of the foot trackers in the per-frame path: one predict + update (a detection) and one predict (a
// displayed frame), on the fixed-size filter, and a check that neither touches the heap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "support/alloc_counter.h"
#include "vision/kalman_box_tracker.h"
#include "vision/sort_smoothing.h"

namespace {

// Shared machines are noisy: with --benchmark_repetitions the fastest run is the figure to read.
double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

using juggle::KalmanBoxTracker;
using juggle::Rect;
using juggle::KalmanHelpers::KalmanHelper;

// A foot that sways left and right by a few pixels, as detections do.
Rect SwayingBox(int i) {
  const float dx = static_cast<float>((i * 7) % 13) - 6.f;
  return Rect{300.f + dx, 1200.f, 120.f, 240.f};
}

void BM_TrackerPredictUpdate(benchmark::State& state) {
  KalmanBoxTracker tracker{SwayingBox(0)};
  juggle::BoxKalmanFilter::MeasurementVector z[16];
  for (int i = 0; i < 16; ++i) z[i] = KalmanHelper::RectToMatrix(SwayingBox(i));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tracker.Predict(1.0 / 60));
    tracker.Update(z[i++ & 15]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TrackerPredictUpdate)->ComputeStatistics("min", Fastest);

void BM_TrackerPredict(benchmark::State& state) {
  KalmanBoxTracker tracker{SwayingBox(0)};
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tracker.Predict(1.0 / 60));
    benchmark::ClobberMemory();
    // Start over now and then so the covariance of a foot that is never seen again stays in range.
    if (++n == 4096) {
      state.PauseTiming();
      tracker.Init(SwayingBox(0));
      n = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TrackerPredict)->ComputeStatistics("min", Fastest);

// What the controller does per detection of a slot (SORTSmoothing.Update: predict + update) and per
// displayed frame (Predict + ToVisionData).
void BM_SmoothingDetectionAndFrame(benchmark::State& state) {
  juggle::SORTSmoothing smoothing;
  smoothing.InitTracker(SwayingBox(0));
  juggle::VisionData detection;
  int i = 0;
  for (auto _ : state) {
    detection.rect = SwayingBox(i++);
    smoothing.Update(detection, 0);
    if (auto prediction = smoothing.Predict(0, 1.0 / 60))
      benchmark::DoNotOptimize(prediction->ToVisionData());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SmoothingDetectionAndFrame)->ComputeStatistics("min", Fastest);

// Counts heap allocations over many detections and frames once the two trackers exist.
void ReportAllocations() {
  constexpr int kSteps = 100000;
  juggle::SORTSmoothing smoothing;
  const std::uint64_t beforeCreate = juggle::bench::AllocationCount();
  smoothing.InitTracker(SwayingBox(0));
  smoothing.InitTracker(SwayingBox(5));
  const std::uint64_t afterCreate = juggle::bench::AllocationCount();

  juggle::VisionData detection;
  float checksum = 0;
  const std::uint64_t before = juggle::bench::AllocationCount();
  for (int i = 0; i < kSteps; ++i) {
    for (int k = 0; k < 2; ++k) {
      detection.rect = SwayingBox(i + k);
      if (i % 3 == 0) smoothing.Update(detection, k);
      if (auto prediction = smoothing.Predict(k, 1.0 / 60)) checksum += prediction->ToVisionData().rect.x;
    }
  }
  const std::uint64_t after = juggle::bench::AllocationCount();
  std::printf(
      "heap allocations: %llu creating 2 trackers (room reserved up front), %llu over %d frames of "
      "2 trackers with an update every 3rd frame (checksum %.1f)\n",
      static_cast<unsigned long long>(afterCreate - beforeCreate),
      static_cast<unsigned long long>(after - before), kSteps, static_cast<double>(checksum));
}

}  // namespace

int main(int argc, char** argv) {
  ReportAllocations();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
