/*
 * Turns replay text into a list of results and formats single results back into that text. Load
 * reads the file under the size cap and hands the content to Parse, which walks it line by line
 * and stops at the first malformed stamp or at the line cap. The FormatLine overloads build the
 * stamp in a stack buffer and share AppendText, which keeps each result on one line.
 */
#include "plugins/replay_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/engine/format.h"
#include "platform/storage/safe_file.h"

namespace juggle {

bool ReplayFile::Load(const std::string& path, std::vector<ReplayLine>& out, std::string& error) {
  out.clear();
  std::string content;
  if (!ReadRegularFile(path, kMaxBytes, content, error)) {
    error = "the replay file " + error;
    return false;
  }
  return Parse(content, path, out, error);
}

bool ReplayFile::Parse(std::string_view content, std::string_view origin, std::vector<ReplayLine>& out,
                       std::string& error) {
  out.clear();
  std::size_t lineNo = 0;
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(at, end - at);
    // For the last line this passes the end and stops the loop, so a final '\n' adds no empty
    // result: "a\n" gives one line.
    at = end + 1;
    ++lineNo;
    // Comment lines count towards the cap too, as the counter must match the line numbers of the
    // file.
    if (lineNo > kMaxLines) {
      error = Format(
          "{0}: more than {1} lines, the most a replay may hold; split it (split -l {1}) or record a "
          "shorter run",
          origin, kMaxLines);
      out.clear();
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '#') continue;
    ReplayLine r;
    r.line = lineNo;
    if (!line.empty() && line.front() == '@') {
      // For "@1.25/1.5 {}" the space is at 9, so the stamp is the 8 characters "1.25/1.5" and the
      // slash in it is at 4.
      const std::size_t space = line.find(' ');
      const std::string_view stamp =
          line.substr(1, space == std::string_view::npos ? line.size() - 1 : space - 1);
      // '<time>' or '<time>/<clock>'.
      const std::size_t slash = stamp.find('/');
      // Without a slash the position is npos, and substr then takes the whole stamp.
      const std::string_view timeText = stamp.substr(0, slash);
      const auto number = [](std::string_view text, double& value) {
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must use up all of its text, so "1.25s" is refused; from_chars accepts "inf"
        // and "nan", which isfinite turns away.
        return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
      };
      double t = 0, clock = 0;
      const bool clockOk = slash == std::string_view::npos || number(stamp.substr(slash + 1), clock);
      if (!number(timeText, t) || !clockOk) {
        error = Format(
            "{0}, line {1}: a line starting with '@' needs a time in seconds (and, after a '/', the real "
            "clock's) and a space before the result text (write '@1.25 {{...}}' or '@1.25/1.5 {{...}}')",
            origin, static_cast<int>(lineNo));
        return false;
      }
      if (slash != std::string_view::npos) r.clock = clock;
      r.time = t;
      // Only the first space separates; further ones belong to the result.
      if (space != std::string_view::npos) r.text = std::string(line.substr(space + 1));
    } else {
      r.text = std::string(line);
    }
    out.push_back(std::move(r));
  }
  return true;
}

namespace {
// Room for any finite double written with nine decimals (up to 309 digits before the point), the '@' or '/'
// and the space.
constexpr std::size_t kStampChars = 330;

void AppendText(std::string_view text, std::string& out) {
  // Replacement starts behind what `out` already holds, so the stamp is left untouched.
  const std::size_t start = out.size();
  out.append(text);
  for (std::size_t i = start; i < out.size(); ++i)
    if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
  out.push_back('\n');
}
}  // namespace

void ReplayFile::FormatLine(double time, double clock, std::string_view text, std::string& out) {
  char stamp[2 * kStampChars];
  // Times that are not finite become 0, since Parse would refuse them. A time of 1.25 and a clock
  // of 1.5 give "@1.250000000/1.500000000 ".
  const int n = std::snprintf(stamp, sizeof(stamp), "@%.9f/%.9f ", std::isfinite(time) ? time : 0.0,
                              std::isfinite(clock) ? clock : 0.0);
  // snprintf returns the length it wanted, or a negative value on error; the bounds keep the copy
  // inside the buffer.
  out.assign(stamp, std::min(sizeof(stamp) - 1, static_cast<std::size_t>(n > 0 ? n : 0)));
  AppendText(text, out);
}

void ReplayFile::FormatLine(double time, std::string_view text, std::string& out) {
  char stamp[kStampChars];
  const int n = std::snprintf(stamp, sizeof(stamp), "@%.9f ", std::isfinite(time) ? time : 0.0);
  out.assign(stamp, std::min(sizeof(stamp) - 1, static_cast<std::size_t>(n > 0 ? n : 0)));
  AppendText(text, out);
}

}  // namespace juggle
