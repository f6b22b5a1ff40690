#pragma once
// One foot detection, or a tracker's prediction of one, in screen pixels (origin top left, y down).
#include <cstdint>
#include <string>

#include "foundation/comm_enum.h"
#include "platform/engine/math.h"

namespace juggle {

struct Recognition;

struct VisionData {
  std::string category;
  std::string name;
  Rect rect;  // x, y of the top-left corner, width, height
  float score = 0;
  // How many more results the detection may be remembered for.
  std::int32_t lifetime = 0;
  CommEnum::FootType footType = CommEnum::FootType::LEFT;
  // Screen pixels per second; only predictions fill it. Its y points up.
  Vec2 velocity;

  // Copies all seven fields of data; does nothing without data.
  void Set(const VisionData* data);
  void Set(const VisionData& data) { Set(&data); }
  // Copies the box's category, name, rectangle and score; leaves lifetime, foot type and velocity as they
  // are. Does nothing without data.
  void Set(const Recognition* data);
  void Set(const Recognition& data) { Set(&data); }
};

}  // namespace juggle
