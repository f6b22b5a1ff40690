/*
 * Reads and writes recordings as text, one result per line, optionally stamped with a time or with
 * a time and a clock. Loading hands the file's text to the parser, which fills the header from '#'
 * lines with known prefixes, makes an entry of each other line, and stops with a message at the
 * first malformed one. The formatters write the same forms, so a change to one side needs the
 * matching change on the other.
 */
#include "plugins/replay_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/engine/format.h"
#include "platform/storage/safe_file.h"

namespace juggle {

// An unreadable file leaves out empty but header as it was, because it is Parse that resets the
// header.
bool ReplayFile::Load(const std::string& path, std::vector<ReplayLine>& out, std::string& error,
                      ReplayHeader* header) {
  out.clear();
  std::string content;
  if (!ReadRegularFile(path, kMaxBytes, content, error)) {
    error = "the replay file " + error;
    return false;
  }
  return Parse(content, path, out, error, header);
}

namespace {

// True only when the whole text is one finite number. Go by the result, not by value: '1.5x'
// stores 1.5 before the end check fails.
bool Number(std::string_view text, double& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

// The integer counterpart of Number: a value too large for T fails instead of wrapping.
template <typename T>
bool Whole(std::string_view text, T& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Takes "<word> " off the front of text.
bool Take(std::string_view& text, std::string_view word) {
  // substr clamps to the text's length, so a text shorter than word just compares unequal. On
  // false, text is untouched and the caller can try another word.
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

// "rate R, size WxH, seed S"
bool ParseRun(std::string_view text, ReplayHeader& h) {
  if (!Take(text, "rate ")) return false;
  // For '60, size 540x960, seed 1' comma is 2, and the rate stays text. Removing comma + 7
  // characters, the length of ', size ', leaves '540x960, seed 1', where x is 3 and seed is 7: the
  // height is the 3 characters from 4, and the seed number starts at 14.
  const std::size_t comma = text.find(", size ");
  if (comma == std::string_view::npos || comma == 0) return false;
  h.rate = std::string(text.substr(0, comma));
  text.remove_prefix(comma + 7);
  const std::size_t x = text.find('x'), seed = text.find(", seed ");
  if (x == std::string_view::npos || seed == std::string_view::npos || x > seed) return false;
  if (!Whole(text.substr(0, x), h.width) || !Whole(text.substr(x + 1, seed - x - 1), h.height)) return false;
  if (!Whole(text.substr(seed + 7), h.seed)) return false;
  // Set last, because a line that fails halfway may already have filled some fields.
  h.hasRun = true;
  return true;
}

// "level N @T/C" or "arcade @T/C"
bool ParseStart(std::string_view text, ReplayHeader& h) {
  const std::size_t at = text.find(" @");
  if (at == std::string_view::npos || at == 0) return false;
  h.start = std::string(text.substr(0, at));
  const std::string_view stamp = text.substr(at + 2);
  // The clock is required here, while a result line may leave it out. 'level 0 @1.5/1.5' gives the
  // start 'level 0' and 1.5 for both times.
  const std::size_t slash = stamp.find('/');
  if (slash == std::string_view::npos || !Number(stamp.substr(0, slash), h.startTime) ||
      !Number(stamp.substr(slash + 1), h.startClock))
    return false;
  h.hasStart = true;
  return true;
}

}  // namespace

// ParseRun looks for exactly these words, commas and single spaces, and it turns down an empty
// rate.
std::string ReplayFile::DescribeRun(std::string_view rate, int width, int height, std::uint64_t seed) {
  return Format("rate {0}, size {1}x{2}, seed {3}", rate, width, height,
                static_cast<unsigned long long>(seed));
}

std::string ReplayFile::FormatRun(std::string_view rate, int width, int height, std::uint64_t seed) {
  return std::string(kRunPrefix) + DescribeRun(rate, width, height, seed) + "\n";
}

std::string ReplayFile::FormatStart(std::string_view start, double time, double clock) {
  // A finite double takes at most 320 characters here: sign, 309 digits, point and nine decimals.
  // Two of them with ' @', '/', newline and terminator need 645 of the 660. Non-finite times are
  // written as 0, since ParseStart would reject 'inf'.
  char stamp[2 * 330];
  std::snprintf(stamp, sizeof(stamp), " @%.9f/%.9f\n", std::isfinite(time) ? time : 0.0,
                std::isfinite(clock) ? clock : 0.0);
  return std::string(kStartPrefix) + std::string(start) + stamp;
}

bool ReplayFile::Parse(std::string_view content, std::string_view origin, std::vector<ReplayLine>& out,
                       std::string& error, ReplayHeader* header) {
  out.clear();
  // Keeps values of an earlier recording from surviving when this one has no header lines.
  if (header) *header = ReplayHeader{};
  std::size_t lineNo = 0;
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    // Comments and blank lines count towards the limit too.
    if (lineNo > kMaxLines) {
      error = Format(
          "{0}: more than {1} lines, the most a replay may hold; split it (split -l {1}) or record a "
          "shorter run",
          origin, kMaxLines);
      out.clear();
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '#') {
      // Without a header to fill, '#' lines pass unchecked, so a malformed run line fails only for
      // a caller that asked for the header. Lines with neither prefix are plain comments, and a
      // later run line overwrites an earlier one.
      if (!header) continue;
      std::string_view rest = line;
      const bool run = Take(rest, kRunPrefix);
      const bool start = !run && Take(rest, kStartPrefix);
      if ((run && !ParseRun(rest, *header)) || (start && !ParseStart(rest, *header))) {
        error = Format(
            "{0}, line {1}: a header line of a recording reads '# run: rate 60, size 540x960, seed 1' or "
            "'# play starts: level 0 @1.5/1.5'; fix or delete the line",
            origin, static_cast<int>(lineNo));
        out.clear();
        return false;
      }
      continue;
    }
    // Blank lines are not skipped: they reach the last branch and become entries with an empty
    // text.
    ReplayLine r;
    r.line = lineNo;
    if (!line.empty() && line.front() == '@') {
      // In '@1.25/1.5 {...}' the space is at 9, so the stamp is the 8 characters after '@'. With
      // no space the whole rest is the stamp and the text stays empty.
      const std::size_t space = line.find(' ');
      const std::string_view stamp =
          line.substr(1, space == std::string_view::npos ? line.size() - 1 : space - 1);
      // '<time>' or '<time>/<clock>'.
      const std::size_t slash = stamp.find('/');
      // With no slash the count is npos, and substr then takes the whole stamp as the time.
      const std::string_view timeText = stamp.substr(0, slash);
      const auto number = [](std::string_view text, double& value) {
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
      // Without a '/' the entry keeps its default clock instead of the 0 that the local variable
      // holds.
      if (slash != std::string_view::npos) r.clock = clock;
      r.time = t;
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

// Line breaks inside the text become spaces, because Parse would read the remainder as a further
// entry: 'a\nb' is written as 'a b'. Only the appended part is scanned, so the stamp already in
// out is left alone.
void AppendText(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.append(text);
  for (std::size_t i = start; i < out.size(); ++i)
    if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
  out.push_back('\n');
}
}  // namespace

// Replaces what out held but can reuse its memory from call to call. text must not point into out,
// which is overwritten before text is appended.
void ReplayFile::FormatLine(double time, double clock, std::string_view text, std::string& out) {
  char stamp[2 * kStampChars];
  const int n = std::snprintf(stamp, sizeof(stamp), "@%.9f/%.9f ", std::isfinite(time) ? time : 0.0,
                              std::isfinite(clock) ? clock : 0.0);
  // snprintf returns the length it wanted to write, or a negative number on failure, so the count
  // is held between 0 and what the buffer can contain.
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
