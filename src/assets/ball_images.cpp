/*
 * Paints four kinds of ball and files them as named images. The soccer ball and basketball give
 * ShadeSphere a callback that turns a surface normal into a colour, with seams found from planes
 * that cut the ball. The football has its own pixel loop because it is not a sphere, and the bomb
 * is stacked from simple shapes, back to front. Outline widths have a lower limit in pixels, so
 * small drawings keep a visible edge.
 */
#include "assets/ball_images.h"

#include <array>
#include <numbers>

#include "assets/shading.h"

namespace juggle::assets {

namespace {

constexpr float kPhi = std::numbers::phi_v<float>;

// The faces of a truncated icosahedron: 12 pentagons (the icosahedron's vertices) and 20 hexagons (its
// face centres), as unit normals with the distance of each face plane from the centre.
struct Polyhedron {
  // The 12 pentagons must come first and the 20 hexagons after them: the soccer ball picks its
  // black patches by an index below 12.
  std::array<Vec3, 32> normals;
  std::array<float, 32> inverseDistance;
};

// Fills the normals in batches of 12, 8 and 12, then measures each plane's distance from the
// vertices. The last two batches are the 20 corners of a dodecahedron, 8 of which form a cube.
Polyhedron TruncatedIcosahedron() {
  Polyhedron poly{};
  std::size_t n = 0;
  for (float a : {-1.0f, 1.0f}) {
    for (float b : {-kPhi, kPhi}) {
      poly.normals[n++] = Normalize({0, a, b});
      poly.normals[n++] = Normalize({a, b, 0});
      poly.normals[n++] = Normalize({b, 0, a});
    }
  }
  for (float a : {-1.0f, 1.0f})
    for (float b : {-1.0f, 1.0f})
      for (float c : {-1.0f, 1.0f}) poly.normals[n++] = Normalize({a, b, c});
  const float ip = 1.0f / kPhi;
  for (float a : {-kPhi, kPhi}) {
    for (float b : {-ip, ip}) {
      poly.normals[n++] = Normalize({0, a, b});
      poly.normals[n++] = Normalize({a, b, 0});
      poly.normals[n++] = Normalize({b, 0, a});
    }
  }
  // Vertices (edge length 2): cyclic permutations of (0, ±1, ±3φ), (±1, ±(2+φ), ±2φ), (±φ, ±2, ±φ³).
  std::array<Vec3, 60> vertices{};
  std::size_t v = 0;
  const auto addCyclic = [&](float x, float y, float z) {
    for (float sx : {-1.0f, 1.0f}) {
      for (float sy : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
          // Negating a zero x would list the same vertex twice, so one of its signs is skipped.
          // That gives 12 vertices from the first call and 24 from each of the other two, exactly
          // 60.
          if ((x == 0.0f && sx > 0) || v + 3 > vertices.size()) continue;
          const Vec3 p{x * sx, y * sy, z * sz};
          vertices[v++] = p;
          vertices[v++] = {p.y, p.z, p.x};
          vertices[v++] = {p.z, p.x, p.y};
        }
      }
    }
  };
  addCyclic(0.0f, 1.0f, 3.0f * kPhi);
  addCyclic(1.0f, 2.0f + kPhi, 2.0f * kPhi);
  addCyclic(kPhi, 2.0f, kPhi * kPhi * kPhi);
  for (std::size_t f = 0; f < poly.normals.size(); ++f) {
    float h = 0.0f;
    // The vertices that reach furthest along a face's normal are that face's own corners, so the
    // largest dot product is the plane's distance from the centre.
    for (std::size_t i = 0; i < v; ++i) h = std::max(h, Dot(vertices[i], poly.normals[f]));
    poly.inverseDistance[f] = 1.0f / h;
  }
  return poly;
}

struct SoccerSample {
  int face = 0;
  int second = 0;
  float gap = 0.0f;
};

// The face that the ray along n leaves through (the ball is the polyhedron blown up onto a sphere), the
// neighbouring face and how far the point is from their shared seam (in the ratio of plane distances).
SoccerSample SampleSoccer(const std::array<Vec3, 32>& normals, const Polyhedron& poly, Vec3 n) {
  float best = -1e9f, second = -1e9f;
  int bi = 0, si = 0;
  for (int f = 0; f < 32; ++f) {
    // A ray along n meets a face plane at distance 1 / s, so the largest s marks the plane met
    // first, which is the face the point belongs to.
    const float s =
        Dot(n, normals[static_cast<std::size_t>(f)]) * poly.inverseDistance[static_cast<std::size_t>(f)];
    if (s > best) {
      // The old leader becomes the runner-up before it is replaced. Scores of 0.7, 0.9 and 0.8 end
      // as best 0.9 and second 0.8, a gap of 0.1.
      second = best;
      si = bi;
      best = s;
      bi = f;
    } else if (s > second) {
      second = s;
      si = f;
    }
  }
  return {bi, si, best - second};
}

// The gap between two fixed faces at n, negative once n has crossed to b's side. Neighbouring
// pixels must be measured against the same pair as the centre pixel; choosing the best two afresh
// would put a kink in the gradient at the seam.
float PairGap(const std::array<Vec3, 32>& normals, const Polyhedron& poly, Vec3 n, int a, int b) {
  const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  return Dot(n, normals[ua]) * poly.inverseDistance[ua] - Dot(n, normals[ub]) * poly.inverseDistance[ub];
}

}  // namespace

void DrawSoccerBall(Canvas& canvas, Vec2 centre, float radius) {
  static const Polyhedron poly = TruncatedIcosahedron();
  // Turn a pentagon towards the viewer, then tilt a little so the ball does not look flat.
  const Mat3 orient = Mat3::RotationZ(0.2f) * Mat3::RotationX(0.32f) * Mat3::RotationY(-0.28f) *
                      Mat3::RotationX(std::atan(1.0f / kPhi));
  // The normals are turned once here instead of for each pixel. The innermost rotation, atan(1 /
  // phi) or about 31.7 degrees, is the angle between the pentagon normal (0, 1, phi) and the z
  // axis.
  std::array<Vec3, 32> normals{};
  for (std::size_t f = 0; f < 32; ++f) normals[f] = orient * poly.normals[f];
  const float seamHalf = std::max(0.8f, radius * 0.022f);
  const Color white = Hex(0xF7F7F2), black = Hex(0x1B1D22), seam = Hex(0x3A3C42);
  SphereLook look;
  look.outline = Hex(0x26282E);
  look.outlineWidth = std::max(1.2f, radius * 0.04f);
  ShadeSphere(canvas, centre, radius, look, [&](Vec3 n, Vec2 p) {
    const SoccerSample s = SampleSoccer(normals, poly, n);
    // Measures how the gap changes one pixel to the right and one down. Dividing by that slope
    // turns the gap into pixels: 0.05 changing by 0.025 per pixel is 2 pixels from the seam. This
    // keeps seams even in width where the surface curves away.
    const float gx = PairGap(normals, poly, SphereNormal(p + Vec2{1, 0}, centre, radius), s.face, s.second);
    const float gy = PairGap(normals, poly, SphereNormal(p + Vec2{0, 1}, centre, radius), s.face, s.second);
    const float grad = std::sqrt((gx - s.gap) * (gx - s.gap) + (gy - s.gap) * (gy - s.gap));
    const float pixels = s.gap / std::max(grad, 1e-6f);
    const Color body = s.face < 12 ? black : white;
    // At radius 60 seamHalf is 1.32, so the seam colour is full up to 0.82 pixels from the seam
    // and gone at 1.82, which smooths its edge.
    return Mix(body, seam, Clamp01(seamHalf + 0.5f - pixels));
  });
}

void DrawBasketball(Canvas& canvas, Vec2 centre, float radius) {
  const Mat3 orient = Mat3::RotationZ(-0.35f) * Mat3::RotationX(0.42f) * Mat3::RotationY(0.5f);
  struct Seam {
    Vec3 normal;
    float offset;
  };
  // Each seam is where a plane cuts the unit sphere. Offset 0 gives a great circle; 0.6 and -0.6
  // give two parallel circles of radius 0.8, since 0.36 + 0.64 = 1.
  const std::array<Seam, 4> seams{{{orient * Vec3{1, 0, 0}, 0.0f},
                                   {orient * Vec3{0, 0, 1}, 0.0f},
                                   {orient * Vec3{0, 1, 0}, 0.6f},
                                   {orient * Vec3{0, 1, 0}, -0.6f}}};
  const float seamHalf = std::max(0.9f, radius * 0.03f);
  const Color orange = Hex(0xEE7A1E), seamColour = Hex(0x2A1A10);
  SphereLook look;
  look.outline = Hex(0x4A2410);
  look.outlineWidth = std::max(1.2f, radius * 0.04f);
  look.specular = 0.35f;
  look.shininess = 18.0f;
  ShadeSphere(canvas, centre, radius, look, [&](Vec3 n, Vec2 p) {
    const Vec3 nx = SphereNormal(p + Vec2{1, 0}, centre, radius);
    const Vec3 ny = SphereNormal(p + Vec2{0, 1}, centre, radius);
    float nearest = 1e9f;
    for (const Seam& s : seams) {
      const float g = Dot(n, s.normal) - s.offset;
      const float gx = Dot(nx, s.normal) - s.offset - g, gy = Dot(ny, s.normal) - s.offset - g;
      // The same conversion to pixels as on the soccer ball; the lower limit guards the division.
      nearest = std::min(nearest, std::abs(g) / std::max(std::sqrt(gx * gx + gy * gy), 1e-6f));
    }
    // Pebbled leather.
    const float pebble =
        0.94f + 0.1f * HashNoise(static_cast<int>(p.x * 0.7f), static_cast<int>(p.y * 0.7f), 71);
    return Mix(Shade(orange, pebble), seamColour, Clamp01(seamHalf + 0.5f - nearest));
  });
}

void DrawFootball(Canvas& canvas, Vec2 centre, float radius) {
  const float angle = -0.55f;  // the long axis points to the upper right
  const Vec2 axisU{std::cos(angle), std::sin(angle)}, axisV{-std::sin(angle), std::cos(angle)};
  const float halfLength = radius, halfWidth = radius * 0.6f;
  const float round = halfWidth * 0.14f;
  // A lens: the intersection of two circles, its tips rounded by `round`.
  const float l = halfLength - round, w = halfWidth - round;
  // The circles, centred at (0, d) and (0, -d), must meet at (l, 0) and leave a half width of w,
  // so R = w + d and R * R = l * l + d * d. For radius 62, l is about 56.8 and w 32.0, giving d
  // about 34.4 and R about 66.4.
  const float d = (l * l - w * w) / (2.0f * w), R = w + d;
  const auto local = [=](Vec2 p) { return Vec2{Dot(p - centre, axisU), Dot(p - centre, axisV)}; };
  const auto shape = [=](Vec2 q) {
    return std::max(Length(q - Vec2{0, -d}) - R, Length(q - Vec2{0, d}) - R) - round;
  };
  const Color leather = Hex(0x8A4A22), white = Hex(0xF8F4EC), outline = Hex(0x3A1C0C);
  SphereLook look;
  look.specular = 0.4f;
  look.shininess = 22.0f;
  const float outlineWidth = std::max(1.2f, radius * 0.045f);
  const Bounds bounds = CircleBounds(centre, radius + 1.0f);
  // Clipping to the canvas keeps the loops inside it when a ball hangs over an edge.
  const int x0 = std::max(0, static_cast<int>(bounds.x0)),
            x1 = std::min(canvas.Width(), static_cast<int>(bounds.x1) + 1);
  const int y0 = std::max(0, static_cast<int>(bounds.y0)),
            y1 = std::min(canvas.Height(), static_cast<int>(bounds.y1) + 1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const Vec2 q = local(p);
      const float sd = shape(q);
      const float cov = Clamp01(0.5f - sd);
      if (cov <= 0.0f) continue;
      // Surface normal of a spindle: across the width from the local half width, along the axis a lean
      // towards the tips.
      const float uu = std::min(std::abs(q.x), l * 0.999f);
      // Half width of the outline at this place along the axis: halfWidth in the middle, falling
      // to `round` at l. The lower limit of 1 keeps the division below valid in tiny drawings.
      const float halfAt = std::max(std::sqrt(R * R - uu * uu) - d + round, 1.0f);
      const float nv = std::clamp(q.y / halfAt, -1.0f, 1.0f);
      // Multiplying by the absolute value squares the position but keeps its sign: the lean is
      // 0.15 halfway along and 0.6 at the tip.
      const float nu = 0.6f * (q.x / halfLength) * std::abs(q.x / halfLength);
      const float nz = std::sqrt(std::max(0.0f, 1.0f - nv * nv));
      const Vec2 flat = axisU * nu + axisV * nv;
      const Vec3 n = Normalize({flat.x, flat.y, nz});
      // Stripes near the tips, bent with the surface.
      Color albedo = leather;
      for (float side : {-1.0f, 1.0f}) {
        const float u0 = side * halfLength * 0.58f;
        // The shift grows with the square of q.y, so the ends of a stripe curve towards the middle
        // of the ball.
        const float bend = side * halfLength * 0.08f * (q.y / halfWidth) * (q.y / halfWidth);
        const float band = std::abs(q.x - u0 + bend) - halfLength * 0.055f;
        // The second factor fades a stripe out near the rim, so white does not run into the
        // outline.
        albedo = Mix(albedo, white, Clamp01(0.5f - band) * Clamp01(0.5f - (sd + outlineWidth * 1.5f)));
      }
      // Laces: a seam along the axis and stitches across it.
      const float laceLine =
          SdSegment(q, {-halfLength * 0.32f, 0}, {halfLength * 0.32f, 0}, halfWidth * 0.05f);
      float stitches = 1e9f;
      for (int k = 0; k < 7; ++k) {
        const float u = -halfLength * 0.27f + static_cast<float>(k) * halfLength * 0.09f;
        stitches = std::min(stitches,
                            SdSegment(q, {u, -halfWidth * 0.2f}, {u, halfWidth * 0.2f}, halfWidth * 0.055f));
      }
      albedo = Mix(albedo, white, Clamp01(0.5f - std::min(laceLine, stitches)));
      Color c = Light(albedo, n, look);
      c = Mix(c, outline, Clamp01(sd + outlineWidth + 0.5f));
      canvas.Blend(x, y, c, cov);
    }
  }
}

// Paint order sets the layers: the fuse starts inside the cap, which is painted over its end, and
// the body then covers the lower part of the cap.
void DrawBomb(Canvas& canvas, Vec2 centre, float radius) {
  const float r = radius * 0.66f;  // body radius; the fuse and spark use the rest of the square
  const Vec2 up{std::sin(0.6f), -std::cos(0.6f)};
  // The metal cap on top of the body.
  const Vec2 capCentre = centre + up * (r * 0.97f);
  const Vec2 capHalf{r * 0.27f, r * 0.17f};
  const Color outline = Hex(0x0C0E12);
  const float outlineWidth = std::max(1.2f, radius * 0.045f);
  // Fuse: a curved cord from the cap to the spark.
  const Vec2 fuseStart = centre + up * (r * 1.08f);
  // At radius 60, r is 39.6 and the glow reaches 1.12 r + 0.42 r, about 61 pixels, above the
  // centre. That still fits the 64 pixels available in a 128-pixel image.
  const Vec2 sparkAt = centre + Vec2{r * 1.1f, -r * 1.12f};
  const std::array<Vec2, 4> fuseControl{fuseStart, fuseStart + Vec2{r * 0.1f, -r * 0.32f},
                                        sparkAt + Vec2{-r * 0.18f, -r * 0.2f}, sparkAt};
  const std::vector<Vec2> fuse = SmoothOpenCurve(fuseControl, 8);
  const float fuseWidth = std::max(2.0f, r * 0.13f);
  StrokePolyline(canvas, fuse, fuseWidth + 2.0f * outlineWidth, outline);
  StrokePolyline(canvas, fuse, fuseWidth, LinearGradient{fuseStart, sparkAt, Hex(0xC89B5C), Hex(0xE8C07A)});
  // Twist marks on the cord.
  for (std::size_t i = 2; i + 1 < fuse.size(); i += 4) {
    const Vec2 a = fuse[i], b = fuse[i + 1];
    const Vec2 dir = b - a;
    const float len = std::max(Length(dir), 1e-3f);
    const Vec2 nrm{-dir.y / len, dir.x / len};
    StrokeSegment(canvas, a - nrm * (fuseWidth * 0.4f), a + nrm * (fuseWidth * 0.4f) + dir * 0.6f,
                  std::max(0.8f, fuseWidth * 0.22f), Hex(0x8A6232));
  }
  // Cap.
  FillRoundBox(canvas, capCentre, capHalf + Vec2{outlineWidth, outlineWidth}, r * 0.06f + outlineWidth,
               outline, 0.6f);
  FillRoundBox(canvas, capCentre, capHalf, r * 0.06f,
               LinearGradient{capCentre - Vec2{capHalf.x, 0}, capCentre + Vec2{capHalf.x, 0}, Hex(0xC9D1DA),
                              Hex(0x5E6774)},
               0.6f);
  // Body.
  SphereLook look;
  look.ambient = 0.55f;
  look.diffuse = 0.6f;
  look.specular = 0.9f;
  look.shininess = 36.0f;
  look.outline = outline;
  look.outlineWidth = outlineWidth;
  ShadeSphere(canvas, centre, r, look, [](Vec3, Vec2) { return Hex(0x2C3140); });
  // A soft window reflection.
  FillEllipse(canvas, centre + Vec2{-r * 0.38f, -r * 0.42f}, r * 0.22f, r * 0.12f, -0.75f,
              Color{1, 1, 1, 0.55f}, std::max(1.0f, r * 0.08f));
  // Spark: glow, rays and a hot core.
  FillCircle(canvas, sparkAt, r * 0.42f,
             RadialGradient{sparkAt, r * 0.42f, Hex(0xFFB02E, 0.75f), Hex(0xFF6A00, 0.0f)}, 1.0f);
  const std::vector<Vec2> rays = StarPoints(sparkAt, r * 0.36f, r * 0.11f, 8, 0.2f);
  FillPolygon(canvas, rays, RadialGradient{sparkAt, r * 0.36f, Hex(0xFFF6C0), Hex(0xFF8A00)});
  FillCircle(canvas, sparkAt, r * 0.12f, Hex(0xFFFFF2), std::max(1.0f, r * 0.05f));
  for (int i = 0; i < 5; ++i) {
    // Five sparks 1.25 radians apart go almost once round, at 0.40 r and 0.47 r in turn.
    const float a = 0.4f + static_cast<float>(i) * 1.25f;
    const Vec2 at =
        sparkAt + Vec2{std::cos(a), std::sin(a)} * (r * (0.4f + 0.07f * static_cast<float>(i % 2)));
    FillCircle(canvas, at, std::max(0.8f, r * 0.04f), Hex(0xFFE27A));
  }
}

void GenerateBallImages(AssetSet& into) {
  constexpr int kSize = 128;
  const Vec2 c{kSize * 0.5f, kSize * 0.5f};
  Canvas canvas(kSize, kSize);
  const auto make = [&](const char* name, void (*draw)(Canvas&, Vec2, float), float radius) {
    // One canvas serves the four drawings, so the previous ball has to be cleared before the next
    // is drawn.
    canvas.Clear();
    draw(canvas, c, radius);
    into.images[name] = canvas.ToImage();
  };
  make("ball_soccer", DrawSoccerBall, 60.0f);
  make("ball_football", DrawFootball, 62.0f);
  make("ball_basketball", DrawBasketball, 60.0f);
  make("ball_bomb", DrawBomb, 60.0f);
}

}  // namespace juggle::assets
