// The point query through which the game asks which collider lies under a point.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/engine/collider_query.h"
#include "platform/physics/physics2d.h"

namespace juggle::physics_test {
namespace {

using PhysicsQuery = PhysicsTest;

TEST_F(PhysicsQuery, OverlapPointFindsTheNearestColliderInTheMask) {
  GameObject& back = Box({0, 0}, {2, 2});
  GameObject& front = Box({0.5f, 0}, {2, 2}, true);  // triggers count too
  front.transform().SetPosition({0.5f, 0, -1});
  front.SetLayer(5);
  // Found before any step: the query builds what is pending.
  EXPECT_EQ(ColliderQuery::OverlapPoint({0.2f, 0}), &front) << "the lower z is nearer the camera";
  EXPECT_EQ(ColliderQuery::OverlapPoint({0.2f, 0}, ~(1 << 5)), &back);
  EXPECT_EQ(ColliderQuery::OverlapPoint({-0.8f, 0}), &back);
  EXPECT_EQ(ColliderQuery::OverlapPoint({5, 5}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0}, 1 << 5), front.GetComponent<Collider2D>());

  // Inactive objects and disabled colliders are not found.
  front.SetActive(false);
  EXPECT_EQ(ColliderQuery::OverlapPoint({0.2f, 0}), &back);
  back.GetComponent<Collider2D>()->SetEnabled(false);
  EXPECT_EQ(ColliderQuery::OverlapPoint({0.2f, 0}), nullptr);

  // Moving a static collider's object moves it.
  back.GetComponent<Collider2D>()->SetEnabled(true);
  back.transform().SetPosition({10, 0, 0});
  Frames(1);
  EXPECT_EQ(ColliderQuery::OverlapPoint({10.5f, 0}), &back);
  EXPECT_EQ(ColliderQuery::OverlapPoint({0.2f, 0}), nullptr);
}

TEST_F(PhysicsQuery, TheSystemIsTheQueryWhileItLives) {
  EXPECT_EQ(ColliderQuery::Get(), &physics);
  EXPECT_EQ(PhysicsSystem::Current(), &physics);
  {
    PhysicsSystem other;
    EXPECT_EQ(ColliderQuery::Get(), &other);
    EXPECT_EQ(PhysicsSystem::Current(), &other);
  }
  EXPECT_EQ(ColliderQuery::Get(), &physics);
  EXPECT_EQ(PhysicsSystem::Current(), &physics);
}

}  // namespace
}  // namespace juggle::physics_test
