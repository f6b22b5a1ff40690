#include "platform/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/safe_file.h"

namespace juggle {
namespace {

using Json = nlohmann::ordered_json;

struct AnalyticsState {
  int fd = -1;
  std::filesystem::path file;
  std::filesystem::path previous;  // "events.jsonl.1": the log before the last rotation
  std::size_t size = 0;            // bytes in the file now
  std::size_t maxBytes = Analytics::MAX_LOG_BYTES;
  bool writeFailed = false;
  RecordedEvents recorded;
  // Kept between events so that an event allocates nothing once they have grown.
  std::string line;
  std::string logLine;
};

// A function-local static is built on first use, so an event sent during another file's static
// initialization still finds a constructed state.
AnalyticsState& State() {
  static AnalyticsState s;
  return s;
}

// The time now in UTC, ISO 8601 with milliseconds ("2024-05-01T12:00:00.123Z"), into buf; returns its length.
// The date is worked out here rather than by gmtime and strftime: the C library reads the time-zone file
// (and allocates) the first time either runs, which would be the first event in play.
std::size_t NowUtc(char (&buf)[40]) {
  const auto now = std::chrono::system_clock::now();
  const std::int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::int64_t days = ms / 86400000;
  std::int64_t inDay = ms % 86400000;
  if (inDay < 0) {
    inDay += 86400000;
    --days;
  }
  // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar, eras of 400 years).
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const int n =
      std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                    static_cast<long long>(year), static_cast<long long>(month), static_cast<long long>(day),
                    static_cast<long long>(inDay / 3600000), static_cast<long long>(inDay / 60000 % 60),
                    static_cast<long long>(inDay / 1000 % 60), static_cast<long long>(inDay % 1000));
  return n < 0 ? 0 : std::min(sizeof buf - 1, static_cast<std::size_t>(n));
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  // Going through unsigned char matters: with a signed char, bytes from 0x80 up would be negative
  // and fail the range tests below.
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  // Lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII
  // characters.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // A second byte below 0xA0 would encode a character that fits in two bytes; the 0xF0 case
    // below likewise rejects what fits in three.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    // Keeps the result at or below U+10FFFF, the last Unicode character.
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Must come before the continuation bytes are read, since a sequence cut off by the end of the
  // text would be read past its end.
  if (i + n > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return n;
}

// A JSON string; bytes that are not UTF-8 are written as the replacement character rather than failing.
void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t n = Utf8Length(s, i);
      if (n == 0) {
        out += "\xEF\xBF\xBD";
        // Only the one bad byte is consumed, so a valid character right after it is kept: 0xE2
        // followed by "(" becomes the replacement character and then "(".
        ++i;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

// A value as JSON: a float keeps a decimal point (so it reads back as a float) and is null when it is not a
// number.
void AppendJsonValue(std::string& out, const EventValue& value) {
  char buf[32];
  if (const int* i = std::get_if<int>(&value)) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *i);
    out.append(buf, ec == std::errc() ? end : buf);
  } else if (const float* f = std::get_if<float>(&value)) {
    if (!std::isfinite(*f)) {
      out += "null";
      return;
    }
    // to_chars without a precision gives the shortest text that reads back as the same float, and
    // ignores the locale, so the decimal separator is a point.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
    const std::string_view text(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
    out += text;
    // A whole float such as 12 comes out as "12", which would be read back as an int; this makes
    // it "12.0". Text with an exponent, such as "1e+20", already parses as a float.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
  } else if (const bool* b = std::get_if<bool>(&value)) {
    out += *b ? "true" : "false";
  } else {
    AppendJsonString(out, std::get<std::string>(value));
  }
}

// Inverse of AppendJsonValue. Returns false for arrays and objects, which an event value cannot
// hold, and leaves out untouched.
bool FromJson(const Json& j, EventValue& out) {
  switch (j.type()) {
    case Json::value_t::boolean:
      out = j.get<bool>();
      return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      // The unsigned case is compared as unsigned before any conversion to a signed type. A whole
      // number outside the int range becomes a float instead of wrapping: 3000000000 is kept as
      // 3e9.
      if (j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                                 : (j.get<std::int64_t>() >= INT_MIN && j.get<std::int64_t>() <= INT_MAX))
        out = static_cast<int>(j.get<std::int64_t>());
      else
        out = static_cast<float>(j.get<double>());
      return true;
    }
    case Json::value_t::number_float:
      out = static_cast<float>(j.get<double>());
      return true;
    case Json::value_t::null:  // a float that was not a number
      out = std::numeric_limits<float>::quiet_NaN();
      return true;
    case Json::value_t::string:
      out = j.get<std::string>();
      return true;
    default:
      return false;
  }
}

// Past the cap the log becomes "events.jsonl.1" (the one before is dropped) and a new log starts, so the
// file never grows without end and the most recent events are always kept.
void Rotate(AnalyticsState& s) {
  if (::rename(s.file.c_str(), s.previous.c_str()) != 0) {
    if (!s.writeFailed) {
      s.writeFailed = true;
      Debug::LogError(
          Format("Analytics: {0} is full ({1}) and could not be moved to {2}: {3}; events go to the "
                 "debug log only.",
                 s.file.string(), DescribeSize(s.maxBytes), s.previous.string(), std::strerror(errno)));
    }
    ::close(s.fd);
    s.fd = -1;
    return;
  }
  ::close(s.fd);
  std::string why;
  s.fd = OpenForAppend(s.file, why);
  s.size = 0;
  if (s.fd < 0) Debug::LogError(Format("Analytics: {0}; events go to the debug log only.", why));
}

void WriteLine(AnalyticsState& s, const std::string& line) {
  if (s.size > 0 && s.size + line.size() > s.maxBytes) Rotate(s);
  if (s.fd < 0) return;
  s.size += line.size();
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(s.fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!s.writeFailed) {
        s.writeFailed = true;
        Debug::LogError(
            Format("Analytics: could not append to {0}: {1}; events go to the debug log only. Check that the "
                   "disk is "
                   "not full and the data folder is writable.",
                   s.file.string(), std::strerror(errno)));
      }
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool Analytics::Open(const std::filesystem::path& dataDir) {
  Close();
  if (!EnsureDataDir(dataDir)) return false;
  AnalyticsState& s = State();
  std::filesystem::path file = dataDir / FILE_NAME;
  std::string why;
  int fd = OpenForAppend(file, why);
  if (fd < 0) {
    Debug::LogError(Format("Analytics: {0}; events go to the debug log only.", why));
    return false;
  }
  s.fd = fd;
  s.file = std::move(file);
  s.previous = s.file;
  s.previous += ".1";
  s.recorded.Reserve(RECORDED_MAX);
  s.line.reserve(1024);
  s.logLine.reserve(512);
  s.writeFailed = false;
  // A line cut short by a crash is ended first (the file is open for reading too, for this one byte), so the
  // next event starts a line of its own.
  struct stat st {};
  char last = '\n';
  s.size = fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  if (s.size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') WriteLine(s, "\n");
  return true;
}

void Analytics::Close() {
  AnalyticsState& s = State();
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.file.clear();
}

bool Analytics::IsOpen() { return State().fd >= 0; }

void Analytics::SetMaxLogBytes(std::size_t bytes) { State().maxBytes = bytes > 0 ? bytes : MAX_LOG_BYTES; }

void Analytics::CustomEvent(std::string_view name) { CustomEvent(name, EventParams{}); }

void Analytics::CustomEvent(std::string_view name, const EventParams& values) {
  AnalyticsState& s = State();
  // Does nothing once the slots exist; it covers events sent before any file was opened.
  s.recorded.Reserve(RECORDED_MAX);
  char timeBuf[40];
  const std::string_view time(timeBuf, NowUtc(timeBuf));
  s.logLine.assign("Analytics: ");
  s.logLine += name;
  if (!values.empty()) {
    s.logLine += ' ';
    AppendParams(s.logLine, values);
  }
  Debug::Log(s.logLine);

  if (s.fd >= 0) {
    std::string& line = s.line;
    line.assign("{\"time\":");
    AppendJsonString(line, time);
    line += ",\"event\":";
    AppendJsonString(line, name);
    line += ",\"values\":{";
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) line += ',';
      AppendJsonString(line, values[i].name);
      line += ':';
      AppendJsonValue(line, values[i].value);
    }
    line += "}}\n";
    WriteLine(s, line);
  }

  // The slot may still hold an older event, so each of its three fields is overwritten. Assigning
  // into the existing strings reuses their capacity.
  AnalyticsEvent& slot = s.recorded.Push();
  slot.time.assign(time);
  slot.name.assign(name);
  slot.values = values;
}

void RecordedEvents::Reserve(std::size_t slots) {
  // The size is fixed by the first call that makes slots; later calls with another number change
  // nothing.
  if (!m_Slots.empty() || slots == 0) return;
  m_Slots.resize(slots);
  for (AnalyticsEvent& e : m_Slots) {
    e.time.reserve(32);
    e.name.reserve(32);
    e.values.reserve(8);
  }
}

AnalyticsEvent& RecordedEvents::Push() {
  if (m_Slots.empty()) Reserve(1);
  // While there is room, the new slot is the one just past the newest, and the count grows.
  if (m_Count < m_Slots.size()) return m_Slots[(m_First + m_Count++) % m_Slots.size()];
  // When full, the oldest slot becomes the newest by moving the start forward. With 256 slots and
  // the start at 0, slot 0 is returned and the start becomes 1, so the order stays oldest first.
  AnalyticsEvent& slot = m_Slots[m_First];
  m_First = (m_First + 1) % m_Slots.size();
  return slot;
}

const RecordedEvents& Analytics::Recorded() { return State().recorded; }

void Analytics::ClearRecorded() { State().recorded.Clear(); }

std::vector<AnalyticsEvent> Analytics::ReadLog(const std::filesystem::path& dataDir) {
  std::vector<AnalyticsEvent> events;
  std::filesystem::path file = dataDir / FILE_NAME;
  std::ifstream in(file);
  if (!in) return events;
  std::string text;
  int lineNumber = 0;
  while (std::getline(in, text)) {
    ++lineNumber;
    // Blank lines are passed over without a warning but still counted, so the line numbers in
    // warnings match the file.
    if (text.empty()) continue;
    // With exceptions turned off, bad JSON yields a discarded value, which is not an object and so
    // fails the check below.
    Json j = Json::parse(text, nullptr, false);
    AnalyticsEvent event;
    bool ok = j.is_object() && j.contains("event") && j["event"].is_string();
    if (ok) {
      event.name = j["event"].get<std::string>();
      if (j.contains("time") && j["time"].is_string()) event.time = j["time"].get<std::string>();
      if (j.contains("values") && j["values"].is_object()) {
        for (const auto& [key, value] : j["values"].items()) {
          EventValue v;
          // A value of an unsupported kind is left out while the rest of the event is kept.
          if (FromJson(value, v)) event.values.push_back({key, std::move(v)});
        }
      }
    }
    if (!ok) {
      Debug::LogWarning(
          Format("Analytics: line {0} of {1} is not an event and was skipped.", lineNumber, file.string()));
      continue;
    }
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace juggle
