#pragma once
// Conversions between a screen rectangle and the box tracker's state and measurement vectors.
//
// A box is tracked as its centre (cx, cy), area s = width x height and aspect ratio r = width / height, plus
// the changes of cx, cy and s per step: the state [cx, cy, s, r, vcx, vcy, vs]. A measurement is the first
// four of these. Values are screen pixels, origin top left, y down.
#include "platform/engine/math.h"
#include "vision/kalman_filter.h"

namespace juggle {

// The box tracker's filter: 7 state values, 4 measured.
inline constexpr int kBoxStateSize = 7;
inline constexpr int kBoxMeasurementSize = 4;
using BoxKalmanFilter = KalmanFilter<kBoxStateSize, kBoxMeasurementSize>;

namespace KalmanHelpers {

class KalmanHelper {
 public:
  // [cx, cy, width x height, width / height, 0, 0, 0]. Centre, product and quotient are worked out in
  // floats, as the rectangle holds them, and then widened.
  static BoxKalmanFilter::StateVector RectToX(const Rect& rect);
  // [cx, cy, width x height, width / height]: the first four values of RectToX.
  static BoxKalmanFilter::MeasurementVector RectToMatrix(const Rect& rect);
};

}  // namespace KalmanHelpers
}  // namespace juggle
