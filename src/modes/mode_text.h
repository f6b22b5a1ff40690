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
  // clear and push_back rather than assign("x"): GCC 12 at -O3 reports a false -Wrestrict in that assign.
  out.clear();
  out.push_back('x');
  AppendNumber(out, count);
}

}  // namespace juggle::mode_text
