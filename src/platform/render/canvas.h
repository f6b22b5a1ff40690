#pragma once
// Drawing for the UI camera's pass: world units -> screen pixels and textured quads.
//
// Screen pixels here have their origin at the top-left corner, y down (the window's pixels). The UI camera is
// orthographic: the screen spans 2 x orthographicSize world units vertically, centred on the camera.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/render/texture.h"

namespace juggle {

// The mapping of the UI camera (the first enabled camera with role Ui; without one, a camera at the origin
// with orthographic size 1).
struct ScreenMapping {
  Vec2 cameraPosition;
  float pixelsPerUnit = 480.f;
  float screenWidth = 540.f, screenHeight = 960.f;

  static ScreenMapping FromUiCamera();
  Vec2 WorldToScreen(Vec3 world) const;
  Vec3 ScreenToWorld(Vec2 screenPx, float z = 0) const;
};

class Canvas {
 public:
  explicit Canvas(const ScreenMapping& mapping) : m_Mapping(mapping) {}
  const ScreenMapping& mapping() const { return m_Mapping; }

  // Draws a rectangle given in the local units of a transform (position, z rotation and scale of the
  // transform applied), textured with a part of a texture: texels in texture pixels from the top-left corner,
  // a zero width meaning the whole texture. kNoTexture draws a plain quad of the colour. A negative world
  // scale mirrors the picture.
  void DrawQuad(const Transform& transform, const Rect& local, TextureHandle texture, const Rect& texels,
                Color color, bool flipX = false, bool flipY = false);
  // Draws into a rectangle of screen pixels, rotated by angleDeg (counter-clockwise) about its centre.
  void DrawScreenQuad(const Rect& screenPx, TextureHandle texture, const Rect& texels, Color color,
                      float angleDeg = 0, bool flipX = false, bool flipY = false);

  int drawCalls() const { return m_DrawCalls; }

 private:
  ScreenMapping m_Mapping;
  int m_DrawCalls = 0;
};

// Straight multiplication of two colours (tints).
constexpr Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace juggle
