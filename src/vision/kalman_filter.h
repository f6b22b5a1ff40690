#pragma once
// A linear discrete Kalman filter over dense matrices of doubles.
//
// KalmanFilter<N, M> keeps the state x (N x 1) and its covariance P (N x N) and runs
//   predict:  x <- F x;  P <- F P F^T + Q
//   update:   S = H P H^T + R;  K = P H^T S^-1;  x <- x + K (z - H x);  P <- (I - K H) P
// with a transition F (N x N), process noise Q (N x N), measurement z (M x 1), measurement matrix H (M x N)
// and measurement noise R (M x M).
//
// With fixed N and M (the box tracker uses 7 and 4) every matrix lives inside the filter or on the stack:
// Predict and Update never touch the heap. DynamicKalmanFilter takes sizes at run time; every call checks
// that the matrices fit the state and throws std::invalid_argument, leaving the filter unchanged, when one
// does not.
#include <Eigen/Dense>
#include <stdexcept>
#include <string_view>

#include "platform/engine/format.h"
#include "vision/result_path.h"

namespace juggle {

namespace detail {
// Throws std::invalid_argument unless the matrix has the expected size for a filter of stateSize values.
inline void CheckKalmanSize(std::string_view operation, std::string_view name, Eigen::Index rows,
                            Eigen::Index cols, Eigen::Index expectedRows, Eigen::Index expectedCols,
                            Eigen::Index stateSize) {
  if (rows == expectedRows && cols == expectedCols) return;
  throw std::invalid_argument(Format(
      "Kalman filter {0}: {1} is {2} x {3} but must be {4} x {5}; pass matrices sized for the filter's "
      "state of {6} values",
      operation, name, rows, cols, expectedRows, expectedCols, stateSize));
}

}  // namespace detail

template <int N, int M>
class KalmanFilter {
 public:
  using StateVector = Eigen::Matrix<double, N, 1>;
  using StateMatrix = Eigen::Matrix<double, N, N>;
  using MeasurementVector = Eigen::Matrix<double, M, 1>;
  using MeasurementMatrix = Eigen::Matrix<double, M, N>;
  using MeasurementCovariance = Eigen::Matrix<double, M, M>;
  using Gain = Eigen::Matrix<double, N, M>;
  // What the calls take for x0 and z: the vectors themselves with fixed sizes; with sizes chosen at run time,
  // any matrix, so that one of the wrong shape reaches the size check instead of being reshaped on the way
  // in.
  using StateInput = Eigen::Matrix<double, N, N == Eigen::Dynamic ? Eigen::Dynamic : 1>;
  using MeasurementInput = Eigen::Matrix<double, M, M == Eigen::Dynamic ? Eigen::Dynamic : 1>;
  static constexpr bool kFixed = N != Eigen::Dynamic && M != Eigen::Dynamic;

  // Fixed sizes: a zero state with identity covariance. Dynamic sizes: an empty filter of 0 values.
  KalmanFilter() {
    if constexpr (N != Eigen::Dynamic) {
      m_X.setZero();
      m_P.setIdentity();
    }
  }

  // Starts from the state x0 and its covariance P0 (N x N). Throws std::invalid_argument when they do not
  // fit.
  KalmanFilter(const StateInput& x0, const StateMatrix& P0) {
    const Eigen::Index n = x0.rows();
    detail::CheckKalmanSize("start", "x0", x0.rows(), x0.cols(), n, 1, n);
    detail::CheckKalmanSize("start", "P0", P0.rows(), P0.cols(), n, n, n);
    m_X = x0;
    m_P = P0;
  }

  // x <- F x; P <- F P F^T + Q.
  void Predict(const StateMatrix& F, const StateMatrix& Q) {
    const Eigen::Index n = CheckedStateSize("predict");
    detail::CheckKalmanSize("predict", "F", F.rows(), F.cols(), n, n, n);
    detail::CheckKalmanSize("predict", "Q", Q.rows(), Q.cols(), n, n, n);
    if constexpr (kFixed) {
      PredictFixed(F, Q);
    } else {
      m_X = F * m_X;
      const StateMatrix fp = F * m_P;
      m_P = Q;
      m_P.noalias() += fp * F.transpose();
    }
  }

  // Corrects the state with the measurement z.
  void Update(const MeasurementInput& z, const MeasurementMatrix& H, const MeasurementCovariance& R) {
    const Eigen::Index n = CheckedStateSize("update");
    const Eigen::Index m = z.rows();
    detail::CheckKalmanSize("update", "z", z.rows(), z.cols(), m, 1, n);
    detail::CheckKalmanSize("update", "H", H.rows(), H.cols(), m, n, n);
    detail::CheckKalmanSize("update", "R", R.rows(), R.cols(), m, m, n);
    if constexpr (kFixed) {
      UpdateFixed(z, H, R);
    } else {
      UpdateSteps(z, H, R);
    }
  }

  const StateVector& State() const { return m_X; }
  // Writable state, for owners that adjust a value between steps. Keep its size: the next step checks it.
  StateVector& State() { return m_X; }
  const StateMatrix& Covariance() const { return m_P; }
  StateMatrix& Covariance() { return m_P; }
  Eigen::Index StateSize() const { return m_X.rows(); }

 private:
  // The fixed sizes are built with every Eigen step inlined: at -O2 the compiler otherwise leaves a call per
  // packet of two values, which doubles the cost of a step.
  JUGGLE_RESULT_PATH [[gnu::flatten]] void PredictFixed(const StateMatrix& F, const StateMatrix& Q) {
    StateVector x;
    x.noalias() = F * m_X;
    m_X = x;
    // The coefficient-wise product is far quicker than the blocked one Eigen picks for 7 x 7 x 7.
    StateMatrix fp;
    fp.noalias() = F.lazyProduct(m_P);
    m_P = Q;
    m_P.noalias() += fp.lazyProduct(F.transpose());
  }

  JUGGLE_RESULT_PATH [[gnu::flatten]] void UpdateFixed(const MeasurementInput& z, const MeasurementMatrix& H,
                                                       const MeasurementCovariance& R) {
    UpdateSteps(z, H, R);
  }

  void UpdateSteps(const MeasurementInput& z, const MeasurementMatrix& H, const MeasurementCovariance& R) {
    // P H^T, the gain's numerator; S = H P H^T + R; K = P H^T S^-1. H P is needed for (I - K H) P, which is
    // worked out as P - K (H P) to save the N x N product with (I - K H).
    Gain pht;
    pht.noalias() = m_P * H.transpose();
    MeasurementCovariance s = R;
    s.noalias() += H * pht;
    MeasurementMatrix hp;
    hp.noalias() = H * m_P;
    Gain k;
    k.noalias() = pht * s.inverse();

    // Innovation with the state from before this update.
    MeasurementVector innovation = z;
    innovation.noalias() -= H * m_X;
    m_X.noalias() += k * innovation;
    m_P.noalias() -= k * hp;
  }

  // The state and covariance can be written through State() and Covariance(), so check they still agree.
  Eigen::Index CheckedStateSize(std::string_view operation) const {
    const Eigen::Index n = m_X.rows();
    detail::CheckKalmanSize(operation, "the state x", m_X.rows(), m_X.cols(), n, 1, n);
    detail::CheckKalmanSize(operation, "the covariance P", m_P.rows(), m_P.cols(), n, n, n);
    return n;
  }

  StateVector m_X;
  StateMatrix m_P;
};

// Sizes chosen at run time; every call checks its matrices.
using DynamicKalmanFilter = KalmanFilter<Eigen::Dynamic, Eigen::Dynamic>;

}  // namespace juggle
