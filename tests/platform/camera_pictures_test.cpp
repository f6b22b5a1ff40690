/*
 * Exercises the sources that hand the game its pictures: a plain colour, a folder of numbered
 * pictures, a video file, and the header check that refuses oversized pictures. Playback tests
 * write small pictures to a temporary folder, set the game time by hand, then call Fetch and
 * OnTaken in a loop. Those pictures carry their number in the first pixel's blue byte, so the
 * order shown can be read back. Failures are read from the lines a LogCapture collects, so it must
 * be created before the call that logs. Game time is global, so the tests that set it reset it at
 * both ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/camera/picture_reader.h"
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
  // The capture still holds the error of the first failure, so each check here searches for words
  // that only its own failure contains.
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
    // Text order would put frame_10 before frame_2. Binary mode keeps the pixel bytes from being
    // altered as line ends.
    std::ofstream f(dir + "/frame_" + std::to_string(i) + ".ppm", std::ios::binary);
    f << "P6 " << w << " " << h << " 255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool red = x < w / 2;
        f.put(static_cast<char>(255));
        f.put(static_cast<char>(red ? 0 : 255));
        // The first pixel lies in the red half, where blue is otherwise 0, so the byte reads back
        // as exactly i. It holds numbers up to 255.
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
  // Were the link followed, a thirteenth picture would appear, with 3 in its first pixel.
  std::filesystem::create_symlink(dir + "/frame_3.ppm", dir + "/frame_99.ppm");  // links are not read
  Time::Reset();
  CameraOptions o;
  o.source = dir;
  // At 30 pictures a second and 60 game frames a second a picture falls due every second frame,
  // but it is taken only on frames 0, 3, 6 and so on. Taking is therefore the slower side and must
  // hold playback back; 120 frames give 40 takes, ample for 12 pictures.
  o.fps = 30;
  LogCapture cap;
  auto cam = WebcamPicture::Open(o);
  ASSERT_NE(cam, nullptr) << (cap.Lines().empty() ? "" : cap.Lines().back().text);
  PictureView v;
  std::vector<int> seen;
  // Zero stands for nothing seen yet, so the first picture needs a version other than 0 to be
  // recorded.
  std::uint64_t lastVersion = 0;
  // 60 frames a second of game time; the plug-in takes a picture only every third frame (a slow detector):
  // no picture is skipped, none comes twice.
  for (int frame = 0; frame < 120; ++frame) {
    Time::Current().unscaledTime = frame / 60.0;
    ASSERT_TRUE(cam->Fetch(v));
    EXPECT_TRUE(v.live);
    EXPECT_TRUE(v.mirror);
    ASSERT_EQ(v.width, 64);
    // A held picture keeps its version, so repeated fetches of it add nothing to the list.
    if (v.version != lastVersion) {
      seen.push_back(v.rgba[2]);
      lastVersion = v.version;
    }
    EXPECT_GT(v.rgba[8 * 4], 230);  // red on the left
    if (frame % 3 == 0) cam->OnTaken(v.version);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(cam->picturesShown(), 12u);
  // After the last picture the source stops running, yet Fetch went on returning true with that
  // picture for the rest of the loop.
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
  // The same file that did not count as a picture inside the folder is now named directly and
  // takes the video route. Its bytes are no video, so opening fails with or without the video
  // module, and only the words common to both cases are checked.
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
    // The inner block closes this stream, so the whole clip is on disk before Open reads it.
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
      // A number of 8 or more becomes -1, which matches no expected entry, so a badly decoded
      // first pixel fails the order check.
      seen.push_back(v.rgba[2] < 8 ? v.rgba[2] : -1);  // the picture's number, in its first pixel
      last = v.version;
      EXPECT_GT(v.rgba[8 * 4], 230);
      // White has a full red byte too; the low green byte is what tells red from white.
      EXPECT_LT(v.rgba[8 * 4 + 1], 30);
    }
    cam->OnTaken(v.version);
  }
  // Must stop the test when too few pictures came, since begin() + 6 below would run past the end.
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 6), (std::vector<int>{0, 1, 2, 3, 0, 1}))
      << "in order, then again from the start";
  EXPECT_TRUE(cam->running());
  Time::Reset();
}

}  // namespace

// ------------------------------------------------------------ picture headers and their caps

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  // Pushing byte by byte keeps zero bytes, at which a C string would end.
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}
// Most significant byte first, as PNG stores numbers: 640 (0x280) gives 0, 0, 2, 128.
std::string Be32(std::uint32_t v) {
  return Bytes({int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)});
}
// Least significant byte first, as BMP stores numbers: 640 gives 128, 2, 0, 0.
std::string Le32(std::uint32_t v) {
  return Bytes({int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)});
}
// Signature and IHDR chunk only, with a zero checksum and no pixel data: enough to state a size,
// not to be decoded.
std::string Png(std::uint32_t w, std::uint32_t h) {
  return Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
         Bytes({8, 6, 0, 0, 0}) + Be32(0);
}
// Negative sizes keep their two's complement bits through the cast; -240 is written as 0xFFFFFF10.
// The 54 bytes are headers alone.
std::string Bmp(std::int32_t w, std::int32_t h) {
  return "BM" + Le32(154) + Le32(0) + Le32(54) + Le32(40) + Le32(static_cast<std::uint32_t>(w)) +
         Le32(static_cast<std::uint32_t>(h)) + Bytes({1, 0, 24, 0}) + std::string(24, '\0');
}
// The frame header states height before width, 16 bits each: 1280 (0x500) becomes 5, 0.
std::string Jpeg(int w, int h) {
  // SOI, an APP0 segment to step over, then a baseline frame header.
  return Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 6}) + "JFIF" +
         Bytes({0xFF, 0xC0, 0, 11, 8, h >> 8, h & 255, w >> 8, w & 255, 1, 1, 0x11, 0});
}

TEST(PictureHeaders, SizeIsReadFromTheHeaderAndCheckedAgainstTheCap) {
  struct Case {
    const char* what;
    std::string bytes;
    // TGA has no signature at its start, so the caller has to say that the name marks it as one.
    bool tga;
    // Known means the format was recognised, even if no size could be read; the size is then -1 x
    // -1.
    bool known;
    // 64 bits, because 99999999999 and the 2147483648 rows of an INT_MIN height do not fit in 32.
    std::int64_t w, h;
    bool accepted;
    const char* line;  // part of the refusal
  };
  // Two limits apply: 8192 pixels a side and 4096 x 4096 = 16777216 in all. 8192 x 8192 passes the
  // first and fails the second; 8193 x 1 does the reverse.
  const Case cases[] = {
      {"small PNG", Png(640, 480), false, true, 640, 480, true, ""},
      {"huge PNG", Png(30000, 30000), false, true, 30000, 30000, false, "over the game's cap"},
      {"PNG 2^32-1 wide", Png(0xFFFFFFFFu, 1), false, true, 0xFFFFFFFFll, 1, false, "over the game's cap"},
      {"PNG cut short", Png(10, 10).substr(0, 12), false, true, -1, -1, false, "states no size"},
      {"small BMP", Bmp(320, 240), false, true, 320, 240, true, ""},
      {"top-down BMP", Bmp(320, -240), false, true, 320, 240, true, ""},
      {"huge BMP", Bmp(30000, 30000), false, true, 30000, 30000, false, "over the game's cap"},
      {"BMP of INT_MIN rows", Bmp(10, INT32_MIN), false, true, 10, 2147483648ll, false,
       "over the game's cap"},
      {"BMP of negative width", Bmp(-5, 5), false, true, -5, 5, false, "states no size"},
      {"8192 x 8192 BMP (side ok, pixels over)", Bmp(8192, 8192), false, true, 8192, 8192, false,
       "4096 x 4096 pixels in all"},
      {"8193 x 1 BMP", Bmp(8193, 1), false, true, 8193, 1, false, "8192 pixels a side"},
      {"JPEG", Jpeg(1280, 720), false, true, 1280, 720, true, ""},
      {"huge JPEG", Jpeg(65535, 65535), false, true, 65535, 65535, false, "over the game's cap"},
      {"JPEG without frame", Bytes({0xFF, 0xD8, 0xFF, 0xD9}), false, true, -1, -1, false, "states no size"},
      {"PPM with comment", "P6\n# made by hand\n64 48\n255\n", false, true, 64, 48, true, ""},
      {"huge PGM", "P5 99999999999 2 255\n", false, true, 99999999999ll, 2, false, "over the game's cap"},
      {"PNM with a comment glued to a number", "P3 419#9\n99#9\n255\n", false, true, -1, -1, false,
       "states no size"},
      {"TGA by its name", std::string(12, '\0') + Bytes({0x40, 0x1F, 0x40, 0x1F}) + "  ", true, true, 8000,
       8000, false, "over the game's cap"},
      {"text", "hello world", false, false, -1, -1, false, "is not a PNG, JPEG, BMP, PNM or TGA picture"},
      {"empty", "", false, false, -1, -1, false, "is not a PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    PictureHeader h;
    EXPECT_EQ(ReadPictureHeader(data, c.bytes.size(), c.tga, h), c.known);
    if (c.known) {
      EXPECT_EQ(h.width, c.w);
      EXPECT_EQ(h.height, c.h);
    }
    std::string error;
    EXPECT_EQ(CheckPictureHeader(data, c.bytes.size(), c.tga, "p", h, error), c.accepted);
    if (!c.accepted) {
      EXPECT_NE(error.find(c.line), std::string::npos) << error;
      // A refusal has to fit on one log line.
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
}

// A folder that loops over a picture whose header claims 30000 x 30000: refused with one line, never decoded,
// and not reported again on the following passes; the good pictures play.
TEST(WebcamPictureTest, AHugePictureInALoopingFolderIsSkippedOnceWithOneLine) {
  const test::TempDir tmp("juggle-camera");
  const std::string dir = tmp.Path().string();
  WriteFolder(dir, 2);
  std::ofstream(dir + "/frame_1a.bmp", std::ios::binary) << Bmp(30000, 30000);
  std::ofstream(dir + "/frame_1b.png", std::ios::binary) << Png(30000, 30000);
  Time::Reset();
  CameraOptions o;
  o.source = dir;
  o.fps = 30;
  o.loop = true;
  LogCapture cap;
  auto cam = WebcamPicture::Open(o);
  ASSERT_NE(cam, nullptr);
  PictureView v;
  // 240 frames are four seconds of game time. Two good pictures a pass make six shown pictures at
  // least three passes, so a warning count of 1 below proves that later passes stay silent.
  for (int frame = 0; frame < 240; ++frame) {
    Time::Current().unscaledTime = frame / 60.0;
    ASSERT_TRUE(cam->Fetch(v));
    ASSERT_EQ(v.width, 64);
    cam->OnTaken(v.version);
  }
  EXPECT_GE(cam->picturesShown(), 6u);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "frame_1a.bmp' is a BMP picture of 30000 x 30000"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "frame_1b.png' is a PNG picture of 30000 x 30000"), 1);
  Time::Reset();
}
