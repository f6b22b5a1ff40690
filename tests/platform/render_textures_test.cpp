// Textures: scaling blits between render and memory textures, read-back in float RGBA and 8-bit RGB, the
// thread-safe copy for plug-ins, and screenshots.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/input/input.h"
#include "render_fixture.h"
#include "support/temp_dir.h"

namespace juggle {
namespace {

using testing::RenderFixture;
using testing::Rgb;

// 8 x 8, left half red, right half blue.
std::vector<std::uint8_t> HalfAndHalf() {
  // The vector starts zeroed, so green, which the loop does not write, stays 0 in all pixels.
  std::vector<std::uint8_t> px(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Rows are packed without padding, four bytes to a pixel: the pixel at x 5, y 2 starts at
      // byte (2 * 8 + 5) * 4 = 84.
      std::uint8_t* p = px.data() + (y * 8 + x) * 4;
      p[0] = x < 4 ? 255 : 0;
      p[2] = x < 4 ? 0 : 255;
      p[3] = 255;
    }
  return px;
}

// Tests pass their new handles through Keep, and the destructor body destroys them. That body runs
// before the members are torn down, so f is still alive while the textures go.
class TexturesTest : public ::testing::Test {
 protected:
  TexturesTest() : f(64, 64, 64, 64) {}
  ~TexturesTest() override {
    for (TextureHandle h : made) Textures::Destroy(h);
  }
  // Registering a handle right where it is made means that an ASSERT which leaves the test early
  // still gets the texture destroyed.
  TextureHandle Keep(TextureHandle h) {
    made.push_back(h);
    return h;
  }
  RenderFixture f;
  std::vector<TextureHandle> made;
};

// One picture goes through three blits that differ in the kinds of texture at the two ends and in
// the scale. Red left and blue right must survive each of them.
TEST_F(TexturesTest, ScalingBlitKeepsTheHalvesInEveryDirection) {
  const std::vector<std::uint8_t> src = HalfAndHalf();
  const TextureHandle image = Keep(Textures::FromPixels(src.data(), 8, 8));
  const TextureHandle rt = Keep(Textures::CreateRenderTexture(4, 4));
  const TextureHandle rgb = Keep(Textures::Create(2, 2, TextureFormat::RGB8));
  const TextureHandle big = Keep(Textures::Create(16, 8, TextureFormat::RGBAFloat32));

  ASSERT_TRUE(Textures::Blit(image, rt));  // memory -> render texture (renderer)
  std::vector<float> f4(4 * 4 * 4);
  ASSERT_TRUE(Textures::ReadPixels(rt, f4.data()));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Going from 8 columns to 4, each target column covers two source columns of one colour, so
      // the border lands between columns 1 and 2 and no mixed colour may appear.
      const float* p = &f4[(y * 4 + x) * 4];
      EXPECT_FLOAT_EQ(p[0], x < 2 ? 1.f : 0.f) << x << "," << y;
      EXPECT_FLOAT_EQ(p[1], 0.f);
      EXPECT_FLOAT_EQ(p[2], x < 2 ? 0.f : 1.f);
      EXPECT_FLOAT_EQ(p[3], 1.f);
    }

  ASSERT_TRUE(Textures::Blit(rt, rgb));  // render texture -> memory, shrinking
  std::uint8_t b3[2 * 2 * 3];
  ASSERT_TRUE(Textures::ReadPixels(rgb, b3));
  // Two rows of a red and a blue pixel, three bytes each with no row padding, make 2 * 2 * 3 = 12
  // bytes.
  const std::uint8_t expected3[12] = {255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(b3[i], expected3[i]) << i;

  ASSERT_TRUE(Textures::Blit(image, big));  // memory -> memory, growing
  std::vector<float> fb(16 * 8 * 4);
  ASSERT_TRUE(Textures::ReadPixels(big, fb.data()));
  EXPECT_FLOAT_EQ(fb[0], 1.f);
  // The last pixel of row 3 in a picture 16 wide: pixel 3 * 16 + 15 = 63, so its blue is float 63
  // * 4 + 2 = 254.
  EXPECT_FLOAT_EQ(fb[(3 * 16 + 15) * 4 + 2], 1.f);
  EXPECT_FLOAT_EQ(fb[(3 * 16 + 15) * 4 + 0], 0.f);
}

TEST_F(TexturesTest, ReadBackConvertsBetweenFormats) {
  const TextureHandle fl = Keep(Textures::Create(2, 1, TextureFormat::RGBAFloat32));
  // Two pixels: the first needs rounding, the second has values above and below the range and an
  // alpha of 0.
  const float px[8] = {0.5f, 0.f, 1.f, 1.f, 2.f, -1.f, 0.25f, 0.f};
  ASSERT_TRUE(Textures::SetPixels(fl, px));
  std::uint8_t rgb[6];
  ASSERT_TRUE(Textures::ReadPixels(fl, rgb));
  // 0.5 * 255 = 127.5 rounds up to 128 and 0.25 * 255 = 63.75 to 64; 2 is held to 255 and -1 to 0.
  // Alpha is dropped.
  const std::uint8_t want[6] = {128, 0, 255, 255, 0, 64};  // clamped to 0..1
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rgb[i], want[i]) << i;

  const TextureHandle b = Keep(Textures::Create(2, 1, TextureFormat::RGB8));
  ASSERT_TRUE(Textures::ReadInto(fl, b));
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(Textures::GetPixelsRGBA8(b, rgba));
  // RGB8 stores no alpha, so both pixels come back opaque, even the second, whose alpha in the
  // float texture was 0.
  const std::vector<std::uint8_t> wantRgba = {128, 0, 255, 255, 255, 0, 64, 255};
  EXPECT_EQ(rgba, wantRgba);
}

TEST_F(TexturesTest, MisuseIsRefusedWithAClearError) {
  const TextureHandle rt = Keep(Textures::CreateRenderTexture(4, 4));
  const TextureHandle small = Keep(Textures::Create(2, 2, TextureFormat::RGB8));
  // The capture begins after the valid textures are made, so the counts below concern the refused
  // calls.
  LogCapture cap;
  EXPECT_FALSE(Textures::Blit(rt, rt));
  // The 4 x 4 source does not fit the 2 x 2 target: unlike Blit, ReadInto does not scale.
  EXPECT_FALSE(Textures::ReadInto(rt, small));
  EXPECT_FALSE(Textures::Blit(rt, 999999));
  EXPECT_EQ(Textures::Create(0, 10, TextureFormat::RGBA8), kNoTexture);
  // A count of exactly one for each message shows that a refusal is reported, and reported a
  // single time.
  EXPECT_EQ(cap.Count(LogLevel::Error, "onto itself"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, "the sizes must match"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, "not a live texture"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, "the size must be 1 to 16384"), 1);
  // A destroyed handle stays invalid: handles are never given out again.
  const TextureHandle gone = Textures::Create(2, 2, TextureFormat::RGB8);
  Textures::Destroy(gone);
  EXPECT_FALSE(Textures::IsValid(gone));
  // Creating a texture straight after the destroy is the moment at which a reused slot would show
  // up as the old number.
  const TextureHandle next = Keep(Textures::Create(2, 2, TextureFormat::RGB8));
  EXPECT_NE(next, gone);
  // Exactly the 2 * 2 * 3 = 12 bytes of the small RGB8 texture, so that 11 below is short by a
  // single byte.
  std::uint8_t buf[12];
  EXPECT_FALSE(Textures::CopyPixels(gone, buf, sizeof buf));
  EXPECT_FALSE(Textures::CopyPixels(next, buf, 11)) << "too small a buffer";
  EXPECT_FALSE(Textures::CopyPixels(rt, buf, sizeof buf)) << "render textures have no memory pixels";
}

TEST_F(TexturesTest, PluginThreadCopiesWhileTheMainThreadWrites) {
  // The hand-off of the detection picture: the main thread writes whole frames of one value; a plug-in
  // thread copying at the same time must always see a whole frame.
  const int w = 224, h = 400;
  // A frame is 224 * 400 * 4 = 358,400 floats, about 1.4 MB, so that copying and writing take long
  // enough to overlap.
  const TextureHandle tex = Keep(Textures::Create(w, h, TextureFormat::RGBAFloat32));
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, copies{0};
  // The thread works on locals by reference, so it must be joined before they go. Do not put an
  // ASSERT between here and the join: its early return would destroy a running std::thread, which
  // ends the program.
  std::thread plugin([&] {
    std::vector<float> buf(static_cast<std::size_t>(w) * h * 4);
    while (!stop) {
      // A refused copy is tried again without being counted, so copies holds successful ones
      // alone.
      if (!Textures::CopyPixels(tex, buf.data(), buf.size() * sizeof(float))) continue;
      ++copies;
      // Each written frame has one value throughout, so a first and last float that differ come
      // from two different frames.
      if (buf.front() != buf.back()) ++torn;
      std::this_thread::sleep_for(std::chrono::microseconds(50));  // a plug-in works between copies
    }
  });
  std::vector<float> frame(static_cast<std::size_t>(w) * h * 4);
  // At least 300 frames are written, and more until the plug-in has made 20 copies. The limit of
  // 100,000 ends the loop if the thread never gets that far, and the check on copies then fails.
  for (int i = 0; i < 300 || (copies < 20 && i < 100000); ++i) {
    // Values run 0, 1/7 up to 6/7 and back to 0, so two neighbouring frames always differ and a
    // mix of them can be seen.
    std::fill(frame.begin(), frame.end(), static_cast<float>(i % 7) / 7.f);
    Textures::SetPixels(tex, frame.data());
  }
  stop = true;
  plugin.join();
  EXPECT_GE(copies.load(), 20);
  EXPECT_EQ(torn.load(), 0);
}

// The name is asked for twice and both calls give kNoTexture, yet the warning is counted once:
// code that looks an image up again and again does not flood the log.
TEST_F(TexturesTest, UnknownImageNameWarnsOnceAndDrawsPlain) {
  LogCapture cap;
  EXPECT_EQ(Textures::FromImage("no_such_image"), kNoTexture);
  EXPECT_EQ(Textures::FromImage("no_such_image"), kNoTexture);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "Image 'no_such_image' is not in the asset library"), 1);
}

// Puts one red sprite into a 40 x 60 scene, so that the saved picture has content to compare.
class Screenshots : public ::testing::Test {
 protected:
  Screenshots() : f(40, 60, 40, 60) {
    CreateSprite(f.rootTransform(), "Red", {}, {20, 60}, {-10, 0}, Color::Rgb8(255, 0, 0));
  }
  RenderFixture f;
  test::TempDir tmp{"juggle-shots"};
  // Bound to the path of tmp, so tmp must stay declared above it: members are built in the order
  // of declaration.
  const std::filesystem::path& dir = tmp.Path();
};

TEST_F(Screenshots, WritesAPngThatLoadsBackWithTheScreenPixels) {
  const std::string path = (dir / "shot.png").string();
  LogCapture cap;
  // The request only notes the path; the picture is written by the Frame call that follows.
  f.render->RequestScreenshot(path);
  f.Frame();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(cap.Contains("Screenshot saved to " + path));
  const TextureHandle back = Textures::LoadFile(path);
  ASSERT_NE(back, kNoTexture);
  EXPECT_EQ(Textures::Width(back), 40);
  EXPECT_EQ(Textures::Height(back), 60);
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(Textures::GetPixelsRGBA8(back, px));
  // PNG loses nothing, so the loaded pixels must equal the fixture's own copy of the frame byte
  // for byte.
  EXPECT_EQ(px, f.pixels);
  Textures::Destroy(back);
}

TEST_F(Screenshots, WaitsForItsFrameAndReportsAnUnwritableFolder) {
  const std::string path = (dir / "later.png").string();
  // A delay of 3 means the third frame from now: two frames leave no file and the request pending,
  // the third writes it and clears the request.
  f.render->RequestScreenshot(path, 3);
  f.Frame();
  f.Frame();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(f.render->screenshotPending());
  f.Frame();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(f.render->screenshotPending());

  LogCapture cap;
  // The folder "missing" is never made, so the write must fail. The request is dropped all the
  // same, or it would be tried again on later frames.
  f.render->RequestScreenshot((dir / "missing" / "x.png").string());
  f.Frame();
  EXPECT_EQ(cap.Count(LogLevel::Error, "check that the folder exists and is writable"), 1);
  EXPECT_FALSE(f.render->screenshotPending());
}

TEST(ScreenshotKey, F12SavesIntoTheScreenshotFolder) {
  const test::TempDir tmp("juggle-shots");
  // Declared outside the block below, so the folder outlives the engine that writes into it.
  const std::filesystem::path& dir = tmp.Path();
  {
    Engine engine{EngineOptions{}};
    RenderOptions o;
    o.width = 20;
    o.height = 20;
    o.screenshotFolder = dir.string();
    engine.AddSystem(std::make_unique<RenderSystem>(o));
    // The key is injected before the frame runs, so that this one frame both sees the press and
    // saves the picture.
    Input::InjectKey(KeyCode::F12, true);
    engine.Frame(1.0 / 60);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "screenshot_1.png"));
}

}  // namespace
}  // namespace juggle
