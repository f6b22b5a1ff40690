/*
 * Appends each result text to an open stream and flushes it at once, so a run that ends early
 * loses little. Open creates the file and writes the format's first line; Attach then routes each
 * delivered result through OnJsonData into Record. The open stream is the shared state: while it
 * is null, Record and WriteHeaderLine do nothing, so a listener may stay attached after a failed
 * write has closed the file.
 */
#include "plugins/result_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/time.h"
#include "platform/storage/safe_file.h"
#include "plugins/replay_file.h"
#include "vision/native_manager.h"

namespace juggle {

ResultRecorder::~ResultRecorder() {
  // The listener goes first, so no result can be delivered to a recorder being destroyed.
  Detach();
  Close();
}

bool ResultRecorder::Open(const std::string& path) {
  Close();
  // Cleared after Close, which may set it for the previous file.
  m_Failed = false;
  std::string why;
  const int fd = CreateOutputFile(path, why);
  m_File = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!m_File) {
    // A failed fdopen does not take over the descriptor, so it is still ours to close.
    if (fd >= 0) ::close(fd);
    Debug::LogError(Format(
        "The vision results could not be recorded to '{0}' ({1}): check that its folder exists and can be "
        "written",
        path, fd >= 0 ? std::string(std::strerror(errno)) : why));
    m_Failed = true;
    return false;
  }
  m_Path = path;
  m_Count = 0;
  m_Line.reserve(4096);
  if (std::fwrite(ReplayFile::kHeader.data(), 1, ReplayFile::kHeader.size(), m_File) !=
          ReplayFile::kHeader.size() ||
      std::fflush(m_File) != 0) {
    Debug::LogError(Format("The vision results could not be recorded to '{0}': the write failed ({1})", path,
                           std::strerror(errno)));
    Close();
    m_Failed = true;
    return false;
  }
  return true;
}

void ResultRecorder::Close() {
  if (!m_File) return;
  // The last results reach the disk only here: a close that fails (a full disk) loses them.
  const bool ok = std::fflush(m_File) == 0 && ::fsync(::fileno(m_File)) == 0;
  // Saved because fclose may overwrite the errno of a failed flush or sync.
  const int err = errno;
  if (std::fclose(m_File) != 0 || !ok) {
    if (!m_Failed)
      Debug::LogError(
          Format("Recording the vision results to '{0}' did not finish: {1}; the recording is cut short",
                 m_Path, std::strerror(ok ? errno : err)));
    m_Failed = true;
  }
  // fclose releases the stream even when it fails, so the pointer must not be used again.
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
  // With time 12.5 and clock 14 the stamp is '@12.500000000/14.000000000'; a NaN clock leaves out
  // the '/' part.
  if (std::isfinite(clock))
    ReplayFile::FormatLine(time, clock, text, m_Line);
  else
    ReplayFile::FormatLine(time, text, m_Line);
  if (std::fwrite(m_Line.data(), 1, m_Line.size(), m_File) != m_Line.size() || std::fflush(m_File) != 0) {
    Debug::LogError(Format(
        "Recording the vision results to '{0}' stopped: the write failed ({1}); the results so far are "
        "kept",
        m_Path, std::strerror(errno)));
    // Set before Close, which then logs no second error for the same failure.
    m_Failed = true;
    Close();
    return;
  }
  // Reached only after a successful flush; header lines are not counted.
  ++m_Count;
}

}  // namespace juggle
