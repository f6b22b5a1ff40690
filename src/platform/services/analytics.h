#pragma once
// The analytics sink: custom events with optional named values.
//
// Each event goes to the debug log as an information line ("Analytics: levelComplete0",
// "Analytics: gameOver {score: 12, prevHighScore: 9, isHighScore: true, bomb: false, fishCollected: 3}") and,
// while a data folder is open, is appended as one JSON line to "events.jsonl" there:
//   {"time":"2024-05-01T12:00:00.123Z","event":"gameOver","values":{"score":12,"isHighScore":true}}
// The file is a log the player can read; it is opened for appending and each line is written in one call, so
// a crash loses at most the line being written. At MAX_LOG_BYTES it is renamed "events.jsonl.1" (replacing
// the one before) and a new log starts: the log and the one before it are kept, never more. The most recent
// events are also kept in memory for tests. Once the memory of recent events has been made (at Open, or at
// the first event), sending an event allocates nothing: the line and the log text are written into buffers
// that are kept, and the recent events are a ring whose slots are reused. Main thread only.
#include <cstddef>
#include <filesystem>
#include <iterator>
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

// The most recent events, oldest first: a ring of fixed size; when it is full the oldest slot is reused.
class RecordedEvents {
 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = AnalyticsEvent;
    using difference_type = std::ptrdiff_t;
    using pointer = const AnalyticsEvent*;
    using reference = const AnalyticsEvent&;
    const_iterator() = default;
    const_iterator(const RecordedEvents* owner, std::size_t index) : m_Owner(owner), m_Index(index) {}
    reference operator*() const { return (*m_Owner)[m_Index]; }
    pointer operator->() const { return &(*m_Owner)[m_Index]; }
    const_iterator& operator++() {
      ++m_Index;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++m_Index;
      return old;
    }
    const_iterator& operator--() {
      --m_Index;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --m_Index;
      return old;
    }
    bool operator==(const const_iterator& o) const { return m_Index == o.m_Index && m_Owner == o.m_Owner; }

   private:
    const RecordedEvents* m_Owner = nullptr;
    std::size_t m_Index = 0;
  };
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  std::size_t size() const { return m_Count; }
  bool empty() const { return m_Count == 0; }
  // i = 0 is the oldest kept event.
  const AnalyticsEvent& operator[](std::size_t i) const { return m_Slots[(m_First + i) % m_Slots.size()]; }
  const AnalyticsEvent& front() const { return (*this)[0]; }
  const AnalyticsEvent& back() const { return (*this)[m_Count - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_Count}; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  // Makes the slots (each with room for a usual event) unless they exist.
  void Reserve(std::size_t slots);
  // The slot for a new event, dropping the oldest when the ring is full.
  AnalyticsEvent& Push();
  void Clear() {
    m_First = 0;
    m_Count = 0;
  }

 private:
  std::vector<AnalyticsEvent> m_Slots;
  std::size_t m_First = 0;
  std::size_t m_Count = 0;
};

class Analytics {
 public:
  static constexpr const char* FILE_NAME = "events.jsonl";
  // The size at which the log starts again, keeping the last one as "events.jsonl.1".
  static constexpr std::size_t MAX_LOG_BYTES = std::size_t{4} << 20;
  // Another size for tests (0: MAX_LOG_BYTES again).
  static void SetMaxLogBytes(std::size_t bytes);
  // How many events Recorded() keeps; older ones are dropped.
  static constexpr std::size_t RECORDED_MAX = 256;

  // Appends later events to "events.jsonl" in dataDir (creating the folder with mode 0700). False, with an
  // error line, when the file cannot be opened; events then go to the debug log only.
  static bool Open(const std::filesystem::path& dataDir);
  static void Close();
  static bool IsOpen();

  static void CustomEvent(std::string_view name);
  static void CustomEvent(std::string_view name, const EventParams& values);

  // The events sent in this process, oldest first (at most RECORDED_MAX).
  static const RecordedEvents& Recorded();
  static void ClearRecorded();

  // Reads the event log of a data folder. Lines that are not events (a line cut short by a crash) are skipped
  // with a warning. A float value reads back as float, a whole number as int.
  static std::vector<AnalyticsEvent> ReadLog(const std::filesystem::path& dataDir);
};

}  // namespace juggle
