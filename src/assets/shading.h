#pragma once
// Simple lighting for round, shiny cartoon objects: a key light from the upper left, a specular spot, a
// darker rim and an outline.
#include "assets/raster.h"

namespace juggle::assets {

struct SphereLook {
  float ambient = 0.42f;
  float diffuse = 0.68f;
  float specular = 0.55f;
  float shininess = 28.0f;
  float rim = 0.3f;  // darkening towards the silhouette
  Color outline = Hex(0x202020);
  float outlineWidth = 2.5f;  // pixels
};

// Towards the light, in screen axes (x right, y down, z towards the viewer).
inline Vec3 LightDirection() { return Normalize({-0.45f, -0.6f, 0.75f}); }

// The lit colour of a surface point with normal n.
inline Color Light(Color albedo, Vec3 n, const SphereLook& look) {
  static const Vec3 light = LightDirection();
  static const Vec3 half = Normalize(LightDirection() + Vec3{0, 0, 1});
  const float diffuse = std::max(0.0f, Dot(n, light));
  const float edge = 1.0f - n.z;
  const float shade = (look.ambient + look.diffuse * diffuse) * (1.0f - look.rim * edge * edge);
  const float h = std::max(0.0f, Dot(n, half));
  float spec = 0.0f;
  if (h > 0.5f) spec = look.specular * std::pow(h, look.shininess);
  return {std::min(1.0f, albedo.r * shade + spec), std::min(1.0f, albedo.g * shade + spec),
          std::min(1.0f, albedo.b * shade + spec), albedo.a};
}

// Normal of the sphere of radius r around c seen at pixel p; pixels past the silhouette get the rim normal.
inline Vec3 SphereNormal(Vec2 p, Vec2 c, float r) {
  const Vec2 d = (p - c) * (1.0f / r);
  const float rr = Dot(d, d);
  if (rr < 1.0f) return {d.x, d.y, std::sqrt(1.0f - rr)};
  const float l = std::sqrt(rr);
  return {d.x / l, d.y / l, 0.0f};
}

// Draws a lit sphere; albedo(normal, pixel centre) gives the surface colour.
template <class Albedo>
void ShadeSphere(Canvas& canvas, Vec2 c, float r, const SphereLook& look, const Albedo& albedo) {
  const int x0 = std::max(0, static_cast<int>(c.x - r - 1.0f)),
            x1 = std::min(canvas.Width(), static_cast<int>(c.x + r + 2.0f));
  const int y0 = std::max(0, static_cast<int>(c.y - r - 1.0f)),
            y1 = std::min(canvas.Height(), static_cast<int>(c.y + r + 2.0f));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const float dist = Length(p - c);
      const float cov = Clamp01(0.5f - (dist - r));
      if (cov <= 0.0f) continue;
      const Vec3 n = SphereNormal(p, c, r);
      Color col = Light(albedo(n, p), n, look);
      col = Mix(col, look.outline, Clamp01(dist - (r - look.outlineWidth) + 0.5f));
      canvas.Blend(x, y, col, cov);
    }
  }
}

}  // namespace juggle::assets
