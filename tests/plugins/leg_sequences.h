#pragma once
// Synthetic camera sequences of a player's legs and shoes, with the shoe boxes known exactly, for the webcam
// detector's tests and its quality figures (bench/detector_quality).
//
// Each sequence is a detection picture (224 x 400, 8-bit RGB, top row first) per camera frame at 30 frames
// a second: a floor (plain, wood, carpet or tiles) under a light that may be dim, flicker and drift with the
// camera's exposure; then a player who walks in from the side, stands, and juggles (the feet lift in turn,
// the trousers reach up out of the picture and follow the feet). Shoes and trousers may be far apart in
// colour or the same (then a sole line and the shoe's shape tell them apart), trousers may be striped, the
// player's soft shadow moves over the floor, the camera shakes by a few pixels, lifted feet are smeared by
// motion blur, and every picture has sensor noise. Some sequences have a foot out of view, a foot too close
// to the camera, or feet that keep still for seconds.
//
// The truth of a frame is the box of each shoe's visible pixels at the middle of the exposure, whether the
// game's filter could take it at all (a shoe mostly outside the picture, or too close, is not counted for
// recall), and whether a foot is truly too close or too high.
//
// FactorSet draws every factor of such a world independently per sequence (more floors, lights, cameras
// with JPEG compression, shadows of people passing a lamp, clothes and scenes; see there), for figures that
// predict a room nobody tuned on.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace juggle::testing {

// Rug: a patterned rug of high-contrast geometry; Glossy: a plain floor that mirrors the shoes faintly.
enum class FloorKind : std::uint8_t { Plain, Wood, Carpet, Tiles, Rug, Glossy };
enum class Scenario : std::uint8_t { Juggle, StandStill, FootOutOfView, FootTooClose };
// What covers the legs: trousers to the shoes, shorts over bare legs, or a skirt over bare legs.
enum class Legs : std::uint8_t { Trousers, Shorts, Skirt };
// Something else that crosses the floor: nothing, a small animal, a rolling ball.
enum class Crosser : std::uint8_t { None, Pet, Ball };

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..255 under the reference light
};

struct SequenceSpec {
  std::string name;
  FloorKind floor = FloorKind::Plain;
  Rgb floorColour{150, 140, 125};
  Rgb shoe{230, 230, 230};
  Rgb sole{250, 250, 250};
  Rgb trouser{50, 70, 120};
  Rgb trouser2{50, 70, 120};  // stripes' second colour (the same: plain trousers)
  float light = 1;            // overall light; 0.15 is a dim room
  float flicker = 0.01f;      // frame-to-frame light change (fraction)
  float drift = 0.05f;        // slow exposure drift (fraction)
  float noise = 2;            // sensor noise, standard deviation in levels
  float shake = 0;            // camera shake, pixels
  float shadow = 0.25f;       // depth of the player's soft shadow on the floor (0: none)
  float lift = 90;            // how high a kick lifts the foot, pixels
  float period = 1.2f;        // seconds per kick of one foot
  float shoeWidth = 64;       // pixels
  float trouserWidth = 56;    // at the hem
  float stance = 48;          // half the distance between the feet, pixels
  bool motionBlur = true;
  Scenario scenario = Scenario::Juggle;
  int emptyFrames = 12;  // empty floor before the player comes in
  int frames = 240;
  std::uint32_t seed = 1;
  // Clothes beyond plain trousers.
  Legs legs = Legs::Trousers;
  Rgb skin{200, 150, 120};
  float legTop = -20;  // where the legs start; below 0 they reach up out of the picture (a tilted camera)
  bool socks = false;  // a sock shows between the bare leg and the shoe
  Rgb sock{240, 240, 240};
  bool shoeless = false;  // socks and no shoes: the foot is the sock
  bool twoTone = false;   // the shoe's front half in a second colour
  Rgb shoe2{40, 40, 40};
  Crosser crosser = Crosser::None;
  Rgb crosserColour{120, 90, 60};
  Rgb rugColour{40, 40, 60};  // the rug's second colour
  // Camera and light beyond the above.
  float vignette = 0;   // darkening at the corners (0..0.6)
  bool lowRes = false;  // a camera of half the resolution, scaled up
  int blur = 0;         // extra passes of lens softness
  float pump = 0;       // auto-exposure: change of the exposure when the player steps in (fraction)
  float wbShift = 0;    // white balance: change of the red-blue balance when the player steps in
  Rgb tint{1, 1, 1};    // colour of the light, channel gains
  // A compressing camera (motion JPEG): the quality (1..100) of each picture, drawn around this one per
  // frame (0: no compression).
  int jpegQuality = 0;
  int jpegJitter = 0;  // the per-frame quality varies by up to this much either way (kept in 20..90)
  // A shadow that is not the player's: someone walks past a lamp, and a soft, slanted band of shade
  // sweeps across the whole picture (floor and player alike) once, from passStart seconds.
  float passShadow = 0;    // its depth (share of the light taken away; 0: none)
  float passWidth = 90;    // pixels
  float passSpeed = 150;   // pixels a second; negative: from right to left
  float passSlant = 0.3f;  // horizontal shift per pixel down
  float passStart = 1.5f;  // seconds
  // The factors the sequence was drawn with, as (factor, value) pairs, for the per-factor figures.
  std::vector<std::pair<std::string, std::string>> tags;
};

struct ShoeTruth {
  float x = 0, y = 0, w = 0, h = 0;  // box of the visible shoe pixels
  bool visible = false;              // any pixel of the shoe is in the picture
  bool counted = false;              // the game's filter could take it: counted for recall
  bool tooClose = false;
  bool nearlyTooClose = false;  // within a few pixels of the game's size limits: any warning is fair
  bool tooHigh = false;
};

// What a pixel of a frame shows, at the middle of the exposure (SequenceFrame::labels).
enum class PixelTruth : std::uint8_t { Floor, Shoe, Leg, Crosser };

struct SequenceFrame {
  std::vector<std::uint8_t> rgb;  // kWidth * kHeight * 3
  // Per pixel, what it shows (PixelTruth), when the sequence was asked for labels (LegSequence::SetLabels);
  // empty otherwise. A shoe is the shoe or the sock that is the foot; a leg is the trousers, skirt, skin or
  // the sock above the shoe.
  std::vector<std::uint8_t> labels;
  std::array<ShoeTruth, 2> shoes;
  double time = 0;  // seconds since the first frame
  bool playerIn = false;
  bool TooClose() const { return shoes[0].tooClose || shoes[1].tooClose; }
  bool NearlyTooClose() const { return shoes[0].nearlyTooClose || shoes[1].nearlyTooClose; }
  bool TooHigh() const { return shoes[0].tooHigh || shoes[1].tooHigh; }
};

class LegSequence {
 public:
  static constexpr int kWidth = 224, kHeight = 400;
  static constexpr double kFps = 30;

  explicit LegSequence(const SequenceSpec& spec) : m_Spec(spec), m_Rng(spec.seed) {
    std::uniform_real_distribution<float> u(-1, 1);
    m_Jitter = {u(m_Rng), u(m_Rng), u(m_Rng), u(m_Rng), u(m_Rng), u(m_Rng)};
    MakeFloor();
  }

  const SequenceSpec& spec() const { return m_Spec; }
  int frames() const { return m_Spec.frames; }
  // Whether Render also fills each frame's per-pixel truth (SequenceFrame::labels). It changes nothing that
  // is drawn.
  void SetLabels(bool on) { m_Labels = on; }

  // Renders frame i (frames must be asked for in order for the noise to match a rerun; any order works).
  void Render(int i, SequenceFrame& out) {
    const SequenceSpec& s = m_Spec;
    out.rgb.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
    const double t = i / kFps;
    out.time = t;
    std::normal_distribution<float> gauss(0, 1);
    std::uniform_real_distribution<float> uni(-1, 1);
    // Light: slow exposure drift, flicker from frame to frame, a slight colour change with the drift.
    const float drift = 1 + s.drift * static_cast<float>(std::sin(2 * M_PI * t / 7.0 + m_Jitter[0] * 3));
    const float flicker = 1 + s.flicker * uni(m_Rng);
    // The camera's automatic exposure and white balance react to the player stepping in.
    const float in = Smooth(static_cast<float>(std::clamp((t - s.emptyFrames / kFps) / 0.5, 0.0, 1.0)));
    const float light = s.light * drift * flicker * (1 + s.pump * in);
    const float warm =
        (1 + 0.3f * s.drift * static_cast<float>(std::sin(2 * M_PI * t / 11.0))) * (1 + s.wbShift * in);
    // Camera shake: a smooth wobble of a few pixels.
    const float sx =
        s.shake * static_cast<float>(std::sin(2 * M_PI * t * 1.7) * 0.7 + std::sin(t * 23.0) * 0.3);
    const float sy =
        s.shake * static_cast<float>(std::cos(2 * M_PI * t * 1.3) * 0.7 + std::sin(t * 19.0) * 0.3);

    // The legs over the exposure (motion blur: several instants of a 1/60 s exposure).
    const int samples = s.motionBlur ? 4 : 1;
    std::array<Pose, 4> poses;
    for (int k = 0; k < samples; ++k) {
      const double tk = t + (samples == 1 ? 0.0 : (k / (samples - 1.0) - 0.5) / 60.0);
      poses[static_cast<std::size_t>(k)] = PoseAt(tk);
    }
    const Pose mid = PoseAt(t);
    out.playerIn = mid.present;

    // Truth: the visible shoe pixels at the middle of the exposure.
    for (int f = 0; f < 2; ++f) out.shoes[static_cast<std::size_t>(f)] = Truth(mid, f);

    // The player's soft shadow: below and behind the feet, following them.
    const float shadowX = mid.present ? (mid.feet[0].x + mid.feet[1].x) * 0.5f + 25 : -1000;
    const float shadowY = mid.present ? std::max(mid.feet[0].ground, mid.feet[1].ground) - 30 : -1000;
    const float shadowRx = 95 + 20 * static_cast<float>(std::sin(t * 0.9)), shadowRy = 70;

    std::vector<float>& acc = m_Acc;
    acc.assign(static_cast<std::size_t>(kWidth) * kHeight * 3, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // The floor, shifted by the shake (bilinear).
        float c[3];
        FloorAt(x + sx, y + sy, c);
        if (s.shadow > 0 && mid.present) {
          const float dx = (x - shadowX) / shadowRx, dy = (y - shadowY) / shadowRy;
          const float k = 1 - s.shadow * std::exp(-(dx * dx + dy * dy) * 1.4f);
          c[0] *= k, c[1] *= k, c[2] *= k;
        }
        if (s.floor == FloorKind::Glossy && mid.present)
          Reflection(mid, static_cast<float>(x), static_cast<float>(y), c);
        Cross(t, static_cast<float>(x), static_cast<float>(y), c);
        float px[3] = {0, 0, 0};
        for (int k = 0; k < samples; ++k) {
          float l[3] = {c[0], c[1], c[2]};
          Player(poses[static_cast<std::size_t>(k)], x + sx * 0.0f, static_cast<float>(y), l);
          px[0] += l[0], px[1] += l[1], px[2] += l[2];
        }
        float v = 1;
        if (s.vignette > 0) {
          const float dx = (x - kWidth * 0.5f) / (kWidth * 0.5f),
                      dy = (y - kHeight * 0.5f) / (kHeight * 0.5f);
          v = 1 - s.vignette * 0.5f * (dx * dx + dy * dy);
        }
        if (s.passShadow > 0) v *= PassingShade(t, static_cast<float>(x), static_cast<float>(y));
        float* a = &acc[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        a[0] = px[0] / samples * light * warm * s.tint.r * v;
        a[1] = px[1] / samples * light * s.tint.g * v;
        a[2] = px[2] / samples * light / warm * s.tint.b * v;
      }
    if (m_Labels) {
      out.labels.resize(static_cast<std::size_t>(kWidth) * kHeight);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          float c[3] = {0, 0, 0};
          PixelTruth what = Player(mid, static_cast<float>(x), static_cast<float>(y), c);
          if (what == PixelTruth::Floor && Cross(t, static_cast<float>(x), static_cast<float>(y), c))
            what = PixelTruth::Crosser;
          out.labels[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(what);
        }
    } else {
      out.labels.clear();
    }
    // Lens softness ([1 2 1] / 4 both ways), then noise and 8 bits.
    for (int pass = 0; pass <= s.blur; ++pass) Soften(acc);
    const float noise = s.noise;
    if (s.lowRes) {
      // A sensor of half the size: each 2 x 2 block is one pixel with its own noise, then scaled up.
      for (int y = 0; y + 1 < kHeight; y += 2)
        for (int x = 0; x + 1 < kWidth; x += 2)
          for (int ch = 0; ch < 3; ++ch) {
            const auto at = [&](int xx, int yy) -> float& {
              return acc[(static_cast<std::size_t>(yy) * kWidth + xx) * 3 + ch];
            };
            const float m =
                (at(x, y) + at(x + 1, y) + at(x, y + 1) + at(x + 1, y + 1)) * 0.25f + noise * gauss(m_Rng);
            at(x, y) = at(x + 1, y) = at(x, y + 1) = at(x + 1, y + 1) = m;
          }
      Soften(acc);
      for (std::size_t p = 0; p < acc.size(); ++p)
        out.rgb[p] = static_cast<std::uint8_t>(std::clamp(std::lround(acc[p]), 0L, 255L));
    } else {
      for (std::size_t p = 0; p < acc.size(); ++p) {
        const float val = acc[p] + noise * gauss(m_Rng);
        out.rgb[p] = static_cast<std::uint8_t>(std::clamp(std::lround(val), 0L, 255L));
      }
    }
    if (s.jpegQuality > 0) {
      int quality = s.jpegQuality;
      if (s.jpegJitter > 0) quality += static_cast<int>(std::lround(s.jpegJitter * uni(m_Rng)));
      Compress(out.rgb, std::clamp(quality, 20, 90));
    }
  }

  // Motion JPEG as a webcam sends it: YCbCr, chroma averaged over 2 x 2 pixels (4:2:0), every 8 x 8 block
  // of each plane through the DCT, quantised with the standard tables scaled to the quality, and back
  // (chroma scaled up between the sample centres, as a decoder does).
  void Compress(std::vector<std::uint8_t>& rgb, int quality) {
    static constexpr int kLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    static constexpr int kChroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                        24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    float qLuma[64], qChroma[64];
    for (int k = 0; k < 64; ++k) {
      qLuma[k] = static_cast<float>(std::clamp((kLuma[k] * scale + 50) / 100, 1, 255));
      qChroma[k] = static_cast<float>(std::clamp((kChroma[k] * scale + 50) / 100, 1, 255));
    }
    constexpr int W = kWidth, H = kHeight, CW = kWidth / 2, CH = kHeight / 2;
    m_Y.resize(static_cast<std::size_t>(W) * H);
    m_Cb.assign(static_cast<std::size_t>(CW) * CH, 0);
    m_Cr.assign(static_cast<std::size_t>(CW) * CH, 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * W + x) * 3];
        const float r = p[0], g = p[1], b = p[2];
        m_Y[static_cast<std::size_t>(y) * W + x] = 0.299f * r + 0.587f * g + 0.114f * b;
        const std::size_t c = static_cast<std::size_t>(y / 2) * CW + x / 2;
        m_Cb[c] += 0.25f * (128 - 0.168736f * r - 0.331264f * g + 0.5f * b);
        m_Cr[c] += 0.25f * (128 + 0.5f * r - 0.418688f * g - 0.081312f * b);
      }
    Blocks(m_Y, W, H, qLuma);
    Blocks(m_Cb, CW, CH, qChroma);
    Blocks(m_Cr, CW, CH, qChroma);
    const auto chroma = [&](const std::vector<float>& plane, float fx, float fy) {
      const float cx = std::clamp(fx, 0.f, CW - 1.f), cy = std::clamp(fy, 0.f, CH - 1.f);
      const int x0 = std::min(static_cast<int>(cx), CW - 2), y0 = std::min(static_cast<int>(cy), CH - 2);
      const float tx = cx - x0, ty = cy - y0;
      const auto at = [&](int xx, int yy) { return plane[static_cast<std::size_t>(yy) * CW + xx]; };
      return (at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx) * (1 - ty) +
             (at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx) * ty;
    };
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const float fx = (x - 0.5f) * 0.5f, fy = (y - 0.5f) * 0.5f;
        const float lum = m_Y[static_cast<std::size_t>(y) * W + x];
        const float cb = chroma(m_Cb, fx, fy) - 128, cr = chroma(m_Cr, fx, fy) - 128;
        const float out[3] = {lum + 1.402f * cr, lum - 0.344136f * cb - 0.714136f * cr, lum + 1.772f * cb};
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * W + x) * 3];
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<std::uint8_t>(std::clamp(std::lround(out[k]), 0L, 255L));
      }
  }

  // Each 8 x 8 block of a plane (sides a multiple of 8) through the DCT, quantised, and back.
  static void Blocks(std::vector<float>& plane, int w, int h, const float* q) {
    static const std::array<float, 64> kCos = [] {
      std::array<float, 64> c{};
      for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x)
          c[static_cast<std::size_t>(u * 8 + x)] =
              static_cast<float>((u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * M_PI / 16));
      return c;
    }();
    float block[64], tmp[64];
    for (int by = 0; by < h; by += 8)
      for (int bx = 0; bx < w; bx += 8) {
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            block[y * 8 + x] = plane[static_cast<std::size_t>(by + y) * w + bx + x] - 128;
        // Forward: rows, then columns.
        for (int y = 0; y < 8; ++y)
          for (int u = 0; u < 8; ++u) {
            float a = 0;
            for (int x = 0; x < 8; ++x) a += kCos[static_cast<std::size_t>(u * 8 + x)] * block[y * 8 + x];
            tmp[y * 8 + u] = a;
          }
        for (int v = 0; v < 8; ++v)
          for (int u = 0; u < 8; ++u) {
            float a = 0;
            for (int y = 0; y < 8; ++y) a += kCos[static_cast<std::size_t>(v * 8 + y)] * tmp[y * 8 + u];
            const float qk = q[v * 8 + u];
            block[v * 8 + u] = std::round(a / qk) * qk;
          }
        // Inverse: columns, then rows.
        for (int y = 0; y < 8; ++y)
          for (int u = 0; u < 8; ++u) {
            float a = 0;
            for (int v = 0; v < 8; ++v) a += kCos[static_cast<std::size_t>(v * 8 + y)] * block[v * 8 + u];
            tmp[y * 8 + u] = a;
          }
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) {
            float a = 0;
            for (int u = 0; u < 8; ++u) a += kCos[static_cast<std::size_t>(u * 8 + x)] * tmp[y * 8 + u];
            plane[static_cast<std::size_t>(by + y) * w + bx + x] = a + 128;
          }
      }
  }

  // The light left by the passing shadow at (x, y) at time t (1: none).
  float PassingShade(double t, float x, float y) const {
    const SequenceSpec& s = m_Spec;
    if (t < s.passStart) return 1;
    const float travel = static_cast<float>(t - s.passStart) * std::abs(s.passSpeed);
    const float slant = std::abs(s.passSlant) * kHeight * 0.5f;
    if (travel > kWidth + 2 * s.passWidth + 2 * slant) return 1;
    const float centre =
        s.passSpeed >= 0 ? -s.passWidth - slant + travel : kWidth + s.passWidth + slant - travel;
    const float d = std::abs(x + s.passSlant * (y - kHeight * 0.5f) - centre);
    // A soft edge (the penumbra) of about a third of the width on each side.
    const float a = std::clamp((s.passWidth * 0.5f - d) / (s.passWidth * 0.35f) + 0.5f, 0.f, 1.f);
    return 1 - s.passShadow * Smooth(a);
  }

 private:
  struct Foot {
    float x = 0;       // centre of the shoe
    float ground = 0;  // bottom of the shoe
    float scale = 1;   // nearer the camera when lifted
    float ankleX = 0;  // the trousers' hem centre
  };
  struct Pose {
    bool present = false;
    std::array<Foot, 2> feet;
    std::array<float, 2> hipX{};  // where each trouser leg leaves the top of the picture
  };

  static float Smooth(float a) { return a * a * (3 - 2 * a); }

  Pose PoseAt(double t) const {
    const SequenceSpec& s = m_Spec;
    Pose p;
    const double tIn = t - s.emptyFrames / kFps;
    if (tIn < 0) return p;
    p.present = true;
    // Walking in from the right over 0.6 s.
    const float enter = Smooth(static_cast<float>(std::min(1.0, tIn / 0.6)));
    const float walkOffset = (1 - enter) * 180;
    float centre = kWidth * 0.5f + 8 * m_Jitter[1];
    if (s.scenario == Scenario::FootOutOfView) {
      // The player drifts to the left until the left foot leaves the view, then comes back.
      const float u = static_cast<float>(std::sin(2 * M_PI * tIn / 6.0));
      centre = kWidth * 0.5f - 70 - 30 * u;
    }
    const float stance = s.stance + 5 * std::max(0.f, m_Jitter[2]);
    const float ground = kHeight * 0.86f + 10 * m_Jitter[3];
    // Stands for 1.5 s, then juggles; StandStill stands for the whole sequence but for a shift of weight.
    const double juggleFrom = 1.5;
    for (int f = 0; f < 2; ++f) {
      Foot& foot = p.feet[static_cast<std::size_t>(f)];
      foot.x = centre + (f == 0 ? -stance : stance) + walkOffset;
      foot.ground = ground;
      float lift = 0;
      if (s.scenario != Scenario::StandStill && tIn > juggleFrom) {
        // Each foot lifts in turn: half a period up and down, half a period on the floor.
        const double phase = std::fmod((tIn - juggleFrom) / s.period + (f == 0 ? 0.0 : 0.5), 1.0);
        if (phase < 0.5) lift = static_cast<float>(std::sin(phase * 2 * M_PI));
        // A pause of still feet in the middle of the sequence.
        const double still = s.frames / kFps * 0.55;
        if (tIn > still && tIn < still + 2.0) lift = 0;
      }
      foot.ground -= lift * s.lift;
      foot.x += lift * (f == 0 ? 10.f : -10.f);
      foot.scale = 1 + 0.15f * lift;
      if (s.scenario == Scenario::FootTooClose && f == 1) {
        // The right foot comes close to the camera for 2 s.
        const double a = (tIn - 2.5) / 2.0;
        if (a > 0 && a < 1) {
          const float near = Smooth(static_cast<float>(std::min(1.0, std::min(a, 1 - a) * 5)));
          foot.scale = 1 + 2.2f * near;
          foot.ground += 30 * near;
          foot.x -= 20 * near;
        }
      }
      const float sway = 6 * static_cast<float>(std::sin(2 * M_PI * t / 2.3 + f));
      foot.ankleX = foot.x + 2 * m_Jitter[4];
      p.hipX[static_cast<std::size_t>(f)] = foot.x * 0.7f + centre * 0.3f + walkOffset * 0.3f + sway;
    }
    return p;
  }

  float ShoeHalfWidth(const Foot& f) const { return m_Spec.shoeWidth * 0.5f * f.scale; }
  float ShoeHeight(const Foot& f) const { return m_Spec.shoeWidth * 1.0f * f.scale; }
  float HemY(const Foot& f) const { return f.ground - ShoeHeight(f) * 0.8f; }

  // Whether (x, y) is on the shoe of foot f (superellipse), and on its sole.
  bool OnShoe(const Foot& f, float x, float y, bool& sole) const {
    const float a = ShoeHalfWidth(f), b = ShoeHeight(f) * 0.5f;
    const float cy = f.ground - b;
    const float dx = std::abs(x - f.x) / a, dy = std::abs(y - cy) / b;
    if (dx > 1 || dy > 1) return false;
    if (std::pow(dx, 2.6f) + std::pow(dy, 2.6f) > 1) return false;
    sole = y > f.ground - ShoeHeight(f) * 0.16f;
    return true;
  }
  // Whether (x, y) is on the trouser leg of foot f, and where across it (-1..1).
  bool OnTrouser(const Pose& p, int f, float x, float y, float& across) const {
    const Foot& foot = p.feet[static_cast<std::size_t>(f)];
    const float hem = HemY(foot);
    if (y > hem) return false;
    const float top = m_Spec.legTop;
    if (y < top) return false;
    const float u = (y - top) / (hem - top);
    const float cx =
        p.hipX[static_cast<std::size_t>(f)] + (foot.ankleX - p.hipX[static_cast<std::size_t>(f)]) * u;
    // Wider at the top, the hem's width at the bottom, a little wider when the foot is near.
    const float half =
        (m_Spec.trouserWidth * foot.scale * (0.9f + 0.1f * foot.scale) * (1.4f - 0.4f * u)) * 0.5f;
    across = (x - cx) / half;
    return std::abs(across) <= 1;
  }

  // Draws the player over c and says what (x, y) shows.
  PixelTruth Player(const Pose& p, float x, float y, float c[3]) const {
    PixelTruth what = PixelTruth::Floor;
    if (!p.present) return what;
    const SequenceSpec& s = m_Spec;
    // Draw order: the farther foot first; both shoes under the trousers.
    for (int f = 0; f < 2; ++f) {
      bool sole = false;
      const Foot& foot = p.feet[static_cast<std::size_t>(f)];
      if (OnShoe(foot, x, y, sole)) {
        const Rgb& col = s.shoeless
                             ? (sole ? Rgb{s.sock.r * 0.85f, s.sock.g * 0.85f, s.sock.b * 0.85f} : s.sock)
                         : sole                                                ? s.sole
                         : (s.twoTone && (x - foot.x) * (f == 0 ? 1 : -1) > 0) ? s.shoe2
                                                                               : s.shoe;
        // A little shading: lighter at the toe, darker at the sides.
        const float side = std::abs(x - foot.x) / ShoeHalfWidth(foot);
        const float k = sole ? 1.f : (1.05f - 0.25f * side * side);
        c[0] = col.r * k, c[1] = col.g * k, c[2] = col.b * k;
        what = PixelTruth::Shoe;
      }
    }
    for (int f = 0; f < 2; ++f) {
      float across = 0;
      const Foot& foot = p.feet[static_cast<std::size_t>(f)];
      const float hem = HemY(foot);
      // Shorts end a third of the way down the leg, a skirt at two fifths and wider.
      const float clothEnd = s.legs == Legs::Trousers ? 1e9f
                             : s.legs == Legs::Shorts ? s.legTop + (hem - s.legTop) * 0.33f
                                                      : s.legTop + (hem - s.legTop) * 0.4f;
      if (s.legs == Legs::Skirt && y < clothEnd && y >= s.legTop && OnTrouser(p, f, x, y, across) == false &&
          std::abs(across) <= 1.9f) {
        across /= 1.9f;
      } else if (!OnTrouser(p, f, x, y, across)) {
        continue;
      }
      const float k = 0.7f + 0.3f * std::sqrt(std::max(0.f, 1 - across * across));
      const bool stripe = static_cast<int>(std::floor((x + y * 0.2f) / 7.f)) % 2 == 0;
      const Rgb* col = stripe ? &s.trouser2 : &s.trouser;
      if (y >= clothEnd)
        col = (s.socks || s.shoeless) && y > hem - ShoeHeight(foot) * 0.45f ? &s.sock : &s.skin;
      c[0] = col->r * k, c[1] = col->g * k, c[2] = col->b * k;
      what = PixelTruth::Leg;
    }
    return what;
  }

  // A glossy floor mirrors the shoes faintly below their soles.
  void Reflection(const Pose& p, float x, float y, float c[3]) const {
    for (int f = 0; f < 2; ++f) {
      const Foot& foot = p.feet[static_cast<std::size_t>(f)];
      bool sole = false;
      const float ground = std::max(foot.ground, p.feet[static_cast<std::size_t>(f)].ground);
      if (y <= ground || !OnShoe(foot, x, 2 * ground - y, sole)) continue;
      const Rgb& col = m_Spec.shoeless ? m_Spec.sock : sole ? m_Spec.sole : m_Spec.shoe;
      const float a = 0.3f * std::max(0.f, 1 - (y - ground) / 40.f);
      c[0] += (col.r - c[0]) * a, c[1] += (col.g - c[1]) * a, c[2] += (col.b - c[2]) * a;
    }
  }

  // A small animal walking, or a ball rolling, across the floor for a few seconds; true where it is.
  bool Cross(double t, float x, float y, float c[3]) const {
    const SequenceSpec& s = m_Spec;
    if (s.crosser == Crosser::None) return false;
    const double start = s.emptyFrames / kFps + 1.0 + std::abs(m_Jitter[5]);
    const double u = (t - start) / 3.0;
    if (u < 0 || u > 1) return false;
    const float cx = -40 + static_cast<float>(u) * (kWidth + 80);
    const float cy = kHeight * (0.7f + 0.1f * m_Jitter[4]);
    if (s.crosser == Crosser::Pet) {
      const float dx = (x - cx) / 24, dy = (y - cy) / 13;
      const float hx = (x - cx - 24) / 9, hy = (y - cy + 8) / 8;  // the head
      if (dx * dx + dy * dy > 1 && hx * hx + hy * hy > 1) return false;
      c[0] = s.crosserColour.r, c[1] = s.crosserColour.g, c[2] = s.crosserColour.b;
    } else {
      const float dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy > 15 * 15) return false;
      const float angle = std::atan2(dy, dx) + static_cast<float>(u) * 20;
      const bool patch = std::sin(angle * 3) > 0.4f && dx * dx + dy * dy > 25;
      const float v = patch ? 30.f : 235.f;
      c[0] = c[1] = c[2] = v;
    }
    return true;
  }

  ShoeTruth Truth(const Pose& p, int f) const {
    ShoeTruth t;
    if (!p.present) return t;
    const Foot& foot = p.feet[static_cast<std::size_t>(f)];
    const float a = ShoeHalfWidth(foot), h = ShoeHeight(foot);
    // The whole shoe's visible box (trousers cover its top) and the part inside the picture.
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    int fx0 = 1 << 20, fx1 = -(1 << 20);
    long inside = 0, all = 0;
    for (int y = static_cast<int>(foot.ground - h) - 1; y <= static_cast<int>(foot.ground) + 1; ++y)
      for (int x = static_cast<int>(foot.x - a) - 1; x <= static_cast<int>(foot.x + a) + 1; ++x) {
        bool sole = false;
        const float px = x + 0.5f, py = y + 0.5f;
        if (!OnShoe(foot, px, py, sole)) continue;
        float across = 0;
        if (OnTrouser(p, 0, px, py, across) || OnTrouser(p, 1, px, py, across)) continue;
        // The other shoe in front of this one counts as hiding it (they rarely touch).
        ++all;
        fx0 = std::min(fx0, x), fx1 = std::max(fx1, x);
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        ++inside;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    if (inside == 0) return t;
    t.visible = true;
    t.x = static_cast<float>(x0), t.y = static_cast<float>(y0);
    t.w = static_cast<float>(x1 - x0 + 1), t.h = static_cast<float>(y1 - y0 + 1);
    const float fullW = static_cast<float>(fx1 - fx0 + 1);
    t.tooClose = t.w > 150 || t.h > 200 || fullW > 150;
    t.nearlyTooClose = !t.tooClose && (t.w > 136 || t.h > 186 || fullW > 136);
    t.tooHigh = t.y <= 0;
    const bool mostlyIn = inside >= 0.8 * all;
    t.counted = mostlyIn && !t.tooClose && !t.nearlyTooClose && !t.tooHigh && t.w > 20 && t.h > 40;
    return t;
  }

  void MakeFloor() {
    const SequenceSpec& s = m_Spec;
    m_FloorW = kWidth + 2 * kMargin;
    m_FloorH = kHeight + 2 * kMargin;
    m_Floor.assign(static_cast<std::size_t>(m_FloorW) * m_FloorH * 3, 0);
    std::uniform_real_distribution<float> u(0, 1);
    // A fixed pattern of fine grain for carpet and wood.
    std::vector<float> grain(static_cast<std::size_t>(m_FloorW) * m_FloorH);
    for (float& g : grain) g = u(m_Rng) - 0.5f;
    std::vector<float> plankShade(64);
    for (float& p : plankShade) p = 0.85f + 0.3f * u(m_Rng);
    for (int y = 0; y < m_FloorH; ++y)
      for (int x = 0; x < m_FloorW; ++x) {
        const float fy = static_cast<float>(y), fx = static_cast<float>(x);
        // Light falls off towards the top of the picture (the far floor) and the sides.
        float k = 0.85f + 0.25f * fy / m_FloorH - 0.1f * std::abs(fx / m_FloorW - 0.5f);
        const float g = grain[static_cast<std::size_t>(y) * m_FloorW + x];
        switch (s.floor) {
          case FloorKind::Plain:
            k *= 1 + 0.02f * g;
            break;
          case FloorKind::Wood: {
            const int plank = static_cast<int>(fy / 26.f);
            k *= plankShade[static_cast<std::size_t>(plank % 64)];
            k *= 1 + 0.08f * static_cast<float>(std::sin(fx * 0.35f + std::sin(fy * 0.05f + plank) * 4)) +
                 0.05f * g;
            if (std::fmod(fy, 26.f) < 1.5f) k *= 0.6f;  // seams
            break;
          }
          case FloorKind::Carpet:
            k *= 1 + 0.22f * g + 0.06f * static_cast<float>(std::sin(fx * 0.9f) * std::sin(fy * 0.8f));
            break;
          case FloorKind::Tiles: {
            const bool grout = std::fmod(fx, 40.f) < 2.5f || std::fmod(fy, 40.f) < 2.5f;
            const bool alt = (static_cast<int>(fx / 40.f) + static_cast<int>(fy / 40.f)) % 2 == 0;
            k *= grout ? 0.55f : (alt ? 1.f : 0.9f) * (1 + 0.03f * g);
            break;
          }
          case FloorKind::Glossy:
            k *= 1 + 0.01f * g;
            break;
          case FloorKind::Rug:
            k *= 1 + 0.05f * g;
            break;
        }
        float* p = &m_Floor[(static_cast<std::size_t>(y) * m_FloorW + x) * 3];
        Rgb base = s.floorColour;
        if (s.floor == FloorKind::Rug) {
          // Diamonds and a border band in two contrasting colours.
          const float dx = std::fmod(std::abs(fx - m_FloorW * 0.5f), 36.f) - 18,
                      dy = std::fmod(fy, 52.f) - 26;
          const bool diamond = std::abs(dx) / 18 + std::abs(dy) / 26 < 0.6f;
          const bool band = std::fmod(fy + 13, 104.f) < 8;
          if (diamond != band) base = s.rugColour;
        }
        p[0] = base.r * k, p[1] = base.g * k, p[2] = base.b * k;
      }
  }

  void FloorAt(float x, float y, float c[3]) const {
    const float fx = std::clamp(x + kMargin, 0.f, m_FloorW - 1.001f);
    const float fy = std::clamp(y + kMargin, 0.f, m_FloorH - 1.001f);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = fx - x0, ty = fy - y0;
    const float* p00 = &m_Floor[(static_cast<std::size_t>(y0) * m_FloorW + x0) * 3];
    const float* p01 = p00 + 3;
    const float* p10 = p00 + static_cast<std::size_t>(m_FloorW) * 3;
    const float* p11 = p10 + 3;
    for (int i = 0; i < 3; ++i)
      c[i] = (p00[i] * (1 - tx) + p01[i] * tx) * (1 - ty) + (p10[i] * (1 - tx) + p11[i] * tx) * ty;
  }

  void Soften(std::vector<float>& img) {
    m_Tmp.resize(img.size());
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          const int xl = std::max(0, x - 1), xr = std::min(kWidth - 1, x + 1);
          const auto at = [&](int xx) { return img[(static_cast<std::size_t>(y) * kWidth + xx) * 3 + c]; };
          m_Tmp[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] = (at(xl) + 2 * at(x) + at(xr)) * 0.25f;
        }
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          const int yu = std::max(0, y - 1), yd = std::min(kHeight - 1, y + 1);
          const auto at = [&](int yy) { return m_Tmp[(static_cast<std::size_t>(yy) * kWidth + x) * 3 + c]; };
          img[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] = (at(yu) + 2 * at(y) + at(yd)) * 0.25f;
        }
  }

  static constexpr int kMargin = 8;
  SequenceSpec m_Spec;
  bool m_Labels = false;
  std::mt19937 m_Rng;
  std::array<float, 6> m_Jitter{};
  int m_FloorW = 0, m_FloorH = 0;
  std::vector<float> m_Floor, m_Acc, m_Tmp;
  std::vector<float> m_Y, m_Cb, m_Cr;  // the planes of a compressed picture
};

// The evaluation set: every floor, light from dim to bright, shoes and trousers far apart and alike,
// striped trousers, a moving shadow, shake, motion blur, a foot out of view, a foot too close, still feet.
inline std::vector<SequenceSpec> EvaluationSet() {
  std::vector<SequenceSpec> set;
  auto add = [&](SequenceSpec s) {
    s.seed = static_cast<std::uint32_t>(set.size() * 7919 + 13);
    set.push_back(std::move(s));
  };
  {
    SequenceSpec s;
    s.name = "plain-white-shoes-jeans";
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "wood-red-shoes-black-trousers";
    s.floor = FloorKind::Wood;
    s.floorColour = {170, 120, 80};
    s.shoe = {200, 40, 35};
    s.sole = {235, 235, 230};
    s.trouser = s.trouser2 = {30, 30, 34};
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "carpet-flicker-drift";
    s.floor = FloorKind::Carpet;
    s.floorColour = {120, 110, 140};
    s.shoe = {30, 30, 30};
    s.sole = {220, 220, 215};
    s.trouser = s.trouser2 = {120, 120, 125};
    s.flicker = 0.06f;
    s.drift = 0.2f;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "tiles-shake";
    s.floor = FloorKind::Tiles;
    s.floorColour = {200, 200, 195};
    s.shoe = {40, 70, 200};
    s.sole = {240, 240, 240};
    s.trouser = s.trouser2 = {150, 130, 95};
    s.shake = 3;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "dark-shoes-under-dark-trousers";
    s.floor = FloorKind::Wood;
    s.floorColour = {150, 110, 75};
    s.shoe = {32, 30, 34};
    s.sole = {225, 222, 215};
    s.trouser = s.trouser2 = {38, 36, 44};
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "grey-shoes-grey-floor";
    s.floorColour = {128, 128, 128};
    s.shoe = {175, 175, 178};
    s.sole = {60, 60, 60};
    s.trouser = s.trouser2 = {60, 62, 66};
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "striped-trousers-carpet";
    s.floor = FloorKind::Carpet;
    s.floorColour = {90, 120, 90};
    s.shoe = {235, 235, 235};
    s.sole = {120, 120, 120};
    s.trouser = {40, 40, 110};
    s.trouser2 = {190, 180, 150};
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "moving-shadow-tiles";
    s.floor = FloorKind::Tiles;
    s.floorColour = {190, 170, 150};
    s.shoe = {220, 200, 40};
    s.sole = {250, 250, 250};
    s.trouser = s.trouser2 = {45, 60, 100};
    s.shadow = 0.45f;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "fast-kicks-motion-blur";
    s.floor = FloorKind::Wood;
    s.floorColour = {185, 150, 110};
    s.shoe = {240, 240, 240};
    s.sole = {200, 60, 40};
    s.trouser = s.trouser2 = {20, 25, 45};
    s.period = 0.8f;
    s.lift = 120;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "feet-standing-still";
    s.floorColour = {160, 150, 140};
    s.shoe = {90, 40, 30};
    s.sole = {230, 225, 210};
    s.trouser = s.trouser2 = {100, 100, 40};
    s.scenario = Scenario::StandStill;
    s.drift = 0.12f;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "one-foot-out-of-view";
    s.floor = FloorKind::Tiles;
    s.floorColour = {160, 160, 170};
    s.shoe = {200, 50, 120};
    s.sole = {240, 240, 240};
    s.trouser = s.trouser2 = {40, 40, 40};
    s.scenario = Scenario::FootOutOfView;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "one-foot-too-close";
    s.floor = FloorKind::Wood;
    s.floorColour = {170, 130, 90};
    s.shoe = {230, 230, 230};
    s.sole = {90, 90, 90};
    s.trouser = s.trouser2 = {50, 70, 120};
    s.scenario = Scenario::FootTooClose;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "dim-room-dark-shoes";
    s.floor = FloorKind::Carpet;
    s.floorColour = {90, 80, 70};
    s.shoe = {40, 38, 42};
    s.sole = {150, 150, 145};
    s.trouser = s.trouser2 = {50, 50, 60};
    s.light = 0.18f;
    s.noise = 3;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "feet-together";
    s.floor = FloorKind::Carpet;
    s.floorColour = {150, 150, 160};
    s.shoe = {30, 90, 60};
    s.sole = {230, 230, 220};
    s.trouser = s.trouser2 = {110, 90, 70};
    s.stance = 33;
    s.trouserWidth = 50;
    add(s);
  }
  {
    SequenceSpec s;
    s.name = "bright-white-shoes-light-floor";
    s.floor = FloorKind::Tiles;
    s.floorColour = {215, 210, 200};
    s.shoe = {250, 250, 250};
    s.sole = {110, 110, 115};
    s.trouser = s.trouser2 = {30, 50, 90};
    s.light = 1.12f;
    s.noise = 1.5f;
    add(s);
  }
  return set;
}

// Sequences drawn at random (floors, colours, light, shadow, shake, scenario), to check that what works on
// the evaluation set is not made for it: tuning looks at the evaluation set, these are only measured.
inline std::vector<SequenceSpec> RandomSet(int count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0, 1);
  const auto colour = [&](float lo, float hi) {
    return Rgb{lo + (hi - lo) * u(rng), lo + (hi - lo) * u(rng), lo + (hi - lo) * u(rng)};
  };
  std::vector<SequenceSpec> set;
  for (int i = 0; i < count; ++i) {
    SequenceSpec s;
    s.name = "random-" + std::to_string(i + 1);
    s.floor = static_cast<FloorKind>(rng() % 4);
    s.floorColour = colour(60, 220);
    s.trouser = colour(15, 200);
    s.trouser2 = u(rng) < 0.25f ? colour(15, 230) : s.trouser;
    // Shoes: often far from the trousers, sometimes of their colour with a contrasting sole.
    if (u(rng) < 0.25f) {
      s.shoe = {s.trouser.r * 0.9f, s.trouser.g * 0.9f, s.trouser.b * 0.9f};
      s.sole = colour(190, 250);
    } else {
      s.shoe = colour(10, 250);
      s.sole = u(rng) < 0.5f ? colour(200, 250) : colour(30, 120);
    }
    s.light = 0.45f + 0.75f * u(rng);
    s.flicker = 0.05f * u(rng);
    s.drift = 0.2f * u(rng);
    s.noise = 1 + 3 * u(rng);
    s.shake = u(rng) < 0.4f ? 3 * u(rng) : 0;
    s.shadow = 0.45f * u(rng);
    s.lift = 60 + 70 * u(rng);
    s.period = 0.8f + 0.6f * u(rng);
    s.shoeWidth = 58 + 14 * u(rng);
    s.trouserWidth = s.shoeWidth * (0.75f + 0.35f * u(rng));
    const float pick = u(rng);
    s.scenario = pick < 0.6f    ? Scenario::Juggle
                 : pick < 0.75f ? Scenario::StandStill
                 : pick < 0.9f  ? Scenario::FootOutOfView
                                : Scenario::FootTooClose;
    s.emptyFrames = 6 + static_cast<int>(rng() % 14);
    s.seed = rng();
    set.push_back(std::move(s));
  }
  return set;
}

// The factors added to FactorSet's world later, drawn from a generator of their own so that the factors
// drawn before keep their values: a compressing camera (JPEG quality 20..90, varying per frame), a shadow
// that is not the player's sweeping across the picture, and three rooms that defeat a detector that judges
// colour by fixed levels: grey shoes on light grey tiles (a shoe that looks like a shadow), dark shoes on a
// dark floor in dim light, and black shoes under grey trousers (shoes that look like the trousers in shade).
// A hard case overrides the factors it needs and corrects their tags.
inline void MoreFactors(SequenceSpec& s, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0, 1);
  const auto tag = [&](const char* factor, std::string value) {
    s.tags.emplace_back(factor, std::move(value));
  };
  const auto retag = [&](const char* factor, std::string value) {
    for (auto& [f, v] : s.tags)
      if (f == factor) v = value;
  };
  const auto neutral = [&](float v) {
    return Rgb{v + 6 * (u(rng) - 0.5f), v + 6 * (u(rng) - 0.5f), v + 6 * (u(rng) - 0.5f)};
  };
  const bool jpeg = u(rng) < 0.7f;
  s.jpegQuality = jpeg ? 20 + static_cast<int>(70 * u(rng)) : 0;
  s.jpegJitter = 3 + static_cast<int>(rng() % 8);
  tag("jpeg", !jpeg                ? "none"
              : s.jpegQuality < 45 ? "quality 20-44"
              : s.jpegQuality < 70 ? "quality 45-69"
                                   : "quality 70-90");
  const bool pass = u(rng) < 0.3f;
  s.passShadow = pass ? 0.2f + 0.35f * u(rng) : 0;
  s.passWidth = 50 + 90 * u(rng);
  s.passSpeed = (80 + 140 * u(rng)) * (u(rng) < 0.5f ? -1.f : 1.f);
  s.passSlant = u(rng) - 0.5f;
  s.passStart = static_cast<float>(s.emptyFrames / LegSequence::kFps) + 0.3f + 2.5f * u(rng);
  tag("passing shadow", pass ? "yes" : "no");
  const float pick = u(rng);
  const float g = u(rng), k = u(rng);
  if (pick < 0.1f) {
    s.floor = FloorKind::Tiles;
    s.floorColour = neutral(165 + 50 * g);
    s.shoe = neutral(s.floorColour.g * (0.45f + 0.35f * k));
    s.shoeless = s.twoTone = false;
    retag("floor", "tiles");
    retag("feet", s.socks ? "socks and shoes" : "shoes");
    retag("two-tone shoes", "no");
    tag("hard case", "grey shoes, grey tiles");
  } else if (pick < 0.2f) {
    s.floorColour = {30 + 40 * u(rng), 30 + 40 * u(rng), 30 + 40 * u(rng)};
    s.shoe = neutral(10 + 25 * g);
    s.light = 0.25f + 0.2f * k;
    s.shoeless = false;
    retag("light", s.light < 0.35f ? "dim" : "medium");
    retag("feet", s.socks ? "socks and shoes" : "shoes");
    tag("hard case", "dark shoes, dark floor, dim");
  } else if (pick < 0.3f) {
    s.legs = Legs::Trousers;
    s.socks = s.shoeless = s.twoTone = false;
    s.trouser = s.trouser2 = neutral(70 + 70 * g);
    s.shoe = neutral(s.trouser.g * (0.25f + 0.3f * k));
    retag("legs", "trousers");
    retag("feet", "shoes");
    retag("two-tone shoes", "no");
    retag("trousers", "any colour");
    tag("hard case", "black shoes, grey trousers");
  } else {
    tag("hard case", "none");
  }
}

// Sequences with every factor drawn independently per sequence, each recorded in the sequence's tags: the
// floor (plain, wood, tiles, carpet, a patterned rug, a glossy floor), the light (dim to bright, warm to
// cool, flicker, exposure and white balance that react to the player stepping in, a moving shadow), the
// camera (half resolution scaled up, vignetting, noise, blur, shake, tilted so that the legs start inside the
// picture), the clothes (trousers of any colour, also the floor's or the shoes', shorts or a skirt over bare
// legs of many skin tones, socks with and without shoes, two-tone shoes) and the scene (juggling, standing
// still, a foot out of view, a foot too close, feet together, an animal or a ball crossing). Seeds from
// different bases give sets that share no sequence: tune on one, measure on the other.
inline std::vector<SequenceSpec> FactorSet(int count, std::uint32_t seed, int frames = 150) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0, 1);
  const auto colour = [&](float lo, float hi) {
    return Rgb{lo + (hi - lo) * u(rng), lo + (hi - lo) * u(rng), lo + (hi - lo) * u(rng)};
  };
  const auto scaled = [](Rgb c, float k) { return Rgb{c.r * k, c.g * k, c.b * k}; };
  const Rgb skins[] = {{236, 198, 170}, {222, 170, 135}, {190, 135, 100},
                       {150, 100, 70},  {105, 70, 50},   {70, 48, 36}};
  std::vector<SequenceSpec> set;
  std::mt19937 more(seed ^ 0x5bd1e995u);  // the later factors' own generator (see MoreFactors)
  for (int i = 0; i < count; ++i) {
    SequenceSpec s;
    s.name = "factors-" + std::to_string(seed) + "-" + std::to_string(i + 1);
    s.frames = frames;
    auto tag = [&](const char* factor, std::string value) { s.tags.emplace_back(factor, std::move(value)); };
    // Floor.
    static const char* kFloors[] = {"plain", "wood", "carpet", "tiles", "rug", "glossy"};
    const int floor = static_cast<int>(rng() % 6);
    s.floor = static_cast<FloorKind>(floor);
    s.floorColour = colour(40, 230);
    s.rugColour = u(rng) < 0.5f ? Rgb{255 - s.floorColour.r, 255 - s.floorColour.g, 255 - s.floorColour.b}
                                : colour(20, 240);
    tag("floor", kFloors[floor]);
    // Light.
    s.light = 0.15f + 1.05f * u(rng);
    tag("light", s.light < 0.35f ? "dim" : s.light < 0.8f ? "medium" : "bright");
    const float temperature = u(rng) * 2 - 1;  // -1 cool .. 1 warm
    s.tint = {1 + 0.15f * temperature, 1, 1 - 0.15f * temperature};
    tag("colour of light", temperature < -0.33f ? "cool" : temperature > 0.33f ? "warm" : "neutral");
    s.flicker = u(rng) < 0.3f ? 0.03f + 0.07f * u(rng) : 0.01f * u(rng);
    tag("flicker", s.flicker > 0.02f ? "yes" : "no");
    s.drift = 0.2f * u(rng);
    const bool autoCamera = u(rng) < 0.4f;
    s.pump = autoCamera ? (u(rng) - 0.5f) * 0.6f : 0;
    s.wbShift = autoCamera ? (u(rng) - 0.5f) * 0.3f : 0;
    tag("auto exposure", autoCamera ? "pumps" : "steady");
    s.shadow = 0.5f * u(rng);
    tag("shadow", s.shadow > 0.3f ? "deep" : "light");
    // Camera.
    s.lowRes = u(rng) < 0.3f;
    tag("resolution", s.lowRes ? "half, scaled up" : "full");
    s.vignette = u(rng) < 0.4f ? 0.6f * u(rng) : 0;
    s.noise = 1 + 4 * u(rng);
    tag("noise", s.noise > 3.5f ? "high" : "low");
    s.blur = u(rng) < 0.3f ? 1 + static_cast<int>(rng() % 2) : 0;
    tag("blur", s.blur > 0 ? "yes" : "no");
    s.shake = u(rng) < 0.35f ? 3 * u(rng) : 0;
    tag("shake", s.shake > 0.5f ? "yes" : "no");
    const bool tilted = u(rng) < 0.25f;
    s.legTop = tilted ? 60 + 100 * u(rng) : -20;
    tag("legs reach the top", tilted ? "no (tilted)" : "yes");
    // Clothes.
    s.shoe = colour(10, 250);
    s.sole = u(rng) < 0.5f ? colour(190, 250) : colour(25, 120);
    const float trouserPick = u(rng);
    s.trouser = trouserPick < 0.15f  ? scaled(s.floorColour, 0.95f + 0.1f * u(rng))
                : trouserPick < 0.3f ? scaled(s.shoe, 0.9f)
                                     : colour(15, 220);
    s.trouser2 = u(rng) < 0.2f ? colour(15, 230) : s.trouser;
    tag("trousers", trouserPick < 0.15f  ? "floor's colour"
                    : trouserPick < 0.3f ? "shoes' colour"
                                         : "any colour");
    const float legsPick = u(rng);
    s.legs = legsPick < 0.6f ? Legs::Trousers : legsPick < 0.85f ? Legs::Shorts : Legs::Skirt;
    tag("legs", legsPick < 0.6f ? "trousers" : legsPick < 0.85f ? "shorts, bare legs" : "skirt, bare legs");
    s.skin = skins[rng() % 6];
    const float feetPick = u(rng);
    s.socks = s.legs != Legs::Trousers && feetPick < 0.5f;
    s.shoeless = feetPick > 0.85f;
    s.socks = s.socks || s.shoeless;
    s.sock = u(rng) < 0.5f ? colour(200, 250) : colour(20, 200);
    tag("feet", s.shoeless ? "socks, no shoes" : s.socks ? "socks and shoes" : "shoes");
    s.twoTone = !s.shoeless && u(rng) < 0.25f;
    s.shoe2 = colour(10, 250);
    tag("two-tone shoes", s.twoTone ? "yes" : "no");
    s.shoeWidth = 54 + 18 * u(rng);
    s.trouserWidth = s.shoeWidth * (0.75f + 0.35f * u(rng));
    // Scene.
    s.lift = 60 + 70 * u(rng);
    s.period = 0.8f + 0.6f * u(rng);
    const float pick = u(rng);
    s.scenario = pick < 0.5f    ? Scenario::Juggle
                 : pick < 0.65f ? Scenario::StandStill
                 : pick < 0.8f  ? Scenario::FootOutOfView
                                : Scenario::FootTooClose;
    static const char* kScenarios[] = {"juggle", "stand still", "foot out of view", "foot too close"};
    const bool together = u(rng) < 0.2f;
    if (together) s.stance = 28 + 6 * u(rng);
    tag("scene", together ? "feet together" : kScenarios[static_cast<int>(s.scenario)]);
    const float crossPick = u(rng);
    s.crosser = crossPick < 0.15f ? Crosser::Pet : crossPick < 0.3f ? Crosser::Ball : Crosser::None;
    s.crosserColour = colour(20, 200);
    tag("crossing", crossPick < 0.15f ? "animal" : crossPick < 0.3f ? "ball" : "nothing");
    s.emptyFrames = 6 + static_cast<int>(rng() % 14);
    s.motionBlur = true;
    s.seed = rng();
    MoreFactors(s, more);
    set.push_back(std::move(s));
  }
  return set;
}

}  // namespace juggle::testing
