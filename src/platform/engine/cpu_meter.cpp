/*
 * Compares process CPU time with monotonic wall time and renews the percentage at most once a
 * second.
 */
#include "platform/engine/cpu_meter.h"

#include <ctime>

namespace juggle {
namespace {

std::int64_t Nanoseconds(clockid_t clock) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return 0;
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

float CpuMeter::Sample() {
  const std::int64_t wall = Nanoseconds(CLOCK_MONOTONIC);
  const std::int64_t cpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  // The first call only sets the baseline.
  if (m_WallNs < 0) {
    m_WallNs = wall;
    m_CpuNs = cpu;
    return m_Percent;
  }
  const std::int64_t elapsed = wall - m_WallNs;
  // An early call leaves the baseline alone, so short intervals add up.
  if (elapsed < 1000000000LL) return m_Percent;
  // 1.5 s of CPU time in 1 s gives 150.
  m_Percent = static_cast<float>(static_cast<double>(cpu - m_CpuNs) * 100.0 / static_cast<double>(elapsed));
  m_WallNs = wall;
  m_CpuNs = cpu;
  return m_Percent;
}

}  // namespace juggle
