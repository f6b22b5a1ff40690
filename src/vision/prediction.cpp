/*
 * Packs a predicted box and velocity as a VisionData, leaving the score uncopied.
 */
#include "vision/prediction.h"

#include "vision/result_path.h"

namespace juggle::KalmanHelpers {

JUGGLE_RESULT_PATH VisionData Prediction::ToVisionData() const {
  VisionData data;
  data.rect = bbox.ToRect();
  data.velocity = velocity;
  return data;
}

}  // namespace juggle::KalmanHelpers
