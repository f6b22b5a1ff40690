#pragma once
// A small software rasteriser for the procedural art: shapes are signed distance functions (negative
// inside, in pixels), and a pixel's coverage is taken from the distance at its centre, which gives
// analytic antialiasing without supersampling. Paints are colours or callables from a point to a colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "assets/asset_types.h"

namespace juggle::assets {

struct Vec2 {
  float x = 0.0f, y = 0.0f;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline Vec2 Rotate(Vec2 a, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Normalize(Vec3 a) {
  const float l = std::sqrt(Dot(a, a));
  return l > 0.0f ? a * (1.0f / l) : a;
}

// Rotation matrix, rows applied to a column vector.
struct Mat3 {
  Vec3 r0{1, 0, 0}, r1{0, 1, 0}, r2{0, 0, 1};
  Vec3 operator*(Vec3 v) const { return {Dot(r0, v), Dot(r1, v), Dot(r2, v)}; }
  Mat3 operator*(const Mat3& o) const;
  static Mat3 RotationX(float radians);
  static Mat3 RotationY(float radians);
  static Mat3 RotationZ(float radians);
};

// Straight-alpha colour, components 0..1.
struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
// 0xRRGGBB with an alpha.
constexpr Color Hex(std::uint32_t rgb, float alpha = 1.0f) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}
inline Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Multiplies the colour channels (not alpha) by f.
inline Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Lighten(Color c, float t) { return Mix(c, Color{1, 1, 1, c.a}, t); }

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Polynomial smooth minimum: blends two shapes with a fillet of size k.
inline float SmoothMin(float a, float b, float k) {
  const float h = std::max(k - std::abs(a - b), 0.0f) / k;
  return std::min(a, b) - h * h * k * 0.25f;
}

// Axis-aligned pixel bounds (inclusive min, exclusive max), before clipping to the canvas.
struct Bounds {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  Bounds Grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};
inline Bounds CircleBounds(Vec2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }
Bounds PointsBounds(std::span<const Vec2> points);

// Signed distance functions (pixels; negative inside).
inline float SdCircle(Vec2 p, Vec2 c, float r) { return Length(p - c) - r; }
// Close approximation of the distance to an axis-aligned ellipse, exact on the axes and the boundary.
float SdEllipse(Vec2 p, Vec2 c, float rx, float ry);
// A rectangle centred at c with half sizes h and corner radius r, rotated by angle radians.
float SdRoundBox(Vec2 p, Vec2 c, Vec2 h, float r, float angle = 0.0f);
// A capsule: the segment a-b thickened to radius r.
float SdSegment(Vec2 p, Vec2 a, Vec2 b, float r);
// Exact distance to a closed polygon (any winding, may be concave).
float SdPolygon(Vec2 p, std::span<const Vec2> points);
// A regular n-gon or n-pointed star; inner = outer gives a polygon.
std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rotation);
std::vector<Vec2> RegularPolygon(Vec2 c, float radius, int sides, float rotation);
// Closed Catmull-Rom curve through the control points, `perSegment` points per span.
std::vector<Vec2> SmoothClosedCurve(std::span<const Vec2> control, int perSegment);
// Open curve through the control points (the first and last are the ends).
std::vector<Vec2> SmoothOpenCurve(std::span<const Vec2> control, int perSegment);
// Distance to an open polyline thickened to radius r.
float SdPolyline(Vec2 p, std::span<const Vec2> points, float r);

// Paints.
struct LinearGradient {
  Vec2 p0, p1;
  Color c0, c1;
  Color operator()(Vec2 p) const {
    const Vec2 d = p1 - p0;
    return Mix(c0, c1, Clamp01(Dot(p - p0, d) / Dot(d, d)));
  }
};
struct RadialGradient {
  Vec2 centre;
  float radius;
  Color inner, outer;
  Color operator()(Vec2 p) const { return Mix(inner, outer, Clamp01(Length(p - centre) / radius)); }
};

// Deterministic hash noise in 0..1 for integer lattice points.
float HashNoise(int x, int y, std::uint32_t seed);
// Smooth value noise in 0..1; with period > 0 it repeats every `period` lattice cells.
float ValueNoise(float x, float y, std::uint32_t seed, int period = 0);

// A shape's signed distance sampled once at every pixel centre, for shapes that many layers reuse. Between
// pixel centres the distance is interpolated bilinearly; outside the grid it is clamped to the border.
class DistanceField {
 public:
  template <class Sdf>
  DistanceField(int width, int height, const Sdf& sdf) : m_Width(width), m_Height(height) {
    m_Distances.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        m_Distances[static_cast<std::size_t>(y) * width + x] = sdf(Vec2{x + 0.5f, y + 0.5f});
  }
  float operator()(Vec2 p) const {
    const float fx = p.x - 0.5f, fy = p.y - 0.5f;
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    const float tx = fx - x0f, ty = fy - y0f;
    if (tx == 0.0f && ty == 0.0f && x0 >= 0 && y0 >= 0 && x0 < m_Width && y0 < m_Height)
      return m_Distances[static_cast<std::size_t>(y0) * m_Width + x0];
    return Interpolate(x0, y0, tx, ty);
  }

 private:
  float Interpolate(int x0, int y0, float tx, float ty) const;
  float At(int x, int y) const {
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    return m_Distances[static_cast<std::size_t>(y) * m_Width + x];
  }
  int m_Width;
  int m_Height;
  std::vector<float> m_Distances;
};

// A premultiplied float RGBA canvas.
class Canvas {
 public:
  Canvas(int width, int height);

  int Width() const { return m_Width; }
  // Makes every pixel transparent again, so that one canvas can draw several pictures of a size.
  void Clear();
  int Height() const { return m_Height; }

  // Source-over of a straight-alpha colour at the given coverage.
  void Blend(int x, int y, Color c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0.0f) return;
    float* px = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
    const float k = 1.0f - a;
    px[0] = c.r * a + px[0] * k;
    px[1] = c.g * a + px[1] * k;
    px[2] = c.b * a + px[2] * k;
    px[3] = a + px[3] * k;
  }
  // Straight-alpha colour of a pixel.
  Color Get(int x, int y) const;
  // Replaces a pixel with a straight-alpha colour.
  void Set(int x, int y, Color c);
  // Multiplies a pixel's alpha (and its premultiplied colour) by f.
  void ScaleAlpha(int x, int y, float f);

  // Fills the shape `sdf` (Vec2 -> signed distance in pixels) within `bounds` with `paint` (a Color, or a
  // callable Vec2 -> Color). `softness` is the width of the edge ramp in pixels: 1 is a crisp antialiased
  // edge, larger values give soft glows and shadows.
  template <class Sdf, class Paint>
  void Fill(const Sdf& sdf, const Paint& paint, Bounds bounds, float softness = 1.0f);

  // Applies f(pixel centre, straight colour) -> straight colour to every pixel inside the shape, weighted
  // by coverage (shading passes over what is already drawn).
  template <class Sdf, class Fn>
  void Modify(const Sdf& sdf, const Fn& fn, Bounds bounds);

  // Keeps only what lies inside the shape (alpha multiplied by coverage).
  template <class Sdf>
  void Mask(const Sdf& sdf);

  // Draws another canvas with its top left at (x, y), weighted by opacity.
  void Draw(const Canvas& src, int x, int y, float opacity = 1.0f);

  Image ToImage() const;

 private:
  struct PixelRange {
    int x0, y0, x1, y1;
  };
  PixelRange Clip(Bounds b) const;

  int m_Width;
  int m_Height;
  std::vector<float> m_Pixels;
};

template <class Paint>
inline Color EvaluatePaint(const Paint& paint, Vec2 p) {
  if constexpr (std::is_same_v<Paint, Color>) {
    (void)p;
    return paint;
  } else {
    return paint(p);
  }
}

// The shape is visited in tiles: a tile whose centre lies further than its half-diagonal from the edge is
// either outside or entirely inside, without evaluating the shape at each pixel. This relies on `sdf` not
// overestimating the distance (by more than the margin), which holds for the primitives above and their
// unions (min) and intersections (max). inside(x0, x1, y) is called for each row of a tile entirely inside,
// edge(x, y, coverage) for every other pixel with coverage above 0, and outside(x0, y0, x1, y1) for every
// tile entirely outside and for each single pixel of the other tiles with no coverage.
template <class Sdf, class Inside, class Edge, class Outside>
void ForEachCovered(const Sdf& sdf, int px0, int py0, int px1, int py1, float softness, const Inside& inside,
                    const Edge& edge, const Outside& outside) {
  const float inv = 1.0f / softness;
  constexpr int kTile = 8;
  for (int ty = py0; ty < py1; ty += kTile) {
    const int ty1 = std::min(ty + kTile, py1);
    for (int tx = px0; tx < px1; tx += kTile) {
      const int tx1 = std::min(tx + kTile, px1);
      // Pixel centres lie within `reach` of the tile centre (with a margin for approximate distances).
      const Vec2 centre{(tx + tx1) * 0.5f, (ty + ty1) * 0.5f};
      const float reach = 1.2f * 0.7072f * static_cast<float>(std::max(tx1 - tx, ty1 - ty) - 1);
      const float dc = sdf(centre);
      if (dc - reach >= 0.5f * softness) {
        outside(tx, ty, tx1, ty1);
      } else if (dc + reach <= -0.5f * softness) {
        for (int y = ty; y < ty1; ++y) inside(tx, tx1, y);
      } else {
        for (int y = ty; y < ty1; ++y) {
          for (int x = tx; x < tx1; ++x) {
            const float cov = Clamp01(0.5f - sdf(Vec2{x + 0.5f, y + 0.5f}) * inv);
            if (cov > 0.0f) {
              edge(x, y, cov);
            } else {
              outside(x, y, x + 1, y + 1);
            }
          }
        }
      }
    }
  }
}

template <class Sdf, class Paint>
void Canvas::Fill(const Sdf& sdf, const Paint& paint, Bounds bounds, float softness) {
  const PixelRange r = Clip(bounds.Grown(softness));
  const auto edge = [&](int x, int y, float cov) {
    Blend(x, y, EvaluatePaint(paint, Vec2{x + 0.5f, y + 0.5f}), cov);
  };
  const auto none = [](int, int, int, int) {};
  if constexpr (std::is_same_v<Paint, Color>) {
    const float a = paint.a, k = 1.0f - paint.a;
    const float cr = paint.r * a, cg = paint.g * a, cb = paint.b * a;
    const auto inside = [&](int x0, int x1, int y) {
      float* px = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x0) * 4];
      for (int x = x0; x < x1; ++x, px += 4) {
        px[0] = cr + px[0] * k;
        px[1] = cg + px[1] * k;
        px[2] = cb + px[2] * k;
        px[3] = a + px[3] * k;
      }
    };
    ForEachCovered(sdf, r.x0, r.y0, r.x1, r.y1, softness, inside, edge, none);
  } else {
    const auto inside = [&](int x0, int x1, int y) {
      for (int x = x0; x < x1; ++x) Blend(x, y, paint(Vec2{x + 0.5f, y + 0.5f}), 1.0f);
    };
    ForEachCovered(sdf, r.x0, r.y0, r.x1, r.y1, softness, inside, edge, none);
  }
}

template <class Sdf, class Fn>
void Canvas::Modify(const Sdf& sdf, const Fn& fn, Bounds bounds) {
  const PixelRange r = Clip(bounds.Grown(1.0f));
  const auto edge = [&](int x, int y, float cov) {
    const Color before = Get(x, y);
    if (before.a <= 0.0f) return;
    Set(x, y, Mix(before, fn(Vec2{x + 0.5f, y + 0.5f}, before), cov));
  };
  const auto inside = [&](int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) edge(x, y, 1.0f);
  };
  ForEachCovered(sdf, r.x0, r.y0, r.x1, r.y1, 1.0f, inside, edge, [](int, int, int, int) {});
}

template <class Sdf>
void Canvas::Mask(const Sdf& sdf) {
  ForEachCovered(
      sdf, 0, 0, m_Width, m_Height, 1.0f, [](int, int, int) {},
      [&](int x, int y, float cov) {
        if (cov < 1.0f) ScaleAlpha(x, y, cov);
      },
      [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) ScaleAlpha(x, y, 0.0f);
      });
}

// Convenience shapes.
template <class Paint>
void FillCircle(Canvas& c, Vec2 centre, float r, const Paint& paint, float softness = 1.0f) {
  c.Fill([=](Vec2 p) { return SdCircle(p, centre, r); }, paint, CircleBounds(centre, r), softness);
}
template <class Paint>
void FillEllipse(Canvas& c, Vec2 centre, float rx, float ry, float angle, const Paint& paint,
                 float softness = 1.0f) {
  const float reach = std::max(rx, ry);
  c.Fill([=](Vec2 p) { return SdEllipse(Rotate(p - centre, -angle), Vec2{}, rx, ry); }, paint,
         CircleBounds(centre, reach), softness);
}
template <class Paint>
void FillRoundBox(Canvas& c, Vec2 centre, Vec2 half, float radius, const Paint& paint, float angle = 0.0f,
                  float softness = 1.0f) {
  const float reach = Length(half);
  c.Fill([=](Vec2 p) { return SdRoundBox(p, centre, half, radius, angle); }, paint,
         CircleBounds(centre, reach), softness);
}
template <class Paint>
void FillPolygon(Canvas& c, std::span<const Vec2> points, const Paint& paint, float softness = 1.0f) {
  c.Fill([=](Vec2 p) { return SdPolygon(p, points); }, paint, PointsBounds(points), softness);
}
template <class Paint>
void StrokeSegment(Canvas& c, Vec2 a, Vec2 b, float width, const Paint& paint, float softness = 1.0f) {
  const float r = width * 0.5f;
  const Bounds bb{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
                  std::max(a.y, b.y) + r};
  c.Fill([=](Vec2 p) { return SdSegment(p, a, b, r); }, paint, bb, softness);
}
template <class Paint>
void StrokePolyline(Canvas& c, std::span<const Vec2> points, float width, const Paint& paint,
                    float softness = 1.0f) {
  const float r = width * 0.5f;
  c.Fill([=](Vec2 p) { return SdPolyline(p, points, r); }, paint, PointsBounds(points).Grown(r), softness);
}
template <class Paint>
void StrokeCircle(Canvas& c, Vec2 centre, float r, float width, const Paint& paint, float softness = 1.0f) {
  const float h = width * 0.5f;
  c.Fill([=](Vec2 p) { return std::abs(SdCircle(p, centre, r)) - h; }, paint, CircleBounds(centre, r + h),
         softness);
}

// Mirrors an image left to right.
Image MirrorHorizontally(const Image& image);

}  // namespace juggle::assets
