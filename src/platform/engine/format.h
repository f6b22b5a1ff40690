/*
 * Builds the result in one left-to-right pass over the pattern, copying plain characters and
 * handing the argument that a placeholder names to AppendArg, which picks the conversion from its
 * type at compile time.
 */
#pragma once
// A small text formatter for "{0}"-style patterns (g++ 12 has no <format>).
// Format("x{0}", 12) == "x12"; "{}" takes the next argument; "{{" and "}}" are literal braces.
#include <sstream>
#include <string>
#include <string_view>

namespace juggle {

namespace detail {
// The order of the tests matters: bool is also an integral type, so it must be caught before
// std::to_string, which would give 1 or 0. A char takes the integral branch, so 'A' gives 65.
template <typename T>
void AppendArg(std::string& out, const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out.append(std::string_view(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    out.append(value ? "True" : "False");
  } else if constexpr (std::is_integral_v<T>) {
    out.append(std::to_string(value));
  } else {
    std::ostringstream s;
    s << value;
    out.append(s.str());
  }
}
}  // namespace detail

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  std::string out;
  out.reserve(pattern.size() + 16 * sizeof...(Args));
  int next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out.push_back('{');
      ++i;
    } else if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      out.push_back('}');
      ++i;
    } else if (c == '{') {
      std::size_t close = pattern.find('}', i);
      if (close == std::string_view::npos) {
        out.append(pattern.substr(i));
        break;
      }
      std::string_view spec = pattern.substr(i + 1, close - i - 1);
      // Numbered placeholders advance the count too: in "{0}{}" the second one takes argument 1.
      int index = next++;
      if (!spec.empty()) {
        index = 0;
        // Reading stops at the first non-digit, so "{1:x}" means argument 1.
        for (char d : spec) {
          if (d < '0' || d > '9') break;
          index = index * 10 + (d - '0');
        }
      }
      // An index beyond the last argument matches nothing and adds no text.
      int k = 0;
      ((k++ == index ? detail::AppendArg(out, args) : void()), ...);
      i = close;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace juggle
