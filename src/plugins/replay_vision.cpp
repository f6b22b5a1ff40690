#include "plugins/replay_vision.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/format.h"

namespace juggle {
namespace {
ReplayVision* g_Current = nullptr;
double g_StampShift = 0;
}  // namespace

void ReplayVision::SetStampShift(double seconds) { g_StampShift = std::isfinite(seconds) ? seconds : 0.0; }
double ReplayVision::StampShift() { return g_StampShift; }

ReplayVision::ReplayVision(std::shared_ptr<const std::vector<ReplayLine>> lines, std::string path)
    : m_Lines(lines ? std::move(lines) : std::make_shared<const std::vector<ReplayLine>>()),
      m_Path(std::move(path)) {
  // The gap between the last two stamps, kept after the last line.
  const std::size_t n = m_Lines->size();
  if (n >= 2 && (*m_Lines)[n - 1].time && (*m_Lines)[n - 2].time)
    m_LastGap = std::max(0.0, *(*m_Lines)[n - 1].time - *(*m_Lines)[n - 2].time);
  g_Current = this;
  NativeManager::SetResultOrigin(this);
}

ReplayVision::~ReplayVision() {
  if (g_Current == this) g_Current = nullptr;
  if (NativeManager::ResultOrigin() == this) NativeManager::SetResultOrigin(nullptr);
}

ReplayVision* ReplayVision::Current() { return g_Current; }

void ReplayVision::OnFrame(CommEnum::VisionMode /*mode*/, std::int32_t /*texture*/) {
  ++m_Requested;
  // A line without a stamp (or one already due) is answered at once.
  Tick(m_Time, m_Clock);
}

void ReplayVision::Tick(double time, double clock) {
  m_Time = time;
  m_Clock = clock;
  while (m_Answered < m_Requested) {
    const std::uint64_t index = m_Answered;
    if (index < m_Lines->size()) {
      const ReplayLine& line = (*m_Lines)[index];
      const double due = line.time ? *line.time + g_StampShift : 0.0;
      if (line.time && time + kStampTolerance < due) return;  // not due yet
      // At the line's very game time (a pause holds it there for many frames), the real clock says which of
      // those frames it came at.
      if (line.time && line.clock && std::isfinite(clock)) {
        const double lead = clock - time, recordedLead = *line.clock - due;
        if (std::isnan(m_LeadOffset)) m_LeadOffset = recordedLead - lead;
        if (time <= due + kStampTolerance && lead + m_LeadOffset + kStampTolerance < recordedLead) return;
      }
    } else if (time + kStampTolerance < m_LastAnswer + m_LastGap) {
      // Past the last line the empty answers keep the recording's last pace, so the frames up to where the
      // recording ends see what the recorded run saw.
      return;
    }
    AnswerNext();
  }
}

void ReplayVision::AnswerNext() {
  const std::uint64_t index = m_Answered++;
  m_LastAnswer = m_Time;
  Answer(index < m_Lines->size() ? std::string_view((*m_Lines)[index].text) : std::string_view());
}

void ReplayVision::OnStopVision() {
  // Frames still with us are answered at once, so the camera can be armed again.
  while (m_Answered < m_Requested) AnswerNext();
}

void ReplayVision::DescribeResult(std::uint64_t index, std::string& out) const {
  const std::string_view file = m_Path.empty() ? std::string_view("the replay") : std::string_view(m_Path);
  if (index < m_Lines->size())
    out = Format("replay '{0}', line {1}", file, static_cast<unsigned long long>((*m_Lines)[index].line));
  else
    out = Format("replay '{0}', after its last line", file);
}

}  // namespace juggle
