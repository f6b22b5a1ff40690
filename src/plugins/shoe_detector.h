#pragma once
// Finds the player's shoes, not the legs, in the detection picture, with classical computer vision and no
// learned model:
//
//   1. calibration: the first pictures, while the player stands out of view, teach the empty floor and the
//      camera's noise at each pixel (matched to the first picture's exposure, so a flickering light is not
//      taken for noise); calibration ends when the picture starts to change (the player steps in) or after
//      calibration_frames pictures;
//   2. each picture's overall brightness and colour balance are matched to the floor's (exposure drift,
//      flicker), and every pixel is compared with the floor it hides, within that pixel's noise: floor,
//      shadow (darker with the same colour balance, keeping the floor's pattern across its strong edges, and
//      not in a neighbourhood where that pattern was lost) or foreground; a pixel like the floor that still
//      differs by more than its noise is judged again by its 5 x 5 neighbourhood's mean against the floor's,
//      within the noise of a mean (a dark shoe on a dark floor in dim light);
//   3. the trousers' colours (the shades the legs show) are taken from the band at the top of the picture,
//      where only legs can be, and from the foreground well above each column's lowest; shoe pixels are
//      foreground pixels that are none of those colours, a little lighter, or a blend of two of them;
//   4. connected regions of shoe pixels become boxes; a region that is only a sole line under trousers of
//      the shoe's own colour grows upwards to a shoe's shape; regions that are not shaped like a shoe, or
//      that sit in the trousers' band, score below the game's threshold (0.4).
//
// The floor keeps being learned slowly where no player is. A picture too dark to tell shoes from the floor,
// or one that no longer shows the floor that was learned, is reported (Notes) so that the game can say so.
//
// The work is done on the picture at half size (noise averages out, a shake of a pixel matters less); boxes
// are in the picture's own pixels (origin top left, y down). Plain code with buffers reserved at the first
// picture: a detection allocates nothing. One thread at a time per detector.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/render/texture.h"

namespace juggle {

class ModelFile;

struct ShoeDetectorSettings {
  // Calibration
  int calibrationFrames = 10;       // most pictures of the empty floor learned
  int minCalibrationFrames = 3;     // fewest; a change before then starts the calibration again
  double calibrationChange = 0.02;  // share of the picture that must change to end the calibration
  // Floor, shadow, foreground
  double threshold = 3.0;       // distance from the floor, in noise deviations, that is foreground
  double noiseFloor = 2.5;      // least noise deviation assumed, levels of 255
  double shakeAllowance = 0.5;  // pixels of camera shake forgiven at the floor's edges
  double shadowMin = 0.5;       // a shadow keeps at least this share of the floor's brightness
  double shadowMax = 1.0;       // and at most this
  double shadowChroma = 0.07;   // colour change a shadow may bring, share of the brightness
  double updateRate = 0.02;     // how fast the floor is relearned where no player is, per picture
  // Trousers and shoes
  double trouserBand = 0.1;     // the top share of the picture that holds only trousers
  double trouserShare = 0.015;  // a colour is the trousers' when this share of the band's pixels is near it
  int minArea = 140;            // least shoe pixels of a region (full-size pixels)
  double searchTop = 0.3;       // a shoe's bottom lies below this share of the picture height
  double shoeAspect = 0.85;     // height / width of a shoe, for one seen only by its sole
  int maxBoxes = 4;
  // Warnings
  int darkLevel = 40;          // median brightness (0..255) below which the picture is too dark
  double noFloorShare = 0.85;  // share of foreground above which the learned floor is no longer seen

  static constexpr std::string_view kFormat = "juggle-detector 2";

  bool operator==(const ShoeDetectorSettings&) const = default;

  // The settings of a detector model file: warns about unknown keys and a foreign format, keeps these
  // built-in values for missing keys, and replaces a value out of its range with the nearest allowed one,
  // with a warning.
  static ShoeDetectorSettings FromModel(const ModelFile& file);
};

// A picture in memory, top row first, width * height pixels of `format` without row padding. RGBAFloat32
// channels are 0..1.
struct FootImage {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
  TextureFormat format = TextureFormat::RGBAFloat32;
};

// One shoe found: its box in picture pixels, its score and its pixel count.
struct FootBox {
  float x = 0, y = 0, w = 0, h = 0;
  float score = 0;
  int area = 0;
};

class ShoeDetector {
 public:
  enum class Status : std::uint8_t {
    Found,        // the boxes hold what was found (possibly nothing)
    Calibrating,  // the picture was learned as empty floor; no boxes yet
    Failed,       // nothing was learned; lastError() says why
  };
  // What the last picture said about the conditions.
  struct Notes {
    bool dark = false;     // too dark to tell shoes from the floor
    bool noFloor = false;  // most of the picture is not the floor that was learned
    float brightness = 0;  // median brightness, 0..255
    float foreground = 0;  // share of the picture that is not floor or shadow
  };

  explicit ShoeDetector(const ShoeDetectorSettings& settings = {});
  ShoeDetector(const ShoeDetector&) = delete;
  ShoeDetector& operator=(const ShoeDetector&) = delete;

  // Learns or searches the picture: at most maxBoxes boxes, best first. A picture of another size than the
  // one before starts a new calibration.
  Status Detect(const FootImage& image, std::vector<FootBox>& boxes);
  // Forgets the floor; the next pictures calibrate again. A detector that had learned a floor keeps it as the
  // reference until the new one is learned: while legs stand in the top of the view where that floor was
  // (the player is still in front of the camera), nothing is learned, for up to kMaxLegWait pictures; a view
  // that changed nearly everywhere (the camera was moved) is learned at once.
  void Recalibrate();
  // Scales how readily a pixel counts as unlike the floor: the threshold becomes threshold / factor
  // (factor > 0; 1 is the settings' own). Takes effect at the next picture.
  void SetSensitivity(double factor) {
    if (factor > 0) m_Sensitivity = factor;
  }
  // The threshold in use, in noise deviations.
  double threshold() const { return m_Settings.threshold / m_Sensitivity; }

  bool calibrated() const { return m_Calibrated; }
  const Notes& notes() const { return m_Notes; }
  // Why the last Detect failed (empty after a success).
  std::string_view lastError() const { return m_Error; }
  const ShoeDetectorSettings& settings() const { return m_Settings; }
  // The last picture's classes at half size (0 floor, 1 shadow, 2 foreground, 3 shoe, 4 deep
  // shadow), and that size.
  std::span<const std::uint8_t> classes() const { return m_Class; }
  int workWidth() const { return m_W; }
  int workHeight() const { return m_H; }

 private:
  struct Region {
    int x0, y0, x1, y1;  // work pixels, inclusive
    int area;
    int minX = 0, maxX = 1 << 30;  // the columns its box may grow over (a shoe parted from its neighbour)
  };
  void Prepare(int width, int height);
  bool Shrink(const FootImage& image);
  bool Calibrate();  // true when the picture was learned as floor
  void FinishCalibration();
  void Classify();
  void LearnTrousers();
  void FindShoes(std::vector<FootBox>& boxes);
  // The column at which a region as wide as two shoes parts into two touching shoes, or -1 for one shoe.
  int SplitColumn(const Region& r);
  // The share of a region's columns that have foreground right above the region: a shoe has its leg there.
  float LegAbove(const Region& r) const;
  // Grows a box upwards to a shoe's height over what is not the floor.
  void GrowToShoeHeight(Region& r) const;
  // Adds the lowest part of each leg that has no shoe found on it (below `line`, picture pixels).
  void FindLegEnds(float line);
  // Moves a box's left, right and bottom edges (which border the floor) to where the picture's difference
  // from the floor falls to half of the shoe's: a blurred or blended edge that the classes cut short.
  void FitEdges(FootBox& box) const;
  // Moves a box's top to where the leg above it changes colour (the hem, a sock's or an ankle's edge).
  void FitTop(FootBox& box) const;
  void UpdateFloor();
  bool TrouserLike(const float* c, const float* floor) const;

  ShoeDetectorSettings m_Settings;
  double m_Sensitivity = 1;
  int m_Width = 0, m_Height = 0;  // picture size
  int m_W = 0, m_H = 0;           // work size (half)
  bool m_Calibrated = false;
  bool m_OldFloor = false;  // m_Floor still holds the floor of the calibration before Recalibrate
  static constexpr int kMaxLegWait = 90;  // pictures waited for the legs to leave (3 s at 30 a second)
  int m_LegWait = 0;
  // Whether legs stand in the top of the view where the old floor was.
  bool LegsOverOldFloor();
  int m_CalibrationCount = 0;
  int m_CalibrationRestarts = 0;
  float m_Noise = 0;  // noise deviation of the work picture, levels
  std::array<float, 3> m_Gain{1, 1, 1};
  Notes m_Notes;
  std::string_view m_Error;

  // Buffers of the work size, reused from picture to picture.
  std::vector<float> m_Picture;  // RGB
  std::vector<float> m_Floor;    // RGB, at the calibration's exposure
  std::vector<float> m_Sum, m_SumSq;
  std::vector<float> m_Sigma;    // per pixel: noise and edge allowance
  std::vector<float> m_Var;      // per pixel: the floor's variance over the pictures learned
  std::vector<float> m_NoiseAt;  // per pixel: the floor's noise deviation (no edge allowance)
  std::vector<float> m_Tmp;
  // The same at the scale of a few pixels (the means of 5 x 5 windows): a dark shoe on a dark floor in dim
  // light differs from the floor by less than a pixel's noise, but by many times the noise of a mean.
  std::vector<float> m_Mean;           // RGB: the picture's
  std::vector<float> m_FloorMean;      // RGB: the floor's, at the calibration's exposure
  std::vector<float> m_MeanSumSq;      // calibration: the means' squares summed over the pictures learned
  std::vector<float> m_MeanSigma;      // per pixel: the mean's noise and edge allowance
  std::vector<float> m_Tmp3;           // RGB scratch
  std::vector<float> m_MeanColumns;    // a row of RGB sums
  std::vector<float> m_Luma;           // the picture's brightness
  std::vector<float> m_FloorLuma;      // the floor's brightness (at least 1)
  std::vector<std::uint8_t> m_Edge;    // the floor's edges near each pixel (flags)
  std::vector<std::uint8_t> m_Hidden;  // the floor's pattern is lost here: something covers it
  // Sums over the picture up to each pixel of the floor edges tested (low 32 bits) and of those whose
  // pattern was lost (high 32 bits), one row and column of zeros first.
  std::vector<std::uint64_t> m_PatternSums;
  void MarkFloorEdges();
  std::vector<std::uint8_t> m_Class, m_Mask, m_Scratch;
  std::vector<std::uint16_t> m_RowCounts;
  std::vector<int> m_Columns;
  std::vector<float> m_Samples;
  std::vector<int> m_Labels;
  std::vector<int> m_Parent;
  std::vector<Region> m_Regions;
  std::vector<Region> m_Legs;
  std::vector<int> m_ColumnBottom;
  mutable std::vector<float> m_RowMean;  // per row: mean colour and whether the row can say (FitTop)
  std::vector<FootBox> m_Found;
  static constexpr int kRatioBins = 256;
  static constexpr float kRatioStep = 0.01f;  // log-brightness per bin of the exposure histogram
  std::array<float, kRatioBins> m_RatioHistogram{};
  bool m_HaveClasses = false;  // m_Class holds the last picture's classes
  // The trousers' colours: a histogram of the top band (8 x 8 x 8 bins) and its strongest bins' colours.
  static constexpr int kMaxPalette = 6;
  std::array<float, 512> m_BinCount{};
  std::array<std::array<float, 3>, 512> m_BinColour{};
  std::array<std::array<float, 3>, kMaxPalette> m_Palette{};
  int m_PaletteSize = 0;
};

}  // namespace juggle
