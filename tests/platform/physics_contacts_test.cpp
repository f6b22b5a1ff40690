// Contact and trigger hooks: when they run, what they see, and behaviours that change the world inside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "physics_fixture.h"
#include "platform/engine/debug_log.h"

namespace juggle::physics_test {
namespace {

using PhysicsContacts = PhysicsTest;

// The enter hook runs after the step: the ball already bounces, and the contact faces the receiver.
TEST_F(PhysicsContacts, EnterSeesThePostBounceVelocityAndFacingNormals) {
  GameObject& floor = Box({0, -0.5f}, {10, 1});
  GameObject& ball = Ball({0, 1}, 0.25f, 0.8f);
  ASSERT_TRUE(FramesUntil([&] { return Log(ball).enters > 0; }));

  const ContactLog& b = Log(ball);
  EXPECT_EQ(b.enters, 1);
  EXPECT_GT(b.velocityAtEnter.y, 0.f) << "the velocity read in the hook is the one after the bounce";
  EXPECT_EQ(b.lastEnter.gameObject, &floor);
  EXPECT_EQ(b.lastEnter.collider, floor.GetComponent<Collider2D>());
  EXPECT_EQ(b.lastEnter.otherCollider, ball.GetComponent<Collider2D>());
  EXPECT_EQ(b.lastEnter.rigidbody, nullptr);
  EXPECT_EQ(b.lastEnter.otherRigidbody, &Body(ball));
  EXPECT_GT(b.lastEnter.relativeVelocity.y, 3.f) << "floor minus ball, taken before the bounce";
  ASSERT_GE(b.lastEnter.contactCount, 1);
  const ContactPoint2D& c = b.lastEnter.GetContact(0);
  EXPECT_NEAR(c.normal.x, 0.f, 1e-4f);
  EXPECT_NEAR(c.normal.y, 1.f, 1e-4f);
  EXPECT_NEAR(c.point.y, 0.f, 0.05f);
  EXPECT_GT(c.normalImpulse, 0.f);

  const ContactLog& f = Log(floor);
  EXPECT_EQ(f.enters, 1);
  EXPECT_EQ(f.lastEnter.gameObject, &ball);
  EXPECT_EQ(f.lastEnter.rigidbody, &Body(ball));
  ASSERT_GE(f.lastEnter.contactCount, 1);
  EXPECT_NEAR(f.lastEnter.GetContact(0).normal.y, -1.f, 1e-4f);

  LogCapture cap;
  EXPECT_EQ(b.lastEnter.GetContact(5).normalImpulse, 0.f);
  EXPECT_EQ(cap.Count(LogLevel::Error, "out of range"), 1);
}

// Both sides of a touch see the same points with opposite normals; a side whose hook runs after the other
// moved a body sees the points of the bodies where they are then.
TEST_F(PhysicsContacts, BothSidesSeeTheTouchWhereTheBodiesAreWhenTheirHookRuns) {
  GameObject& floor = Box({0, -0.5f}, {10, 1});
  GameObject& ball = Ball({0, 0.5f});
  ASSERT_TRUE(FramesUntil([&] { return Log(ball).stays > 0 && Log(floor).stays > 0; }));
  for (const auto* side : {&Log(ball).lastStay, &Log(floor).lastStay}) ASSERT_GE(side->contactCount, 1);
  const ContactPoint2D& b = Log(ball).lastStay.contacts[0];
  const ContactPoint2D& f = Log(floor).lastStay.contacts[0];
  EXPECT_EQ(b.point, f.point);
  EXPECT_EQ(b.normal, -f.normal);
  EXPECT_EQ(b.separation, f.separation);

  // A second ball drops on the floor; the first side told moves it 2 to the right.
  GameObject& other = Ball({-3, 0.6f});
  bool moved = false;
  auto move = [&](const Collision2D&) {
    if (!std::exchange(moved, true)) Body(other).SetPosition({-1, 0.25f});
  };
  Log(other).onEnter = move;
  Log(floor).onEnter = [&](const Collision2D& c) {
    if (c.gameObject == &other) move(c);
  };
  ASSERT_TRUE(FramesUntil([&] { return Log(other).enters > 0; }));
  ASSERT_TRUE(moved);
  ASSERT_GE(Log(other).lastEnter.contactCount, 1);
  ASSERT_GE(Log(floor).lastEnter.contactCount, 1);
  const float first =
      std::min(Log(other).lastEnter.contacts[0].point.x, Log(floor).lastEnter.contacts[0].point.x);
  const float second =
      std::max(Log(other).lastEnter.contacts[0].point.x, Log(floor).lastEnter.contacts[0].point.x);
  EXPECT_NEAR(first, -3.f, 0.05f);
  EXPECT_NEAR(second, -1.f, 0.05f);
}

// The same for stays: the side told second sees the first side's points turned round, unless the first
// side's hook moved a body, when it sees the touch where the bodies are then.
TEST_F(PhysicsContacts, StaysOfTheSecondSideFollowWhatTheFirstSideDid) {
  GameObject& floor = Box({0, -0.5f}, {10, 1});
  GameObject& ball = Ball({0, 0.25f});
  ASSERT_TRUE(FramesUntil([&] { return Log(ball).stays > 0 && Log(floor).stays > 0; }));
  const int before = Log(ball).stays;
  Frames(1);
  ASSERT_EQ(Log(ball).stays, before + 1);
  ASSERT_GE(Log(ball).lastStay.contactCount, 1);
  ASSERT_EQ(Log(ball).lastStay.contactCount, Log(floor).lastStay.contactCount);
  for (int i = 0; i < Log(ball).lastStay.contactCount; ++i) {
    const ContactPoint2D& b = Log(ball).lastStay.contacts[static_cast<std::size_t>(i)];
    const ContactPoint2D& f = Log(floor).lastStay.contacts[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.point, f.point);
    EXPECT_EQ(b.normal, -f.normal);
    EXPECT_EQ(b.normalImpulse, f.normalImpulse);
    EXPECT_EQ(b.tangentImpulse, f.tangentImpulse);
  }
  EXPECT_EQ(Log(floor).lastStay.relativeVelocity, -Log(ball).lastStay.relativeVelocity);

  std::vector<float> seen;  // the contact's x in each side's hook, in the order they ran
  auto onStay = [&](const Collision2D& c) {
    seen.push_back(c.contactCount > 0 ? c.contacts[0].point.x : -100.f);
    if (seen.size() == 1) Body(ball).SetPosition({2, Body(ball).position().y});
  };
  Log(ball).onStay = onStay;
  Log(floor).onStay = onStay;
  Frames(1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 0.f, 0.05f);
  EXPECT_NEAR(seen[1], 2.f, 0.05f);
}

// Stay hooks go to the behaviours the objects have at the time: one added later gets them from its first
// step, a disabled one none. One added by a hook of its own object is told in that very step when the walk
// over the object's components had not reached its end (another component follows the hook's), from the
// next step otherwise; with one other receiver before the hook's or none.
TEST_F(PhysicsContacts, StaysGoToTheBehavioursTheObjectsHaveNow) {
  struct Counter final : Behaviour {
    int stays = 0;
    void OnCollisionStay2D(const Collision2D&) override { ++stays; }
  };
  struct Plain final : Behaviour {};
  struct Case {
    const char* name;
    bool counterFirst;  // a stay counter on the ball before its log
    bool followed;      // a component without hooks after the log
  };
  const Case cases[] = {{"the log is the ball's last component", false, false},
                        {"a component follows the log", false, true},
                        {"a counter before the log, the log last", true, false},
                        {"a counter before the log, a component after it", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    e.AddSystem(std::make_unique<PhysicsSystem>()).SetGravity({0, -10});
    GameObject& floor = Box({0, -0.5f}, {10, 1});
    GameObject& ball = CreateGameObject("ball");
    ball.transform().SetPosition({0, 0.25f, 0});
    ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>(0.25f);
    Counter* first = c.counterFirst ? &ball.AddComponent<Counter>() : nullptr;
    ball.AddComponent<ContactLog>();
    if (c.followed) ball.AddComponent<Plain>();
    ASSERT_TRUE(test::FramesUntil(
        e, [&] { return Log(ball).stays > 0; }, 600));

    Counter& later = floor.AddComponent<Counter>();
    test::Frames(e, 3);
    EXPECT_EQ(later.stays, 3);
    later.SetEnabled(false);
    test::Frames(e, 2);
    EXPECT_EQ(later.stays, 3);

    Counter* added = nullptr;
    Log(ball).onStay = [&](const Collision2D&) {
      if (!added) added = &ball.AddComponent<Counter>();
    };
    const int ballStays = Log(ball).stays;
    test::Frames(e, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->stays, c.followed ? 1 : 0);
    test::Frames(e, 2);
    EXPECT_EQ(added->stays, c.followed ? 3 : 2);
    EXPECT_EQ(Log(ball).stays, ballStays + 3);
    EXPECT_EQ(Log(floor).stays, Log(ball).stays);
    if (first) {
      EXPECT_EQ(first->stays, Log(ball).stays);
    }
  }
}

// Stays run in the order the touches began, however many touches ended in between; a touch that ends and
// begins again is the newest.
TEST_F(PhysicsContacts, StaysFollowTheOrderTheTouchesBegan) {
  GameObject& floor = Box({0, -0.5f}, {40, 1});
  std::vector<GameObject*> balls;
  for (int i = 0; i < 8; ++i) {
    balls.push_back(&Ball({-14 + 4.f * static_cast<float>(i), 0.25f}));
    Frames(2);  // each ball lands before the next is made
  }
  std::vector<GameObject*> order;
  Log(floor).onStay = [&](const Collision2D& c) { order.push_back(c.gameObject); };
  auto stayOrder = [&] {
    order.clear();
    Frames(1);
    return order;
  };
  ASSERT_EQ(stayOrder(), balls);
  // Lifting a ball ends its touch; the rest keep their order, frame after frame: one ball lifted, then every
  // other one.
  auto lift = [](GameObject& ball) { ball.transform().SetPosition({ball.transform().position().x, 30, 0}); };
  std::vector<GameObject*> resting = balls;
  lift(*balls[2]);
  std::erase(resting, balls[2]);
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(stayOrder(), resting);
  EXPECT_EQ(physics.TouchingPairCount(), resting.size());
  for (std::size_t i = 0; i < balls.size(); i += 2) {
    lift(*balls[i]);
    std::erase(resting, balls[i]);
  }
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(stayOrder(), resting);
  EXPECT_EQ(physics.TouchingPairCount(), resting.size());
  // The first ball lands again: its touch is the newest.
  balls[0]->transform().SetPosition({balls[0]->transform().position().x, 0.25f, 0});
  Frames(2);
  resting.push_back(balls[0]);
  EXPECT_EQ(stayOrder(), resting);
  EXPECT_EQ(Log(*balls[0]).enters, 2);
  EXPECT_EQ(Log(*balls[0]).exits, 1);
  EXPECT_EQ(physics.TouchingPairCount(), resting.size());
}

TEST_F(PhysicsContacts, EnterStayAndExitFollowTheTouch) {
  GameObject& floor = Box({0, -0.5f}, {10, 1});
  GameObject& ball = Ball({0, 0.5f});
  ASSERT_TRUE(FramesUntil([&] { return Log(ball).enters > 0; }));
  Frames(30);  // resting
  EXPECT_EQ(Log(ball).enters, 1);
  EXPECT_GE(Log(ball).stays, 2);
  EXPECT_EQ(Log(ball).stays, Log(floor).stays);
  EXPECT_EQ(Log(ball).lastStay.gameObject, &floor);
  EXPECT_GE(Log(ball).lastStay.contactCount, 1);
  EXPECT_EQ(Log(ball).exits, 0);
  EXPECT_EQ(physics.TouchingPairCount(), 1u);

  // Lifting the ball by its transform places the body there; the touch ends.
  ball.transform().SetPosition({0, 5, 0});
  Frames(1);
  EXPECT_GT(Body(ball).position().y, 4.9f);
  EXPECT_EQ(Log(ball).exits, 1);
  EXPECT_EQ(Log(floor).exits, 1);
  const int stays = Log(ball).stays;
  Frames(5);
  EXPECT_EQ(Log(ball).stays, stays);
  EXPECT_EQ(physics.TouchingPairCount(), 0u);
}

// A ball falls through a trigger region thicker than its travel per step: one enter and one exit on both
// sides, no collision hooks, and its fall is not slowed.
TEST_F(PhysicsContacts, TriggerRegionReportsEnterAndExit) {
  GameObject& region = Box({0, 0}, {4, 1}, true);
  GameObject& ball = Ball({0, 2});
  Collider2D* ballCollider = ball.GetComponent<Collider2D>();
  ASSERT_TRUE(FramesUntil([&] { return Log(ball).triggerEnters > 0; }));
  EXPECT_EQ(Log(ball).lastTrigger, region.GetComponent<Collider2D>());
  EXPECT_EQ(Log(region).triggerEnters, 1);
  EXPECT_EQ(Log(region).lastTrigger, ballCollider);
  EXPECT_TRUE(FramesUntil([&] { return Log(ball).triggerExits > 0; }));
  EXPECT_EQ(Log(region).triggerExits, 1);
  EXPECT_EQ(Log(ball).triggerEnters, 1);
  EXPECT_EQ(Log(ball).enters + Log(ball).stays + Log(region).enters, 0);
  EXPECT_LT(Body(ball).position().y, -0.75f);
  EXPECT_LT(Body(ball).velocity().y, -5.f);
}

// What a hook may do to the world: the world is not inside its step, nothing breaks, and hooks of objects
// that were switched off meanwhile do not run. The change is made in the first enter hook (ball's or
// floor's).
TEST_F(PhysicsContacts, HooksMayChangeTheWorld) {
  struct Case {
    const char* name;
    std::function<void(GameObject& ball, GameObject& floor)> act;
    int enters;     // enter hooks run in all: the second side's is skipped when a side was switched off
    int ballExits;  // by the end
    std::size_t bodies;
  };
  const Case cases[] = {
      {"deactivate the floor", [](GameObject&, GameObject& floor) { floor.SetActive(false); }, 1, 1, 1},
      {"deactivate the ball", [](GameObject& ball, GameObject&) { ball.SetActive(false); }, 1, 0, 1},
      {"disable the ball's collider",
       [](GameObject& ball, GameObject&) { ball.GetComponent<Collider2D>()->SetEnabled(false); }, 1, 0, 2},
      {"destroy the floor", [](GameObject&, GameObject& floor) { Destroy(&floor); }, 1, 0, 1},
      {"destroy the ball", [](GameObject& ball, GameObject&) { Destroy(&ball); }, 1, 0, 1},
      {"add a ball",
       [this](GameObject&, GameObject&) {
         Ball({3, 1});
       },
       2, 0, 3},
      {"make the ball kinematic", [](GameObject& ball, GameObject&) { Body(ball).SetIsKinematic(true); }, 2,
       1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    auto& sys = e.AddSystem(std::make_unique<PhysicsSystem>());
    GameObject& floor = Box({0, -0.5f}, {10, 1});
    GameObject& ball = Ball({0, 0.6f});
    Ref<GameObject> ballRef(ball);
    int enters = 0;
    auto onEnter = [&](const Collision2D&) {
      if (enters++ == 0) c.act(ball, floor);
    };
    Log(floor).onEnter = onEnter;
    Log(ball).onEnter = onEnter;
    for (int i = 0; i < 120 && enters == 0; ++i) e.Frame(1.0 / 60);
    EXPECT_EQ(enters, c.enters);
    for (int i = 0; i < 30; ++i) e.Frame(1.0 / 60);
    if (ballRef) {
      EXPECT_EQ(Log(ball).exits, c.ballExits);
    }
    EXPECT_EQ(sys.BodyCount(), c.bodies);
  }
}

TEST_F(PhysicsContacts, IgnoredLayersPassThrough) {
  GameObject& floor = Box({0, -0.5f}, {10, 1});
  floor.SetLayer(9);
  GameObject& ball = Ball({0, 0.5f});
  ball.SetLayer(8);
  physics.IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(9, 8));
  Frames(30);
  EXPECT_EQ(Log(ball).enters, 0);
  EXPECT_LT(Body(ball).position().y, -0.5f);

  // Collisions come back for touches found afterwards.
  physics.IgnoreLayerCollision(8, 9, false);
  Body(ball).SetVelocity({0, 0});
  ball.transform().SetPosition({0, 0.5f, 0});
  EXPECT_TRUE(FramesUntil([&] { return Log(ball).enters > 0; }, 60));
}

}  // namespace
}  // namespace juggle::physics_test
