#include "vision/kalman_box_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace juggle {
namespace {

using State = BoxKalmanFilter::StateVector;
using Covariance = BoxKalmanFilter::StateMatrix;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 100 x 50 box with its top-left corner at (10, 20): centre (60, 45), area 5000, ratio 2.
class KalmanBoxTrackerTest : public ::testing::Test {
 protected:
  KalmanBoxTracker tracker{Rect{10, 20, 100, 50}};
};

void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

constexpr double kFrame = 1.0 / 60;

TEST_F(KalmanBoxTrackerTest, StartsAtTheBoxAndItsFirstPredictionStaysThere) {
  State start;
  start << 60, 45, 5000, 2, 0, 0, 0;
  EXPECT_EQ(tracker.kf.State(), start);
  EXPECT_FALSE(tracker.history.has_value());

  std::optional<KalmanBoxTracker::Prediction> prediction = tracker.Predict(kFrame);
  ASSERT_TRUE(prediction.has_value());
  // All rates are 0, so F leaves the state where it was.
  EXPECT_EQ(tracker.kf.State(), start);
  ExpectRect(prediction->bbox.ToRect(), Rect{10, 20, 100, 50});
  EXPECT_EQ(prediction->score, 0.f);
  EXPECT_EQ(prediction->velocity, Vec2(0, 0));
  ASSERT_TRUE(tracker.history.has_value());
  EXPECT_EQ(tracker.history->bbox.x, prediction->bbox.x);
}

// The process noise comes from a random acceleration that goes on all the time (density q = a^2 x the noise
// step): over a step dt a value gains q dt^3 / 3 of variance, its rate q dt, and the two q dt^2 / 2 together;
// the ratio drifts as a random walk. Two predictions of dt / 2 add up to one of dt.
TEST_F(KalmanBoxTrackerTest, ProcessNoiseGrowsWithTheTimeStep) {
  for (double dt : {1.0 / 144, 1.0 / 30, 0.25}) {
    SCOPED_TRACE(dt);
    tracker.InitHyperParams(dt);
    const BoxTrackerNoise& n = tracker.noise();
    const double q = n.acceleration * n.acceleration * KalmanBoxTracker::kNoiseStep;
    EXPECT_NEAR(tracker.Q(KalmanBoxTracker::kCx, KalmanBoxTracker::kCx), q * std::pow(dt, 3) / 3, 1e-9);
    EXPECT_NEAR(tracker.Q(KalmanBoxTracker::kCy, KalmanBoxTracker::kVcy), q * dt * dt / 2, 1e-9);
    EXPECT_NEAR(tracker.Q(KalmanBoxTracker::kVcx, KalmanBoxTracker::kVcx), q * dt, 1e-6);
    EXPECT_NEAR(tracker.Q(KalmanBoxTracker::kRatio, KalmanBoxTracker::kRatio),
                n.ratioRate * n.ratioRate * KalmanBoxTracker::kNoiseStep * dt, 1e-12);
    // F(dt/2) Q(dt/2) F(dt/2)' + Q(dt/2) = Q(dt).
    const Covariance whole = tracker.Q;
    tracker.InitHyperParams(dt / 2);
    const Covariance twoHalves = tracker.F * tracker.Q * tracker.F.transpose() + tracker.Q;
    EXPECT_LT((twoHalves - whole).cwiseAbs().maxCoeff(), 1e-9 * std::max(1.0, whole.cwiseAbs().maxCoeff()));
    tracker.InitHyperParams(dt);
    EXPECT_EQ(tracker.F(KalmanBoxTracker::kCx, KalmanBoxTracker::kVcx), dt);
    EXPECT_EQ(tracker.F(KalmanBoxTracker::kRatio, KalmanBoxTracker::kRatio), 1);
  }
  tracker.InitHyperParams(0);
  EXPECT_TRUE(tracker.Q.isZero()) << "no time, no new uncertainty";
}

// A foot moving at a steady 300 pixels a second, seen 30 (or 60) times a second, with every displayed frame
// predicting once: the velocity settles at the foot's speed in pixels per second and the mark moves the same
// distance on every displayed frame, whatever the two rates.
TEST(KalmanBoxTrackerRates, SteadyMotionGivesEvenStepsAtAnyRate) {
  struct Case {
    double resultHz, displayHz;
  };
  for (const Case c : {Case{30, 60}, Case{60, 60}, Case{30, 144}, Case{60, 144}}) {
    SCOPED_TRACE(testing::Message() << c.resultHz << " results a second, " << c.displayHz << " frames");
    const double speed = 300;  // pixels per second, downwards
    KalmanBoxTracker tracker{Rect{100, 100, 80, 120}};
    const double frame = 1 / c.displayHz;
    double nextResult = 1 / c.resultHz;
    double lastY = 0, minStep = 1e9, maxStep = 0;
    for (int i = 1; i <= static_cast<int>(3 * c.displayHz); ++i) {
      const double t = i * frame;
      while (nextResult <= t - 1e-9) {
        // The result arrives one displayed frame after its picture was taken.
        const double capture = nextResult - frame;
        tracker.Update(KalmanHelpers::KalmanHelper::RectToMatrix(
                           Rect{100, static_cast<float>(100 + speed * capture), 80, 120}),
                       (t - frame) - capture);
        nextResult += 1 / c.resultHz;
      }
      std::optional<KalmanBoxTracker::Prediction> p = tracker.Predict(frame);
      ASSERT_TRUE(p.has_value());
      if (t > 2) {
        const double step = p->bbox.y - lastY;
        minStep = std::min(minStep, step);
        maxStep = std::max(maxStep, step);
        EXPECT_NEAR(p->velocity.y, -speed, 0.02 * speed);
        EXPECT_NEAR(p->bbox.y, 160 + speed * t, 2.0) << "the box is where the foot is now, not where it was";
      }
      lastY = p->bbox.y;
    }
    EXPECT_NEAR(maxStep / minStep, 1.0, 0.05);
  }
}

// A foot standing still that suddenly rises at 720 pixels a second (a kick), seen 30 or 60 times a second:
// detections count by the time between them, so right after each 30 a second result the tracker's velocity
// is the same at both rates (counted alike, the 60 a second run would be 5 % ahead at 0.08 s).
TEST(KalmanBoxTrackerRates, AFootThatStartsToMoveIsFollowedAlikeAtAnyRate) {
  constexpr double kStart = 1.0, kSpeed = 720;
  const auto velocityAfterStart = [&](double resultHz, double after) {
    KalmanBoxTracker tracker{Rect{100, 500, 80, 120}};
    const auto footY = [&](double t) { return 500 - kSpeed * std::max(0.0, t - kStart); };
    double nextResult = 1 / resultHz, velocity = 0;
    for (int i = 1; i * kFrame <= kStart + after + 1e-9; ++i) {
      const double t = i * kFrame;
      while (nextResult <= t - 1e-9) {
        const double capture = nextResult - kFrame;  // answered one frame after its picture
        tracker.Update(
            KalmanHelpers::KalmanHelper::RectToMatrix(Rect{100, static_cast<float>(footY(capture)), 80, 120}),
            (t - kFrame) - capture, 1 / resultHz);
        nextResult += 1 / resultHz;
      }
      std::optional<KalmanBoxTracker::Prediction> p = tracker.Predict(kFrame);
      if (p) velocity = p->velocity.y;
    }
    return velocity;
  };
  for (double after : {5 * kFrame, 7 * kFrame}) {
    SCOPED_TRACE(after);
    const double at30 = velocityAfterStart(30, after), at60 = velocityAfterStart(60, after);
    EXPECT_GT(at30, 0.8 * kSpeed);
    EXPECT_NEAR(at60, at30, 0.02 * kSpeed);
  }
}

struct AreaGuardCase {
  double area;
  double areaRate;
  double predictedArea;
  double rateAfter;
};

class KalmanBoxTrackerAreaGuardTest : public ::testing::TestWithParam<AreaGuardCase> {};

TEST_P(KalmanBoxTrackerAreaGuardTest, RateCannotTakeTheAreaBelowZero) {
  const AreaGuardCase c = GetParam();
  KalmanBoxTracker tracker{Rect{10, 20, 100, 50}};
  tracker.kf.State()(KalmanBoxTracker::kArea) = c.area;
  tracker.kf.State()(KalmanBoxTracker::kVarea) = c.areaRate;

  // A one-second step: the area moves by its whole rate.
  std::optional<KalmanBoxTracker::Prediction> prediction = tracker.Predict(1.0);
  ASSERT_TRUE(prediction.has_value());
  EXPECT_DOUBLE_EQ(tracker.kf.State()(KalmanBoxTracker::kArea), c.predictedArea);
  EXPECT_DOUBLE_EQ(tracker.kf.State()(KalmanBoxTracker::kVarea), c.rateAfter);
  EXPECT_FLOAT_EQ(prediction->bbox.area, static_cast<float>(c.predictedArea));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KalmanBoxTrackerAreaGuardTest,
    ::testing::Values(AreaGuardCase{100, -150, 100, 0},  // would go negative: rate dropped
                      AreaGuardCase{100, -100, 100, 0},  // would reach exactly 0: dropped
                      AreaGuardCase{100, -50, 50, -50},  // stays positive: kept
                      AreaGuardCase{100, 20, 120, 20}));

TEST_F(KalmanBoxTrackerTest, BoxMovingDownTheScreenHasADownwardVelocity) {
  tracker.Predict(kFrame);
  // The box moved 10 pixels down: centre y 45 -> 55.
  tracker.Update(KalmanHelpers::KalmanHelper::RectToMatrix(Rect{10, 30, 100, 50}));
  std::optional<KalmanBoxTracker::Prediction> prediction = tracker.Predict(kFrame);
  ASSERT_TRUE(prediction.has_value());

  const double vcy = tracker.kf.State()(KalmanBoxTracker::kVcy);
  EXPECT_GT(vcy, 0);
  EXPECT_FLOAT_EQ(prediction->velocity.y, static_cast<float>(-vcy));
  EXPECT_LT(prediction->velocity.y, 0.f);
  EXPECT_FLOAT_EQ(prediction->velocity.x, 0.f);
}

TEST_F(KalmanBoxTrackerTest, UpdateForgetsThePredictions) {
  tracker.Predict(kFrame);
  tracker.Predict(kFrame);
  ASSERT_TRUE(tracker.history.has_value());
  tracker.Update(KalmanHelpers::KalmanHelper::RectToMatrix(Rect{12, 20, 100, 50}));
  EXPECT_FALSE(tracker.history.has_value());
}

// A state value that is not a number yields no prediction and leaves the history as it was.
class KalmanBoxTrackerNaNTest : public ::testing::TestWithParam<int> {};

TEST_P(KalmanBoxTrackerNaNTest, YieldsNothing) {
  KalmanBoxTracker tracker{Rect{10, 20, 100, 50}};
  ASSERT_TRUE(tracker.Predict(kFrame).has_value());
  const float lastX = tracker.history->bbox.x;

  tracker.kf.State()(GetParam()) = kNaN;
  EXPECT_FALSE(tracker.Predict(kFrame).has_value());
  ASSERT_TRUE(tracker.history.has_value());
  EXPECT_EQ(tracker.history->bbox.x, lastX);
}

INSTANTIATE_TEST_SUITE_P(BoxValuesAndARate, KalmanBoxTrackerNaNTest,
                         ::testing::Values(KalmanBoxTracker::kCx, KalmanBoxTracker::kCy,
                                           KalmanBoxTracker::kArea, KalmanBoxTracker::kRatio,
                                           KalmanBoxTracker::kVcx));  // the rate carries into cx

TEST_F(KalmanBoxTrackerTest, InitStartsOverFromANewBox) {
  tracker.Predict(kFrame);
  tracker.Update(KalmanHelpers::KalmanHelper::RectToMatrix(Rect{40, 20, 100, 50}));
  tracker.Predict(kFrame);

  tracker.Init(Rect{0, 0, 20, 40});
  State expected;
  expected << 10, 20, 800, 0.5, 0, 0, 0;
  EXPECT_EQ(tracker.kf.State(), expected);
  EXPECT_EQ(tracker.kf.Covariance(), KalmanBoxTracker(Rect{0, 0, 20, 40}).kf.Covariance());
  EXPECT_FALSE(tracker.history.has_value());
}

}  // namespace
}  // namespace juggle

namespace juggle {
namespace {

using Measurement = BoxKalmanFilter::MeasurementVector;
constexpr double kInf = std::numeric_limits<double>::infinity();

Measurement Box(double x, double y, double w, double h) {
  return KalmanHelpers::KalmanHelper::RectToMatrix(
      Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)});
}

void ExpectSoundBox(const KalmanBoxTracker& tracker, const std::optional<KalmanBoxTracker::Prediction>& p) {
  const BoxKalmanFilter::StateVector& x = tracker.kf.State();
  ASSERT_TRUE(x.allFinite()) << x.transpose();
  ASSERT_TRUE(tracker.kf.Covariance().allFinite());
  EXPECT_GE(x(KalmanBoxTracker::kArea), KalmanBoxTracker::kMinArea);
  EXPECT_GE(x(KalmanBoxTracker::kRatio), KalmanBoxTracker::kMinRatio);
  EXPECT_LE(x(KalmanBoxTracker::kRatio), KalmanBoxTracker::kMaxRatio);
  ASSERT_TRUE(p.has_value());
  const Rect r = p->bbox.ToRect();
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(p->velocity.x) &&
              std::isfinite(p->velocity.y));
  EXPECT_TRUE(r.width > 0 && r.height > 0 && std::isfinite(r.width) && std::isfinite(r.height))
      << r.width << " x " << r.height;
}

// Sequences of detections that jump in size and place, arrive late, or are no box at all: after every
// prediction and every correction the tracked box has a positive, finite size and a finite place.
TEST(KalmanBoxTrackerHostile, EveryStepLeavesASoundBox) {
  struct Case {
    const char* name;
    std::vector<Measurement> boxes;
    std::vector<double> spacings;  // seconds between results, cycled
    double age;                    // of every result, seconds
  };
  const Measurement big = Box(40, 190, 140, 199), small = Box(60, 330, 22, 42);
  Measurement zero = Box(50, 50, 0, 10), negative = Box(50, 50, -20, 10), nan = Box(50, 50, 20, 10);
  nan(0) = kNaN;
  Measurement inf = Box(50, 50, 20, 10);
  inf(2) = kInf;
  const Case cases[] = {
      {"alternating sizes", {big, big, small, small}, {1.0 / 60, 1.0 / 30, 1.0 / 30}, 0},
      {"alternating sizes, late", {big, big, small, small}, {1.0 / 60, 1.0 / 30, 1.0 / 30}, 5.0 / 60},
      {"tiny and huge", {Box(0, 0, 0.01, 0.01), Box(-1e6, -1e6, 2e6, 2e6)}, {1.0 / 30}, 0},
      {"thin and flat", {Box(10, 10, 0.1, 500), Box(10, 10, 500, 0.1)}, {1.0 / 60}, 3.0 / 60},
      {"not boxes", {zero, negative, nan, inf, small}, {1.0 / 60}, 0},
      {"long gaps", {big, small}, {0, 5.0, 1e9}, 1e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KalmanBoxTracker tracker{Rect{44, 292, 52, 54}};
    for (int i = 0; i < 300; ++i) {
      const double spacing = c.spacings[static_cast<std::size_t>(i) % c.spacings.size()];
      // A display frame, or several, between results.
      for (double t = 0; t < spacing && t < 1; t += 1.0 / 60)
        ExpectSoundBox(tracker, tracker.Predict(1.0 / 60));
      if (spacing >= 1) ExpectSoundBox(tracker, tracker.Predict(spacing));
      tracker.Update(c.boxes[static_cast<std::size_t>(i) % c.boxes.size()], c.age, spacing);
      ExpectSoundBox(tracker, tracker.Predict(0));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A box that suddenly is five times as large somewhere else is not the foot: it is gated and the state stays
// where the foot was. The same box seen again after a pause, when the tracker is far less sure, is taken.
TEST(KalmanBoxTrackerHostile, AnImplausibleJumpIsGatedUntilTheUncertaintyAllowsIt) {
  KalmanBoxTracker tracker{Rect{100, 300, 60, 60}};
  for (int i = 0; i < 30; ++i) {
    tracker.Predict(1.0 / 30);
    ASSERT_EQ(tracker.Update(Box(100, 300, 60, 60), 0, 1.0 / 30), KalmanBoxTracker::UpdateResult::Applied);
  }
  const BoxKalmanFilter::StateVector before = tracker.kf.State();
  tracker.Predict(1.0 / 30);
  EXPECT_EQ(tracker.Update(Box(60, 200, 140, 200), 0, 1.0 / 30), KalmanBoxTracker::UpdateResult::Gated);
  EXPECT_EQ(tracker.gatedCount(), 1);
  EXPECT_NEAR(tracker.kf.State()(KalmanBoxTracker::kArea), before(KalmanBoxTracker::kArea), 1e-6);
  EXPECT_NEAR(tracker.kf.State()(KalmanBoxTracker::kCx), before(KalmanBoxTracker::kCx), 1e-6);

  // A small step is taken as usual.
  EXPECT_EQ(tracker.Update(Box(104, 302, 60, 62), 0, 1.0 / 30), KalmanBoxTracker::UpdateResult::Applied);

  // Half a second without a detection: the foot may be anywhere near, and there it is.
  for (int i = 0; i < 30; ++i) tracker.Predict(1.0 / 60);
  EXPECT_EQ(tracker.Update(Box(160, 250, 70, 70), 0, 0.5), KalmanBoxTracker::UpdateResult::Applied);

  // Not a box at all: refused, the state unchanged.
  const BoxKalmanFilter::StateVector now = tracker.kf.State();
  EXPECT_EQ(tracker.Update(Box(160, 250, 0, 70)), KalmanBoxTracker::UpdateResult::Refused);
  EXPECT_EQ(tracker.kf.State(), now);
}

// A state that went bad gives nothing for one frame and then goes on from the last sound state.
TEST(KalmanBoxTrackerHostile, AStateThatIsNotANumberRecoversAtTheNextFrame) {
  KalmanBoxTracker tracker{Rect{10, 20, 100, 50}};
  ASSERT_TRUE(tracker.Predict(kFrame).has_value());
  tracker.kf.Covariance()(0, 0) = kInf;
  tracker.kf.State()(KalmanBoxTracker::kCx) = kNaN;
  EXPECT_FALSE(tracker.Predict(kFrame).has_value());
  const std::optional<KalmanBoxTracker::Prediction> next = tracker.Predict(kFrame);
  ExpectSoundBox(tracker, next);
  EXPECT_NEAR(next->bbox.x, 60, 1e-3);
}

}  // namespace
}  // namespace juggle
