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
#include "platform/engine/time.h"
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

TEST(WebcamPictureTest, CameraThatDoesNotExistFailsSayingWhichAndWhy) {
  LogCapture cap;
  EXPECT_EQ(WebcamPicture::Open(97), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "camera 97"), 1);
  EXPECT_EQ(WebcamPicture::Open(-1), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Camera -1 could not be opened"), 1);
  CameraOptions o;
  o.source = "no/such/folder";
  EXPECT_EQ(WebcamPicture::Open(o), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "neither a camera number, a folder nor a file"), 1);
}

// A folder of binary PPM pictures: picture i is red on the left half and white on the right, with i in the
// blue channel of its first pixel; named so that name order and number order differ.
void WriteFolder(const std::string& dir, int frames) {
  const int w = 64, h = 48;
  for (int i = 0; i < frames; ++i) {
    std::ofstream f(dir + "/frame_" + std::to_string(i) + ".ppm", std::ios::binary);
    f << "P6 " << w << " " << h << " 255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool red = x < w / 2;
        f.put(static_cast<char>(255));
        f.put(static_cast<char>(red ? 0 : 255));
        f.put(static_cast<char>(x == 0 && y == 0 ? i : (red ? 0 : 255)));
      }
  }
}

TEST(WebcamPictureTest, FolderPlaysInNumberOrderEachPictureUntilTakenThenHoldsTheLast) {
  const test::TempDir tmp("juggle-camera");
  ASSERT_FALSE(tmp.Path().empty());
  const std::string dir = tmp.Path().string();
  WriteFolder(dir, 12);
  std::ofstream(dir + "/notes.txt") << "not a picture";
  std::filesystem::create_symlink(dir + "/frame_3.ppm", dir + "/frame_99.ppm");  // links are not read
  Time::Reset();
  CameraOptions o;
  o.source = dir;
  o.fps = 30;
  LogCapture cap;
  auto cam = WebcamPicture::Open(o);
  ASSERT_NE(cam, nullptr) << (cap.Lines().empty() ? "" : cap.Lines().back().text);
  PictureView v;
  std::vector<int> seen;
  std::uint64_t lastVersion = 0;
  // 60 frames a second of game time; the plug-in takes a picture only every third frame (a slow detector):
  // no picture is skipped, none comes twice.
  for (int frame = 0; frame < 120; ++frame) {
    Time::Current().unscaledTime = frame / 60.0;
    ASSERT_TRUE(cam->Fetch(v));
    EXPECT_TRUE(v.live);
    EXPECT_TRUE(v.mirror);
    ASSERT_EQ(v.width, 64);
    if (v.version != lastVersion) {
      seen.push_back(v.rgba[2]);
      lastVersion = v.version;
    }
    EXPECT_GT(v.rgba[8 * 4], 230);  // red on the left
    if (frame % 3 == 0) cam->OnTaken(v.version);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(cam->picturesShown(), 12u);
  EXPECT_FALSE(cam->running());
  EXPECT_EQ(cap.Count(LogLevel::Info, "all 12 pictures shown"), 1);
  Time::Reset();
}

TEST(WebcamPictureTest, AFolderWithoutPicturesOrAVideoWithoutItsDecoderSaysSo) {
  const test::TempDir tmp("juggle-camera");
  const std::string dir = tmp.Path().string();
  std::ofstream(dir + "/readme.txt") << "x";
  std::ofstream(dir + "/clip.mp4") << "not really a video";
  LogCapture cap;
  CameraOptions o;
  o.source = dir;
  EXPECT_EQ(WebcamPicture::Open(o), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "holds no pictures"), 1);
  o.source = dir + "/clip.mp4";
  EXPECT_EQ(WebcamPicture::Open(o), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "video file"), 1);
}

TEST(WebcamPictureTest, AVideoFilePlaysThroughTheVideoModuleAndLoopsWhenAsked) {
  if (!WebcamPicture::Available()) GTEST_SKIP() << "built without the video input module";
  // A stream of binary PPM pictures is a video to the decoder: picture i red on the left, i in the blue of
  // its first pixel.
  const test::TempDir tmp("juggle-camera");
  const std::string clip = tmp.Path().string() + "/clip.ppm";
  {
    std::ofstream out(clip, std::ios::binary);
    for (int i = 0; i < 4; ++i) {
      out << "P6\n64 48\n255\n";
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          const bool red = x < 32;
          out.put(static_cast<char>(255));
          out.put(static_cast<char>(red ? 0 : 255));
          out.put(static_cast<char>(x == 0 && y == 0 ? i : (red ? 0 : 255)));
        }
    }
  }
  Time::Reset();
  CameraOptions o;
  o.source = clip;
  o.fps = 30;
  o.loop = true;
  LogCapture cap;
  auto cam = WebcamPicture::Open(o);
  ASSERT_NE(cam, nullptr) << (cap.Lines().empty() ? "" : cap.Lines().back().text);
  EXPECT_EQ(cam->kind(), PictureReader::Kind::VideoFile);
  PictureView v;
  std::vector<int> seen;
  std::uint64_t last = 0;
  for (int frame = 0; frame < 40; ++frame) {
    Time::Current().unscaledTime = frame / 30.0;
    ASSERT_TRUE(cam->Fetch(v));
    ASSERT_EQ(v.width, 64);
    ASSERT_EQ(v.height, 48);
    if (v.version != last) {
      seen.push_back(v.rgba[2] < 8 ? v.rgba[2] : -1);  // the picture's number, in its first pixel
      last = v.version;
      EXPECT_GT(v.rgba[8 * 4], 230);
      EXPECT_LT(v.rgba[8 * 4 + 1], 30);
    }
    cam->OnTaken(v.version);
  }
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 6), (std::vector<int>{0, 1, 2, 3, 0, 1}))
      << "in order, then again from the start";
  EXPECT_TRUE(cam->running());
  Time::Reset();
}

}  // namespace
