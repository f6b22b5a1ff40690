// The allocation counter as a library to preload into any program of ours (the game in a window):
//
//   JUGGLE_TRACE_AFTER_MS=8000 JUGGLE_TRACE_ALLOCATIONS=500
//   LD_PRELOAD=build/bench/libjuggle_alloc_preload.so build/juggle ...
//
// counts every heap call of the process; after JUGGLE_TRACE_AFTER_MS milliseconds it writes the call stacks
// of the next JUGGLE_TRACE_ALLOCATIONS calls to stderr, and at exit one line with the calls per second
// since then ("alloc_preload: N heap calls in S s after the mark (R a second)").
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "alloc_counter.h"

namespace {
std::atomic<std::uint64_t> g_AtMark{0};
std::atomic<bool> g_Marked{false};
std::chrono::steady_clock::time_point g_MarkTime;

struct Preload {
  Preload() {
    const char* after = std::getenv("JUGGLE_TRACE_AFTER_MS");
    if (!after) return;
    const int ms = std::atoi(after);
    const char* count = std::getenv("JUGGLE_TRACE_ALLOCATIONS");
    const int n = count ? std::atoi(count) : 0;
    std::thread([ms, n] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      g_MarkTime = std::chrono::steady_clock::now();
      g_AtMark = juggle::bench::AllocationCount();
      g_Marked = true;
      char line[96];
      const int len =
          std::snprintf(line, sizeof line, "alloc_preload: mark after %d ms, tracing %d calls\n", ms, n);
      if (write(2, line, static_cast<std::size_t>(len)) < 0) {
      }
      juggle::bench::TraceAllocations(n);
    }).detach();
  }
  ~Preload() {
    if (!g_Marked) return;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_MarkTime).count();
    const std::uint64_t calls = juggle::bench::AllocationCount() - g_AtMark;
    std::fprintf(stderr, "alloc_preload: %llu heap calls in %.1f s after the mark (%.1f a second)\n",
                 static_cast<unsigned long long>(calls), s, s > 0 ? static_cast<double>(calls) / s : 0.0);
  }
} g_Preload;
}  // namespace
