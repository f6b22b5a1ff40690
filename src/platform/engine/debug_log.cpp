/*
 * Sends each log line to stderr and to the registered sinks under one lock, so lines from several
 * threads come out whole and in the same order everywhere. LogCapture is built on this as a sink
 * that stores lines and replaces the echo setting while it lives; nested captures must end in
 * reverse order for the setting to come back right.
 */
#include "platform/engine/debug_log.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace juggle {
namespace {

struct LogState {
  // Recursive, so that a sink may call back into Debug on the thread that already holds the lock.
  std::recursive_mutex mutex;
  std::vector<std::pair<int, Debug::Sink>> sinks;
  int nextId = 1;
  bool echo = true;
  // Indexed by the value of LogLevel, so the order must match the enum.
  bool stackTrace[3] = {false, false, true};
};

// Built on first use, so logging also works from the constructors of other static objects.
LogState& State() {
  static LogState s;
  return s;
}

void PrintStackTrace() {
  void* frames[32];
  int n = backtrace(frames, 32);
  // Skip this function and the log's own frames.
  if (n > 3) backtrace_symbols_fd(frames + 3, n - 3, STDERR_FILENO);
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Debug::Log(std::string_view line) { Write(LogLevel::Info, line); }
void Debug::LogWarning(std::string_view line) { Write(LogLevel::Warning, line); }
void Debug::LogError(std::string_view line) { Write(LogLevel::Error, line); }

void Debug::Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.echo) {
    // The view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
    if (s.stackTrace[static_cast<int>(level)]) PrintStackTrace();
  }
  // Sinks also run with echo off, and a slow one holds up logging on other threads.
  for (auto& [id, sink] : s.sinks) sink(level, line);
}

int Debug::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Debug::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& e) { return e.first == id; });
}

void Debug::SetEcho(bool echo) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = echo;
}

void Debug::SetStackTrace(LogLevel level, bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stackTrace[static_cast<int>(level)] = on;
}

bool Debug::StackTrace(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.stackTrace[static_cast<int>(level)];
}

LogCapture::LogCapture(bool echo) {
  {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    m_PrevEcho = s.echo;
    s.echo = echo;
  }
  // The sink keeps this, so the capture must not move before its destructor removes the sink.
  m_Id = Debug::AddSink([this](LogLevel level, std::string_view line) {
    m_Lines.push_back({level, std::string(line)});
  });
}

LogCapture::~LogCapture() {
  // Waits for a Write in progress on another thread, so no line arrives once m_Lines is gone.
  Debug::RemoveSink(m_Id);
  Debug::SetEcho(m_PrevEcho);
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
  int n = 0;
  for (const Line& l : m_Lines)
    if (l.level == level && l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const Line& l : m_Lines)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Errors() const {
  int n = 0;
  for (const Line& l : m_Lines)
    if (l.level == LogLevel::Error) ++n;
  return n;
}

}  // namespace juggle
