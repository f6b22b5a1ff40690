#pragma once
// Constants shared by the game.

namespace juggle {

class CommValue {
 public:
  // World height below which a ball counts as lost.
  static constexpr float MIN_Y = -3.0f;
};

}  // namespace juggle
