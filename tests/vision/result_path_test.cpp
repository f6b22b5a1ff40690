#include "vision/result_path.h"

#include <gtest/gtest.h>

#include <string>

#include "vision/native_detect_data.h"

namespace juggle {
namespace {

// The result path's code is kept in one section, so that it can be asked for in one go: the reader of the
// result text lies inside it, and asking for it is harmless.
TEST(ResultPathTest, TheResultCodeIsKeptTogether) {
#if JUGGLE_HAS_HOT_CODE
  const std::size_t bytes = HotCode::Bytes();
  // Tens of kilobytes (the pool, the text reader, the trackers, the marks and the engine calls they make),
  // not an empty section, nor the whole program.
  EXPECT_GT(bytes, 4096u);
  EXPECT_LT(bytes, 1u << 20);
  bool (*reader)(std::string_view, NativeDetectData&, std::string&, bool*) = &ReadNativeDetectData;
  const char* code = reinterpret_cast<const char*>(reader);
  EXPECT_GE(code, HotCode::Begin());
  EXPECT_LT(code, HotCode::Begin() + bytes);
#else
  EXPECT_EQ(HotCode::Bytes(), 0u);
  EXPECT_EQ(HotCode::Begin(), nullptr);
#endif
  PrefetchResultPath();
}

}  // namespace
}  // namespace juggle
