// The block level: hits and breaks, the ball that falls through the blocks until it is low enough, the
// saved completion one second after the last break, and the pieces of a broken block.
#include <gtest/gtest.h>

#include "modes/block_broken_effect.h"
#include "modes/block_bundle.h"
#include "modes/block_level_manager.h"
#include "modes/block_script.h"
#include "modes_world.h"
#include "platform/engine/time.h"

namespace juggle::modes_test {
namespace {

// Passed to the manager and used again in the checks, so both speak of the same height. The blocks
// stand above it, at 0.5.
constexpr float kEnableY = 0.f;

// Builds the block scene with its real bundle and manager. Most tests strike the blocks through
// Hit(), without physics, and those about the ball's flight let it move by itself.
class BlockModeTest : public ModeTest {
 protected:
  BlockModeTest() {
    // Two blocks across the middle, above the height where the ball's collider comes on: a strong one of
    // three hits and a weak one of one.
    SceneManager::AddToBuild("QMVBlockLevel", [](Scene&) {
      GameObject& bundle = CreateGameObject("BlockBundle");
      for (int i = 0; i < 2; ++i) {
        GameObject& block = CreateGameObject("Block" + std::to_string(i), &bundle.transform());
        block.SetTag("Block");
        // At a width of 1.1 the blocks reach from -1.15 to -0.05 and from 0.05 to 1.15, which
        // leaves a gap of 0.1 in the middle. Tests that need a block in the ball's path move one
        // to x = 0.
        block.transform().SetPosition({i == 0 ? -0.6f : 0.6f, 0.5f, 0});
        block.AddComponent<BoxCollider2D>(Vec2{1.1f, 0.2f});
        block.AddComponent<BlockScript>()._HealthPoint = i == 0 ? 3 : 1;
      }
      // Added after the blocks are in place as children. The fixture never fills m_Blocks itself,
      // so the bundle has to find them.
      auto& b = bundle.AddComponent<BlockBundle>();
      UIScript& hud = MakeHud(nullptr);
      auto& manager = CreateGameObject("BlockLevelManager").AddComponent<BlockLevelManager>();
      manager._BlockBundle = &b;
      manager.colliderEnableY = kEnableY;
      manager.uiScript = &hud;
    });
  }
  // Stored level 4 selects the block scene, and a completion therefore shows as a saved level of
  // 5. The round still waits for StartGame().
  BlockLevelManager& Play() {
    Load(4);
    BlockLevelManager* m = BlockLevelManager::Instance();
    EXPECT_NE(m, nullptr) << "the block scene did not come up";
    return *m;
  }
  static BlockScript& Block(BlockLevelManager& m, int i) {
    return *m._BlockBundle->m_Blocks.at(static_cast<std::size_t>(i)).get();
  }
  // Reports a contact between the block and the active ball straight to the block's handler. One
  // call is exactly one hit, wherever the ball is.
  static void Hit(BlockLevelManager& m, int i) {
    Block(m, i).OnCollisionEnter2D(core_test::ContactWith(m.m_ActiveBall->gameObject()));
  }
};

TEST_F(BlockModeTest, StrongBlockBreaksOnTheThirdHitCountsOnTheHudAndNeedsThreeAgainAfterARestart) {
  BlockLevelManager& m = Play();
  EXPECT_FALSE(m._BlockBundle->gameObject().activeSelf()) << "the blocks wait hidden behind the start screen";
  m.StartGame();
  EXPECT_TRUE(m._BlockBundle->gameObject().activeSelf());
  EXPECT_EQ(Line(*m.uiScript, 0), "Blocks: 0/2");
  Hit(m, 0);
  Hit(m, 0);
  // Two hits of three leave the block standing, and a damaged block must not count as a broken
  // one.
  EXPECT_TRUE(Block(m, 0).gameObject().activeSelf());
  EXPECT_EQ(m.GetBlocks(), 0);
  Hit(m, 0);
  EXPECT_FALSE(Block(m, 0).gameObject().activeSelf());
  EXPECT_EQ(m.GetBlocks(), 1);
  EXPECT_EQ(Line(*m.uiScript, 0), "Blocks: 1/2");
  EXPECT_EQ(SavedLevel(), 4) << "one block of two is no completion";

  // A contact that is not a ball's takes nothing.
  GameObject& stone = CreateGameObject("Stone");
  // Aimed at the weak block, which a single accepted hit would break, so a contact that is wrongly
  // counted shows at once.
  Block(m, 1).OnCollisionEnter2D(core_test::ContactWith(stone));
  EXPECT_TRUE(Block(m, 1).gameObject().activeSelf());

  LevelLoader::LoadCurrentLevel();  // the restart event
  m.StartGame();
  EXPECT_TRUE(Block(m, 0).gameObject().activeSelf());
  EXPECT_EQ(m.GetBlocks(), 0);
  // Two hits again, not three: only a block that is back to its full three survives them.
  Hit(m, 0);
  Hit(m, 0);
  EXPECT_TRUE(Block(m, 0).gameObject().activeSelf()) << "the restart must give the block its three hits back";
}

TEST_F(BlockModeTest, BallFallsThroughTheBlocksUntilItIsBelowTheEnableHeight) {
  BlockLevelManager& m = Play();
  // The weak block breaks at one hit, so a single touch by the falling ball would be seen in the
  // checks below.
  m._BlockBundle->m_Blocks[1]->transform().SetPosition({0, 0.5f, 0});  // right under the spawn point
  m.StartGame();
  BallScript& ball = *m.m_ActiveBall.get();
  ASSERT_GT(ball.GetWorldPosition().y, 1.f);
  bool enabledAbove = false;
  ASSERT_TRUE(FramesUntil([&] {
    const float y = ball.GetWorldPosition().y;
    // The margin of 0.05 leaves out frames where the ball is just crossing the height. A flag is
    // kept, because the collider is on at the end in any case and a final check could not tell
    // when it came on.
    if (y > kEnableY + 0.05f && ball.collider2D->enabled()) enabledAbove = true;
    return y < -0.5f;
  }));
  EXPECT_FALSE(enabledAbove) << "the collider came on above the enable height";
  EXPECT_TRUE(ball.collider2D->enabled());
  EXPECT_TRUE(m._BlockBundle->m_Blocks[1]->gameObject().activeSelf()) << "the falling ball broke a block";
  EXPECT_LT(ball.rb2D->velocity().y, -2.f) << "the ball was stopped on its way down";
}

// Saving and completing are two steps: the level is stored with the last break, while the round
// runs on for a second. A player who leaves in that second keeps the progress.
TEST_F(BlockModeTest, LastBreakSavesAtOnceAndTheCompletionFollowsOneSecondLater) {
  // Keeps the ball in the field through the wait of a second, so that only the completion can end
  // the round.
  physics.SetGravity({0, 0});
  BlockLevelManager& m = Play();
  m.StartGame();
  for (int i = 0; i < 3; ++i) Hit(m, 0);
  Hit(m, 1);
  EXPECT_EQ(SavedLevel(), 5);
  EXPECT_EQ(EventNames().back(), "levelComplete4");
  EXPECT_TRUE(m.HasWon());
  // Won but still playing is the state between the last break and the completion.
  EXPECT_TRUE(BlockLevelManager::IsPlaying());
  const double broken = Time::time();
  ASSERT_TRUE(FramesUntil([&] { return !BlockLevelManager::IsPlaying(); }, 120));
  // The wait may be off by one and a half frames, since the end is only seen between frames.
  EXPECT_NEAR(Time::time() - broken, 1.0, 1.5 / 60);
  EXPECT_EQ(m.uiScript->completeText->text, "COMPLETE!");
  EXPECT_FALSE(m.m_ActiveBall->IsShown());
  EXPECT_EQ(SavedLevel(), 5) << "saved once";
}

// The effect object is shown again and again, so hiding it must put the pieces back. The second
// showing would otherwise start from where the first one left them.
TEST_F(BlockModeTest, BrokenBlockPiecesStartFromTheirRestPosesAtEveryShowing) {
  GameObject& fx = CreateGameObject("BlockBrokenFX");
  // Hidden while it is being built, so that the first showing in the loop begins with an
  // activation like the later ones.
  fx.SetActive(false);
  const Vec3 rest[2] = {{-0.2f, 0.1f, 0}, {0.2f, -0.1f, 0}};
  for (const Vec3& p : rest) {
    GameObject& piece = CreateGameObject("Piece", &fx.transform());
    piece.transform().SetLocalPosition(p);
    // Without gravity only the effect's own push moves the pieces.
    piece.AddComponent<Rigidbody2D>().SetGravityScale(0);
    piece.AddComponent<BoxCollider2D>(Vec2{0.1f, 0.1f});
  }
  auto& effect = fx.AddComponent<BlockBrokenEffect>();
  for (int showing = 0; showing < 2; ++showing) {
    // Set before the object is shown, so that the values are there when the activation starts the
    // burst.
    effect.SetParameters({0, 0}, 0.02f);  // from the middle: the pieces fly apart
    fx.SetActive(true);
    Frames(20);
    ASSERT_EQ(effect.m_Rigidbodies.size(), 2u);
    const Vec3 left = effect.m_Rigidbodies[0]->transform().localPosition();
    const Vec3 right = effect.m_Rigidbodies[1]->transform().localPosition();
    // Outward by more than 0.05: from -0.2 the left piece must pass -0.25, and from 0.2 the right
    // one must pass 0.25.
    EXPECT_LT(left.x, rest[0].x - 0.05f) << "showing " << showing;
    EXPECT_GT(right.x, rest[1].x + 0.05f) << "showing " << showing;
    fx.SetActive(false);
    for (int i = 0; i < 2; ++i) {
      // Checked right after hiding, with no frame in between: the reset belongs to the hiding
      // itself.
      EXPECT_EQ(effect.m_Rigidbodies[static_cast<std::size_t>(i)]->transform().localPosition(),
                rest[static_cast<std::size_t>(i)]);
      // The remembered rest poses must survive as well. If a showing stored the poses the pieces
      // had flown to, the resets would drift.
      EXPECT_EQ(effect.m_InitialPositions[static_cast<std::size_t>(i)], rest[static_cast<std::size_t>(i)]);
    }
  }
}

}  // namespace
}  // namespace juggle::modes_test

namespace juggle::modes_test {
namespace {

TEST_F(BlockModeTest, BallThatStrikesASoftBlockDropsAwayNoFasterThanItsReboundSpeed) {
  BlockLevelManager& m = Play();
  BlockScript& block = Block(m, 0);  // three hits: it stays up and throws the ball back
  block.transform().SetPosition({0, 0.5f, 0});
  m.StartGame();
  BallScript& ball = *m.m_ActiveBall.get();
  // Waits until the ball is under the block and its collider is on. Before that it would pass
  // through the block without a hit.
  ASSERT_TRUE(FramesUntil([&] { return ball.GetWorldPosition().y < kEnableY - 0.3f; }));
  ball.collider2D->SetBounciness(0.9f);  // a lively ball, which would come back hard
  // The negative value means no cap and proves that the ball really bounces hard in this set-up.
  // Without that first pass, the slow fall under the cap of 0.3 would prove nothing.
  for (float cap : {-1.f, 0.3f}) {
    block._MaxReboundSpeed = cap;
    ball.rb2D->SetVelocity({0, 7.f});
    float fallSpeed = 0;
    // The ball flies up at 7 against the underside of the block, so the first downward speed seen
    // is the rebound.
    ASSERT_TRUE(FramesUntil([&] { return ball.rb2D->velocity().y < 0; }));
    fallSpeed = -ball.rb2D->velocity().y;
    if (cap < 0)
      EXPECT_GT(fallSpeed, 2.f) << "without a cap the ball should bounce back: the fixture does not show it";
    else
      EXPECT_LT(fallSpeed, cap + 0.5f) << "the soft block threw the ball down";
    // Brings the ball back below the block, so that the next shot starts from the same side.
    ASSERT_TRUE(FramesUntil([&] { return ball.GetWorldPosition().y < kEnableY - 0.3f; }));
  }
  EXPECT_TRUE(block.gameObject().activeSelf()) << "two hits of three";
}

}  // namespace
}  // namespace juggle::modes_test
