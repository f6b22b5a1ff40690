// The off-screen ball finder: icons handed out, freed, following the balls sideways.
#include "core/ball_finder.h"

#include <gtest/gtest.h>

#include <vector>

#include "core_world.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle::core_test {
namespace {

using CommEnum::BallType;

// Builds an icon directly under the given parent, which is how ShownIcons can find it later. The
// finder gets this function as its prefab, and the UISprite is what the tests read the colour
// from.
GameObject& MakeIcon(Scene&, Transform* parent) {
  GameObject& go = CreateGameObject("Icon", parent);
  go.AddComponent<UISprite>();
  return go;
}

class BallFinderTest : public CoreTest {
 protected:
  // The finder's two fields are filled in between holding and releasing the hooks, so it has its
  // prefab and parent before it starts. The line sits at y 5 and z 1, values the balls do not use,
  // so that a coordinate copied from a ball shows up.
  BallFinderTest() {
    line = &CreateGameObject("IconLine");
    line->transform().SetPosition({0, 5, 1});
    engine.HoldHooks();
    BallFinder& finder = CreateGameObject("BallFinder").AddComponent<BallFinder>();
    finder._IconPrefab = &MakeIcon;
    finder._ParentTransform = &line->transform();
    engine.ReleaseHooks();
  }

  // A bare object with a position is enough, since the finder is handed only a Transform.
  Transform& NewBall(Vec2 at) {
    GameObject& go = CreateGameObject("Ball");
    go.transform().SetPosition({at.x, at.y, 0});
    return go.transform();
  }
  // Counts the icons switched on under the line; a free icon stays there as an inactive child.
  int ShownIcons() const {
    int n = 0;
    for (Transform* child : line->transform().children()) n += child->gameObject().activeSelf() ? 1 : 0;
    return n;
  }

  GameObject* line = nullptr;
};

TEST_F(BallFinderTest, FiveIconsForSixBallsAndAFreedIconGoesToTheNextBall) {
  ASSERT_EQ(line->transform().childCount(), 5u);
  EXPECT_EQ(ShownIcons(), 0);
  std::vector<Transform*> balls;
  for (int i = 0; i < 6; ++i) {
    balls.push_back(&NewBall({static_cast<float>(i), 8}));
    BallFinder::RegisterBall(balls.back(), Color::Rgb8(10 * i, 0, 0));
  }
  EXPECT_EQ(ShownIcons(), 5);
  // The sixth ball gets nothing while all five icons are taken, and asking for its icon gives
  // null.
  EXPECT_EQ(BallFinder::IconOf(balls[5]), nullptr);

  // The object is fetched before the ball is unregistered, because afterwards the ball no longer
  // leads to its icon.
  GameObject* freed = BallFinder::IconOf(balls[2])->gameObject();
  BallFinder::UnregisterBall(balls[2]);
  EXPECT_FALSE(freed->activeSelf());
  EXPECT_EQ(ShownIcons(), 4);
  BallFinder::UnregisterBall(balls[5]);  // came back without an icon: nothing to free
  // Still one, from balls[2]: giving back a ball that had no icon must not add to the free ones.
  EXPECT_EQ(BallFinder::FreeIconCount(), 1u);

  Transform& late = NewBall({-2, 9});
  BallFinder::RegisterBall(&late, Color::Green());
  ASSERT_NE(BallFinder::IconOf(&late), nullptr);
  // Only one icon was free, so it must be this one. The colour check that follows shows that the
  // old ball's tint does not stick to it.
  EXPECT_EQ(BallFinder::IconOf(&late)->gameObject(), freed);
  EXPECT_EQ(BallFinder::IconOf(&late)->sprite()->color, Color::Green());
  EXPECT_EQ(ShownIcons(), 5);
}

TEST_F(BallFinderTest, IconFollowsTheBallSidewaysOnly) {
  Transform& ball = NewBall({1, 8});
  BallFinder::RegisterBall(&ball, Color::White());
  const Transform& icon = BallFinder::IconOf(&ball)->gameObject()->transform();
  // The icon is in place right after registering, before any frame has run: x comes from the ball,
  // y and z from the line.
  EXPECT_EQ(icon.position(), Vec3(1, 5, 1));
  ball.SetPosition({-3, 12, 7});
  Frames(1);
  EXPECT_EQ(icon.position(), Vec3(-3, 5, 1));
  // Only height and depth change this time, so the icon must not move.
  ball.SetPosition({-3, 9, 0});
  Frames(1);
  EXPECT_EQ(icon.position(), Vec3(-3, 5, 1));
}

TEST_F(BallFinderTest, UnknownBallChangesNothing) {
  Transform& ball = NewBall({0, 8});
  BallFinder::RegisterBall(&ball, Color::White());
  // Stands at the same spot as the registered ball, so a match by position instead of by identity
  // would wrongly free the icon.
  Transform& other = NewBall({0, 8});
  BallFinder::UnregisterBall(&other);
  BallFinder::UnregisterBall(nullptr);
  EXPECT_EQ(BallFinder::ProvidedIconCount(), 1u);
  EXPECT_EQ(BallFinder::FreeIconCount(), 4u);
}

TEST_F(BallFinderTest, BallInAWallRegionHasAnIconInItsColourUntilItLeavesOrHides) {
  physics.SetGravity({0, -9.81f});
  GameObject& region = CreateGameObject("AboveTheView");
  region.SetTag("Wall");
  region.transform().SetPosition({0, 3, 0});
  region.AddComponent<BoxCollider2D>(Vec2{20, 2}).SetIsTrigger(true);
  BallScript& ball =
      *Instantiate(BallTemplate(BallType::SOCCER, kBallWorldRadius)).GetComponent<BallScript>();
  ball.iconColor = Color::Yellow();
  Frames(1);
  // At 8 units per second against 9.81 of gravity the climb is 8 * 8 / (2 * 9.81), about 3.26
  // units.
  ball.rb2D->SetVelocity({0.5f, 8});  // rises to about 3.3, inside the region, and falls back
  ASSERT_TRUE(FramesUntil([&] { return BallFinder::IconOf(&ball.transform()) != nullptr; }, 60));
  EXPECT_EQ(BallFinder::IconOf(&ball.transform())->sprite()->color, Color::Yellow());
  ASSERT_TRUE(FramesUntil([&] { return BallFinder::IconOf(&ball.transform()) == nullptr; }, 120));
  // Falling at this moment means the icon was kept through the whole visit and went when the ball
  // dropped out, not on the way up.
  EXPECT_LT(ball.rb2D->velocity().y, 0.f);
  EXPECT_EQ(BallFinder::FreeIconCount(), 5u);

  // Hidden while inside (lost or taken back): no exit is reported, the icon is freed all the same.
  ball.OnTriggerEnter2D(*region.GetComponent<Collider2D>());
  // The handler was called directly, so the ball counts as inside without having moved there, and
  // no matching exit will follow.
  EXPECT_EQ(BallFinder::ProvidedIconCount(), 1u);
  ball.Hide();
  EXPECT_EQ(BallFinder::ProvidedIconCount(), 0u);
  EXPECT_EQ(ShownIcons(), 0);
}

}  // namespace
}  // namespace juggle::core_test
