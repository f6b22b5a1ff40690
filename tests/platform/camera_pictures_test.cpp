#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/camera/plain_background.h"
#include "platform/camera/synthetic_picture.h"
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

class SyntheticPictureTest : public ::testing::Test {
 protected:
  SyntheticPicture picture{540, 960};
  PictureView view;
  bool IsFloor(int x, int y) const { return picture.Pixel(x, y) == picture.FloorPixel(x, y); }
  // Share of the rectangle's pixels that differ from the floor.
  double Covered(Rect r) const {
    int n = 0, differ = 0;
    for (int y = static_cast<int>(r.y); y < r.y + r.height; ++y)
      for (int x = static_cast<int>(r.x); x < r.x + r.width; ++x, ++n) differ += IsFloor(x, y) ? 0 : 1;
    return n ? static_cast<double>(differ) / n : 0;
  }
};

TEST_F(SyntheticPictureTest, DrawsShoesWhereAskedAndOnlyThere) {
  ASSERT_TRUE(picture.Fetch(view));
  EXPECT_EQ(view.width, 540);
  EXPECT_EQ(view.height, 960);
  EXPECT_EQ(view.rgba[3], 255);
  const Rect left{100, 700, 120, 60}, right{320, 720, 120, 60};
  const ShoeSprite shoes[] = {{left, true, "default"}, {right, false, "default"}};
  picture.SetShoes(shoes);
  ASSERT_TRUE(picture.Fetch(view));
  EXPECT_GT(Covered(left), 0.4);
  EXPECT_GT(Covered(right), 0.4);
  EXPECT_FALSE(IsFloor(160, 730));  // the middle of the left shoe
  // Outside both rectangles the floor shows.
  for (auto [x, y] : {std::pair{99, 730}, {221, 730}, {160, 699}, {160, 761}, {300, 400}, {0, 0}, {539, 959}})
    EXPECT_TRUE(IsFloor(x, y)) << x << "," << y;
}

TEST_F(SyntheticPictureTest, RedrawsOnlyWhenShoesMoveAndClearsWhereTheyWere) {
  picture.Fetch(view);
  const std::uint64_t v0 = view.version;
  const Rect a{50, 50, 100, 50};
  ShoeSprite shoe[] = {{a, true, "default"}};
  picture.SetShoes(shoe);
  picture.Fetch(view);
  const std::uint64_t v1 = view.version;
  EXPECT_NE(v1, v0);
  picture.SetShoes(shoe);  // same place: nothing to draw
  picture.Fetch(view);
  EXPECT_EQ(view.version, v1);
  picture.Fetch(view);
  EXPECT_EQ(view.version, v1);

  shoe[0].rect = {300, 500, 100, 50};
  picture.SetShoes(shoe);
  picture.Fetch(view);
  EXPECT_NE(view.version, v1);
  EXPECT_EQ(Covered(a), 0.0);
  EXPECT_GT(Covered(shoe[0].rect), 0.4);

  picture.SetShoes({});
  picture.Fetch(view);
  EXPECT_EQ(Covered(shoe[0].rect), 0.0);
}

TEST_F(SyntheticPictureTest, UnknownSkinLooksLikeTheDefaultAndShoesAtTheEdgeAreClipped) {
  const Rect r{400, 900, 200, 100};  // runs past the right and bottom edges
  ShoeSprite shoe[] = {{r, false, "default"}};
  picture.SetShoes(shoe);
  picture.Fetch(view);
  std::vector<Px> expected;
  for (int x = 400; x < 540; x += 7) expected.push_back(picture.Pixel(x, 950));
  shoe[0].skin = "no_such_skin";
  picture.SetShoes(shoe);
  picture.Fetch(view);
  std::vector<Px> got;
  for (int x = 400; x < 540; x += 7) got.push_back(picture.Pixel(x, 950));
  EXPECT_EQ(got, expected);
  EXPECT_GT(Covered({400, 900, 140, 60}), 0.2);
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

}  // namespace
