#include "plugins/foot_detector.h"

#include <algorithm>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "plugins/model_file.h"

#ifdef JUGGLE_HAVE_OPENCV
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/video/background_segm.hpp>
#endif

namespace juggle {
namespace {

constexpr int kMaxSide = 4096;

// Replaces a value outside [lo, hi] by the nearest bound, with a warning naming the file and the key.
template <typename T>
T InRange(const ModelFile& file, std::string_view key, T value, T lo, T hi) {
  if (value >= lo && value <= hi) return value;
  const T used = value < lo ? lo : hi;
  Debug::LogWarning(
      Format("{0}: '{1}' = {2} is outside {3} .. {4}; {5} is used", file.origin(), key, value, lo, hi, used));
  return used;
}

enum class Window : std::uint8_t { Majority, Erode, Dilate };

}  // namespace

// ------------------------------------------------------------ settings

FootDetectorSettings FootDetectorSettings::FromModel(const ModelFile& file) {
  file.WarnUnknown({"format", "history", "var_threshold", "detect_shadows", "learning_rate", "warm_up_frames",
                    "mask_threshold", "blur_size", "morph_size", "min_blob_area", "max_blob_area",
                    "search_top", "max_boxes"});
  if (file.Has("format") && file.Text("format", "") != kFormat)
    Debug::LogWarning(
        Format("{0}: the format is '{1}', not '{2}'; the settings are read as far as they are known",
               file.origin(), file.Text("format", ""), kFormat));
  FootDetectorSettings s;
  s.history = InRange(file, "history", file.Integer("history", s.history), 1, 100000);
  s.varThreshold = InRange(file, "var_threshold", file.Number("var_threshold", s.varThreshold), 0.1, 1e6);
  s.detectShadows = file.Flag("detect_shadows", s.detectShadows);
  s.learningRate = file.Number("learning_rate", s.learningRate);
  if (s.learningRate < 0) s.learningRate = -1;  // any negative rate means automatic
  s.learningRate = InRange(file, "learning_rate", s.learningRate, -1.0, 1.0);
  s.warmUpFrames = InRange(file, "warm_up_frames", file.Integer("warm_up_frames", s.warmUpFrames), 0, 100000);
  s.maskThreshold = InRange(file, "mask_threshold", file.Integer("mask_threshold", s.maskThreshold), 1, 255);
  s.blurSize = InRange(file, "blur_size", file.Integer("blur_size", s.blurSize), 0, 51);
  s.morphSize = InRange(file, "morph_size", file.Integer("morph_size", s.morphSize), 0, 51);
  s.minBlobArea =
      InRange(file, "min_blob_area", file.Integer("min_blob_area", s.minBlobArea), 1, kMaxSide * kMaxSide);
  s.maxBlobArea = InRange(file, "max_blob_area", file.Integer("max_blob_area", s.maxBlobArea), s.minBlobArea,
                          kMaxSide * kMaxSide);
  s.searchTop = InRange(file, "search_top", file.Number("search_top", s.searchTop), 0.0, 1.0);
  s.maxBoxes = InRange(file, "max_boxes", file.Integer("max_boxes", s.maxBoxes), 0, 64);
  return s;
}

// ------------------------------------------------------------ the background model

#ifdef JUGGLE_HAVE_OPENCV

struct FootDetector::Impl {
  cv::Ptr<cv::BackgroundSubtractorMOG2> model;
  cv::Mat picture;  // 8-bit, three channels
  cv::Mat mask;     // the model's output: 0 background, 127 shadow, 255 foreground
};

bool FootDetector::Available() { return true; }

FootDetector::FootDetector(const FootDetectorSettings& settings)
    : m_Settings(settings), m_Impl(std::make_unique<Impl>()) {
  m_Settings.history = std::max(m_Settings.history, 1);
  m_Settings.maxBoxes = std::max(m_Settings.maxBoxes, 0);
  // OpenCV's worker pool costs more than it gains on a picture this small (MOG2 on 224 x 400: about 1 ms on
  // one thread, twice that spread over 15); the detector runs on a thread of its own anyway.
  static std::once_flag once;
  std::call_once(once, [] { cv::setNumThreads(1); });
}

void FootDetector::Reset() {
  m_Impl->model.reset();
  m_Width = m_Height = 0;
  m_Frames = 0;
}

void FootDetector::Prepare(int width, int height) {
  const FootDetectorSettings& s = m_Settings;
  m_Impl->model = cv::createBackgroundSubtractorMOG2(s.history, varThreshold(), s.detectShadows);
  m_Impl->picture.create(height, width, CV_8UC3);
  m_Impl->mask.create(height, width, CV_8UC1);
  m_Width = width;
  m_Height = height;
  m_Frames = 0;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  m_Mask.assign(n, 0);
  m_Scratch.assign(n, 0);
  m_RowCounts.assign(n, 0);
  m_ColumnSums.assign(2 * static_cast<std::size_t>(width), 0);
  // At most one run in every other pixel of a row.
  const std::size_t runs = static_cast<std::size_t>(height) * static_cast<std::size_t>((width + 1) / 2);
  m_Runs.clear();
  m_Runs.reserve(runs);
  m_Parent.clear();
  m_Parent.reserve(runs);
  m_Regions.clear();
  m_Regions.reserve(runs);
}

bool FootDetector::ToBgr(const FootImage& image) {
  // The model compares colours, whatever their order: RGB goes in as it comes.
  std::uint8_t* out = m_Impl->picture.ptr<std::uint8_t>();
  const std::size_t n = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  switch (image.format) {
    case TextureFormat::RGBAFloat32: {
      const float* in = static_cast<const float*>(image.pixels);
      // NaN reads as 0.
      const auto byte = [](float v) {
        v = v > 0.f ? v : 0.f;
        v = v < 1.f ? v : 1.f;
        return static_cast<std::uint8_t>(v * 255.f + 0.5f);
      };
      for (std::size_t i = 0; i < n; ++i, in += 4, out += 3) {
        out[0] = byte(in[0]);
        out[1] = byte(in[1]);
        out[2] = byte(in[2]);
      }
      return true;
    }
    case TextureFormat::RGB8:
      std::copy_n(static_cast<const std::uint8_t*>(image.pixels), n * 3, out);
      return true;
    case TextureFormat::RGBA8: {
      const std::uint8_t* in = static_cast<const std::uint8_t*>(image.pixels);
      for (std::size_t i = 0; i < n; ++i, in += 4, out += 3) std::copy_n(in, 3, out);
      return true;
    }
  }
  return false;
}

void FootDetector::SetSensitivity(double factor) {
  if (!(factor > 0)) return;
  m_Sensitivity = factor;
  if (m_Impl->model) m_Impl->model->setVarThreshold(varThreshold());
}

FootDetector::Status FootDetector::Detect(const FootImage& image, std::vector<FootBox>& boxes) {
  boxes.clear();
  m_Error = {};
  if (!image.pixels || image.width <= 0 || image.height <= 0) {
    m_Error = "the picture is empty";
    return Status::Failed;
  }
  if (image.width > kMaxSide || image.height > kMaxSide) {
    m_Error = "the picture is larger than 4096 x 4096 pixels";
    return Status::Failed;
  }
  if (!m_Impl->model || image.width != m_Width || image.height != m_Height)
    Prepare(image.width, image.height);
  if (!ToBgr(image)) {
    m_Error = "the picture's pixel format is not RGBA float, RGB8 or RGBA8";
    return Status::Failed;
  }
  // The warm-up learns at OpenCV's quick starting rate, 1 / min(2 x frames, history), so that the floor is
  // known after a few pictures; then the configured rate, automatic meaning 1 / history. (Left to OpenCV, the
  // rate would stay at 1 / (2 x frames) for the first history / 2 frames, and a shoe would fade into the
  // background within a few pictures of the start.)
  double rate = -1;
  if (m_Frames >= m_Settings.warmUpFrames)
    rate = m_Settings.learningRate < 0 ? 1.0 / m_Settings.history : m_Settings.learningRate;
  try {
    m_Impl->model->apply(m_Impl->picture, m_Impl->mask, rate);
  } catch (const cv::Exception&) {
    m_Error = "the background model rejected the picture";
    return Status::Failed;
  }
  ++m_Frames;
  const std::uint8_t* raw = m_Impl->mask.ptr<std::uint8_t>();
  const int threshold = m_Settings.maskThreshold;
  for (std::size_t i = 0; i < m_Mask.size(); ++i) m_Mask[i] = raw[i] >= threshold ? 1 : 0;
  FilterMask();
  if (m_Frames <= m_Settings.warmUpFrames) return Status::WarmingUp;
  FindRegions(boxes);
  return Status::Found;
}

#else  // without OpenCV

struct FootDetector::Impl {};

bool FootDetector::Available() { return false; }

FootDetector::FootDetector(const FootDetectorSettings& settings) : m_Settings(settings) {}

void FootDetector::Reset() { m_Frames = 0; }

void FootDetector::Prepare(int, int) {}

bool FootDetector::ToBgr(const FootImage&) { return false; }

void FootDetector::SetSensitivity(double factor) {
  if (factor > 0) m_Sensitivity = factor;
}

FootDetector::Status FootDetector::Detect(const FootImage&, std::vector<FootBox>& boxes) {
  boxes.clear();
  m_Error = "this build has no OpenCV";
  return Status::Failed;
}

#endif

FootDetector::~FootDetector() = default;

// ------------------------------------------------------------ the mask

namespace {

// Counts the set pixels of `in` in the (2r+1) x (2r+1) window around each pixel, as running sums of rows and
// then of columns, and writes the decision into `out` (which may be `in`). Pixels outside the picture are
// left out of the window, so an erosion does not eat into a blob at the border. `columns` holds 2 * w ints.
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
  int* widths = columns + w;  // pixels of the window's row that lie inside the picture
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

int Find(std::vector<int>& parent, int i) {
  while (parent[static_cast<std::size_t>(i)] != i) {
    int& p = parent[static_cast<std::size_t>(i)];
    p = parent[static_cast<std::size_t>(p)];  // path halving
    i = p;
  }
  return i;
}

// The set's root is always its smallest run index.
void Join(std::vector<int>& parent, int a, int b) {
  a = Find(parent, a);
  b = Find(parent, b);
  if (a < b)
    parent[static_cast<std::size_t>(b)] = a;
  else if (b < a)
    parent[static_cast<std::size_t>(a)] = b;
}

}  // namespace

void FootDetector::FilterMask() {
  // One window filter serves the majority (median of a 0/1 mask), the opening and the closing.
  std::uint8_t* mask = m_Mask.data();
  std::uint8_t* scratch = m_Scratch.data();
  int* columns = m_ColumnSums.data();
  std::uint16_t* counts = m_RowCounts.data();
  const int w = m_Width, h = m_Height;
  if (m_Settings.blurSize > 1)
    WindowFilter<Window::Majority>(mask, mask, w, h, m_Settings.blurSize / 2, counts, columns);
  if (m_Settings.morphSize > 1) {
    const int r = m_Settings.morphSize / 2;
    WindowFilter<Window::Erode>(mask, scratch, w, h, r, counts, columns);  // opening: specks go
    WindowFilter<Window::Dilate>(scratch, mask, w, h, r, counts, columns);
    WindowFilter<Window::Dilate>(mask, scratch, w, h, r, counts, columns);  // closing: small cracks fill
    WindowFilter<Window::Erode>(scratch, mask, w, h, r, counts, columns);
  }
}

void FootDetector::FindRegions(std::vector<FootBox>& boxes) {
  // 8-connected regions from the runs of set pixels of each row: a run joins every run of the row above that
  // touches it, even at a corner.
  m_Runs.clear();
  m_Parent.clear();
  std::size_t above = 0, aboveEnd = 0;
  for (int y = 0; y < m_Height; ++y) {
    const std::uint8_t* row = m_Mask.data() + static_cast<std::ptrdiff_t>(y) * m_Width;
    const std::size_t start = m_Runs.size();
    std::size_t j = above;
    for (int x = 0; x < m_Width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int x0 = x;
      while (x < m_Width && row[x]) ++x;
      const int x1 = x - 1;
      const int index = static_cast<int>(m_Runs.size());
      m_Runs.push_back({x0, x1, y});
      m_Parent.push_back(index);
      while (j < aboveEnd && m_Runs[j].x1 < x0 - 1) ++j;
      for (std::size_t k = j; k < aboveEnd && m_Runs[k].x0 <= x1 + 1; ++k)
        Join(m_Parent, index, static_cast<int>(k));
    }
    above = start;
    aboveEnd = m_Runs.size();
  }

  // The box and pixel count of each region, gathered at its root (the region's first run).
  m_Regions.clear();
  m_Regions.resize(m_Runs.size());
  for (std::size_t i = 0; i < m_Runs.size(); ++i) {
    const Run& run = m_Runs[i];
    const std::size_t root = static_cast<std::size_t>(Find(m_Parent, static_cast<int>(i)));
    FootBox& b = m_Regions[root];  // x, y: top left; w, h: bottom right until the boxes are finished
    const int len = run.x1 - run.x0 + 1;
    if (root == i) {
      b = {static_cast<float>(run.x0),
           static_cast<float>(run.y),
           static_cast<float>(run.x1),
           static_cast<float>(run.y),
           0,
           len};
      continue;
    }
    b.x = std::min(b.x, static_cast<float>(run.x0));
    b.w = std::max(b.w, static_cast<float>(run.x1));
    b.h = std::max(b.h, static_cast<float>(run.y));
    b.area += len;
  }

  const float line = static_cast<float>(m_Settings.searchTop * m_Height);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_Runs.size(); ++i) {
    if (m_Parent[i] != static_cast<int>(i)) continue;
    FootBox b = m_Regions[i];
    b.w = b.w - b.x + 1;
    b.h = b.h - b.y + 1;
    if (b.area < m_Settings.minBlobArea || b.area > m_Settings.maxBlobArea || b.y + b.h <= line) continue;
    b.score = 0.5f + 0.5f * static_cast<float>(b.area) / (b.w * b.h);
    m_Regions[kept++] = b;  // kept <= i: the roots already read are not needed again
  }
  m_Regions.resize(kept);
  std::sort(m_Regions.begin(), m_Regions.end(), [](const FootBox& a, const FootBox& b) {
    if (a.area != b.area) return a.area > b.area;
    if (a.x != b.x) return a.x < b.x;
    return a.y < b.y;
  });
  const std::size_t n = std::min(kept, static_cast<std::size_t>(m_Settings.maxBoxes));
  boxes.assign(m_Regions.begin(), m_Regions.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace juggle
