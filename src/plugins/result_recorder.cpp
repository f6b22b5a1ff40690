#include "plugins/result_recorder.h"

#include <cmath>

#include <cerrno>
#include <cstring>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/time.h"
#include "plugins/replay_file.h"
#include "vision/native_manager.h"

namespace juggle {

ResultRecorder::~ResultRecorder() {
  Detach();
  Close();
}

bool ResultRecorder::Open(const std::string& path) {
  Close();
  m_File = std::fopen(path.c_str(), "wb");
  if (!m_File) {
    Debug::LogError(
        Format("The vision results could not be recorded to '{0}' ({1}): check that its folder exists "
               "and can be written",
               path, std::strerror(errno)));
    return false;
  }
  m_Path = path;
  m_Count = 0;
  m_Line.reserve(4096);
  if (std::fwrite(ReplayFile::kHeader.data(), 1, ReplayFile::kHeader.size(), m_File) !=
          ReplayFile::kHeader.size() ||
      std::fflush(m_File) != 0) {
    Debug::LogError(
        Format("The vision results could not be recorded to '{0}': the write failed (disk full?)", path));
    Close();
    return false;
  }
  return true;
}

void ResultRecorder::Close() {
  if (!m_File) return;
  std::fclose(m_File);
  m_File = nullptr;
}

void ResultRecorder::Attach() {
  if (m_Attached) return;
  NativeManager::onJsonData().AddListener(this, &ResultRecorder::OnJsonData);
  m_Attached = true;
}

void ResultRecorder::Detach() {
  if (!m_Attached) return;
  NativeManager::onJsonData().RemoveListener(this, &ResultRecorder::OnJsonData);
  m_Attached = false;
}

void ResultRecorder::OnJsonData(const VisionResult& result) {
  Record(Time::time(), result.text, Time::unscaledTime());
}

void ResultRecorder::WriteHeaderLine(std::string_view line) {
  if (!m_File) return;
  if (std::fwrite(line.data(), 1, line.size(), m_File) != line.size() || std::fflush(m_File) != 0) {
    Debug::LogError(
        Format("Recording the vision results to '{0}' stopped: the write failed (disk full?); the "
               "results so far are kept",
               m_Path));
    Close();
  }
}

void ResultRecorder::Record(double time, std::string_view text, double clock) {
  if (!m_File) return;
  if (std::isfinite(clock))
    ReplayFile::FormatLine(time, clock, text, m_Line);
  else
    ReplayFile::FormatLine(time, text, m_Line);
  if (std::fwrite(m_Line.data(), 1, m_Line.size(), m_File) != m_Line.size() || std::fflush(m_File) != 0) {
    Debug::LogError(
        Format("Recording the vision results to '{0}' stopped: the write failed (disk full?); the "
               "results so far are kept",
               m_Path));
    Close();
    return;
  }
  ++m_Count;
}

}  // namespace juggle
