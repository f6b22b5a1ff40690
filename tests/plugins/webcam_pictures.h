#pragma once
// Synthetic detection pictures for the webcam detector: a tiled floor with a little camera noise, and dark
// shoe-shaped blobs (ellipses, or rectangles) on it. 32-bit float RGBA, top row first, like the vision
// camera's texture.
#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "plugins/shoe_detector.h"

namespace juggle::testing {

struct Blob {
  float cx = 0, cy = 0;    // centre
  float rx = 0, ry = 0;    // half width and half height
  bool rectangle = false;  // a rectangle in place of the ellipse
  // The box the blob covers, in pixels.
  float Left() const { return cx - rx; }
  float Top() const { return cy - ry; }
};

class FloorPictures {
 public:
  static constexpr int kWidth = 224, kHeight = 400;

  explicit FloorPictures(std::uint32_t seed = 7) : m_Rng(seed), m_Pixels(kWidth * kHeight * 4) {}

  // The floor with the blobs painted on, with fresh noise (about +-1 % per channel).
  const std::vector<float>& Paint(std::span<const Blob> blobs = {}) {
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        float* p = &m_Pixels[static_cast<std::size_t>(y * kWidth + x) * 4];
        const bool tile = ((x / 28) + (y / 28)) % 2 == 0;
        const float shade = 0.1f * static_cast<float>(y) / kHeight;
        p[0] = (tile ? 0.62f : 0.55f) - shade;
        p[1] = (tile ? 0.58f : 0.52f) - shade;
        p[2] = (tile ? 0.50f : 0.46f) - shade;
        p[3] = 1;
        for (const Blob& b : blobs) {
          const float dx = (static_cast<float>(x) + 0.5f - b.cx) / b.rx;
          const float dy = (static_cast<float>(y) + 0.5f - b.cy) / b.ry;
          const bool inside = b.rectangle ? dx >= -1 && dx < 1 && dy >= -1 && dy < 1 : dx * dx + dy * dy <= 1;
          if (inside) {
            p[0] = 0.12f;
            p[1] = 0.10f;
            p[2] = 0.14f;
          }
        }
        for (int c = 0; c < 3; ++c) p[c] += noise(m_Rng);
      }
    return m_Pixels;
  }

  // The same picture in another pixel format (RGB8 or RGBA8), for the detector's other inputs.
  static void ToBytes(const std::vector<float>& rgba, TextureFormat format, std::vector<std::uint8_t>& out) {
    const int channels = format == TextureFormat::RGB8 ? 3 : 4;
    out.resize(static_cast<std::size_t>(kWidth * kHeight * channels));
    for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth * kHeight); ++i)
      for (int c = 0; c < channels; ++c) {
        const float v = std::clamp(rgba[i * 4 + static_cast<std::size_t>(c)], 0.f, 1.f);
        out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(v * 255.f + 0.5f);
      }
  }

 private:
  std::mt19937 m_Rng;
  std::vector<float> m_Pixels;
};

}  // namespace juggle::testing
