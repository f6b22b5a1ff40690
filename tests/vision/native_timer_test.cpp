/*
 * Checks the timer that averages how long a frame takes to be answered, by moving the shared
 * engine clock by hand around StartTimer and EndTimer.
 */
#include <gtest/gtest.h>

#include "platform/engine/time.h"
#include "vision/timer.h"

using namespace juggle;

namespace {

// One frame sent at `start` whose result comes back `seconds` later.
void Measure(Timer& t, double start, double seconds) {
  Time::Current().time = start;
  t.StartTimer();
  Time::Current().time = start + seconds;
  t.EndTimer();
}

TEST(NativeTimer, WarmUpResultsAreNotTimedAndTheSeventeenthIsTheFirstMean) {
  Time::Reset();
  Timer t;
  // Half a second is ten times the first timed result, so a warm-up value leaking into the mean
  // would show at once.
  for (int i = 0; i < 16; ++i) Measure(t, i, 0.5);
  EXPECT_EQ(t.samples, 16);
  EXPECT_EQ(t.GetAvgTime(), 0.f);
  EXPECT_EQ(t.avgTime, 0.f);

  // The first timed result is the mean by itself, the next ones average in.
  Measure(t, 100, 0.050);
  EXPECT_NEAR(t.time, 0.050f, 1e-5);
  EXPECT_NEAR(t.avgTime, 0.050f, 1e-5);
  EXPECT_EQ(t.GetAvgTime(), 50.f);
  Measure(t, 200, 0.030);
  // (0.050 + 0.030) / 2 = 0.040, and with 0.070 added the next mean is 0.150 / 3 = 0.050.
  EXPECT_NEAR(t.avgTime, 0.040f, 1e-5);
  Measure(t, 300, 0.070);
  EXPECT_NEAR(t.avgTime, 0.050f, 1e-5);
  EXPECT_EQ(t.samples, 19);
  Time::Reset();
}

TEST(NativeTimer, AverageIsReportedInWholeMillisecondsCutTowardZero) {
  Timer t;
  // 0.0337 s is 33.7 ms and reads 33, where rounding would give 34; 0.0009 s reads 0.
  for (auto [avg, ms] :
       {std::pair{0.0337f, 33.f}, {0.0f, 0.f}, {0.0009f, 0.f}, {0.1f, 100.f}, {1.2349f, 1234.f}}) {
    t.avgTime = avg;
    EXPECT_EQ(t.GetAvgTime(), ms) << avg;
  }
}

TEST(NativeTimer, ResetStartsANewWarmUp) {
  Time::Reset();
  Timer t;
  // 16 results are warm-up and 4 are timed, which is enough for a mean above 0.
  for (int i = 0; i < 20; ++i) Measure(t, i, 0.02);
  EXPECT_GT(t.GetAvgTime(), 0.f);
  t.Reset();
  EXPECT_EQ(t.samples, 0);
  EXPECT_EQ(t.GetAvgTime(), 0.f);
  for (int i = 0; i < 16; ++i) Measure(t, i, 0.02);
  EXPECT_EQ(t.GetAvgTime(), 0.f);
  Time::Reset();
}

}  // namespace
