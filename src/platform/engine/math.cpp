/*
 * Converts degree angles to quaternions and back, and prints the value types as text. Euler
 * multiplies three half-angle quaternions, and EulerAngles solves their product for the angles.
 * The way back keeps the rotation, not the triple: (100, 0, 0) returns as (80, 180, 180).
 */
#include "platform/engine/math.h"

namespace juggle {

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // Applied in the order z, x, y (the usual game-engine convention).
  float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
  Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quat qy{0, std::sin(hy), 0, std::cos(hy)};
  Quat qz{0, 0, std::sin(hz), std::cos(hz)};
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  float d = std::fmod(deg, 360.f);
  // fmod keeps the sign, so -90 becomes 270. A tiny negative rounds up to 360 itself, which the
  // next check turns into 0.
  if (d < 0) d += 360.f;
  if (d >= 359.9995f) d = 0;
  return d;
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler() for the z-x-y order.
  float sinX = 2.f * (w * x - y * z);
  // Rounding can push the sine just past 1, where asin gives NaN.
  sinX = Clamp(sinX, -1.f, 1.f);
  float ex = std::asin(sinX);
  float ey = std::atan2(2.f * (w * y + x * z), 1.f - 2.f * (x * x + y * y));
  float ez = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (x * x + z * z));
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

std::ostream& operator<<(std::ostream& o, Vec2 v) { return o << "(" << v.x << ", " << v.y << ")"; }
std::ostream& operator<<(std::ostream& o, Vec3 v) {
  return o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
std::ostream& operator<<(std::ostream& o, const Color& c) {
  return o << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ")";
}

}  // namespace juggle
