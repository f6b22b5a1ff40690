/*
 * Turns CPU clock readings into a percentage of one core over a window of wall time. CountedNs
 * gives a running total; Sample compares it with the total at the window's start and then opens
 * the next window. Untracking a thread or ending a call moves its time into m_DoneNs, so the total
 * does not drop when they go.
 */
#include "platform/engine/cpu_meter.h"

namespace juggle {
namespace {

// -1 when the clock cannot be read (a thread that has ended).
std::int64_t Nanoseconds(clockid_t clock) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return -1;
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

CpuMeter::CpuMeter(Scope scope, double windowSeconds)
    : m_Scope(scope), m_WindowNs(static_cast<std::int64_t>(windowSeconds * 1e9)) {}

std::int64_t CpuMeter::CountedNs() {
  if (m_Scope == Scope::Process) return Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  std::int64_t ns = m_DoneNs;
  for (Tracked& t : m_Threads) {
    if (!t.used) continue;
    const std::int64_t now = Nanoseconds(t.clock);
    // When the clock can't be read, the last reading stands, so the thread's share stays in the
    // total.
    if (now >= 0) t.lastNs = now;
    ns += t.lastNs - t.startNs;
  }
  // A call in progress counts up to now.
  if (m_CallStartNs >= 0) {
    const std::int64_t now = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    if (now >= 0) ns += now - m_CallStartNs;
  }
  return ns;
}

float CpuMeter::Sample() {
  const std::int64_t wall = Nanoseconds(CLOCK_MONOTONIC);
  const std::int64_t cpu = CountedNs();
  if (wall < 0 || cpu < 0) return m_Percent;
  // The first call only sets the baseline.
  if (m_WallNs < 0) {
    m_WallNs = wall;
    m_CpuNs = cpu;
    return m_Percent;
  }
  const std::int64_t elapsed = wall - m_WallNs;
  if (elapsed < m_WindowNs || elapsed <= 0) return m_Percent;
  // 1.5 s of CPU time over 1.0 s of wall time gives 150.
  m_Percent = static_cast<float>(static_cast<double>(cpu - m_CpuNs) * 100.0 / static_cast<double>(elapsed));
  m_WallNs = wall;
  m_CpuNs = cpu;
  return m_Percent;
}

bool CpuMeter::TrackThread(pthread_t thread) {
  if (m_Scope != Scope::Own) return false;
  clockid_t clock{};
#ifdef __EMSCRIPTEN__
  // The browser build starts no threads of its own, and has no clock per thread.
  (void)thread;
  (void)clock;
  return false;
#else
  if (pthread_getcpuclockid(thread, &clock) != 0) return false;
#endif
  for (Tracked& t : m_Threads) {
    if (t.used) continue;
    const std::int64_t now = Nanoseconds(clock);
    if (now < 0) return false;
    // Both readings start at the present value, so CPU time used before tracking is left out.
    t = Tracked{thread, clock, now, now, true};
    return true;
  }
  return false;
}

void CpuMeter::UntrackThread(pthread_t thread) {
  for (Tracked& t : m_Threads) {
    if (!t.used || !pthread_equal(t.thread, thread)) continue;
    const std::int64_t now = Nanoseconds(t.clock);
    m_DoneNs += (now >= 0 ? now : t.lastNs) - t.startNs;
    t.used = false;
  }
}

void CpuMeter::BeginCall() {
  // A second BeginCall before EndCall keeps the first start.
  if (m_Scope == Scope::Own && m_CallStartNs < 0) m_CallStartNs = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

void CpuMeter::EndCall() {
  if (m_CallStartNs < 0) return;
  const std::int64_t now = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
  if (now >= 0) m_DoneNs += now - m_CallStartNs;
  m_CallStartNs = -1;
}

}  // namespace juggle
