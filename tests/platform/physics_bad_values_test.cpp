// Values that are not numbers, or sizes of 0 or less, never reach Box2D: setters refuse them (keeping the
// last good value, with one warning), and an object whose transform went bad keeps its body and shape as they
// were.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics_fixture.h"
#include "platform/engine/debug_log.h"

namespace juggle::physics_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using PhysicsBadValues = PhysicsTest;

TEST_F(PhysicsBadValues, SettersRefuseSizesAndPlacesThatAreNotNumbersAboveZero) {
  GameObject& o = CreateGameObject("foot");
  auto& box = o.AddComponent<BoxCollider2D>(Vec2{2, 1});
  auto& circle = o.AddComponent<CircleCollider2D>(0.5f);
  auto& capsule = o.AddComponent<CapsuleCollider2D>(Vec2{0.5f, 1}, CapsuleDirection2D::Vertical);
  auto& body = o.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
  Frames(1);
  LogCapture log;
  for (Vec2 bad : {Vec2{kNaN, 1}, Vec2{1, kInf}, Vec2{0, 1}, Vec2{1, -2}}) {
    box.SetSize(bad);
    capsule.SetSize(bad);
    EXPECT_EQ(box.size(), (Vec2{2, 1}));
    EXPECT_EQ(capsule.size(), (Vec2{0.5f, 1}));
  }
  for (float bad : {kNaN, -kInf, 0.f, -1.f}) {
    circle.SetRadius(bad);
    EXPECT_EQ(circle.radius(), 0.5f);
  }
  box.SetOffset({kNaN, 0});
  EXPECT_EQ(box.offset(), (Vec2{0, 0}));
  body.SetPosition({3, 4});
  body.SetPosition({kNaN, 4});
  body.MovePosition({kInf, 0});
  body.SetVelocity({kNaN, 0});
  body.SetDrive({0, kNaN}, 5, 0.03f);
  Frames(2);
  EXPECT_EQ(body.position(), (Vec2{3, 4}));
  EXPECT_EQ(body.velocity(), (Vec2{0, 0}));
  // One warning per collider and one for the body, however many values were refused.
  EXPECT_EQ(log.Count(LogLevel::Warning, "collider of 'foot'"), 3);
  EXPECT_EQ(log.Count(LogLevel::Warning, "body of 'foot'"), 1);

  box.SetSize({3, 1});
  circle.SetRadius(0.25f);
  EXPECT_EQ(box.size(), (Vec2{3, 1}));
  EXPECT_EQ(circle.radius(), 0.25f);
}

// A driven foot whose object is scaled and placed at values that are not numbers while a ball rests on it:
// the world goes on stepping, the ball stays a number, and the foot takes up again when its values do.
TEST_F(PhysicsBadValues, AnObjectWhoseTransformWentBadKeepsItsBodyAndShape) {
  GameObject& ball = Ball({0, 0.6f});
  GameObject& foot = CreateGameObject("foot");
  foot.SetTag("Detection");
  auto& body = foot.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
  foot.AddComponent<BoxCollider2D>(Vec2{1, 0.4f});
  body.SetDrive({0, 0}, 5, 0.03f);
  Frames(30);
  const Rect before = foot.GetComponent<Collider2D>()->bounds();

  foot.transform().SetLocalScale({kNaN, 1, 1});
  Frames(5);
  foot.transform().SetLocalScale({1, 1, 1});
  foot.transform().SetPosition({kNaN, kInf, 0});
  Frames(5);
  const Rect during = foot.GetComponent<Collider2D>()->bounds();
  EXPECT_EQ(during.width, before.width);
  EXPECT_EQ(during.x, before.x);
  const Vec2 p = Body(ball).position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

  foot.transform().SetPosition({0.5f, 0, 0});
  Frames(30);
  EXPECT_NEAR(body.position().x, 0.5f, 1e-3f);
  EXPECT_TRUE(std::isfinite(Body(ball).position().y));
}

}  // namespace
}  // namespace juggle::physics_test
