#pragma once
// Writes every result text the game receives to a file in the replay format (replay_file.h), one line each,
// with the game time it arrived at, so that any run can be replayed with --vision replay:FILE.
//
//   ResultRecorder recorder;
//   if (recorder.Open("run.replay")) recorder.Attach();   // listens to NativeManager::onJsonData()
//
// Lines are written through a buffer reserved at Open and flushed one by one, so a run that stops abruptly
// keeps what it received. Main thread.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "vision/vision_result.h"

namespace juggle {

class ResultRecorder {
 public:
  ResultRecorder() = default;
  ~ResultRecorder();
  ResultRecorder(const ResultRecorder&) = delete;
  ResultRecorder& operator=(const ResultRecorder&) = delete;

  // Creates (or empties) the file, never through a link nor into a pipe or device, and writes its header
  // line. False, with an error line, when it cannot.
  bool Open(const std::string& path);
  void Close();
  bool isOpen() const { return m_File != nullptr; }

  // Records every result from now on / no longer.
  void Attach();
  void Detach();

  // Writes one result received at `time` (game seconds). A failed write is logged once and closes the file.
  // One result at game time `time`; `clock`, the real clock then, is written after it unless it is NaN.
  void Record(double time, std::string_view text, double clock = std::numeric_limits<double>::quiet_NaN());
  // Writes one result received now.
  void OnJsonData(const VisionResult& result);
  // Writes a header line as ReplayFile formats it (FormatRun, FormatStart). A failed write closes the file.
  void WriteHeaderLine(std::string_view line);

  std::uint64_t count() const { return m_Count; }
  // Whether a write, flush or close failed (or the file could not be made): the recording is incomplete.
  bool failed() const { return m_Failed; }

 private:
  std::FILE* m_File = nullptr;
  std::string m_Path;
  std::string m_Line;
  std::uint64_t m_Count = 0;
  bool m_Attached = false;
  bool m_Failed = false;
};

}  // namespace juggle
