#pragma once
// Keeps its object at a side or corner of the visible UI of its root, every frame (late in the frame, after
// the frame hooks moved things) and when it is enabled.
//
// The anchored point is the chosen side of the root's visible rectangle, plus relativeOffset times the
// visible size, plus pixelOffset in UI units (the root's virtual pixels). The object keeps its own z.
#include <cstdint>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace juggle {

class UIAnchor : public Behaviour {
 public:
  enum class Side : std::uint8_t {
    BottomLeft,
    Left,
    TopLeft,
    Top,
    TopRight,
    Right,
    BottomRight,
    Bottom,
    Center
  };

  UIAnchor() = default;
  explicit UIAnchor(Side s, Vec2 offset = {}) : side(s), pixelOffset(offset) {}

  Side side = Side::Center;
  Vec2 pixelOffset;     // UI units
  Vec2 relativeOffset;  // fractions of the visible size
  bool runOnlyOnce = false;

  // Places the object now.
  void Apply();

  void OnEnable() override { Apply(); }
  void LateUpdate() override {
    if (!runOnlyOnce || !m_Applied) Apply();
  }

 private:
  bool m_Applied = false;
};

}  // namespace juggle
