/*
 * Paints the coin, the fish, the blocks with their broken pieces and the bubble items, and stores
 * them as named images. Shapes are mostly signed distance functions, negative inside, so max
 * intersects two shapes, min unites them and subtracting a number grows one. Everything is layered
 * from back to front, usually a dark shape first and a smaller bright one over it, so the order of
 * the fills matters. The plain block is kept as a canvas because the four pieces are cut from it,
 * and the items share a single canvas that is cleared for each.
 */
#include "assets/pickup_images.h"

#include <array>
#include <numbers>
#include <string>

#include "assets/ball_images.h"

namespace juggle::assets {

// `size` is the side of the square that the design grid is scaled to. Shape coordinates pass
// through `at` and lengths are multiplied by `s`, so the fish keeps its proportions at other
// sizes.
void DrawFish(Canvas& c, Vec2 centre, float size) {
  // Designed on a 96 x 96 grid.
  const float s = size / 96.0f;
  const auto at = [=](float x, float y) { return centre + Vec2{(x - 48.0f) * s, (y - 48.0f) * s}; };
  const Vec2 bodyC = at(52, 50);
  const float bodyRx = 31.0f * s, bodyRy = 24.0f * s;
  const std::array<Vec2, 3> tailTri{at(28, 50), at(5, 27), at(5, 73)};
  // Lies left of the tail, at x = -2. With a radius of 13 the circle reaches x = 11 and bites into
  // the tail's back edge at x = 5, which makes the fork.
  const Vec2 notch = at(-2, 50);
  const std::array<Vec2, 3> topFin{at(36, 31), at(56, 14), at(66, 30)};
  const std::array<Vec2, 3> lowFin{at(46, 70), at(54, 84), at(62, 70)};
  const float round = 3.0f * s;
  const auto body = [=](Vec2 p) { return SdEllipse(p, bodyC, bodyRx, bodyRy); };
  const auto tail = [=, &tailTri](Vec2 p) {
    // Taking the maximum with the negated circle cuts it out of the tail. The triangle is rounded
    // by growing it first, so the notch keeps its full size.
    return std::max(SdPolygon(p, tailTri) - round, -(SdCircle(p, notch, 13.0f * s)));
  };
  const auto fins = [=, &topFin, &lowFin](Vec2 p) {
    return std::min(SdPolygon(p, topFin) - round, SdPolygon(p, lowFin) - round);
  };
  // The whole silhouette, used for the outline. The smooth minimum fills the creases where fins
  // and tail meet the body, so the outline runs round them softly.
  const auto all = [=](Vec2 p) { return SmoothMin(body(p), std::min(tail(p), fins(p)), 4.0f * s); };
  const Bounds bounds = CircleBounds(centre, size * 0.5f);
  const Color outline = Hex(0x0D2B4F);
  // Scales with the fish but never gets thinner than 1.2 pixels: size 78 gives about 2.1, while
  // size 40 would give 1.08 and is raised to 1.2.
  const float ow = std::max(1.2f, 2.6f * s);
  // The grown silhouette is filled first as one dark shape. The parts painted over it leave only
  // its rim showing.
  c.Fill([&](Vec2 p) { return all(p) - ow; }, outline, bounds);
  // Fins and tail, with darker stripes.
  const LinearGradient finPaint{at(10, 30), at(30, 70), Hex(0x64B5F6), Hex(0x1565C0)};
  c.Fill([&](Vec2 p) { return std::min(tail(p), fins(p)); }, finPaint, bounds);
  for (float y : {38.0f, 50.0f, 62.0f}) {
    const Vec2 a = at(26, 50), b = at(9, y);
    // Intersecting with the tail shrunk by 2 grid units keeps the stripes off the outline and out
    // of the notch.
    c.Fill([&](Vec2 p) { return std::max(SdSegment(p, a, b, 1.1f * s), tail(p) + 2.0f * s); },
           Hex(0x0D47A1, 0.6f), bounds);
  }
  // Body and belly.
  c.Fill(body, LinearGradient{at(52, 26), at(52, 74), Hex(0x4FC3F7), Hex(0x1976D2)}, bounds);
  c.Fill([&](Vec2 p) { return std::max(body(p) + 2.0f * s, SdEllipse(p, at(56, 68), 26.0f * s, 14.0f * s)); },
         Hex(0xD6F2FF), bounds);
  // Scales.
  for (int k = 0; k < 3; ++k) {
    const Vec2 sc = at(38.0f + static_cast<float>(k) * 9.0f, 46.0f);
    c.Fill(
        [&](Vec2 p) {
          // Three limits together: a ring 1.8 units wide around radius 6, only its half to the
          // right of the centre, and only where the body is at least 3 units deep.
          return std::max({std::abs(SdCircle(p, sc, 6.0f * s)) - 0.9f * s, sc.x - p.x, body(p) + 3.0f * s});
        },
        Hex(0xB3E5FC, 0.7f), CircleBounds(sc, 7.5f * s));
  }
  // Face: eye, cheek, smile.
  FillCircle(c, at(67, 44), 9.0f * s, outline);
  FillCircle(c, at(67, 44), 7.6f * s, Hex(0xFFFFFF));
  FillCircle(c, at(69, 45), 4.6f * s, Hex(0x10202E));
  FillCircle(c, at(67, 42.5f), 1.9f * s, Hex(0xFFFFFF));
  FillEllipse(c, at(70, 57), 5.0f * s, 3.0f * s, 0.0f, Hex(0xFF7AA0, 0.55f), 2.0f * s);
  const std::array<Vec2, 3> smileCtl{at(76, 55), at(80, 58.5f), at(83.5f, 54.5f)};
  StrokePolyline(c, SmoothOpenCurve(smileCtl, 6), 2.0f * s, outline);
  // Gloss.
  c.Fill([&](Vec2 p) { return std::max(SdEllipse(p, at(50, 34), 14.0f * s, 5.0f * s), body(p) + 2.0f * s); },
         Color{1, 1, 1, 0.5f}, bounds, 3.0f * s);
}

// The coin is a stack of shrinking discs. For r = 45 the radii are 45, about 42.5, 34.2 and 32.4,
// so the dark edge and the dark groove are what the next disc leaves uncovered.
void DrawCoin(Canvas& c, Vec2 centre, float r) {
  const Color outline = Hex(0x7A4300);
  FillCircle(c, centre, r, outline);
  FillCircle(
      c, centre, r - std::max(1.2f, r * 0.055f),
      LinearGradient{centre - Vec2{r, r} * 0.7f, centre + Vec2{r, r} * 0.7f, Hex(0xFFF0A0), Hex(0xD98A00)});
  FillCircle(c, centre, r * 0.76f, Hex(0xB86E00));
  // The shading runs opposite to the rim's, dark at the upper left and light at the lower right,
  // which makes the face look sunken.
  FillCircle(
      c, centre, r * 0.72f,
      LinearGradient{centre - Vec2{r, r} * 0.5f, centre + Vec2{r, r} * 0.5f, Hex(0xE39B0B), Hex(0xFFD54A)});
  // Embossed star: shadow below right, light above left, face on top.
  const float e = std::max(0.8f, r * 0.035f);
  const std::vector<Vec2> star = StarPoints(centre, r * 0.5f, r * 0.22f, 5, 0.0f);
  // The returned function holds `star` by reference, so it must not outlive that vector, but
  // copies `off`, which ends with the call. Subtracting `off` from the point moves the star by
  // plus `off`.
  const auto starAt = [&](Vec2 off) {
    return [&star, off](Vec2 p) { return SdPolygon(p - off, star) - 1.0f; };
  };
  const Bounds sb = CircleBounds(centre, r * 0.6f);
  c.Fill(starAt({e, e}), Hex(0x9A5A00), sb);
  c.Fill(starAt({-e, -e}), Hex(0xFFF6C8), sb);
  c.Fill(starAt({0, 0}),
         LinearGradient{centre - Vec2{0, r * 0.5f}, centre + Vec2{0, r * 0.5f}, Hex(0xFFE066), Hex(0xF2A900)},
         sb);
  // Shine on the rim and a sparkle.
  c.Fill(
      [&](Vec2 p) {
        // A band from 0.81 r to 0.93 r, cut by a diagonal line so that only the arc at the upper
        // left remains.
        return std::max(std::abs(SdCircle(p, centre, r * 0.87f)) - r * 0.06f,
                        Dot(p - centre, Vec2{0.7f, 0.7f}) + r * 0.35f);
      },
      Color{1, 1, 1, 0.7f}, CircleBounds(centre, r), 2.0f);
  const Vec2 sp = centre + Vec2{-r * 0.5f, -r * 0.58f};
  FillPolygon(c, StarPoints(sp, r * 0.2f, r * 0.045f, 4, 0.0f), Color{1, 1, 1, 0.95f});
}

namespace {

// The drawing code below uses fixed coordinates such as 64 and 62 that fit this size, so changing
// it alone would not rescale the picture.
constexpr int kBlockSize = 128;

Canvas DrawBlock() {
  Canvas c(kBlockSize, kBlockSize);
  const Vec2 mid{64, 64};
  const float half = 62.0f;
  FillRoundBox(c, mid, {half, half}, 12.0f, Hex(0x3A4048));
  // Raised bevel: light from the upper left.
  FillRoundBox(c, mid, {half - 2.5f, half - 2.5f}, 10.0f,
               LinearGradient{{10, 10}, {118, 118}, Hex(0xFFFFFF), Hex(0x9AA3AD)});
  const float inner = half - 10.0f;
  FillRoundBox(c, mid, {inner, inner}, 6.0f,
               LinearGradient{{20, 20}, {108, 108}, Hex(0xEEF1F4), Hex(0xD2D8DE)});
  // Bricks: three courses with offset joints; each brick slightly raised.
  const float x0 = mid.x - inner, y0 = mid.y - inner, size = inner * 2.0f;
  // The brick area is 104 pixels wide, so a course is about 34.7 high and a full brick 52 wide.
  const float course = size / 3.0f;
  for (int row = 0; row < 3; ++row) {
    const float top = y0 + course * static_cast<float>(row);
    const float offset = (row % 2 == 1) ? size / 4.0f : 0.0f;
    // Starting at -1 supplies the half brick at the left of the shifted row. Clamping to the area
    // gives widths of 52 and 52 in the even rows and 26, 52 and 26 in the odd one.
    for (int k = -1; k < 3; ++k) {
      const float left = std::max(x0, x0 + offset + static_cast<float>(k) * size / 2.0f);
      const float right = std::min(x0 + size, x0 + offset + static_cast<float>(k + 1) * size / 2.0f);
      // Drops the bricks that clamping has reduced to nothing: in an even row k = -1 and k = 2
      // have width 0, and in the odd row k = 2 comes out at -26.
      if (right - left < 4.0f) continue;
      const Vec2 bc{(left + right) * 0.5f, top + course * 0.5f};
      // Taking 1.6 off each side leaves joints 3.2 pixels wide between neighbours.
      const Vec2 bh{(right - left) * 0.5f - 1.6f, course * 0.5f - 1.6f};
      FillRoundBox(c, bc, bh, 3.0f, Hex(0xA7AFB8));
      FillRoundBox(c, bc - Vec2{0.6f, 0.6f}, bh - Vec2{1.2f, 1.2f}, 2.5f,
                   LinearGradient{bc - bh, bc + bh, Hex(0xFBFCFD), Hex(0xDCE1E6)});
    }
  }
  // Speckles and a little wear.
  const Bounds all{0, 0, kBlockSize, kBlockSize};
  c.Modify(
      [&](Vec2 p) {
        return SdRoundBox(p, mid, {inner, inner}, 6.0f);
      },
      [](Vec2 p, Color col) {
        // Mixes smooth patches with grain that changes from pixel to pixel. At n = 0.7 the
        // brightness factor is exactly 1; lower values darken and higher ones lighten.
        const float n = ValueNoise(p.x * 0.18f, p.y * 0.18f, 11) * 0.6f +
                        HashNoise(static_cast<int>(p.x), static_cast<int>(p.y), 12) * 0.4f;
        return Shade(col, 0.93f + 0.1f * n);
      },
      all);
  for (const auto& crack : {std::array<Vec2, 3>{Vec2{30, 84}, Vec2{36, 78}, Vec2{34, 71}},
                            std::array<Vec2, 3>{Vec2{92, 40}, Vec2{99, 45}, Vec2{97, 52}}}) {
    StrokePolyline(c, crack, 1.4f, Hex(0x8A939D, 0.8f));
  }
  return c;
}

// The block bound with two iron straps: a block that takes two hits.
Canvas DrawStrongBlock() {
  Canvas c = DrawBlock();
  for (float x : {38.0f, 90.0f}) {
    FillRoundBox(c, {x, 64}, {7.5f, 60}, 3.0f, Hex(0x4A525C));
    // The bright face is narrower and shifted left, so the dark strap shows 1.2 pixels on the left
    // and 2.8 on the right, like a shadow.
    FillRoundBox(c, {x - 0.8f, 64}, {5.5f, 58}, 2.5f,
                 LinearGradient{{x - 6, 0}, {x + 6, 0}, Hex(0xB8C0C8), Hex(0x6E7782)});
    for (float y : {16.0f, 64.0f, 112.0f}) {
      FillCircle(c, {x, y}, 3.2f, Hex(0x3A4048));
      FillCircle(c, {x - 0.8f, y - 0.8f}, 1.8f, Hex(0xE6EAEE));
    }
  }
  return c;
}

// One quarter of the block with broken inner edges.
Image DrawBlockPiece(const Canvas& block, int index) {
  constexpr int kPiece = kBlockSize / 2;
  // Pieces are numbered row by row: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
  const int qx = index % 2, qy = index / 2;
  // Corners of the quarter, clockwise from the top left, in piece pixels; the edges that face the block's
  // centre are broken into jagged lines that bite into the piece.
  const std::array<Vec2, 4> corners{Vec2{0, 0}, Vec2{kPiece, 0}, Vec2{kPiece, kPiece}, Vec2{0, kPiece}};
  const auto innerEdge = [&](int edge) {
    // Edge k runs from corner k to corner k+1: 0 top, 1 right, 2 bottom, 3 left.
    return (edge == 1 && qx == 0) || (edge == 3 && qx == 1) || (edge == 2 && qy == 0) ||
           (edge == 0 && qy == 1);
  };
  std::vector<Vec2> polygon;
  std::vector<std::vector<Vec2>> broken;
  // The corner that faced the block's middle (between two broken edges) crumbles away too.
  const Vec2 toOuter{qx == 0 ? -1.0f : 1.0f, qy == 0 ? -1.0f : 1.0f};
  std::array<Vec2, 4> outline = corners;
  // Corner k lies between edge k - 1, written (k + 3) % 4 to stay in range, and edge k. For piece
  // 0 edges 1 and 2 are broken, so corner 2 moves from (64, 64) to (57, 57).
  for (int k = 0; k < 4; ++k)
    if (innerEdge(k) && innerEdge((k + 3) % 4))
      outline[static_cast<std::size_t>(k)] = corners[static_cast<std::size_t>(k)] + toOuter * 7.0f;
  for (int edge = 0; edge < 4; ++edge) {
    const Vec2 a = outline[static_cast<std::size_t>(edge)],
               b = outline[static_cast<std::size_t>((edge + 1) % 4)];
    // Only the start of each edge is added, since its end is the start of the next one and would
    // otherwise appear twice.
    polygon.push_back(a);
    if (!innerEdge(edge)) continue;
    const Vec2 along = b - a;
    // Unit normal pointing into the piece, which depends on the corners running clockwise: the
    // right edge runs down, (0, 1), and gives (-1, 0), to the left.
    const Vec2 inward = Vec2{along.y, -along.x} * (-1.0f / Length(along));
    std::vector<Vec2> line{a};
    constexpr int kSteps = 6;
    for (int k = 1; k < kSteps; ++k) {
      // For noise from 0 to 1 the shift is at most 0.04 either way, well under the step of 1/6, so
      // the points stay in order and the line does not fold back. The noise depends only on piece,
      // edge and step, so the breaks come out the same on each run.
      const float t = static_cast<float>(k) / kSteps + (HashNoise(index, edge * 10 + k, 5) - 0.5f) * 0.08f;
      const float bite = 2.0f + 7.0f * HashNoise(index, edge * 10 + k, 6);
      const Vec2 p = a + along * t + inward * bite;
      polygon.push_back(p);
      line.push_back(p);
    }
    line.push_back(b);
    broken.push_back(std::move(line));
  }
  Canvas piece(kPiece, kPiece);
  // The negative offset brings the wanted quarter to the origin: piece 3 draws the block at (-64,
  // -64). The mask that follows then removes what lies outside the broken outline.
  piece.Draw(block, -qx * kPiece, -qy * kPiece);
  piece.Mask([&](Vec2 p) { return SdPolygon(p, polygon); });
  // Darker fracture faces along the broken edges.
  for (const auto& line : broken) {
    // Pixels outside the piece are already clear, so the band along the line need not be cut to it.
    piece.Modify([&](Vec2 p) { return SdPolyline(p, line, 2.4f); },
                 [](Vec2, Color col) { return Shade(col, 0.72f); }, PointsBounds(line).Grown(3.0f));
  }
  return piece.ToImage();
}

// A glossy bubble that carries an item's picture; `tint` colours the bubble.
void DrawBubble(Canvas& c, Vec2 centre, float r, Color tint) {
  // The shadow goes down first. The white disc above it stays visible as a rim 3.5 pixels wide
  // around the tinted one.
  FillCircle(c, centre + Vec2{0, 2.0f}, r, Color{0, 0, 0, 0.25f}, 5.0f);
  FillCircle(c, centre, r, Color{1, 1, 1, 0.95f});
  FillCircle(c, centre, r - 3.5f,
             RadialGradient{centre - Vec2{r * 0.25f, r * 0.3f}, r * 1.1f,
                            WithAlpha(Lighten(tint, 0.55f), 0.8f), WithAlpha(tint, 0.95f)});
}

// Separate from DrawBubble because the highlights must be painted after the contents, so that the
// item appears to be behind the glass.
void DrawBubbleGloss(Canvas& c, Vec2 centre, float r) {
  FillEllipse(c, centre + Vec2{-r * 0.36f, -r * 0.52f}, r * 0.34f, r * 0.16f, -0.55f, Color{1, 1, 1, 0.55f},
              3.0f);
  FillCircle(c, centre + Vec2{r * 0.55f, r * 0.5f}, r * 0.06f, Color{1, 1, 1, 0.6f}, 2.0f);
}

// A small round badge with a plus: "one more ball".
void DrawPlusBadge(Canvas& c, Vec2 at, float r) {
  FillCircle(c, at, r + 2.0f, Hex(0xFFFFFF));
  FillCircle(c, at, r, LinearGradient{at - Vec2{0, r}, at + Vec2{0, r}, Hex(0x7CDB5A), Hex(0x2E9E2E)});
  StrokeSegment(c, at - Vec2{r * 0.5f, 0}, at + Vec2{r * 0.5f, 0}, r * 0.36f, Hex(0xFFFFFF));
  StrokeSegment(c, at - Vec2{0, r * 0.5f}, at + Vec2{0, r * 0.5f}, r * 0.36f, Hex(0xFFFFFF));
}

// Four arrows on the diagonals, pointing out (grow) or in (shrink).
void DrawSizeArrows(Canvas& c, Vec2 centre, float from, float to, bool outward) {
  for (int k = 0; k < 4; ++k) {
    const float a = std::numbers::pi_v<float> * (0.25f + 0.5f * static_cast<float>(k));
    const Vec2 dir{std::cos(a), std::sin(a)};
    const Vec2 side{-dir.y, dir.x};
    // `from` is the inner radius and `to` the outer one in either case; the flag only decides
    // which end gets the tip. Growing (27, 46) puts the tips at 46, shrinking (20, 44) puts them
    // at 20.
    const float tipR = outward ? to : from, baseR = outward ? from : to;
    const Vec2 tip = centre + dir * tipR, base = centre + dir * baseR;
    const std::array<Vec2, 3> head{tip, base + side * 9.0f, base - side * 9.0f};
    // The dark copy is grown by 2.4 and the white one by 0.6, which leaves a border of 1.8 pixels.
    // The bounds must grow by more than the shape or its edge would be cut off.
    c.Fill([&](Vec2 p) { return SdPolygon(p, head) - 2.4f; }, Hex(0x1D2A3A, 0.85f),
           PointsBounds(head).Grown(4.0f));
    c.Fill([&](Vec2 p) { return SdPolygon(p, head) - 0.6f; }, Hex(0xFFFFFF), PointsBounds(head).Grown(2.0f));
  }
}

}  // namespace

void GeneratePickupImages(AssetSet& into) {
  {
    Canvas c(96, 96);
    DrawCoin(c, {48, 48}, 45.0f);
    into.images["coin"] = c.ToImage();
  }
  {
    Canvas c(96, 96);
    DrawFish(c, {48, 48}, 94.0f);
    into.images["fish"] = c.ToImage();
  }
  const Canvas block = DrawBlock();
  into.images["block"] = block.ToImage();
  into.images["block_strong"] = DrawStrongBlock().ToImage();
  for (int i = 0; i < 4; ++i) into.images["block_piece_" + std::to_string(i)] = DrawBlockPiece(block, i);

  constexpr int kItem = 128;
  const Vec2 mid{64, 64};
  const float bubble = 58.0f;
  const Color ballBubble = Hex(0x3FA9F5);
  Canvas c(kItem, kItem);
  // Holds the shared canvas by reference, so it has to be cleared first or the previous item would
  // show through. The image is taken at the end, once the gloss is on.
  const auto item = [&](const char* name, Color tint, auto&& drawInside) {
    c.Clear();
    DrawBubble(c, mid, bubble, tint);
    drawInside(c);
    DrawBubbleGloss(c, mid, bubble);
    into.images[name] = c.ToImage();
  };
  item("item_basketball", ballBubble, [&](Canvas& c) {
    DrawBasketball(c, mid, 36.0f);
    // The badge centre is 42.4 pixels from the middle and its white ring reaches 15 further, so it
    // ends at 57.4, just within the bubble's radius of 58.
    DrawPlusBadge(c, mid + Vec2{30, 30}, 13.0f);
  });
  item("item_soccerball", ballBubble, [&](Canvas& c) {
    DrawSoccerBall(c, mid, 36.0f);
    DrawPlusBadge(c, mid + Vec2{30, 30}, 13.0f);
  });
  item("item_football", ballBubble, [&](Canvas& c) {
    DrawFootball(c, mid, 40.0f);
    DrawPlusBadge(c, mid + Vec2{30, 30}, 13.0f);
  });
  item("item_bomb", Hex(0xF0413C), [&](Canvas& c) { DrawBomb(c, mid + Vec2{-3, 3}, 40.0f); });
  item("item_fish", Hex(0xFFC93C), [&](Canvas& c) { DrawFish(c, mid, 78.0f); });
  item("item_sizeup", Hex(0x4CC35A), [&](Canvas& c) {
    DrawSoccerBall(c, mid, 24.0f);
    DrawSizeArrows(c, mid, 27.0f, 46.0f, true);
  });
  item("item_sizedown", Hex(0xA25BD6), [&](Canvas& c) {
    // The ball is smaller than in the growing item, 15 against 24, to leave room for arrow tips
    // that come in to radius 20.
    DrawSoccerBall(c, mid, 15.0f);
    DrawSizeArrows(c, mid, 20.0f, 44.0f, false);
  });
}

}  // namespace juggle::assets
