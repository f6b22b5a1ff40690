#include "plugins/shoe_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "plugins/model_file.h"

namespace juggle {
namespace {

constexpr int kMaxSide = 4096;
// Classes of a work pixel; a deep shadow (darker than the player's soft shadow gets) counts with the
// foreground when a shoe's box grows: a grey sole on a grey floor looks like one.
constexpr std::uint8_t kFloor = 0, kShadow = 1, kForeground = 2, kShoe = 3, kDeepShadow = 4;
constexpr float kDeepShadowShare = 0.6f;
// How far (in tolerances, squared) a shadow's colour may be from the darkened floor's.
constexpr float kShadowColourDistance2 = 2.25f;
// A region taller than this share of its width is more than a shoe (height / width; a shoe is about 0.85).
constexpr float kTallerThanShoe = 1.3f;
// The floor's noise per pixel: its measured variance times this margin (a few pictures measure it roughly),
// and at least this share of the settings' least noise.
constexpr float kNoiseMargin = 1.5f;
constexpr float kLeastNoiseShare = 0.5f;
// Flags of a work pixel's floor (m_Edge): towards which of kSides (two pixels away) the floor has a strong
// edge.
constexpr std::uint8_t kEdgeSides = 0x0f;
constexpr int kSides[4][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
// A strong edge of the floor: its sides' brightness differ by this share of the brighter one (and by more
// than the noise).
constexpr float kStrongEdge = 0.15f;
// How far the picture's ratio to the floor may differ across a strong edge of the floor (share of the
// ratio) for a shadow.
constexpr float kTextureJump = 0.12f;
// A shade whose neighbourhood lost the floor's pattern at a good share of the strong edges tested there is no
// shadow either (the inside of a tile under a grey shoe): the neighbourhood's radius (work pixels), the share
// of the tested edges that must have lost the pattern, and the least share of the neighbourhood's pixels
// tested.
constexpr int kPatternRadius = 5;
constexpr float kPatternLostShare = 0.35f;
constexpr float kPatternTested = 0.03f;
// The neighbourhood of a pixel's second look (a dim shoe of nearly the floor's colour): its radius and
// size, and the least noise of its mean as a share of a pixel's least.
constexpr int kMeanRadius = 2;
constexpr float kMeanPixels = (2 * kMeanRadius + 1) * (2 * kMeanRadius + 1);
constexpr float kLeastMeanNoiseShare = 0.4f;
// The least distance from the floor (squared, in noise deviations) of a pixel that gets the second look.
constexpr float kSecondLook = 1.f;

// The mean of the (2r+1) square around each pixel, in place (`tmp` holds w * h values); the window is cut at
// the picture's edges.
void BoxFilter(float* v, float* tmp, int w, int h, int r) {
  for (int y = 0; y < h; ++y) {
    const float* row = v + static_cast<std::ptrdiff_t>(y) * w;
    float* out = tmp + static_cast<std::ptrdiff_t>(y) * w;
    float sum = 0;
    for (int x = 0; x < r && x < w; ++x) sum += row[x];
    for (int x = 0; x < w; ++x) {
      if (x + r < w) sum += row[x + r];
      if (x - r - 1 >= 0) sum -= row[x - r - 1];
      out[x] = sum / static_cast<float>(std::min(x + r, w - 1) - std::max(x - r, 0) + 1);
    }
  }
  for (int x = 0; x < w; ++x) {
    float sum = 0;
    for (int y = 0; y < r && y < h; ++y) sum += tmp[static_cast<std::ptrdiff_t>(y) * w + x];
    for (int y = 0; y < h; ++y) {
      if (y + r < h) sum += tmp[static_cast<std::ptrdiff_t>(y + r) * w + x];
      if (y - r - 1 >= 0) sum -= tmp[static_cast<std::ptrdiff_t>(y - r - 1) * w + x];
      v[static_cast<std::ptrdiff_t>(y) * w + x] =
          sum / static_cast<float>(std::min(y + r, h - 1) - std::max(y - r, 0) + 1);
    }
  }
}

// The same for an RGB picture (interleaved), from `in` into `out`: `tmp` holds w * h * 3 values and
// `columns` w * 3. Both passes run along the rows (the columns' sums are kept for the whole row).
void BoxFilterRgb(const float* in, float* out, float* tmp, float* columns, int w, int h, int r) {
  for (int y = 0; y < h; ++y) {
    const float* row = in + static_cast<std::ptrdiff_t>(y) * w * 3;
    float* dst = tmp + static_cast<std::ptrdiff_t>(y) * w * 3;
    float sum[3] = {0, 0, 0};
    for (int x = 0; x < r && x < w; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += row[x * 3 + c];
    for (int x = 0; x < w; ++x) {
      const float inv = 1.f / static_cast<float>(std::min(x + r, w - 1) - std::max(x - r, 0) + 1);
      for (int c = 0; c < 3; ++c) {
        if (x + r < w) sum[c] += row[(x + r) * 3 + c];
        if (x - r - 1 >= 0) sum[c] -= row[(x - r - 1) * 3 + c];
        dst[x * 3 + c] = sum[c] * inv;
      }
    }
  }
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(w) * 3;
  std::fill(columns, columns + stride, 0.f);
  for (int y = 0; y < r && y < h; ++y)
    for (std::ptrdiff_t k = 0; k < stride; ++k) columns[k] += tmp[y * stride + k];
  for (int y = 0; y < h; ++y) {
    if (y + r < h)
      for (std::ptrdiff_t k = 0; k < stride; ++k) columns[k] += tmp[(y + r) * stride + k];
    if (y - r - 1 >= 0)
      for (std::ptrdiff_t k = 0; k < stride; ++k) columns[k] -= tmp[(y - r - 1) * stride + k];
    const float inv = 1.f / static_cast<float>(std::min(y + r, h - 1) - std::max(y - r, 0) + 1);
    float* dst = out + y * stride;
    for (std::ptrdiff_t k = 0; k < stride; ++k) dst[k] = columns[k] * inv;
  }
}

template <typename T>
T InRange(const ModelFile& file, std::string_view key, T value, T lo, T hi) {
  if (value >= lo && value <= hi) return value;
  const T used = value < lo ? lo : hi;
  Debug::LogWarning(
      Format("{0}: '{1}' = {2} is outside {3} .. {4}; {5} is used", file.origin(), key, value, lo, hi, used));
  return used;
}

float Luma(const float* c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

enum class Window : std::uint8_t { Majority, Erode, Dilate };

// Counts the set pixels of `in` in the (2r+1) square around each pixel with running sums and writes the
// decision into `out` (which may be `in`). Pixels outside the picture are left out of the window.
template <Window kKind>
void WindowFilter(const std::uint8_t* in, std::uint8_t* out, int w, int h, int r, std::uint16_t* rowCounts,
                  int* columns) {
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = in + static_cast<std::ptrdiff_t>(y) * w;
    std::uint16_t* counts = rowCounts + static_cast<std::ptrdiff_t>(y) * w;
    int sum = 0;
    for (int x = 0; x < r && x < w; ++x) sum += row[x];
    for (int x = 0; x < w; ++x) {
      if (x + r < w) sum += row[x + r];
      if (x - r - 1 >= 0) sum -= row[x - r - 1];
      counts[x] = static_cast<std::uint16_t>(sum);
    }
  }
  int* sums = columns;
  int* widths = columns + w;
  for (int x = 0; x < w; ++x) {
    sums[x] = 0;
    widths[x] = std::min(x + r, w - 1) - std::max(x - r, 0) + 1;
  }
  for (int y = 0; y < r && y < h; ++y) {
    const std::uint16_t* add = rowCounts + static_cast<std::ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x) sums[x] += add[x];
  }
  for (int y = 0; y < h; ++y) {
    if (y + r < h) {
      const std::uint16_t* add = rowCounts + static_cast<std::ptrdiff_t>(y + r) * w;
      for (int x = 0; x < w; ++x) sums[x] += add[x];
    }
    if (y - r - 1 >= 0) {
      const std::uint16_t* sub = rowCounts + static_cast<std::ptrdiff_t>(y - r - 1) * w;
      for (int x = 0; x < w; ++x) sums[x] -= sub[x];
    }
    const int rows = std::min(y + r, h - 1) - std::max(y - r, 0) + 1;
    std::uint8_t* dst = out + static_cast<std::ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if constexpr (kKind == Window::Majority)
        dst[x] = 2 * sums[x] > rows * widths[x] ? 1 : 0;
      else if constexpr (kKind == Window::Erode)
        dst[x] = sums[x] == rows * widths[x] ? 1 : 0;
      else
        dst[x] = sums[x] > 0 ? 1 : 0;
    }
  }
}

int FindRoot(std::vector<int>& parent, int i) {
  while (parent[static_cast<std::size_t>(i)] != i) {
    int& p = parent[static_cast<std::size_t>(i)];
    p = parent[static_cast<std::size_t>(p)];
    i = p;
  }
  return i;
}

void Join(std::vector<int>& parent, int a, int b) {
  a = FindRoot(parent, a);
  b = FindRoot(parent, b);
  if (a < b)
    parent[static_cast<std::size_t>(b)] = a;
  else if (b < a)
    parent[static_cast<std::size_t>(a)] = b;
}

// The bin of a colour (0..255 per channel) in an 8 x 8 x 8 histogram.
int BinOf(const float* c) {
  int bin = 0;
  for (int k = 0; k < 3; ++k) bin = bin * 8 + std::clamp(static_cast<int>(c[k] / 32.f), 0, 7);
  return bin;
}

}  // namespace

// ------------------------------------------------------------ settings

ShoeDetectorSettings ShoeDetectorSettings::FromModel(const ModelFile& file) {
  file.WarnUnknown({"format", "calibration_frames", "min_calibration_frames", "calibration_change",
                    "threshold", "noise_floor", "shake_allowance", "shadow_min", "shadow_max",
                    "shadow_chroma", "update_rate", "trouser_band", "trouser_share", "min_area", "search_top",
                    "shoe_aspect", "max_boxes", "dark_level", "no_floor_share"});
  if (file.Has("format") && file.Text("format", "") != kFormat)
    Debug::LogWarning(
        Format("{0}: the format is '{1}', not '{2}'; the settings are read as far as they are known",
               file.origin(), file.Text("format", ""), kFormat));
  ShoeDetectorSettings s;
  s.calibrationFrames =
      InRange(file, "calibration_frames", file.Integer("calibration_frames", s.calibrationFrames), 1, 1000);
  s.minCalibrationFrames =
      InRange(file, "min_calibration_frames", file.Integer("min_calibration_frames", s.minCalibrationFrames),
              1, s.calibrationFrames);
  s.calibrationChange =
      InRange(file, "calibration_change", file.Number("calibration_change", s.calibrationChange), 0.0, 1.0);
  s.threshold = InRange(file, "threshold", file.Number("threshold", s.threshold), 0.5, 100.0);
  s.noiseFloor = InRange(file, "noise_floor", file.Number("noise_floor", s.noiseFloor), 0.1, 100.0);
  s.shakeAllowance =
      InRange(file, "shake_allowance", file.Number("shake_allowance", s.shakeAllowance), 0.0, 10.0);
  s.shadowMin = InRange(file, "shadow_min", file.Number("shadow_min", s.shadowMin), 0.0, 1.0);
  s.shadowMax = InRange(file, "shadow_max", file.Number("shadow_max", s.shadowMax), s.shadowMin, 1.0);
  s.shadowChroma = InRange(file, "shadow_chroma", file.Number("shadow_chroma", s.shadowChroma), 0.0, 1.0);
  s.updateRate = InRange(file, "update_rate", file.Number("update_rate", s.updateRate), 0.0, 1.0);
  s.trouserBand = InRange(file, "trouser_band", file.Number("trouser_band", s.trouserBand), 0.0, 0.5);
  s.trouserShare = InRange(file, "trouser_share", file.Number("trouser_share", s.trouserShare), 0.0, 1.0);
  s.minArea = InRange(file, "min_area", file.Integer("min_area", s.minArea), 1, kMaxSide * kMaxSide);
  s.searchTop = InRange(file, "search_top", file.Number("search_top", s.searchTop), 0.0, 1.0);
  s.shoeAspect = InRange(file, "shoe_aspect", file.Number("shoe_aspect", s.shoeAspect), 0.1, 5.0);
  s.maxBoxes = InRange(file, "max_boxes", file.Integer("max_boxes", s.maxBoxes), 0, 64);
  s.darkLevel = InRange(file, "dark_level", file.Integer("dark_level", s.darkLevel), 0, 255);
  s.noFloorShare = InRange(file, "no_floor_share", file.Number("no_floor_share", s.noFloorShare), 0.0, 1.0);
  return s;
}

// ------------------------------------------------------------ the detector

ShoeDetector::ShoeDetector(const ShoeDetectorSettings& settings) : m_Settings(settings) {
  m_Settings.maxBoxes = std::max(m_Settings.maxBoxes, 0);
  m_Settings.calibrationFrames = std::max(m_Settings.calibrationFrames, 1);
  m_Settings.minCalibrationFrames =
      std::clamp(m_Settings.minCalibrationFrames, 1, m_Settings.calibrationFrames);
}

void ShoeDetector::Recalibrate() {
  m_OldFloor = m_OldFloor || m_Calibrated;
  m_LegWait = 0;
  m_Calibrated = false;
  m_HaveClasses = false;
  m_CalibrationCount = 0;
  m_CalibrationRestarts = 0;
  m_Notes = {};
}

void ShoeDetector::Prepare(int width, int height) {
  m_Width = width;
  m_Height = height;
  m_OldFloor = false;
  m_W = std::max(1, width / 2);
  m_H = std::max(1, height / 2);
  const std::size_t n = static_cast<std::size_t>(m_W) * static_cast<std::size_t>(m_H);
  m_Picture.assign(n * 3, 0);
  m_Floor.assign(n * 3, 0);
  m_Sum.assign(n * 3, 0);
  m_SumSq.assign(n, 0);
  m_Sigma.assign(n, 0);
  m_Var.assign(n, 0);
  m_NoiseAt.assign(n, 0);
  m_Luma.assign(n, 0);
  m_FloorLuma.assign(n, 1);
  m_Edge.assign(n, 0);
  m_Hidden.assign(n, 0);
  m_PatternSums.assign(static_cast<std::size_t>(m_W + 1) * static_cast<std::size_t>(m_H + 1), 0);
  m_Tmp.assign(n, 0);
  m_Mean.assign(n * 3, 0);
  m_FloorMean.assign(n * 3, 0);
  m_MeanSumSq.assign(n, 0);
  m_MeanSigma.assign(n, 0);
  m_Tmp3.assign(n * 3, 0);
  m_MeanColumns.assign(static_cast<std::size_t>(m_W) * 3, 0);
  m_Class.assign(n, 0);
  m_Mask.assign(n, 0);
  m_Scratch.assign(n, 0);
  m_RowCounts.assign(n, 0);
  m_Columns.assign(2 * static_cast<std::size_t>(m_W), 0);
  m_Samples.clear();
  m_Samples.reserve(n / 4 + 16);
  m_Labels.assign(n, -1);
  m_Parent.clear();
  m_Parent.reserve(n);
  m_Regions.clear();
  m_Regions.reserve(n / 2 + 1);
  m_Legs.reserve(n / 2 + 1);
  m_ColumnBottom.assign(static_cast<std::size_t>(m_W), -1);
  m_RowMean.assign(static_cast<std::size_t>(m_H) * 4, 0.f);
  m_Found.clear();
  m_Found.reserve(n / 2 + 1);
  Recalibrate();
}

bool ShoeDetector::Shrink(const FootImage& image) {
  // Each work pixel is the mean of a 2 x 2 block of the picture, in levels of 255. The format is chosen once
  // per picture; the four samples are added in the same order for every format (top left, top right, bottom
  // left, bottom right).
  const int w = image.width;
  const auto shrinkRows = [&](auto sample, float scale) {
    for (int y = 0; y < m_H; ++y) {
      const int y0 = std::min(2 * y, image.height - 1), y1 = std::min(2 * y + 1, image.height - 1);
      const std::size_t row0 = static_cast<std::size_t>(y0) * w, row1 = static_cast<std::size_t>(y1) * w;
      float* out = &m_Picture[static_cast<std::size_t>(y) * m_W * 3];
      for (int x = 0; x < m_W; ++x, out += 3) {
        const std::size_t x0 = static_cast<std::size_t>(std::min(2 * x, w - 1));
        const std::size_t x1 = static_cast<std::size_t>(std::min(2 * x + 1, w - 1));
        for (int c = 0; c < 3; ++c) {
          float acc = 0;
          acc += sample(row0 + x0, c);
          acc += sample(row0 + x1, c);
          acc += sample(row1 + x0, c);
          acc += sample(row1 + x1, c);
          out[c] = acc * scale;
        }
      }
    }
  };
  switch (image.format) {
    case TextureFormat::RGBAFloat32: {
      const float* p = static_cast<const float*>(image.pixels);
      shrinkRows(
          [p](std::size_t i, int c) {
            const float v = p[i * 4 + static_cast<std::size_t>(c)];
            return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;  // NaN reads as 0
          },
          255.f / 4.f);
      return true;
    }
    case TextureFormat::RGB8:
    case TextureFormat::RGBA8: {
      const std::size_t stride = image.format == TextureFormat::RGB8 ? 3 : 4;
      const std::uint8_t* p = static_cast<const std::uint8_t*>(image.pixels);
      if (stride == 3)
        shrinkRows(
            [p](std::size_t i, int c) { return static_cast<float>(p[i * 3 + static_cast<std::size_t>(c)]); },
            0.25f);
      else
        shrinkRows(
            [p](std::size_t i, int c) { return static_cast<float>(p[i * 4 + static_cast<std::size_t>(c)]); },
            0.25f);
      return true;
    }
    default:
      return false;
  }
}

ShoeDetector::Status ShoeDetector::Detect(const FootImage& image, std::vector<FootBox>& boxes) {
  boxes.clear();
  m_Error = {};
  if (!image.pixels || image.width < 2 || image.height < 2) {
    m_Error = "the picture is empty";
    return Status::Failed;
  }
  if (image.width > kMaxSide || image.height > kMaxSide) {
    m_Error = "the picture is larger than 4096 x 4096 pixels";
    return Status::Failed;
  }
  if (image.format != TextureFormat::RGBAFloat32 && image.format != TextureFormat::RGB8 &&
      image.format != TextureFormat::RGBA8) {
    m_Error = "the picture's pixel format is not RGBA float, RGB8 or RGBA8";
    return Status::Failed;
  }
  if (image.width != m_Width || image.height != m_Height) Prepare(image.width, image.height);
  Shrink(image);

  // Brightness, for the too-dark warning (also while calibrating: the player should know at once).
  m_Samples.clear();
  for (int y = 0; y < m_H; y += 2)
    for (int x = 0; x < m_W; x += 2)
      m_Samples.push_back(Luma(&m_Picture[(static_cast<std::size_t>(y) * m_W + x) * 3]));
  auto mid = m_Samples.begin() + static_cast<std::ptrdiff_t>(m_Samples.size() / 2);
  std::nth_element(m_Samples.begin(), mid, m_Samples.end());
  m_Notes.brightness = *mid;
  // A dim picture is too dark only when it cannot show the feet: while the floor is learned, when its
  // contrast is lost in the noise; once searched, when no foot is found in it (below). Dark shoes on a dark
  // floor in a dim room are still seen.
  const std::size_t tenth = m_Samples.size() / 10;
  std::nth_element(m_Samples.begin(), m_Samples.begin() + static_cast<std::ptrdiff_t>(tenth),
                   m_Samples.end());
  const float low = m_Samples[tenth];
  std::nth_element(m_Samples.begin(), m_Samples.end() - 1 - static_cast<std::ptrdiff_t>(tenth),
                   m_Samples.end());
  const float high = m_Samples[m_Samples.size() - 1 - tenth];
  const float noise = std::max(m_Calibrated ? m_Noise : 0.f, static_cast<float>(m_Settings.noiseFloor));
  const bool dim = m_Notes.brightness < static_cast<float>(m_Settings.darkLevel);
  m_Notes.dark = dim && high - low < 6.f * noise;

  // A picture learned as the empty floor is answered as such; the one that ends a calibration by its
  // change (the player stepping in) is searched at once.
  if (!m_Calibrated && Calibrate()) return Status::Calibrating;
  Classify();
  LearnTrousers();
  FindShoes(boxes);
  UpdateFloor();
  // Once searched, a dim picture is too dark exactly when no foot was found in it: feet found show that its
  // contrast is enough, however low it measured.
  if (dim) {
    bool foot = false;
    for (const FootBox& b : boxes) foot = foot || b.score > 0.4f;
    m_Notes.dark = !foot;
  }
  return Status::Found;
}

// ------------------------------------------------------------ calibration

bool ShoeDetector::LegsOverOldFloor() {
  // The top band against the old floor, with the picture's exposure matched to the floor's by the most
  // common brightness ratio (the floor the player leaves free forms the sharpest peak, however much the legs
  // and their shadow cover): legs change a part of the band, a moved camera all of it.
  std::array<float, kRatioBins>& hist = m_RatioHistogram;
  hist.fill(0);
  for (int y = 0; y < m_H; y += 2)
    for (int x = 0; x < m_W; x += 2) {
      const std::size_t i = (static_cast<std::size_t>(y) * m_W + x) * 3;
      const float fl = Luma(&m_Floor[i]);
      if (fl <= 4.f) continue;
      const float r = Luma(&m_Picture[i]) / fl;
      const int bin =
          static_cast<int>(std::lround(std::log(std::max(r, 1e-3f)) / kRatioStep)) + kRatioBins / 2;
      if (bin >= 0 && bin < kRatioBins) hist[static_cast<std::size_t>(bin)] += 1;
    }
  int best = kRatioBins / 2;
  float bestValue = -1;
  for (int b = 2; b + 2 < kRatioBins; ++b) {
    const auto at = [&](int k) { return hist[static_cast<std::size_t>(k)]; };
    const float v = at(b - 2) + 2 * at(b - 1) + 3 * at(b) + 2 * at(b + 1) + at(b + 2);
    if (v > bestValue) bestValue = v, best = b;
  }
  const float gain = 1.f / std::exp(static_cast<float>(best - kRatioBins / 2) * kRatioStep);
  const int band = std::max(1, static_cast<int>(m_Settings.trouserBand * m_H));
  const std::size_t n = static_cast<std::size_t>(band) * m_W;
  const float least = 30.f + 3.f * static_cast<float>(m_Settings.noiseFloor);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float* p = &m_Picture[i * 3];
    const float* f = &m_Floor[i * 3];
    const float d =
        std::abs(p[0] * gain - f[0]) + std::abs(p[1] * gain - f[1]) + std::abs(p[2] * gain - f[2]);
    changed += d > least ? 1 : 0;
  }
  const double share = static_cast<double>(changed) / static_cast<double>(n);
  return share > 0.04 && share < 0.9;
}

bool ShoeDetector::Calibrate() {
  const std::size_t n = static_cast<std::size_t>(m_W) * m_H;
  if (m_OldFloor && m_CalibrationCount < m_Settings.minCalibrationFrames && m_LegWait < kMaxLegWait &&
      LegsOverOldFloor()) {
    // The player is still in view after AGAIN: wait for the empty floor, for a few seconds at most (a view
    // that only looks like legs over the old floor, or a player who stays, must not keep the game waiting).
    ++m_LegWait;
    m_CalibrationCount = 0;
    return true;
  }
  float gain[3] = {1, 1, 1};
  if (m_CalibrationCount > 0) {
    // Did the picture change (the player stepping in, a light switched on)? A shake of the camera moves
    // the floor's edges a little: the change must be larger where the floor has edges.
    const float inv = 1.f / static_cast<float>(m_CalibrationCount);
    // A flickering light or the camera's exposure changes the whole picture alike: match the picture's gain
    // to the pictures learned so far before looking for a change.
    double sumP[3] = {0, 0, 0}, sumS[3] = {0, 0, 0};
    for (std::size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) sumP[k] += m_Picture[i * 3 + k], sumS[k] += m_Sum[i * 3 + k] * inv;
    for (int k = 0; k < 3; ++k)
      gain[k] = sumP[k] > 1 ? std::clamp(static_cast<float>(sumS[k] / sumP[k]), 0.5f, 2.f) : 1.f;
    // The change that counts is relative to the floor's brightness: a dark player stepping onto a dark
    // floor in a dim room changes it by far fewer levels than one on a light floor.
    const float mean = static_cast<float>((sumS[0] + sumS[1] + sumS[2]) / static_cast<double>(n));
    const float least = std::min(30.f, 0.15f * mean) + 3.f * static_cast<float>(m_Settings.noiseFloor);
    std::size_t changed = 0;
    for (int y = 0; y < m_H; ++y)
      for (int x = 0; x < m_W; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
        const float* p = &m_Picture[i * 3];
        const float* s = &m_Sum[i * 3];
        const float d = std::abs(p[0] * gain[0] - s[0] * inv) + std::abs(p[1] * gain[1] - s[1] * inv) +
                        std::abs(p[2] * gain[2] - s[2] * inv);
        if (d <= least) continue;
        const std::size_t r = static_cast<std::size_t>(y) * m_W + std::min(m_W - 1, x + 1);
        const std::size_t l = static_cast<std::size_t>(y) * m_W + std::max(0, x - 1);
        const std::size_t u = static_cast<std::size_t>(std::max(0, y - 1)) * m_W + x;
        const std::size_t b = static_cast<std::size_t>(std::min(m_H - 1, y + 1)) * m_W + x;
        const float edge = (std::abs(Luma(&m_Sum[r * 3]) - Luma(&m_Sum[l * 3])) +
                            std::abs(Luma(&m_Sum[b * 3]) - Luma(&m_Sum[u * 3]))) *
                           inv;
        changed += d > least + 3.f * edge ? 1 : 0;
      }
    if (static_cast<double>(changed) > m_Settings.calibrationChange * static_cast<double>(n)) {
      // Enough still pictures before it: they are the floor, and the change is the player stepping in.
      if (m_CalibrationCount >= m_Settings.minCalibrationFrames) {
        FinishCalibration();
        return false;
      }
      // Still settling: start again from this picture. A view that never keeps still is never learned:
      // finishing on changing pictures would learn the player into the floor.
      ++m_CalibrationRestarts;
      m_CalibrationCount = 0;
      gain[0] = gain[1] = gain[2] = 1;  // the new start is the reference of the pictures that follow
    }
  }
  if (m_CalibrationCount == 0) {
    std::fill(m_Sum.begin(), m_Sum.end(), 0.f);
    std::fill(m_SumSq.begin(), m_SumSq.end(), 0.f);
    std::fill(m_MeanSumSq.begin(), m_MeanSumSq.end(), 0.f);
  }
  BoxFilterRgb(m_Picture.data(), m_Mean.data(), m_Tmp3.data(), m_MeanColumns.data(), m_W, m_H, kMeanRadius);
  for (std::size_t i = 0; i < n; ++i) {
    const float* m = &m_Mean[i * 3];
    const float q[3] = {m[0] * gain[0], m[1] * gain[1], m[2] * gain[2]};
    m_MeanSumSq[i] += q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  }
  // Learned at the exposure of the first picture: the floor's own variation from picture to picture is then
  // the camera's noise (and its compression's), not the flicker of the light.
  for (std::size_t i = 0; i < n; ++i) {
    const float* p = &m_Picture[i * 3];
    const float q[3] = {p[0] * gain[0], p[1] * gain[1], p[2] * gain[2]};
    m_Sum[i * 3] += q[0];
    m_Sum[i * 3 + 1] += q[1];
    m_Sum[i * 3 + 2] += q[2];
    m_SumSq[i] += q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  }
  ++m_CalibrationCount;
  if (m_CalibrationCount >= m_Settings.calibrationFrames) FinishCalibration();
  return true;
}

void ShoeDetector::FinishCalibration() {
  m_OldFloor = false;
  const std::size_t n = static_cast<std::size_t>(m_W) * m_H;
  const float inv = 1.f / static_cast<float>(m_CalibrationCount);
  m_Samples.clear();
  const float unbias = m_CalibrationCount > 1 ? m_CalibrationCount / (m_CalibrationCount - 1.f) : 0.f;
  for (std::size_t i = 0; i < n; ++i) {
    float* f = &m_Floor[i * 3];
    const float* s = &m_Sum[i * 3];
    f[0] = s[0] * inv, f[1] = s[1] * inv, f[2] = s[2] * inv;
    // The spread over frames, per channel; frames learned n give an unbiased n / (n - 1).
    const float var = m_SumSq[i] * inv - (f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    m_Var[i] = std::max(0.f, var / 3.f * unbias);
    if (m_CalibrationCount > 1 && (i % 3) == 0) m_Samples.push_back(std::sqrt(m_Var[i]));
  }
  float noise = static_cast<float>(m_Settings.noiseFloor);
  if (!m_Samples.empty()) {
    auto mid = m_Samples.begin() + static_cast<std::ptrdiff_t>(m_Samples.size() / 2);
    std::nth_element(m_Samples.begin(), mid, m_Samples.end());
    noise = std::max(noise, *mid);
  }
  m_Noise = noise;
  // Per pixel: the floor's own noise, and an allowance for a shake of the camera where the floor has edges.
  // The noise of a few pictures is averaged over the pixel's neighbourhood (a block of a compressed picture
  // that flickers, a patterned floor's edges), and never taken below a share of the settings' least noise
  // (a camera that hardly moves between the pictures learned is not that still for ever).
  BoxFilter(m_Var.data(), m_Tmp.data(), m_W, m_H, 2);
  const float least = static_cast<float>(m_Settings.noiseFloor) * kLeastNoiseShare;
  const bool measured = m_CalibrationCount > 1;
  const float shake = static_cast<float>(m_Settings.shakeAllowance);
  for (int y = 0; y < m_H; ++y)
    for (int x = 0; x < m_W; ++x) {
      const int xl = std::max(0, x - 1), xr = std::min(m_W - 1, x + 1);
      const int yu = std::max(0, y - 1), yd = std::min(m_H - 1, y + 1);
      const float* l = &m_Floor[(static_cast<std::size_t>(y) * m_W + xl) * 3];
      const float* r = &m_Floor[(static_cast<std::size_t>(y) * m_W + xr) * 3];
      const float* u = &m_Floor[(static_cast<std::size_t>(yu) * m_W + x) * 3];
      const float* d = &m_Floor[(static_cast<std::size_t>(yd) * m_W + x) * 3];
      const float gx = (Luma(r) - Luma(l)) * 0.5f, gy = (Luma(d) - Luma(u)) * 0.5f;
      const float edge = shake * std::sqrt(gx * gx + gy * gy);
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      const float own = measured ? std::max(m_Var[i] * kNoiseMargin, least * least) : noise * noise;
      m_Sigma[i] = std::sqrt(own + edge * edge);
      m_NoiseAt[i] = std::sqrt(own);
    }
  // The means' noise the same way, measured over the pictures learned (a compressed picture's noise is
  // shared by neighbouring pixels, so a mean's is not simply a pixel's over the window's size).
  BoxFilterRgb(m_Floor.data(), m_FloorMean.data(), m_Tmp3.data(), m_MeanColumns.data(), m_W, m_H,
               kMeanRadius);
  for (std::size_t i = 0; i < n; ++i) {
    const float* f = &m_FloorMean[i * 3];
    const float var = m_MeanSumSq[i] * inv - (f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    m_MeanSigma[i] = std::max(0.f, var / 3.f * unbias);
  }
  BoxFilter(m_MeanSigma.data(), m_Tmp.data(), m_W, m_H, 2);
  const float leastMean = least * kLeastMeanNoiseShare;
  for (int y = 0; y < m_H; ++y)
    for (int x = 0; x < m_W; ++x) {
      const int xl = std::max(0, x - 1), xr = std::min(m_W - 1, x + 1);
      const int yu = std::max(0, y - 1), yd = std::min(m_H - 1, y + 1);
      const float* l = &m_FloorMean[(static_cast<std::size_t>(y) * m_W + xl) * 3];
      const float* r = &m_FloorMean[(static_cast<std::size_t>(y) * m_W + xr) * 3];
      const float* u = &m_FloorMean[(static_cast<std::size_t>(yu) * m_W + x) * 3];
      const float* d = &m_FloorMean[(static_cast<std::size_t>(yd) * m_W + x) * 3];
      const float gx = (Luma(r) - Luma(l)) * 0.5f, gy = (Luma(d) - Luma(u)) * 0.5f;
      const float edge = shake * std::sqrt(gx * gx + gy * gy);
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      const float own = measured ? std::max(m_MeanSigma[i] * kNoiseMargin, leastMean * leastMean)
                                 : noise * noise / kMeanPixels;
      m_MeanSigma[i] = std::sqrt(own + edge * edge);
    }
  MarkFloorEdges();
  m_Gain = {1, 1, 1};
  m_Calibrated = true;
}

void ShoeDetector::MarkFloorEdges() {
  const std::size_t n = static_cast<std::size_t>(m_W) * m_H;
  for (std::size_t i = 0; i < n; ++i) m_FloorLuma[i] = std::max(Luma(&m_Floor[i * 3]), 1.f);
  for (int y = 0; y < m_H; ++y)
    for (int x = 0; x < m_W; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      const float fi = m_FloorLuma[i];
      const float noise = m_NoiseAt[i];
      std::uint8_t flags = 0;
      for (int k = 0; k < 4; ++k) {
        const int xx = x + kSides[k][0], yy = y + kSides[k][1];
        if (xx < 0 || yy < 0 || xx >= m_W || yy >= m_H) continue;
        const float fj = m_FloorLuma[static_cast<std::size_t>(yy) * m_W + xx];
        if (std::abs(fi - fj) > std::max(6.f * noise, kStrongEdge * std::max(fi, fj)))
          flags |= static_cast<std::uint8_t>(1 << k);
      }
      m_Edge[i] = flags;
    }
}

// ------------------------------------------------------------ per picture

void ShoeDetector::Classify() {
  const ShoeDetectorSettings& s = m_Settings;
  const std::size_t n = static_cast<std::size_t>(m_W) * m_H;
  // The exposure: the most common brightness ratio to the floor, over the pixels that were floor in the
  // last picture (a soft shadow or the player may cover most of the picture; the floor they leave free
  // still forms the sharpest peak), then each channel's ratio over the pixels near that peak.
  std::array<float, kRatioBins>& hist = m_RatioHistogram;
  hist.fill(0);
  int sampled = 0;
  for (int y = 0; y < m_H; y += 2)
    for (int x = 0; x < m_W; x += 2) {
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      if (m_HaveClasses && m_Class[i] != kFloor) continue;
      const float fl = Luma(&m_Floor[i * 3]);
      if (fl <= 4.f) continue;
      const float r = Luma(&m_Picture[i * 3]) / fl;
      const int bin =
          static_cast<int>(std::lround(std::log(std::max(r, 1e-3f)) / kRatioStep)) + kRatioBins / 2;
      if (bin < 0 || bin >= kRatioBins) continue;
      hist[static_cast<std::size_t>(bin)] += 1;
      ++sampled;
    }
  float ratio = 1;
  if (sampled > 20) {
    int best = kRatioBins / 2;
    float bestValue = -1;
    for (int b = 2; b + 2 < kRatioBins; ++b) {
      const auto at = [&](int k) { return hist[static_cast<std::size_t>(k)]; };
      const float v = at(b - 2) + 2 * at(b - 1) + 3 * at(b) + 2 * at(b + 1) + at(b + 2);
      if (v > bestValue) bestValue = v, best = b;
    }
    ratio = std::exp(static_cast<float>(best - kRatioBins / 2) * kRatioStep);
  }
  double sums[3] = {0, 0, 0}, floors[3] = {0, 0, 0};
  int inliers = 0;
  for (int y = 0; y < m_H; y += 2)
    for (int x = 0; x < m_W; x += 2) {
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      const float* f = &m_Floor[i * 3];
      const float* p = &m_Picture[i * 3];
      const float fl = Luma(f);
      if (fl <= 4.f) continue;
      if (m_HaveClasses && m_Class[i] != kFloor) continue;
      const float r = Luma(p) / fl;
      if (std::abs(r / ratio - 1) > 0.05f) continue;
      for (int c = 0; c < 3; ++c) sums[c] += p[c], floors[c] += f[c];
      ++inliers;
    }
  // The colour balance moves a little with the exposure, not from one colour to another.
  for (int c = 0; c < 3; ++c)
    m_Gain[static_cast<std::size_t>(c)] =
        inliers > 50 && floors[c] > 1
            ? std::clamp(static_cast<float>(sums[c] / floors[c]), ratio * 0.85f, ratio * 1.18f)
            : ratio;

  const float t2 = static_cast<float>(threshold() * threshold());
  const float smin = static_cast<float>(s.shadowMin), smax = static_cast<float>(s.shadowMax);
  const float chroma = static_cast<float>(s.shadowChroma);
  // A pixel (or a mean) against the floor's.
  const auto judge = [&](const float* p, const float* f, float sigma) {
    const float e[3] = {f[0] * m_Gain[0], f[1] * m_Gain[1], f[2] * m_Gain[2]};
    const float d[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
    const float dist = (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / (3 * sigma * sigma);
    if (dist <= t2) return kFloor;
    const float ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    if (ee <= 1.f) return kForeground;
    const float beta = (p[0] * e[0] + p[1] * e[1] + p[2] * e[2]) / ee;
    if (beta < smin || beta > smax) return kForeground;
    const float r[3] = {p[0] - beta * e[0], p[1] - beta * e[1], p[2] - beta * e[2]};
    const float tol = sigma + chroma * beta * std::sqrt(ee / 3.f);
    // Darker than a soft shadow gets: a grey sole on a grey floor looks like this too.
    if ((r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) / (3 * tol * tol) > kShadowColourDistance2)
      return kForeground;
    return beta < kDeepShadowShare ? kDeepShadow : kShadow;
  };
  const float exposure = std::max(ratio, 0.3f);
  BoxFilterRgb(m_Picture.data(), m_Mean.data(), m_Tmp3.data(), m_MeanColumns.data(), m_W, m_H, kMeanRadius);
  for (int y = 0; y < m_H; ++y)
    for (int x = 0; x < m_W; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      const float* p = &m_Picture[i * 3];
      m_Luma[i] = Luma(p);
      const float sigma = m_Sigma[i] * exposure;
      const float* f = &m_Floor[i * 3];
      const float d[3] = {p[0] - f[0] * m_Gain[0], p[1] - f[1] * m_Gain[1], p[2] - f[2] * m_Gain[2]};
      const float dist = (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / (3 * sigma * sigma);
      std::uint8_t cls = dist <= t2 ? kFloor : judge(p, f, sigma);
      // Like the floor pixel by pixel, yet its neighbourhood is not: a dim shoe of nearly the floor's colour.
      // Only where the pixel itself differs by more than its noise (most of the floor does not) and leans
      // the neighbourhood's way (by half its change at least): a floor pixel beside a leg has the leg in its
      // neighbourhood, not in itself.
      if (cls == kFloor && dist > kSecondLook) {
        const float* m = &m_Mean[i * 3];
        const float* fm = &m_FloorMean[i * 3];
        float along = 0, change = 0;
        for (int c = 0; c < 3; ++c) {
          const float dm = m[c] - fm[c] * m_Gain[static_cast<std::size_t>(c)];
          along += (p[c] - f[c] * m_Gain[static_cast<std::size_t>(c)]) * dm;
          change += dm * dm;
        }
        if (2 * along >= change) cls = judge(m, fm, m_MeanSigma[i] * exposure);
      }
      m_Class[i] = cls;
      m_Hidden[i] = 0;
    }
  // A shadow darkens the floor by a smooth ratio and keeps its pattern; a shoe hides it. Across a strong
  // edge of the floor (a tile's grout, a rug's figure) the picture's ratio to the floor must stay the same
  // on both sides; where it jumps, the pixel is no floor and no shadow, however much it looks like one.
  // The edges tested and those that lost the pattern are summed over the picture as they are found (the
  // tested count in the low half of each sum, the lost count in the high half), for the neighbourhoods below.
  std::size_t foreground = 0, lost = 0;
  const std::size_t stride = static_cast<std::size_t>(m_W) + 1;
  std::uint64_t* pattern = m_PatternSums.data();
  for (int y = 0; y < m_H; ++y) {
    std::uint64_t row = 0;
    for (int x = 0; x < m_W; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      std::uint8_t cls = m_Class[i];
      const std::uint8_t edges = m_Edge[i] & kEdgeSides;
      bool tested = false, hidden = false;
      if (edges && cls != kForeground) {
        const float fi = m_FloorLuma[i];
        const float bi = m_Luma[i] / fi;
        for (int k = 0; k < 4; ++k) {
          if (!(edges & (1 << k))) continue;
          const int xx = x + kSides[k][0], yy = y + kSides[k][1];
          const std::size_t j = static_cast<std::size_t>(yy) * m_W + xx;
          if (m_Class[j] == kForeground) continue;
          tested = true;
          const float fj = m_FloorLuma[j];
          const float bj = m_Luma[j] / fj;
          const float tol =
              kTextureJump * std::max(bi, bj) + 3.f * m_NoiseAt[i] * exposure / std::min(fi, fj);
          if (std::abs(bi - bj) > tol) {
            m_Hidden[i] = 1;  // kept as foreground through the cleaning below
            hidden = true;
            ++lost;
            break;
          }
        }
      }
      row += (tested ? 1u : 0u) + (hidden ? std::uint64_t{1} << 32 : 0u);
      pattern[(static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(x) + 1] =
          pattern[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) + 1] + row;
      m_Mask[i] = cls == kForeground ? 1 : 0;
      foreground += m_Mask[i];
    }
  }
  // The same at the scale of a shoe: a shade is a shadow only where the floor's pattern around it was kept.
  // Inside a tile the pattern cannot be seen, but the grout lines around it can.
  if (lost > 0)
    for (int y = 0; y < m_H; ++y) {
      const std::size_t y0 = static_cast<std::size_t>(std::max(0, y - kPatternRadius));
      const std::size_t y1 = static_cast<std::size_t>(std::min(m_H, y + kPatternRadius + 1));
      for (int x = 0; x < m_W; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
        if (m_Class[i] != kShadow && m_Class[i] != kDeepShadow) continue;
        const std::size_t x0 = static_cast<std::size_t>(std::max(0, x - kPatternRadius));
        const std::size_t x1 = static_cast<std::size_t>(std::min(m_W, x + kPatternRadius + 1));
        const std::uint64_t sum = pattern[y1 * stride + x1] - pattern[y0 * stride + x1] -
                                  pattern[y1 * stride + x0] + pattern[y0 * stride + x0];
        const float tested = static_cast<float>(sum & 0xffffffffu);
        const float lostHere = static_cast<float>(sum >> 32);
        const float area = static_cast<float>((y1 - y0) * (x1 - x0));
        if (tested >= kPatternTested * area && lostHere >= kPatternLostShare * tested) m_Hidden[i] = 1;
      }
    }
  // Clean the foreground: a majority vote, then an opening (specks, the thin edges a shake leaves).
  std::uint16_t* counts = m_RowCounts.data();
  int* columns = m_Columns.data();
  WindowFilter<Window::Majority>(m_Mask.data(), m_Mask.data(), m_W, m_H, 1, counts, columns);
  WindowFilter<Window::Erode>(m_Mask.data(), m_Scratch.data(), m_W, m_H, 1, counts, columns);
  WindowFilter<Window::Dilate>(m_Scratch.data(), m_Mask.data(), m_W, m_H, 1, counts, columns);
  for (std::size_t i = 0; i < n; ++i)
    if (m_Mask[i] || m_Hidden[i])
      m_Class[i] = kForeground;
    else if (m_Class[i] == kForeground)
      m_Class[i] = kFloor;
  m_Notes.foreground = static_cast<float>(foreground) / static_cast<float>(n);
  m_Notes.noFloor = m_Notes.foreground > static_cast<float>(s.noFloorShare);
  // The next picture's exposure is read on this one's floor, unless hardly any floor was found.
  m_HaveClasses = m_Notes.foreground < 0.85f;
}

void ShoeDetector::LearnTrousers() {
  // The colours of the foreground in the top band, where only legs reach: a histogram of 8 x 8 x 8 bins,
  // whose strongest bins (their mean colours) become the trousers' palette.
  m_BinCount.fill(0);
  for (auto& c : m_BinColour) c = {0, 0, 0};
  int total = 0;
  const int band = static_cast<int>(m_Settings.trouserBand * m_H);
  // Legs do not always reach the top (a camera tilted down, bare legs under shorts): every foreground pixel
  // well above the lowest foreground of its column is leg too (a shoe, a sock, a pet or a ball is the lowest
  // thing in its column, lifted or not).
  std::vector<int>& bottom = m_ColumnBottom;
  const int clearance = std::max(band, m_H / 4);
  for (int x = 0; x < m_W; ++x) {
    int y = m_H - 1;
    while (y >= 0 && m_Class[static_cast<std::size_t>(y) * m_W + x] != kForeground) --y;
    bottom[static_cast<std::size_t>(x)] = y - clearance;
  }
  // Dark, plain trousers before a lighter, plain floor can pass the shadow test in the band: when the band
  // shows no foreground at all, its shadow is the legs, and their colours are learned from it.
  for (int pass = 0; pass < 2 && total == 0; ++pass)
    for (int y = 0; y < (pass == 0 ? m_H : band); ++y)
      for (int x = 0; x < m_W; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
        if (pass == 0 ? m_Class[i] != kForeground || (y >= band && y >= bottom[static_cast<std::size_t>(x)])
                      : m_Class[i] == kFloor)
          continue;
        const float* p = &m_Picture[i * 3];
        const float c[3] = {p[0] / m_Gain[0], p[1] / m_Gain[1], p[2] / m_Gain[2]};
        const int bin = BinOf(c);
        m_BinCount[static_cast<std::size_t>(bin)] += 1;
        for (int k = 0; k < 3; ++k)
          m_BinColour[static_cast<std::size_t>(bin)][static_cast<std::size_t>(k)] += c[k];
        ++total;
      }
  m_PaletteSize = 0;
  const float least = std::max(8.f, static_cast<float>(m_Settings.trouserShare) * static_cast<float>(total));
  for (int n = 0; n < kMaxPalette; ++n) {
    int best = -1;
    for (int bin = 0; bin < 512; ++bin)
      if (m_BinCount[static_cast<std::size_t>(bin)] >= least &&
          (best < 0 ||
           m_BinCount[static_cast<std::size_t>(bin)] > m_BinCount[static_cast<std::size_t>(best)]))
        best = bin;
    if (best < 0) break;
    const float count = m_BinCount[static_cast<std::size_t>(best)];
    auto& colour = m_Palette[static_cast<std::size_t>(m_PaletteSize++)];
    for (int k = 0; k < 3; ++k)
      colour[static_cast<std::size_t>(k)] =
          m_BinColour[static_cast<std::size_t>(best)][static_cast<std::size_t>(k)] / count;
    m_BinCount[static_cast<std::size_t>(best)] = 0;
  }
}

namespace {
// Squared distance from p to the segment a-b.
float SegmentDistance2(const float* p, const float* a, const float* b) {
  const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const float len = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  float t = len > 1e-6f ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / len : 0.f;
  t = std::clamp(t, 0.f, 1.f);
  const float d[3] = {ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}
}  // namespace

bool ShoeDetector::TrouserLike(const float* p, const float* /*floor*/) const {
  // Explained by the trousers: a palette colour or a little lighter (the palette holds the shades the legs
  // showed, folds and sides included, so nothing darker is assumed), or a blend of two palette colours (the
  // edge of a stripe, a shade between two learned ones). A blend of the trousers and the floor behind them
  // lies only along a leg's edge, a line thinner than a shoe that the shoe mask's opening removes: taking
  // every such blend for the trousers took dark shoes on a dark floor, and any shoe between the floor's and
  // the trousers' colours, for trousers.
  if (m_PaletteSize == 0) return false;
  const float c[3] = {p[0] / m_Gain[0], p[1] / m_Gain[1], p[2] / m_Gain[2]};
  const float bright = std::sqrt((c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 3.f);
  const float tol = std::max(3.f * m_Noise, 4.f) + 0.06f * bright;
  const float tol2 = 3 * tol * tol;
  for (int i = 0; i < m_PaletteSize; ++i) {
    const auto& t = m_Palette[static_cast<std::size_t>(i)];
    const float hi[3] = {t[0] * 1.2f, t[1] * 1.2f, t[2] * 1.2f};
    if (SegmentDistance2(c, t.data(), hi) <= tol2) return true;
    for (int j = i + 1; j < m_PaletteSize; ++j)
      if (SegmentDistance2(c, t.data(), m_Palette[static_cast<std::size_t>(j)].data()) <= tol2) return true;
  }
  return false;
}

// A box grows upwards, row by row, to a shoe's height (its width times the shoe's aspect) while at least half
// of the row above it is not the floor.
void ShoeDetector::GrowToShoeHeight(Region& r) const {
  const int w = r.x1 - r.x0 + 1;
  const int want = static_cast<int>(std::ceil(w * m_Settings.shoeAspect));
  while (r.y0 > 0 && r.y1 - r.y0 + 1 < want) {
    int fg = 0;
    for (int x = r.x0; x <= r.x1; ++x) fg += m_Class[static_cast<std::size_t>(r.y0 - 1) * m_W + x] != kFloor;
    if (fg * 2 < w) break;
    --r.y0;
  }
}

float ShoeDetector::LegAbove(const Region& r) const {
  // The share of the region's columns with foreground (a leg, a sock, the trousers) in the few rows above it.
  if (r.y0 == 0) return 1;  // the picture's edge: whatever is above is out of view
  const int y0 = std::max(0, r.y0 - 3);
  int columns = 0;
  for (int x = r.x0; x <= r.x1; ++x) {
    bool leg = false;
    for (int y = y0; y < r.y0 && !leg; ++y)
      leg = m_Class[static_cast<std::size_t>(y) * m_W + x] >= kForeground;
    columns += leg;
  }
  return static_cast<float>(columns) / static_cast<float>(r.x1 - r.x0 + 1);
}

int ShoeDetector::SplitColumn(const Region& r) {
  const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
  const int lo = r.x0 + w / 4, hi = r.x1 - w / 4;
  const auto mask = [&](int x, int y) { return m_Mask[static_cast<std::size_t>(y) * m_W + x] != 0; };
  // A waist: a column with at most half the shoe pixels of the fullest one.
  int waist = -1, waistCount = h + 1, most = 0;
  for (int x = r.x0; x <= r.x1; ++x) {
    int c = 0;
    for (int y = r.y0; y <= r.y1; ++y) c += mask(x, y);
    most = std::max(most, c);
    if (x >= lo && x <= hi && c < waistCount) waistCount = c, waist = x;
  }
  if (waist >= 0 && waistCount * 2 <= most) return waist;
  // The toes' notch: the lowest shoe pixel of a column in the middle half lies well above the lowest ones
  // on both sides of it. Only where the region is solid and stands on the floor (two shoes at the ends of
  // the legs): a hem or a skirt over a patterned floor has notches too.
  if (static_cast<float>(r.area) < 0.6f * static_cast<float>(w * h)) return -1;
  if (LegAbove(r) < 0.3f) return -1;
  bool standing = true;
  if (r.y1 + 1 < m_H) {
    int below = 0;
    for (int y = r.y1 + 1; y <= std::min(m_H - 1, r.y1 + 3); ++y)
      for (int x = r.x0; x <= r.x1; ++x)
        below += m_Class[static_cast<std::size_t>(y) * m_W + x] >= kForeground;
    standing = below * 4 <= w * std::min(3, m_H - 1 - r.y1);
  }
  if (standing) {
    std::vector<int>& bottom = m_ColumnBottom;
    for (int x = r.x0; x <= r.x1; ++x) {
      int& b = bottom[static_cast<std::size_t>(x)];
      b = -1;
      for (int y = r.y1; y >= r.y0 && b < 0; --y)
        if (mask(x, y)) b = y;
    }
    int notch = -1, depth = 0;
    int leftLowest = -1;
    for (int x = r.x0; x < lo; ++x) leftLowest = std::max(leftLowest, bottom[static_cast<std::size_t>(x)]);
    for (int x = lo; x <= hi; ++x) {
      int rightLowest = -1;
      for (int k = x + 1; k <= r.x1; ++k)
        rightLowest = std::max(rightLowest, bottom[static_cast<std::size_t>(k)]);
      const int b = bottom[static_cast<std::size_t>(x)];
      const int d = std::min(leftLowest, rightLowest) - (b < 0 ? r.y0 : b);
      if (d > depth) depth = d, notch = x;
      leftLowest = std::max(leftLowest, b);
    }
    if (notch >= 0 && depth >= std::max(2, h / 8)) return notch;
  }
  // The seam (also where the toes' shadow joins the shoes below): pressed shoes with neither a waist nor a
  // notch still show the dark line where they meet, a column of the middle half clearly darker than the shoes
  // on both sides of it. (Not a sole line: that is far flatter than two shoes side by side.)
  if (4 * h < w) return -1;
  const auto columnLuma = [&](int x) {
    float sum = 0;
    for (int y = r.y0; y <= r.y1; ++y) sum += Luma(&m_Picture[(static_cast<std::size_t>(y) * m_W + x) * 3]);
    return sum / static_cast<float>(h);
  };
  int seam = -1;
  float darkest = 0;
  for (int x = lo; x <= hi; ++x)
    if (const float l = columnLuma(x); seam < 0 || l < darkest) darkest = l, seam = x;
  float left = 0, right = 0;
  for (int x = r.x0 + w / 8; x < lo; ++x) left = std::max(left, columnLuma(x));
  for (int x = hi + 1; x <= r.x1 - w / 8; ++x) right = std::max(right, columnLuma(x));
  const float noise = std::max(3.f * m_Noise, 4.f);
  if (seam >= 0 && darkest + noise < 0.85f * std::min(left, right)) return seam;
  return -1;
}

void ShoeDetector::FindShoes(std::vector<FootBox>& boxes) {
  const ShoeDetectorSettings& s = m_Settings;
  const std::size_t n = static_cast<std::size_t>(m_W) * m_H;
  // Shoe pixels: foreground that is not the trousers' colour.
  for (std::size_t i = 0; i < n; ++i) {
    m_Mask[i] = 0;
    if (m_Class[i] == kForeground && !TrouserLike(&m_Picture[i * 3], &m_Floor[i * 3])) {
      m_Class[i] = kShoe;
      m_Mask[i] = 1;
    }
  }
  std::uint16_t* counts = m_RowCounts.data();
  int* columns = m_Columns.data();
  // Mix pixels at the trousers' edges go (opening); small gaps in a shoe close.
  WindowFilter<Window::Erode>(m_Mask.data(), m_Scratch.data(), m_W, m_H, 1, counts, columns);
  WindowFilter<Window::Dilate>(m_Scratch.data(), m_Mask.data(), m_W, m_H, 1, counts, columns);
  WindowFilter<Window::Dilate>(m_Mask.data(), m_Scratch.data(), m_W, m_H, 1, counts, columns);
  WindowFilter<Window::Erode>(m_Scratch.data(), m_Mask.data(), m_W, m_H, 1, counts, columns);

  // 8-connected regions of shoe pixels.
  m_Parent.clear();
  for (int y = 0; y < m_H; ++y)
    for (int x = 0; x < m_W; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      m_Labels[i] = -1;
      if (!m_Mask[i]) continue;
      const int label = static_cast<int>(m_Parent.size());
      m_Parent.push_back(label);
      m_Labels[i] = label;
      const auto link = [&](int xx, int yy) {
        if (xx < 0 || yy < 0 || xx >= m_W) return;
        const int other = m_Labels[static_cast<std::size_t>(yy) * m_W + xx];
        if (other >= 0) Join(m_Parent, label, other);
      };
      link(x - 1, y);
      link(x - 1, y - 1);
      link(x, y - 1);
      link(x + 1, y - 1);
    }
  m_Regions.clear();
  m_Regions.resize(m_Parent.size(), Region{m_W, m_H, -1, -1, 0});
  for (int y = 0; y < m_H; ++y)
    for (int x = 0; x < m_W; ++x) {
      const int label = m_Labels[static_cast<std::size_t>(y) * m_W + x];
      if (label < 0) continue;
      Region& r = m_Regions[static_cast<std::size_t>(FindRoot(m_Parent, label))];
      r.x0 = std::min(r.x0, x), r.y0 = std::min(r.y0, y);
      r.x1 = std::max(r.x1, x), r.y1 = std::max(r.y1, y);
      ++r.area;
    }
  // Pieces of one shoe (a sole under an upper of another colour, a lace line) join when they are stacked.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_Regions.size(); ++i)
    if (m_Regions[i].area > 0) m_Regions[kept++] = m_Regions[i];
  m_Regions.resize(kept);
  const int minArea = std::max(1, s.minArea / 4);
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t a = 0; a < m_Regions.size() && !merged; ++a)
      for (std::size_t b = a + 1; b < m_Regions.size() && !merged; ++b) {
        Region& ra = m_Regions[a];
        Region& rb = m_Regions[b];
        const int overlap = std::min(ra.x1, rb.x1) - std::max(ra.x0, rb.x0) + 1;
        const int narrow = std::min(ra.x1 - ra.x0, rb.x1 - rb.x0) + 1;
        const int gap = std::max(ra.y0, rb.y0) - std::min(ra.y1, rb.y1) - 1;
        if (overlap >= narrow * 6 / 10 && gap <= 2) {
          ra = {std::min(ra.x0, rb.x0), std::min(ra.y0, rb.y0), std::max(ra.x1, rb.x1),
                std::max(ra.y1, rb.y1), ra.area + rb.area};
          rb = m_Regions.back();
          m_Regions.pop_back();
          merged = true;
        }
      }
  }

  // Two shoes side by side that touch make one region about twice as wide as a shoe is high: split it where
  // the shoes meet, the first of these found in its middle half: a waist (the column with the fewest shoe
  // pixels), the notch their rounded toes leave in the bottom line, or the dark seam between them.
  for (std::size_t i = 0, count = m_Regions.size(); i < count; ++i) {
    Region& r = m_Regions[i];
    const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
    if (w < 1.7f * h || w < 8) continue;
    const int best = SplitColumn(r);
    if (best < 0) continue;  // one wide shoe, a sole line or a foot near the camera
    Region parts[2] = {{best, r.y1, r.x0, r.y0, 0}, {r.x1, r.y1, best + 1, r.y0, 0}};
    for (int part = 0; part < 2; ++part) {
      Region& p = parts[part];
      const int from = part == 0 ? r.x0 : best + 1, to = part == 0 ? best - 1 : r.x1;
      p.x0 = to, p.x1 = from;  // bounds of the part's own pixels
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = from; x <= to; ++x)
          if (m_Mask[static_cast<std::size_t>(y) * m_W + x]) {
            p.x0 = std::min(p.x0, x), p.x1 = std::max(p.x1, x);
            p.y0 = std::min(p.y0, y), p.y1 = std::max(p.y1, y);
            ++p.area;
          }
    }
    if (parts[0].area == 0 || parts[1].area == 0) continue;
    parts[0].minX = r.minX, parts[0].maxX = best;
    parts[1].minX = best + 1, parts[1].maxX = r.maxX;
    r = parts[0];
    m_Regions.push_back(parts[1]);
  }

  const int band = static_cast<int>(s.trouserBand * m_H);
  const float line = static_cast<float>(s.searchTop * m_Height);
  m_Found.clear();
  for (const Region& r0 : m_Regions) {
    if (r0.area < minArea) continue;
    Region r = r0;
    if (r.y1 < band) continue;  // inside the trousers' band: a trouser colour the band missed
    // Grow into the foreground below and beside the shoe pixels: a sole or the sides of a shoe may have
    // the trousers' colours. Sideways only along the lower half, below the trousers' hem.
    const auto rowShare = [&](int y, int x0, int x1) {
      int fg = 0;
      for (int x = x0; x <= x1; ++x) fg += m_Class[static_cast<std::size_t>(y) * m_W + x] >= kForeground;
      return static_cast<float>(fg) / static_cast<float>(x1 - x0 + 1);
    };
    const auto columnShare = [&](int x, int y0, int y1) {
      int fg = 0;
      for (int y = y0; y <= y1; ++y) fg += m_Class[static_cast<std::size_t>(y) * m_W + x] >= kForeground;
      return static_cast<float>(fg) / static_cast<float>(y1 - y0 + 1);
    };
    const auto grow = [&] {
      for (int step = 0; step < 12; ++step) {
        bool grew = false;
        // A row of blend between a light upper and a dark sole may look like floor: look two rows down.
        for (int ahead = 1; ahead <= 2 && r.y1 + ahead < m_H; ++ahead)
          if (rowShare(r.y1 + ahead, r.x0, r.x1) > 0.4f) {
            r.y1 += ahead;
            grew = true;
            break;
          }
        const int mid = (r.y0 + r.y1 + 1) / 2;
        if (r.x0 > std::max(0, r.minX) && columnShare(r.x0 - 1, mid, r.y1) > 0.6f) --r.x0, grew = true;
        if (r.x1 + 1 < std::min(m_W, r.maxX + 1) && columnShare(r.x1 + 1, mid, r.y1) > 0.6f)
          ++r.x1, grew = true;
        if (!grew) break;
      }
    };
    // A flat region under foreground of the trousers' colour is a sole: the shoe above it has the trousers'
    // colour, so the box grows up to a shoe's shape, as far as the foreground goes (and then sideways over
    // the shoe's lower half, which the sole alone may not span).
    const auto extend = [&] {
      const int w = r.x1 - r.x0 + 1;
      if (r.y1 - r.y0 + 1 >= w * 0.5f) return false;
      // Rounded up: a shoe grown from its sole must not end a pixel short of a shoe's height.
      const int want = static_cast<int>(std::ceil(w * s.shoeAspect));
      int top = r.y0;
      while (top > 0 && r.y1 - top + 1 < want) {
        int fg = 0;
        for (int x = r.x0; x <= r.x1; ++x)
          fg += m_Class[static_cast<std::size_t>(top - 1) * m_W + x] != kFloor;
        if (fg * 2 < w) break;
        --top;
      }
      r.y0 = top;
      return true;
    };
    grow();
    if (extend()) {
      grow();
      // The shoe above a sole is of the trousers' colour: its body, below the hem, gives its width, and the
      // width its height, twice over. (A shoe that passes for the floor's shadow is not grown into: the
      // player's own shadow beside it looks the same.)
      const auto bodyInColumn = [&](int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += m_Class[static_cast<std::size_t>(y) * m_W + x] >= kForeground;
        return static_cast<float>(n) / static_cast<float>(y1 - y0 + 1);
      };
      for (int pass = 0; pass < 2; ++pass) {
        const int y0 = r.y0 + (r.y1 - r.y0) / 4, y1 = std::max(y0, r.y1 - 1);
        for (int step = 0; step < 12; ++step) {
          bool grew = false;
          if (r.x0 > std::max(0, r.minX) && bodyInColumn(r.x0 - 1, y0, y1) > 0.6f) --r.x0, grew = true;
          if (r.x1 + 1 < std::min(m_W, r.maxX + 1) && bodyInColumn(r.x1 + 1, y0, y1) > 0.6f)
            ++r.x1, grew = true;
          if (!grew) break;
        }
        GrowToShoeHeight(r);
      }
    }
    float fill = 0;
    {
      // A region taller than a shoe is a leg with its shoe (bare legs, socks, clothes of the shoe's colour, a
      // camera tilted so that the legs start inside the picture): the shoe is its lowest part, as wide as the
      // region is there and a shoe's height tall.
      const int rw = r.x1 - r.x0 + 1, rh = r.y1 - r.y0 + 1;
      if (rh > rw * 1.6f || (rh > rw * 1.1f && (rw * 2 >= 150 || rh * 2 >= 200))) continue;
      if (rh > rw * kTallerThanShoe) {
        const auto foreground = [&](int x, int y) {
          return m_Class[static_cast<std::size_t>(y) * m_W + x] >= kForeground;
        };
        int x0 = r.x0, x1 = r.x1;
        int y0 = std::max(r.y0, r.y1 - static_cast<int>(std::ceil(rw * s.shoeAspect)) + 1);
        for (int pass = 0; pass < 2; ++pass) {
          // The columns that are foreground in at least a third of those rows.
          const int rows = r.y1 - y0 + 1;
          int nx0 = x1 + 1, nx1 = x0 - 1;
          for (int x = x0; x <= x1; ++x) {
            int c = 0;
            for (int y = y0; y <= r.y1; ++y) c += foreground(x, y);
            if (3 * c >= rows) nx0 = std::min(nx0, x), nx1 = std::max(nx1, x);
          }
          if (nx1 < nx0) break;
          x0 = nx0, x1 = nx1;
          y0 = std::max(r.y0, r.y1 - static_cast<int>(std::ceil((x1 - x0 + 1) * s.shoeAspect)) + 1);
        }
        r.x0 = x0, r.x1 = x1, r.y0 = y0;
        int fg = 0;
        for (int y = r.y0; y <= r.y1; ++y)
          for (int x = r.x0; x <= r.x1; ++x) fg += foreground(x, y);
        fill = static_cast<float>(fg) / static_cast<float>((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1));
      } else {
        const int coreW = r0.x1 - r0.x0 + 1, coreH = r0.y1 - r0.y0 + 1;
        fill = static_cast<float>(r0.area) / static_cast<float>(coreW * coreH);
      }
    }
    {
      // A box flatter than a shoe holds only a part of it (a sole, one half of a two-tone shoe, a shoe whose
      // upper has the clothes' colour): it grows up to a shoe's height over what is not the floor.
      GrowToShoeHeight(r);
      // Still less than half a shoe's height: the upper passes for the floor (a shoe of the floor's colour, a
      // shoe in the player's shadow) and only the sole shows. The shoe is the sole's width and stands on it.
      const int want = static_cast<int>(std::ceil((r.x1 - r.x0 + 1) * s.shoeAspect));
      if ((r.y1 - r.y0 + 1) * 2 < want && r.y1 - want + 1 >= 0) r.y0 = r.y1 - want + 1;
    }
    const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
    const float aspect = static_cast<float>(h) / static_cast<float>(w);
    // The lowest part of its leg: little foreground right below the region.
    int below = 0;
    if (r.y1 + 2 < m_H)
      for (int x = r.x0; x <= r.x1; ++x)
        for (int yy = r.y1 + 1; yy <= std::min(m_H - 1, r.y1 + 3); ++yy)
          below += m_Class[static_cast<std::size_t>(yy) * m_W + x] >= kForeground;
    const float belowShare = static_cast<float>(below) / static_cast<float>(3 * w);
    float score = 0.55f + 0.4f * std::min(1.f, fill / 0.6f);
    if (aspect < 0.3f || aspect > 2.5f) score = 0.3f;
    if (fill < 0.3f) score = std::min(score, 0.35f);
    if (belowShare > 0.5f) score = std::min(score, 0.38f);
    FootBox box;
    box.x = static_cast<float>(r.x0 * 2);
    box.y = static_cast<float>(r.y0 * 2);
    box.w = static_cast<float>(w * 2);
    box.h = static_cast<float>(h * 2);
    box.area = r0.area * 4;
    box.score = score;
    if (box.y + box.h <= line) continue;
    if (score > 0.4f && w * 10 >= 17 * h && w >= 8) {
      // Twice as wide as a shoe is high: two shoes pressed together, with neither a waist nor a notch
      // between them (legs of the floor's colour may leave nothing above them to tell). They part at the
      // darkest column of the middle half (the seam).
      int seam = -1;
      float darkest = 0;
      for (int x = r.x0 + w / 4; x <= r.x1 - w / 4; ++x) {
        float sum = 0;
        for (int y = r.y0; y <= r.y1; ++y)
          sum += Luma(&m_Picture[(static_cast<std::size_t>(y) * m_W + x) * 3]);
        if (seam < 0 || sum < darkest) darkest = sum, seam = x;
      }
      FootBox right = box;
      box.w = static_cast<float>((seam - r.x0) * 2);
      box.area /= 2;
      right.x = static_cast<float>((seam + 1) * 2);
      right.w = static_cast<float>((r.x1 - seam) * 2);
      right.area = box.area;
      m_Found.push_back(right);
    }
    m_Found.push_back(box);
  }
  FindLegEnds(line);
  // A box right above a lower one over the same columns is on that shoe's leg (a knee, a hem, a sock's
  // band): the shoe is the lower one.
  for (FootBox& upper : m_Found) {
    if (upper.score <= 0.4f) continue;
    for (const FootBox& lower : m_Found) {
      if (&lower == &upper || lower.score <= 0.4f) continue;
      const float overlap = std::min(upper.x + upper.w, lower.x + lower.w) - std::max(upper.x, lower.x);
      if (overlap < 0.5f * std::min(upper.w, lower.w)) continue;
      if (upper.y + upper.h <= lower.y + 0.25f * lower.h) {
        upper.score = 0.38f;
        break;
      }
    }
  }
  std::sort(m_Found.begin(), m_Found.end(), [](const FootBox& a, const FootBox& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.area != b.area) return a.area > b.area;
    return a.x < b.x;
  });
  for (FootBox& b : m_Found)
    if (b.score > 0.4f) FitTop(b), FitEdges(b);
  // The game keeps no two overlapping shoes: two boxes side by side that overlap a little (a shoe grown
  // sideways over its neighbour) part in the middle of their overlap.
  for (std::size_t i = 0; i < m_Found.size(); ++i) {
    FootBox& a = m_Found[i];
    if (a.score <= 0.4f) continue;
    for (std::size_t j = i + 1; j < m_Found.size(); ++j) {
      FootBox& b = m_Found[j];
      if (b.score <= 0.4f) continue;
      const float ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
      const float oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
      if (ox <= 0 || oy <= 0) continue;
      if (ox * oy >= 0.7f * std::min(a.w * a.h, b.w * b.h)) {
        // Mostly one inside the other: two pieces of one shoe, each grown to a shoe's shape.
        const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        a.x = std::min(a.x, b.x), a.y = std::min(a.y, b.y);
        a.w = x1 - a.x, a.h = y1 - a.y;
        a.area += b.area;
        b.score = 0.3f;
      } else if (ox < 0.35f * std::min(a.w, b.w)) {
        FootBox& left = a.x < b.x ? a : b;
        FootBox& right = a.x < b.x ? b : a;
        const float cut = 2 * std::floor((left.x + left.w + right.x) / 4);
        left.w = cut - left.x;
        right.w = right.x + right.w - cut;
        right.x = cut;
      }
    }
  }
  const std::size_t count = std::min(m_Found.size(), static_cast<std::size_t>(s.maxBoxes));
  boxes.assign(m_Found.begin(), m_Found.begin() + static_cast<std::ptrdiff_t>(count));
}

void ShoeDetector::FindLegEnds(float line) {
  // A leg whose shoe has one of the clothes' colours (white shoes under striped trousers, socks under bare
  // legs of a skin tone the band learned) shows no shoe pixels at all: its shoe is the lowest part of the
  // leg. A leg is a region of foreground that reaches well above its lowest part; a blob on the floor (an
  // animal, a ball) is no leg and gets no box here.
  const ShoeDetectorSettings& s = m_Settings;
  m_Parent.clear();
  for (int y = 0; y < m_H; ++y)
    for (int x = 0; x < m_W; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      m_Labels[i] = -1;
      if (m_Class[i] != kForeground && m_Class[i] != kShoe) continue;
      const int label = static_cast<int>(m_Parent.size());
      m_Parent.push_back(label);
      m_Labels[i] = label;
      if (x > 0 && m_Labels[i - 1] >= 0) Join(m_Parent, label, m_Labels[i - 1]);
      // Up to three rows above: a thin line between a leg and its shoe (a hem's shade, a sock's edge that
      // passes for the floor) does not part them.
      for (int up = 1; up <= 3 && up <= y; ++up)
        if (const int other = m_Labels[i - static_cast<std::size_t>(up * m_W)]; other >= 0) {
          Join(m_Parent, label, other);
          break;
        }
    }
  m_Legs.clear();
  m_Legs.resize(m_Parent.size(), Region{m_W, m_H, -1, -1, 0});
  for (int y = 0; y < m_H; ++y)
    for (int x = 0; x < m_W; ++x) {
      int& label = m_Labels[static_cast<std::size_t>(y) * m_W + x];
      if (label < 0) continue;
      label = FindRoot(m_Parent, label);  // from here on each pixel holds its leg's own label
      Region& r = m_Legs[static_cast<std::size_t>(label)];
      r.x0 = std::min(r.x0, x), r.y0 = std::min(r.y0, y);
      r.x1 = std::max(r.x1, x), r.y1 = std::max(r.y1, y);
      ++r.area;
    }
  const std::size_t before = m_Found.size();
  std::vector<int>& bottom = m_ColumnBottom;
  for (std::size_t li = 0; li < m_Legs.size(); ++li) {
    const Region& leg = m_Legs[li];
    if (leg.area < std::max(1, s.minArea / 2)) continue;
    if (static_cast<float>((leg.y1 + 1) * 2) <= line) continue;
    // The lowest pixel of the leg in each column; two legs joined above (at the hips, or standing
    // together) part where the lowest pixel jumps.
    for (int x = leg.x0; x <= leg.x1; ++x) {
      bottom[static_cast<std::size_t>(x)] = -1;
      for (int y = leg.y1; y >= leg.y0; --y) {
        if (m_Labels[static_cast<std::size_t>(y) * m_W + x] == static_cast<int>(li)) {
          bottom[static_cast<std::size_t>(x)] = y;
          break;
        }
      }
    }
    const int jump = std::max(3, m_H / 40);
    int cut = leg.x0;  // the last place where two touching shoes were parted: no shoe grows past it
    for (int from = leg.x0; from <= leg.x1;) {
      if (bottom[static_cast<std::size_t>(from)] < 0) {
        ++from;
        continue;
      }
      int to = from;
      while (to + 1 <= leg.x1 && bottom[static_cast<std::size_t>(to + 1)] >= 0 &&
             std::abs(bottom[static_cast<std::size_t>(to + 1)] - bottom[static_cast<std::size_t>(to)]) <=
                 jump)
        ++to;
      int y1 = 0;
      for (int x = from; x <= to; ++x) y1 = std::max(y1, bottom[static_cast<std::size_t>(x)]);
      // Two shoes side by side that touch: their rounded toes leave a notch in the bottom line. A segment as
      // wide as two shoes parts at the highest bottom of its middle half.
      {
        // (A notch: the bottom is lower on both sides of it; one wide rounded shoe is lowest in its middle.)
        const int sw = to - from + 1;
        int notch = -1, depth = 1;
        for (int x = from + sw / 4; x <= to - sw / 4; ++x) {
          int left = -1, right = -1;
          for (int k = from; k < x; ++k) left = std::max(left, bottom[static_cast<std::size_t>(k)]);
          for (int k = x + 1; k <= to; ++k) right = std::max(right, bottom[static_cast<std::size_t>(k)]);
          const int d = std::min(left, right) - bottom[static_cast<std::size_t>(x)];
          if (d > depth) depth = d, notch = x;
        }
        if (notch > from && sw >= 2 * std::max(8, m_W / 8)) to = notch - 1;
      }
      const int leftLimit = cut;
      const bool parted =
          to + 1 <= leg.x1 && bottom[static_cast<std::size_t>(to + 1)] >= 0 &&
          std::abs(bottom[static_cast<std::size_t>(to + 1)] - bottom[static_cast<std::size_t>(to)]) <= jump;
      const int rightLimit = parted ? to : leg.x1;
      if (parted) cut = to + 1;
      const int first = from;
      from = to + 1;
      y1 = 0;
      for (int x = first; x <= to; ++x) y1 = std::max(y1, bottom[static_cast<std::size_t>(x)]);
      // The shoe: the columns that reach near that bottom, then as wide as the leg is over the shoe's height.
      int x0 = to, x1 = first;
      for (int x = first; x <= to; ++x)
        if (bottom[static_cast<std::size_t>(x)] >= y1 - 2 * jump) x0 = std::min(x0, x), x1 = std::max(x1, x);
      if (x1 - x0 + 1 >= 4) {
        const int top = std::max(leg.y0, y1 - static_cast<int>(std::ceil((x1 - x0 + 1) * s.shoeAspect)) + 1);
        for (int x = first; x <= to; ++x)
          if (bottom[static_cast<std::size_t>(x)] >= top) x0 = std::min(x0, x), x1 = std::max(x1, x);
      }
      if (x1 - x0 + 1 >= 4) {
        // A patterned floor seen through gaps, or a rounded toe, leaves the lowest line ragged: the shoe also
        // spans the neighbouring columns that are foreground over much of its height (by half its width at
        // most on each side: a foot beside it is no part of it).
        const int top = std::max(leg.y0, y1 - static_cast<int>(std::ceil((x1 - x0 + 1) * s.shoeAspect)) + 1);
        const int rows = y1 - top + 1, most = (x1 - x0 + 1) / 4;
        const auto solid = [&](int x) {
          int c = 0;
          for (int y = top; y <= y1; ++y) c += m_Class[static_cast<std::size_t>(y) * m_W + x] >= kForeground;
          return 3 * c >= rows;
        };
        for (int k = 0; k < most && x0 > leftLimit && solid(x0 - 1); ++k) --x0;
        for (int k = 0; k < most && x1 < rightLimit && solid(x1 + 1); ++k) ++x1;
      }
      const int w = x1 - x0 + 1;
      if (w < 4) continue;
      const int h = static_cast<int>(std::ceil(w * s.shoeAspect * 1.1f));
      const int y0 = std::max(leg.y0, y1 - h + 1);
      if (y1 - leg.y0 + 1 < 2 * h) continue;  // no leg above it
      if (static_cast<float>((y1 + 1) * 2) <= line) continue;
      int fg = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) fg += m_Class[static_cast<std::size_t>(y) * m_W + x] >= kForeground;
      const float fill = static_cast<float>(fg) / static_cast<float>(w * (y1 - y0 + 1));
      if (fill < 0.5f) continue;
      // The shoe boxes found on this leg's end: a box that lies inside it and is much smaller is a piece of
      // the shoe (shoe colours broken by a pattern, laces, a shade of the trousers' colour on the upper)
      // and gives way to the leg's end; any other box on it is the shoe already.
      const float area = static_cast<float>(w * (y1 - y0 + 1));
      bool found = false;
      int pieces = 0;
      for (std::size_t k = 0; k < before && !found; ++k) {
        const FootBox& b = m_Found[k];
        if (b.score <= 0.4f) continue;
        const float bx0 = b.x / 2, bx1 = (b.x + b.w) / 2, by0 = b.y / 2, by1 = (b.y + b.h) / 2;
        const float ix = std::min(bx1, static_cast<float>(x1 + 1)) - std::max(bx0, static_cast<float>(x0));
        const float iy = std::min(by1, static_cast<float>(y1 + 1)) - std::max(by0, static_cast<float>(y0));
        if (ix <= 0 || iy <= 0) continue;
        const float own = (bx1 - bx0) * (by1 - by0);
        if (ix * iy >= 0.6f * own && own <= 0.6f * area)
          ++pieces;
        else
          found = true;
      }
      // Two pieces side by side, each a good part of the leg's end wide, are the shoes of two feet
      // standing together: each is a shoe.
      for (std::size_t k = 0; k < before && pieces > 1 && !found; ++k)
        for (std::size_t j = k + 1; j < before && !found; ++j) {
          const FootBox& a = m_Found[k];
          const FootBox& b = m_Found[j];
          if (a.score <= 0.4f || b.score <= 0.4f) continue;
          const auto inside = [&](const FootBox& f) {
            return f.x / 2 >= static_cast<float>(x0) - 1 && (f.x + f.w) / 2 <= static_cast<float>(x1) + 2 &&
                   f.w / 2 >= 0.3f * static_cast<float>(w);
          };
          found = inside(a) && inside(b) &&
                  std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) < 0.25f * std::min(a.w, b.w);
        }
      if (found) continue;
      if (pieces > 0)
        for (std::size_t k = 0; k < before; ++k) {
          FootBox& b = m_Found[k];
          if (b.score <= 0.4f) continue;
          const float bx0 = b.x / 2, bx1 = (b.x + b.w) / 2, by0 = b.y / 2, by1 = (b.y + b.h) / 2;
          const float ix = std::min(bx1, static_cast<float>(x1 + 1)) - std::max(bx0, static_cast<float>(x0));
          const float iy = std::min(by1, static_cast<float>(y1 + 1)) - std::max(by0, static_cast<float>(y0));
          if (ix > 0 && iy > 0) b.score = 0.3f;
        }
      FootBox box;
      box.x = static_cast<float>(x0 * 2);
      box.y = static_cast<float>(y0 * 2);
      box.w = static_cast<float>(w * 2);
      box.h = static_cast<float>((y1 - y0 + 1) * 2);
      box.area = fg * 4;
      box.score = 0.45f + 0.1f * std::min(1.f, fill);
      m_Found.push_back(box);
    }
  }
}

void ShoeDetector::FitTop(FootBox& box) const {
  // In work pixels, inclusive.
  const int x0 = std::clamp(static_cast<int>(box.x) / 2, 0, m_W - 1);
  const int x1 = std::clamp(static_cast<int>(box.x + box.w) / 2 - 1, x0, m_W - 1);
  const int y0 = std::clamp(static_cast<int>(box.y) / 2, 0, m_H - 1);
  const int y1 = std::clamp(static_cast<int>(box.y + box.h) / 2 - 1, y0, m_H - 1);
  const int w = x1 - x0 + 1;
  if (w < 8) return;
  // The shoe's top lies between half and one and a third of its width above its bottom; the mean colour of
  // the foreground across the box's middle columns, row by row, steps there from the shoe's to the leg's.
  constexpr int kRows = 3;  // rows averaged on each side of a step
  // The row at the step is a blend of the two colours (the work picture is the camera's at half size): the
  // shoe starts a row above it.
  constexpr int kTopShift = 1;
  const int lowest = y1 - static_cast<int>(0.45f * static_cast<float>(w));
  const int highest = std::max(kRows, y1 - static_cast<int>(1.3f * static_cast<float>(w)));
  if (lowest - highest < 2 || lowest + kRows > y1) return;
  const int from = highest - kRows, to = lowest + kRows - 1;  // rows whose means are needed
  const int c0 = x0 + w / 6, c1 = x1 - w / 6;
  float* mean = m_RowMean.data();
  for (int y = from; y <= to; ++y) {
    float sum[3] = {0, 0, 0};
    int n = 0;
    for (int x = c0; x <= c1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
      if (m_Class[i] < kForeground || m_Class[i] == kDeepShadow) continue;
      for (int c = 0; c < 3; ++c) sum[c] += m_Picture[i * 3 + static_cast<std::size_t>(c)];
      ++n;
    }
    float* m = &mean[static_cast<std::size_t>(y - from) * 4];
    m[3] = n * 2 >= c1 - c0 + 1 ? 1.f : 0.f;  // enough of the row is foreground to say
    for (int c = 0; c < 3; ++c) m[c] = n ? sum[c] / static_cast<float>(n) : 0.f;
  }
  int best = -1;
  float bestStep = std::max(4.f * m_Noise, 10.f);
  for (int t = highest; t <= lowest; ++t) {
    float above[3] = {0, 0, 0}, below[3] = {0, 0, 0};
    bool ok = true;
    for (int k = 0; k < kRows && ok; ++k) {
      const float* a = &mean[static_cast<std::size_t>(t - 1 - k - from) * 4];
      const float* b = &mean[static_cast<std::size_t>(t + k - from) * 4];
      ok = a[3] > 0 && b[3] > 0;
      for (int c = 0; c < 3; ++c) above[c] += a[c], below[c] += b[c];
    }
    if (!ok) continue;
    float d2 = 0;
    for (int c = 0; c < 3; ++c) {
      const float d = (above[c] - below[c]) / kRows;
      d2 += d * d;
    }
    const float step = std::sqrt(d2 / 3.f);
    if (step > bestStep) bestStep = step, best = t;
  }
  if (best < 0) return;
  best -= kTopShift;
  box.y = static_cast<float>(best * 2);
  box.h = static_cast<float>((y1 - best + 1) * 2);
}

void ShoeDetector::FitEdges(FootBox& box) const {
  // In work pixels, inclusive.
  int x0 = static_cast<int>(box.x) / 2, y0 = static_cast<int>(box.y) / 2;
  int x1 = static_cast<int>(box.x + box.w) / 2 - 1, y1 = static_cast<int>(box.y + box.h) / 2 - 1;
  x0 = std::clamp(x0, 0, m_W - 1), x1 = std::clamp(x1, x0, m_W - 1);
  y0 = std::clamp(y0, 0, m_H - 1), y1 = std::clamp(y1, y0, m_H - 1);
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  if (w < 6 || h < 6) return;
  // The picture's distance from the floor it hides, in levels.
  const auto distance = [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * m_W + x;
    const float* p = &m_Picture[i * 3];
    const float* f = &m_Floor[i * 3];
    float d2 = 0;
    for (int c = 0; c < 3; ++c) {
      const float d = p[c] - f[c] * m_Gain[static_cast<std::size_t>(c)];
      d2 += d * d;
    }
    return std::sqrt(d2 / 3.f);
  };
  constexpr int kIn = 2, kOut = 4;  // lines looked at inside and outside the edge
  std::array<float, kIn + kOut + 1> profile{};
  const float contrast = std::max(3.f * m_Noise, 6.f);
  // `line(o)`: the mean distance along the edge moved by o lines outwards (o = 0 is the edge's own line);
  // the new edge is the last line, going outwards, still nearer the shoe's distance than the floor's.
  const auto fit = [&](auto line, int limit) {
    const int most = std::min(kOut, limit);
    for (int o = -kIn; o <= most; ++o) profile[static_cast<std::size_t>(o + kIn)] = line(o);
    const float in = 0.5f * (profile[0] + profile[1]);
    const float out = profile[static_cast<std::size_t>(most + kIn)];
    if (most < 2 || in - out < contrast) return 0;
    const float mid = 0.5f * (in + out);
    int last = -kIn;
    while (last < most && profile[static_cast<std::size_t>(last + 1 + kIn)] >= mid) ++last;
    return std::clamp(last, 0, most - 1);
  };
  const int rowsFrom = y0 + h / 4, rowsTo = y1 - h / 4;
  const int colsFrom = x0 + w / 4, colsTo = x1 - w / 4;
  const int down = fit(
      [&](int o) {
        float sum = 0;
        for (int x = colsFrom; x <= colsTo; ++x) sum += distance(x, y1 + o);
        return sum / static_cast<float>(colsTo - colsFrom + 1);
      },
      m_H - 1 - y1);
  const int left = fit(
      [&](int o) {
        float sum = 0;
        for (int y = rowsFrom; y <= rowsTo; ++y) sum += distance(x0 - o, y);
        return sum / static_cast<float>(rowsTo - rowsFrom + 1);
      },
      x0);
  const int right = fit(
      [&](int o) {
        float sum = 0;
        for (int y = rowsFrom; y <= rowsTo; ++y) sum += distance(x1 + o, y);
        return sum / static_cast<float>(rowsTo - rowsFrom + 1);
      },
      m_W - 1 - x1);
  x0 -= left, x1 += right, y1 += down;
  box.x = static_cast<float>(x0 * 2);
  box.w = static_cast<float>((x1 - x0 + 1) * 2);
  box.h = static_cast<float>((y1 - y0 + 1) * 2);
}

void ShoeDetector::UpdateFloor() {
  const float rate = static_cast<float>(m_Settings.updateRate);
  if (rate <= 0) return;
  // Where no player is near: the class mask grown by a few pixels.
  const std::size_t n = static_cast<std::size_t>(m_W) * m_H;
  for (std::size_t i = 0; i < n; ++i) m_Mask[i] = m_Class[i] != kFloor ? 1 : 0;
  WindowFilter<Window::Dilate>(m_Mask.data(), m_Scratch.data(), m_W, m_H, 3, m_RowCounts.data(),
                               m_Columns.data());
  const float g[3] = {1.f / m_Gain[0], 1.f / m_Gain[1], 1.f / m_Gain[2]};
  for (std::size_t i = 0; i < n; ++i) {
    if (m_Scratch[i]) continue;
    float* f = &m_Floor[i * 3];
    const float* p = &m_Picture[i * 3];
    for (int c = 0; c < 3; ++c) f[c] += rate * (p[c] * g[c] - f[c]);
    m_FloorLuma[i] = std::max(Luma(f), 1.f);
    // The window of the floor's mean lies inside the grown mask's clear part too.
    float* fm = &m_FloorMean[i * 3];
    const float* pm = &m_Mean[i * 3];
    for (int c = 0; c < 3; ++c) fm[c] += rate * (pm[c] * g[c] - fm[c]);
  }
}

}  // namespace juggle
