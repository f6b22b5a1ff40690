// The room made in a new world's broad phase before play changes nothing the world does.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/broad_phase_reserve.h"

using namespace juggle;

namespace {

// 40 balls (made before the box around them, so that their proxies come first) dropped into a heap, many new
// overlaps in one step (more than the broad phase holds unreserved) and pairs made and ended as they bounce.
struct Heap {
  b2World world{b2Vec2(0.0f, -9.81f)};
  std::vector<b2Body*> balls;
  std::vector<const b2Fixture*> fixtures;  // in the order they were made

  explicit Heap(bool reserved) {
    if (reserved) ReserveBroadPhase(world, 512, 512);
    b2CircleShape circle;
    circle.m_radius = 0.3f;
    for (int i = 0; i < 40; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(-2.4f + 0.55f * static_cast<float>(i % 9), 0.5f + 0.5f * static_cast<float>(i / 9));
      b2Body* ball = world.CreateBody(&def);
      b2FixtureDef fixture;
      fixture.shape = &circle;
      fixture.density = 1.0f;
      fixture.restitution = 0.6f;
      fixtures.push_back(ball->CreateFixture(&fixture));
      ball->SetLinearVelocity(b2Vec2(static_cast<float>(i % 5) - 2.0f, 0.0f));
      balls.push_back(ball);
    }
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2EdgeShape edge;
    const b2Vec2 corners[] = {{-3.0f, 8.0f}, {-3.0f, 0.0f}, {3.0f, 0.0f}, {3.0f, 8.0f}};
    for (int i = 0; i < 3; ++i) {
      edge.SetTwoSided(corners[i], corners[i + 1]);
      fixtures.push_back(ground->CreateFixture(&edge, 0.0f));
    }
  }

  int IndexOf(const b2Fixture* f) const {
    for (std::size_t i = 0; i < fixtures.size(); ++i)
      if (fixtures[i] == f) return static_cast<int>(i);
    return -1;
  }
  // The contact list in order, each contact as the indices of its two fixtures (which one is A).
  std::vector<int> Contacts() const {
    std::vector<int> out;
    for (const b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
      out.push_back(IndexOf(c->GetFixtureA()));
      out.push_back(IndexOf(c->GetFixtureB()));
      out.push_back(c->IsTouching() ? 1 : 0);
    }
    return out;
  }
};

bool SameBits(b2Vec2 a, b2Vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PhysicsBroadPhase, AReservedWorldStepsExactlyAsAnUnreservedOne) {
  auto plain = std::make_unique<Heap>(false);
  auto reserved = std::make_unique<Heap>(true);
  EXPECT_EQ(reserved->world.GetProxyCount(), plain->world.GetProxyCount());
  for (int step = 0; step < 240; ++step) {
    plain->world.Step(1.0f / 60.0f, 8, 3);
    reserved->world.Step(1.0f / 60.0f, 8, 3);
    ASSERT_EQ(reserved->Contacts(), plain->Contacts()) << "step " << step;
    for (std::size_t i = 0; i < plain->balls.size(); ++i)
      ASSERT_TRUE(SameBits(reserved->balls[i]->GetPosition(), plain->balls[i]->GetPosition()))
          << "ball " << i << " at step " << step;
  }
  EXPECT_GT(plain->world.GetContactCount(), 40);
  // A world that already holds proxies is left alone.
  const int proxies = reserved->world.GetProxyCount();
  ReserveBroadPhase(reserved->world, 512, 512);
  EXPECT_EQ(reserved->world.GetProxyCount(), proxies);
}

}  // namespace
