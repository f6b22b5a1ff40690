/*
 * Turns a screen rectangle into the tracker's vectors; the state is built from the measurement, so
 * the two agree on their first four values.
 */
#include "vision/kalman_helper.h"

#include "vision/result_path.h"

namespace juggle::KalmanHelpers {

BoxKalmanFilter::StateVector KalmanHelper::RectToX(const Rect& rect) {
  BoxKalmanFilter::StateVector x;
  x << 0, 0, 0, 0, 0, 0, 0;
  x.head<kBoxMeasurementSize>() = RectToMatrix(rect);
  return x;
}

JUGGLE_RESULT_PATH BoxKalmanFilter::MeasurementVector KalmanHelper::RectToMatrix(const Rect& rect) {
  const Vec2 centre = rect.center();
  const float area = rect.width * rect.height;
  // A 50 x 80 box gives area 4000 and ratio 0.625.
  const float ratio = rect.width / rect.height;
  BoxKalmanFilter::MeasurementVector z;
  z << centre.x, centre.y, area, ratio;
  return z;
}

}  // namespace juggle::KalmanHelpers
