/*
 * Keeps the box trackers in a vector and passes predictions and corrections on to them by index.
 * Predict and Update both ask HasTracker first, so a bad index ends in a log line instead of an
 * access outside the vector.
 */
#include "vision/sort_smoothing.h"

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "vision/result_path.h"

namespace juggle {

SORTSmoothing::SORTSmoothing() { trackers.reserve(kReservedTrackers); }

void SORTSmoothing::InitTracker(const Rect& rect) { trackers.emplace_back(rect, m_Noise); }

JUGGLE_RESULT_PATH std::optional<SORTSmoothing::Prediction> SORTSmoothing::Predict(int trackerID, double dt) {
  if (!HasTracker(trackerID, "Predict")) return std::nullopt;
  return trackers[static_cast<std::size_t>(trackerID)].Predict(dt);
}

JUGGLE_RESULT_PATH void SORTSmoothing::Update(const VisionData& detection, int trackerID, double age,
                                              double interval) {
  if (!HasTracker(trackerID, "Update")) return;
  // Only the rectangle reaches the filter, in its measurement form; the score plays no part here.
  trackers[static_cast<std::size_t>(trackerID)].Update(kalmanHelper.RectToMatrix(detection.rect), age,
                                                       interval);
}

JUGGLE_RESULT_PATH bool SORTSmoothing::HasTracker(int trackerID, const char* operation) const {
  // With two trackers, 0 and 1 pass, while -1 and 2 are logged.
  if (trackerID >= 0 && static_cast<std::size_t>(trackerID) < trackers.size()) return true;
  Debug::LogError(
      Format("SORTSmoothing.{0}: there is no tracker {1} ({2} created); create it with InitTracker "
             "at the slot's first detection",
             operation, trackerID, trackers.size()));
  return false;
}

}  // namespace juggle
