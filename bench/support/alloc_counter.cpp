#include "alloc_counter.h"

#include <cerrno>
#include <cstdio>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap call of the process is counted: the malloc family itself is replaced in the program (an
// executable's definitions take the place of the C library's for every shared library and every thread), so
// calls made inside SDL, OpenAL, SQLite, the display's client libraries or the C++ library are seen as well
// as our own operator new. The real work is done by the C library's own entry points (__libc_malloc and
// friends). Under AddressSanitizer the sanitizer owns malloc; only operator new is counted there.
#if defined(__SANITIZE_ADDRESS__)
#define JUGGLE_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JUGGLE_COUNT_MALLOC 0
#endif
#endif
#ifndef JUGGLE_COUNT_MALLOC
#define JUGGLE_COUNT_MALLOC 1
#endif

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

inline void Count(std::size_t size) {
  // The tracer's own calls (backtrace loads its unwinder once) are not the program's.
  if (t_InTrace) return;
  g_Count.fetch_add(1, std::memory_order_relaxed);
  g_Bytes.fetch_add(size, std::memory_order_relaxed);
  Trace(size);
}
}  // namespace

#if JUGGLE_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);

void* malloc(std::size_t size) {
  Count(size);
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  Count(n * size);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  Count(size);
  return __libc_realloc(p, size);
}
void* reallocarray(void* p, std::size_t n, std::size_t size) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(n, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, bytes);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t align, std::size_t size) {
  Count(size);
  return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
  Count(size);
  return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  Count(size);
  void* p = __libc_memalign(align, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) {
  Count(size);
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
  Count(size);
  return __libc_pvalloc(size);
}
}
#endif

namespace {
void* Allocate(std::size_t size) {
#if !JUGGLE_COUNT_MALLOC
  Count(size);
#endif
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
#if !JUGGLE_COUNT_MALLOC
  Count(size);
#endif
  std::size_t a = static_cast<std::size_t>(align);
  std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace juggle::bench {
std::uint64_t AllocationCount() { return g_Count.load(std::memory_order_relaxed); }
std::uint64_t AllocatedBytes() { return g_Bytes.load(std::memory_order_relaxed); }
void TraceAllocations(int count) { g_Trace.store(count, std::memory_order_relaxed); }
bool CountsEveryLibrary() { return JUGGLE_COUNT_MALLOC != 0; }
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
