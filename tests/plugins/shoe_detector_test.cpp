#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "leg_sequences.h"
#include "platform/engine/debug_log.h"
#include "plugins/model_file.h"
#include "plugins/shoe_detector.h"

using namespace juggle;
using juggle::testing::LegSequence;
using juggle::testing::SequenceFrame;
using juggle::testing::SequenceSpec;
using juggle::testing::ShoeTruth;
using Status = ShoeDetector::Status;

namespace {

constexpr int kW = LegSequence::kWidth, kH = LegSequence::kHeight;

// The image is built on rgb.data(), so the vector has to outlive the Detect call; a temporary from
// Plain lasts until the end of the full expression, which is long enough.
FootImage Image(const std::vector<std::uint8_t>& rgb) { return {rgb.data(), kW, kH, TextureFormat::RGB8}; }

float IoU(const FootBox& a, const ShoeTruth& t) {
  const float x0 = std::max(a.x, t.x), y0 = std::max(a.y, t.y);
  const float x1 = std::min(a.x + a.w, t.x + t.w), y1 = std::min(a.y + a.h, t.y + t.h);
  // Clamping at 0 keeps boxes apart in both directions from giving a positive product of two
  // negatives. Two equal boxes 60 wide, shifted by 20 in x, give 40 / 80 = 0.5, just a match in
  // Play.
  const float inter = std::max(0.f, x1 - x0) * std::max(0.f, y1 - y0);
  return inter / (a.w * a.h + t.w * t.h - inter);
}

// Shoes a sequence shows and how many of them got a box the game would take, and the boxes the game would
// take that are on no shoe (on a leg, a shadow, the floor).
struct Tally {
  int shoes = 0, found = 0, wrong = 0, calibrating = 0;
};

Tally Play(SequenceSpec spec, int frames) {
  spec.frames = frames;
  spec.motionBlur = false;  // faster; the benchmark keeps it
  LegSequence sequence(spec);
  ShoeDetector detector;
  SequenceFrame frame;
  std::vector<FootBox> boxes;
  Tally t;
  for (int i = 0; i < frames; ++i) {
    sequence.Render(i, frame);
    const Status status = detector.Detect(Image(frame.rgb), boxes);
    EXPECT_NE(status, Status::Failed) << detector.lastError();
    if (status == Status::Calibrating) {
      ++t.calibrating;
      EXPECT_FALSE(frame.playerIn) << "frame " << i << " was learned as the empty floor";
      continue;
    }
    // Reached only for searched frames, so shoes are not held against the detector while it
    // calibrates.
    for (const ShoeTruth& s : frame.shoes) t.shoes += s.counted;
    bool used[2] = {false, false};
    for (const FootBox& b : boxes) {
      // Boxes outside these limits count as neither found nor wrong: a 60 x 50 box scored 0.5 is
      // looked at, a 60 x 40 one is not.
      if (b.score <= 0.4f || b.h <= 40 || b.w <= 20 || b.h >= 200 || b.w >= 150 || b.y <= 0) continue;
      bool hit = false;
      for (int k = 0; k < 2; ++k) {
        const ShoeTruth& s = frame.shoes[static_cast<std::size_t>(k)];
        // A second box on the same shoe, or one on a visible shoe that is not counted, is a hit
        // that adds nothing to found, so found cannot exceed shoes.
        if (s.visible && IoU(b, s) >= 0.5f) {
          hit = true;
          if (s.counted && !used[k]) ++t.found;
          used[k] = true;
        }
      }
      t.wrong += hit ? 0 : 1;
    }
  }
  return t;
}

// A few sequences of the evaluation set, shortened: shoes far from the trousers' colour, the same colour
// told apart by the sole, striped trousers, the player's shadow, a grey shoe on a grey floor.
class ShoeDetectorOnLegs : public ::testing::TestWithParam<std::string> {};

TEST_P(ShoeDetectorOnLegs, FindsBothShoesAndNeverTheLegs) {
  const std::vector<SequenceSpec> set = juggle::testing::EvaluationSet();
  const auto spec =
      std::find_if(set.begin(), set.end(), [](const SequenceSpec& s) { return s.name == GetParam(); });
  ASSERT_NE(spec, set.end());
  const Tally t = Play(*spec, 110);
  EXPECT_GE(t.calibrating, 3) << "the empty floor is learned first";
  ASSERT_GT(t.shoes, 100);
  // Integer arithmetic: with 150 shoes at least 135 must be found and at most 3 boxes may be
  // wrong. The check for more than 100 above keeps these shares from resting on a handful.
  EXPECT_GE(t.found, t.shoes * 9 / 10) << t.found << " of " << t.shoes;
  EXPECT_LE(t.wrong, t.shoes / 50) << "boxes on no shoe";
}

INSTANTIATE_TEST_SUITE_P(, ShoeDetectorOnLegs,
                         ::testing::Values("plain-white-shoes-jeans", "dark-shoes-under-dark-trousers",
                                           "striped-trousers-carpet", "moving-shadow-tiles",
                                           "grey-shoes-grey-floor"),
                         [](const auto& info) {
                           std::string n = info.param;
                           // GoogleTest allows only letters, digits and underscores in parameter
                           // names.
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// A plain picture of one colour with noise.
std::vector<std::uint8_t> Plain(int r, int g, int b, unsigned seed) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 3);
  for (std::size_t i = 0; i < px.size(); ++i) {
    // Unsigned overflow wraps, so a seed gives the same picture each time. The top byte is used
    // because the low bits of such a generator repeat quickly; modulo 5 and minus 2 turn it into
    // -2 .. 2, so 120 becomes 118 .. 122.
    seed = seed * 1664525u + 1013904223u;
    const int v = (i % 3 == 0 ? r : i % 3 == 1 ? g : b) + static_cast<int>((seed >> 24) % 5) - 2;
    px[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  }
  return px;
}

TEST(ShoeDetector, CalibratesOnTheEmptyFloorUntilThePictureChangesAndAgainWhenAsked) {
  ShoeDetector detector;
  std::vector<FootBox> boxes;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(detector.Detect(Image(Plain(120, 110, 100, i)), boxes), Status::Calibrating);
  EXPECT_FALSE(detector.calibrated());
  // A dark shoe steps in: the calibration ends with this picture, which is searched at once.
  std::vector<std::uint8_t> shoe = Plain(120, 110, 100, 9);
  for (int y = 300; y < 350; ++y)
    for (int x = 80; x < 140; ++x) std::fill_n(&shoe[(static_cast<std::size_t>(y) * kW + x) * 3], 3, 20);
  EXPECT_EQ(detector.Detect(Image(shoe), boxes), Status::Found);
  EXPECT_TRUE(detector.calibrated());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].x, 80, 2);
  EXPECT_NEAR(boxes[0].y, 300, 2);
  EXPECT_NEAR(boxes[0].w, 60, 3);
  EXPECT_NEAR(boxes[0].h, 50, 3);
  EXPECT_GT(boxes[0].score, 0.4f);
  // The whole floor a little darker (the camera's exposure): still nothing but the shoe.
  std::vector<std::uint8_t> darker = shoe;
  // Floor and shoe are scaled alike, 120 to about 96 and 20 to about 16, so brightness alone must
  // not turn the floor into boxes.
  for (std::uint8_t& v : darker) v = static_cast<std::uint8_t>(v * 0.8f);
  EXPECT_EQ(detector.Detect(Image(darker), boxes), Status::Found);
  EXPECT_EQ(boxes.size(), 1u);
  detector.Recalibrate();
  EXPECT_EQ(detector.Detect(Image(Plain(120, 110, 100, 3)), boxes), Status::Calibrating);
  // Another picture size starts a new calibration too.
  std::vector<std::uint8_t> small(64 * 64 * 3, 100);
  for (int i = 0; i < 3; ++i) detector.Detect({small.data(), 64, 64, TextureFormat::RGB8}, boxes);
  EXPECT_EQ(detector.Detect(Image(Plain(120, 110, 100, 4)), boxes), Status::Calibrating);
}

// Light grey tiles with dark grout (every 40 pixels, 3 wide), with noise.
std::vector<std::uint8_t> Tiles(unsigned seed) {
  std::vector<std::uint8_t> px = Plain(180, 180, 180, seed);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (x % 40 < 3 || y % 40 < 3)
        for (int c = 0; c < 3; ++c) {
          std::uint8_t& v = px[(static_cast<std::size_t>(y) * kW + x) * 3 + static_cast<std::size_t>(c)];
          v = static_cast<std::uint8_t>(v - 80);
        }
  return px;
}

// The share of the work pixels in [x0, x1) x [y0, y1) (picture pixels) that are not floor or shadow.
float ForegroundShare(const ShoeDetector& d, int x0, int y0, int x1, int y1) {
  int fg = 0, all = 0;
  for (int y = y0 / 2; y < y1 / 2; ++y)
    for (int x = x0 / 2; x < x1 / 2; ++x, ++all) {
      const std::uint8_t c = d.classes()[static_cast<std::size_t>(y) * d.workWidth() + x];
      fg += c == 2 || c == 3 ? 1 : 0;
    }
  return static_cast<float>(fg) / static_cast<float>(all);
}

TEST(ShoeDetector, AShadowKeepsTheFloorsPatternAGreyShoeOfTheGroutsColourHidesIt) {
  ShoeDetector detector;
  std::vector<FootBox> boxes;
  for (unsigned i = 0; i < 12 && !detector.calibrated(); ++i) detector.Detect(Image(Tiles(i)), boxes);
  ASSERT_TRUE(detector.calibrated());
  // A shadow: the tiles and their grout at 0.6 of their light.
  std::vector<std::uint8_t> shadow = Tiles(21);
  for (int y = 230; y < 350; ++y)
    for (int x = 50; x < 174; ++x)
      for (int c = 0; c < 3; ++c) {
        std::uint8_t& v = shadow[(static_cast<std::size_t>(y) * kW + x) * 3 + static_cast<std::size_t>(c)];
        v = static_cast<std::uint8_t>(v * 0.6f);
      }
  ASSERT_EQ(detector.Detect(Image(shadow), boxes), Status::Found);
  EXPECT_LT(ForegroundShare(detector, 60, 240, 164, 340), 0.03f);
  // A flat grey shoe as dark as the grout: over the tiles it looks like their shadow, over the grout like
  // the floor; only the lost pattern tells.
  std::vector<std::uint8_t> shoe = Tiles(22);
  for (int y = 230; y < 350; ++y)
    for (int x = 50; x < 174; ++x) std::fill_n(&shoe[(static_cast<std::size_t>(y) * kW + x) * 3], 3, 100);
  ASSERT_EQ(detector.Detect(Image(shoe), boxes), Status::Found);
  EXPECT_GT(ForegroundShare(detector, 60, 240, 164, 340), 0.2f);
  // Inside a tile, away from its grout, the shoe looks like a shadow pixel by pixel (0 % foreground when
  // pixels are judged alone); the grout around it lost its pattern, the shadow's did not.
  EXPECT_GT(ForegroundShare(detector, 88, 248, 114, 274), 0.6f);
}

TEST(ShoeDetector, AFlickeringLightWhileTheFloorIsLearnedNeitherRestartsItNorDullsIt) {
  ShoeDetector detector;
  std::vector<FootBox> boxes;
  const auto lit = [](std::vector<std::uint8_t> px, float gain) {
    for (std::uint8_t& v : px) v = static_cast<std::uint8_t>(std::min(255.f, v * gain));
    return px;
  };
  // The light changes by 8 % from picture to picture: each picture is still the same empty floor.
  for (unsigned i = 0; i < 10; ++i)
    EXPECT_EQ(detector.Detect(Image(lit(Plain(120, 110, 100, i), i % 2 ? 1.08f : 0.92f)), boxes),
              Status::Calibrating);
  EXPECT_TRUE(detector.calibrated());
  // A shoe of a colour near the floor's is found: the floor's noise learned is the camera's, not the
  // flicker's.
  std::vector<std::uint8_t> shoe = Plain(120, 110, 100, 30);
  for (int y = 300; y < 350; ++y)
    for (int x = 80; x < 140; ++x) {
      std::uint8_t* p = &shoe[(static_cast<std::size_t>(y) * kW + x) * 3];
      p[0] = 95, p[1] = 112, p[2] = 130;
    }
  ASSERT_EQ(detector.Detect(Image(lit(shoe, 1.05f)), boxes), Status::Found);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].x, 80, 3);
  EXPECT_NEAR(boxes[0].w, 60, 4);
}

// The generated camera's motion JPEG: close to the picture at a high quality; at a low one, the 8 x 8
// blocks show as steps at their borders.
TEST(LegSequences, CompressLikeAMotionJpegCamera) {
  SequenceSpec spec = juggle::testing::EvaluationSet()[6];  // striped trousers on a carpet: detail
  spec.frames = 40;
  spec.motionBlur = false;
  const auto render = [&](int quality) {
    SequenceSpec s = spec;
    s.jpegQuality = quality;
    LegSequence sequence(s);
    SequenceFrame frame;
    for (int i = 0; i <= 30; ++i) sequence.Render(i, frame);
    return frame.rgb;
  };
  const std::vector<std::uint8_t> raw = render(0), high = render(90), low = render(20);
  const auto meanError = [&](const std::vector<std::uint8_t>& px) {
    double sum = 0;
    for (std::size_t i = 0; i < px.size(); ++i) sum += std::abs(px[i] - raw[i]);
    return sum / static_cast<double>(px.size());
  };
  EXPECT_LT(meanError(high), 3.0);
  EXPECT_GT(meanError(low), 1.5 * meanError(high));
  // Steps of green between neighbouring columns, at block borders and inside blocks.
  const auto steps = [&](const std::vector<std::uint8_t>& px, bool border) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x + 1 < kW; ++x) {
        if ((x % 8 == 7) != border) continue;
        const std::size_t a = (static_cast<std::size_t>(y) * kW + x) * 3, b = a + 3;
        sum += std::abs(px[a + 1] - px[b + 1]);
        ++count;
      }
    return sum / count;
  };
  EXPECT_GT(steps(low, true) / steps(low, false), 1.15 * steps(raw, true) / steps(raw, false));
}

// The per-pixel truth changes nothing drawn; it marks the shoes inside their truth boxes (within the pixel
// the boxes' half-pixel sampling may differ by), the legs above them, and the crossing animal.
TEST(LegSequences, LabelEachPixelWithWhatItShows) {
  SequenceSpec spec = juggle::testing::EvaluationSet()[0];
  spec.frames = 100;
  spec.crosser = juggle::testing::Crosser::Pet;
  LegSequence plain(spec), labelled(spec);
  labelled.SetLabels(true);
  SequenceFrame a, b;
  using juggle::testing::PixelTruth;
  for (int i = 0; i < 100; ++i) {
    plain.Render(i, a);
    labelled.Render(i, b);
  }
  EXPECT_TRUE(a.labels.empty());
  ASSERT_EQ(b.labels.size(), static_cast<std::size_t>(kW) * kH);
  EXPECT_EQ(a.rgb, b.rgb);
  long counts[4] = {0, 0, 0, 0}, shoeOutside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t l = b.labels[static_cast<std::size_t>(y) * kW + x];
      ++counts[l];
      if (l != static_cast<std::uint8_t>(PixelTruth::Shoe)) continue;
      bool inside = false;
      for (const ShoeTruth& t : b.shoes)
        inside = inside || (t.visible && x >= t.x - 1 && x <= t.x + t.w && y >= t.y - 1 && y <= t.y + t.h);
      shoeOutside += inside ? 0 : 1;
    }
  EXPECT_EQ(shoeOutside, 0);
  for (const ShoeTruth& t : b.shoes) ASSERT_TRUE(t.visible);
  // Both shoes, the legs reaching up out of the picture, and the animal have pixels of their own.
  EXPECT_GT(counts[static_cast<int>(PixelTruth::Shoe)],
            static_cast<long>(0.5f * b.shoes[0].w * b.shoes[0].h));
  EXPECT_EQ(b.labels[static_cast<std::size_t>(b.shoes[0].y - 30) * kW +
                     static_cast<std::size_t>(b.shoes[0].x + b.shoes[0].w / 2)],
            static_cast<std::uint8_t>(PixelTruth::Leg));
  EXPECT_GT(counts[static_cast<int>(PixelTruth::Crosser)], 50);
  EXPECT_GT(counts[static_cast<int>(PixelTruth::Floor)], kW * kH / 3);
}

// How the detector classed the pixels of the shoes and of the legs (the generator's truth) while the player
// stands, over the pictures searched: the share of each classed as shoe.
struct PixelShares {
  float shoeAsShoe = 0, legAsShoe = 0;
  float floorAsPlayer = 0;  // floor pixels classed as foreground or shoe
};

PixelShares ClassShares(SequenceSpec spec, int frames) {
  spec.frames = frames;
  spec.motionBlur = false;
  LegSequence sequence(spec);
  sequence.SetLabels(true);
  ShoeDetector detector;
  SequenceFrame frame;
  std::vector<FootBox> boxes;
  long shoe = 0, shoeAsShoe = 0, leg = 0, legAsShoe = 0, floor = 0, floorAsPlayer = 0;
  using juggle::testing::PixelTruth;
  for (int i = 0; i < frames; ++i) {
    sequence.Render(i, frame);
    if (detector.Detect(Image(frame.rgb), boxes) != Status::Found) continue;
    const auto cls = detector.classes();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto truth = static_cast<PixelTruth>(frame.labels[static_cast<std::size_t>(y) * kW + x]);
        const std::uint8_t c = cls[static_cast<std::size_t>(y / 2) * detector.workWidth() + x / 2];
        const bool asShoe = c == 3;
        if (truth == PixelTruth::Floor) ++floor, floorAsPlayer += c == 2 || c == 3;
        if (truth == PixelTruth::Shoe) ++shoe, shoeAsShoe += asShoe;
        if (truth == PixelTruth::Leg) ++leg, legAsShoe += asShoe;
      }
  }
  return {static_cast<float>(shoeAsShoe) / static_cast<float>(std::max(1L, shoe)),
          static_cast<float>(legAsShoe) / static_cast<float>(std::max(1L, leg)),
          static_cast<float>(floorAsPlayer) / static_cast<float>(std::max(1L, floor))};
}

// Shoes darker than the trousers are no shade of them: the trousers' palette holds the shades the legs
// show, their folds and sides included, and nothing darker is assumed.
TEST(ShoeDetectorPixels, ShoesDarkerThanTheClothesAreShoesNotTheClothesInShade) {
  struct Case {
    const char* name;
    juggle::testing::Rgb floor, trouser, shoe;
    juggle::testing::Legs legs;
  };
  using juggle::testing::Legs;
  const Case cases[] = {
      {"black shoes under grey trousers", {150, 140, 125}, {110, 110, 112}, {60, 60, 61}, Legs::Trousers},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SequenceSpec spec;
    spec.floorColour = c.floor;
    spec.trouser = spec.trouser2 = c.trouser;
    spec.shoe = c.shoe;
    spec.sole = c.shoe;
    spec.legs = c.legs;
    spec.skin = {200, 150, 120};
    spec.scenario = juggle::testing::Scenario::StandStill;
    const PixelShares shares = ClassShares(spec, 40);
    EXPECT_GT(shares.shoeAsShoe, 0.6f);
    EXPECT_LT(shares.legAsShoe, 0.03f);
  }
}

// A black shoe on a dark carpet in a dim room differs from the floor by less than a pixel's noise, but by
// many times the noise of the mean of its neighbourhood; the floor beside the legs stays the floor.
TEST(ShoeDetectorPixels, ADimShoeOnADarkFloorIsSeenInItsNeighbourhood) {
  SequenceSpec spec;
  spec.floor = juggle::testing::FloorKind::Carpet;
  spec.floorColour = {50, 45, 40};
  spec.shoe = spec.sole = {22, 22, 24};
  spec.trouser = spec.trouser2 = {120, 60, 40};
  spec.light = 0.3f;
  spec.noise = 4;
  spec.shadow = 0;
  spec.scenario = juggle::testing::Scenario::StandStill;
  const PixelShares shares = ClassShares(spec, 40);
  EXPECT_GT(shares.shoeAsShoe, 0.5f);
  EXPECT_LT(shares.floorAsPlayer, 0.02f);
}

TEST(ShoeDetector, SaysWhenThePictureIsTooDarkOrTheFloorIsNotInView) {
  ShoeDetector detector;
  std::vector<FootBox> boxes;
  detector.Detect(Image(Plain(20, 18, 16, 1)), boxes);
  EXPECT_TRUE(detector.notes().dark);
  // Learned on a tiled floor, then the camera is turned to a green wall.
  const std::vector<SequenceSpec> set = juggle::testing::EvaluationSet();
  SequenceFrame tiles;
  // Index 3 ties this test to the order of EvaluationSet(): that entry has to keep a tiled floor.
  LegSequence(set[3]).Render(0, tiles);
  ShoeDetector other;
  for (int i = 0; i < 10; ++i) other.Detect(Image(tiles.rgb), boxes);
  EXPECT_FALSE(other.notes().dark);
  ASSERT_TRUE(other.calibrated());
  EXPECT_EQ(other.Detect(Image(tiles.rgb), boxes), Status::Found);
  EXPECT_FALSE(other.notes().noFloor);
  other.Detect(Image(Plain(30, 160, 40, 2)), boxes);
  EXPECT_TRUE(other.notes().noFloor);
  EXPECT_GT(other.notes().foreground, 0.9f);
}

TEST(ShoeDetector, AnUnusablePictureFailsSayingWhy) {
  ShoeDetector detector;
  // Filled beforehand, so that the first failure has to clear it.
  std::vector<FootBox> boxes{{1, 2, 3, 4, 0.5f, 9}};
  struct Case {
    FootImage image;
    std::string_view why;
  };
  // Sixteen bytes cover the 2 x 2 picture, which needs 12 as RGB8, but not the 5000 x 10 one,
  // which would need 150000: the size must be refused before a pixel is read.
  const std::uint8_t px[16] = {};
  const Case cases[] = {{{nullptr, 10, 10, TextureFormat::RGB8}, "empty"},
                        {{px, 0, 10, TextureFormat::RGB8}, "empty"},
                        {{px, 5000, 10, TextureFormat::RGB8}, "larger than 4096"},
                        {{px, 2, 2, static_cast<TextureFormat>(9)}, "pixel format"}};
  for (const Case& c : cases) {
    EXPECT_EQ(detector.Detect(c.image, boxes), Status::Failed);
    EXPECT_NE(detector.lastError().find(c.why), std::string_view::npos) << detector.lastError();
    EXPECT_TRUE(boxes.empty());
  }
}

TEST(ShoeDetectorSensitivity, ScalesTheThresholdAndIgnoresFactorsThatAreNotPositive) {
  ShoeDetectorSettings settings;
  settings.threshold = 4;
  ShoeDetector detector(settings);
  // The threshold is the setting divided by the factor: 4 / 2 = 2, 4 / 0.5 = 8. 0 and -1 leave the
  // 8 of the step before, and 1 returns to 4 because the factors do not build on each other.
  const std::pair<double, double> cases[] = {{2, 2}, {0.5, 8}, {0, 8}, {-1, 8}, {1, 4}};
  for (auto [factor, threshold] : cases) {
    detector.SetSensitivity(factor);
    EXPECT_DOUBLE_EQ(detector.threshold(), threshold) << factor;
  }
}

TEST(ShoeDetectorSettingsTest, ComeFromTheModelTextWithWarningsForWhatIsWrong) {
  LogCapture cap;
  const ModelFile file = ModelFile::Parse(
      "format = juggle-detector 1\n"
      "calibration_frames = 20\n"
      "threshold = 500\n"
      "dark_level = 50\n"
      "colour = red\n",
      "m.txt");
  const ShoeDetectorSettings s = ShoeDetectorSettings::FromModel(file);
  EXPECT_EQ(s.calibrationFrames, 20);
  EXPECT_DOUBLE_EQ(s.threshold, 100.0);
  EXPECT_EQ(s.darkLevel, 50);
  EXPECT_EQ(s.minArea, ShoeDetectorSettings{}.minArea);
  EXPECT_TRUE(cap.Contains("m.txt: 'threshold' = 500 is outside 0.5 .. 100; 100 is used"));
  EXPECT_TRUE(cap.Contains("m.txt: unknown key 'colour' was ignored"));
  // Another format is a warning, not a refusal: the values above were still taken.
  EXPECT_TRUE(cap.Contains("the format is 'juggle-detector 1', not 'juggle-detector 2'"));
}

}  // namespace

namespace {

// AGAIN with the player still in view: nothing is learned while the legs stand where the floor was, the
// shoes are found once the empty floor has been learned again; a camera turned to another view is learned
// after a few seconds at most.
TEST(ShoeDetectorRecalibration, WaitsForTheEmptyViewAndLearnsAMovedCameraAtOnce) {
  const SequenceSpec spec = juggle::testing::EvaluationSet()[0];
  LegSequence sequence(spec);
  std::vector<SequenceFrame> frames(90);
  for (int i = 0; i < 90; ++i) sequence.Render(i, frames[static_cast<std::size_t>(i)]);
  ShoeDetector detector;
  std::vector<FootBox> boxes;
  for (int i = 0; i < 60; ++i) detector.Detect(Image(frames[static_cast<std::size_t>(i)].rgb), boxes);
  ASSERT_TRUE(detector.calibrated());

  detector.Recalibrate();
  for (int i = 60; i < 90; ++i)
    EXPECT_EQ(detector.Detect(Image(frames[static_cast<std::size_t>(i)].rgb), boxes), Status::Calibrating)
        << "frame " << i << ": the player is in view";
  // The player steps out: the floor is learned again, and the player who comes back is found.
  for (int i = 0; i < spec.emptyFrames; ++i)
    detector.Detect(Image(frames[static_cast<std::size_t>(i)].rgb), boxes);
  int found = 0;
  for (int i = 60; i < 90; ++i) {
    if (detector.Detect(Image(frames[static_cast<std::size_t>(i)].rgb), boxes) != Status::Found) continue;
    for (const FootBox& b : boxes) found += b.score > 0.4f ? 1 : 0;
  }
  EXPECT_TRUE(detector.calibrated());
  EXPECT_GT(found, 40) << "both shoes in most of the 30 pictures";

  // Another view altogether is learned, within the few seconds the detector waits for legs at most.
  detector.Recalibrate();
  SequenceSpec other = juggle::testing::EvaluationSet()[3];
  other.frames = 110;
  LegSequence moved(other);
  SequenceFrame picture;
  moved.Render(0, picture);
  for (int i = 0; i < 105 && !detector.calibrated(); ++i) detector.Detect(Image(picture.rgb), boxes);
  EXPECT_TRUE(detector.calibrated());
}

}  // namespace

// Legs in plain trousers standing on a plain floor, painted over a noisy floor picture: the shapes a shoe's
// box is built from, drawn simply.
struct Paint {
  std::vector<std::uint8_t> px;
  void Fill(int x0, int y0, int x1, int y1, int r, int g, int b) {
    for (int y = std::max(0, y0); y < std::min(kH, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kW, x1); ++x) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 3];
        p[0] = static_cast<std::uint8_t>(r), p[1] = static_cast<std::uint8_t>(g),
        p[2] = static_cast<std::uint8_t>(b);
      }
  }
  // A shoe: a box with its lower corners rounded off (the toes).
  void Shoe(int x0, int y0, int x1, int y1, int r, int g, int b) {
    const int round = (y1 - y0) / 2;
    for (int y = y0; y < y1; ++y) {
      const int below = y - (y1 - round);
      const int cut = below > 0 ? round - static_cast<int>(std::sqrt(round * round - below * below)) : 0;
      Fill(x0 + cut, y, x1 - cut, y + 1, r, g, b);
    }
  }
};

struct Truth {
  float x0, y0, x1, y1;
};

float IoU(const FootBox& a, const Truth& t) {
  const ShoeTruth s{t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0, true, true, false, false, false};
  return IoU(a, s);
}

TEST(ShoeDetectorGeometry, BoxesEachShoeOnlyOnceWhateverTheLegsAndShoesLookLike) {
  struct Case {
    const char* name;
    std::vector<Truth> shoes;  // shoe boxes, picture pixels; the trousers end at the shoe's top
    bool twoTone;              // the shoe's upper is of the trousers' colour, only a low sole strip is not
    bool floorUpper = false;   // the shoe's upper has the floor's colour: only its sole shows
    bool striped = false;      // bands of the trousers' colour across the shoe break its colour in pieces
    bool shadowBelow = false;  // a dark shadow joins the shoes below (no notch between pressed toes) and a
                               // dark seam parts them
    bool shadeOfTrousers = false;  // a low shoe of a darker shade of the trousers' colour: the box's top is
                                   // where the colour changes, not a shoe's height above its sole
  };
  const Case cases[] = {
      {"two feet apart", {{30, 300, 90, 350}, {134, 300, 194, 350}}, false},
      {"two feet together, touching", {{52, 300, 112, 350}, {112, 300, 172, 350}}, false},
      {"a shoe whose upper has the trousers' colour", {{30, 300, 90, 350}, {134, 300, 194, 350}}, true},
      {"a shoe whose upper has the floor's colour", {{30, 300, 90, 350}, {134, 300, 194, 350}}, false, true},
      {"a shoe broken by stripes of the trousers' colour",
       {{30, 300, 90, 350}, {134, 300, 194, 350}},
       false,
       false,
       true},
      {"two feet together in their shadow, parted by a seam",
       {{52, 300, 112, 350}, {112, 300, 172, 350}},
       false,
       false,
       false,
       true},
      {"a low shoe of a shade of the trousers' colour",
       {{30, 310, 100, 350}, {134, 310, 204, 350}},
       false,
       false,
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShoeDetector detector;
    std::vector<FootBox> boxes;
    for (int i = 0; i < 6; ++i) detector.Detect(Image(Plain(150, 140, 125, static_cast<unsigned>(i))), boxes);
    Paint picture{Plain(150, 140, 125, 99)};
    if (c.shadowBelow) picture.Fill(40, 346, 184, 358, 60, 56, 50);
    for (const Truth& t : c.shoes) {
      // The leg, a little narrower than the shoe, from the top of the picture down to the shoe.
      const int inset = static_cast<int>(t.x1 - t.x0) / 10;
      picture.Fill(static_cast<int>(t.x0) + inset, 0, static_cast<int>(t.x1) - inset,
                   static_cast<int>(t.y0) + 4, 50, 70, 120);
      if (c.floorUpper) {
        picture.Fill(static_cast<int>(t.x0) + 2, static_cast<int>(t.y1) - 10, static_cast<int>(t.x1) - 2,
                     static_cast<int>(t.y1) - 2, 235, 235, 235);
        continue;
      }
      if (c.shadeOfTrousers) {
        picture.Shoe(static_cast<int>(t.x0), static_cast<int>(t.y0), static_cast<int>(t.x1),
                     static_cast<int>(t.y1), 38, 53, 90);
        continue;
      }
      picture.Shoe(static_cast<int>(t.x0), static_cast<int>(t.y0), static_cast<int>(t.x1),
                   static_cast<int>(t.y1), c.twoTone ? 50 : 230, c.twoTone ? 70 : 225, c.twoTone ? 120 : 215);
      if (c.twoTone)
        picture.Fill(static_cast<int>(t.x0) + 8, static_cast<int>(t.y1) - 14, static_cast<int>(t.x1) - 8,
                     static_cast<int>(t.y1) - 6, 235, 235, 235);
      if (c.striped)
        for (int y = static_cast<int>(t.y0) + 12; y < static_cast<int>(t.y1) - 10; y += 12)
          picture.Fill(static_cast<int>(t.x0) + 4, y, static_cast<int>(t.x1) - 4, y + 6, 50, 70, 120);
      if (c.shadowBelow)
        picture.Fill(static_cast<int>(t.x0) - 2, static_cast<int>(t.y0) + 6, static_cast<int>(t.x0) + 2,
                     static_cast<int>(t.y1), 90, 85, 80);
    }
    ASSERT_EQ(detector.Detect(Image(picture.px), boxes), Status::Found);
    std::vector<FootBox> taken;
    for (const FootBox& b : boxes)
      if (b.score > 0.4f) taken.push_back(b);
    ASSERT_EQ(taken.size(), c.shoes.size());
    for (const Truth& t : c.shoes) {
      int on = 0;
      for (const FootBox& b : taken) {
        on += IoU(b, t) >= 0.5f;
        if (c.shadeOfTrousers && IoU(b, t) >= 0.5f) {
          EXPECT_NEAR(b.y, t.y0, 6) << "the box's top is the shoe's, shoe at x " << t.x0;
        }
      }
      EXPECT_EQ(on, 1) << "shoe at x " << t.x0;
    }
    for (const FootBox& b : taken) EXPECT_GT(b.h, 40) << "the game takes boxes taller than 40 pixels";
  }
}

// A dim room whose picture has little contrast is too dark only when the feet cannot be found in it: shoes
// that are found say the picture shows them, and the warning stays off.
TEST(ShoeDetector, ADimPictureWithTheFeetFoundIsNotTooDark) {
  const std::vector<SequenceSpec> set = juggle::testing::EvaluationSet();
  const auto spec = std::find_if(set.begin(), set.end(),
                                 [](const SequenceSpec& s) { return s.name == "dim-room-dark-shoes"; });
  ASSERT_NE(spec, set.end());
  SequenceSpec s = *spec;
  s.frames = 90;
  s.motionBlur = false;
  LegSequence sequence(s);
  ShoeDetector detector;
  SequenceFrame frame;
  std::vector<FootBox> boxes;
  int searched = 0, withFeet = 0, warnedWithFeet = 0;
  for (int i = 0; i < s.frames; ++i) {
    sequence.Render(i, frame);
    if (detector.Detect(Image(frame.rgb), boxes) != Status::Found) continue;
    ++searched;
    EXPECT_LT(detector.notes().brightness, 40.f);
    bool foot = false;
    for (const FootBox& b : boxes) foot = foot || b.score > 0.4f;
    withFeet += foot;
    warnedWithFeet += foot && detector.notes().dark;
  }
  ASSERT_GT(searched, 60);
  EXPECT_GT(withFeet, searched / 2);
  EXPECT_EQ(warnedWithFeet, 0);
}
