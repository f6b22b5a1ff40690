#include "vision/sort_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/debug_log.h"
#include "vision/kalman_box_tracker.h"

namespace juggle {
namespace {

VisionData Detection(Rect rect) {
  VisionData data;
  data.rect = rect;
  data.score = 0.9f;
  return data;
}

class SORTSmoothingTest : public ::testing::Test {
 protected:
  SORTSmoothingTest() { smoothing.InitTracker(Rect{10, 20, 100, 50}); }

  const BoxKalmanFilter::StateVector& State(int k) const {
    return smoothing.trackers[static_cast<std::size_t>(k)].kf.State();
  }

  SORTSmoothing smoothing;
};

TEST_F(SORTSmoothingTest, UpdatePredictsOneStepThenCorrects) {
  // 10 pixels right, 10 pixels taller: centre (70, 50), area 6000, ratio 100 / 60.
  smoothing.Update(Detection(Rect{20, 20, 100, 60}), 0);

  // The step before the correction raises the variances of cx, cy and s from 10 to 10011 and that of r to
  // 11, and links each position to its rate (10000). With R = diag(1, 1, 10, 10) the gains are
  // 10011 / 10012 for the centre, 10011 / 10021 for the area, 11 / 21 for the ratio, and 10000 / 10012 and
  // 10000 / 10021 for the rates. Without that step the centre's gain would be 10 / 11.
  const double ratio = static_cast<double>(100.f / 60.f);
  BoxKalmanFilter::StateVector expected;
  expected << 60 + 10.0 * 10011 / 10012, 45 + 5.0 * 10011 / 10012, 5000 + 1000.0 * 10011 / 10021,
      2 + (ratio - 2) * 11 / 21, 10.0 * 10000 / 10012, 5.0 * 10000 / 10012, 1000.0 * 10000 / 10021;
  EXPECT_TRUE(State(0).isApprox(expected, 1e-12)) << State(0).transpose();
  EXPECT_NEAR(smoothing.trackers[0].kf.Covariance()(0, 0), 10011.0 / 10012, 1e-9);
  EXPECT_NEAR(smoothing.trackers[0].kf.Covariance()(3, 3), 11.0 * 10 / 21, 1e-9);
  EXPECT_FALSE(smoothing.trackers[0].history.has_value());
}

TEST_F(SORTSmoothingTest, PredictionsRunOnAtTheLastVelocity) {
  smoothing.Update(Detection(Rect{20, 20, 100, 50}), 0);
  const double cx = State(0)(KalmanBoxTracker::kCx);
  const double vcx = State(0)(KalmanBoxTracker::kVcx);

  std::optional<SORTSmoothing::Prediction> first = smoothing.Predict(0);
  std::optional<SORTSmoothing::Prediction> second = smoothing.Predict(0);
  ASSERT_TRUE(first && second);
  EXPECT_FLOAT_EQ(first->bbox.x, static_cast<float>(cx + vcx));
  EXPECT_FLOAT_EQ(second->bbox.x, static_cast<float>(cx + 2 * vcx));
  EXPECT_FLOAT_EQ(second->velocity.x, static_cast<float>(vcx));
}

// Detections 4 pixels apart with one displayed frame between them are two steps each: the rate settles at
// 2 pixels per step, and the prediction keeps up with the box.
TEST_F(SORTSmoothingTest, RatesArePerStepNotPerDetection) {
  float x = 10;
  for (int i = 0; i < 60; ++i) {
    x += 4;
    smoothing.Update(Detection(Rect{x, 20, 100, 50}), 0);
    smoothing.Predict(0);
  }
  EXPECT_NEAR(State(0)(KalmanBoxTracker::kVcx), 2.0, 0.05);
  std::optional<SORTSmoothing::Prediction> prediction = smoothing.Predict(0);
  ASSERT_TRUE(prediction);
  // Two steps after the last detection the box is due at its next position.
  EXPECT_NEAR(prediction->bbox.ToRect().x, x + 4, 0.5);
}

TEST_F(SORTSmoothingTest, DetectionKServesTrackerK) {
  smoothing.InitTracker(Rect{300, 20, 100, 50});
  ASSERT_EQ(smoothing.trackers.size(), 2u);

  smoothing.Update(Detection(Rect{320, 20, 100, 50}), 1);
  EXPECT_GT(State(1)(KalmanBoxTracker::kVcx), 0);
  EXPECT_EQ(State(0)(KalmanBoxTracker::kCx), 60);
  EXPECT_EQ(State(0)(KalmanBoxTracker::kVcx), 0);
}

TEST_F(SORTSmoothingTest, MissingTrackerIsReportedAndIgnored) {
  LogCapture log;
  const BoxKalmanFilter::StateVector before = State(0);
  EXPECT_FALSE(smoothing.Predict(1).has_value());
  EXPECT_FALSE(smoothing.Predict(-1).has_value());
  smoothing.Update(Detection(Rect{20, 20, 100, 50}), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "there is no tracker"), 3);
  EXPECT_TRUE(log.Contains("SORTSmoothing.Update: there is no tracker 1 (1 created)"));
  EXPECT_EQ(State(0), before);
}

TEST(SORTSmoothingPredictionTest, ToVisionDataCarriesOnlyRectAndVelocity) {
  SORTSmoothing::Prediction prediction;
  prediction.bbox = KalmanHelpers::BoundingBox{60, 45, 5000, 2};
  prediction.velocity = Vec2{3, -4};

  const VisionData data = prediction.ToVisionData();
  EXPECT_EQ(data.rect, (Rect{10, 20, 100, 50}));
  EXPECT_EQ(data.velocity, Vec2(3, -4));
  EXPECT_EQ(data.category, "");
  EXPECT_EQ(data.name, "");
  EXPECT_EQ(data.score, 0.f);
  EXPECT_EQ(data.lifetime, 0);
  EXPECT_EQ(data.footType, CommEnum::FootType::LEFT);
}

struct BoxCase {
  KalmanHelpers::BoundingBox box;
  Rect rect;
};

class BoundingBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoundingBoxTest, RoundTripsThroughTheMeasurement) {
  const BoxCase c = GetParam();
  EXPECT_EQ(c.box.ToRect(), c.rect);
  const BoxKalmanFilter::MeasurementVector z = KalmanHelpers::KalmanHelper::RectToMatrix(c.rect);
  EXPECT_FLOAT_EQ(static_cast<float>(z(0)), c.box.x);
  EXPECT_FLOAT_EQ(static_cast<float>(z(1)), c.box.y);
  EXPECT_FLOAT_EQ(static_cast<float>(z(2)), c.box.area);
  EXPECT_FLOAT_EQ(static_cast<float>(z(3)), c.box.ratio);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundingBoxTest,
                         ::testing::Values(BoxCase{{60, 45, 5000, 2}, {10, 20, 100, 50}},         // wide
                                           BoxCase{{125, 250, 5000, 0.5f}, {100, 200, 50, 100}},  // tall
                                           BoxCase{{0, 0, 400, 1}, {-10, -10, 20, 20}}));  // off the corner

TEST(KalmanHelperTest, RectToXStartsWithAllRatesZero) {
  BoxKalmanFilter::StateVector expected;
  expected << 60, 45, 5000, 2, 0, 0, 0;
  EXPECT_EQ(KalmanHelpers::KalmanHelper::RectToX(Rect{10, 20, 100, 50}), expected);
}

}  // namespace
}  // namespace juggle
