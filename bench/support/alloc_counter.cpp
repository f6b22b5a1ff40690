/*
 * Replaces the global new and delete operators of the program it is linked into, so that
 * benchmarks can count heap allocations. The forms of new pass through two helpers, which add to
 * shared atomic totals before they ask the C library for memory. Deletes subtract nothing, so the
 * totals only grow and a caller measures a stretch of code by the difference of two readings.
 * Direct malloc calls are not seen.
 */
#include "alloc_counter.h"

#include <cstdio>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_Count{0};
std::atomic<std::uint64_t> g_Bytes{0};
std::atomic<int> g_Trace{0};
// Set while this thread writes a trace: an operator new call made by the tracing itself would
// otherwise enter Trace again and recurse.
thread_local bool t_InTrace = false;

// Writes the call stack of an allocation to stderr while tracing is on (for finding where one comes from).
void Trace(std::size_t size) {
  if (g_Trace.load(std::memory_order_relaxed) <= 0 || t_InTrace) return;
  t_InTrace = true;
  g_Trace.fetch_sub(1, std::memory_order_relaxed);
  void* frames[24];
  const int n = backtrace(frames, 24);
  char line[64];
  const int len = snprintf(line, sizeof line, "allocation of %zu bytes:\n", size);
  if (write(2, line, static_cast<std::size_t>(len)) < 0) {
  }
  // Writes straight to the descriptor, whereas backtrace_symbols would return a block from malloc.
  backtrace_symbols_fd(frames, n, 2);
  t_InTrace = false;
}

void* Allocate(std::size_t size) {
  g_Count.fetch_add(1, std::memory_order_relaxed);
  g_Bytes.fetch_add(size, std::memory_order_relaxed);
  Trace(size);
  // malloc(0) may return null, which would look like exhaustion here, so an empty request takes
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  g_Count.fetch_add(1, std::memory_order_relaxed);
  g_Bytes.fetch_add(size, std::memory_order_relaxed);
  std::size_t a = static_cast<std::size_t>(align);
  // Rounds up to a multiple of the alignment for aligned_alloc: 100 bytes at 32 become 131 / 32 *
  // 32 = 128. Zero stays zero and is replaced by one full alignment unit below; g_Bytes keeps the
  // size asked for.
  std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace juggle::bench {
std::uint64_t AllocationCount() { return g_Count.load(std::memory_order_relaxed); }
std::uint64_t AllocatedBytes() { return g_Bytes.load(std::memory_order_relaxed); }
// Replaces any remaining count instead of adding to it; zero stops tracing.
void TraceAllocations(int count) { g_Trace.store(count, std::memory_order_relaxed); }
}  // namespace juggle::bench

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the program, so failure becomes the null
  // that nothrow callers test for.
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
// free accepts blocks from both malloc and aligned_alloc, so every form of delete can ignore its
// size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
