#pragma once
// What a run prints, and the headless pilot that presses the HUD's buttons for the simulated player:
// start (and retry after a lost ball), next, the camera tutorial's button and the close button of the arcade
// item tutorials. Each level's end prints one line, and each arcade round one line. The run stops after
// --levels level ends or --rounds arcade rounds, at the closing entry of the sequence (with a line saying
// that the sequence is complete), or when the next level needs a scene that is not built into the game.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/flight_log.h"
#include "app/frame_stats.h"
#include "app/options.h"
#include "platform/engine/object.h"
#include "vision/vision_camera.h"

namespace juggle {

struct Level;
class UIScript;
struct VisionData;
struct VisionResult;
class WebcamPicture;

class RunReport {
 public:
  RunReport(const Options& options, bool headless);
  ~RunReport();
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  void AfterFrame();
  bool Finished() const { return m_Finished; }
  void PrintEnd();
  // A hash of the game's state: every ball's place and velocity, every foot mark's place, the kick counters,
  // the stored progress and the frame count. A headless run with the same seed and input ends with the same
  // hash every time.
  static std::uint64_t StateHash();
  int ExitCode() const { return m_ExitCode; }
  // Vision results received and frames sent to the plug-in, both over the whole run (every level scene's
  // camera counted, as of the last AfterFrame).
  std::uint64_t ResultsReceived() const { return m_Results; }
  std::uint64_t FramesSent() const { return m_FramesSent; }
  // Coins collected in the bonus levels completed in this run.
  int BonusCoins() const { return m_BonusCoins; }
  // The apexes of the run's ball flights (the summary's "flights:" line).
  const FlightLog& flights() const { return m_Flights; }

  // Vision pipeline figures (listeners of the bridge's result hook and the detection pool's event).
  void OnResult(const VisionResult& result);
  // The camera picture of the run (--camera), for its figures; nullptr when there is none.
  void SetCamera(const WebcamPicture* camera) { m_Camera = camera; }
  void OnDetections(const std::vector<VisionData>* detections, const VisionResult& result);

 private:
  void Pilot();
  // Stops a run in which no level (nor arcade round) was started, played or ended for a long stretch of game
  // time.
  void Watchdog();
  double m_LastProgress = 0;
  int m_LastKicks = -1;
  void PilotArcade();
  // Presses the start button once it has been up for a moment; false when the attempts are used up.
  bool PressStart(UIScript& ui, double now, int number);
  void PrintLevelLine(const Level& level);
  void LevelEnded(const Level& level);
  void NextOrStop(UIScript& ui, double now);

  bool m_Pilot;
  int m_LevelLimit;  // 0: no limit
  int m_RoundLimit;  // 0: no limit
  bool m_Finished = false;
  int m_ExitCode = 0;
  int m_LevelsEnded = 0;
  int m_BonusCoins = 0;

  // The level being played.
  int m_Level = -1;
  int m_Attempts = 0;
  double m_LevelStart = -1;
  bool m_Playing = false;
  bool m_EndSeen = false;
  double m_EndTime = 0;
  double m_ButtonSeen = -1;
  double m_NextPressed = -1;
  double m_TutorialSeen = -1;  // unscaled time the arcade item tutorial came up

  // Arcade rounds.
  int m_RoundsSeen = 0;
  int m_BestScore = 0;
  double m_RoundStart = -1;

  // Vision figures.
  std::uint64_t m_Results = 0;
  std::uint64_t m_FramesSent = 0;        // over the run: the cameras gone plus the current one
  std::uint64_t m_FramesSentBefore = 0;  // by the cameras of earlier level scenes
  std::uint64_t m_FramesSentNow = 0;     // by the current camera
  Ref<VisionCamera> m_SendingCamera;     // the camera counted in m_FramesSentNow
  void CountFramesSent();
  bool m_Subscribed = false;
  bool m_Timing = false;
  std::chrono::steady_clock::time_point m_ResultArrived;
  FrameStats m_Latency;
  // Camera figures: from a picture's capture to the present of the frame that drew the foot mark for it
  // (the developer screen's samples, every one of the run).
  const WebcamPicture* m_Camera = nullptr;
  std::uint64_t m_SamplesSeen = 0;
  FrameStats m_CaptureToMark;

  FlightLog m_Flights;
};

}  // namespace juggle
