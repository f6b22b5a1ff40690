/*
 * Does component-wise vector arithmetic, rotates vectors by quaternions and tests rectangles, all
 * on plain floats held by value. Rotations go in as degrees: Quat::Euler makes the quaternion,
 * products chain several, Rotate applies the result and EulerAngles reads degrees back. Transform
 * places objects with the same pieces, applying Vec3::Scale before Rotate and using Inverse on the
 * way back. Division and rotation check nothing, so callers keep divisors nonzero and quaternions
 * at unit length.
 */
#pragma once
// Small value types shared by the engine and the game: vectors, quaternion, colour, rectangle.
#include <cmath>
#include <ostream>

namespace juggle {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  float SqrLength() const { return x * x + y * y; }
  Vec2 Normalized() const {
    float l = Length();
    // A length of 1e-9 or less gives the zero vector instead of dividing by almost nothing, so the
    // result may have no direction. (3, 4) gives (0.6, 0.8).
    return l > 1e-9f ? Vec2{x / l, y / l} : Vec2{};
  }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  // t is not clamped: from 2 to 6, 0.25 gives 3 but 1.5 gives 8, past the end. Pass t through
  // Clamp01 first to stay between a and b.
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // z becomes 0, so a Vec2 handed to Transform::SetLocalPosition also resets the depth.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like the engine's own vectors
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  static constexpr Vec3 One() { return {1, 1, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Rotation as a unit quaternion (x, y, z, w).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  // Compares components exactly, so q and -q are unequal although they turn a vector the same way.
  constexpr bool operator==(const Quat&) const = default;
  static constexpr Quat Identity() { return {}; }
  // Rotation about the z axis (the only one a 2D game needs often), in degrees.
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  static Quat AngleZ(float deg) { return Euler(0, 0, deg); }
  Vec3 EulerAngles() const;  // degrees, each in [0, 360)
  float AngleZDegrees() const { return EulerAngles().z; }
  // The right-hand rotation acts first, and swapping the operands changes the result.
  // Transform::rotation relies on this order with parent * local.
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Holds only for a unit quaternion. A quarter turn about z has z = w = 0.7071; for (1, 0, 0), ty
  // is 1.4142 and the result is (0, 1, 0).
  Vec3 Rotate(Vec3 v) const {
    // v' = q v q^-1, expanded.
    float tx = 2.f * (y * v.z - z * v.y);
    float ty = 2.f * (z * v.x - x * v.z);
    float tz = 2.f * (x * v.y - y * v.x);
    return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz),
            v.z + w * tz + (x * ty - y * tx)};
  }
  // Flipping the vector part inverts the rotation only at unit length, since nothing divides by
  // the squared length.
  Quat Inverse() const { return {-x, -y, -z, w}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  // Channels are not clamped: 51 gives 0.2, and a value above 255 gives more than 1.
  static constexpr Color Rgb8(int r, int g, int b, int a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// Axis-aligned rectangle: x, y of its corner, width and height.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
  // The low edges belong to the rectangle and the high ones do not, so a point on the border
  // between two adjoining rectangles is in just one. A zero or negative size contains nothing.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  // Strict comparisons: x ranges 0 to 10 and 10 to 20 only touch and do not overlap.
  constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
};

// NaN fails both comparisons and comes back unchanged. With lo above hi, a v below lo still gives
// lo.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Returns the target itself once it is within maxDelta, so repeated calls neither overshoot nor
// jitter: 0 towards 10 by 3 goes 3, 6, 9, 10. maxDelta must not be negative, or the value moves
// away.
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
constexpr float kDeg2Rad = 3.14159265358979f / 180.f;
constexpr float kRad2Deg = 180.f / 3.14159265358979f;

std::ostream& operator<<(std::ostream& o, Vec2 v);
std::ostream& operator<<(std::ostream& o, Vec3 v);
std::ostream& operator<<(std::ostream& o, const Color& c);
std::ostream& operator<<(std::ostream& o, const Rect& r);

}  // namespace juggle
