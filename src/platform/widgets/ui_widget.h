#pragma once
// Base of the drawn widgets (sprites, labels): a rectangle of size x size UI units (local units of its
// object) placed by its pivot at the object's position, a colour and an alpha.
#include "platform/engine/math.h"
#include "platform/render/drawable.h"

namespace juggle {

class UIWidget : public Drawable {
 public:
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};  // (0, 0) bottom left, (1, 1) top right
  Color color = Color::White();
  float alpha = 1.f;
  // A second colour multiplied in, owned by a control that shows its state with it (a button's pressed or
  // greyed look), so that the control never overwrites the widget's own colour.
  Color stateTint = Color::White();

  // The rectangle in local units.
  virtual Rect LocalRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
  // The colour to draw with: colour, alpha and the inherited tint combined.
  Color FinalColor(const Color& inheritedTint) const {
    return {color.r * stateTint.r * inheritedTint.r, color.g * stateTint.g * inheritedTint.g,
            color.b * stateTint.b * inheritedTint.b, color.a * stateTint.a * inheritedTint.a * alpha};
  }
  // Whether a point in screen pixels (top-left origin) lies on the widget (through the UI camera).
  bool ContainsScreenPoint(Vec2 screenPx) const;
  // The widget's bounds in screen pixels (top-left origin, axis-aligned).
  Rect ScreenRect() const;
};

// Local point of a transform under a screen point, through the UI camera.
Vec2 ScreenToLocal(const Transform& transform, Vec2 screenPx);

}  // namespace juggle
