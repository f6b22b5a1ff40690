#pragma once
// One Kalman box tracker: follows one foot slot's box with a constant-velocity model of its centre and area,
// in seconds.
//
// The tracker is created at its slot's first detection and lives as long as the vision controller. Every
// displayed frame predicts it once with that frame's real time step, so the predicted box is where the foot
// is at the display time whatever the result rate; every detection of its slot corrects it, with no extra
// prediction of its own. A detection reaches the tracker some time after its picture was taken: Update takes
// that age and compares the detection with where the state says the box was then. The rates in the state
// are per second. The process noise comes from a random acceleration of the centre and of the area (and a
// slow drift of the aspect ratio), so a longer step makes the state less certain in the right proportion.
// Predict and Update never allocate.
//
// Whatever the detections, the state stays a box: after every step and every correction the area is at least
// kMinArea and the ratio within kMinRatio..kMaxRatio, and nothing in it is not a number. A detection that
// lies farther from where the state expects it than the state's own uncertainty and the detection's spread
// allow (a Mahalanobis distance squared above kGate) is gated: it is counted and left out, and as time passes
// without a correction the uncertainty grows until a foot that really moved there is taken again. A step that
// still ends in a value that is not a number goes back to the last sound state.
#include <optional>

#include "platform/engine/math.h"
#include "vision/kalman_helper.h"
#include "vision/prediction.h"

namespace juggle {

// Noise of the model, in screen pixels and seconds. The defaults suit a screen about 960 pixels high; the
// controller scales them to the screen (Scaled), so the feet behave the same at any window size.
struct BoxTrackerNoise {
  double acceleration = 15000;    // px / s^2: how hard a foot may change its speed
  double areaAcceleration = 2e6;  // px^2 / s^2
  double ratioRate = 0.5;         // 1 / s: drift of the aspect ratio
  double position = 5;            // px: spread of a detection's centre
  double area = 1500;             // px^2
  double ratio = 0.1;
  // The spreads above are those of detections this many seconds apart. Detections that come closer together
  // each tell less that is new (a camera's neighbouring pictures share their blur and their light), so each
  // counts for less, and fewer, farther apart ones count for more: the tracker follows a foot as quickly and
  // as smoothly at 60 results a second as at 30.
  double interval = 1.0 / 30;
  // These values for a screen `scale` times the reference height.
  BoxTrackerNoise Scaled(double scale) const;
};

class KalmanBoxTracker {
 public:
  using Prediction = KalmanHelpers::Prediction;

  // Index of each value in the state vector.
  static constexpr int kCx = 0, kCy = 1, kArea = 2, kRatio = 3, kVcx = 4, kVcy = 5, kVarea = 6;

  // Smallest area (px^2) and the range of the aspect ratio a tracked box keeps.
  static constexpr double kMinArea = 1;
  static constexpr double kMinRatio = 0.01, kMaxRatio = 100;
  // Longest step and detection age taken at once, in seconds; a longer one counts as this.
  static constexpr double kMaxStep = 10;
  // Mahalanobis distance squared (4 measured values) beyond which a detection is gated: about 6 deviations,
  // far outside what a moving foot and a jittering detector give.
  static constexpr double kGate = 40;

  enum class UpdateResult : unsigned char {
    Applied,    // the state was corrected
    Gated,      // an implausible jump: left out
    Refused,    // not a box (a size of 0 or less, a value that is not a number): left out
    Restarted,  // the state had gone wrong; it starts over at the detection
  };

  using Noise = BoxTrackerNoise;
  // The process noise's spreads (acceleration, ratio rate) are those over this step.
  static constexpr double kNoiseStep = 1.0 / 60;

  explicit KalmanBoxTracker(const Rect& rect, const Noise& noise = {});

  // Starts over from the rectangle: all rates 0, the initial covariance, empty history.
  void Init(const Rect& rect);
  // Advances dt seconds and returns the predicted box, or nothing when the state is not a number.
  std::optional<Prediction> Predict(double dt);
  // Corrects the state with a measurement [cx, cy, area, ratio] (see KalmanHelper::RectToMatrix) whose
  // picture was taken `age` seconds before the state's time, and forgets the predictions made since the last
  // correction. `interval`: seconds since the slot's previous detection was taken; its spread is the noise's
  // times noise().interval / interval (within 1/4 to 4 times). 0: the noise as given.
  UpdateResult Update(const BoxKalmanFilter::MeasurementVector& measurement, double age = 0,
                      double interval = 0);
  // Builds the transition F and the process noise Q for a step of dt seconds, the measurement matrix H and
  // the measurement noise R.
  void InitHyperParams(double dt);

  const Noise& noise() const { return m_Noise; }
  // How many detections were gated since the tracker was made.
  int gatedCount() const { return m_Gated; }

  BoxKalmanFilter kf;
  BoxKalmanFilter::StateMatrix F;
  BoxKalmanFilter::MeasurementMatrix H;
  BoxKalmanFilter::StateMatrix Q;
  BoxKalmanFilter::MeasurementCovariance R;
  // The newest prediction since the last update; only the newest is ever read, so only it is kept.
  std::optional<Prediction> history;
  KalmanHelpers::KalmanHelper kalmanHelper;

 private:
  bool Healthy() const;
  void KeepInRange();
  void Recover();
  void Restart(const BoxKalmanFilter::MeasurementVector& box);

  Noise m_Noise;
  BoxKalmanFilter::StateVector m_GoodState;
  BoxKalmanFilter::StateMatrix m_GoodCovariance;
  int m_Gated = 0;
};

}  // namespace juggle
