#pragma once
// A box tracker's prediction: the predicted box and the foot's velocity. Known to the game as
// SORTSmoothing::Prediction.
#include "platform/engine/math.h"
#include "vision/bounding_box.h"
#include "vision/vision_data.h"

namespace juggle::KalmanHelpers {

struct Prediction {
  BoundingBox bbox;
  float score = 0;  // always 0: a prediction has no confidence of its own
  // Change of the centre per second, in screen pixels, with y pointing up.
  Vec2 velocity;

  // A detection at the predicted rectangle with this velocity; every other field at its starting value.
  VisionData ToVisionData() const;
};

}  // namespace juggle::KalmanHelpers
