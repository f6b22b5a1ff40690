#pragma once
// Finds the player's feet in the detection picture with classical computer vision, no learned model:
//
//   1. background model: OpenCV's Gaussian-mixture background subtractor (MOG2) learns the picture without
//      the player and marks each pixel as background, shadow or foreground;
//   2. foreground mask: mask values at or above mask_threshold (shadows dropped), a majority (median) filter,
//      then an opening (removes specks) and a closing (fills small holes);
//   3. connected regions (8-connected) whose bottom edge reaches below search_top of the picture height and
//      whose pixel count lies in [min_blob_area, max_blob_area], the largest max_boxes of them.
//
// Each region becomes a box in the picture's own pixels (origin top left, y down) with a score of
// 0.5 + 0.5 x fill, fill being the share of the box the region covers: a compact shoe-like blob scores near
// 1, a thin diagonal streak near 0.5. The first warm_up_frames pictures are only learned.
//
// The background model learns all the time, so that light changes fade away: with the built-in rate
// (1 / history, history 300) a region that keeps still for about a tenth of the history (some 30 pictures)
// becomes background, and so does one that covers the same pixels for more than about a tenth of the
// recent pictures. learning_rate = 0 keeps the background learned during the warm-up for good instead.
//
// The detector is plain code, independent of the engine: it takes a picture in memory and returns boxes. One
// thread at a time per detector. After the first picture (and after a change of picture size) a detection
// allocates nothing of its own; the background model allocates one small block per picture inside OpenCV.
//
// Needs OpenCV at build time. A build without it still has this class: Available() is false and Detect fails.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/render/texture.h"

namespace juggle {

class ModelFile;

struct FootDetectorSettings {
  // Background model
  int history = 300;          // frames the background model remembers
  double varThreshold = 25;   // squared distance from the background, in variances, that is foreground
  bool detectShadows = true;  // mark shadows separately (they are dropped by mask_threshold)
  double learningRate = -1;   // after the warm-up; -1: automatic (1 / history); 0: frozen; up to 1: fixed
  int warmUpFrames = 30;      // pictures learned before the first box is reported
  // Foreground mask
  int maskThreshold = 200;  // mask values 0..255 at or above this are foreground (shadows are 127)
  int blurSize = 5;   // majority filter window, pixels (0 or 1: none; an even size acts as the next odd)
  int morphSize = 5;  // opening and closing window, pixels (0 or 1: none)
  // Regions
  int minBlobArea = 300;    // pixels
  int maxBlobArea = 20000;  // pixels
  double searchTop = 0.35;  // a region's bottom edge must lie below this fraction of the picture height
  int maxBoxes = 4;

  static constexpr std::string_view kFormat = "juggle-detector 1";

  // The settings of a detector model file: warns about unknown keys and a foreign format, keeps these
  // built-in values for missing keys, and replaces a value out of its range with the nearest allowed one,
  // with a warning.
  static FootDetectorSettings FromModel(const ModelFile& file);
};

// A picture in memory, top row first, width * height pixels of `format` without row padding. RGBAFloat32
// channels are 0..1.
struct FootImage {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
  TextureFormat format = TextureFormat::RGBAFloat32;
};

// One region found: its box in picture pixels, its score and its pixel count.
struct FootBox {
  float x = 0, y = 0, w = 0, h = 0;
  float score = 0;
  int area = 0;
};

class FootDetector {
 public:
  enum class Status : std::uint8_t {
    Found,      // the boxes hold what was found (possibly nothing)
    WarmingUp,  // the picture was learned; no boxes yet
    Failed,     // nothing was learned; lastError() says why
  };

  // Whether this build can detect at all (it was built with OpenCV).
  static bool Available();

  explicit FootDetector(const FootDetectorSettings& settings = {});
  ~FootDetector();
  FootDetector(const FootDetector&) = delete;
  FootDetector& operator=(const FootDetector&) = delete;

  // Learns the picture and finds the feet in it: at most maxBoxes boxes, largest first. A picture of another
  // size than the one before restarts the background model (and its warm-up).
  Status Detect(const FootImage& image, std::vector<FootBox>& boxes);
  // Forgets the background; the next picture starts a new warm-up.
  void Reset();
  // Scales how readily a pixel counts as foreground: the background model's threshold becomes
  // varThreshold / factor (factor > 0; 1 is the settings' own threshold). Takes effect at the next picture.
  void SetSensitivity(double factor);
  // The threshold in use.
  double varThreshold() const { return m_Settings.varThreshold / m_Sensitivity; }

  // Why the last Detect failed (empty after a success).
  std::string_view lastError() const { return m_Error; }
  const FootDetectorSettings& settings() const { return m_Settings; }
  // Pictures learned since the start or the last Reset.
  int framesLearned() const { return m_Frames; }
  // The foreground mask of the last picture after filtering: width * height bytes, 1 = foreground.
  std::span<const std::uint8_t> mask() const { return m_Mask; }

  struct Impl;

 private:
  double m_Sensitivity = 1;
  void Prepare(int width, int height);
  bool ToBgr(const FootImage& image);
  void FilterMask();
  void FindRegions(std::vector<FootBox>& boxes);

  FootDetectorSettings m_Settings;
  std::unique_ptr<Impl> m_Impl;
  int m_Width = 0, m_Height = 0;
  int m_Frames = 0;
  std::string_view m_Error;
  // Buffers reserved for the picture size, reused from picture to picture.
  std::vector<std::uint8_t> m_Mask, m_Scratch;
  std::vector<std::uint16_t> m_RowCounts;
  std::vector<int> m_ColumnSums;  // column sums and window widths of the filters
  struct Run {
    int x0, x1, y;  // x1 inclusive
  };
  std::vector<Run> m_Runs;
  std::vector<int> m_Parent;
  std::vector<FootBox> m_Regions;
};

}  // namespace juggle
