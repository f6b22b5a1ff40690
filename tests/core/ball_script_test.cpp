// The ball: kick rule, guards, squash, trail, kick force, resting push, finder registration.
#include "core/ball_script.h"

#include <gtest/gtest.h>

#include "core/ball_finder.h"
#include "core/sound_manager.h"
#include "core_world.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/time.h"

namespace juggle::core_test {
namespace {

using CommEnum::BallType;
using CommEnum::FootType;
using Mode = BallScript::ScaleChangeMode;
using ScaleChange = BallScript::ScaleChangeEvent;

// The force checks assume one physics step per frame and a body of mass 1, so a force F changes
// the velocity by F * kDt: 120 adds 2.
constexpr float kDt = 1.f / 60.f;

// Each change holds a mode, a start time, an end time and a factor. Between its times an
// INCREASING change runs from 1 to its factor (3 over 2..4 gives 1 + 2 * 0.5 = 2 at time 3) and a
// DECREASING one from its factor back to 1. Outside the times, and for an unknown mode, the value
// is the neutral 1. STAY ignores the times.
TEST(ScaleChangeEventTest, ValueOverTimeByMode) {
  struct Case {
    ScaleChange change;
    float t;
    float expected;
  };
  const Case cases[] = {
      {{Mode::STAY, -1, -1, 0.5f}, 100.f, 0.5f},
      {{Mode::INCREASING, 2, 4, 3.f}, 3.f, 2.f},
      {{Mode::INCREASING, 2, 4, 3.f}, 4.5f, 1.f},
      {{Mode::DECREASING, 2, 4, 1.5f}, 2.f, 1.5f},
      {{Mode::DECREASING, 2, 4, 1.5f}, 3.f, 1.25f},
      {{Mode::DECREASING, 2, 4, 1.5f}, 1.f, 1.f},
      {ScaleChange::None, 3.f, 1.f},
      {{static_cast<Mode>(7), 0, 10, 2.f}, 5.f, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.change._Mode) << " t " << c.t);
    EXPECT_FLOAT_EQ(c.change.GetCurrentValue(c.t), c.expected);
  }
  EXPECT_TRUE(ScaleChange({Mode::STAY, -1, -1, 2}).IsFinished(0));
  // The end time itself still belongs to the change; it is finished only at a later time.
  EXPECT_FALSE(ScaleChange({Mode::DECREASING, 2, 4, 1.5f}).IsFinished(4));
  EXPECT_TRUE(ScaleChange({Mode::DECREASING, 2, 4, 1.5f}).IsFinished(4.01f));
}

// A loader with an empty kick-level scene, a recorder of its events, a foot far from everything and balls of
// world radius 0.25 at the origin. No gravity, so velocities change only by the ball's own forces.
class BallTest : public CoreTest {
 protected:
  // The kick-level scene is registered before the loader exists, because the loader's set-up loads
  // the current level's scene. The sound player gets its pitched source before the hooks are
  // released, and the recorder registers only after that.
  BallTest() {
    physics.SetGravity({0, 0});
    SceneManager::AddToBuild("QMVDefault", [](Scene&) {});
    engine.HoldHooks();
    CreateGameObject("LevelLoader").AddComponent<LevelLoader>();
    recorder = &CreateGameObject("Recorder").AddComponent<EventRecorder>();
    GameObject& sound = CreateGameObject("SoundManager");
    auto& player = sound.AddComponent<SoundManager>();
    pitched = &sound.AddComponent<AudioSource>();
    pitched->playOnAwake = false;
    player.pitchedSfxSource = pitched;
    engine.ReleaseHooks();
    recorder->Listen();
    foot = &Instantiate(MarkTemplate(FootType::LEFT, "Foot"));
    // The balls stand at x = 0, 5, 10 and so on, so the physics never reports a contact with this
    // foot. Tests pass a made-up contact to the ball's collision methods instead.
    foot->transform().SetPosition({100, 100, 0});
    foot->GetComponent<FootScript>()->kickClip = kickClip.get();
    Frames(1);
  }

  // These balls have no scaled parent, so the world radius is passed as the local one. The
  // template's default radius, 0.25 / (15000 * 2 / 1280), or about 0.0107, fits only a ball under
  // the UI root.
  BallScript& NewBall(BallType type = BallType::SOCCER) {
    // Apart from each other, so that they never touch.
    GameObject& go = Instantiate(BallTemplate(type, kBallWorldRadius));
    go.transform().SetPosition({5.f * static_cast<float>(m_BallCount++), 0, 0});
    return *go.GetComponent<BallScript>();
  }
  static Vec2 Velocity(BallScript& ball) { return ball.rb2D->velocity(); }
  // The ball leaves a touch of the foot with this velocity; returns its velocity after the next step.
  Vec2 TouchFoot(BallScript& ball, Vec2 leaving, Vec2 normal = {0, 1}) {
    // The velocity has to be set before the contact is reported, since the ball judges a kick by
    // the velocity it has at that moment. A kick force shows up in the velocity only after the
    // step below.
    ball.rb2D->SetVelocity(leaving);
    ball.OnCollisionEnter2D(ContactWith(*foot, ball.GetWorldPosition().xy(), normal));
    Frames(1);
    return Velocity(ball);
  }

  // Two separate clips let a test tell by pointer which sound reached the pitched source.
  std::unique_ptr<AudioClip> kickClip = AudioClip::Create("kick", std::vector<float>(441, 0.1f), 1, 44100);
  std::unique_ptr<AudioClip> wallClip = AudioClip::Create("wall", std::vector<float>(441, 0.1f), 1, 44100);
  EventRecorder* recorder = nullptr;
  GameObject* foot = nullptr;
  AudioSource* pitched = nullptr;  // the sound player's pitched effects source

 private:
  int m_BallCount = 0;
};

// The table expects a kick when the sideways speed is above 1.2 in either direction or the upward
// speed is above 1. Both limits are exclusive, so (1.2, 1.0) is no kick. The two are judged apart:
// (0.5, 0.9) has a length of 1.03 and still fails. Falling fast does not count, but (1.21, -3)
// passes on its sideways part.
TEST_F(BallTest, KickNeedsTheBallToLeaveTheFootFastEnough) {
  struct Case {
    Vec2 leaving;
    bool kick;
  };
  const Case cases[] = {
      {{0.5f, 0.9f}, false}, {{-1.3f, 0.f}, true}, {{0.f, 1.01f}, true},
      {{1.2f, 1.0f}, false}, {{0.f, -6.f}, false}, {{1.21f, -3.f}, true},
  };
  SetFootVelocity(*foot, {2, 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "leaving " << c.leaving);
    BallScript& ball = NewBall();
    Frames(1);
    // The recorder and the sound source are shared by all the cases, so both are cleared, or a
    // kick from an earlier case would hide a missing one here.
    recorder->scores.clear();
    pitched->clip = nullptr;
    // With the foot at (2, 4), a ball leaving at (-1.3, 0) should come back as (-0.8, 2).
    const Vec2 after = TouchFoot(ball, c.leaving);
    EXPECT_EQ(pitched->clip.get(), c.kick ? kickClip.get() : nullptr) << "the kick sound plays on kicks only";
    if (c.kick) {
      ASSERT_EQ(recorder->scores.size(), 1u);
      EXPECT_EQ(recorder->scores[0].ball, BallType::SOCCER);
      EXPECT_EQ(recorder->scores[0].foot, FootType::LEFT);
      // Force (2 * 30 * 0.5, 4 * 30) over one step of a body of mass 1.
      EXPECT_NEAR(after.x - c.leaving.x, 30.f * kDt, 1e-3f);
      EXPECT_NEAR(after.y - c.leaving.y, 120.f * kDt, 1e-3f);
      EXPECT_FALSE(ball.canCollide);
    } else {
      EXPECT_TRUE(recorder->scores.empty());
      EXPECT_NEAR(after.x, c.leaving.x, 1e-5f);
      EXPECT_NEAR(after.y, c.leaving.y, 1e-5f);
      EXPECT_TRUE(ball.canCollide);
    }
  }
}

// A downward foot velocity adds nothing to the vertical force, while the sideways part still
// works: -2 * 30 * 0.5 = -30. The ball must not be pulled down by a foot that drops away from it.
TEST_F(BallTest, KickForceIgnoresAFallingFoot) {
  SetFootVelocity(*foot, {-2, -8});
  BallScript& ball = NewBall();
  Frames(1);
  const Vec2 after = TouchFoot(ball, {0, 3});
  EXPECT_EQ(recorder->scores.size(), 1u);
  EXPECT_NEAR(after.x, -30.f * kDt, 1e-3f);
  EXPECT_NEAR(after.y, 3.f, 1e-4f);
}

TEST_F(BallTest, ContactsWithinATenthOfASecondCountOneKick) {
  BallScript& ball = NewBall();
  Frames(1);
  TouchFoot(ball, {0, 3});
  Frames(3);  // 0.067 s after the kick
  TouchFoot(ball, {0, 3});
  EXPECT_EQ(recorder->scores.size(), 1u);
  // Waiting for the flag keeps the test independent of the exact frame in which the lock ends. Ten
  // frames are 0.167 s, enough to cover the tenth of a second.
  ASSERT_TRUE(FramesUntil([&] { return ball.canCollide; }, 10));
  TouchFoot(ball, {0, 3});
  EXPECT_EQ(recorder->scores.size(), 2u);
}

// The two contacts are one frame apart and both explode, so the lock that spaces out kicks does
// not apply to bombs. If the kick force did apply, the foot's speed of 10 would add 10 * 30 / 60 =
// 5 to the velocity.
TEST_F(BallTest, BombRaisesOneExplosionPerContactAndNeverKicks) {
  SetFootVelocity(*foot, {0, 10});
  BallScript& bomb = NewBall(BallType::BOMBBALL);
  Frames(1);
  const Vec2 after = TouchFoot(bomb, {0, 3});
  TouchFoot(bomb, {0, 3});
  EXPECT_EQ(recorder->explosions, 2);
  EXPECT_TRUE(recorder->scores.empty());
  EXPECT_NEAR(after.y, 3.f, 1e-5f) << "no kick force for a bomb";
  EXPECT_TRUE(bomb.canCollide);
}

TEST_F(BallTest, KickSquashWidensTheItemScaleAndRelaxes) {
  BallScript& ball = NewBall();
  ball.Hide();
  ball.transform().SetLocalScale({2, 2, 2});
  ball.Show();  // each showing takes the current scale as the base
  // The item factor multiplies the base scale taken by Show: 2 * 0.5 = 1. The trail's start size
  // follows the same factor, 0.8 * 0.5 = 0.4.
  ball.ScaleChangeByItem(0.5f);
  EXPECT_FLOAT_EQ(ball.GetCurrentScaleByItem(), 0.5f);
  Frames(1);
  EXPECT_NEAR(ball.transform().localScale().x, 1.f, 1e-5f);
  EXPECT_NEAR(ball.transform().localScale().y, 1.f, 1e-5f);
  EXPECT_NEAR(ball.trailEffect->startSizeMultiplier, 0.4f, 1e-5f);

  // The tilt is there so that the identity check below proves that the kick itself resets the
  // rotation.
  ball.transform().SetLocalRotation(Quat::AngleZ(30));
  TouchFoot(ball, {0, 3});
  const Vec3 squashed = ball.transform().localScale();
  EXPECT_NEAR(squashed.x, 1.5f, 0.01f);  // 2 * 0.5 * 1.5, one frame into the relaxing
  EXPECT_NEAR(squashed.y, 1.f, 1e-5f);
  EXPECT_NEAR(squashed.z, 1.f, 1e-5f);
  EXPECT_EQ(ball.transform().localRotation(), Quat::Identity());

  // Half-way through the two seconds, a second kick starts the squash again at 1.5.
  Frames(60);
  // The widening factor falls evenly from 1.5 to 1 over two seconds, so after one second it is
  // 1.25.
  EXPECT_NEAR(ball.transform().localScale().x, 1.25f, 0.02f);
  TouchFoot(ball, {0, 3});
  EXPECT_NEAR(ball.transform().localScale().x, 1.5f, 0.01f);
  // 125 frames are a little over two seconds. The scale must then be exactly the item scale, with
  // no remainder of the squash.
  Frames(125);
  EXPECT_FLOAT_EQ(ball.transform().localScale().x, 1.f);
}

// Hidden in the middle of its squash, a ball goes back to its base scale, so retries do not widen it.
TEST_F(BallTest, ABallHiddenWhileSquashedComesBackAtItsBaseScale) {
  BallScript& ball = NewBall();
  Frames(1);
  const Vec3 base = ball.transform().localScale();
  for (int retry = 0; retry < 3; ++retry) {
    TouchFoot(ball, {0, 3});
    Frames(5);
    // Six frames into the squash the factor is still about 1.475. This check makes sure the ball
    // really is wide when it is hidden; otherwise the test would prove nothing. If Show took that
    // width as the base, each retry would multiply it again.
    ASSERT_GT(ball.transform().localScale().x, base.x * 1.3f);
    ball.Hide();
    ball.Show();
    Frames(1);
    EXPECT_FLOAT_EQ(ball.transform().localScale().x, base.x) << "retry " << retry;
  }
}

TEST_F(BallTest, TrailPlaysForItsWaitAfterAKickAndStopsWhenShownAgain) {
  BallScript& ball = NewBall();
  Frames(1);
  ParticleEffect& trail = *ball.trailEffect;
  EXPECT_FALSE(trail.isPlaying());
  TouchFoot(ball, {0, 3});
  EXPECT_TRUE(trail.isEmitting());
  Frames(33);  // 0.55 s: past the 0.5 s wait
  EXPECT_FALSE(trail.isEmitting());

  TouchFoot(ball, {0, 3});
  EXPECT_TRUE(trail.isEmitting());
  ball.Hide();
  ball.Show();
  EXPECT_FALSE(trail.isEmitting());
  // The wait of the second kick has to end with the hiding, since one left running could cut short
  // the trail of a later kick.
  EXPECT_FALSE(ball.IsRunning("DoingPlayTrailEffect"));
}

// The push is not proportional to the foot's speed: 10 gives a force of 40 and 2 gives 30, while
// 0.5 or a falling foot gives none. Soccer balls and bombs are treated alike.
TEST_F(BallTest, RestingOnARisingFootPushesTheBallUp) {
  struct Case {
    float footUp;
    float push;
  };
  const Case cases[] = {{10.f, 40.f}, {2.f, 30.f}, {0.5f, 0.f}, {-3.f, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "foot velocity y " << c.footUp);
    SetFootVelocity(*foot, {0, c.footUp});
    for (BallType type : {BallType::SOCCER, BallType::BOMBBALL}) {
      BallScript& ball = NewBall(type);
      Frames(1);
      ball.OnCollisionStay2D(ContactWith(*foot));
      Frames(1);
      EXPECT_NEAR(Velocity(ball).y, c.push * kDt, 1e-4f);
      EXPECT_TRUE(recorder->scores.empty()) << "a push is not a kick";
      // A resting push has its own lock, canCollide2, and takes it only when a push was really
      // given.
      EXPECT_EQ(ball.canCollide2, c.push == 0);
    }
  }
}

TEST_F(BallTest, RestingPushWaitsATenthOfASecond) {
  SetFootVelocity(*foot, {0, 10});
  BallScript& ball = NewBall();
  Frames(1);
  // One contact per frame: without the wait, twelve pushes would add 12 * 40 / 60 = 8 instead of
  // 1.33.
  for (int i = 0; i < 12; ++i) {
    ball.OnCollisionStay2D(ContactWith(*foot));
    Frames(1);
  }
  // Pushes at frames 0 and 6 (after 0.1 s) and 12 is not reached yet: 2 pushes of 40 / 60.
  EXPECT_NEAR(Velocity(ball).y, 2 * 40.f * kDt, 1e-3f);
}

// The pitch grows by a fixed 0.12 per hit, not by a factor. The three hits fall in the same frame,
// so wall contacts are not spaced out as kicks are. The kick sets the count back, and the next
// wall hit starts at 1.2 again.
TEST_F(BallTest, WallHitsRiseInPitchUntilTheNextKick) {
  GameObject& wall = CreateGameObject("Wall");
  wall.SetTag("Wall");
  BallScript& ball = NewBall();
  ball.wallClip = wallClip.get();
  Frames(1);
  const float expected[] = {1.2f, 1.32f, 1.44f};
  for (float pitch : expected) {
    ball.OnCollisionEnter2D(ContactWith(wall));
    EXPECT_EQ(pitched->clip.get(), wallClip.get());
    EXPECT_NEAR(pitched->pitch, pitch, 1e-5f);
  }
  TouchFoot(ball, {0, 3});
  EXPECT_FLOAT_EQ(pitched->pitch, 1.f) << "the kick sound plays at its own pitch";
  ball.OnCollisionEnter2D(ContactWith(wall));
  EXPECT_NEAR(pitched->pitch, 1.2f, 1e-5f);
}

TEST_F(BallTest, OtherTagsDoNothing) {
  GameObject& block = CreateGameObject("Block");
  block.SetTag("Block");
  BallScript& ball = NewBall();
  Frames(1);
  // An upward speed of 5 would be a kick on a foot, so only the tag can be what stops it.
  ball.rb2D->SetVelocity({0, 5});
  ball.OnCollisionEnter2D(ContactWith(block));
  ball.OnCollisionStay2D(ContactWith(block));
  EXPECT_TRUE(recorder->scores.empty());
  EXPECT_EQ(ball.pitchCount, 0);
  EXPECT_TRUE(ball.canCollide);
}

TEST_F(BallTest, DroppedOnAFootMarkThePhysicsCountsAKick) {
  physics.SetGravity({0, -9.81f});
  GameObject& standing = Instantiate(MarkTemplate(FootType::RIGHT, "StandingFoot"));
  standing.transform().SetPosition({0, -2, 0});
  SetFootVelocity(standing, {0, 0});
  GameObject& go = Instantiate(BallTemplate(BallType::SOCCER, kBallWorldRadius));
  go.transform().SetPosition({0, 0, 0});
  // The foot stands still and adds no force, so the ball needs this bounce to leave faster than
  // the kick limit.
  go.GetComponent<CircleCollider2D>()->SetBounciness(0.8f);
  ASSERT_TRUE(FramesUntil([&] { return !recorder->scores.empty(); }, 120))
      << "the ball never counted a kick on the foot";
  EXPECT_EQ(recorder->scores.size(), 1u);
  EXPECT_EQ(recorder->scores[0].foot, FootType::RIGHT);
  EXPECT_NEAR(recorder->scores[0].position.y, -2 + 0.2f, 0.1f) << "at the top of the foot's capsule";
  EXPECT_GT(go.GetComponent<Rigidbody2D>()->velocity().y, 1.f);
}

}  // namespace
}  // namespace juggle::core_test
