/*
 * Exercises the smoothing of detected boxes, where each tracker is a Kalman filter that Predict
 * moves on by elapsed seconds and Update corrects with a detection, optionally told how old its
 * picture is. The fixture starts with tracker 0 on a 100 x 50 box at (10, 20), so its centre of
 * (60, 45) is the base of the expected numbers. The remaining tests check the conversions between
 * a corner-based rect and the filter's centre, area and ratio.
 */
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

// A correction is the filter's update alone: no prediction step of its own (the displayed frames predict).
TEST_F(SORTSmoothingTest, UpdateCorrectsWithoutAStepOfItsOwn) {
  // The reference tracker needs the same noise settings as the smoothing, or the two corrections
  // would weigh the detection differently.
  KalmanBoxTracker plain{Rect{10, 20, 100, 50}, smoothing.noise()};
  const VisionData detection = Detection(Rect{20, 20, 100, 60});
  plain.kf.Update(KalmanHelpers::KalmanHelper::RectToMatrix(detection.rect), plain.H, plain.R);
  smoothing.Update(detection, 0);
  EXPECT_TRUE(State(0).isApprox(plain.kf.State(), 1e-12)) << State(0).transpose();
  EXPECT_FALSE(smoothing.trackers[0].history.has_value());
}

TEST_F(SORTSmoothingTest, PredictionsRunOnAtTheLastVelocityPerSecond) {
  smoothing.trackers[0].kf.State()(KalmanBoxTracker::kVcx) = 120;  // pixels per second
  std::optional<SORTSmoothing::Prediction> first = smoothing.Predict(0, 0.5);
  std::optional<SORTSmoothing::Prediction> second = smoothing.Predict(0, 0.25);
  ASSERT_TRUE(first && second);
  // No detection comes between the two predictions, so their steps add up: 60 + 120 * 0.5 = 120,
  // then 120 + 120 * 0.25 = 150.
  EXPECT_FLOAT_EQ(first->bbox.x, 60 + 60);
  EXPECT_FLOAT_EQ(second->bbox.x, 60 + 90);
  EXPECT_FLOAT_EQ(second->velocity.x, 120);
}

// A detection whose picture is older than the tracker's time is compared with where the box was then: a box
// moving steadily is not pulled back to its old place.
TEST_F(SORTSmoothingTest, AnOldPictureIsComparedWithTheStateOfItsTime) {
  KalmanBoxTracker& tracker = smoothing.trackers[0];
  tracker.kf.State()(KalmanBoxTracker::kVcx) = 200;
  tracker.kf.Covariance()(KalmanBoxTracker::kVcx, KalmanBoxTracker::kVcx) = 1;  // the speed is well known
  smoothing.Predict(0, 0.1);                                                    // centre x 60 -> 80
  // The picture was taken 0.1 s ago, when the box stood at its start.
  smoothing.Update(Detection(Rect{10, 20, 100, 50}), 0, 0.1);
  // Against the present centre of 80, the detection at 60 would look 20 pixels off and drag the
  // box back. Against the state 0.1 s earlier the difference is about 0, so position and speed
  // stay nearly as they were.
  EXPECT_NEAR(State(0)(KalmanBoxTracker::kCx), 80, 1.0);
  EXPECT_NEAR(State(0)(KalmanBoxTracker::kVcx), 200, 5.0);
}

TEST_F(SORTSmoothingTest, DetectionKServesTrackerK) {
  smoothing.InitTracker(Rect{300, 20, 100, 50});
  ASSERT_EQ(smoothing.trackers.size(), 2u);

  smoothing.Predict(1, 1.0 / 60);
  smoothing.Update(Detection(Rect{320, 20, 100, 50}), 1);
  // The detection's centre is 370 and tracker 1 stood at 350, so its speed must turn positive.
  // Tracker 0 is compared exactly because nothing may have touched it.
  EXPECT_GT(State(1)(KalmanBoxTracker::kVcx), 0);
  EXPECT_EQ(State(0)(KalmanBoxTracker::kCx), 60);
  EXPECT_EQ(State(0)(KalmanBoxTracker::kVcx), 0);
}

TEST_F(SORTSmoothingTest, MissingTrackerIsReportedAndIgnored) {
  LogCapture log;
  const BoxKalmanFilter::StateVector before = State(0);
  EXPECT_FALSE(smoothing.Predict(1, 0.01).has_value());
  EXPECT_FALSE(smoothing.Predict(-1, 0.01).has_value());
  smoothing.Update(Detection(Rect{20, 20, 100, 50}), 1);
  // Two errors come from Predict, for an index one past the end and a negative one, and the third
  // comes from Update.
  EXPECT_EQ(log.Count(LogLevel::Error, "there is no tracker"), 3);
  EXPECT_TRUE(log.Contains("SORTSmoothing.Update: there is no tracker 1 (1 created)"));
  EXPECT_EQ(State(0), before);
}

TEST(SORTSmoothingPredictionTest, ToVisionDataCarriesOnlyRectAndVelocity) {
  SORTSmoothing::Prediction prediction;
  // Area 5000 and ratio 2 stand for 100 x 50, since 100 * 50 = 5000 and 100 / 50 = 2. Half of each
  // size off the centre gives the corner (10, 20).
  prediction.bbox = KalmanHelpers::BoundingBox{60, 45, 5000, 2};
  prediction.velocity = Vec2{3, -4};

  const VisionData data = prediction.ToVisionData();
  EXPECT_EQ(data.rect, (Rect{10, 20, 100, 50}));
  EXPECT_EQ(data.velocity, Vec2(3, -4));
  EXPECT_EQ(data.category, "");
  EXPECT_EQ(data.name, "");
  EXPECT_EQ(data.score, 0.f);
  EXPECT_EQ(data.lifetime, 0);
  // LEFT is simply what footType holds in predicted data, so it says nothing about the foot that
  // was seen.
  EXPECT_EQ(data.footType, CommEnum::FootType::LEFT);
}

// The same box written both ways, so one case can check the conversion in both directions.
struct BoxCase {
  KalmanHelpers::BoundingBox box;
  Rect rect;
};

class BoundingBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoundingBoxTest, RoundTripsThroughTheMeasurement) {
  const BoxCase c = GetParam();
  EXPECT_EQ(c.box.ToRect(), c.rect);
  const BoxKalmanFilter::MeasurementVector z = KalmanHelpers::KalmanHelper::RectToMatrix(c.rect);
  // The filter works in doubles and the box is compared in floats, hence the casts. The order is
  // centre x, centre y, area, then width over height.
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
  // The four measured values come first, followed by three rates.
  expected << 60, 45, 5000, 2, 0, 0, 0;
  EXPECT_EQ(KalmanHelpers::KalmanHelper::RectToX(Rect{10, 20, 100, 50}), expected);
}

}  // namespace
}  // namespace juggle
