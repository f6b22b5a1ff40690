/*
 * Paints the interface's pictures in code and stores them by name in an AssetSet. The functions
 * that return a drawn image make a canvas of their own, lay colour on it from back to front, so a
 * later layer covers an earlier one, and hand back the result. Positions and sizes are in pixels,
 * with y growing downwards. Nothing is kept between calls, so the pictures can be made in any
 * order.
 */
#include "assets/ui_images.h"

#include <array>

#include "assets/raster.h"

namespace juggle::assets {

namespace {

// Shared by the boxed and the round button so that their edges match.
const Color kBorder = Hex(0xAEB9C5);
const Color kLip = Hex(0xC3CDD7);

// A raised, glossy button face in a rounded box: border, a darker lip at the bottom, a gradient face and
// a gloss over the upper half. The gradient runs only vertically, so the middle can stretch either way.
void DrawButtonFace(Canvas& c, Vec2 centre, Vec2 half, float radius) {
  FillRoundBox(c, centre + Vec2{0, 3}, half, radius, Color{0, 0, 0, 0.28f}, 0.0f, 6.0f);
  FillRoundBox(c, centre, half, radius, kBorder);
  // The corner radius shrinks by the same 3 as the box, which keeps the border equally wide around
  // the corners.
  const Vec2 inner = half - Vec2{3, 3};
  FillRoundBox(c, centre, inner, radius - 3, kLip);
  const float lip = 5.0f;
  // Moving the face up by half the lip and shortening it to match keeps its top edge in place and
  // frees 5 pixels below. For DrawButton the inner box spans y 8 to 68 and the face y 8 to 63.
  const Vec2 faceC = centre - Vec2{0, lip * 0.5f}, faceH = inner - Vec2{0, lip * 0.5f};
  FillRoundBox(
      c, faceC, faceH, radius - 3,
      LinearGradient{faceC - Vec2{0, faceH.y}, faceC + Vec2{0, faceH.y}, Hex(0xFFFFFF), Hex(0xE1E7ED)});
  const Vec2 glossH{faceH.x - 5, faceH.y * 0.45f};
  // Places the gloss 3 below the face's top edge at any height. In DrawButton its half height is
  // 27.5 x 0.45 = 12.375, so it spans y 11 to 35.75.
  const Vec2 glossC = faceC - Vec2{0, faceH.y - glossH.y - 3};
  // The radius must not exceed the half height of this flat box; in DrawButton 12.375 is taken
  // instead of 19.
  FillRoundBox(c, glossC, glossH, std::min(radius - 7, glossH.y),
               LinearGradient{glossC - Vec2{0, glossH.y}, glossC + Vec2{0, glossH.y}, Color{1, 1, 1, 0.9f},
                              Color{1, 1, 1, 0.0f}});
}

Image DrawButton() {
  Canvas c(160, 80);
  DrawButtonFace(c, {80, 38}, {74, 33}, 26);
  return c.ToImage();
}

Image DrawRoundButton() {
  Canvas c(128, 128);
  const Vec2 m{64, 62};
  FillCircle(c, m + Vec2{0, 3}, 58, Color{0, 0, 0, 0.28f}, 6.0f);
  FillCircle(c, m, 58, kBorder);
  FillCircle(c, m, 55, kLip);
  // The face is 2 smaller than the lip disc and 2.5 higher, so the lip shows 4.5 pixels at the
  // bottom (117 against 112.5) and none at the top.
  FillCircle(c, m - Vec2{0, 2.5f}, 53,
             LinearGradient{m - Vec2{0, 55}, m + Vec2{0, 50}, Hex(0xFFFFFF), Hex(0xE1E7ED)});
  // The larger of two signed distances gives the overlap, here the part of the disc above y 56.
  // The gradient reaches alpha 0 at that same height, so the straight cut does not show.
  c.Fill(
      [&](Vec2 p) {
        return std::max(SdCircle(p, m - Vec2{0, 2.5f}, 48), p.y - (m.y - 6));
      },
      LinearGradient{m - Vec2{0, 50}, m - Vec2{0, 6}, Color{1, 1, 1, 0.9f}, Color{1, 1, 1, 0.0f}},
      CircleBounds(m, 50));
  return c.ToImage();
}

Image DrawSliderTrack() {
  Canvas c(256, 32);
  const Vec2 m{128, 16};
  FillRoundBox(c, m, {124, 12}, 12, Hex(0x7C8895, 0.9f));
  FillRoundBox(c, m, {122, 10}, 10,
               LinearGradient{m - Vec2{0, 10}, m + Vec2{0, 10}, Hex(0x3C4550, 0.85f), Hex(0x6A7683, 0.85f)});
  return c.ToImage();
}

Image DrawSliderFill() {
  Canvas c(256, 32);
  const Vec2 m{128, 16};
  // Same outline as the track, so the two line up when drawn over each other.
  FillRoundBox(c, m, {124, 12}, 12, Hex(0xC9D2DC));
  FillRoundBox(c, m, {122, 10}, 10,
               LinearGradient{m - Vec2{0, 10}, m + Vec2{0, 10}, Hex(0xFFFFFF), Hex(0xDCE3EA)});
  FillRoundBox(c, m - Vec2{0, 4.5f}, {116, 3.5f}, 3.5f, Color{1, 1, 1, 0.8f});
  return c.ToImage();
}

Image DrawSliderKnob() {
  Canvas c(64, 64);
  const Vec2 m{32, 30};
  FillCircle(c, m + Vec2{0, 3}, 27, Color{0, 0, 0, 0.3f}, 6.0f);
  FillCircle(c, m, 27, Hex(0xA5B1BD));
  // The gradient's centre lies up and left of the knob's middle, on the same side as the highlight
  // drawn last.
  FillCircle(c, m, 24.5f, RadialGradient{m - Vec2{7, 9}, 34, Hex(0xFFFFFF), Hex(0xD6DEE6)});
  StrokeCircle(c, m, 10, 2.0f, Hex(0xB9C4CF));
  FillCircle(c, m - Vec2{8, 10}, 6, Color{1, 1, 1, 0.8f}, 4.0f);
  return c.ToImage();
}

// A rounded panel with a soft shadow; `opaque` for modal panels that must hide what lies below them.
Image DrawPanel(bool opaque) {
  Canvas c(256, 256);
  const Vec2 m{128, 126};
  const Vec2 h{118, 118};
  const float a = opaque ? 1.f : 0.92f;
  const float inner = opaque ? 1.f : 0.7f;
  FillRoundBox(c, m + Vec2{0, 3}, h, 40, Color{0, 0, 0, 0.22f}, 0.0f, 8.0f);
  FillRoundBox(c, m, h, 40, Color{1, 1, 1, a});
  FillRoundBox(c, m, h - Vec2{4, 4}, 36,
               LinearGradient{m - Vec2{0, h.y}, m + Vec2{0, h.y}, Color{1, 1, 1, inner},
                              Color{0.9f, 0.93f, 0.96f, inner}});
  return c.ToImage();
}

Image DrawParticle() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Measured from the middle of the pixel, hence the 0.5, and scaled so that r is 1 at 31
      // pixels out.
      const float r = Length(Vec2{x + 0.5f - 32.0f, y + 0.5f - 32.0f}) / 31.0f;
      if (r >= 1.0f) continue;
      // The second factor brings alpha down to 0 at r = 1, where the exponential alone would still
      // leave about 0.018 and a visible rim. At r = 0.5 the result is about 0.37 x 0.75 = 0.28.
      const float a = std::exp(-r * r * 4.0f) * (1.0f - r * r);
      c.Set(x, y, Color{1, 1, 1, a});
    }
  }
  return c.ToImage();
}

Image DrawStar() {
  Canvas c(64, 64);
  const Vec2 m{32, 33};
  const std::vector<Vec2> star = StarPoints(m, 27, 12, 5, 0.0f);
  // Taking 2.5 off the distance grows the star and rounds its tips. The layers below take off more
  // for the glow and the rim, and add 3 to shrink it for the gloss.
  const auto shape = [&](Vec2 p) { return SdPolygon(p, star) - 2.5f; };
  const Bounds b = CircleBounds(m, 32);
  c.Fill([&](Vec2 p) { return shape(p) - 2.0f; }, Color{1, 1, 1, 0.35f}, b, 7.0f);
  c.Fill([&](Vec2 p) { return shape(p) - 1.5f; }, Hex(0xC7CFD8), b);
  c.Fill(shape, LinearGradient{m - Vec2{0, 26}, m + Vec2{0, 24}, Hex(0xFFFFFF), Hex(0xE4E9EF)}, b);
  c.Fill(
      [&](Vec2 p) {
        return std::max(shape(p) + 3.0f, SdCircle(p, m - Vec2{5, 9}, 12));
      },
      Color{1, 1, 1, 0.9f}, b, 3.0f);
  return c.ToImage();
}

Image DrawFinderArrow() {
  Canvas c(64, 64);
  // A chevron pointing up, with a faint dark edge so it reads on light backgrounds too.
  const std::array<Vec2, 4> chevron{Vec2{32, 7}, Vec2{57, 50}, Vec2{32, 39}, Vec2{7, 50}};
  const auto shape = [&](Vec2 p) { return SdPolygon(p, chevron) - 3.0f; };
  const Bounds b{0, 0, 64, 64};
  // Sampling 2 higher moves the shape 2 lower, which puts the shadow under the arrow.
  c.Fill([&](Vec2 p) { return shape(p - Vec2{0, 2}) - 1.0f; }, Color{0, 0, 0, 0.3f}, b, 4.0f);
  c.Fill([&](Vec2 p) { return shape(p) - 1.8f; }, Color{0.25f, 0.28f, 0.32f, 0.55f}, b);
  c.Fill(shape, LinearGradient{{32, 7}, {32, 50}, Hex(0xFFFFFF), Hex(0xE6EAEE)}, b);
  return c.ToImage();
}

Image DrawFinderRing() {
  Canvas c(64, 64);
  const Vec2 m{32, 32};
  // This stroke is 3 wider than the white one on the same radius, so a dark edge stays visible
  // both inside and outside the ring.
  StrokeCircle(c, m, 25, 9.0f, Color{0.25f, 0.28f, 0.32f, 0.5f});
  StrokeCircle(c, m, 25, 6.0f, Hex(0xFFFFFF));
  FillCircle(c, m, 22, Color{1, 1, 1, 0.18f}, 4.0f);
  return c.ToImage();
}

Image White() {
  Image img;
  img.width = 4;
  img.height = 4;
  // Width x height x 4 channels, 64 bytes at full value: opaque white.
  img.rgba.assign(4 * 4 * 4, 255);
  return img;
}

}  // namespace

void GenerateUiImages(AssetSet& into) {
  into.images["button"] = DrawButton();
  into.images["button_round"] = DrawRoundButton();
  into.images["slider_track"] = DrawSliderTrack();
  into.images["slider_fill"] = DrawSliderFill();
  into.images["slider_knob"] = DrawSliderKnob();
  into.images["panel"] = DrawPanel(false);
  into.images["panel_solid"] = DrawPanel(true);
  into.images["particle"] = DrawParticle();
  into.images["star"] = DrawStar();
  into.images["finder_arrow"] = DrawFinderArrow();
  into.images["finder_ring"] = DrawFinderRing();
  into.images["white"] = White();
}

}  // namespace juggle::assets
