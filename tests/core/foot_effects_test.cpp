// The foot's kick feedback, the effect timer and the score pop-up.
#include <gtest/gtest.h>

#include "core/foot_script.h"
#include "core/fx_script.h"
#include "core/score_effect.h"
#include "core_world.h"
#include "foundation/transfer_through_scene.h"
#include "platform/engine/time.h"
#include "platform/widgets/ui_label.h"

namespace juggle::core_test {
namespace {

using CommEnum::BallType;
using CommEnum::FootType;

// The expected angles equal atan2(x, y): zero for straight up and positive towards +x, so (-0.5,
// -0.5) gives -135 degrees, or -2.356. A zero normal gives 0, so a contact without a direction
// shows an upright effect.
TEST(FootHitRotationTest, SignedAngleFromUpToTheNormal) {
  struct Case {
    Vec2 normal;
    float radians;
  };
  const Case cases[] = {
      {{0, 1}, 0.f}, {{0.7071f, 0.7071f}, 0.785398f}, {{-1, 0}, -1.570796f}, {{0, -1}, 3.141593f},
      {{0, 0}, 0.f}, {{-0.5f, -0.5f}, -2.356194f},
  };
  for (const Case& c : cases) EXPECT_NEAR(FootScript::HitRotation(c.normal), c.radians, 1e-4f) << c.normal;
}

// The gameplay base scene with an empty kick-level scene, a recorder of the score event and a left foot.
class FootEffectsTest : public CoreTest {
 protected:
  // Both scenes must be registered before the load, because the loader built with the gameplay
  // scene goes on to load the kick level. The recorder and the foot are created only after the two
  // frames that bring both up.
  FootEffectsTest() {
    physics.SetGravity({0, 0});
    SceneManager::AddToBuild("Gameplay", [](Scene&) { BuildGameplay(); });
    SceneManager::AddToBuild("QMVDefault", [](Scene&) {});
    SceneManager::LoadScene("Gameplay");
    Frames(2);
    recorder = &CreateGameObject("Recorder").AddComponent<EventRecorder>();
    recorder->Listen();
    foot = Instantiate(MarkTemplate(FootType::LEFT, "Foot")).GetComponent<FootScript>();
    foot->transform().SetPosition({50, 50, 0});
  }

  // The effects showing now (those in the pools are inactive), in lending order.
  static std::vector<FXScript*> ShownHits() { return FindObjectsOfType<FXScript>(); }

  EventRecorder* recorder = nullptr;
  FootScript* foot = nullptr;
};

TEST_F(FootEffectsTest, HitRaisesTheScoreAndShowsAnEffectTurnedAlongTheNormal) {
  const Vec2 normals[] = {{0, 1}, {0.7071f, 0.7071f}, {-1, 0}};
  const float rotations[] = {0.f, 0.785398f, -1.570796f};
  // The three hits have different x positions and normals, so a mix-up between the effects would
  // show in the checks.
  for (int i = 0; i < 3; ++i) foot->OnHit(BallType::FOOTBALL, {static_cast<float>(i), 0.5f}, normals[i]);

  ASSERT_EQ(recorder->scores.size(), 3u);
  EXPECT_EQ(recorder->scores[1].ball, BallType::FOOTBALL);
  EXPECT_EQ(recorder->scores[1].foot, FootType::LEFT);
  EXPECT_EQ(recorder->scores[1].position, Vec3(1, 0.5f, 0));
  EXPECT_EQ(HitFXPool::GetAvailableCount(), 7);
  const std::vector<FXScript*> shown = ShownHits();
  ASSERT_EQ(shown.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    FXScript& fx = *shown[static_cast<std::size_t>(i)];
    EXPECT_TRUE(fx.gameObject().activeInHierarchy());
    // The effects hang under the scaled UI root but must appear at the world position of the hit.
    // With a scale of 2 / 1280, a world x of 2 is a local x of 1280.
    EXPECT_EQ(fx.transform().parent(), TransferThroughScene::GetRecordedUIRoot());
    EXPECT_NEAR(fx.transform().position().x, static_cast<float>(i), 1e-4f);
    EXPECT_NEAR(fx.transform().position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(fx.transform().position().z, 0.f, 1e-4f);
    // The flag makes the search include inactive children.
    const ParticleEffect* particles = fx.gameObject().GetComponentInChildren<ParticleEffect>(true);
    ASSERT_NE(particles, nullptr);
    EXPECT_NEAR(particles->startRotation.z, rotations[i], 1e-4f);
  }
}

// The pool holds ten effects. The eleventh kick gets none and must still raise the score.
TEST_F(FootEffectsTest, KicksBeyondThePooledEffectsStillCount) {
  for (int i = 0; i < 11; ++i) foot->OnHit(BallType::SOCCER, {0, 0}, {0, 1});
  EXPECT_EQ(recorder->scores.size(), 11u);
  EXPECT_EQ(HitFXPool::GetAvailableCount(), 0);
  EXPECT_EQ(ShownHits().size(), 10u);
}

TEST_F(FootEffectsTest, EffectGoesBackInTheFirstFrameAfterItsLifetime) {
  // Starting at about 10 s puts the end time near 15, so an end time that left out the current
  // time would be caught.
  ASSERT_TRUE(FramesUntil([] { return Time::time() >= 10.0 - 1e-9; }, 700));
  foot->OnHit(BallType::SOCCER, {0, 0}, {0, 1});
  FXScript& fx = *ShownHits().at(0);
  EXPECT_NEAR(fx.m_EndTime, Time::time() + 5.0, 1e-9);
  // The loop uses the timer's own rule: at exactly the end time the effect is still out. It leaves
  // the loop in the first frame past that time, and by then the effect must be back.
  while (Time::time() <= fx.m_EndTime) {
    EXPECT_EQ(HitFXPool::GetAvailableCount(), 9) << "returned early, at " << Time::time();
    Frames(1);
  }
  EXPECT_EQ(HitFXPool::GetAvailableCount(), 10);
  EXPECT_FALSE(fx.gameObject().activeSelf());
  EXPECT_EQ(fx.transform().parent(), &HitFXPool::Instance()->transform());
}

TEST_F(FootEffectsTest, EffectOfNoPoolStaysActive) {
  // Built directly from the template function, this effect has no pool to go back to, so its timer
  // must leave it alone.
  GameObject& stray = MakeEffect(*SceneManager::GetActiveScene(), nullptr);
  Frames(400);  // past its five seconds
  EXPECT_TRUE(stray.activeSelf());
}

// The pop-up, its label and an effect timer sit on one object that belongs to no pool.
class ScoreEffectTest : public CoreTest {
 protected:
  ScoreEffectTest() {
    GameObject& go = CreateGameObject("ScorePopUp");
    label = &go.AddComponent<UILabel>();
    popUp = &go.AddComponent<ScoreEffect>();
    go.AddComponent<FXScript>();
    Frames(1);
  }
  UILabel* label = nullptr;
  ScoreEffect* popUp = nullptr;
};

TEST_F(ScoreEffectTest, NumberIsShownWithAPlusSign) {
  popUp->SetNumber(3);
  EXPECT_EQ(label->text, "+3");
  popUp->SetNumber(0);
  EXPECT_EQ(label->text, "+0");
  popUp->SetNumber(12);
  EXPECT_EQ(label->text, "+12");
}

TEST_F(ScoreEffectTest, RisesAndFadesAlongTheCurve) {
  // A reused pop-up may still be turned or scaled, so SetPosition is expected to reset both.
  popUp->transform().SetRotation(Quat::AngleZ(40));
  popUp->transform().SetLocalScale({3, 3, 3});
  popUp->SetPosition({1, 2, 0});
  EXPECT_EQ(popUp->transform().rotation(), Quat::Identity());
  EXPECT_EQ(popUp->transform().localScale(), Vec3(1, 1, 1));
  popUp->Show();
  EXPECT_FLOAT_EQ(label->alpha, 1.f);
  // Thirty frames are half of the one-second rise of one unit. The fade runs 1.05 times as fast as
  // the rise: 1 - 0.5 * 1.05 = 0.475. At frame 59 the result would be below zero and is held at 0.
  Frames(30);
  EXPECT_NEAR(popUp->transform().position().y, 2.5f, 1e-3f);
  EXPECT_NEAR(popUp->transform().position().x, 1.f, 1e-5f);
  EXPECT_NEAR(label->alpha, 0.475f, 1e-3f);
  Frames(29);
  EXPECT_FLOAT_EQ(label->alpha, 0.f) << "transparent a little before the motion ends";
  Frames(5);
  EXPECT_NEAR(popUp->transform().position().y, 3.f, 1e-5f);
  EXPECT_FALSE(popUp->IsRunning("DoingPopUp"));
  EXPECT_TRUE(popUp->gameObject().activeSelf()) << "its timer hides it, not the pop-up";

  // Shown again, it starts over from where it is.
  popUp->Show();
  EXPECT_FLOAT_EQ(label->alpha, 1.f);
  Frames(30);
  EXPECT_NEAR(popUp->transform().position().y, 3.5f, 1e-3f);
}

TEST_F(ScoreEffectTest, NoPlayTimeLeavesTheTextWhereItIs) {
  // With no play time there is no progress to work out, so Show must change neither the position
  // nor the alpha.
  popUp->_PlayTime = 0;
  label->alpha = 1;
  popUp->SetPosition({0, 1, 0});
  popUp->Show();
  Frames(10);
  EXPECT_FLOAT_EQ(popUp->transform().position().y, 1.f);
  EXPECT_FLOAT_EQ(label->alpha, 1.f);
}

// The curve turns the elapsed share of the play time into progress: a quarter of the time gives
// half the rise. The fade follows the curve as well, since going by time alone it would still be
// 0.475 after 30 frames.
TEST_F(ScoreEffectTest, CurveShapesTheMotion) {
  popUp->_AniCurve = AnimationCurve::Linear(0, 0, 0.5f, 1);  // all the way up in the first half
  popUp->SetPosition({0, 0, 0});
  popUp->Show();
  Frames(15);
  EXPECT_NEAR(popUp->transform().position().y, 0.5f, 1e-3f);
  Frames(15);
  EXPECT_NEAR(popUp->transform().position().y, 1.f, 1e-5f);
  EXPECT_FLOAT_EQ(label->alpha, 0.f);
}

}  // namespace
}  // namespace juggle::core_test
