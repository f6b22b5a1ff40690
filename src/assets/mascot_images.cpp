/*
 * Draws a penguin in four poses from signed distance shapes, negative inside and positive outside,
 * and stores each pose as an image. The torso is painted once and copied into each pose; flippers,
 * feet, eyes, beak and extras are painted anew from a Pose. Call order sets the layers: shadow,
 * flippers, torso, feet, face, extras. In a hop the penguin's parts move up together, while the
 * shadow and the confetti stay put. Outlines come from filling a grown shape first and the real
 * one over it.
 */
#include "assets/mascot_images.h"

#include <array>
#include <numbers>

#include "assets/raster.h"

namespace juggle::assets {

namespace {

constexpr int kSize = 256;
const Bounds kAll{0, 0, kSize, kSize};
const Color kOutline = Hex(0x0B101A);
constexpr float kOutlineWidth = 3.5f;

enum class Eyes { Open, Happy, Sad };
enum class Mouth { Smile, Open, Frown };

// The flags at the end default to off, so a pose is listed up to `lift` and then switches on just
// the extras it needs.
struct Pose {
  float leftFlipper;  // radians from hanging straight down, outwards positive
  float rightFlipper;
  Eyes eyes;
  Mouth mouth;
  float lift;  // pixels the penguin hops up
  bool waveLines = false;
  bool confetti = false;
  bool tear = false;
};

// The smooth minimum merges belly and head into one outline with a soft neck; a plain minimum
// would leave a crease where they meet.
float Body(Vec2 p) { return SmoothMin(SdEllipse(p, {128, 152}, 76, 80), SdCircle(p, {128, 94}, 64), 40.0f); }

float WhiteFront(Vec2 p) {
  const float face = SmoothMin(SdCircle(p, {104, 96}, 33), SdCircle(p, {152, 96}, 33), 16.0f);
  const float belly = SdEllipse(p, {128, 166}, 56, 62);
  // The larger of two distances describes their overlap. Adding 7 to Body keeps the white 7 pixels
  // inside the edge: at 5 pixels inside, Body is -5 and the sum is 2, so the point is left out.
  return std::max(SmoothMin(face, belly, 30.0f), Body(p) + 7.0f);
}

// Body, white front, cheeks, gloss and the tuft: the same in every pose.
Canvas DrawTorso() {
  Canvas c(kSize, kSize);
  c.Fill([](Vec2 p) { return Body(p) - kOutlineWidth; }, kOutline, kAll);
  c.Fill(Body, LinearGradient{{90, 30}, {170, 230}, Hex(0x34456A), Hex(0x141B2C)}, kAll);
  c.Fill(WhiteFront, RadialGradient{{116, 110}, 130, Hex(0xFFFFFF), Hex(0xB9CADB)}, kAll);
  for (float x : {88.0f, 168.0f}) FillEllipse(c, {x, 116}, 13, 8, 0, Hex(0xFF8FA8, 0.6f), 5.0f);
  // Gloss on the head.
  c.Fill(
      [](Vec2 p) {
        return std::max(SdEllipse(Rotate(p - Vec2{88, 56}, 0.6f), {}, 22, 10), Body(p) + 4.0f);
      },
      Color{1, 1, 1, 0.28f}, kAll, 6.0f);
  // Tuft.
  const std::array<Vec2, 4> tuftCtl{Vec2{124, 34}, Vec2{122, 22}, Vec2{132, 14}, Vec2{142, 18}};
  const std::vector<Vec2> tuft = SmoothOpenCurve(tuftCtl, 8);
  StrokePolyline(c, tuft, 9.0f + 2.0f * kOutlineWidth, kOutline);
  StrokePolyline(c, tuft, 9.0f, Hex(0x2A3856));
  return c;
}

void DrawFlipper(Canvas& c, Vec2 shoulder, float angle, bool left) {
  // The sign flips for the right side, so a positive angle swings either flipper outwards.
  const float a = left ? angle : -angle;
  const Vec2 dir = Rotate(Vec2{0, 1}, a);
  // The half length is 44 but the centre lies 38 from the shoulder, so 6 pixels reach past the
  // joint, where the torso painted later hides them.
  const Vec2 centre = shoulder + dir * 38.0f;
  const auto shape = [=](Vec2 p) { return SdEllipse(Rotate(p - centre, -a), {}, 16, 44); };
  // Must hold the grown outline too: 44 + 3.5 = 47.5, which fits in 50.
  const Bounds b = CircleBounds(centre, 50.0f);
  c.Fill([&](Vec2 p) { return shape(p) - kOutlineWidth; }, kOutline, b);
  c.Fill(shape, LinearGradient{centre - dir * 40.0f, centre + dir * 40.0f, Hex(0x2E3D5E), Hex(0x182033)}, b);
  c.Fill(
      [&](Vec2 p) {
        return std::max(shape(p) + 4.0f, SdCircle(p, centre - Vec2{left ? 8.0f : -8.0f, 8.0f}, 20.0f));
      },
      Color{1, 1, 1, 0.12f}, b, 4.0f);
}

void DrawFeet(Canvas& c, float lift) {
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 at{128 + side * 30, 228 - lift};
    const float angle = side * 0.18f;
    FillEllipse(c, at, 26 + kOutlineWidth, 11 + kOutlineWidth, angle, kOutline);
    FillEllipse(c, at, 26, 11, angle,
                LinearGradient{at - Vec2{0, 10}, at + Vec2{0, 10}, Hex(0xFFB547), Hex(0xF07C00)});
    for (float t : {-12.0f, 0.0f, 12.0f})
      StrokeSegment(c, at + Vec2{t, 2}, at + Vec2{t * 1.1f, 9}, 2.2f, Hex(0xC25E00, 0.8f));
  }
}

void DrawEyes(Canvas& c, Vec2 o, Eyes eyes) {
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 e = o + Vec2{128 + side * 23, 92};
    switch (eyes) {
      case Eyes::Open:
        FillEllipse(c, e, 11, 14, 0, Hex(0x111722));
        FillCircle(c, e + Vec2{-4, -6}, 4.6f, Hex(0xFFFFFF));
        FillCircle(c, e + Vec2{4, 5}, 2.2f, Hex(0xFFFFFF, 0.9f));
        break;
      case Eyes::Happy: {
        const std::array<Vec2, 3> arc{e + Vec2{-11, 5}, e + Vec2{0, -8}, e + Vec2{11, 5}};
        StrokePolyline(c, SmoothOpenCurve(arc, 8), 6.5f, Hex(0x111722));
        break;
      }
      case Eyes::Sad: {
        // Heavy lids: only the lower half of each eye shows, under a slanted brow.
        c.Fill(
            [&](Vec2 p) {
              // The second term is negative below e.y - 1, so the overlap keeps the lower part of
              // the ellipse.
              return std::max(SdEllipse(p, e + Vec2{0, 3}, 10, 12), (e.y - 1) - p.y);
            },
            Hex(0x111722), CircleBounds(e, 16));
        FillCircle(c, e + Vec2{-3, 5}, 2.6f, Hex(0xFFFFFF));
        // Multiplying x by side mirrors the brow, and its inner end is the higher one, which gives
        // the sad slant.
        StrokeSegment(c, e + Vec2{-10 * side, -18}, e + Vec2{12 * side, -11}, 4.5f, Hex(0x111722));
        break;
      }
    }
  }
}

void DrawBeak(Canvas& c, Vec2 o, Mouth mouth) {
  const Vec2 b = o + Vec2{128, 112};
  const float ow = 2.6f;
  if (mouth == Mouth::Open) {
    // Open, laughing: a dark mouth with a tongue under the upper beak.
    const auto inside = [&](Vec2 p) {
      // Cuts the ellipse off above b.y + 4; the upper beak is painted afterwards and overlaps the
      // opening.
      return std::max(SdEllipse(p, b + Vec2{0, 10}, 17, 16), b.y + 4 - p.y);
    };
    c.Fill([&](Vec2 p) { return inside(p) - ow; }, kOutline, CircleBounds(b, 34));
    c.Fill(inside, Hex(0x8E1F2F), CircleBounds(b, 34));
    c.Fill(
        [&](Vec2 p) {
          return std::max(SdEllipse(p, b + Vec2{0, 24}, 11, 8), inside(p));
        },
        Hex(0xFF6F86), CircleBounds(b, 34));
  }
  const float droop = mouth == Mouth::Frown ? 3.0f : 0.0f;
  const std::array<Vec2, 3> upper{b + Vec2{-17, -6 + droop}, b + Vec2{17, -6 + droop},
                                  b + Vec2{0, 10 + droop}};
  // Subtracting 3 grows the triangle and rounds its corners; ow adds the outline.
  c.Fill([&](Vec2 p) { return SdPolygon(p, upper) - 3.0f - ow; }, kOutline, CircleBounds(b, 30));
  c.Fill([&](Vec2 p) { return SdPolygon(p, upper) - 3.0f; },
         LinearGradient{b - Vec2{0, 8}, b + Vec2{0, 12}, Hex(0xFFC451), Hex(0xF28A00)}, CircleBounds(b, 30));
  FillEllipse(c, b + Vec2{-5, -3 + droop}, 5, 2.2f, -0.2f, Color{1, 1, 1, 0.6f}, 1.5f);
  if (mouth == Mouth::Smile) {
    const std::array<Vec2, 3> smile{b + Vec2{-12, 12}, b + Vec2{0, 17}, b + Vec2{12, 12}};
    StrokePolyline(c, SmoothOpenCurve(smile, 6), 3.0f, Hex(0x3A2430));
  } else if (mouth == Mouth::Frown) {
    const std::array<Vec2, 3> frown{b + Vec2{-11, 21}, b + Vec2{0, 16}, b + Vec2{11, 21}};
    StrokePolyline(c, SmoothOpenCurve(frown, 6), 3.0f, Hex(0x3A2430));
  }
}

void DrawExtras(Canvas& c, Vec2 o, const Pose& pose) {
  if (pose.waveLines) {
    // Motion marks beside the waving flipper.
    for (int k = 0; k < 2; ++k) {
      const float r = 26.0f + static_cast<float>(k) * 10.0f;
      std::vector<Vec2> arc;
      for (int i = 0; i <= 8; ++i) {
        const float a = -1.25f + 0.6f * static_cast<float>(i) / 8.0f;
        arc.push_back(o + Vec2{214, 62} + Vec2{std::cos(a), std::sin(a)} * r);
      }
      // The wider white stroke goes first and shows as a rim round the blue one.
      StrokePolyline(c, arc, 5.5f, Hex(0xFFFFFF));
      StrokePolyline(c, arc, 3.0f, Hex(0x4A9FF0));
    }
  }
  if (pose.confetti) {
    const std::array<Color, 4> colours{Hex(0xFFD23F), Hex(0xFF5D8F), Hex(0x4CC9F0), Hex(0x7BE05A)};
    const std::array<Vec2, 7> spots{Vec2{30, 30}, Vec2{226, 28}, Vec2{20, 120}, Vec2{236, 120},
                                    Vec2{60, 12}, Vec2{196, 8},  Vec2{238, 190}};
    // Seven spots share four colours through the remainder; even spots get stars and odd ones
    // tilted strips, so spot 5 is a strip in colour 1.
    for (std::size_t i = 0; i < spots.size(); ++i) {
      const Color col = colours[i % colours.size()];
      if (i % 2 == 0) {
        const std::vector<Vec2> star = StarPoints(spots[i], 11, 5, 5, 0.3f * static_cast<float>(i));
        c.Fill([&](Vec2 p) { return SdPolygon(p, star) - 2.0f; }, Hex(0xFFFFFF), CircleBounds(spots[i], 16));
        FillPolygon(c, star, col);
      } else {
        FillRoundBox(c, spots[i], {7, 3.5f}, 1.5f, col, 0.7f * static_cast<float>(i));
      }
    }
  }
  if (pose.tear) {
    const Vec2 t = o + Vec2{160, 116};
    c.Fill(
        [&](Vec2 p) {
          // A circle joined smoothly to a short line above it makes the drop; the extra 1.5 pixels
          // form its darker rim.
          return SmoothMin(SdCircle(p, t, 7), SdSegment(p, t, t + Vec2{0, -13}, 1.0f), 8.0f) - 1.5f;
        },
        Hex(0x2F7FD0), CircleBounds(t, 24));
    c.Fill(
        [&](Vec2 p) {
          return SmoothMin(SdCircle(p, t, 7), SdSegment(p, t, t + Vec2{0, -13}, 1.0f), 8.0f);
        },
        LinearGradient{t - Vec2{0, 14}, t + Vec2{0, 7}, Hex(0xBFE8FF), Hex(0x5CB8FF)}, CircleBounds(t, 24));
    FillCircle(c, t + Vec2{-2.5f, -1}, 2.0f, Hex(0xFFFFFF));
  }
}

Image DrawMascot(Canvas& c, const Canvas& torso, const Pose& pose) {
  c.Clear();
  const Vec2 o{0, -pose.lift};
  // Shadow on the ground, smaller while hopping.
  const float shrink = 1.0f - pose.lift / 60.0f;
  FillEllipse(c, {128, 240}, 66 * shrink, 9 * shrink, 0, Color{0, 0, 0, 0.22f}, 8.0f);
  DrawFlipper(c, o + Vec2{64, 136}, pose.leftFlipper, true);
  DrawFlipper(c, o + Vec2{192, 136}, pose.rightFlipper, false);
  // The torso moves by whole pixels while the other parts use the exact offset, so lift should be
  // a whole number: 9.5 would move the torso by 9 and the eyes by 9.5.
  c.Draw(torso, 0, static_cast<int>(-pose.lift));
  DrawFeet(c, pose.lift);
  DrawEyes(c, o, pose.eyes);
  DrawBeak(c, o, pose.mouth);
  DrawExtras(c, o, pose);
  return c.ToImage();
}

}  // namespace

void GenerateMascotImages(AssetSet& into) {
  const Canvas torso = DrawTorso();
  Pose idle{0.32f, 0.32f, Eyes::Open, Mouth::Smile, 0.0f};
  Pose hi{0.3f, 2.55f, Eyes::Open, Mouth::Open, 0.0f};
  hi.waveLines = true;
  Pose win{2.35f, 2.35f, Eyes::Happy, Mouth::Open, 9.0f};
  win.confetti = true;
  Pose lose{0.08f, 0.08f, Eyes::Sad, Mouth::Frown, 0.0f};
  lose.tear = true;
  // Reused for the four poses; DrawMascot clears it before painting.
  Canvas canvas(kSize, kSize);
  into.images["mascot"] = DrawMascot(canvas, torso, idle);
  into.images["mascot_hi"] = DrawMascot(canvas, torso, hi);
  into.images["mascot_win"] = DrawMascot(canvas, torso, win);
  into.images["mascot_lose"] = DrawMascot(canvas, torso, lose);
}

}  // namespace juggle::assets
