#pragma once
// The detection pool: turns each result text of the vision plug-in into at most two foot detections in
// screen pixels, sorted left to right and labelled LEFT and RIGHT, and hands them to its subscribers (the
// vision controller).
//
// Per result (OnNativeVision), in order: the warning is hidden; the memory is rebuilt from the current
// detections (each copy one result older); an empty text raises the event with no list and stops there.
// Otherwise the text is parsed and its boxes are walked in order. A box is accepted only when, strictly,
// minHeight < h < maxHeight, minWidth < w < maxWidth, y > topYThreshold and score > scoreThreshold (and all
// its values are numbers); walking stops at maxDetection accepted boxes. An accepted box that overlaps the
// one accepted just before it is removed again but still counts. With fewer than maxDetection accepted, the
// remembered detections no current one claims as its closest are re-added, unless a box was too large
// ("Foot too close!") or too high ("Foot too high!"): then the warning shows and nothing is re-added.
// A result that says the picture is too dark shows its own warning when no foot warning applies.
//
// Screen pixels come from the detection ratio the result carries (the vision camera puts it on the frame it
// sends); a result without one (a tool, a test) uses the ratio supplied with SetDetectionRatio. Without
// either, a result with an accepted box is dropped.
//
// The pool exists once per process, made on first use; it subscribes to the bridge's result hook
// (NativeManager::onJsonData) when it is made. Main thread only. Once its lists have grown, a result
// allocates nothing (texts of up to 15 characters, such as "Footwear", need no heap).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/i_singleton.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "vision/native_detect_data.h"
#include "vision/vision_data.h"
#include "vision/vision_result.h"

namespace juggle {

class VisionDataPool : public ISingleton<VisionDataPool> {
 public:
  using VisionList = std::vector<VisionData>;

  static constexpr std::string_view kTooCloseText = "Foot too close!";
  static constexpr std::string_view kTooHighText = "Foot too high!";
  static constexpr std::string_view kTooDarkText = "Too dark: turn on a light!";

  // The warning the last result showed.
  enum class Warning : std::uint8_t { None, TooClose, TooHigh, TooDark };
  Warning lastWarning = Warning::None;

  // Bad results are summarised once per this many seconds of game time.
  static constexpr double kBadResultWindow = 1.0;

  // Counts since the process started, for the run summary.
  struct Stats {
    std::uint64_t results = 0;   // result texts handled
    std::uint64_t accepted = 0;  // boxes that passed the filters
    std::uint64_t warnings = 0;  // "Foot too close!" or "Foot too high!" shown
    std::uint64_t bad = 0;       // result texts that were not valid
  } stats;

  // The last parsed result.
  NativeDetectData nativeVisionData;
  // The current detections, handed to the subscribers.
  VisionList visionData;
  // The memory: copies of the previous result's detections.
  VisionList previousVisionData;
  // Raised once per result with visionData, or with null after an empty text, and the result's record (its
  // capture stamps). Both are valid only during the call.
  Event<const VisionList*, const VisionResult&> onNativeVision;

  std::int32_t framesToPersist = 40;  // lifetime of a new detection, in results
  float scoreThreshold = 0.4f;        // minimum score, exclusive
  std::int32_t maxDetection = 2;      // accepted boxes per result
  // Thresholds on the raw box, in detection-picture pixels (all exclusive).
  float topYThreshold = 0;  // a box whose top edge is at or above this line is too high
  float maxHeight = 200;
  float maxWidth = 150;
  float minHeight = 40;
  float minWidth = 20;
  // Screen ratio of the bridge (NativeManager::_ratio), read at set-up.
  float ratio = 1;

  // The result handler: called by the bridge for every result.
  void OnNativeVision(const VisionResult& result);
  // A result text without stamps (tools, tests).
  void OnNativeVision(std::string_view resp);
  // Empties the current list, so the next result starts without memory.
  void ClearVisionData() { visionData.clear(); }

  // The detection ratio used for results that carry none (tests, tools); nullopt forgets it.
  void SetDetectionRatio(std::optional<Vec2> detectionRatio) { m_DetectionRatio = detectionRatio; }
  // The ratio a result uses: its own, else the one supplied; nullopt when there is none.
  std::optional<Vec2> DetectionRatio(const VisionResult& result) const;

  void Init() override;

 private:
  friend class ISingleton<VisionDataPool>;
  VisionDataPool();

  bool IsAcceptable(const Recognition& entry) const;
  // Appends the entry converted to screen pixels; false when no detection ratio is known.
  bool AddVisionData(const Recognition& entry, Vec2 detectionRatio);
  void AddPreviousDetections();
  void RemoveClosestPreviousDetection(const VisionData& current);
  // Index of the remembered detection whose centre is closest to current's; -1 when the memory is empty.
  int FindClosestPreviousDetection(const VisionData& current) const;
  bool IsLargeDetection() const;
  bool IsHighDetection() const;
  void SetLeftRight();

  // A malformed result is reported in one warning line naming where it came from; more within a second of
  // game time are counted and summarised in one line.
  void ReportBadResult(const std::string& problem, std::uint64_t index);
  void SummariseBadResults(double now);

  std::optional<Vec2> m_DetectionRatio;
  bool m_WarnedNoRatio = false;
  std::string m_ParseError;
  std::string m_Origin;
  double m_BadWindowStart = -1e9;
  std::uint64_t m_BadSuppressed = 0;
};

}  // namespace juggle
