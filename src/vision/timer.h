#pragma once
// Time from sending a frame to the plug-in to receiving its result, on the game clock, for the developer
// screen. The first results warm the plug-in up and are not timed.
#include <cstdint>

namespace juggle {

class Timer {
 public:
  float startTime = 0;
  float endTime = 0;
  float avgTime = 0;  // running mean of the timed results, seconds
  float time = 0;     // the last measured duration, seconds
  std::int32_t samples = 0;
  std::int32_t warmUpSamples = 15;

  // Notes the send time of a frame, once the warm-up is over.
  void StartTimer();
  // Called once per result: measures it once the warm-up is over, and counts it.
  void EndTimer();
  // The mean in whole milliseconds (cut toward zero).
  float GetAvgTime() const;
  // Forgets the mean and starts a new warm-up.
  void Reset();
};

}  // namespace juggle
