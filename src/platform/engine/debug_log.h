#pragma once
// The engine's debug log: information, warning and error lines.
// Lines go to stderr (unless echo is off) and to every registered sink; tests capture them with LogCapture.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace juggle {

enum class LogLevel : std::uint8_t { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Debug {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Log(std::string_view line);
  static void LogWarning(std::string_view line);
  static void LogError(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  // Adds a sink that sees every line; returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

  // Whether lines are echoed to stderr (on by default).
  static void SetEcho(bool echo);
  // Whether a stack trace follows lines of this level on stderr (default: errors only).
  static void SetStackTrace(LogLevel level, bool on);
  static bool StackTrace(LogLevel level);
};

// Collects every line written while it lives. Used by tests.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return m_Lines; }
  // Number of lines of this level whose text contains the fragment.
  int Count(LogLevel level, std::string_view fragment) const;
  bool Contains(std::string_view fragment) const;
  int Errors() const;
  void Clear() { m_Lines.clear(); }

 private:
  std::vector<Line> m_Lines;
  int m_Id;
  bool m_PrevEcho;
};

}  // namespace juggle
