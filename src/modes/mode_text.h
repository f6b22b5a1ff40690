#pragma once
// Small text helpers of the mode managers: numbers written into a reused string, so that a label updated
// every frame does not allocate.
#include <charconv>
#include <cstdint>
#include <string>

namespace juggle::mode_text {

inline void AppendNumber(std::string& out, std::int64_t value) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  out.append(digits, end);
}

// "x{0}": the letter x and the count.
inline void FishCount(std::string& out, std::int64_t count) {
  out.assign("x");
  AppendNumber(out, count);
}

}  // namespace juggle::mode_text
