/*
 * Serves one colour as a 1 x 1 picture, converted to bytes once at construction.
 */
#include "platform/camera/plain_background.h"

#include <cmath>

namespace juggle {
namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.f)); }
}  // namespace

PlainBackground::PlainBackground(Color colour) : m_Colour(colour) {
  m_Pixel[0] = ToByte(colour.r);
  m_Pixel[1] = ToByte(colour.g);
  m_Pixel[2] = ToByte(colour.b);
  m_Pixel[3] = ToByte(colour.a);
}

bool PlainBackground::Fetch(PictureView& out) {
  if (!m_Colour) return false;
  out.rgba = m_Pixel;
  out.width = 1;
  out.height = 1;
  // The pixel is set at construction and not changed here, so the version stays 1.
  out.version = 1;
  out.mirror = false;
  return true;
}

}  // namespace juggle
