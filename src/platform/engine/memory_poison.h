#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define JUGGLE_MEMORY_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JUGGLE_MEMORY_POISON 1
#endif
#endif
#ifdef JUGGLE_MEMORY_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace juggle {

// Memory pools of our own (routine frames, SQLite's memory) poison what they hold free under
// AddressSanitizer, so that a use after it was given back is still reported; elsewhere these do nothing.
inline void PoisonMemory(void* p, std::size_t n) {
#ifdef JUGGLE_MEMORY_POISON
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}

inline void UnpoisonMemory(void* p, std::size_t n) {
#ifdef JUGGLE_MEMORY_POISON
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace juggle
