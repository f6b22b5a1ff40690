#pragma once
// The set of box trackers, one per foot slot, in the manner of simple online and realtime tracking.
//
// Tracker k serves foot slot k and is created at the slot's first accepted detection; the detection at
// position k of a result always corrects tracker k. Trackers are never matched, aged out or removed.
#include <optional>
#include <vector>

#include "platform/engine/math.h"
#include "vision/kalman_box_tracker.h"
#include "vision/kalman_helper.h"
#include "vision/prediction.h"
#include "vision/vision_data.h"

namespace juggle {

class SORTSmoothing {
 public:
  // A tracker's predicted box with the foot's velocity (screen pixels per second, y pointing up).
  using Prediction = KalmanHelpers::Prediction;

  // Room for the two foot slots is reserved here, so creating their trackers during play does not allocate.
  static constexpr int kReservedTrackers = 2;

  SORTSmoothing();

  // Creates a tracker from the rectangle and appends it: its index is the previous tracker count. It uses
  // the noise given to SetNoise.
  void InitTracker(const Rect& rect);
  // The model noise of trackers created from now on.
  void SetNoise(const KalmanBoxTracker::Noise& noise) { m_Noise = noise; }
  const KalmanBoxTracker::Noise& noise() const { return m_Noise; }
  // Advances tracker trackerID by dt seconds. Nothing when its state is not a number, or when no such tracker
  // exists (logged as an error).
  std::optional<Prediction> Predict(int trackerID, double dt);
  // Corrects tracker trackerID with the detection's rect, whose picture was taken `age` seconds before the
  // tracker's last prediction and `interval` seconds after the slot's previous one (0: unknown); no
  // prediction step of its own. A trackerID without a tracker is logged as an
  // error and ignored.
  void Update(const VisionData& detection, int trackerID, double age = 0, double interval = 0);

  std::vector<KalmanBoxTracker> trackers;
  KalmanHelpers::KalmanHelper kalmanHelper;

 private:
  bool HasTracker(int trackerID, const char* operation) const;
  KalmanBoxTracker::Noise m_Noise;
};

}  // namespace juggle
