// The vision controller and the foot marks: slots and trackers, the score filter, hiding, glows, stopping,
// and where a mark lands on the screen.
#include "vision/vision_ctrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/format.h"
#include "platform/render/render_system.h"
#include "vision/aos_manager.h"
#include "vision/kalman_box_tracker.h"
#include "vision/vision_camera.h"
#include "vision/vision_fixture.h"
#include "vision/vision_latency.h"

namespace juggle {
namespace {

using CommEnum::FootType;
using testing::GlowOn;
using testing::MakeMark;

VisionData Detection(Rect rect, float score, FootType foot = FootType::RIGHT) {
  VisionData d;
  d.rect = rect;
  d.score = score;
  d.footType = foot;
  return d;
}

bool Shown(const Ref<VisionMarkUI>& mark) { return mark && mark->gameObject().activeSelf(); }

// A controller under the UI root with `marks` marks on each side and a vision camera (224 x 400), running.
class CtrlTest : public ::testing::Test {
 protected:
  CtrlTest() { world.AddRenderSystem(); }
  void Build(int marks) {
    GameObject& cameraObject = CreateGameObject("SceneCamera");
    camera = &cameraObject.AddComponent<VisionCamera>();
    GameObject& go = CreateGameObject("VisionCtrl", &world.root->transform());
    go.SetActive(false);
    ctrl = &go.AddComponent<VisionCtrl>();
    // The marks come from their pools, made under the UI root; the level loader parks them under the
    // controller.
    for (int k = 0; k < marks; ++k) {
      for (auto [list, foot] : {std::pair{&ctrl->_LeftFootPool, FootType::LEFT},
                                std::pair{&ctrl->_RightFootPool, FootType::RIGHT}}) {
        VisionMarkUI& mark =
            MakeMark(&world.root->transform(), Format("Mark{0}{1}", k, static_cast<int>(foot)), foot);
        mark.transform().SetParent(&go.transform(), true);
        list->push_back(&mark);
      }
    }
    go.SetActive(true);
    ctrl->StartVision();
    VisionCtrl::SetFeetDetected(false);
  }
  void Frame() { world.engine.Frame(1.0 / 60.0); }
  void Result(const std::vector<VisionData>& list) {
    VisionCamera::SetReadyToSend(false);
    ctrl->OnNativeVision(&list);
  }

  testing::VisionWorld world;
  VisionCamera* camera = nullptr;
  VisionCtrl* ctrl = nullptr;
};

TEST_F(CtrlTest, TheFirstFootIsTrackedAsTheRightFootUntilTheSecondIsSeen) {
  Build(2);
  EXPECT_EQ(ctrl->_maxMarkCount, 2);
  const Rect first{500, 1200, 200, 400};
  Result({Detection(first, 0.9f)});
  EXPECT_EQ(ctrl->smoothing.trackers.size(), 1u);
  EXPECT_TRUE(VisionCamera::ReadyToSend());
  Frame();
  EXPECT_TRUE(Shown(ctrl->_RightFootPool[0]));
  EXPECT_FALSE(Shown(ctrl->_LeftFootPool[0]));
  EXPECT_FALSE(Shown(ctrl->_RightFootPool[1]));
  EXPECT_FALSE(VisionCtrl::FeetDetected());

  // The second foot: slot 1 starts from the right-most detection (the second of the sorted list).
  const Rect second{800, 1200, 200, 400};
  Result({Detection(first, 0.9f, FootType::LEFT), Detection(second, 0.9f)});
  ASSERT_EQ(ctrl->smoothing.trackers.size(), 2u);
  EXPECT_TRUE(ctrl->trackerInitialized[1]);
  Frame();
  EXPECT_TRUE(Shown(ctrl->_LeftFootPool[0]));
  EXPECT_FALSE(Shown(ctrl->_RightFootPool[0]));
  EXPECT_TRUE(Shown(ctrl->_RightFootPool[1]));
  EXPECT_FALSE(Shown(ctrl->_LeftFootPool[1]));
  EXPECT_GT(ctrl->_RightFootPool[1]->_data.rect.x, ctrl->_LeftFootPool[0]->_data.rect.x);
  EXPECT_TRUE(VisionCtrl::FeetDetected());
  VisionCtrl::SetFeetDetected(false);
  Result({Detection(first, 0.9f, FootType::LEFT), Detection(second, 0.9f)});
  EXPECT_FALSE(VisionCtrl::FeetDetected()) << "raised once, when slot 1 got its tracker";
}

TEST_F(CtrlTest, WithOneMarkPerSideOnlySlotZeroIsEverTracked) {
  Build(1);
  EXPECT_EQ(ctrl->_maxMarkCount, 1);
  Result({Detection({100, 1200, 200, 400}, 0.9f, FootType::LEFT), Detection({700, 1200, 200, 400}, 0.9f)});
  Result({Detection({100, 1200, 200, 400}, 0.9f, FootType::LEFT), Detection({700, 1200, 200, 400}, 0.9f)});
  EXPECT_EQ(ctrl->smoothing.trackers.size(), 1u);
  EXPECT_FALSE(VisionCtrl::FeetDetected());
  Frame();
  EXPECT_TRUE(Shown(ctrl->_RightFootPool[0]));
}

TEST_F(CtrlTest, TheScoreFilterIsInclusiveAndScoresAboveOneNeverPass) {
  Build(2);
  const Rect box{500, 1200, 200, 400};
  // 1.5 never starts a tracker; 0.2 does.
  Result({Detection(box, 1.5f)});
  EXPECT_TRUE(ctrl->smoothing.trackers.empty());
  Result({Detection(box, 0.2f)});
  ASSERT_EQ(ctrl->smoothing.trackers.size(), 1u);
  Frame();
  ASSERT_TRUE(Shown(ctrl->_RightFootPool[0]));

  // 0.19 under the default 0.2: the tracked slot's marks are hidden and parked for this result...
  Result({Detection(box, 0.19f)});
  EXPECT_FALSE(Shown(ctrl->_RightFootPool[0]));
  EXPECT_EQ(ctrl->_RightFootPool[0]->transform().localPosition(), (Vec3{10000, 1000, 0}));
  // ...and the next frame's prediction shows them again.
  Frame();
  EXPECT_TRUE(Shown(ctrl->_RightFootPool[0]));

  // The developer screen's pending filter is taken over at the next frame.
  ctrl->SetScoreFilterValue(0.95f);
  Frame();
  EXPECT_FLOAT_EQ(ctrl->_scoreFilterValueCur, 0.95f);
  Result({Detection(box, 0.9f)});
  EXPECT_FALSE(Shown(ctrl->_RightFootPool[0]));
}

TEST_F(CtrlTest, ADetectionForSlotOneWithoutATrackerForSlotZeroIsHidden) {
  Build(2);
  ctrl->_scoreFilterValueCur = ctrl->_scoreFilterValueNew = 0.5f;
  Result({Detection({100, 1200, 200, 400}, 0.45f, FootType::LEFT), Detection({700, 1200, 200, 400}, 0.9f)});
  EXPECT_TRUE(ctrl->smoothing.trackers.empty());
  EXPECT_FALSE(ctrl->trackerInitialized[1]);
}

TEST_F(CtrlTest, AnEmptyResultHidesEveryUsableSlotAndReArmsTheCamera) {
  Build(2);
  Result({Detection({100, 1200, 200, 400}, 0.9f, FootType::LEFT), Detection({700, 1200, 200, 400}, 0.9f)});
  Frame();
  ASSERT_TRUE(Shown(ctrl->_LeftFootPool[0]));
  VisionCamera::SetReadyToSend(false);
  ctrl->OnNativeVision(nullptr);
  EXPECT_TRUE(VisionCamera::ReadyToSend());
  for (int k = 0; k < 2; ++k) {
    EXPECT_FALSE(Shown(ctrl->_LeftFootPool[static_cast<std::size_t>(k)]));
    EXPECT_FALSE(Shown(ctrl->_RightFootPool[static_cast<std::size_t>(k)]));
  }
}

TEST_F(CtrlTest, AfterALeftKickEveryRightMarkGlowsAndNoLeftMarkDoes) {
  Build(3);
  ctrl->TurnOnGlows(FootType::RIGHT);
  ctrl->TurnOnGlows(FootType::LEFT);
  for (const auto& mark : ctrl->_LeftFootPool) EXPECT_FALSE(GlowOn(*mark));
  for (const auto& mark : ctrl->_RightFootPool) EXPECT_TRUE(GlowOn(*mark));
  ctrl->TurnOnGlows(FootType::INVALID);
  for (const auto& mark : ctrl->_RightFootPool) EXPECT_TRUE(GlowOn(*mark));
}

TEST_F(CtrlTest, StoppingDeactivatesTheMarksAndStopsTheFlow) {
  Build(2);
  Result({Detection({100, 1200, 200, 400}, 0.9f, FootType::LEFT), Detection({700, 1200, 200, 400}, 0.9f)});
  Frame();
  world.pool->visionData.push_back(Detection({1, 2, 3, 4}, 0.9f));
  ctrl->StopVision();
  EXPECT_FALSE(ctrl->_isRun);
  EXPECT_FALSE(camera->_visionStart);
  EXPECT_TRUE(world.pool->visionData.empty());
  EXPECT_EQ(world.pool->onNativeVision.ListenerCount(), 0u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_FALSE(Shown(ctrl->_LeftFootPool[static_cast<std::size_t>(k)]));
    EXPECT_FALSE(Shown(ctrl->_RightFootPool[static_cast<std::size_t>(k)]));
  }
  // A result after the stop changes nothing and does not re-arm the camera.
  Result({Detection({100, 1200, 200, 400}, 0.9f)});
  EXPECT_FALSE(VisionCamera::ReadyToSend());

  // Disabling stops too and leaves no usable slot.
  ctrl->StartVision();
  ctrl->gameObject().SetActive(false);
  EXPECT_FALSE(ctrl->_isRun);
  EXPECT_EQ(ctrl->_maxMarkCount, 0);
}

TEST_F(CtrlTest, StartsVisionOneAndAHalfSecondsAfterSetUp) {
  GameObject& cameraObject = CreateGameObject("SceneCamera");
  camera = &cameraObject.AddComponent<VisionCamera>();
  ctrl = &CreateGameObject("VisionCtrl").AddComponent<VisionCtrl>();
  EXPECT_EQ(Application::targetFrameRate(), 60);
  for (int i = 0; i < 80; ++i) Frame();  // 1.33 s
  EXPECT_FALSE(ctrl->_isRun);
  EXPECT_FALSE(camera->_visionStart);
  for (int i = 0; i < 12; ++i) Frame();  // 1.53 s
  EXPECT_TRUE(ctrl->_isRun);
  EXPECT_TRUE(camera->_visionStart);
}

TEST_F(CtrlTest, AResultTextReachesTheMarksThroughTheBridgeAndThePool) {
  Build(2);
  // The camera puts the detection ratio on the frame it sends; the result carries it to the pool.
  const std::optional<Vec2> sent = VisionCamera::SendingFrame().detectionRatio;
  ASSERT_TRUE(sent);
  const Vec2 ratio = *sent;
  EXPECT_FLOAT_EQ(ratio.x, 224.f / 720.f);  // 224 / (r x 1080) with r = 720 / 1080
  EXPECT_FLOAT_EQ(ratio.y, 400.f / 1560.f);

  // Two feet in the detection picture; the bridge hands the text on and re-arms the camera.
  const std::string text =
      R"({"Recog":[{"Category":"Footwear","ModelName":"Footwear","x":120,"y":250,"w":50,"h":80,"score":0.9},)"
      R"({"Category":"Footwear","ModelName":"Footwear","x":20,"y":250,"w":50,"h":80,"score":0.8}]})";
  VisionCamera::SetReadyToSend(false);
  AOSManager::Instance()->Detect(kNoTexture);
  AOSManager::Instance()->SetJsonData(text);
  EXPECT_TRUE(VisionCamera::ReadyToSend());
  ASSERT_EQ(ctrl->smoothing.trackers.size(), 2u);
  Frame();
  // Slot 0 is the left foot at x 20 of 224: its centre at (20 + 25) x 1080 / 224 screen pixels.
  const VisionMarkUI& left = *ctrl->_LeftFootPool[0];
  ASSERT_TRUE(Shown(ctrl->_LeftFootPool[0]));
  const float cx = 45.f * 1080.f / 224.f, cy = 290.f * 2340.f / 400.f;
  EXPECT_NEAR(left.transform().localPosition().x, (cx - 540.f) * 720.f / 1080.f, 0.5f);
  EXPECT_NEAR(left.transform().localPosition().y, (1170.f - cy) * 1560.f / 2340.f, 0.5f);
  EXPECT_TRUE(Shown(ctrl->_RightFootPool[1]));
}

// The frame's stamps travel with its result: the detection ratio places the boxes, the camera's capture time
// is where the capture-to-mark sample starts, and it closes on the real clock after the present.
TEST_F(CtrlTest, TheResultRecordCarriesItsFramesRatioAndCaptureTimeToTheTrackers) {
  Build(2);
  NativeManager::cameraHooks.frameStamp = [] {
    FrameStamp stamp;
    stamp.captureClock =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() - 0.030;
    stamp.detectionRatio = Vec2{0.5f, 0.25f};
    return stamp;
  };
  world.pool->SetDetectionRatio(Vec2{9, 9});  // only for results that carry none
  VisionLatency::Reset();
  AOSManager::Instance()->Detect(kNoTexture);
  AOSManager::Instance()->SetJsonData(
      R"({"Recog":[{"Category":"Footwear","ModelName":"Footwear","x":60,"y":250,"w":50,"h":80,"score":0.9}]})");
  ASSERT_EQ(world.pool->visionData.size(), 1u);
  EXPECT_FLOAT_EQ(world.pool->visionData[0].rect.x, 60.f / (0.5f * world.pool->ratio));
  EXPECT_FLOAT_EQ(world.pool->visionData[0].rect.y, 250.f / (0.25f * world.pool->ratio));
  ASSERT_EQ(ctrl->smoothing.trackers.size(), 1u);

  double seconds = 0;
  ASSERT_TRUE(VisionLatency::FramePresented(&seconds));
  EXPECT_GE(seconds, 0.030);
  EXPECT_LT(seconds, 1.0);
  EXPECT_FALSE(VisionLatency::FramePresented()) << "one sample per result";
  EXPECT_EQ(VisionLatency::SamplesTaken(), 1u);

  // A result whose frame has no capture time (a tool, a test) gives no sample.
  NativeManager::cameraHooks.frameStamp = nullptr;
  AOSManager::Instance()->Detect(kNoTexture);
  AOSManager::Instance()->SetJsonData(
      R"({"Recog":[{"Category":"Footwear","ModelName":"Footwear","x":10,"y":250,"w":50,"h":80,"score":0.9}]})");
  EXPECT_FALSE(VisionLatency::FramePresented());
  world.pool->SetDetectionRatio(std::nullopt);
}

// A result taken in after the frame's marks were placed (the camera waits for its answer in a window) places
// them again at once, so that the frame draws it.
TEST_F(CtrlTest, AResultTakenInAfterTheMarksWerePlacedPlacesThemAgainInTheSameFrame) {
  Build(1);
  ctrl->_correctionBlendSeconds = 0;  // the correction shows at once
  // A step the tracker takes in (a jump far beyond its uncertainty would be gated out).
  const Rect left{200, 1200, 200, 400}, right{240, 1200, 200, 400};
  Result({Detection(left, 0.9f)});
  for (int i = 0; i < 10; ++i) {
    Frame();
    Result({Detection(left, 0.9f)});
  }
  Frame();
  const VisionMarkUI& mark = *ctrl->_RightFootPool[0];
  const float before = mark.transform().localPosition().x;
  // The same frame: its marks have been placed.
  Result({Detection(right, 0.9f)});
  const float after = mark.transform().localPosition().x;
  EXPECT_GT(after, before + 1.f) << "the mark follows the result in the frame it arrived";
}

// ---------------------------------------------------------------- marks

TEST(VisionMarkTest, PlacesTheMarkAtTheRectCentreInUiUnits) {
  testing::VisionWorld world;  // 1080 x 2340, UI 720 x 1560
  VisionMarkUI& mark = MakeMark(&world.root->transform(), "Mark", FootType::RIGHT);
  mark.gameObject().SetActive(true);
  EXPECT_NEAR(mark._v2Ratio.x, 720.f / 1080.f, 1e-6f);
  EXPECT_NEAR(mark._v2Ratio.y, 1560.f / 2340.f, 1e-6f);
  VisionData data = Detection({100, 600, 240, 480}, 0.9f);
  data.name = "Footwear";
  data.velocity = Vec2{3, -4};
  mark.Set(data);
  const Vec3 p = mark.transform().localPosition();
  EXPECT_NEAR(p.x, -320.f * mark._v2Ratio.x, 1e-3f);
  EXPECT_NEAR(p.y, 330.f * mark._v2Ratio.y, 1e-3f);
  EXPECT_EQ(p.z, 2000.f);
  // 240 x 480 pixels are 160 x 320 units of the UI root.
  const Vec3 scale = mark.transform().localScale();
  EXPECT_FLOAT_EQ(scale.x, 1.6f);
  EXPECT_FLOAT_EQ(scale.y, 3.2f);
  EXPECT_FLOAT_EQ(scale.z, 2.4f);
  // The velocity, 3 and -4 pixels a second, in world units a second: the screen's 2340 pixels span 2 units.
  const Vec2 worldVelocity = mark.GetVelocity();
  EXPECT_NEAR(worldVelocity.x, 3.f * 2.f / 2340.f, 1e-6f);
  EXPECT_NEAR(worldVelocity.y, -4.f * 2.f / 2340.f, 1e-6f);
  mark.Set(nullptr);
  EXPECT_EQ(mark.GetVelocity(), worldVelocity);
  // A foot far faster than the cap moves at the cap, in its own direction.
  data.velocity = Vec2{0, 1e6f};
  mark.Set(data);
  EXPECT_FLOAT_EQ(mark.GetVelocity().y, mark._maxSpeed);
  EXPECT_FLOAT_EQ(mark.GetVelocity().x, 0.f);
}

// The kept velocity follows a foot that starts to move over the smoothing time by real time: after t seconds
// it has come 1 - e^(-t / smoothing) of the way at 30, 60 and 144 frames a second alike; without smoothing it
// is there at once.
TEST(VisionMarkTest, TheKeptVelocityFollowsTheFootOverTheSmoothingTimeAtAnyFrameRate) {
  for (double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    testing::VisionWorld world;  // 1080 x 2340: 2340 pixels span 2 units
    VisionMarkUI& mark = MakeMark(&world.root->transform(), "Mark", FootType::RIGHT);
    mark._velocitySmoothingSeconds = 0.05f;
    mark.gameObject().SetActive(true);
    VisionData data = Detection({100, 600, 240, 480}, 0.9f);
    mark.Set(data);
    EXPECT_EQ(mark.GetVelocity(), Vec2(0, 0));
    data.velocity = Vec2{0, 1170};  // one unit a second
    const int frames = static_cast<int>(std::lround(0.05 * fps));
    for (int i = 0; i < frames; ++i) {
      world.engine.Frame(1.0 / fps);
      mark.Set(data);
      mark.Set(data);  // twice in a frame: the same blend
    }
    EXPECT_NEAR(mark.GetVelocity().y, 1 - std::exp(-frames / fps / 0.05), 1e-4);
    mark._velocitySmoothingSeconds = 0;
    mark.Set(data);
    EXPECT_NEAR(mark.GetVelocity().y, 1.f, 1e-5f);
  }
}

TEST(VisionMarkTest, RoundsTheSizeToWholeUnitsHalvesToEven) {
  testing::VisionWorld world(512, 1024, 512, 1024, false, true);  // one UI unit per pixel, exactly
  VisionMarkUI& mark = MakeMark(&world.root->transform(), "Mark", FootType::RIGHT);
  mark.gameObject().SetActive(true);
  mark.Set(Detection({100, 100, 2.5f, 3.5f}, 0.9f));
  EXPECT_FLOAT_EQ(mark.transform().localScale().x, 0.02f);  // 2.5 -> 2
  EXPECT_FLOAT_EQ(mark.transform().localScale().y, 0.04f);  // 3.5 -> 4
  mark.Set(Detection({100, 100, 4.5f, 5.5f}, 0.9f));
  EXPECT_FLOAT_EQ(mark.transform().localScale().x, 0.04f);  // 4.5 -> 4
  EXPECT_FLOAT_EQ(mark.transform().localScale().y, 0.06f);  // 5.5 -> 6
}

TEST(VisionMarkTest, AMarkWithoutAParentJoinsTheUiCamerasParent) {
  testing::VisionWorld world;
  VisionMarkUI& mark = MakeMark(nullptr, "Mark", FootType::LEFT);
  mark.gameObject().SetActive(true);
  EXPECT_EQ(mark.transform().parent(), &world.root->transform());
}

}  // namespace
}  // namespace juggle
