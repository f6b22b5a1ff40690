#include "vision/timer.h"

#include <cmath>

#include "platform/engine/time.h"
#include "vision/result_path.h"

namespace juggle {

void Timer::StartTimer() {
  if (samples > warmUpSamples) startTime = static_cast<float>(Time::time());
}

JUGGLE_RESULT_PATH void Timer::EndTimer() {
  if (samples > warmUpSamples) {
    endTime = static_cast<float>(Time::time());
    time = endTime - startTime;
    // n results were timed before this one, so the first timed result is the mean by itself.
    const float n = static_cast<float>(samples - warmUpSamples - 1);
    avgTime = (time + avgTime * n) / (n + 1);
  }
  ++samples;
}

float Timer::GetAvgTime() const { return std::trunc(avgTime * 1000.f); }

void Timer::Reset() {
  avgTime = 0;
  samples = 0;
}

}  // namespace juggle
