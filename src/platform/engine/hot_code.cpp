#include "platform/engine/hot_code.h"

#if JUGGLE_HAS_HOT_CODE
// Given by the linker for a section whose name is an identifier; weak, so a program without the section links
// and sees null.
extern "C" {
extern const char __start_juggle_hot_code[] __attribute__((weak));
extern const char __stop_juggle_hot_code[] __attribute__((weak));
}
#endif

namespace juggle::HotCode {

const char* Begin() {
#if JUGGLE_HAS_HOT_CODE
  return Bytes() > 0 ? __start_juggle_hot_code : nullptr;
#else
  return nullptr;
#endif
}

std::size_t Bytes() {
#if JUGGLE_HAS_HOT_CODE
  if (!__start_juggle_hot_code || !__stop_juggle_hot_code) return 0;
  return static_cast<std::size_t>(__stop_juggle_hot_code - __start_juggle_hot_code);
#else
  return 0;
#endif
}

void Prefetch() {
  const char* p = Begin();
  const std::size_t n = Bytes();
  // Into the second-level cache, where the instruction fetch finds it.
  for (std::size_t i = 0; i < n; i += 64) __builtin_prefetch(p + i, 0, 2);
}

}  // namespace juggle::HotCode
