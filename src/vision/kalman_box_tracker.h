#pragma once
// One Kalman box tracker: follows one foot slot's box with a constant-velocity model of its centre and area.
//
// The tracker is created at its slot's first detection and lives as long as the vision controller. Every
// displayed frame asks it for a prediction (one step); every detection of its slot corrects it. The rates in
// the state are per step, not per second. Predict and Update never allocate.
#include <optional>

#include "platform/engine/math.h"
#include "vision/kalman_helper.h"
#include "vision/prediction.h"

namespace juggle {

class KalmanBoxTracker {
 public:
  using Prediction = KalmanHelpers::Prediction;

  // Index of each value in the state vector.
  static constexpr int kCx = 0, kCy = 1, kArea = 2, kRatio = 3, kVcx = 4, kVcy = 5, kVarea = 6;

  explicit KalmanBoxTracker(const Rect& rect);

  // Starts over from the rectangle: all rates 0, the initial covariance, empty history.
  void Init(const Rect& rect);
  // Advances one step and returns the predicted box, or nothing when the state is not a number.
  std::optional<Prediction> Predict();
  // Corrects the state with a measurement [cx, cy, area, ratio] (see KalmanHelper::RectToMatrix) and forgets
  // the predictions made since the last correction.
  void Update(const BoxKalmanFilter::MeasurementVector& measurement);
  // Builds the transition F, measurement matrix H and the noises Q and R.
  void InitHyperParams();

  BoxKalmanFilter kf;
  BoxKalmanFilter::StateMatrix F;
  BoxKalmanFilter::MeasurementMatrix H;
  BoxKalmanFilter::StateMatrix Q;
  BoxKalmanFilter::MeasurementCovariance R;
  // The newest prediction since the last update; only the newest is ever read, so only it is kept.
  std::optional<Prediction> history;
  KalmanHelpers::KalmanHelper kalmanHelper;
};

}  // namespace juggle
