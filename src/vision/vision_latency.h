#pragma once
// How long a camera frame takes to reach the screen as a foot mark: from its capture (after the scene camera
// rendered it) to the first displayed frame whose marks were placed from its result. The vision camera notes
// the capture, the controller notes that a result moved its trackers, and the camera closes the sample when
// the next frame has been rendered. Times are the game's unscaled clock, so a headless run measures whole
// frame steps and a window the real time between frames.
//
// The last kCapacity samples and result arrivals are kept in fixed rings (nothing is allocated per frame).
// Main thread only.
#include <array>
#include <cstddef>

namespace juggle {

class VisionLatency {
 public:
  static constexpr std::size_t kCapacity = 1024;

  // The vision camera captured a frame for the plug-in.
  static void FrameCaptured();
  // A result reached the controller (usable or not); moved tells whether it updated a tracker.
  static void ResultArrived(bool moved);
  // A frame has been rendered: closes the sample of a result that moved the marks in it.
  static void FrameShown();

  // The q-quantile (0..1) of the samples of the last windowSeconds, in seconds; 0 without samples.
  static double Quantile(double q, double windowSeconds);
  // Samples taken in the last windowSeconds.
  static int SampleCount(double windowSeconds);
  // Results that arrived in the last windowSeconds, per second.
  static double ResultsPerSecond(double windowSeconds);
  static void Reset();
};

}  // namespace juggle
