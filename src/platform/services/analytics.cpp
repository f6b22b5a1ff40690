#include "platform/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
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
  bool writeFailed = false;
  std::deque<AnalyticsEvent> recorded;
};

AnalyticsState& State() {
  static AnalyticsState s;
  return s;
}

std::string NowUtc() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[40];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms % 1000));
  return buf;
}

// A float as the double with the same shortest decimal form, so 0.1f is written as 0.1.
double ShortestDouble(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = static_cast<double>(f);
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

Json ToJson(const EventValue& value) {
  if (const int* i = std::get_if<int>(&value)) return *i;
  if (const float* f = std::get_if<float>(&value)) return ShortestDouble(*f);
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  return std::get<std::string>(value);
}

bool FromJson(const Json& j, EventValue& out) {
  switch (j.type()) {
    case Json::value_t::boolean:
      out = j.get<bool>();
      return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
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

void WriteLine(AnalyticsState& s, const std::string& line) {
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
  s.writeFailed = false;
  // A line cut short by a crash is ended first (the file is open for reading too, for this one byte), so the
  // next event starts a line of its own.
  struct stat st {};
  char last = '\n';
  if (fstat(fd, &st) == 0 && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
    WriteLine(s, "\n");
  return true;
}

void Analytics::Close() {
  AnalyticsState& s = State();
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.file.clear();
}

bool Analytics::IsOpen() { return State().fd >= 0; }

void Analytics::CustomEvent(std::string_view name) { CustomEvent(name, EventParams{}); }

void Analytics::CustomEvent(std::string_view name, const EventParams& values) {
  AnalyticsState& s = State();
  std::string time = NowUtc();
  if (values.empty())
    Debug::Log(Format("Analytics: {0}", name));
  else
    Debug::Log(Format("Analytics: {0} {1}", name, DescribeParams(values)));

  if (s.fd >= 0) {
    Json line;
    line["time"] = time;
    line["event"] = std::string(name);
    Json object = Json::object();
    for (const EventParam& p : values) object[p.name] = ToJson(p.value);
    line["values"] = std::move(object);
    // Text that is not UTF-8 is written with replacement characters rather than failing the event.
    WriteLine(s, line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
  }

  if (s.recorded.size() >= RECORDED_MAX) s.recorded.pop_front();
  s.recorded.push_back({std::move(time), std::string(name), values});
}

const std::deque<AnalyticsEvent>& Analytics::Recorded() { return State().recorded; }

void Analytics::ClearRecorded() { State().recorded.clear(); }

std::vector<AnalyticsEvent> Analytics::ReadLog(const std::filesystem::path& dataDir) {
  std::vector<AnalyticsEvent> events;
  std::filesystem::path file = dataDir / FILE_NAME;
  std::ifstream in(file);
  if (!in) return events;
  std::string text;
  int lineNumber = 0;
  while (std::getline(in, text)) {
    ++lineNumber;
    if (text.empty()) continue;
    Json j = Json::parse(text, nullptr, false);
    AnalyticsEvent event;
    bool ok = j.is_object() && j.contains("event") && j["event"].is_string();
    if (ok) {
      event.name = j["event"].get<std::string>();
      if (j.contains("time") && j["time"].is_string()) event.time = j["time"].get<std::string>();
      if (j.contains("values") && j["values"].is_object()) {
        for (const auto& [key, value] : j["values"].items()) {
          EventValue v;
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
