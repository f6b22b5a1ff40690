#include "vision/kalman_box_tracker.h"

#include <cmath>

namespace juggle {

namespace {
// The starting uncertainty: the box is known to a few pixels, its rates not at all.
BoxKalmanFilter::StateMatrix InitialCovariance() {
  BoxKalmanFilter::StateVector diagonal;
  diagonal << 10, 10, 10, 10, 10000, 10000, 10000;
  return diagonal.asDiagonal();
}
}  // namespace

KalmanBoxTracker::KalmanBoxTracker(const Rect& rect) { Init(rect); }

void KalmanBoxTracker::Init(const Rect& rect) {
  history.reset();
  InitHyperParams();
  kf = BoxKalmanFilter(kalmanHelper.RectToX(rect), InitialCovariance());
}

void KalmanBoxTracker::InitHyperParams() {
  // Constant velocity: cx += vcx, cy += vcy, s += vs per step; the ratio has no rate.
  F.setIdentity();
  F(kCx, kVcx) = 1;
  F(kCy, kVcy) = 1;
  F(kArea, kVarea) = 1;

  // A detection measures cx, cy, s and r directly.
  H.setZero();
  H.leftCols<kBoxMeasurementSize>().setIdentity();

  // Process noise: 1 on the box values, 0.01 on the rates of cx and s, and the least, 0.0001, on the rate of
  // cy.
  BoxKalmanFilter::StateVector q;
  q << 1, 1, 1, 1, 0.01, 0.0001, 0.01;
  Q = q.asDiagonal();

  // A detection's area and ratio are trusted less than its centre.
  BoxKalmanFilter::MeasurementVector r;
  r << 1, 1, 10, 10;
  R = r.asDiagonal();
}

std::optional<KalmanBoxTracker::Prediction> KalmanBoxTracker::Predict() {
  BoxKalmanFilter::StateVector& x = kf.State();
  // A shrinking box must not reach a negative area on its rate alone.
  if (x(kVarea) + x(kArea) <= 0) x(kVarea) = 0;

  kf.Predict(F, Q);

  const KalmanHelpers::BoundingBox box{static_cast<float>(x(kCx)), static_cast<float>(x(kCy)),
                                       static_cast<float>(x(kArea)), static_cast<float>(x(kRatio))};
  if (std::isnan(box.x) || std::isnan(box.y) || std::isnan(box.area) || std::isnan(box.ratio)) {
    return std::nullopt;
  }

  Prediction prediction;
  prediction.bbox = box;
  prediction.score = 0;
  // Screen y points down; the velocity's y points up.
  prediction.velocity = Vec2{static_cast<float>(x(kVcx)), static_cast<float>(-x(kVcy))};
  history = prediction;
  return history;
}

void KalmanBoxTracker::Update(const BoxKalmanFilter::MeasurementVector& measurement) {
  history.reset();
  kf.Update(measurement, H, R);
}

}  // namespace juggle
