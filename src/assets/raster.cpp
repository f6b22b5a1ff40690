/*
 * Computes the distances, curves, noise and pixel storage that the rasteriser's templates build
 * on. A distance function tells the canvas fills how far a point lies from an edge, and they turn
 * that into coverage. The curve and star helpers return point lists for the polygon and polyline
 * distances. Canvas keeps premultiplied floats: Get and Set convert to and from straight colour,
 * and ToImage makes the final 8-bit picture. Get, Set and ScaleAlpha do not check their
 * coordinates.
 */
#include "assets/raster.h"

#include <numbers>

namespace juggle::assets {

Mat3 Mat3::operator*(const Mat3& o) const {
  // Columns of o, so that each entry below is a row-by-column dot product; in A * B, B acts on a
  // vector first.
  const Vec3 c0{o.r0.x, o.r1.x, o.r2.x}, c1{o.r0.y, o.r1.y, o.r2.y}, c2{o.r0.z, o.r1.z, o.r2.z};
  return {{Dot(r0, c0), Dot(r0, c1), Dot(r0, c2)},
          {Dot(r1, c0), Dot(r1, c1), Dot(r1, c2)},
          {Dot(r2, c0), Dot(r2, c1), Dot(r2, c2)}};
}

Mat3 Mat3::RotationX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{1, 0, 0}, {0, c, -s}, {0, s, c}};
}

Mat3 Mat3::RotationY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
}

Mat3 Mat3::RotationZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
}

Bounds PointsBounds(std::span<const Vec2> points) {
  // Without points there is no points[0] to start from, so the box is zero.
  if (points.empty()) return {};
  Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Vec2& p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// k0 is the point's length after scaling by the radii, 1 on the boundary; dividing by k1 brings
// the result back to pixels. With rx = 34 and a point 17 to the right of the centre, k0 = 0.5, k1
// = 17/1156 and the distance is -17. Both radii must be non-zero.
float SdEllipse(Vec2 p, Vec2 c, float rx, float ry) {
  const Vec2 q{std::abs(p.x - c.x), std::abs(p.y - c.y)};
  const float k0 = Length({q.x / rx, q.y / ry});
  const float k1 = Length({q.x / (rx * rx), q.y / (ry * ry)});
  // k1 is 0 at the centre and would be a divisor; the nearest edge there is the smaller radius
  // away.
  if (k1 < 1e-6f) return -std::min(rx, ry);
  return k0 * (k0 - 1.0f) / k1;
}

// Turns the point rather than the box, measures against a box shrunk by r, then subtracts r to
// round the corners. With h = (10, 10) and r = 2, a point 12 to the right gives q = (4, -8) and a
// distance of 2. Keep r within the smaller half size.
float SdRoundBox(Vec2 p, Vec2 c, Vec2 h, float r, float angle) {
  Vec2 d = p - c;
  if (angle != 0.0f) d = Rotate(d, -angle);
  const Vec2 q{std::abs(d.x) - h.x + r, std::abs(d.y) - h.y + r};
  const float outside = Length({std::max(q.x, 0.0f), std::max(q.y, 0.0f)});
  return outside + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float SdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  const float bb = Dot(ba, ba);
  // A segment of zero length would divide by zero; h = 0 turns it into a circle around a.
  const float h = bb > 0.0f ? Clamp01(Dot(pa, ba) / bb) : 0.0f;
  return Length(pa - ba * h) - r;
}

float SdPolygon(Vec2 p, std::span<const Vec2> v) {
  const std::size_t n = v.size();
  if (n < 3) return 1e9f;
  float d = Dot(p - v[0], p - v[0]);
  float s = 1.0f;
  // Tracks the smallest squared distance to an edge, leaving a single square root for the end. The
  // sign flips when an edge crosses the point's horizontal line on one side, so an odd number of
  // crossings means inside.
  for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vec2 e = v[j] - v[i];
    const Vec2 w = p - v[i];
    const float ee = Dot(e, e);
    const Vec2 b = w - e * (ee > 0.0f ? Clamp01(Dot(w, e) / ee) : 0.0f);
    d = std::min(d, Dot(b, b));
    // Pairing >= with < gives a vertex to only one of two edges passing through its height, so it
    // is not counted twice.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdPolyline(Vec2 p, std::span<const Vec2> points, float r) {
  if (points.empty()) return 1e9f;
  float best = Length(p - points[0]) - r;
  for (std::size_t i = 1; i < points.size(); ++i)
    best = std::min(best, SdSegment(p, points[i - 1], points[i], r));
  return best;
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rotation) {
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(points) * 2);
  for (int i = 0; i < points * 2; ++i) {
    // Half a point per step: five points give ten vertices 36 degrees apart. With y down, the sine
    // and negated cosine below start at the top and run clockwise.
    const float a = rotation + static_cast<float>(i) * std::numbers::pi_v<float> / static_cast<float>(points);
    const float r = (i % 2 == 0) ? outer : inner;
    out.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
  }
  return out;
}

std::vector<Vec2> RegularPolygon(Vec2 c, float radius, int sides, float rotation) {
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(sides));
  for (int i = 0; i < sides; ++i) {
    const float a =
        rotation + static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(sides);
    out.push_back({c.x + radius * std::sin(a), c.y - radius * std::cos(a)});
  }
  return out;
}

namespace {

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the curve in between.
Vec2 CatmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

}  // namespace

std::vector<Vec2> SmoothClosedCurve(std::span<const Vec2> control, int perSegment) {
  std::vector<Vec2> out;
  const std::size_t n = control.size();
  if (n < 3) return {control.begin(), control.end()};
  out.reserve(n * static_cast<std::size_t>(perSegment));
  for (std::size_t i = 0; i < n; ++i) {
    // Indices wrap to close the loop; adding n first keeps the unsigned index from underflowing at
    // i = 0.
    const Vec2 p0 = control[(i + n - 1) % n], p1 = control[i], p2 = control[(i + 1) % n],
               p3 = control[(i + 2) % n];
    for (int k = 0; k < perSegment; ++k)
      out.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / static_cast<float>(perSegment)));
  }
  return out;
}

std::vector<Vec2> SmoothOpenCurve(std::span<const Vec2> control, int perSegment) {
  std::vector<Vec2> out;
  const std::size_t n = control.size();
  if (n < 2) return {control.begin(), control.end()};
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Vec2 p0 = control[i == 0 ? 0 : i - 1], p1 = control[i], p2 = control[i + 1],
               p3 = control[std::min(i + 2, n - 1)];
    for (int k = 0; k < perSegment; ++k)
      out.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / static_cast<float>(perSegment)));
  }
  // The spans stop short of t = 1, so the end is added here: 3 control points at 4 per segment
  // give 9 points.
  out.push_back(control[n - 1]);
  return out;
}

namespace {

std::uint32_t Mix32(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

int Wrap(int v, int period) {
  if (period <= 0) return v;
  // The remainder keeps the sign of v: -1 with period 4 stays -1 and becomes 3.
  const int m = v % period;
  return m < 0 ? m + period : m;
}

}  // namespace

float HashNoise(int x, int y, std::uint32_t seed) {
  const std::uint32_t h = Mix32(static_cast<std::uint32_t>(x) * 0x9E3779B1U ^
                                Mix32(static_cast<std::uint32_t>(y) * 0x85EBCA77U ^ seed));
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float ValueNoise(float x, float y, std::uint32_t seed, int period) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  // Each corner wraps by itself: with period 4, the cell starting at 3 blends towards lattice
  // point 0, so repeats join without a seam.
  const int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period), y0 = Wrap(iy, period),
            y1 = Wrap(iy + 1, period);
  const float a = HashNoise(x0, y0, seed), b = HashNoise(x1, y0, seed);
  const float c = HashNoise(x0, y1, seed), d = HashNoise(x1, y1, seed);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float DistanceField::Interpolate(int x0, int y0, float tx, float ty) const {
  const float top = At(x0, y0) + (At(x0 + 1, y0) - At(x0, y0)) * tx;
  const float bottom = At(x0, y0 + 1) + (At(x0 + 1, y0 + 1) - At(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

Canvas::Canvas(int width, int height)
    : m_Width(width), m_Height(height), m_Pixels(static_cast<std::size_t>(width) * height * 4, 0.0f) {}

void Canvas::Clear() { std::fill(m_Pixels.begin(), m_Pixels.end(), 0.0f); }

Color Canvas::Get(int x, int y) const {
  const float* px = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
  if (px[3] <= 0.0f) return {0, 0, 0, 0};
  const float inv = 1.0f / px[3];
  return {px[0] * inv, px[1] * inv, px[2] * inv, px[3]};
}

void Canvas::Set(int x, int y, Color c) {
  float* px = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
  px[0] = c.r * c.a;
  px[1] = c.g * c.a;
  px[2] = c.b * c.a;
  px[3] = c.a;
}

void Canvas::ScaleAlpha(int x, int y, float f) {
  float* px = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
  // The colour is premultiplied, so it must shrink with alpha or the straight colour would change.
  for (int i = 0; i < 4; ++i) px[i] *= f;
}

void Canvas::Draw(const Canvas& src, int ox, int oy, float opacity) {
  // Limits in source pixels, cut to the overlap with this canvas: a source 64 wide at ox = 50 on a
  // canvas 96 wide contributes columns 0 to 45.
  const int y0 = std::max(0, -oy), y1 = std::min(src.m_Height, m_Height - oy);
  const int x0 = std::max(0, -ox), x1 = std::min(src.m_Width, m_Width - ox);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float* s = &src.m_Pixels[(static_cast<std::size_t>(y) * src.m_Width + x) * 4];
      float* d = &m_Pixels[(static_cast<std::size_t>(y + oy) * m_Width + (x + ox)) * 4];
      const float k = 1.0f - s[3] * opacity;
      for (int i = 0; i < 4; ++i) d[i] = s[i] * opacity + d[i] * k;
    }
  }
}

Canvas::PixelRange Canvas::Clip(Bounds b) const {
  // The upper limits are exclusive. A box wholly off the canvas gives a start at or past its end,
  // so loops over it do nothing.
  return {std::max(0, static_cast<int>(std::floor(b.x0))), std::max(0, static_cast<int>(std::floor(b.y0))),
          std::min(m_Width, static_cast<int>(std::ceil(b.x1)) + 1),
          std::min(m_Height, static_cast<int>(std::ceil(b.y1)) + 1)};
}

Image Canvas::ToImage() const {
  Image img;
  img.width = m_Width;
  img.height = m_Height;
  img.rgba.resize(static_cast<std::size_t>(m_Width) * m_Height * 4);
  const float* src = m_Pixels.data();
  std::uint8_t* dst = img.rgba.data();
  for (std::size_t i = 0, n = img.rgba.size(); i < n; i += 4) {
    const float a = std::min(src[i + 3], 1.0f);
    const auto alpha = static_cast<std::uint8_t>(std::max(a, 0.0f) * 255.0f + 0.5f);
    // Tested after rounding, so an alpha under half a step counts as clear and the division by a
    // below cannot meet zero.
    if (alpha == 0) {
      // Fully transparent pixels carry no colour.
      dst[i] = dst[i + 1] = dst[i + 2] = dst[i + 3] = 0;
      continue;
    }
    // Premultiplied to straight alpha, rounded to 8 bits.
    const float scale = 255.0f / a;
    dst[i] = static_cast<std::uint8_t>(std::min(std::max(src[i] * scale, 0.0f), 255.0f) + 0.5f);
    dst[i + 1] = static_cast<std::uint8_t>(std::min(std::max(src[i + 1] * scale, 0.0f), 255.0f) + 0.5f);
    dst[i + 2] = static_cast<std::uint8_t>(std::min(std::max(src[i + 2] * scale, 0.0f), 255.0f) + 0.5f);
    dst[i + 3] = alpha;
  }
  return img;
}

Image MirrorHorizontally(const Image& image) {
  // The copy is written while the original is read, so no pixel is overwritten before its mirror
  // partner needs it.
  Image out = image;
  const std::size_t w = static_cast<std::size_t>(image.width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      for (std::size_t k = 0; k < 4; ++k)
        out.rgba[(y * w + x) * 4 + k] = image.rgba[(y * w + (w - 1 - x)) * 4 + k];
    }
  }
  return out;
}

}  // namespace juggle::assets
