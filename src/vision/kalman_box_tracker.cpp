#include "vision/kalman_box_tracker.h"

#include "vision/result_path.h"

#include <algorithm>
#include <cmath>

namespace juggle {

namespace {
// The starting uncertainty: the box is known to a few pixels, its rates hardly at all.
BoxKalmanFilter::StateMatrix InitialCovariance(const KalmanBoxTracker::Noise& n) {
  BoxKalmanFilter::StateVector diagonal;
  const double p = n.position * n.position, a = n.area * n.area;
  diagonal << 4 * p, 4 * p, 4 * a, 4 * n.ratio * n.ratio, 1e6, 1e6, 1e4 * a;
  return diagonal.asDiagonal();
}
}  // namespace

BoxTrackerNoise BoxTrackerNoise::Scaled(double scale) const {
  BoxTrackerNoise n = *this;
  n.acceleration *= scale;
  n.areaAcceleration *= scale * scale;
  n.position *= scale;
  n.area *= scale * scale;
  return n;
}

KalmanBoxTracker::KalmanBoxTracker(const Rect& rect, const Noise& noise) : m_Noise(noise) { Init(rect); }

void KalmanBoxTracker::Init(const Rect& rect) {
  history.reset();
  InitHyperParams(0);
  Restart(kalmanHelper.RectToMatrix(rect));
}

void KalmanBoxTracker::Restart(const BoxKalmanFilter::MeasurementVector& box) {
  BoxKalmanFilter::StateVector x = BoxKalmanFilter::StateVector::Zero();
  x.head<kBoxMeasurementSize>() = box;
  if (!x.allFinite()) {
    // No box to start from (only a caller's mistake gets here): a small box at the origin, never a number
    // that is none.
    x.setZero();
    x(kArea) = kMinArea;
    x(kRatio) = 1;
  }
  kf = BoxKalmanFilter(x, InitialCovariance(m_Noise));
  KeepInRange();
  m_GoodState = kf.State();
  m_GoodCovariance = kf.Covariance();
}

JUGGLE_RESULT_PATH void KalmanBoxTracker::InitHyperParams(double dt) {
  // Constant velocity: cx += vcx dt, cy += vcy dt, s += vs dt; the ratio has no rate.
  F.setIdentity();
  F(kCx, kVcx) = dt;
  F(kCy, kVcy) = dt;
  F(kArea, kVarea) = dt;

  // A detection measures cx, cy, s and r directly.
  H.setZero();
  H.leftCols<kBoxMeasurementSize>().setIdentity();

  // A random acceleration that goes on all the time (white noise of density sigma^2 x kNoiseStep, sigma
  // being its spread over one kNoiseStep): over dt a rate spreads by q dt, its value by q dt^3 / 3, the two
  // together by q dt^2 / 2. Predictions of dt / n, n times, add up to one of dt, so the tracker follows a
  // foot alike however many frames a second predict it.
  Q.setZero();
  const double dt2 = dt * dt, dt3 = dt2 * dt;
  auto pair = [&](int value, int rate, double sigma) {
    const double q = sigma * sigma * kNoiseStep;
    Q(value, value) = q * dt3 / 3;
    Q(value, rate) = Q(rate, value) = q * dt2 / 2;
    Q(rate, rate) = q * dt;
  };
  pair(kCx, kVcx, m_Noise.acceleration);
  pair(kCy, kVcy, m_Noise.acceleration);
  pair(kArea, kVarea, m_Noise.areaAcceleration);
  Q(kRatio, kRatio) = m_Noise.ratioRate * m_Noise.ratioRate * kNoiseStep * dt;

  BoxKalmanFilter::MeasurementVector r;
  r << m_Noise.position * m_Noise.position, m_Noise.position * m_Noise.position, m_Noise.area * m_Noise.area,
      m_Noise.ratio * m_Noise.ratio;
  R = r.asDiagonal();
}

JUGGLE_RESULT_PATH bool KalmanBoxTracker::Healthy() const {
  return kf.State().allFinite() && kf.Covariance().allFinite();
}

JUGGLE_RESULT_PATH void KalmanBoxTracker::KeepInRange() {
  BoxKalmanFilter::StateVector& x = kf.State();
  if (x(kArea) < kMinArea) {
    x(kArea) = kMinArea;
    x(kVarea) = std::max(0.0, x(kVarea));
  }
  x(kRatio) = std::clamp(x(kRatio), kMinRatio, kMaxRatio);
}

void KalmanBoxTracker::Recover() {
  kf.State() = m_GoodState;
  kf.Covariance() = m_GoodCovariance;
}

// The filter's steps are inlined, so that all of the step lies with the rest of the result path.
JUGGLE_RESULT_PATH [[gnu::flatten]] std::optional<KalmanBoxTracker::Prediction> KalmanBoxTracker::Predict(
    double dt) {
  if (!(dt >= 0)) dt = 0;
  dt = std::min(dt, kMaxStep);
  BoxKalmanFilter::StateVector& x = kf.State();
  // A shrinking box must not reach a negative area on its rate alone.
  if (x(kVarea) * dt + x(kArea) <= 0) x(kVarea) = 0;

  InitHyperParams(dt);
  kf.Predict(F, Q);

  KalmanHelpers::BoundingBox box{static_cast<float>(x(kCx)), static_cast<float>(x(kCy)),
                                 static_cast<float>(x(kArea)), static_cast<float>(x(kRatio))};
  if (!Healthy() || !std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.area) ||
      !std::isfinite(box.ratio)) {
    // Nothing this frame; the next one goes on from the last sound state.
    Recover();
    return std::nullopt;
  }
  KeepInRange();
  box.area = static_cast<float>(x(kArea));
  box.ratio = static_cast<float>(x(kRatio));
  m_GoodState = kf.State();
  m_GoodCovariance = kf.Covariance();

  Prediction prediction;
  prediction.bbox = box;
  prediction.score = 0;
  // Screen y points down; the velocity's y points up.
  prediction.velocity = Vec2{static_cast<float>(x(kVcx)), static_cast<float>(-x(kVcy))};
  history = prediction;
  return history;
}

JUGGLE_RESULT_PATH [[gnu::flatten]] KalmanBoxTracker::UpdateResult KalmanBoxTracker::Update(
    const BoxKalmanFilter::MeasurementVector& measurement, double age, double interval) {
  history.reset();
  if (!measurement.allFinite() || !(measurement(kArea) > 0) || !(measurement(kRatio) > 0))
    return UpdateResult::Refused;
  if (!(age > 0)) age = 0;
  age = std::min(age, kMaxStep);
  const double scale = interval > 0 ? std::clamp(m_Noise.interval / interval, 0.25, 4.0) : 1.0;
  const BoxKalmanFilter::MeasurementCovariance r = R * scale;
  // The detection shows the box `age` seconds ago: measure the state carried back along its rates, which is
  // H F(-age).
  BoxKalmanFilter::MeasurementMatrix h = H;
  h(kCx, kVcx) = -age;
  h(kCy, kVcy) = -age;
  h(kArea, kVarea) = -age;

  // How far the detection lies from where the state expects it, in the state's own uncertainty plus the
  // detection's: a box that jumps farther than a foot can move or grow is a wrong detection, not the foot.
  BoxKalmanFilter::MeasurementCovariance s = r;
  s.noalias() += h * kf.Covariance() * h.transpose();
  BoxKalmanFilter::MeasurementVector innovation = measurement;
  innovation.noalias() -= h * kf.State();
  const Eigen::LDLT<BoxKalmanFilter::MeasurementCovariance> ldlt(s);
  const double distance = innovation.dot(ldlt.solve(innovation));
  if (ldlt.info() != Eigen::Success || !std::isfinite(distance)) {
    // The uncertainty itself went wrong: start over at the detection.
    Restart(measurement);
    return UpdateResult::Restarted;
  }
  if (distance > kGate) {
    ++m_Gated;
    return UpdateResult::Gated;
  }
  kf.Update(measurement, h, r);
  if (!Healthy()) {
    Restart(measurement);
    return UpdateResult::Restarted;
  }
  KeepInRange();
  m_GoodState = kf.State();
  m_GoodCovariance = kf.Covariance();
  return UpdateResult::Applied;
}

}  // namespace juggle
