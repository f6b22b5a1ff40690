/*
 * Checks FootDetector on painted pictures whose right answers are known: FloorPictures draws a
 * noisy tiled floor with dark blobs on it, Image hands those pixels to Detect, and the boxes that
 * come back are compared with the blobs' own edges. A detector has to see its warm-up pictures of
 * the empty floor first, and answers WarmingUp until it has. The tests built on FootDetectorTest
 * are skipped in a build without OpenCV; the last two use plain TEST and so do not depend on that
 * fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/debug_log.h"
#include "plugins/foot_detector.h"
#include "plugins/model_file.h"
#include "webcam_pictures.h"

using namespace juggle;
using juggle::testing::Blob;
using juggle::testing::FloorPictures;
using Status = FootDetector::Status;

namespace {

constexpr int kW = FloorPictures::kWidth, kH = FloorPictures::kHeight;

// Passes on the vector's own pointer, so the vector must outlive the Detect call. Paint returns a
// reference to one buffer that it reuses, so an image made from it shows whatever was painted
// last.
FootImage Image(const std::vector<float>& rgba) { return {rgba.data(), kW, kH, TextureFormat::RGBAFloat32}; }

// Each blob has a box within `tolerance` pixels of its own on every side, and nothing else was found.
void ExpectBoxesOn(const std::vector<FootBox>& boxes, const std::vector<Blob>& blobs, float tolerance = 3) {
  // A failed ASSERT leaves this helper but not the test that called it. Callers that go on to use
  // the boxes must allow for a wrong count.
  ASSERT_EQ(boxes.size(), blobs.size());
  for (const Blob& b : blobs) {
    bool matched = false;
    // The order of the boxes plays no part here; a test that cares about it compares positions
    // itself.
    for (const FootBox& f : boxes)
      matched |= std::abs(f.x - b.Left()) <= tolerance && std::abs(f.y - b.Top()) <= tolerance &&
                 std::abs(f.w - 2 * b.rx) <= tolerance && std::abs(f.h - 2 * b.ry) <= tolerance;
    EXPECT_TRUE(matched) << "no box near the blob at (" << b.Left() << ", " << b.Top() << ") size "
                         << 2 * b.rx << " x " << 2 * b.ry;
  }
}

class FootDetectorTest : public ::testing::Test {
 protected:
  // Skipping in SetUp also keeps the test body from running, so the tests below need no check of
  // their own.
  void SetUp() override {
    if (!FootDetector::Available()) GTEST_SKIP() << "this build has no OpenCV";
  }
  // A detector that has learned the empty floor.
  void WarmUp(FootDetector& d) {
    // The count comes from the detector's own settings, so this suits both the built-in 30 frames
    // and QuickStart's 5. The last of these pictures still answers WarmingUp; the one after it is
    // the first to be examined.
    for (int i = 0; i < d.settings().warmUpFrames; ++i)
      ASSERT_EQ(d.Detect(Image(pictures.Paint()), boxes), Status::WarmingUp);
  }
  static FootDetectorSettings QuickStart() {
    FootDetectorSettings s;
    s.warmUpFrames = 5;
    return s;
  }
  // GoogleTest builds a new fixture for each test, so the noise starts from the same seed every
  // time and does not depend on which tests ran before.
  FloorPictures pictures;
  std::vector<FootBox> boxes;
};

class FootDetectorFormats : public FootDetectorTest, public ::testing::WithParamInterface<TextureFormat> {};

// Runs once for each pixel format, with the same pictures and the same expectations.
TEST_P(FootDetectorFormats, LearnsTheFloorThenFindsTwoMovingShoesAndNothingOnceTheyLeave) {
  const TextureFormat format = GetParam();
  std::vector<std::uint8_t> bytes;
  FootDetector d;  // the built-in settings: 30 warm-up frames
  // Returns the status and leaves the result in `boxes`. The byte formats are converted from the
  // float picture first; `bytes` lives outside the lambda so that its memory is reused from frame
  // to frame.
  auto feed = [&](const std::vector<Blob>& blobs) {
    const std::vector<float>& rgba = pictures.Paint(blobs);
    if (format == TextureFormat::RGBAFloat32) return d.Detect(Image(rgba), boxes);
    FloorPictures::ToBytes(rgba, format, bytes);
    return d.Detect({bytes.data(), kW, kH, format}, boxes);
  };
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(feed({}), Status::WarmingUp) << "frame " << i;
    EXPECT_TRUE(boxes.empty());
  }
  // Found means that the picture was examined, not that there is something in it: an empty floor
  // gives Found with no boxes.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(feed({}), Status::Found);
    EXPECT_TRUE(boxes.empty()) << "the empty floor, frame " << i;
  }
  // The shoes must not touch, or they would merge into one region. In the last frame (i = 19) the
  // left one is centred at x = 98 and ends at 123.5, while the right one begins at 139.5, which
  // leaves 16 pixels between them.
  for (int i = 0; i < 20; ++i) {
    // The left shoe slides right, the right one lifts: 51 x 65 pixels each, low in the picture.
    const std::vector<Blob> shoes = {{60.f + 2.f * static_cast<float>(i), 300, 25.5f, 32.5f},
                                     {165, 310.f - 3.f * static_cast<float>(i), 25.5f, 32.5f}};
    ASSERT_EQ(feed(shoes), Status::Found);
    ExpectBoxesOn(boxes, shoes);
    for (const FootBox& b : boxes) {
      // What the game's detection pool accepts.
      EXPECT_TRUE(b.h > 40 && b.h < 200 && b.w > 20 && b.w < 150 && b.y > 0 && b.score > 0.4f);
      // An ellipse fills about pi/4 of its box.
      EXPECT_NEAR(b.score, 0.5f + 0.5f * 0.785f, 0.03f);
    }
    // ExpectBoxesOn cannot end this test by itself, so stop at the first bad frame rather than
    // repeat the failure for the rest.
    if (HasFailure()) return;
  }
  // The very first picture without shoes must be empty: 20 frames of moving shoes may not leave a
  // mark in the learned floor that shows up as a region.
  ASSERT_EQ(feed({}), Status::Found);
  EXPECT_TRUE(boxes.empty()) << "the shoes have left";
}

INSTANTIATE_TEST_SUITE_P(, FootDetectorFormats,
                         ::testing::Values(TextureFormat::RGBAFloat32, TextureFormat::RGB8,
                                           TextureFormat::RGBA8),
                         [](const auto& info) {
                           // GoogleTest requires these names to be unique and made of letters,
                           // digits and underscores. A format added to the list above needs a case
                           // here too, or it would share the default name.
                           switch (info.param) {
                             case TextureFormat::RGB8:
                               return std::string("RGB8");
                             case TextureFormat::RGBA8:
                               return std::string("RGBA8");
                             default:
                               return std::string("RGBAFloat32");
                           }
                         });

TEST_F(FootDetectorTest, KeepsOnlyFootSizedRegionsLowInThePictureLargestFirst) {
  struct Case {
    const char* name;
    std::vector<Blob> blobs;
    std::vector<int> expected;  // indices into blobs, in the order of the boxes
  };
  // The bottom edge decides about height: the first blob ends at 60 + 30 = 90, above the line,
  // while the second starts at 85 but ends at 145 and is kept. An ellipse covers pi * rx * ry
  // pixels, so the five shoes have about 1037, 2073, 1414, 2513 and 754; sorted, that is 3, 1, 2,
  // 0, and the smallest is dropped.
  const std::vector<Case> cases = {
      {"too high (bottom edge at 90, the line at 140)", {{110, 60, 25, 30}}, {}},
      {"reaching below the line", {{110, 115, 25, 30}}, {0}},
      {"too small (about 200 pixels)", {{110, 300, 8, 8}}, {}},
      {"too large (about 33900 pixels)", {{112, 260, 90, 120}}, {}},
      {"five shoes: the four largest, largest first",
       {{30, 200, 15, 22}, {80, 330, 22, 30}, {140, 210, 18, 25}, {190, 340, 25, 32}, {110, 370, 12, 20}},
       {3, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new detector for each case, so that no blob of an earlier case is part of the learned
    // background.
    FootDetector d(QuickStart());
    WarmUp(d);
    ASSERT_EQ(d.Detect(Image(pictures.Paint(c.blobs)), boxes), Status::Found);
    std::vector<Blob> expected;
    for (int i : c.expected) expected.push_back(c.blobs[static_cast<std::size_t>(i)]);
    ExpectBoxesOn(boxes, expected);
    // Left edges are enough to tell the order, as the expected ones (165, 58, 122, 15) lie far
    // more than 3 pixels apart. Both sizes bound the loop because a wrong count has not ended the
    // test.
    for (std::size_t i = 0; i < boxes.size() && i < expected.size(); ++i)
      EXPECT_NEAR(boxes[i].x, expected[i].Left(), 3) << "box " << i << " is out of order";
  }
}

TEST_F(FootDetectorTest, RegionsAreEightConnectedAndTheClosingMendsSmallCracks) {
  FootDetectorSettings raw = QuickStart();
  // Without blur and morphology the regions come straight from the mask, so the first two cases
  // test the grouping of pixels alone.
  raw.blurSize = 0;
  raw.morphSize = 0;
  struct Case {
    const char* name;
    FootDetectorSettings settings;
    std::vector<Blob> blobs;
    std::vector<Blob> expected;
  };
  // Rectangles: x 60..89 and 90..119 touch at one corner only; x 80..103 and 106..129 leave a 2-pixel crack.
  const Blob upperLeft{75, 275, 15, 25, true}, lowerRight{105, 325, 15, 25, true};
  const Blob leftHalf{92, 300, 12, 30, true}, rightHalf{118, 300, 12, 30, true};
  // The two halves and the crack together: 24 + 2 + 24 = 50 pixels wide, from x = 80 to 129.
  const Blob whole{105, 300, 25, 30, true};
  const std::vector<Case> cases = {
      {"touching at a corner: one region", raw, {upperLeft, lowerRight}, {{90, 300, 30, 50}}},
      {"a 2-pixel crack, unfiltered: two regions", raw, {leftHalf, rightHalf}, {leftHalf, rightHalf}},
      {"a 2-pixel crack, closed by the built-in filtering", QuickStart(), {leftHalf, rightHalf}, {whole}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FootDetector d(c.settings);
    WarmUp(d);
    ASSERT_EQ(d.Detect(Image(pictures.Paint(c.blobs)), boxes), Status::Found);
    // The rectangles lie on whole pixels, so a box that is off by a single pixel fails. That also
    // holds for the mended crack: the filtering may close it but not move the outer edges.
    ExpectBoxesOn(boxes, c.expected, 0.5f);
  }
}

TEST_F(FootDetectorTest, SettingsFromAModelTextChangeWhatIsFound) {
  {
    // The shipped file states the built-in values, so a missing file or key changes nothing.
    LogCapture cap;
    ModelFile shipped;
    ASSERT_TRUE(ModelFile::Load(
        (std::filesystem::path(JUGGLE_SOURCE_DIR) / "data" / "streaming" / "de_model.tflite").string(),
        shipped));
    // `built` is a second variable in this declaration, left at the default settings for the
    // comparison below.
    const FootDetectorSettings s = FootDetectorSettings::FromModel(shipped), built;
    EXPECT_EQ(cap.Lines().size(), 0u);
    // The fields are listed by hand on both sides; a new setting is not compared until it is added
    // to both lists.
    EXPECT_EQ(
        std::tie(s.history, s.varThreshold, s.detectShadows, s.learningRate, s.warmUpFrames, s.maskThreshold,
                 s.blurSize, s.morphSize, s.minBlobArea, s.maxBlobArea, s.searchTop, s.maxBoxes),
        std::tie(built.history, built.varThreshold, built.detectShadows, built.learningRate,
                 built.warmUpFrames, built.maskThreshold, built.blurSize, built.morphSize, built.minBlobArea,
                 built.maxBlobArea, built.searchTop, built.maxBoxes));
  }
  LogCapture cap;
  // Three of these lines provoke a warning: the maximum is below the minimum, search_top is above
  // 1, and `colour` is not a known key. The comment after 5000 must not become part of the value.
  const ModelFile file = ModelFile::Parse(
      "format = juggle-detector 1\n"
      "warm_up_frames = 5\n"
      "min_blob_area = 5000   # more than a shoe\n"
      "max_blob_area = 100\n"
      "search_top = 2\n"
      "colour = red\n",
      "tuned.tflite");
  const FootDetectorSettings s = FootDetectorSettings::FromModel(file);
  EXPECT_EQ(s.warmUpFrames, 5);
  EXPECT_EQ(s.minBlobArea, 5000);
  EXPECT_EQ(s.maxBlobArea, 5000) << "the maximum cannot lie below the minimum";
  EXPECT_EQ(s.searchTop, 1.0);
  EXPECT_EQ(s.history, 300) << "a missing key keeps the built-in value";
  EXPECT_TRUE(cap.Contains("tuned.tflite: unknown key 'colour' was ignored"));
  EXPECT_TRUE(cap.Contains("tuned.tflite: 'search_top' = 2 is outside 0 .. 1; 1 is used"));
  EXPECT_TRUE(cap.Contains("tuned.tflite: 'max_blob_area' = 100 is outside 5000 .. "));

  // The same shoe: found with the built-in minimum, too small for the tuned one.
  FootDetector tuned(FootDetectorSettings::FromModel(ModelFile::Parse("min_blob_area = 5000\n", "t")));
  FootDetector plain(QuickStart());
  // The tuned detector has no warm_up_frames in its text and needs the built-in 30 pictures; the
  // plain one is ready after 5 and simply watches the empty floor for the rest.
  for (int i = 0; i < 30; ++i) {
    const std::vector<float>& floor = pictures.Paint();
    tuned.Detect(Image(floor), boxes);
    plain.Detect(Image(floor), boxes);
  }
  // About pi * 25 * 32 = 2513 pixels, roughly half of the tuned minimum of 5000.
  const std::vector<Blob> shoe = {{112, 300, 25, 32}};
  const std::vector<float>& picture = pictures.Paint(shoe);
  ASSERT_EQ(plain.Detect(Image(picture), boxes), Status::Found);
  ExpectBoxesOn(boxes, shoe);
  // `boxes` still holds the plain detector's shoe at this point, so the check below also shows
  // that Detect clears old boxes.
  ASSERT_EQ(tuned.Detect(Image(picture), boxes), Status::Found);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FootDetectorTest, AShoeThatKeepsStillFadesIntoTheBackgroundUnlessLearningIsFrozen) {
  FootDetectorSettings frozen = QuickStart();
  frozen.learningRate = 0;
  FootDetector learning(QuickStart()), still(frozen);
  WarmUp(learning);
  WarmUp(still);
  const std::vector<Blob> shoe = {{112, 300, 25.5f, 32.5f}};
  // Separate boxes, because both detectors look at the same picture and are judged side by side.
  std::vector<FootBox> stillBoxes;
  for (int i = 0; i < 60; ++i) {
    const std::vector<float>& picture = pictures.Paint(shoe);
    learning.Detect(Image(picture), boxes);
    still.Detect(Image(picture), stillBoxes);
    // Nothing is demanded between picture 20 and the end, so the exact moment of fading is left
    // open.
    if (i < 20) {
      EXPECT_EQ(boxes.size(), 1u) << "picture " << i << ": still there with the built-in rate";
    }
  }
  EXPECT_TRUE(boxes.empty()) << "60 pictures without moving: background with the built-in rate";
  ExpectBoxesOn(stillBoxes, shoe);
}

TEST_F(FootDetectorTest, AnUnusablePictureFailsAndANewSizeStartsAFreshWarmUp) {
  FootDetector d(QuickStart());
  WarmUp(d);
  EXPECT_EQ(d.Detect({nullptr, kW, kH, TextureFormat::RGBAFloat32}, boxes), Status::Failed);
  EXPECT_EQ(d.lastError(), "the picture is empty");
  EXPECT_EQ(d.framesLearned(), 5) << "a failed picture is not learned";
  // A flat grey picture of 100 x 120. Its content does not matter, since it is only counted as the
  // first frame learned at the new size.
  const std::vector<float> small(100 * 120 * 4, 0.5f);
  EXPECT_EQ(d.Detect({small.data(), 100, 120, TextureFormat::RGBAFloat32}, boxes), Status::WarmingUp);
  EXPECT_EQ(d.framesLearned(), 1);
  // A picture that was accepted clears the error of the failed one before it.
  EXPECT_EQ(d.lastError(), "");
  d.Reset();
  EXPECT_EQ(d.Detect(Image(pictures.Paint()), boxes), Status::WarmingUp);
  EXPECT_EQ(d.framesLearned(), 1);
}

// A plain TEST, because FootDetectorTest skips in exactly the build this one is for.
TEST(FootDetectorBuild, WithoutOpenCvEveryPictureFailsSayingWhy) {
  if (FootDetector::Available()) GTEST_SKIP() << "this build has OpenCV";
  FootDetector d;
  std::vector<FootBox> boxes;
  const std::vector<float> picture(kW * kH * 4, 0.5f);
  EXPECT_EQ(d.Detect(Image(picture), boxes), Status::Failed);
  EXPECT_EQ(d.lastError(), "this build has no OpenCV");
}

}  // namespace

TEST(FootDetectorSensitivity, ScalesTheBackgroundThresholdAndIgnoresFactorsThatAreNotPositive) {
  FootDetectorSettings settings;
  settings.varThreshold = 24;
  FootDetector detector(settings);
  // The order matters, as one detector goes through all the pairs. The setting is divided by the
  // factor: 24 / 2 = 12 and 24 / 0.5 = 48. The factors 0 and -1 leave the 48 in place, and 1 gives
  // 24 again, which shows that the division starts from the setting and not from the current
  // value.
  const std::pair<double, double> cases[] = {{2, 12}, {0.5, 48}, {0, 48}, {-1, 48}, {1, 24}};
  for (auto [factor, threshold] : cases) {
    detector.SetSensitivity(factor);
    EXPECT_DOUBLE_EQ(detector.varThreshold(), threshold) << factor;
  }
}
