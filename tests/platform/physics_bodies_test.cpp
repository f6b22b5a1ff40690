// Bodies and shapes: kinematic drive, shapes that follow the world scale, forces, and when bodies exist.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics_fixture.h"
#include "platform/engine/time.h"

namespace juggle::physics_test {
namespace {

using PhysicsBodies = PhysicsTest;

// A kinematic paddle moved by its transform pushes a resting ball along its motion.
TEST_F(PhysicsBodies, KinematicPaddleMovedByTransformKicksTheBall) {
  physics.SetGravity({0, 0});
  GameObject& ball = Ball({0, 0});
  GameObject& paddle = CreateGameObject("paddle");
  paddle.SetTag("Detection");
  paddle.transform().SetPosition({-1, 0, 0});
  auto& body = paddle.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
  paddle.AddComponent<BoxCollider2D>(Vec2{0.2f, 1.f});
  Frames(1);

  bool touched = FramesUntil(
      [&] {
        paddle.transform().Translate({0.05f, 0, 0});  // 3 units per second
        return Log(ball).enters > 0;
      },
      60);
  ASSERT_TRUE(touched);
  EXPECT_NEAR(body.velocity().x, 3.f, 1e-3f) << "the paddle's body moves with its transform's motion";
  EXPECT_EQ(Log(ball).lastEnter.gameObject, &paddle);
  EXPECT_GT(Body(ball).velocity().x, 2.f);
  EXPECT_NEAR(Body(ball).velocity().y, 0.f, 1e-3f);

  // Left alone, the paddle stops where its transform is.
  const Vec3 at = paddle.transform().position();
  Frames(2);
  EXPECT_EQ(body.velocity(), (Vec2{0, 0}));
  EXPECT_NEAR(body.position().x, at.x, 1e-5f);
  EXPECT_EQ(paddle.transform().position(), at);
}

// A jump of the transform is reached at most 2 units per step; the transform keeps the target.
TEST_F(PhysicsBodies, KinematicDriveIsLimitedPerStep) {
  GameObject& mark = CreateGameObject("mark");
  auto& body = mark.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
  mark.AddComponent<CircleCollider2D>(0.1f);
  Frames(1);
  mark.transform().SetPosition({10, 0, 0});
  Frames(1);
  EXPECT_NEAR(body.position().x, 2.f, 1e-4f);
  EXPECT_EQ(mark.transform().position().x, 10.f);
  Frames(4);
  EXPECT_NEAR(body.position().x, 10.f, 1e-4f);
  Frames(1);
  EXPECT_EQ(body.velocity(), (Vec2{0, 0}));

  // A kinematic body moved by its own velocity carries its object.
  body.SetVelocity({0, 6});
  Frames(10);
  EXPECT_NEAR(mark.transform().position().y, 1.f, 1e-4f);
  // MovePosition goes there in one step and stops.
  body.SetVelocity({0, 0});
  body.MovePosition({10, 3});
  Frames(1);
  EXPECT_NEAR(mark.transform().position().y, 3.f, 1e-4f);
  EXPECT_EQ(body.velocity(), (Vec2{0, 0}));
}

// A driven body moves at its target's velocity even while it lags behind the target: the gap is closed by
// moving its place, at most kMaxDriveShiftPerStep a step, so a ball it meets sees the target's own speed
// however far behind the body is.
TEST_F(PhysicsBodies, DrivenBodyMovesAtItsTargetsVelocityAndClosesItsGapByPlace) {
  physics.SetGravity({0, 0});
  constexpr float kSpeed = 1.5f, kStep = 1.f / 60;
  struct Case {
    GameObject* foot;
    GameObject* ball;
    float lag;
  };
  Case cases[] = {{nullptr, nullptr, 0.f}, {nullptr, nullptr, 0.15f}};
  float x = 0;
  for (Case& c : cases) {
    c.foot = &CreateGameObject("foot");
    c.foot->transform().SetPosition({x, -c.lag, 0});
    c.foot->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    c.foot->AddComponent<BoxCollider2D>(Vec2{0.4f, 0.2f});
    c.ball = &Ball({x, 0.6f}, 0.1f, 0.5f);
    x += 5;
  }
  Frames(1);
  for (Case& c : cases) {
    Body(*c.foot).SetDrive({0, kSpeed}, 9.f, 0.05f);
    Body(*c.ball).SetVelocity({0, -2.f});
  }
  float gap = cases[1].lag;
  for (int frame = 0; frame < 40; ++frame) {
    for (Case& c : cases) c.foot->transform().Translate({0, kSpeed * kStep, 0});
    const float before = Body(*cases[1].foot).position().y;
    Frames(1);
    for (Case& c : cases) EXPECT_NEAR(Body(*c.foot).velocity().y, kSpeed, 1e-4f) << "frame " << frame;
    const float moved = Body(*cases[1].foot).position().y - before - kSpeed * kStep;
    EXPECT_LE(moved, PhysicsSystem::kMaxDriveShiftPerStep + 1e-4f) << "frame " << frame;
    const float now = cases[1].foot->transform().position().y - Body(*cases[1].foot).position().y;
    EXPECT_LE(now, gap + 1e-5f) << "the gap only closes";
    gap = now;
  }
  EXPECT_LT(gap, 1e-3f);
  // Both balls met a foot rising at the same speed and leave alike, the lagging foot's one included.
  ASSERT_GT(Log(*cases[0].ball).enters, 0);
  ASSERT_GT(Log(*cases[1].ball).enters, 0);
  EXPECT_GT(Body(*cases[0].ball).velocity().y, kSpeed);
  EXPECT_NEAR(Body(*cases[1].ball).velocity().y, Body(*cases[0].ball).velocity().y, 0.02f);
}

// Shapes take their object's world scale, at creation and when it changes.
TEST_F(PhysicsBodies, CircleRadiusFollowsTheWorldScale) {
  struct Case {
    float parentScale, localScale, radius, worldRadius;
  } cases[] = {
      {0.0015625f, 15000.f, 0.02f, 0.46875f},  // a ball under the UI root
      {1.f, 0.5f, 1.f, 0.5f},
      {2.f, 1.f, 0.25f, 0.5f},
  };
  physics.SetGravity({0, 0});
  for (const Case& c : cases) {
    GameObject& root = CreateGameObject("UI Root");
    root.transform().SetLocalScale({c.parentScale, c.parentScale, c.parentScale});
    GameObject& ball = Ball({0, 0}, c.radius, 0.f, &root.transform());
    ball.transform().SetLocalScale({c.localScale, c.localScale, c.localScale});
    Frames(1);
    auto* col = ball.GetComponent<Collider2D>();
    EXPECT_NEAR(col->bounds().width * 0.5f, c.worldRadius, 1e-5f) << c.parentScale << " x " << c.localScale;
    // Halving the object's scale halves the world radius.
    ball.transform().SetLocalScale(ball.transform().localScale() * 0.5f);
    Frames(1);
    EXPECT_NEAR(col->bounds().width * 0.5f, c.worldRadius * 0.5f, 1e-5f);
    DestroyImmediate(&root);
  }
}

// A resting ball that grows keeps its touch (no exit, no second enter) and stands on its new size.
TEST_F(PhysicsBodies, ResizingKeepsTheTouch) {
  Box({0, -0.5f}, {10, 1});
  GameObject& ball = Ball({0, 0.3f});
  Frames(60);
  ASSERT_EQ(Log(ball).enters, 1);
  ball.transform().SetLocalScale({2, 2, 2});
  Frames(60);
  EXPECT_EQ(Log(ball).enters, 1);
  EXPECT_EQ(Log(ball).exits, 0);
  EXPECT_NEAR(Body(ball).position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsBodies, ShapesAndTheirBounds) {
  GameObject& box = CreateGameObject("box");
  box.transform().SetPosition({1, 2, 0});
  box.transform().SetLocalScale({1.5f, 2.f, 1.f});
  box.AddComponent<BoxCollider2D>(Vec2{2, 1}).SetOffset({1, 0});
  GameObject& capsule = CreateGameObject("capsule");
  capsule.AddComponent<CapsuleCollider2D>(Vec2{1, 2}, CapsuleDirection2D::Vertical);
  GameObject& lying = CreateGameObject("lying");
  lying.AddComponent<CapsuleCollider2D>(Vec2{2, 1}, CapsuleDirection2D::Horizontal);
  GameObject& edge = CreateGameObject("edge");
  edge.AddComponent<EdgeCollider2D>(std::vector<Vec2>{{-1, 0}, {1, 0.5f}});
  Frames(1);

  auto expectRect = [](const Rect& r, Rect want) {
    EXPECT_NEAR(r.x, want.x, 1e-4f);
    EXPECT_NEAR(r.y, want.y, 1e-4f);
    EXPECT_NEAR(r.width, want.width, 1e-4f);
    EXPECT_NEAR(r.height, want.height, 1e-4f);
  };
  // The offset is scaled with the object: centre (1 + 1.5, 2), size (3, 2).
  expectRect(box.GetComponent<Collider2D>()->bounds(), {1, 1, 3, 2});
  expectRect(capsule.GetComponent<Collider2D>()->bounds(), {-0.5f, -1, 1, 2});
  expectRect(lying.GetComponent<Collider2D>()->bounds(), {-1, -0.5f, 2, 1});
  expectRect(edge.GetComponent<Collider2D>()->bounds(), {-1, 0, 2, 0.5f});

  auto* cap = capsule.GetComponent<Collider2D>();
  EXPECT_TRUE(cap->OverlapPoint({0, 0.9f}));
  EXPECT_FALSE(cap->OverlapPoint({0.45f, 0.9f})) << "outside the rounded end";
  EXPECT_TRUE(cap->OverlapPoint({0.45f, 0.f}));
  EXPECT_FALSE(edge.GetComponent<Collider2D>()->OverlapPoint({0, 0.25f}));
}

TEST_F(PhysicsBodies, ForcesImpulsesAndMass) {
  physics.SetGravity({0, 0});
  GameObject& a = Ball({0, 0}, 2.f);
  Body(a).AddForce({60, 0});  // before the body exists: applied in its first step
  Frames(1);
  EXPECT_NEAR(Body(a).mass(), 1.f, 1e-5f) << "the mass does not depend on the collider's size";
  EXPECT_NEAR(Body(a).velocity().x, 1.f, 1e-4f);
  Frames(1);
  EXPECT_NEAR(Body(a).velocity().x, 1.f, 1e-4f) << "a force lasts one step";

  Body(a).SetMass(2);
  Body(a).AddForce({0, 2}, ForceMode2D::Impulse);
  EXPECT_NEAR(Body(a).velocity().y, 1.f, 1e-4f) << "an impulse acts at once";

  GameObject& b = Ball({10, 0}, 1.f);
  b.GetComponent<Collider2D>()->SetDensity(2);
  Body(b).SetUseAutoMass(true);
  Frames(1);
  EXPECT_NEAR(Body(b).mass(), 2 * 3.14159265f, 1e-3f);
}

TEST_F(PhysicsBodies, TimeScaleZeroFreezesThePhysics) {
  GameObject& ball = Ball({0, 5});
  Frames(2);
  const Vec2 at = Body(ball).position();
  const auto steps = physics.StepCount();
  Time::SetTimeScale(0);
  Frames(20);
  EXPECT_EQ(physics.StepCount(), steps);
  EXPECT_EQ(Body(ball).position(), at);
  EXPECT_EQ(ball.transform().position().xy(), at);
  Time::SetTimeScale(1);
  Frames(1);
  EXPECT_LT(Body(ball).position().y, at.y);
}

// Bodies come and go with their components and objects; colliders move onto a body added later.
TEST_F(PhysicsBodies, BodiesFollowTheirComponents) {
  GameObject& crate = CreateGameObject("crate");
  crate.transform().SetPosition({0, 5, 0});
  auto& col = crate.AddComponent<BoxCollider2D>();
  Frames(3);
  EXPECT_EQ(col.attachedRigidbody(), nullptr);
  EXPECT_EQ(crate.transform().position().y, 5.f) << "a collider without a body is static";

  auto& body = crate.AddComponent<Rigidbody2D>();
  Frames(10);
  EXPECT_EQ(col.attachedRigidbody(), &body);
  EXPECT_LT(crate.transform().position().y, 5.f);
  EXPECT_EQ(physics.BodyCount(), 1u);

  // A disabled body takes its colliders out of the world; enabled again it goes on with its velocity.
  const float vy = body.velocity().y;
  body.SetEnabled(false);
  EXPECT_EQ(physics.BodyCount(), 0u);
  Frames(2);
  EXPECT_FALSE(col.isSimulated());
  body.SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(col.isSimulated());
  EXPECT_LT(body.velocity().y, vy);

  // Deactivating the object removes everything; a child collider joins its parent's body.
  GameObject& child = CreateGameObject("child", &crate.transform());
  child.transform().SetLocalPosition({1, 0, 0});
  child.AddComponent<CircleCollider2D>(0.25f);
  Frames(1);
  EXPECT_EQ(child.GetComponent<Collider2D>()->attachedRigidbody(), &body);
  EXPECT_NEAR(child.GetComponent<Collider2D>()->bounds().center().x, 1.f, 1e-4f);
  crate.SetActive(false);
  EXPECT_EQ(physics.BodyCount(), 0u);
  EXPECT_EQ(physics.ColliderCount(), 0u);
  crate.SetActive(true);
  Frames(1);
  EXPECT_EQ(physics.BodyCount(), 1u);
  EXPECT_EQ(physics.ColliderCount(), 2u);
}

// What a drawing sees of a ball below a turned and scaled parent (and below a tilted one) is what it sees of
// the same ball without a parent: the drawn place and turn between its last two steps do not depend on the
// parents.
TEST_F(PhysicsBodies, FramesBetweenStepsDrawABallBelowParentsLikeOneWithout) {
  struct Drawn final : EngineSystem {
    std::vector<GameObject*> objects;
    std::vector<std::vector<Vec3>> places;
    std::vector<std::vector<Vec3>> xAxes;
    void RenderUi() override {
      places.resize(objects.size());
      xAxes.resize(objects.size());
      for (std::size_t i = 0; i < objects.size(); ++i) {
        places[i].push_back(objects[i]->transform().position());
        xAxes[i].push_back(objects[i]->transform().rotation().Rotate({1, 0, 0}));
      }
    }
  };
  struct Parent {
    const char* name;
    Quat rotation;
    float scale;
  };
  const Parent parents[] = {{"turned about z and scaled", Quat::Euler(0, 0, 30), 2.f},
                            {"tilted", Quat::Euler(20, 10, 30), 1.f}};
  for (const Parent& parent : parents) {
    SCOPED_TRACE(parent.name);
    Engine e;
    e.AddSystem(std::make_unique<PhysicsSystem>()).SetGravity({0, -10});
    Drawn& drawn = e.AddSystem(std::make_unique<Drawn>());
    GameObject& root = CreateGameObject("root");
    root.transform().SetPosition({3, 1, 0});
    root.transform().SetLocalRotation(parent.rotation);
    root.transform().SetLocalScale({parent.scale, parent.scale, parent.scale});
    GameObject& plain = Ball({-20, 5});
    GameObject& below = Ball({20, 5}, 0.25f / parent.scale, 0.f, &root.transform());
    for (GameObject* o : {&plain, &below}) {
      Body(*o).SetAngularVelocity(90);
      drawn.objects.push_back(o);
    }
    for (int i = 0; i < 30; ++i) e.Frame(1.0 / 120);
    ASSERT_EQ(drawn.places[0].size(), 30u);
    for (std::size_t i = 0; i < drawn.places[0].size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(drawn.places[1][i].x - drawn.places[0][i].x, 40.f, 1e-3f);
      EXPECT_NEAR(drawn.places[1][i].y, drawn.places[0][i].y, 1e-3f);
      const float plainTurn = std::atan2(drawn.xAxes[0][i].y, drawn.xAxes[0][i].x);
      // The parented ball's x axis starts turned with its parent: compare the change from the first frame.
      const float belowTurn = std::atan2(drawn.xAxes[1][i].y, drawn.xAxes[1][i].x) -
                              std::atan2(drawn.xAxes[1][0].y, drawn.xAxes[1][0].x);
      const float plainFromFirst = plainTurn - std::atan2(drawn.xAxes[0][0].y, drawn.xAxes[0][0].x);
      EXPECT_NEAR(std::remainder(belowTurn - plainFromFirst, 6.2831853f), 0.f, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace juggle::physics_test

namespace juggle::physics_test {
namespace {

// What a drawing system sees of an object: its world place while the frame is drawn.
struct DrawnPlaces final : EngineSystem {
  GameObject* object = nullptr;
  std::vector<Vec3> drawn;
  void RenderUi() override {
    if (object) drawn.push_back(object->transform().position());
  }
};

// Frames at twice the step rate: a step runs every other frame, and the frames between draw a falling ball
// half a step back, so the drawn heights go down evenly; after every frame the ball's object is where its
// body is. A ball the game places between steps is drawn where it was put.
TEST_F(PhysicsBodies, FramesBetweenStepsDrawTheBodyBetweenItsLastTwoPlaces) {
  DrawnPlaces& seen = engine.AddSystem(std::make_unique<DrawnPlaces>());
  GameObject& ball = Ball({0, 5});
  seen.object = &ball;
  Body(ball).SetRotation(0);
  Body(ball).SetAngularVelocity(90);
  for (int i = 0; i < 41; ++i) {
    engine.Frame(1.0 / 120);
    const Vec3 p = ball.transform().position();
    EXPECT_EQ(p.x, Body(ball).position().x);
    EXPECT_EQ(p.y, Body(ball).position().y);
  }
  ASSERT_EQ(seen.drawn.size(), 41u);
  for (std::size_t i = 12; i + 1 < seen.drawn.size(); ++i) {
    const float fall = seen.drawn[i].y - seen.drawn[i + 1].y;
    const float before = seen.drawn[i - 1].y - seen.drawn[i].y;
    EXPECT_GT(fall, 0.f) << "frame " << i + 1;
    // Gravity speeds the fall a little from frame to frame; without drawing between steps every other frame
    // would repeat the last height.
    EXPECT_NEAR(fall, before, 0.25f * before) << "frame " << i + 1;
  }
  ball.transform().SetPosition({1, 2, 0});
  engine.Frame(1.0 / 120);
  EXPECT_EQ(seen.drawn.back().x, 1.f);
  EXPECT_EQ(seen.drawn.back().y, 2.f);
}

}  // namespace
}  // namespace juggle::physics_test
