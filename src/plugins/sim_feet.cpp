/*
 * Turns two simulated feet, given in world units, into detector result text and into shoes for the
 * synthetic picture. Both paths ask the current view for a screen rectangle, so both need
 * PlayView::Set to have been called first; without a view the text holds an empty list and no
 * shoes are handed over. The view and the picture are plain pointers held here without ownership.
 */
#include "plugins/sim_feet.h"

#include <cstdio>

#include "platform/engine/screen.h"
#include "plugins/play_view.h"
#include "plugins/synthetic_picture.h"
#include "vision/vision_camera.h"

namespace juggle {
namespace {
SyntheticPicture* g_Picture = nullptr;
IPlayView* g_View = nullptr;

// The view gives the centre in screen pixels, and half sizes are scaled by pixels per unit. With a
// centre at (200, 300), half size (0.5, 0.25) and 100 pixels per unit, the result is {150, 275,
// 100, 50}.
Rect ScreenRect(const SimFoot& f, IPlayView& view) {
  Vec2 c = view.WorldToScreen(f.center);
  float ppu = view.PixelsPerUnit();
  return {c.x - f.halfSize.x * ppu, c.y - f.halfSize.y * ppu, 2 * f.halfSize.x * ppu, 2 * f.halfSize.y * ppu};
}
}  // namespace

void PlayView::Set(IPlayView* view) { g_View = view; }
IPlayView* PlayView::Get() { return g_View; }

void SimFeet::SetPicture(SyntheticPicture* picture) { g_Picture = picture; }
SyntheticPicture* SimFeet::Picture() { return g_Picture; }

int SimFeet::WriteResult(const SimFoot feet[2], const Vec2 jitterPx[2], std::string& out) {
  out.assign("{\"Recog\":[");
  IPlayView* view = PlayView::Get();
  float detW = VisionCamera::DetectionWidth(), detH = VisionCamera::DetectionHeight();
  if (detW <= 0) detW = 224;
  if (detH <= 0) detH = 400;
  int written = 0;
  if (view) {
    // Jitter is added in screen pixels before this scaling, so a 10 pixel jitter on a 1120 wide
    // screen becomes 2 in a 224 wide detection picture.
    const float sx = detW / static_cast<float>(Screen::width()),
                sy = detH / static_cast<float>(Screen::height());
    for (int i = 0; i < 2; ++i) {
      if (!feet[i].visible) continue;
      Rect r = ScreenRect(feet[i], *view);
      r.x += jitterPx[i].x;
      r.y += jitterPx[i].y;
      char box[160];
      int n = std::snprintf(box, sizeof(box),
                            "%s{\"Category\":\"Footwear\",\"ModelName\":\"Footwear\",\"x\":%.2f,\"y\":%.2f,"
                            "\"w\":%.2f,\"h\":%.2f,\"score\":%.3f}",
                            written ? "," : "", r.x * sx, r.y * sy, r.width * sx, r.height * sy, 0.9);
      if (n > 0) out.append(box, static_cast<std::size_t>(n));
      // Also decides the comma: a hidden first foot must not leave one in front of the second.
      ++written;
    }
  }
  out.append("]}");
  return written;
}

void SimFeet::ShowInPicture(const SimFoot feet[2], const char* skin) {
  IPlayView* view = PlayView::Get();
  if (!g_Picture || !view) return;
  ShoeSprite shoes[2];
  int n = 0;
  for (int i = 0; i < 2; ++i) {
    if (!feet[i].visible) continue;
    shoes[n].rect = ScreenRect(feet[i], *view);
    shoes[n].left = i == 0;
    shoes[n].skin = skin;
    ++n;
  }
  g_Picture->SetShoes(std::span<const ShoeSprite>(shoes, static_cast<std::size_t>(n)));
}

}  // namespace juggle
