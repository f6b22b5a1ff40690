// The vision camera: one frame at a time with the plug-in, re-arming, the texture it sends and the mode.
#include "vision/vision_camera.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "vision/aos_manager.h"
#include "vision/vision_fixture.h"

namespace juggle {
namespace {

using CommEnum::VisionMode;

// A headless 1080 x 2340 engine with the render system and a red scene camera carrying the vision camera.
class CameraTest : public ::testing::Test {
 protected:
  // The vision camera sits on the same object as the scene camera. Its plain red background gives
  // the pixel test a colour to look for.
  CameraTest() {
    world.AddRenderSystem();
    GameObject& go = CreateGameObject("SceneCamera");
    Camera& sceneCamera = go.AddComponent<Camera>();
    sceneCamera.role = Camera::Role::Scene;
    sceneCamera.backgroundColor = Color{1, 0, 0, 1};
    camera = &go.AddComponent<VisionCamera>();
  }
  void Frame() { world.engine.Frame(1.0 / 60.0); }
  // Counts the frames that reached the fake backend, which is not the same as frames captured: a
  // mode without a call captures one and sends none.
  std::size_t Sent() const { return world.backend.frames.size(); }

  testing::VisionWorld world;
  VisionCamera* camera = nullptr;
};

TEST_F(CameraTest, SendsNoSecondFrameBeforeAResult) {
  Frame();
  EXPECT_EQ(Sent(), 0u) << "idle until vision starts";
  VisionCamera::StartVision();
  Frame();
  ASSERT_EQ(Sent(), 1u);
  // Sending uses up the arming, so the two frames that follow without an answer must send nothing.
  EXPECT_FALSE(VisionCamera::ReadyToSend());
  Frame();
  Frame();
  EXPECT_EQ(Sent(), 1u);

  // The bridge re-arms the camera once the result is in.
  AOSManager::Instance()->SetJsonData("");
  EXPECT_TRUE(VisionCamera::ReadyToSend());
  Frame();
  EXPECT_EQ(Sent(), 2u);
  EXPECT_EQ(camera->framesSent(), 2u);
}

TEST_F(CameraTest, StopThenStartReArmsAtOnceWithAResultOutstanding) {
  VisionCamera::StartVision();
  Frame();
  ASSERT_EQ(Sent(), 1u);
  VisionCamera::StopVision();
  EXPECT_FALSE(VisionCamera::ReadyToSend());
  Frame();
  EXPECT_EQ(Sent(), 1u);
  // Starting again does not wait for the first frame's result. If that result never came after the
  // stop, the camera would otherwise stay unarmed.
  VisionCamera::StartVision();
  EXPECT_TRUE(VisionCamera::ReadyToSend());
  Frame();
  EXPECT_EQ(Sent(), 2u);
}

TEST_F(CameraTest, SendsTheScenePictureScaledToTheDetectionSize) {
  VisionCamera::StartVision();
  Frame();
  ASSERT_EQ(Sent(), 1u);
  // The capture keeps the full screen size, and a second texture holds the 224 x 400 picture that
  // is sent.
  EXPECT_EQ(Textures::Width(camera->_capturedRT), 1080);
  EXPECT_EQ(Textures::Height(camera->_capturedRT), 2340);
  const TextureHandle sent = world.backend.frames[0].texture;
  EXPECT_EQ(sent, camera->_texScreen_S);
  EXPECT_EQ(Textures::Width(sent), 224);
  EXPECT_EQ(Textures::Height(sent), 400);
  ASSERT_EQ(Textures::Format(sent), TextureFormat::RGBAFloat32);
  std::vector<float> pixels(224 * 400 * 4);
  ASSERT_TRUE(Textures::CopyPixels(sent, pixels.data(), pixels.size() * sizeof(float)));
  for (std::size_t i : {std::size_t{0}, pixels.size() / 2, pixels.size() - 4}) {
    // Four floats make one pixel, so rounding down to a multiple of 4 lands on a red value. Of the
    // 358400 floats the samples start at 0, 179200 and 358396: the first pixel, one half-way down
    // and the last.
    i -= i % 4;
    EXPECT_NEAR(pixels[i], 1.f, 0.01f);
    EXPECT_NEAR(pixels[i + 1], 0.f, 0.01f);
    EXPECT_NEAR(pixels[i + 2], 0.f, 0.01f);
  }
}

TEST_F(CameraTest, HandsTheFrameToTheCallOfTheMode) {
  struct Case {
    VisionMode mode;
    const char* method;  // null: no call
  };
  const Case cases[] = {{VisionMode::DETECT_MODE, "Detect"},
                        {VisionMode::CLASSIFY_MODE, "Classify"},
                        {VisionMode::DETECT_TO_CLASSIFY_MODE, "DetectToClassify"},
                        {VisionMode::INVALID, nullptr}};
  for (const Case& c : cases) {
    // The backend keeps its frames from one case to the next, so without this Sent() would count
    // the earlier ones too.
    world.backend.frames.clear();
    VisionCamera::SetMode(c.mode);
    // The previous case's frame was never answered, so this call is what arms the camera again.
    VisionCamera::StartVision();
    Frame();
    if (c.method) {
      ASSERT_EQ(Sent(), 1u) << c.method;
      EXPECT_EQ(world.backend.frames[0].method, c.method);
    } else {
      EXPECT_EQ(Sent(), 0u);
      EXPECT_FALSE(VisionCamera::ReadyToSend()) << "a frame is captured all the same";
    }
  }
}

TEST_F(CameraTest, TheFirstCameraStaysRegisteredAndTheClassMembersAreNeutralWithoutOne) {
  GameObject& other = CreateGameObject("OtherCamera");
  VisionCamera& second = other.AddComponent<VisionCamera>();
  // A width unlike the first camera's 224 shows which of the two cameras the class function reads.
  second._detectionWidth = 100;
  EXPECT_EQ(VisionCamera::s_Instance.get(), camera);
  EXPECT_EQ(VisionCamera::DetectionWidth(), 224.f);

  // Both cameras go, so that the class functions have no instance left to fall back on.
  DestroyImmediate(&camera->gameObject());
  DestroyImmediate(&other);
  EXPECT_EQ(VisionCamera::Mode(), VisionMode::INVALID);
  EXPECT_EQ(VisionCamera::DetectionWidth(), 0.f);
  EXPECT_EQ(VisionCamera::DetectionHeight(), 0.f);
  // Without a camera this must do nothing, and asking for the ready state must still give a plain
  // false.
  VisionCamera::StartVision();
  EXPECT_FALSE(VisionCamera::ReadyToSend());
}

TEST_F(CameraTest, VisionStartStartsThePluginInTheModeAndArms) {
  // Disarmed first, so that the ready state checked at the end can only come from VisionStart.
  VisionCamera::StopVision();
  camera->VisionStart();
  EXPECT_EQ(world.backend.initCalls, 1);
  EXPECT_EQ(world.backend.lastInitMode, static_cast<int>(VisionMode::DETECT_MODE));
  EXPECT_TRUE(world.backend.lastInitFloat);
  EXPECT_FALSE(world.backend.lastInitPath.empty());
  // This path goes out without a closing slash, unlike the folder the bridge passes to the plug-in
  // at start-up.
  EXPECT_NE(world.backend.lastInitPath.back(), '/');
  EXPECT_TRUE(camera->_visionStart);
  EXPECT_TRUE(VisionCamera::ReadyToSend());

  // A mode outside the three starts nothing, but still turns frames on.
  camera->_visionStart = false;
  VisionCamera::SetMode(VisionMode::INVALID);
  camera->VisionStart();
  EXPECT_EQ(world.backend.initCalls, 1);
  EXPECT_TRUE(camera->_visionStart);
}

// A camera's picture whose version the test sets; it remembers what the vision camera took.
struct LiveCamera : IBackgroundSource {
  // 4 x 4 pixels of 4 bytes each, all mid-grey.
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(4 * 4 * 4, 128);
  std::uint64_t version = 1;
  std::vector<std::uint64_t> taken;
  // Hands out a pointer into this object's own buffer, so the object must outlive any use of the
  // view. The capture time follows the version, so version 1 reads as 101.0 and version 2 as
  // 102.0.
  bool Fetch(PictureView& out) override {
    out.rgba = rgba.data();
    out.width = out.height = 4;
    out.version = version;
    out.live = true;
    out.captured = 100.0 + static_cast<double>(version);
    return true;
  }
  void OnTaken(std::uint64_t v) override { taken.push_back(v); }
};

TEST_F(CameraTest, SendsEachPictureOfACameraOnceWhateverTheFrameRate) {
  LiveCamera live;
  // The render system is given the address of a local object, so the source is set back to null at
  // the end of the test, before `live` goes out of scope.
  RenderSystem::Current()->SetBackgroundSource(&live);
  VisionCamera::StartVision();
  Frame();
  ASSERT_EQ(Sent(), 1u);
  EXPECT_DOUBLE_EQ(camera->sentCaptureTime(), 101.0);
  // Answered at once, but the camera has no new picture: the same one is not sent again.
  for (int i = 0; i < 3; ++i) {
    // The answer arms the camera each time, but version 1 has already been sent, so the frame
    // sends nothing and the arming is kept for the next picture.
    AOSManager::Instance()->SetJsonData("");
    Frame();
  }
  EXPECT_EQ(Sent(), 1u);
  EXPECT_TRUE(VisionCamera::ReadyToSend()) << "still waiting for a new picture";
  live.version = 2;
  Frame();
  EXPECT_EQ(Sent(), 2u);
  EXPECT_DOUBLE_EQ(camera->sentCaptureTime(), 102.0);
  // A new picture while the last one is still with the plug-in waits for its result.
  live.version = 3;
  // Version 3 is new, but version 2 has not been answered yet, so the picture has to wait.
  Frame();
  EXPECT_EQ(Sent(), 2u);
  AOSManager::Instance()->SetJsonData("");
  Frame();
  EXPECT_EQ(Sent(), 3u);
  // Each version is reported as taken once and in order, although more frames ran than pictures
  // were sent.
  EXPECT_EQ(live.taken, (std::vector<std::uint64_t>{1, 2, 3}));
  RenderSystem::Current()->SetBackgroundSource(nullptr);
}

}  // namespace
}  // namespace juggle
