// The processor-use meter: the whole process, or only what its owner counts as its own (threads it tracks,
// and its calls on the calling thread).
#include "platform/engine/cpu_meter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace juggle {
namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Spin(std::chrono::milliseconds how_long) {
  const auto start = Clock::now();
  volatile double sink = 0;
  while (Clock::now() - start < how_long) sink = sink + 1;
}

// A thread that spins until told to stop and reports the CPU time it used.
struct Spinner {
  std::atomic<bool> stop{false};
  std::atomic<double> used{0};
  std::thread thread{[this] {
    const double t0 = ThreadCpuSeconds();
    while (!stop.load()) Spin(std::chrono::milliseconds(1));
    used = ThreadCpuSeconds() - t0;
  }};
  double Stop() {
    stop = true;
    thread.join();
    return used.load();
  }
};

TEST(CpuMeter, TheOwnFigureCountsTrackedThreadsAndNotTheRestOfTheProcess) {
  CpuMeter own(CpuMeter::Scope::Own, 0.3);
  CpuMeter process(CpuMeter::Scope::Process, 0.3);
  Spinner tracked, other;
  ASSERT_TRUE(own.TrackThread(tracked.thread.native_handle()));
  own.Sample();
  process.Sample();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  const float ownPercent = own.Sample(), processPercent = process.Sample();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  own.UntrackThread(tracked.thread.native_handle());
  const double trackedShare = tracked.Stop() * 100 / wall, otherShare = other.Stop() * 100 / wall;
  // The spinners ran a little before and after the window: the shares are upper bounds, nearly reached.
  EXPECT_NEAR(ownPercent, trackedShare, 15.0);
  EXPECT_GT(processPercent, ownPercent + otherShare / 2) << "the process figure counts the other thread too";
  EXPECT_FALSE(CpuMeter().TrackThread(pthread_self())) << "the process meter tracks nothing";
}

TEST(CpuMeter, TheOwnFigureCountsCallsOnTheCallingThread) {
  CpuMeter own(CpuMeter::Scope::Own, 0.2);
  own.Sample();
  const double t0 = ThreadCpuSeconds();
  const auto start = Clock::now();
  own.BeginCall();
  Spin(std::chrono::milliseconds(120));
  own.EndCall();
  const double inCall = ThreadCpuSeconds() - t0;
  Spin(std::chrono::milliseconds(120));  // not the owner's
  const float percent = own.Sample();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_NEAR(percent, inCall * 100 / wall, 10.0);
  EXPECT_LT(percent, 75.f);
}

}  // namespace
}  // namespace juggle
