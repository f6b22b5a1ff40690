#pragma once
// The vision back end that answers with results recorded earlier (see replay_file.h): the first frame sent
// gets the first line, the next frame the next line, and so on; after the last line every frame gets an empty
// text. A line with a time-stamp is answered at the first frame whose game time is at or after its stamp
// (never before its frame was sent), so a run replays at the pace it was recorded at; a line without one is
// answered at once. While the game is paused its time stands still, so of the frames at a line's game time
// the line waits for the one at its real-clock stamp (taken relative to the first line's, so a replay that
// started sooner or later after the program than the recording did keeps its pace). After the last line
// every frame gets an empty text, at the pace of the recording's last two lines. Answers are given on the
// main thread, once per frame (Tick, before the plug-in messages are delivered), so a headless replay reaches
// the game at frames that depend only on the file.
//
// It names the file and line of each result for messages about bad results (IResultOrigin).
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "plugins/replay_file.h"
#include "plugins/vision_plugin.h"
#include "vision/native_manager.h"

namespace juggle {

class ReplayVision final : public VisionPlugin, public IResultOrigin {
 public:
  // A stamp this close to a frame's time counts as reached (the file keeps microseconds and better).
  static constexpr double kStampTolerance = 1e-6;

  explicit ReplayVision(std::shared_ptr<const std::vector<ReplayLine>> lines, std::string path = {});
  ~ReplayVision() override;
  ReplayVision(const ReplayVision&) = delete;
  ReplayVision& operator=(const ReplayVision&) = delete;

  // The live instance (null when the back end is not running).
  static ReplayVision* Current();
  // Seconds added to every line's game time, for every replay from now on (0 at first): a recording whose
  // play started later than this run's (after time in a window's menu) is answered as much earlier.
  static void SetStampShift(double seconds);
  static double StampShift();
  // Once per frame, on the main thread, with the frame's game time and real clock: answers the frames that
  // are due.
  void Tick(double time, double clock = std::numeric_limits<double>::quiet_NaN());

  std::uint64_t framesAnswered() const { return m_Answered; }
  std::size_t lineCount() const { return m_Lines->size(); }

  void DescribeResult(std::uint64_t index, std::string& out) const override;

 protected:
  void OnFrame(CommEnum::VisionMode mode, std::int32_t texture) override;
  void OnStopVision() override;

 private:
  void AnswerNext();

  std::shared_ptr<const std::vector<ReplayLine>> m_Lines;
  std::string m_Path;
  std::uint64_t m_Requested = 0;  // frames sent
  std::uint64_t m_Answered = 0;   // frames answered
  double m_Time = 0;
  double m_Clock = std::numeric_limits<double>::quiet_NaN();
  // How far the recording's real clock ran ahead of its game time, less this run's, at the first line with a
  // clock (NaN before): pauses the recording had are found again by comparing the two leads.
  double m_LeadOffset = std::numeric_limits<double>::quiet_NaN();
  double m_LastAnswer = -1e9;  // game time of the last answer
  double m_LastGap = 0;        // the recording's last interval between results
};

}  // namespace juggle
