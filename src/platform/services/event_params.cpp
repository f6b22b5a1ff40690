/*
 * Builds the log text of a parameter list by appending to a string the caller supplies;
 * DescribeParams does the same work on a fresh string.
 */
#include "platform/services/event_params.h"

#include <charconv>

namespace juggle {
namespace {

void AppendValue(std::string& out, const EventValue& value) {
  if (const int* i = std::get_if<int>(&value)) {
    // The longest 32-bit int, -2147483648, takes 11 characters, so 16 bytes are enough.
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *i);
    out.append(buf, ec == std::errc() ? end : buf);
  } else if (const float* f = std::get_if<float>(&value)) {
    // With no precision given, to_chars writes the shortest text that reads back as the same
    // float: 1.5f becomes 1.5.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
    out.append(buf, ec == std::errc() ? end : buf);
  } else if (const bool* b = std::get_if<bool>(&value)) {
    out += *b ? "true" : "false";
  } else {
    out += std::get<std::string>(value);
  }
}

}  // namespace

std::string DescribeParams(const EventParams& params) {
  std::string out;
  AppendParams(out, params);
  return out;
}

void AppendParams(std::string& out, const EventParams& params) {
  if (params.empty()) return;
  out += '{';
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ", ";
    out += params[i].name;
    out += ": ";
    AppendValue(out, params[i].value);
  }
  out += '}';
}

}  // namespace juggle
