#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/camera/plain_background.h"
#include "platform/camera/webcam_picture.h"
#include "platform/engine/debug_log.h"
#include "support/temp_dir.h"

using namespace juggle;

namespace {

using Px = std::array<std::uint8_t, 4>;

TEST(CameraPictures, PlainBackgroundIsNoPictureOrOneColouredPixel) {
  PictureView v;
  PlainBackground none;
  EXPECT_FALSE(none.Fetch(v));
  PlainBackground green(Color::Rgb8(10, 200, 30));
  ASSERT_TRUE(green.Fetch(v));
  ASSERT_EQ(v.width, 1);
  ASSERT_EQ(v.height, 1);
  EXPECT_EQ(Px({v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]}), Px({10, 200, 30, 255}));
}

TEST(WebcamPictureTest, CameraThatDoesNotExistFailsCleanly) {
  LogCapture cap;
  EXPECT_EQ(WebcamPicture::Open(97), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Camera 97 could not be opened"), 1);
  EXPECT_EQ(WebcamPicture::Open(-1), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Camera -1 could not be opened"), 1);
}

// A picture sequence of binary PPM files: red on the left half, white on the right.
void WriteClip(const std::string& dir, int frames) {
  const int w = 64, h = 48;
  for (int i = 0; i < frames; ++i) {
    std::ofstream f(dir + "/frame_" + std::to_string(i) + ".ppm", std::ios::binary);
    f << "P6 " << w << " " << h << " 255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool red = x < w / 2;
        f.put(static_cast<char>(255));
        f.put(static_cast<char>(red ? 0 : 255));
        f.put(static_cast<char>(red ? 0 : 255));
      }
  }
}

TEST(WebcamPictureTest, PictureSequencePlaysThroughTheCaptureThreadAsRgba) {
  if (!WebcamPicture::Available()) GTEST_SKIP() << "built without OpenCV";
  const test::TempDir tmp("juggle-camera");
  ASSERT_FALSE(tmp.Path().empty());
  const std::string dir = tmp.Path().string();
  const std::string clip = dir + "/frame_%d.ppm";
  WriteClip(dir, 3);
  {
    LogCapture cap;
    auto cam = WebcamPicture::OpenFile(clip, true);
    ASSERT_NE(cam, nullptr) << (cap.Lines().empty() ? "" : cap.Lines().back().text);
    PictureView v;
    ASSERT_TRUE(cam->Fetch(v));
    EXPECT_EQ(v.width, 64);
    EXPECT_EQ(v.height, 48);
    EXPECT_TRUE(v.mirror);
    auto px = [&](int x, int y) {
      const std::uint8_t* p = v.rgba + (y * v.width + x) * 4;
      return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto red = px(8, 20), white = px(56, 20);
    EXPECT_GT(red[0], 230);
    EXPECT_LT(red[1], 30);
    EXPECT_LT(red[2], 30);
    EXPECT_EQ(red[3], 255);
    EXPECT_GT(white[1], 220);
    // The clip loops; newer pictures keep arriving with new versions.
    const std::uint64_t first = v.version;
    for (int i = 0; i < 500 && cam->framesCaptured() < 8; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(cam->framesCaptured(), 8u);
    EXPECT_TRUE(cam->running());
    ASSERT_TRUE(cam->Fetch(v));
    EXPECT_GT(v.version, first);
    EXPECT_GT(px(8, 20)[0], 230);
  }
  LogCapture cap;
  EXPECT_EQ(WebcamPicture::OpenFile(dir + "/missing_%d.ppm"), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "could not be played"), 1);
}

}  // namespace
