/*
 * Maps between a widget's local rectangle and screen pixels through the UI camera: hit tests bring
 * the point into local space, bounds carry the corners out to the screen.
 */
#include "platform/widgets/ui_widget.h"

#include <algorithm>

#include "platform/render/canvas.h"

namespace juggle {

Vec2 ScreenToLocal(const Transform& t, Vec2 screenPx) {
  // A pixel has no depth of its own, so the object's z supplies it.
  const Vec3 world = ScreenMapping::FromUiCamera().ScreenToWorld(screenPx, t.position().z);
  const Vec3 local = t.InverseTransformPoint(world);
  return {local.x, local.y};
}

bool UIWidget::ContainsScreenPoint(Vec2 screenPx) const {
  const Rect r = LocalRect();
  // Testing in local space follows the widget's rotation, and the edges count as inside.
  const Vec2 p = ScreenToLocal(transform(), screenPx);
  return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

Rect UIWidget::ScreenRect() const {
  const ScreenMapping m = ScreenMapping::FromUiCamera();
  const Rect r = LocalRect();
  // Rotation can make any corner the outermost: a 100 x 100 square turned 45 degrees spans about
  // 141 units.
  const Vec3 corners[4] = {
      {r.xMin(), r.yMin(), 0}, {r.xMax(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec3& c : corners) {
    const Vec2 s = m.WorldToScreen(transform().TransformPoint(c));
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace juggle
