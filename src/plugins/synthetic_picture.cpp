/*
 * Builds a camera-like RGBA picture in memory: an opaque floor with shoe sprites blended over it.
 * Shoes handed to SetShoes wait in a pending list until Fetch takes them, puts the floor back
 * under the old shoes, draws the new ones and reports the changed box with a version number. The
 * floor is kept apart from the shown pixels, so moving a shoe costs only the area it leaves and
 * the area it enters. The mutex guards only the pending list and its changed flag; the pixels,
 * floor, sprites and version are used without it, so Fetch, Resize and the pixel readers must not
 * overlap.
 */
#include "plugins/synthetic_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/asset_library.h"
#include "platform/engine/screen.h"

namespace juggle {
namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Bilinear sample of a straight-alpha image at (u, v) in pixels; colours are weighted by alpha so that
// transparent texels do not bleed their colour into the edge.
void Sample(const assets::Image& img, float u, float v, float out[4]) {
  // Texel i has its centre at i + 0.5, so u = 0.5 reads texel 0 alone. The clamp repeats the
  // border texels for samples beyond the outermost centres.
  const float fx = std::clamp(u - 0.5f, 0.f, static_cast<float>(img.width - 1));
  const float fy = std::clamp(v - 0.5f, 0.f, static_cast<float>(img.height - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
  const float tx = fx - x0, ty = fy - y0;
  const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
  const float wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
  float acc[4] = {0, 0, 0, 0};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(ys[j]) * img.width + xs[i]) * 4];
      const float w = wx[i] * wy[j];
      // Halfway between an opaque red of 200 and a transparent texel, the red sum is 100 and the
      // alpha sum 0.5; dividing them below gives 200 again, so the edge fades without darkening.
      const float a = p[3] / 255.f * w;
      acc[0] += p[0] * a;
      acc[1] += p[1] * a;
      acc[2] += p[2] * a;
      acc[3] += a;
    }
  if (acc[3] > 1e-6f) {
    out[0] = acc[0] / acc[3];
    out[1] = acc[1] / acc[3];
    out[2] = acc[2] / acc[3];
  } else {
    out[0] = out[1] = out[2] = 0;
  }
  out[3] = acc[3];
}

// Falls back from the skin's own image to the default one for the same side, and returns null when
// neither has pixels; Prepare then draws an oval.
const assets::Image* ShoeImage(const char* skin, bool left) {
  char name[64];
  const char* side = left ? "left" : "right";
  std::snprintf(name, sizeof(name), "shoe_%s_%s", skin, side);
  if (const assets::Image* img = assets::GetImage(name); img && img->width > 0 && img->height > 0) return img;
  std::snprintf(name, sizeof(name), "shoe_default_%s", side);
  if (const assets::Image* img = assets::GetImage(name); img && img->width > 0 && img->height > 0) return img;
  return nullptr;
}

}  // namespace

bool SyntheticPicture::Shoe::operator==(const Shoe& o) const {
  return rect == o.rect && left == o.left && std::strcmp(skin, o.skin) == 0;
}

// A size of at least 1 x 1 keeps the later divisions and pixel indexing valid, and lets an empty
// m_Floor mean "not drawn yet".
SyntheticPicture::SyntheticPicture(int width, int height)
    : m_Width(std::max(1, width)), m_Height(std::max(1, height)) {}

// Draws the floor on first use and again after Resize has cleared it. The shown pixels start as a
// plain copy, without shoes, so a caller that triggers this must still have the shoes drawn.
void SyntheticPicture::EnsureFloor() const {
  if (!m_Floor.empty()) return;
  m_Floor.resize(static_cast<std::size_t>(m_Width) * m_Height * 4);
  DrawFloor();
  m_Pixels = m_Floor;
}

void SyntheticPicture::DrawFloor() const {
  const assets::Image* floor = assets::GetImage("floor");
  if (floor && floor->width > 0 && floor->height > 0) {
    // Scale to cover the picture, centred, keeping the image's aspect.
    const float scale =
        std::max(static_cast<float>(m_Width) / floor->width, static_cast<float>(m_Height) / floor->height);
    // Half of what overhangs is cut from each side. A 1000 x 1000 image on a 640 x 480 picture
    // gets scale 0.64, becomes 640 x 640 and loses 80 rows at the top and 80 at the bottom.
    const float offX = (floor->width * scale - m_Width) * 0.5f;
    const float offY = (floor->height * scale - m_Height) * 0.5f;
    // The floor is opaque: a plain bilinear blend, its column taps and weights worked out once.
    std::vector<int> x0s(static_cast<std::size_t>(m_Width)), x1s(x0s.size());
    std::vector<float> txs(x0s.size());
    for (int x = 0; x < m_Width; ++x) {
      const float fx =
          std::clamp((x + 0.5f + offX) / scale - 0.5f, 0.f, static_cast<float>(floor->width - 1));
      x0s[x] = static_cast<int>(fx);
      x1s[x] = std::min(x0s[x] + 1, floor->width - 1);
      txs[x] = fx - x0s[x];
    }
    for (int y = 0; y < m_Height; ++y) {
      const float fy =
          std::clamp((y + 0.5f + offY) / scale - 0.5f, 0.f, static_cast<float>(floor->height - 1));
      const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, floor->height - 1);
      const float ty = fy - y0;
      const std::uint8_t* r0 = &floor->rgba[static_cast<std::size_t>(y0) * floor->width * 4];
      const std::uint8_t* r1 = &floor->rgba[static_cast<std::size_t>(y1) * floor->width * 4];
      std::uint8_t* p = &m_Floor[static_cast<std::size_t>(y) * m_Width * 4];
      for (int x = 0; x < m_Width; ++x, p += 4) {
        const float tx = txs[x];
        const std::uint8_t *a = r0 + x0s[x] * 4, *b = r0 + x1s[x] * 4, *c = r1 + x0s[x] * 4,
                           *d = r1 + x1s[x] * 4;
        for (int k = 0; k < 3; ++k) {
          const float top = a[k] + (b[k] - a[k]) * tx, bottom = c[k] + (d[k] - c[k]) * tx;
          p[k] = Byte(top + (bottom - top) * ty);
        }
        p[3] = 255;
      }
    }
    return;
  }
  // No floor image: a wall fading into a plank floor from the upper third down.
  const float horizon = m_Height * 0.35f;
  // Planks are a twentieth of the height, at least 8 pixels: at height 480 they are 24 rows each,
  // starting at row 168, with the first two rows of each darkened as a seam.
  const float plank = std::max(8.f, m_Height / 20.f);
  for (int y = 0; y < m_Height; ++y) {
    float r, g, b;
    if (y < horizon) {
      const float t = y / horizon;
      r = 176 - 20 * t;
      g = 180 - 20 * t;
      b = 186 - 16 * t;
    } else {
      const float t = (y - horizon) / (m_Height - horizon);
      r = 150 - 40 * t;
      g = 112 - 32 * t;
      b = 78 - 24 * t;
      if (std::fmod(y - horizon, plank) < 2.f) r -= 24, g -= 20, b -= 16;  // the seams between planks
    }
    for (int x = 0; x < m_Width; ++x) {
      std::uint8_t* p = &m_Floor[(static_cast<std::size_t>(y) * m_Width + x) * 4];
      p[0] = Byte(r);
      p[1] = Byte(g);
      p[2] = Byte(b);
      p[3] = 255;
    }
  }
}

// Replaces the whole pending list, so of several calls between two fetches only the last is drawn.
// Shoes beyond kMaxShoes are dropped.
void SyntheticPicture::SetShoes(std::span<const ShoeSprite> shoes) {
  std::lock_guard lock(m_Mutex);
  m_PendingCount = static_cast<int>(std::min<std::size_t>(shoes.size(), kMaxShoes));
  for (int i = 0; i < m_PendingCount; ++i) {
    Shoe& s = m_Pending[i];
    s.rect = shoes[i].rect;
    s.left = shoes[i].left;
    std::string_view skin = shoes[i].skin;
    // The length limit bounds the copy and the terminator written after it, which ShoeImage and
    // the comparison of shoes rely on.
    if (skin.empty() || skin.size() > kMaxSkinLength) skin = "default";
    std::memcpy(s.skin, skin.data(), skin.size());
    s.skin[skin.size()] = '\0';
  }
  m_Changed = true;
}

// Rounding must stay the same as in DrawShoe, or Restore would leave traces of a moved shoe. The
// result is half-open and cut to the picture: x = -3.4 with width 10.6 becomes -3 and 11, hence
// columns 0 to 7. A shoe wholly outside gives an empty box.
SyntheticPicture::Box SyntheticPicture::Clip(const Rect& r) const {
  // The pixels DrawShoe covers: the corner and the size each rounded to whole pixels.
  const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  const int w = std::max(1, static_cast<int>(std::lround(r.width)));
  const int h = std::max(1, static_cast<int>(std::lround(r.height)));
  Box b;
  b.x0 = std::clamp(x0, 0, m_Width);
  b.y0 = std::clamp(y0, 0, m_Height);
  b.x1 = std::clamp(x0 + w, 0, m_Width);
  b.y1 = std::clamp(y0 + h, 0, m_Height);
  return b;
}

void SyntheticPicture::Restore(const Box& b) {
  if (b.x1 <= b.x0) return;
  const std::size_t row = static_cast<std::size_t>(b.x1 - b.x0) * 4;
  for (int y = b.y0; y < b.y1; ++y) {
    const std::size_t at = (static_cast<std::size_t>(y) * m_Width + b.x0) * 4;
    std::memcpy(&m_Pixels[at], &m_Floor[at], row);
  }
}

// Keeps the scaled image until the source image, side or size changes. The side counts even
// without an image, because it picks the oval's colour.
void SyntheticPicture::Prepare(Sprite& sprite, const Shoe& s, int width, int height) {
  const assets::Image* img = ShoeImage(s.skin, s.left);
  if (sprite.image == img && sprite.left == s.left && sprite.width == width && sprite.height == height &&
      !sprite.rgba.empty())
    return;
  sprite.image = img;
  sprite.left = s.left;
  sprite.width = width;
  sprite.height = height;
  sprite.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  // Drawn stand-in: an oval, blue for the left foot and red for the right, with a dark rim.
  const float rx = width * 0.5f, ry = height * 0.5f;
  const float fill[3] = {s.left ? 40.f : 210.f, s.left ? 90.f : 50.f, s.left ? 210.f : 40.f};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float c[4];
      if (img) {
        Sample(*img, (x + 0.5f) / width * img->width, (y + 0.5f) / height * img->height, c);
      } else {
        // Offsets are scaled so that d is 0 at the centre and 1 on the oval's outline, whatever
        // its proportions.
        const float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Coverage over about one pixel at the edge.
        const float rim = d > 0.85f ? 0.55f : 1.f;
        c[0] = fill[0] * rim;
        c[1] = fill[1] * rim;
        c[2] = fill[2] * rim;
        // Turns the remaining distance to the outline into pixels along the shorter half-axis. For
        // a 40 x 20 sprite, d = 0.95 gives 0.05 * 10 = 0.5, half covered.
        c[3] = std::clamp((1.f - d) * std::min(rx, ry), 0.f, 1.f);
      }
      std::uint8_t* p = &sprite.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = Byte(c[0]);
      p[1] = Byte(c[1]);
      p[2] = Byte(c[2]);
      p[3] = Byte(std::min(c[3], 1.f) * 255.f);
    }
}

void SyntheticPicture::DrawShoe(int slot, const Shoe& s) {
  // Written as a negated test so that a NaN size is turned away too.
  if (!(s.rect.width > 0) || !(s.rect.height > 0)) return;
  // Shoes are drawn on whole pixels, so that a shoe that only moves reuses its scaled image.
  const int x0 = static_cast<int>(std::lround(s.rect.x)), y0 = static_cast<int>(std::lround(s.rect.y));
  const int w = std::max(1, static_cast<int>(std::lround(s.rect.width)));
  const int h = std::max(1, static_cast<int>(std::lround(s.rect.height)));
  if (x0 >= m_Width || y0 >= m_Height || x0 + w <= 0 || y0 + h <= 0) return;
  // Each position in the shoe list has its own cached sprite, so shoes that swap places in the
  // list are scaled again.
  Sprite& sprite = m_Sprites[slot];
  Prepare(sprite, s, w, h);
  const int cx0 = std::max(0, x0), cy0 = std::max(0, y0);
  const int cx1 = std::min(m_Width, x0 + w), cy1 = std::min(m_Height, y0 + h);
  for (int y = cy0; y < cy1; ++y) {
    // Starts inside the sprite when the shoe sticks out to the left or top: with x0 = -3 the first
    // column read is 3.
    const std::uint8_t* src = &sprite.rgba[(static_cast<std::size_t>(y - y0) * w + (cx0 - x0)) * 4];
    std::uint8_t* dst = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + cx0) * 4];
    for (int x = cx0; x < cx1; ++x, src += 4, dst += 4) {
      const unsigned a = src[3];
      if (a == 0) continue;
      const unsigned k = 255 - a;
      // Adding 127 rounds the division to the nearest level: 200 over 100 at alpha 128 is 38300 /
      // 255, giving 150. Alpha 255 yields the source exactly. The destination's alpha stays at the
      // floor's 255.
      dst[0] = static_cast<std::uint8_t>((src[0] * a + dst[0] * k + 127) / 255);
      dst[1] = static_cast<std::uint8_t>((src[1] * a + dst[1] * k + 127) / 255);
      dst[2] = static_cast<std::uint8_t>((src[2] * a + dst[2] * k + 127) / 255);
    }
  }
}

void SyntheticPicture::Resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == m_Width && height == m_Height) return;
  m_Width = width;
  m_Height = height;
  m_Floor.clear();
  m_Pixels.clear();
  // The rebuilt pixels hold no shoes, and the old boxes belong to the old size, so there must be
  // nothing for Fetch to restore.
  m_ShoeCount = 0;
  {
    std::lock_guard lock(m_Mutex);
    m_Changed = true;  // the shoes last handed in, drawn on the new floor
  }
  ++m_Version;
}

bool SyntheticPicture::Fetch(PictureView& out) {
  if (followScreen) Resize(Screen::width(), Screen::height());
  // The list is copied under the lock and drawn after its release, so SetShoes does not wait for
  // the drawing.
  std::array<Shoe, kMaxShoes> next;
  int nextCount = 0;
  bool changed = false;
  {
    std::lock_guard lock(m_Mutex);
    if (m_Changed) {
      next = m_Pending;
      nextCount = m_PendingCount;
      m_Changed = false;
      // Handing in the same shoes again leaves the pixels and the version as they are.
      changed =
          nextCount != m_ShoeCount || !std::equal(next.begin(), next.begin() + nextCount, m_Shoes.begin());
    }
  }
  // Must be read before EnsureFloor, which fills the floor.
  const bool first = m_Floor.empty();
  EnsureFloor();
  if (changed) {
    // What changes: where the shoes were and where they are now.
    Box dirty{m_Width, m_Height, 0, 0};
    auto grow = [&](const Box& b) {
      if (b.x1 <= b.x0 || b.y1 <= b.y0) return;
      dirty.x0 = std::min(dirty.x0, b.x0);
      dirty.y0 = std::min(dirty.y0, b.y0);
      dirty.x1 = std::max(dirty.x1, b.x1);
      dirty.y1 = std::max(dirty.y1, b.y1);
    };
    // All old shoes are wiped before any new one is drawn; doing both shoe by shoe would let one
    // restore erase part of a neighbour already drawn.
    for (int i = 0; i < m_ShoeCount; ++i) {
      const Box b = Clip(m_Shoes[i].rect);
      Restore(b);
      grow(b);
    }
    m_Shoes = next;
    m_ShoeCount = nextCount;
    for (int i = 0; i < m_ShoeCount; ++i) {
      DrawShoe(i, m_Shoes[i]);
      grow(Clip(m_Shoes[i].rect));
    }
    // Names the version the box is a change from: going from 7 to 8 gives base 7. After a fresh
    // floor every pixel may differ, so the base is 0, as it is when nothing changed.
    out.dirtyBase = first ? 0 : m_Version;
    out.dirtyX0 = dirty.x0;
    out.dirtyY0 = dirty.y0;
    out.dirtyX1 = dirty.x1;
    out.dirtyY1 = dirty.y1;
    ++m_Version;
  } else {
    out.dirtyBase = 0;
  }
  // Points into the picture's own buffer, which later fetches draw into and a change of size
  // clears; nothing is copied for the caller.
  out.rgba = m_Pixels.data();
  out.width = m_Width;
  out.height = m_Height;
  out.version = m_Version;
  out.mirror = false;
  return true;
}

// Shows the state of the last Fetch; shoes still pending do not appear. Positions outside give
// transparent black, which no pixel inside can be, since the floor is opaque.
std::array<std::uint8_t, 4> SyntheticPicture::Pixel(int x, int y) const {
  EnsureFloor();
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {0, 0, 0, 0};
  const std::uint8_t* p = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Reads the floor as it is beneath any shoe, so comparing it with Pixel shows where a shoe changed
// the picture.
std::array<std::uint8_t, 4> SyntheticPicture::FloorPixel(int x, int y) const {
  EnsureFloor();
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {0, 0, 0, 0};
  const std::uint8_t* p = &m_Floor[(static_cast<std::size_t>(y) * m_Width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace juggle
