/*
 * Finds the camera to use by walking the current engine's objects in list order, and converts
 * points between device pixels, world units and viewport fractions. One scale, the visible world
 * height over the screen height in pixels, serves both axes, so pixels stay square. The viewport
 * conversions go through the screen ones. Nothing is cached: a moved camera or a resized screen
 * shows in the next call.
 */
#include "platform/engine/camera.h"

#include "platform/engine/engine.h"
#include "platform/engine/hot_code.h"
#include "platform/engine/screen.h"

namespace juggle {

Camera::Camera() = default;
Camera::~Camera() = default;

Camera* Camera::main() {
  Camera* first = nullptr;
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (const auto& o : e->Objects()) {
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) {
      if (o->CompareTag("MainCamera")) return c;
      if (!first) first = c;
    }
  }
  return first;
}

Camera* Camera::FirstWithRole(Role r) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (const auto& o : e->Objects()) {
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled() && c->role == r) return c;
  }
  return nullptr;
}

float Camera::pixelWidth() const { return static_cast<float>(Screen::width()); }
float Camera::pixelHeight() const { return static_cast<float>(Screen::height()); }

JUGGLE_HOT_CODE Camera::ScreenMapping Camera::ScreenToWorldMapping() const {
  ScreenMapping m;
  // With orthographicSize 5 on a screen 1000 pixels high, a pixel is 0.01 units: a point 100
  // pixels right of the middle maps to 1 unit right of the camera.
  m.unitsPerPixel = 2.f * orthographicSize / pixelHeight();
  m.centre = transform().position();
  m.halfWidth = pixelWidth() / 2;
  m.halfHeight = pixelHeight() / 2;
  return m;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return ScreenToWorldMapping().ToWorld(s); }

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
  float pixelsPerUnit = pixelHeight() / (2.f * orthographicSize);
  Vec3 c = transform().position();
  return {(w.x - c.x) * pixelsPerUnit + pixelWidth() / 2, (w.y - c.y) * pixelsPerUnit + pixelHeight() / 2,
          w.z - c.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  return ScreenToWorldPoint({v.x * pixelWidth(), v.y * pixelHeight(), v.z});
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
  Vec3 s = WorldToScreenPoint(w);
  return {s.x / pixelWidth(), s.y / pixelHeight(), s.z};
}

}  // namespace juggle
