/*
 * Turns centre, area and ratio into a corner-based rectangle: area 200, ratio 2 gives 20 by 10.
 */
#include "vision/bounding_box.h"

#include <cmath>

#include "vision/result_path.h"

namespace juggle::KalmanHelpers {

JUGGLE_RESULT_PATH Rect BoundingBox::ToRect() const {
  const float w = std::sqrt(area * ratio);
  const float h = area / w;
  return Rect{x - w / 2, y - h / 2, w, h};
}

}  // namespace juggle::KalmanHelpers
