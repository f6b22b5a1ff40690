#pragma once
// What the simulated players share: turning two feet (world units) into the detector's result text in
// detection-picture pixels, and showing them as shoes in the synthetic camera picture.
#include <string>

#include "platform/engine/math.h"

namespace juggle {

class SyntheticPicture;

struct SimFoot {
  Vec2 center;    // world units
  Vec2 halfSize;  // world units
  bool visible = true;
};

class SimFeet {
 public:
  // Where the synthetic camera picture is (the app sets it; null: none).
  static void SetPicture(SyntheticPicture* picture);
  static SyntheticPicture* Picture();

  // Writes the result text for the feet into out (reused, so no allocation once it has grown), with a jitter
  // offset in screen pixels per foot. Returns the number of boxes written.
  static int WriteResult(const SimFoot feet[2], const Vec2 jitterPx[2], std::string& out);
  // Shows the feet as shoes in the synthetic picture.
  static void ShowInPicture(const SimFoot feet[2], const char* skin);
};

}  // namespace juggle
