/*
 * Turns each result into the current list in one pass over reused lists: the last list becomes the
 * memory, the parsed boxes are filtered and scaled, the memory fills in for missing feet, and the
 * list is sorted and labelled before subscribers see it. The filters and the foot warnings judge
 * raw boxes in detection-picture pixels, while overlap, matching and sorting work on screen
 * pixels. Labelling has to follow the memory step, because re-added detections take part in it.
 */
#include "vision/vision_data_pool.h"

#include <cmath>

#include "foundation/comm_func.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/time.h"
#include "vision/native_manager.h"
#include "vision/result_path.h"
#include "vision/vision_warning_text.h"

namespace juggle {
namespace {

// Room for the detections of one result and the memory, so results do not allocate.
constexpr std::size_t kReservedDetections = 16;

bool IsFinite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Two rectangles overlap when each one's right edge lies strictly right of the other's left edge and each
// one's bottom edge strictly below the other's top edge.
bool Overlaps(const Rect& a, const Rect& b) {
  // Boxes that only touch do not overlap: with one from x 0 to 100 and the next from 100 to 200,
  // the test 100 > 100 fails and both are kept.
  return a.x + a.width > b.x && b.x + b.width > a.x && a.y + a.height > b.y && b.y + b.height > a.y;
}

}  // namespace

VisionDataPool::VisionDataPool() {
  visionData.reserve(kReservedDetections);
  previousVisionData.reserve(kReservedDetections);
  nativeVisionData.Recog.reserve(kReservedDetections);
}

// Sets the box thresholds anew, so values given to them before this call are lost; the score
// threshold, the box limit and the lifetime keep theirs. Without a bridge the ratio stays as it
// was.
void VisionDataPool::Init() {
  topYThreshold = 0;
  maxHeight = 200;
  maxWidth = 150;
  minHeight = 40;
  minWidth = 20;
  if (NativeManager* native = NativeManager::Instance()) ratio = native->_ratio;
  NativeManager::onJsonData().AddListener(this, &VisionDataPool::OnNativeVision);
}

JUGGLE_RESULT_PATH std::optional<Vec2> VisionDataPool::DetectionRatio(const VisionResult& result) const {
  return result.frame.detectionRatio ? result.frame.detectionRatio : m_DetectionRatio;
}

void VisionDataPool::OnNativeVision(std::string_view resp) {
  VisionResult result;
  result.text = resp;
  result.index = stats.results;
  OnNativeVision(result);
}

JUGGLE_RESULT_PATH void VisionDataPool::OnNativeVision(const VisionResult& result) {
  // Before anything else: the code this result runs through comes in while the first steps wait for it.
  PrefetchResultPath();
  const std::string_view resp = result.text;
  ++stats.results;
  VisionWarningText::SetIsEnable(false);
  lastWarning = Warning::None;
  nativeVisionData.Recog.clear();
  nativeVisionData.Status.clear();
  nativeVisionData.Warning.clear();

  previousVisionData.clear();
  for (const VisionData& current : visionData) {
    VisionData& remembered = previousVisionData.emplace_back();
    remembered.Set(current);
    // A new detection starts at 40, so its first copy holds 39, and a re-added copy goes on
    // counting down from there. Unseen, it is re-added in 39 results in a row and dropped in the
    // 40th, when it reaches 0.
    remembered.lifetime -= 1;
  }
  visionData.clear();

  // The current list is empty by now, so the result after an empty text finds no memory to re-add.
  if (resp.empty()) {
    onNativeVision.Invoke(nullptr, result);
    return;
  }

  SummariseBadResults(Time::unscaledTime());
  m_ParseError.clear();
  if (!ReadNativeDetectData(resp, nativeVisionData, m_ParseError))
    ReportBadResult(m_ParseError, result.index);

  const std::optional<Vec2> detectionRatio = DetectionRatio(result);
  std::int32_t accepted = 0;
  for (const Recognition& entry : nativeVisionData.Recog) {
    if (accepted >= maxDetection) break;
    if (!IsAcceptable(entry)) continue;
    if (!detectionRatio || !AddVisionData(entry, *detectionRatio)) {
      // Without a usable ratio the boxes cannot be placed on the screen: the whole result is dropped.
      if (!m_WarnedNoRatio) {
        Debug::LogWarning(
            "The detection pool dropped a result: there is no usable detection ratio to convert boxes to "
            "screen pixels. Add a VisionCamera (which gives the detection size) to the scene, or supply the "
            "ratio with VisionDataPool::SetDetectionRatio");
        m_WarnedNoRatio = true;
      }
      // Subscribers hear nothing of a dropped result, unlike an empty text, and the next result
      // starts without memory.
      visionData.clear();
      return;
    }
    ++accepted;
    ++stats.accepted;
  }

  if (accepted < maxDetection) AddPreviousDetections();
  if (lastWarning == Warning::None && nativeVisionData.Warning == "dark") {
    ++stats.warnings;
    lastWarning = Warning::TooDark;
    VisionWarningText::SetText(kTooDarkText);
    VisionWarningText::SetIsEnable(true);
  }
  SetLeftRight();
  onNativeVision.Invoke(&visionData, result);
}

JUGGLE_RESULT_PATH void VisionDataPool::SummariseBadResults(double now) {
  // With a bad result logged at 10.0 s and two more counted at 10.3 and 10.6, a result at 11.2
  // logs "2 more" and opens a new window there. This runs before parsing, so if that result is bad
  // too, it is counted for the next summary instead of getting its own line.
  if (m_BadSuppressed == 0 || now - m_BadWindowStart < kBadResultWindow) return;
  Debug::LogWarning(Format("... and {0} more bad vision results in the last {1} s (the latest from {2})",
                           static_cast<unsigned long long>(m_BadSuppressed),
                           static_cast<int>(std::lround(now - m_BadWindowStart)), m_Origin));
  m_BadSuppressed = 0;
  m_BadWindowStart = now;
}

void VisionDataPool::ReportBadResult(const std::string& problem, std::uint64_t index) {
  ++stats.bad;
  // Worked out before the window check, so that a later summary can name the latest bad result
  // even though its own line was held back.
  NativeManager::DescribeResult(index, m_Origin);
  const double now = Time::unscaledTime();
  if (now - m_BadWindowStart < kBadResultWindow) {
    ++m_BadSuppressed;
    return;
  }
  m_BadWindowStart = now;
  // The boxes read before the error are used; the rest of the text is ignored.
  Debug::LogWarning(
      Format("Bad vision result from {0}: {1} The boxes read before the error are used.", m_Origin, problem));
}

JUGGLE_RESULT_PATH bool VisionDataPool::IsAcceptable(const Recognition& e) const {
  // A value that is not a number (or is infinite) would poison the foot's tracker for good.
  if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.w) || !std::isfinite(e.h) ||
      !std::isfinite(e.score))
    return false;
  return minHeight < e.h && e.h < maxHeight && minWidth < e.w && e.w < maxWidth && e.y > topYThreshold &&
         e.score > scoreThreshold;
}

JUGGLE_RESULT_PATH bool VisionDataPool::AddVisionData(const Recognition& entry, Vec2 detectionRatio) {
  const float sx = detectionRatio.x * ratio;
  const float sy = detectionRatio.y * ratio;
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return false;

  VisionData& added = visionData.emplace_back();
  added.Set(entry);
  // The ratio is picture over screen, so the boxes are divided by it: at 0.5 on both axes, a box
  // at x 100 that is 60 wide lands at 200 and is 120 wide.
  added.rect = Rect{added.rect.x / sx, added.rect.y / sy, added.rect.width / sx, added.rect.height / sy};
  added.lifetime = framesToPersist;
  // A box too far out to be placed on the screen counts, but is not kept.
  if (!IsFinite(added.rect)) {
    visionData.pop_back();
    return true;
  }
  const std::size_t n = visionData.size();
  if (n > 1 && Overlaps(visionData[n - 1].rect, visionData[n - 2].rect)) visionData.pop_back();
  return true;
}

JUGGLE_RESULT_PATH void VisionDataPool::AddPreviousDetections() {
  // Each current detection takes its closest remembered one out of the memory, so two cannot claim
  // the same one and what is left are feet not seen this time. With feet remembered at x 100 and
  // 500 and one now at 480, the one at 500 goes and the one at 100 is re-added. Nearness is only
  // relative: a single remembered foot is claimed even from across the screen.
  for (const VisionData& current : visionData) RemoveClosestPreviousDetection(current);

  if (IsLargeDetection()) {
    ++stats.warnings;
    lastWarning = Warning::TooClose;
    VisionWarningText::SetText(kTooCloseText);
    VisionWarningText::SetIsEnable(true);
    return;
  }
  if (IsHighDetection()) {
    ++stats.warnings;
    lastWarning = Warning::TooHigh;
    VisionWarningText::SetText(kTooHighText);
    VisionWarningText::SetIsEnable(true);
    return;
  }
  for (const VisionData& remembered : previousVisionData)
    if (remembered.lifetime > 0) visionData.push_back(remembered);
}

JUGGLE_RESULT_PATH void VisionDataPool::RemoveClosestPreviousDetection(const VisionData& current) {
  const int closest = FindClosestPreviousDetection(current);
  if (closest >= 0) previousVisionData.erase(previousVisionData.begin() + closest);
}

JUGGLE_RESULT_PATH int VisionDataPool::FindClosestPreviousDetection(const VisionData& current) const {
  float best = 999999.f;
  int match = -1;
  const Vec2 centre = current.rect.center();
  for (std::size_t i = 0; i < previousVisionData.size(); ++i) {
    const float distance = Vec2::Distance(centre, previousVisionData[i].rect.center());
    if (distance < best) {
      best = distance;
      match = static_cast<int>(i);
    }
  }
  return match;
}

JUGGLE_RESULT_PATH bool VisionDataPool::IsLargeDetection() const {
  for (const Recognition& e : nativeVisionData.Recog)
    if ((e.h > maxHeight || e.w > maxWidth) && e.score > scoreThreshold) return true;
  return false;
}

JUGGLE_RESULT_PATH bool VisionDataPool::IsHighDetection() const {
  for (const Recognition& e : nativeVisionData.Recog)
    if (e.y <= topYThreshold && e.score > scoreThreshold) return true;
  return false;
}

JUGGLE_RESULT_PATH void VisionDataPool::SetLeftRight() {
  // Insertion sort by x: stable, and it needs no buffer.
  for (std::size_t i = 1; i < visionData.size(); ++i)
    for (std::size_t j = i; j > 0 && visionData[j].rect.x < visionData[j - 1].rect.x; --j)
      std::swap(visionData[j], visionData[j - 1]);
  // Labels follow the order on the screen, not the foot's earlier label, which a re-added
  // detection still carries. A foot alone at x 500 is RIGHT; when another appears at 700, the
  // first becomes LEFT and the new one RIGHT.
  if (visionData.size() >= 2) {
    visionData[0].footType = CommEnum::FootType::LEFT;
    visionData[1].footType = CommEnum::FootType::RIGHT;
  } else if (visionData.size() == 1) {
    visionData[0].footType = CommEnum::FootType::RIGHT;
  }
}

}  // namespace juggle
