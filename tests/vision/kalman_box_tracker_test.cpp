#include "vision/kalman_box_tracker.h"

#include <gtest/gtest.h>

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

TEST_F(KalmanBoxTrackerTest, StartsAtTheBoxAndItsFirstPredictionStaysThere) {
  State start;
  start << 60, 45, 5000, 2, 0, 0, 0;
  EXPECT_EQ(tracker.kf.State(), start);
  EXPECT_FALSE(tracker.history.has_value());

  std::optional<KalmanBoxTracker::Prediction> prediction = tracker.Predict();
  ASSERT_TRUE(prediction.has_value());
  // All rates are 0, so F leaves the state where it was.
  EXPECT_EQ(tracker.kf.State(), start);
  ExpectRect(prediction->bbox.ToRect(), Rect{10, 20, 100, 50});
  EXPECT_EQ(prediction->bbox.x, 60.f);
  EXPECT_EQ(prediction->bbox.y, 45.f);
  EXPECT_EQ(prediction->bbox.area, 5000.f);
  EXPECT_EQ(prediction->bbox.ratio, 2.f);
  EXPECT_EQ(prediction->score, 0.f);
  EXPECT_EQ(prediction->velocity, Vec2(0, 0));
  ASSERT_TRUE(tracker.history.has_value());
  EXPECT_EQ(tracker.history->bbox.x, prediction->bbox.x);
}

TEST_F(KalmanBoxTrackerTest, FirstPredictionSpreadsTheCovarianceThroughTheRates) {
  tracker.Predict();
  // F P0 F^T + Q with P0 = diag(10, 10, 10, 10, 10000, 10000, 10000) and Q = diag(1, 1, 1, 1, 0.01, 0.0001,
  // 0.01): each position picks up its rate's variance, and position and rate become correlated.
  Covariance expected = Covariance::Zero();
  expected(0, 0) = 10 + 10000 + 1;
  expected(1, 1) = 10 + 10000 + 1;
  expected(2, 2) = 10 + 10000 + 1;
  expected(3, 3) = 10 + 1;
  expected(4, 4) = 10000.01;
  expected(5, 5) = 10000.0001;
  expected(6, 6) = 10000.01;
  expected(0, 4) = expected(4, 0) = 10000;
  expected(1, 5) = expected(5, 1) = 10000;
  expected(2, 6) = expected(6, 2) = 10000;
  EXPECT_TRUE(tracker.kf.Covariance().isApprox(expected, 1e-12)) << tracker.kf.Covariance();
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

  std::optional<KalmanBoxTracker::Prediction> prediction = tracker.Predict();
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
  tracker.Predict();
  // The box moved 10 pixels down: centre y 45 -> 55.
  tracker.Update(KalmanHelpers::KalmanHelper::RectToMatrix(Rect{10, 30, 100, 50}));
  std::optional<KalmanBoxTracker::Prediction> prediction = tracker.Predict();
  ASSERT_TRUE(prediction.has_value());

  const double vcy = tracker.kf.State()(KalmanBoxTracker::kVcy);
  EXPECT_NEAR(vcy, 10.0 * 10000 / 10012, 1e-9);  // gain of the rate after one predicted step
  EXPECT_FLOAT_EQ(prediction->velocity.y, static_cast<float>(-vcy));
  EXPECT_LT(prediction->velocity.y, 0.f);
  EXPECT_FLOAT_EQ(prediction->velocity.x, 0.f);
}

TEST_F(KalmanBoxTrackerTest, UpdateForgetsThePredictions) {
  tracker.Predict();
  tracker.Predict();
  ASSERT_TRUE(tracker.history.has_value());
  tracker.Update(KalmanHelpers::KalmanHelper::RectToMatrix(Rect{12, 20, 100, 50}));
  EXPECT_FALSE(tracker.history.has_value());
}

// A state value that is not a number yields no prediction and leaves the history as it was.
class KalmanBoxTrackerNaNTest : public ::testing::TestWithParam<int> {};

TEST_P(KalmanBoxTrackerNaNTest, YieldsNothing) {
  KalmanBoxTracker tracker{Rect{10, 20, 100, 50}};
  ASSERT_TRUE(tracker.Predict().has_value());
  const float lastX = tracker.history->bbox.x;

  tracker.kf.State()(GetParam()) = kNaN;
  EXPECT_FALSE(tracker.Predict().has_value());
  ASSERT_TRUE(tracker.history.has_value());
  EXPECT_EQ(tracker.history->bbox.x, lastX);
}

INSTANTIATE_TEST_SUITE_P(BoxValuesAndARate, KalmanBoxTrackerNaNTest,
                         ::testing::Values(KalmanBoxTracker::kCx, KalmanBoxTracker::kCy,
                                           KalmanBoxTracker::kArea, KalmanBoxTracker::kRatio,
                                           KalmanBoxTracker::kVcx));  // the rate carries into cx

TEST_F(KalmanBoxTrackerTest, InitStartsOverFromANewBox) {
  tracker.Predict();
  tracker.Update(KalmanHelpers::KalmanHelper::RectToMatrix(Rect{40, 20, 100, 50}));
  tracker.Predict();

  tracker.Init(Rect{0, 0, 20, 40});
  State expected;
  expected << 10, 20, 800, 0.5, 0, 0, 0;
  EXPECT_EQ(tracker.kf.State(), expected);
  EXPECT_EQ(tracker.kf.Covariance()(4, 4), 10000);
  EXPECT_EQ(tracker.kf.Covariance()(0, 4), 0);
  EXPECT_FALSE(tracker.history.has_value());
}

}  // namespace
}  // namespace juggle
