/*
 * Works out a point in the root's space, measured from the centre of the visible area, and sets it
 * as a world position, so the parents between root and object need no handling of their own.
 */
#include "platform/widgets/ui_anchor.h"

#include "platform/widgets/ui_root.h"

namespace juggle {

void UIAnchor::Apply() {
  UIRoot* root = UIRoot::FindFor(gameObject());
  // Without a root m_Applied stays false, so even with runOnlyOnce LateUpdate tries again.
  if (!root) return;
  root->Refresh();
  const Vec2 v = root->visibleSize();
  float x = 0, y = 0;
  switch (side) {
    case Side::BottomLeft:
    case Side::Left:
    case Side::TopLeft:
      x = -v.x / 2;
      break;
    case Side::BottomRight:
    case Side::Right:
    case Side::TopRight:
      x = v.x / 2;
      break;
    default:
      break;
  }
  switch (side) {
    case Side::BottomLeft:
    case Side::Bottom:
    case Side::BottomRight:
      y = -v.y / 2;
      break;
    case Side::TopLeft:
    case Side::Top:
    case Side::TopRight:
      y = v.y / 2;
      break;
    default:
      break;
  }
  // With a visible width of 800, side Right, relativeOffset.x -0.1 and pixelOffset.x -20, x is 400
  // - 80 - 20 = 300.
  x += relativeOffset.x * v.x + pixelOffset.x;
  y += relativeOffset.y * v.y + pixelOffset.y;
  Transform& rootT = root->transform();
  const float z = rootT.InverseTransformPoint(transform().position()).z;
  transform().SetPosition(rootT.TransformPoint({x, y, z}));
  m_Applied = true;
}

}  // namespace juggle
