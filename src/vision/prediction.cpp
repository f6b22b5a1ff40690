/*
 * Repackages a prediction as a detection; its score is not carried over.
 */
#include "vision/prediction.h"

namespace juggle::KalmanHelpers {

VisionData Prediction::ToVisionData() const {
  VisionData data;
  data.rect = bbox.ToRect();
  data.velocity = velocity;
  return data;
}

}  // namespace juggle::KalmanHelpers
