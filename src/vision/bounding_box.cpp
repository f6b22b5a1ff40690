/*
 * Recovers a rectangle's sides from area and ratio: 5000 and 0.5 give 50 x 100.
 */
#include "vision/bounding_box.h"

#include <cmath>

namespace juggle::KalmanHelpers {

Rect BoundingBox::ToRect() const {
  const float w = std::sqrt(area * ratio);
  const float h = area / w;
  return Rect{x - w / 2, y - h / 2, w, h};
}

}  // namespace juggle::KalmanHelpers
