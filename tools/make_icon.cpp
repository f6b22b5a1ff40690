// Writes the program's icon as a PNG: the procedural mascot over the soccer ball on a round, sky-blue badge.
// Run by the build (make_icon OUT.png); the install puts the file with the desktop entry.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "assets/asset_library.h"

namespace {

constexpr int kSize = 256;

// Draws img scaled into the square (x0, y0, side) over the canvas, straight alpha blending.
void Blit(std::vector<std::uint8_t>& canvas, const juggle::assets::Image& img, int x0, int y0, int side) {
  if (img.width <= 0 || img.height <= 0) return;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int cx = x0 + x, cy = y0 + y;
      if (cx < 0 || cy < 0 || cx >= kSize || cy >= kSize) continue;
      const int sx = std::min(img.width - 1, x * img.width / side);
      const int sy = std::min(img.height - 1, y * img.height / side);
      const std::uint8_t* s = &img.rgba[(static_cast<std::size_t>(sy) * img.width + sx) * 4];
      std::uint8_t* d = &canvas[(static_cast<std::size_t>(cy) * kSize + cx) * 4];
      const float a = s[3] / 255.f;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(s[c] * a + d[c] * (1 - a));
      d[3] = static_cast<std::uint8_t>(std::max<float>(d[3], s[3]));
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUT.png\n");
    return 2;
  }
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(kSize) * kSize * 4, 0);
  // The badge: a disc with a soft edge.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = x + 0.5f - kSize / 2.f, dy = y + 0.5f - kSize / 2.f;
      const float edge = std::clamp(kSize / 2.f - 2 - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
      std::uint8_t* d = &canvas[(static_cast<std::size_t>(y) * kSize + x) * 4];
      d[0] = 90;
      d[1] = static_cast<std::uint8_t>(170 + 40 * (1 - static_cast<float>(y) / kSize));
      d[2] = 235;
      d[3] = static_cast<std::uint8_t>(255 * edge);
    }
  const juggle::assets::Image* ball = juggle::assets::GetImage("ball_soccer");
  const juggle::assets::Image* mascot = juggle::assets::GetImage("mascot");
  if (!ball || !mascot) {
    std::fprintf(stderr, "make_icon: the asset library has no \"ball_soccer\" or \"mascot\" image\n");
    return 1;
  }
  Blit(canvas, *mascot, 28, 12, 150);
  Blit(canvas, *ball, 120, 120, 110);

  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(canvas.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    std::fprintf(stderr, "make_icon: %s\n", SDL_GetError());
    return 1;
  }
  const int rc = IMG_SavePNG(surface, argv[1]);
  SDL_FreeSurface(surface);
  if (rc != 0) {
    std::fprintf(stderr, "make_icon: %s could not be written: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  return 0;
}
