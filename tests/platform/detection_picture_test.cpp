// The picture path's conversion to the detection picture: the same pixels as a plain box filter (each
// detection pixel the rounded mean of the picture's pixels under it), for pictures, screens and detection
// sizes of every shape, mirrored or not; and a picture that cannot be converted gives a black one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/camera/picture_reader.h"

namespace juggle {
namespace {

// The box filter written the plain way: per detection pixel, a loop over the picture's pixels under it.
std::vector<std::uint8_t> Reference(const CameraPicture& picture, bool mirror, int screenW, int screenH,
                                    int detW, int detH) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(detW) * static_cast<std::size_t>(detH) * 3, 0);
  const double scale =
      std::max(static_cast<double>(screenW) / picture.width, static_cast<double>(screenH) / picture.height);
  const double shownW = screenW / scale, shownH = screenH / scale;
  const double x0 = (picture.width - shownW) / 2, y0 = (picture.height - shownH) / 2;
  const double sx = shownW / detW, sy = shownH / detH;
  for (int y = 0; y < detH; ++y) {
    const int py0 = std::clamp(static_cast<int>(std::floor(y0 + y * sy)), 0, picture.height - 1);
    const int py1 = std::clamp(static_cast<int>(std::ceil(y0 + (y + 1) * sy)) - 1, py0, picture.height - 1);
    for (int x = 0; x < detW; ++x) {
      const int dx = mirror ? detW - 1 - x : x;
      const int px0 = std::clamp(static_cast<int>(std::floor(x0 + dx * sx)), 0, picture.width - 1);
      const int px1 = std::clamp(static_cast<int>(std::ceil(x0 + (dx + 1) * sx)) - 1, px0, picture.width - 1);
      unsigned acc[3] = {0, 0, 0};
      unsigned n = 0;
      for (int py = py0; py <= py1; ++py)
        for (int px = px0; px <= px1; ++px) {
          const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(py) * picture.width + px) * 4];
          acc[0] += p[0], acc[1] += p[1], acc[2] += p[2];
          ++n;
        }
      std::uint8_t* o = &rgb[(static_cast<std::size_t>(y) * detW + x) * 3];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>((acc[c] + n / 2) / n);
    }
  }
  return rgb;
}

CameraPicture Noise(int width, int height, unsigned seed) {
  CameraPicture p;
  p.width = width;
  p.height = height;
  p.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::mt19937 rng(seed);
  for (std::uint8_t& b : p.rgba) b = static_cast<std::uint8_t>(rng());
  // Some saturated areas, where a rounding error would show first.
  for (std::size_t i = 0; i < p.rgba.size() / 8; ++i) p.rgba[i] = 255;
  return p;
}

struct Case {
  int picW, picH, screenW, screenH, detW, detH;
};

TEST(DetectionPicture, GivesTheBoxFiltersPixelsForEveryShape) {
  const Case cases[] = {
      {640, 480, 540, 960, 224, 400},    // the usual webcam in the portrait window
      {640, 480, 1080, 2340, 224, 400},  // a tall phone screen
      {1280, 720, 540, 960, 224, 400},   // a wide camera: windows of several pixels
      {1920, 1080, 960, 540, 224, 400},  // a landscape window: more picture rows than detection rows
      {320, 240, 540, 960, 224, 400},    // a small camera: the picture is enlarged (windows of one pixel)
      {33, 17, 7, 5, 13, 11},            // odd sizes everywhere
      {4000, 3000, 540, 960, 16, 16},    // windows of thousands of pixels (past the multiply's range)
  };
  unsigned seed = 1;
  for (const Case& c : cases)
    for (bool mirror : {false, true}) {
      const CameraPicture picture = Noise(c.picW, c.picH, seed++);
      std::vector<std::uint8_t> rgb;
      ToDetectionPicture(picture, mirror, c.screenW, c.screenH, c.detW, c.detH, rgb);
      const std::vector<std::uint8_t> expected =
          Reference(picture, mirror, c.screenW, c.screenH, c.detW, c.detH);
      ASSERT_EQ(rgb.size(), expected.size());
      std::size_t differ = 0;
      for (std::size_t i = 0; i < rgb.size(); ++i) differ += rgb[i] != expected[i] ? 1 : 0;
      EXPECT_EQ(differ, 0u) << c.picW << "x" << c.picH << " on " << c.screenW << "x" << c.screenH << " to "
                            << c.detW << "x" << c.detH << (mirror ? " mirrored" : "");
    }
}

TEST(DetectionPicture, APictureThatCannotBeConvertedGivesABlackOne) {
  std::vector<std::uint8_t> rgb(5, 7);
  CameraPicture empty;
  ToDetectionPicture(empty, false, 540, 960, 4, 2, rgb);
  EXPECT_EQ(rgb, std::vector<std::uint8_t>(24, 0));

  CameraPicture shorter = Noise(8, 8, 3);
  shorter.rgba.resize(10);  // fewer bytes than its size says
  ToDetectionPicture(shorter, false, 540, 960, 4, 2, rgb);
  EXPECT_EQ(rgb, std::vector<std::uint8_t>(24, 0));

  ToDetectionPicture(Noise(8, 8, 4), false, 0, 960, 4, 2, rgb);  // no screen
  EXPECT_EQ(rgb, std::vector<std::uint8_t>(24, 0));
  ToDetectionPicture(Noise(8, 8, 5), false, 540, 960, -4, 2, rgb);  // no detection size
  EXPECT_TRUE(rgb.empty());
}

}  // namespace
}  // namespace juggle
