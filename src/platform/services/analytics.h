#pragma once
// The analytics sink: custom events with optional named values.
//
// Each event goes to the debug log as an information line ("Analytics: levelComplete0",
// "Analytics: gameOver {score: 12, prevHighScore: 9, isHighScore: true, bomb: false, fishCollected: 3}") and,
// while a data folder is open, is appended as one JSON line to "events.jsonl" there:
//   {"time":"2024-05-01T12:00:00.123Z","event":"gameOver","values":{"score":12,"isHighScore":true}}
// The file is a log the player can read; it is opened for appending and each line is written in one call, so
// a crash loses at most the line being written. The most recent events are also kept in memory for tests.
// Main thread only.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/event_params.h"

namespace juggle {

struct AnalyticsEvent {
  std::string time;  // UTC, ISO 8601 with milliseconds
  std::string name;
  EventParams values;
};

class Analytics {
 public:
  static constexpr const char* FILE_NAME = "events.jsonl";
  // How many events Recorded() keeps; older ones are dropped.
  static constexpr std::size_t RECORDED_MAX = 4096;

  // Appends later events to "events.jsonl" in dataDir (creating the folder with mode 0700). False, with an
  // error line, when the file cannot be opened; events then go to the debug log only.
  static bool Open(const std::filesystem::path& dataDir);
  static void Close();
  static bool IsOpen();

  static void CustomEvent(std::string_view name);
  static void CustomEvent(std::string_view name, const EventParams& values);

  // The events sent in this process, oldest first (at most RECORDED_MAX).
  static const std::deque<AnalyticsEvent>& Recorded();
  static void ClearRecorded();

  // Reads the event log of a data folder. Lines that are not events (a line cut short by a crash) are skipped
  // with a warning. A float value reads back as float, a whole number as int.
  static std::vector<AnalyticsEvent> ReadLog(const std::filesystem::path& dataDir);
};

}  // namespace juggle
