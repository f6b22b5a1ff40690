#include "vision/vision_data.h"

namespace juggle {

void VisionData::Set(const VisionData* data) {
  if (data == nullptr || data == this) return;
  category = data->category;
  name = data->name;
  rect = data->rect;
  score = data->score;
  lifetime = data->lifetime;
  footType = data->footType;
  velocity = data->velocity;
}

}  // namespace juggle
