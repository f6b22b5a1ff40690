#pragma once
// How long a camera picture takes to reach the screen as a foot mark: from the moment the camera took it (the
// camera's own steady-clock stamp, carried with the frame and its result; for a drawn scene, when the vision
// camera captured it) to just after the present of the first frame whose marks were placed from its result,
// on the same steady clock. The controller notes that a result moved its trackers; whoever runs the frame
// closes the sample after the present (FramePresented). The developer screen and the run summary read the
// same samples.
//
// The samples are kept with the game's unscaled time at which they were closed, so that "the last N seconds"
// means the same in a headless run (which runs faster than real time) and in a window.
//
// The last kCapacity samples and result arrivals are kept in fixed rings (nothing is allocated per frame).
// Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>

namespace juggle {

class VisionLatency {
 public:
  static constexpr std::size_t kCapacity = 1024;

  // A result reached the controller (usable or not); moved tells whether it updated a tracker. captureClock
  // is the steady-clock seconds at which its picture was taken (0: not known, no sample).
  static void ResultArrived(bool moved, double captureClock);
  // The frame has been presented: closes the sample of a result that moved the marks in it. Returns that
  // sample in seconds through `closed` when there was one.
  static bool FramePresented(double* closed = nullptr);

  // The q-quantile (0..1) of the samples of the last windowSeconds, in seconds; 0 without samples.
  static double Quantile(double q, double windowSeconds);
  // Samples taken since the start (or the last Reset), and the latest one in seconds (0 before the first).
  static std::uint64_t SamplesTaken();
  static double LastSample();
  // Samples taken in the last windowSeconds.
  static int SampleCount(double windowSeconds);
  // Results that arrived in the last windowSeconds, per second.
  static double ResultsPerSecond(double windowSeconds);
  static void Reset();
};

}  // namespace juggle
