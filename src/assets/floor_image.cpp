/*
 * Paints one square of grass that can be laid side by side without visible joins. Three noise
 * layers and mowing stripes are set pixel by pixel, then blades are stroked over them. Each part
 * repeats with the tile: the noise wraps its lattice, the stripes complete whole periods and the
 * blades are copied across the edges.
 */
#include "assets/floor_image.h"

#include <array>
#include <numbers>

#include "assets/raster.h"

namespace juggle::assets {

namespace {

constexpr int kSize = 256;

// Smooth noise that repeats every `cells` lattice cells across the tile, from a table of lattice values.
class TileNoise {
 public:
  TileNoise(int cells, std::uint32_t seed)
      : m_Cells(cells), m_Values(static_cast<std::size_t>(cells) * cells) {
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x)
        m_Values[static_cast<std::size_t>(y) * cells + x] = HashNoise(x, y, seed);
  }
  // u, v in pixels of the tile.
  float operator()(float u, float v) const {
    // Scales pixels to lattice cells: with 4 cells a cell is 64 pixels wide, so u = 96 gives 1.5,
    // halfway between columns 1 and 2.
    const float fx = u * static_cast<float>(m_Cells) / kSize, fy = v * static_cast<float>(m_Cells) / kSize;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    // The last column blends back into column 0: with 4 cells, u = 255.5 falls in cell 3 and x1
    // becomes 0. u and v are expected to be zero or more, since a negative index would fall
    // outside the table.
    const int x1 = (x0 + 1) % m_Cells, y1 = (y0 + 1) % m_Cells;
    const float a = At(x0 % m_Cells, y0 % m_Cells), b = At(x1, y0 % m_Cells);
    const float c = At(x0 % m_Cells, y1), d = At(x1, y1);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
  }

 private:
  float At(int x, int y) const { return m_Values[static_cast<std::size_t>(y) * m_Cells + x]; }
  int m_Cells;
  std::vector<float> m_Values;
};

}  // namespace

void GenerateFloorImage(AssetSet& into) {
  Canvas c(kSize, kSize);
  const TileNoise broad(4, 101), mid(16, 102), fine(64, 103);
  const Color dark = Hex(0x3B7F33), light = Hex(0x74B94C);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float u = x + 0.5f, v = y + 0.5f;
      const float n = broad(u, v) * 0.45f + mid(u, v) * 0.35f + fine(u, v) * 0.2f;
      // Mowing stripes, two light and two dark across the tile.
      const float stripe = 0.5f + 0.5f * std::cos(u * 4.0f * std::numbers::pi_v<float> / kSize);
      const Color col =
          Shade(Mix(dark, light, SmoothStep(0.1f, 0.9f, n)), 0.88f + 0.16f * SmoothStep(0.3f, 0.7f, stripe));
      c.Set(x, y, col);
    }
  }
  // Blades of grass; one that crosses an edge is drawn again on the far side so the tile repeats.
  constexpr int kBlades = 900;
  for (int i = 0; i < kBlades; ++i) {
    const float bx = HashNoise(i, 0, 104) * kSize, by = HashNoise(i, 1, 104) * kSize;
    const float len = 4.0f + 6.0f * HashNoise(i, 2, 104);
    const float lean = (HashNoise(i, 3, 104) - 0.5f) * 1.1f;
    const float tone = HashNoise(i, 4, 104);
    const Color col = tone < 0.5f ? WithAlpha(Hex(0x2E6A28), 0.55f) : WithAlpha(Hex(0x9AD468), 0.5f);
    const Vec2 base{bx, by}, tip = base + Vec2{std::sin(lean), -std::cos(lean)} * len;
    for (int oy = -1; oy <= 1; ++oy) {
      for (int ox = -1; ox <= 1; ++ox) {
        const Vec2 shift{static_cast<float>(ox * kSize), static_cast<float>(oy * kSize)};
        const Vec2 a = base + shift, b = tip + shift;
        // Skips copies that cannot touch the tile; the margin of 2 pixels leaves room for the
        // stroke's width. A blade from x = 254 to 258 is drawn as it is and again from -2 to 2.
        if (std::max(a.x, b.x) < -2 || std::min(a.x, b.x) > kSize + 2 || std::max(a.y, b.y) < -2 ||
            std::min(a.y, b.y) > kSize + 2)
          continue;
        StrokeSegment(c, a, b, 1.3f, col);
      }
    }
  }
  into.images["floor"] = c.ToImage();
}

}  // namespace juggle::assets
