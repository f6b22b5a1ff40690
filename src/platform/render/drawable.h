#pragma once
// What the UI camera draws: components derived from Drawable (sprites of world objects, widgets, particle
// effects), and the per-object Tint that colours everything drawn on and below its object.
//
// Draw order: by sortingOrder (lower first, so higher values are drawn on top), then in hierarchy order
// (a parent before its children, siblings in order, root objects in creation order). Only drawables of active
// objects whose layer the UI camera's culling mask includes are drawn.
#include <cstdint>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace juggle {

class Canvas;

class Drawable : public Behaviour {
 public:
  int sortingOrder = 0;  // the widgets' depth

  // Draws this component. inheritedTint is the product of the Tint components on this object and above it.
  virtual void Draw(Canvas& canvas, const Color& inheritedTint) = 0;

  // Position in the draw order of the last UI pass (higher is on top); −1 when it was not drawn in it.
  int lastDrawIndex() const;

  // Used by the render system: starts a UI pass, and records this drawable's place in it.
  static void BeginDrawPass();
  void MarkDrawn(int index);

 private:
  int m_LastDrawIndex = -1;
  std::uint64_t m_DrawPass = 0;
};

// Multiplies the colour of every drawable on its object and below it (the per-renderer material colour).
class Tint : public Component {
 public:
  Tint() = default;
  explicit Tint(Color c) : color(c) {}
  Color color = Color::White();
};

// The product of the Tint components on the object and its parents.
Color InheritedTint(const GameObject& object);

}  // namespace juggle
