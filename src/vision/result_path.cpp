#include "vision/result_path.h"

#if JUGGLE_HAS_RESULT_PATH
// Given by the linker for a section whose name is an identifier; weak, so a program without the section
// links and sees null.
extern "C" {
extern const char __start_juggle_result_path[] __attribute__((weak));
extern const char __stop_juggle_result_path[] __attribute__((weak));
}
#endif

namespace juggle {

const char* ResultPathBegin() {
#if JUGGLE_HAS_RESULT_PATH
  return ResultPathBytes() > 0 ? __start_juggle_result_path : nullptr;
#else
  return nullptr;
#endif
}

std::size_t ResultPathBytes() {
#if JUGGLE_HAS_RESULT_PATH
  if (!__start_juggle_result_path || !__stop_juggle_result_path) return 0;
  return static_cast<std::size_t>(__stop_juggle_result_path - __start_juggle_result_path);
#else
  return 0;
#endif
}

void PrefetchResultPath() {
#if JUGGLE_HAS_RESULT_PATH
  const char* p = ResultPathBegin();
  const std::size_t n = ResultPathBytes();
  // Into the second-level cache, where the instruction fetch finds it.
  for (std::size_t i = 0; i < n; i += 64) __builtin_prefetch(p + i, 0, 2);
#endif
}

}  // namespace juggle
