// The simulated player's feet: it sees the side walls where they are, keeps its feet out of a falling bomb's
// way without letting its two feet overlap in the camera's picture, and never kicks a ball up into a bomb.
#include "plugins/autoplay_brain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace juggle {
namespace {

AutoplayBrain::Config FieldConfig() {
  // The shape of the simulated player's field: a view 1.125 units wide with walls just outside it.
  AutoplayBrain::Config c;
  c.footHalfWidth = 0.12f;
  c.footHalfHeight = 0.14f;
  c.groundY = -0.7f;
  c.minX = -0.5625f + 0.072f;
  c.maxX = 0.5625f - 0.072f;
  c.footGap = 0.264f;
  c.wallX = 0.5625f;
  c.wallBounce = 0.6f;
  return c;
}

TEST(AutoplayBrain, PredictsTheBallOffTheSideWallsWhereTheyAre) {
  AutoplayBrain brain(FieldConfig());
  BallView b;
  b.radius = 0.1f;
  b.position = {0.3f, 0.5f};
  b.velocity = {1.f, 0.f};
  // It meets the wall (at 0.5625 - 0.1) after 0.1625 s, then comes back at 0.6 of its speed.
  EXPECT_NEAR(brain.LandingX(b, 0.1f), 0.4f, 1e-5f);
  EXPECT_NEAR(brain.LandingX(b, 0.5f), 0.4625f - 0.6f * (0.5f - 0.1625f), 1e-4f);
  // Standing still, or moving away from the walls, nothing changes.
  b.velocity = {-0.5f, 0.f};
  EXPECT_NEAR(brain.LandingX(b, 0.2f), 0.2f, 1e-5f);
}

struct BombCase {
  const char* name;
  float bombX, bombVx;  // where the bomb starts high above the view, and its sideways speed
};

class BombDodge : public ::testing::TestWithParam<BombCase> {};

// The bomb flies freely (bouncing off the walls) from above the view until it is past the feet; no foot may
// touch it on the way, whatever the feet were doing when it appeared.
TEST_P(BombDodge, NoFootEverTouchesIt) {
  const BombCase& k = GetParam();
  AutoplayBrain::Config c = FieldConfig();
  AutoplayBrain brain(c);
  BallView bomb;
  bomb.bomb = true;
  bomb.radius = 0.085f;
  bomb.position = {k.bombX, 1.45f};
  bomb.velocity = {k.bombVx, 0.f};
  const float dt = 1.f / 120.f;
  float closest = 1e9f, narrowest = 1e9f;
  for (int i = 0; i < 360 && bomb.position.y > -1.2f; ++i) {
    brain.Step(dt, &bomb, 1);
    bomb.velocity.y -= c.gravity * dt;
    bomb.position += bomb.velocity * dt;
    const float edge = c.wallX - bomb.radius;
    if (std::fabs(bomb.position.x) > edge) {
      bomb.position.x = std::copysign(edge, bomb.position.x);
      bomb.velocity.x = -bomb.velocity.x * c.wallBounce;
    }
    // Two boxes that overlap in the picture would be taken for one foot.
    narrowest = std::min(narrowest, brain.Foot(1).x - brain.Foot(0).x);
    for (int f = 0; f < 2; ++f) {
      const Vec2 p = brain.Foot(f);
      const float dx = std::max(0.f, std::fabs(bomb.position.x - p.x) - c.footHalfWidth);
      const float dy = std::max(0.f, std::fabs(bomb.position.y - p.y) - c.footHalfHeight);
      closest = std::min(closest, std::sqrt(dx * dx + dy * dy) - bomb.radius);
    }
  }
  EXPECT_GT(closest, 0.05f) << k.name;
  EXPECT_GE(narrowest, 2 * c.footHalfWidth) << k.name;
  EXPECT_EQ(brain.Kicks(), 0) << k.name;
  EXPECT_GE(brain.Dodges(), 1) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BombDodge,
                         ::testing::Values(BombCase{"straight down the middle", 0.f, 0.f},
                                           BombCase{"drifting to the right wall", 0.2f, 0.6f},
                                           BombCase{"drifting to the left wall", -0.1f, -0.9f},
                                           BombCase{"over the right foot", 0.35f, 0.f},
                                           BombCase{"close to the left wall", -0.35f, 0.f}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(AutoplayBrain, LetsABallGoRatherThanKickItUpIntoAFallingBomb) {
  AutoplayBrain::Config c = FieldConfig();
  AutoplayBrain brain(c);
  // A ball about to come down on the feet with a bomb falling above it and a little aside: far enough for the
  // kicking foot to stay clear of the bomb, too close for the ball to fly up past it.
  BallView balls[2];
  balls[0].position = {-0.05f, -0.3f};
  balls[0].velocity = {0.f, -2.f};
  balls[1].bomb = true;
  balls[1].radius = 0.085f;
  balls[1].position = {0.4f, 0.4f};
  balls[1].velocity = {0.f, -2.f};
  for (int i = 0; i < 30; ++i) brain.Step(1.f / 120.f, balls, 2);
  EXPECT_EQ(brain.Kicks(), 0);
  // The same ball with no bomb above it is kicked.
  AutoplayBrain alone(c);
  for (int i = 0; i < 30; ++i) alone.Step(1.f / 120.f, balls, 1);
  EXPECT_EQ(alone.Kicks(), 1);
}

}  // namespace
}  // namespace juggle
