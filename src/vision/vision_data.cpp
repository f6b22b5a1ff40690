/*
 * Fills a detection either from another detection, with every field, or from a raw plug-in box,
 * whose rectangle is copied unscaled and so stays in detection-picture pixels until the pool
 * converts it.
 */
#include "vision/vision_data.h"

#include "vision/native_detect_data.h"
#include "vision/result_path.h"

namespace juggle {

JUGGLE_RESULT_PATH void VisionData::Set(const VisionData* data) {
  if (data == nullptr || data == this) return;
  category = data->category;
  name = data->name;
  rect = data->rect;
  score = data->score;
  lifetime = data->lifetime;
  footType = data->footType;
  velocity = data->velocity;
}

JUGGLE_RESULT_PATH void VisionData::Set(const Recognition* data) {
  if (data == nullptr) return;
  category = data->Category;
  name = data->ModelName;
  rect = Rect{data->x, data->y, data->w, data->h};
  score = data->score;
}

}  // namespace juggle
