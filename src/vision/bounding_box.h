#pragma once
// A box predicted by a tracker: its centre, area and aspect ratio, in screen pixels.
#include "platform/engine/math.h"

namespace juggle::KalmanHelpers {

struct BoundingBox {
  float x = 0;  // centre x
  float y = 0;  // centre y
  float area = 0;
  float ratio = 0;  // width / height

  // The rectangle of this box: width sqrt(area x ratio), height area / width, centred on (x, y).
  Rect ToRect() const;
};

}  // namespace juggle::KalmanHelpers
