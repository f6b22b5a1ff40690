#pragma once
// An orthographic camera looking down -z at the 2D world. The scene camera draws the camera picture and then
// runs the after-render hooks; the UI camera draws the game objects and widgets over it (the render system
// decides who draws what; this class only holds the projection).
//
// Screen points are in device pixels of the engine (origin bottom left, y up), z carried through.
#include "platform/engine/game_object.h"

namespace juggle {

class Camera : public Behaviour {
 public:
  enum class Role { Scene, Ui };

  Camera();
  ~Camera() override;

  Role role = Role::Ui;
  float orthographicSize = 1.f;  // half the visible height in world units
  float depth = 0;               // cameras render in increasing depth
  int cullingMask = ~0;
  Color backgroundColor{0.1f, 0.12f, 0.15f, 1};

  // The first enabled camera with the "MainCamera" tag, else the first enabled camera.
  static Camera* main();
  static Camera* FirstWithRole(Role role);

  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const { return pixelWidth() / pixelHeight(); }

  // The screen-to-world mapping as it stands (the camera's place, size and the screen's size), for callers
  // that map several points at once: ToWorld(p) is ScreenToWorldPoint(p), bit for bit.
  struct ScreenMapping {
    Vec3 centre;
    float halfWidth = 0, halfHeight = 0, unitsPerPixel = 0;
    Vec3 ToWorld(Vec3 s) const {
      return {centre.x + (s.x - halfWidth) * unitsPerPixel, centre.y + (s.y - halfHeight) * unitsPerPixel,
              s.z};
    }
  };
  ScreenMapping ScreenToWorldMapping() const;

  // Device pixels (origin bottom left) <-> world.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Viewport: (0,0) bottom left, (1,1) top right.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
};

}  // namespace juggle
