/*
 * Draws the shoe pictures in code: a left and a right shoe for each skin, plus one soft glow. A
 * single left outline is sampled into a distance field, and every skin paints its layers from back
 * to front on one shared canvas using that field. A skin is a set of colours and switches with an
 * optional callback for its own decorations. The right shoe is the finished left picture mirrored,
 * so nothing is drawn twice. The extent of the shoe's body is worked out from the same outline
 * function, without drawing a picture.
 */
#include "assets/shoe_images.h"

#include <algorithm>
#include <array>
#include <functional>
#include <numbers>
#include <string>

#include "assets/raster.h"

namespace juggle::assets {

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 160;

// The outline of a left shoe seen from above, toe up: a forefoot that leans towards the big toe (the
// right side of the picture), a narrower waist and a round heel.
float ShoeOutline(Vec2 p) {
  // Rotating the point by -0.1 turns the ellipse by +0.1, which, with y pointing down, tips its
  // upper end to the right.
  const float forefoot = SdEllipse(Rotate(p - Vec2{51.0f, 52.0f}, -0.1f), Vec2{}, 34.0f, 46.0f);
  const float bigToe = SdCircle(p, {57.0f, 28.0f}, 24.0f);
  const float heel = SdCircle(p, {47.0f, 128.0f}, 27.5f);
  // The blend subtracts up to a quarter of k where two distances are equal. With k = 48 that is 12
  // pixels, so a point 5 pixels from both forefoot and heel gets 5 - 12 = -7 and lies inside,
  // which forms the waist. Where the distances differ by k or more, the blend changes nothing.
  return SmoothMin(SmoothMin(forefoot, bigToe, 10.0f), heel, 48.0f);
}

// The outline, sampled once and shared by every layer of every skin.
struct ShoeShape {
  // Held by reference, so the field must outlive the shape and any callback that uses it.
  const DistanceField& outline;
  float rim;
  float Outline(Vec2 p) const { return outline(p); }
  // Adding the rim shrinks the shape: with a rim of 4.5, a point 4.5 pixels inside the outline
  // lies exactly on the upper's edge.
  float Upper(Vec2 p) const { return outline(p) + rim; }
};

// Where the toe cap ends: a curve across the forefoot, lower at the sides (negative above it; divided by
// the slope so that it reads as a distance).
float ToeCapLine(Vec2 p) {
  const float dx = p.x - 52.0f;
  const float slope = 0.028f * dx;
  // At x = 52 the line is at y = 34; at x = 24 it has dropped by 0.014 * 28 * 28, about 11 pixels,
  // to y = 45.
  return (p.y - (34.0f + 0.014f * dx * dx)) / std::sqrt(1.0f + slope * slope);
}

// The colours default to fully transparent, so a skin must set each one that its switches leave in
// use. The rim has no default and must always be set.
struct Skin {
  std::string name;
  Color outline;
  Color soleTop, soleBottom;
  float rim;  // visible sole width around the upper
  Color upperLight, upperDark;
  Color toeCap;
  bool hasToeCap = true;
  Color tongue;
  bool hasTongue = true;
  Color lace;
  bool crossLaces = true;
  Color collar, lining;
  Color heel;
  // Extra drawing on top of the upper (decals, faces, fur, ...); gets the upper's shape.
  std::function<void(Canvas&, const ShoeShape&)> decorate;
};

// Covers the whole canvas. Layers can pass it without working out their own bounds, because
// filling skips whole tiles that lie outside the shape.
const Bounds kAll{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};

// The eyelet columns at x = 37 and 61 sit just inside the sides of the tongue, which spans 36 to
// 62, so the tongue has to be painted first.
void DrawLaces(Canvas& c, const Skin& skin) {
  const Color eyelet = Shade(skin.tongue, 0.45f);
  for (int k = 0; k < 5; ++k) {
    // Five rows, from y = 58 to y = 96.
    const float y = 58.0f + static_cast<float>(k) * 9.5f;
    const Vec2 l{37.0f, y}, r{61.0f, y};
    FillCircle(c, l, 2.6f, eyelet);
    FillCircle(c, r, 2.6f, eyelet);
    // Each cross joins a row to the one below, so the last row starts none.
    if (skin.crossLaces && k < 4) {
      const Vec2 l2{37.0f, y + 9.5f}, r2{61.0f, y + 9.5f};
      // The darker, wider stroke goes under the lace and leaves a 0.7 pixel edge on each side.
      // Finishing one diagonal before starting the other makes the second appear to pass over the
      // first.
      StrokeSegment(c, l, r2, 4.6f, Shade(skin.lace, 0.7f));
      StrokeSegment(c, l, r2, 3.2f, skin.lace);
      StrokeSegment(c, r, l2, 4.6f, Shade(skin.lace, 0.7f));
      StrokeSegment(c, r, l2, 3.2f, skin.lace);
    } else if (!skin.crossLaces) {
      StrokeSegment(c, l, r, 4.8f, Shade(skin.lace, 0.7f));
      StrokeSegment(c, l, r, 3.4f, skin.lace);
    }
  }
  // The bow at the top.
  if (skin.crossLaces) {
    // The opposite tilts make the outer ends of both loops hang down from the knot.
    FillEllipse(c, {43.0f, 54.0f}, 6.0f, 3.4f, -0.5f, skin.lace);
    FillEllipse(c, {55.0f, 54.0f}, 6.0f, 3.4f, 0.5f, skin.lace);
    FillCircle(c, {49.0f, 55.0f}, 2.6f, Shade(skin.lace, 0.85f));
  }
}

// Paints one left shoe. Later layers cover earlier ones, so the order of the calls is part of the
// design. The canvas is reused between skins and must be cleared first, or the previous shoe would
// show through.
Image DrawShoe(Canvas& c, const Skin& skin, const DistanceField& field) {
  c.Clear();
  const ShoeShape shape{field, skin.rim};
  const auto outline = [&](Vec2 p) { return shape.Outline(p); };
  const auto upper = [&](Vec2 p) { return shape.Upper(p); };
  // Soft shadow, outline and sole.
  c.Fill([&](Vec2 p) { return outline(p - Vec2{1.5f, 3.0f}); }, Color{0, 0, 0, 0.35f}, kAll, 7.0f);
  c.Fill([&](Vec2 p) { return outline(p) - 1.6f; }, skin.outline, kAll);
  c.Fill(outline, LinearGradient{{20, 10}, {80, 150}, skin.soleTop, skin.soleBottom}, kAll);
  // Upper with a puffy shading towards its edge.
  c.Fill([&](Vec2 p) { return upper(p) - 0.8f; }, Shade(skin.soleBottom, 0.72f), kAll);
  c.Fill(upper, LinearGradient{{18, 8}, {82, 150}, skin.upperLight, skin.upperDark}, kAll);
  if (skin.hasToeCap) {
    // Taking the maximum of two distances intersects the shapes: the cap is the part of the upper
    // above the line.
    c.Fill([&](Vec2 p) { return std::max(upper(p), ToeCapLine(p)); }, skin.toeCap, kAll);
    // Stitches along the cap.
    for (float x = 24.0f; x < 80.0f; x += 6.0f) {
      const float dx = x - 52.0f;
      const Vec2 a{x, 37.5f + 0.014f * dx * dx}, b{x + 3.0f, 37.5f + 0.014f * (dx + 3.0f) * (dx + 3.0f)};
      // The dashes follow the cap's curve 3.5 pixels lower. One is drawn only if both ends are
      // more than 2 pixels inside the upper, so none runs onto the sole.
      if (upper(a) < -2.0f && upper(b) < -2.0f) StrokeSegment(c, a, b, 1.3f, Color{1, 1, 1, 0.6f});
    }
  }
  // Heel counter.
  c.Fill([&](Vec2 p) { return std::max(upper(p), 141.0f - p.y); }, skin.heel, kAll);
  if (skin.hasTongue)
    FillRoundBox(c, {49.0f, 80.0f}, {13.0f, 30.0f}, 10.0f,
                 LinearGradient{{49, 50}, {49, 110}, Lighten(skin.tongue, 0.15f), skin.tongue});
  if (skin.hasTongue) DrawLaces(c, skin);
  // Ankle opening: padded collar and the dark lining.
  FillEllipse(c, {48.0f, 126.0f}, 19.0f, 21.0f, 0.0f, Shade(skin.collar, 0.7f));
  // The collar starts above the tongue's lower end at y = 110 and covers it. The shaded ellipse
  // beneath is 1.5 pixels larger all round and remains as a dark ring.
  FillEllipse(c, {48.0f, 126.0f}, 17.5f, 19.5f, 0.0f, skin.collar);
  FillEllipse(c, {48.0f, 127.0f}, 12.5f, 14.5f, 0.0f,
              LinearGradient{{48, 112}, {48, 142}, skin.lining, Shade(skin.lining, 0.5f)});
  // Decorations come before the two shading passes below, so they are darkened and glossed
  // together with the upper.
  if (skin.decorate) skin.decorate(c, shape);
  // Rounded upper: darken towards its edge, and a gloss on the toe.
  c.Modify(
      upper,
      [&](Vec2 p, Color col) {
        // Brightness is 0.78 at the upper's edge, 0.89 at 5 pixels inside and unchanged from 10
        // pixels on.
        const float inside = -upper(p);
        return Shade(col, 0.78f + 0.22f * SmoothStep(0.0f, 10.0f, inside));
      },
      kAll);
  c.Fill(
      [&](Vec2 p) {
        return std::max(SdEllipse(Rotate(p - Vec2{38, 30}, 0.35f), {}, 8.0f, 13.0f), upper(p));
      },
      Color{1, 1, 1, 0.35f}, kAll, 6.0f);
  return c.ToImage();
}

// Draws a fish facing right, scaled by s about its centre. The tail goes first so that the body
// hides its tip. Nothing clips it to the shoe.
void DrawFishDecal(Canvas& c, Vec2 at, float s, Color body, Color fin) {
  const std::array<Vec2, 3> tail{at + Vec2{-7.0f, 0} * s, at + Vec2{-13.0f, -6.0f} * s,
                                 at + Vec2{-13.0f, 6.0f} * s};
  FillPolygon(c, tail, fin);
  FillEllipse(c, at, 9.0f * s, 5.5f * s, 0.0f, body);
  FillCircle(c, at + Vec2{4.5f, -1.0f} * s, 1.4f * s, Hex(0x10202A));
}

// Each name becomes part of the image keys, so names must be unique, or one skin's pictures would
// replace another's.
std::vector<Skin> Skins() {
  std::vector<Skin> skins;
  {
    Skin s;
    s.name = "default";
    s.outline = Hex(0x2A1414);
    s.soleTop = Hex(0xFAFAFA);
    s.soleBottom = Hex(0xD6D6D6);
    s.rim = 4.5f;
    s.upperLight = Hex(0xF4514E);
    s.upperDark = Hex(0xC62828);
    s.toeCap = Hex(0xF7F7F7);
    s.tongue = Hex(0xE53935);
    s.lace = Hex(0xFFFFFF);
    s.collar = Hex(0xB71C1C);
    s.lining = Hex(0x3A2A2A);
    s.heel = Hex(0x1E3A8A);
    s.decorate = [](Canvas& c, const ShoeShape& shape) {
      const auto upper = [&](Vec2 p) { return shape.Upper(p); };
      // Two racing stripes along each side.
      for (float side : {-1.0f, 1.0f}) {
        for (int k = 0; k < 2; ++k) {
          // Gives x = 27 and 22 on the left, 71 and 76 on the right. The stripe's top is then
          // moved 4 pixels towards the middle and its bottom 3 pixels outwards.
          const float x = 49.0f + side * (22.0f + 5.0f * static_cast<float>(k));
          const Vec2 a{x - side * 4.0f, 50.0f}, b{x + side * 3.0f, 104.0f};
          c.Fill([&](Vec2 p) { return std::max(SdSegment(p, a, b, 1.6f), upper(p) + 1.0f); }, Hex(0x1E3A8A),
                 PointsBounds(std::array<Vec2, 2>{a, b}).Grown(2.0f));
        }
      }
    };
    skins.push_back(s);
  }
  {
    Skin s;
    s.name = "fish";
    s.outline = Hex(0x0B2A3A);
    s.soleTop = Hex(0xFFC247);
    s.soleBottom = Hex(0xF08C00);
    s.rim = 4.5f;
    s.upperLight = Hex(0x4DD0E1);
    s.upperDark = Hex(0x00838F);
    s.toeCap = Hex(0xB2EBF2);
    s.tongue = Hex(0x26A6B8);
    s.lace = Hex(0xFFE45C);
    // Selects five straight bars, one per row, without a bow.
    s.crossLaces = false;
    s.collar = Hex(0x00796B);
    s.lining = Hex(0x16323A);
    s.heel = Hex(0xFF9800);
    s.decorate = [](Canvas& c, const ShoeShape& shape) {
      const auto upper = [&](Vec2 p) { return shape.Upper(p); };
      // Scales on the toe cap.
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 6; ++col) {
          const Vec2 at{30.0f + static_cast<float>(col) * 8.0f + (row % 2) * 4.0f,
                        14.0f + static_cast<float>(row) * 7.0f};
          c.Fill(
              [&](Vec2 p) {
                // Four conditions meet here: a ring 1.4 pixels wide, only its upper half, at least
                // 2 pixels inside the upper, and at least 3 pixels short of the toe cap's end.
                return std::max({std::abs(SdCircle(p, at, 4.5f)) - 0.7f, p.y - at.y, upper(p) + 2.0f,
                                 ToeCapLine(p) + 3.0f});
              },
              Hex(0x4FB3C4, 0.8f), CircleBounds(at, 6.0f));
        }
      }
      DrawFishDecal(c, {26.0f, 88.0f}, 0.9f, Hex(0xFF9800), Hex(0xFFB74D));
      DrawFishDecal(c, {72.0f, 72.0f}, 0.7f, Hex(0xFFB300), Hex(0xFFD54F));
      for (const Vec2 b : {Vec2{24.0f, 70.0f}, Vec2{20.0f, 62.0f}, Vec2{75.0f, 90.0f}, Vec2{71.0f, 98.0f}})
        StrokeCircle(c, b, 2.2f, 1.2f, Color{1, 1, 1, 0.85f});
    };
    skins.push_back(s);
  }
  {
    Skin s;
    s.name = "penguin";
    s.outline = Hex(0x101418);
    s.soleTop = Hex(0xFFB13B);
    s.soleBottom = Hex(0xF57C00);
    s.rim = 4.0f;
    s.upperLight = Hex(0x3C4A57);
    s.upperDark = Hex(0x1A2128);
    s.hasToeCap = false;
    // Without a tongue the laces are skipped too, so the toe cap, tongue and lace colours can stay
    // unset.
    s.hasTongue = false;
    s.collar = Hex(0xF4F7FA);
    s.lining = Hex(0x2A3540);
    s.heel = Hex(0x1A2128);
    s.decorate = [](Canvas& c, const ShoeShape& shape) {
      const auto upper = [&](Vec2 p) { return shape.Upper(p); };
      // A white face on the toe, eyes, a beak and blushing cheeks.
      c.Fill(
          [&](Vec2 p) {
            const float face =
                SmoothMin(SdCircle(p, {41.0f, 40.0f}, 17.0f), SdCircle(p, {59.0f, 40.0f}, 17.0f), 8.0f);
            // The belly ends at y = 104, just above the collar's outer ring at 105. This matters
            // because decorations are painted after the collar and would cover it.
            const float belly = SdEllipse(p, {50.0f, 70.0f}, 20.0f, 34.0f);
            return std::max(SmoothMin(face, belly, 12.0f), upper(p) + 3.0f);
          },
          LinearGradient{{50, 20}, {50, 100}, Hex(0xFFFFFF), Hex(0xDCE6EE)}, kAll);
      for (float x : {41.0f, 59.0f}) {
        FillCircle(c, {x, 36.0f}, 5.2f, Hex(0x15191D));
        FillCircle(c, {x - 1.6f, 34.4f}, 1.8f, Hex(0xFFFFFF));
        FillEllipse(c, {x + (x < 50 ? -6.0f : 6.0f), 46.0f}, 4.0f, 2.6f, 0.0f, Hex(0xFF8A9A, 0.7f), 2.0f);
      }
      const std::array<Vec2, 3> beak{Vec2{44.0f, 44.0f}, Vec2{56.0f, 44.0f}, Vec2{50.0f, 54.0f}};
      // The same triangle is grown by 1.8 and then by 0.6 pixels, which rounds its corners and
      // leaves a brown border of 1.2 pixels.
      c.Fill([&](Vec2 p) { return SdPolygon(p, beak) - 1.8f; }, Hex(0x7A3E00), kAll);
      c.Fill([&](Vec2 p) { return SdPolygon(p, beak) - 0.6f; },
             LinearGradient{{50, 44}, {50, 54}, Hex(0xFFC04A), Hex(0xF57C00)}, kAll);
      // Little flippers on the sides.
      FillEllipse(c, {17.0f, 86.0f}, 5.0f, 15.0f, 0.25f, Hex(0x101418));
      FillEllipse(c, {17.5f, 86.0f}, 3.6f, 13.5f, 0.25f, Hex(0x2C3640));
      FillEllipse(c, {79.0f, 84.0f}, 5.0f, 15.0f, -0.25f, Hex(0x101418));
      FillEllipse(c, {78.5f, 84.0f}, 3.6f, 13.5f, -0.25f, Hex(0x2C3640));
    };
    skins.push_back(s);
  }
  {
    Skin s;
    s.name = "snowboots";
    s.outline = Hex(0x1C1410);
    s.soleTop = Hex(0x6B7A84);
    s.soleBottom = Hex(0x37444C);
    // A wider rim than the other skins have, which makes room for the tread lugs.
    s.rim = 7.0f;
    s.upperLight = Hex(0xC29A72);
    s.upperDark = Hex(0x7A5232);
    s.toeCap = Hex(0x5D4130);
    s.tongue = Hex(0xA67C52);
    s.lace = Hex(0xE53935);
    s.collar = Hex(0xF6F3EE);
    s.lining = Hex(0x4A3A30);
    s.heel = Hex(0x5D4130);
    s.decorate = [](Canvas& c, const ShoeShape& shape) {
      const auto upper = [&](Vec2 p) { return shape.Upper(p); };
      // Tread lugs showing around the sole: dark notches every 9 degrees around the middle of the boot.
      c.Fill(
          [&](Vec2 p) {
            // Keeps the lugs in a band of the sole from 1.5 to 6 pixels inside the outline, clear
            // of both the outline and the upper.
            const float onRim = std::max(shape.Outline(p) + 1.5f, -(upper(p) - 1.0f));
            const Vec2 d = p - Vec2{48.0f, 80.0f};
            const float turns = std::atan2(d.y, d.x) / (2.0f * std::numbers::pi_v<float>)*40.0f;
            // Turns the angular offset from the middle of a 9 degree cell into an arc length in
            // pixels, so each notch stays 2.6 pixels wide at any distance from the centre.
            const float across = std::abs(turns - std::floor(turns) - 0.5f) / 40.0f * 2.0f *
                                 std::numbers::pi_v<float> * Length(d);
            return std::max(onRim, across - 1.3f);
          },
          Hex(0x222A30), kAll);
      // Fluffy fur around the opening.
      for (int k = 0; k < 16; ++k) {
        const float a = static_cast<float>(k) / 16.0f * 2.0f * std::numbers::pi_v<float>;
        const Vec2 at{48.0f + std::cos(a) * 17.0f, 126.0f + std::sin(a) * 19.0f};
        FillCircle(c, at, 6.0f, RadialGradient{at - Vec2{1.5f, 2.0f}, 7.0f, Hex(0xFFFFFF), Hex(0xCFCAC2)});
      }
      // The tufts reach into the opening, to about 11 pixels from its centre sideways, so the dark
      // lining is painted again over them.
      FillEllipse(c, {48.0f, 127.0f}, 11.5f, 13.5f, 0.0f,
                  LinearGradient{{48, 113}, {48, 141}, Hex(0x4A3A30), Hex(0x241A14)});
      // Snowflake on the toe cap.
      const Vec2 flake{50.0f, 20.0f};
      for (int k = 0; k < 3; ++k) {
        const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 3.0f;
        const Vec2 d{std::cos(a) * 8.0f, std::sin(a) * 8.0f};
        StrokeSegment(c, flake - d, flake + d, 1.8f, Hex(0xFFFFFF));
        for (float end : {-1.0f, 1.0f}) {
          // Side branches start 0.6 of the way along an arm; multiplying by `end` makes them point
          // outwards on both halves of the spoke.
          const Vec2 tip = flake + d * (end * 0.6f);
          const Vec2 side = Rotate(d, 0.9f) * 0.35f, side2 = Rotate(d, -0.9f) * 0.35f;
          StrokeSegment(c, tip, tip + side * end, 1.3f, Hex(0xFFFFFF));
          StrokeSegment(c, tip, tip + side2 * end, 1.3f, Hex(0xFFFFFF));
        }
      }
      // Metal lace hooks.
      for (int k = 0; k < 5; ++k) {
        // Repeats the row positions of DrawLaces, so the two must change together. The hooks are
        // smaller than the eyelets and leave a dark ring visible.
        const float y = 58.0f + static_cast<float>(k) * 9.5f;
        FillCircle(c, {37.0f, y}, 2.0f, Hex(0xD8DEE4));
        FillCircle(c, {61.0f, y}, 2.0f, Hex(0xD8DEE4));
      }
    };
    skins.push_back(s);
  }
  return skins;
}

// White whose alpha falls off as (1 - r * r) squared: 0.9 at the centre, about 0.51 at r = 0.5,
// and level with zero at the rim, so no edge shows. The radii of 62 and 94 leave a 2 pixel
// transparent margin.
Image DrawGlow() {
  Canvas c(128, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 128; ++x) {
      const float dx = (x + 0.5f - 64.0f) / 62.0f, dy = (y + 0.5f - 96.0f) / 94.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      if (r >= 1.0f) continue;
      const float fall = (1.0f - r * r);
      c.Set(x, y, Color{1, 1, 1, fall * fall * 0.9f});
    }
  }
  return c.ToImage();
}

}  // namespace

// Returns the body's box as fractions of the picture, measured on the left shoe; mirroring swaps
// the side margins. The shadow and decorations that stick out, such as flippers, are not counted.
ShoeExtent ShoeBodyExtent() {
  // The outline stroke reaches 1.6 pixels outside the outline (DrawShoe); a pixel counts when its centre
  // is covered.
  constexpr float kStroke = 1.6f;
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (ShoeOutline({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}) >= kStroke) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  // The maximum is still -1 only if no pixel was covered.
  if (x1 < 0) return {};
  const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
  // Adding 1 turns the last covered pixel into an exclusive edge, so a body reaching column 95
  // would end at 96 / 96 = 1.
  return {static_cast<float>(x0) / w, static_cast<float>(y0) / h, static_cast<float>(x1 + 1) / w,
          static_cast<float>(y1 + 1) / h};
}

void GenerateShoeImages(AssetSet& into) {
  const DistanceField outline(kWidth, kHeight, ShoeOutline);
  Canvas canvas(kWidth, kHeight);
  for (const Skin& skin : Skins()) {
    Image left = DrawShoe(canvas, skin, outline);
    // The mirrored copy must be made before the left image is moved into the set.
    into.images["shoe_" + skin.name + "_right"] = MirrorHorizontally(left);
    into.images["shoe_" + skin.name + "_left"] = std::move(left);
  }
  into.images["shoe_glow"] = DrawGlow();
}

}  // namespace juggle::assets
