/*
 * Checks the run-time sized Kalman filter against arithmetic done by hand, against the box
 * tracker's fixed-size filter fed the same inputs, and with matrices of the wrong shape. The shape
 * tests share a fixture whose helper runs a call, expects std::invalid_argument with a given text,
 * and then compares state and covariance with copies taken beforehand. A rejected step must
 * therefore leave the filter exactly as it was.
 */
#include "vision/kalman_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "vision/kalman_box_tracker.h"

namespace juggle {
namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

TEST(KalmanFilterTest, ScalarStepsByHand) {
  DynamicKalmanFilter kf(VectorXd::Constant(1, 0.0), MatrixXd::Constant(1, 1, 1.0));
  kf.Predict(MatrixXd::Constant(1, 1, 1.0), MatrixXd::Constant(1, 1, 1.0));  // P = 1 + 1
  EXPECT_DOUBLE_EQ(kf.Covariance()(0, 0), 2.0);

  kf.Update(VectorXd::Constant(1, 3.0), MatrixXd::Constant(1, 1, 1.0), MatrixXd::Constant(1, 1, 1.0));
  // S = 2 + 1, K = 2 / 3: x = 0 + 2/3 * 3, P = (1 - 2/3) * 2.
  EXPECT_DOUBLE_EQ(kf.State()(0), 2.0);
  EXPECT_DOUBLE_EQ(kf.Covariance()(0, 0), 2.0 / 3);
}

// The run-time sized filter and the box tracker's fixed 7 / 4 filter give the same numbers.
TEST(KalmanFilterTest, DynamicAndFixedSizesAgree) {
  KalmanBoxTracker tracker{Rect{10, 20, 100, 50}};
  // Starting from the tracker's own state and covariance means any later difference comes from the
  // steps, not from the start.
  DynamicKalmanFilter dynamic(MatrixXd(tracker.kf.State()), MatrixXd(tracker.kf.Covariance()));
  const MatrixXd F = tracker.F, Q = tracker.Q, H = tracker.H, R = tracker.R;

  for (int i = 0; i < 20; ++i) {
    // By i = 19 the box has moved to x = 67, y = -18, while its width cycles through 100, 101 and
    // 102. Area and ratio therefore change as well as the centre.
    const Rect rect{10.f + 3.f * static_cast<float>(i), 20.f - 2.f * static_cast<float>(i),
                    100.f + static_cast<float>(i % 3), 50.f};
    const BoxKalmanFilter::MeasurementVector z = KalmanHelpers::KalmanHelper::RectToMatrix(rect);
    tracker.kf.Predict(tracker.F, tracker.Q);
    tracker.kf.Update(z, tracker.H, tracker.R);
    dynamic.Predict(F, Q);
    dynamic.Update(VectorXd(z), H, R);
  }
  // isApprox is relative to the size of the matrices, so 1e-12 leaves room only for rounding built
  // up over 20 steps.
  EXPECT_TRUE(dynamic.State().isApprox(MatrixXd(tracker.kf.State()), 1e-12));
  EXPECT_TRUE(dynamic.Covariance().isApprox(MatrixXd(tracker.kf.Covariance()), 1e-12));
}

// A filter of 3 state values measured by 2.
class DynamicKalmanFilterSizeTest : public ::testing::Test {
 protected:
  DynamicKalmanFilterSizeTest() : kf(VectorXd::Ones(3), MatrixXd::Identity(3, 3)) {}

  void ExpectRejected(const std::function<void()>& call, const std::string& message) {
    // These must be copies: a reference into the filter would be compared with itself below.
    const VectorXd x = kf.State();
    const MatrixXd P = kf.Covariance();
    try {
      call();
      ADD_FAILURE() << "expected std::invalid_argument containing: " << message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_EQ(kf.State(), x);
    EXPECT_EQ(kf.Covariance(), P);
  }

  DynamicKalmanFilter kf;
  MatrixXd F = MatrixXd::Identity(3, 3), Q = MatrixXd::Identity(3, 3);
  VectorXd z = VectorXd::Ones(2);
  MatrixXd H = MatrixXd::Identity(2, 3), R = MatrixXd::Identity(2, 2);
};

TEST_F(DynamicKalmanFilterSizeTest, MatchingSizesPass) {
  EXPECT_NO_THROW(kf.Predict(F, Q));
  EXPECT_NO_THROW(kf.Update(z, H, R));
}

TEST_F(DynamicKalmanFilterSizeTest, MismatchRaisesAnArgumentErrorAndChangesNothing) {
  ExpectRejected([&] { kf.Predict(MatrixXd::Identity(2, 2), Q); },
                 "Kalman filter predict: F is 2 x 2 but must be 3 x 3");
  ExpectRejected([&] { kf.Predict(F, MatrixXd::Identity(3, 4)); },
                 "Kalman filter predict: Q is 3 x 4 but must be 3 x 3");
  // This z has the right number of rows, but a measurement must be a single column.
  ExpectRejected([&] { kf.Update(MatrixXd::Ones(2, 2), H, R); },
                 "Kalman filter update: z is 2 x 2 but must be 2 x 1");
  ExpectRejected([&] { kf.Update(z, MatrixXd::Identity(2, 4), R); }, "update: H is 2 x 4 but must be 2 x 3");
  // The rows of z set the number of measurements, so an H with 3 rows is refused although its 3
  // columns fit the state.
  ExpectRejected([&] { kf.Update(z, MatrixXd::Identity(3, 3), R); }, "update: H is 3 x 3 but must be 2 x 3");
  ExpectRejected([&] { kf.Update(z, H, MatrixXd::Identity(3, 3)); }, "update: R is 3 x 3 but must be 2 x 2");
}

TEST_F(DynamicKalmanFilterSizeTest, StateResizedFromOutsideIsCaughtAtTheNextStep) {
  // Covariance() gives write access, so a wrong size can get in without a check. The helper takes
  // its copy after this line, so "unchanged" here means still 4 x 4.
  kf.Covariance() = MatrixXd::Identity(4, 4);
  ExpectRejected([&] { kf.Predict(F, Q); }, "predict: the covariance P is 4 x 4 but must be 3 x 3");
}

TEST(DynamicKalmanFilterTest, StartWithMismatchedCovarianceIsRejected) {
  EXPECT_THROW(DynamicKalmanFilter(VectorXd::Ones(7), MatrixXd::Identity(6, 6)), std::invalid_argument);
  // The covariance fits the 7 rows; the second column of the state is what must be refused.
  EXPECT_THROW(DynamicKalmanFilter(MatrixXd::Ones(7, 2), MatrixXd::Identity(7, 7)), std::invalid_argument);
}

}  // namespace
}  // namespace juggle
