#pragma once
// The values an editor would hold for the gameplay scenes, in one place: physics feel, ball kinds, pool
// sizes, delays and layout. World units: the view spans y -1..1; UI units: the UI root's 720 x 1280 design
// size.
#include "platform/engine/math.h"

namespace juggle::tuning {

// Physics feel.
inline constexpr float kGravity = 9.0f;  // world units per second squared
inline constexpr float kWallBounciness = 0.6f;
inline constexpr float kFootBounciness = 0.0f;  // the ball's own bounciness decides a kick's bounce

// Kicks. A kick adds the force (v.x x bounceThrust x 0.5, max(0, v.y) x bounceThrust) for one physics step,
// v being the foot's velocity in world units per second; the ball kinds below hold bounceThrust.
// A ball resting on a foot that rises faster than kRestPushMinFootSpeed gets the force
// (0, min(kRestPushPerFootSpeed x v.y, kRestPushMax) + kRestPushBase).
inline constexpr float kRestPushMinFootSpeed = 0.0625f;  // world units per second
inline constexpr float kRestPushPerFootSpeed = 40.f;
inline constexpr float kRestPushMax = 20.f;
inline constexpr float kRestPushBase = 20.f;

// Feet: the fastest a foot mark's velocity (and its body) may be, and how quickly the body's place closes a
// gap to its mark (the body moves at the foot's velocity; the gap is closed by moving its place, so the body
// stays under the mark the player sees without hitting the ball any faster).
inline constexpr float kFootMaxSpeed = 6.f;  // world units per second
inline constexpr float kFootCatchUpSeconds = 0.03f;
// The velocity a kick sees follows the tracked one over this long: a player's foot tracked from a camera
// (10 px of jitter, 30 results a second) otherwise sends a ball over the top of the view in a fifth of the
// kicks; with it in about one in fifty.
inline constexpr float kFootVelocitySmoothingSeconds = 0.05f;

// A ball lives under the UI root with local scale 15000; its template sizes are in those local units.
inline constexpr float kBallLocalScale = 15000.f;
inline constexpr float kUiRootScale = 2.f / 1280.f;  // the UI root's scale at the design size
inline constexpr float kBallWorldPerLocal = kBallLocalScale * kUiRootScale;

struct BallKind {
  const char* name;
  const char* image;
  float worldRadius;
  float bounciness;
  float mass;
  float drag;
  float bounceThrust;
  Color iconColor;
  Color trailColor;
};

inline constexpr BallKind kSoccer{.name = "SoccerBall",
                                  .image = "ball_soccer",
                                  .worldRadius = 0.085f,
                                  .bounciness = 0.3f,
                                  .mass = 1.0f,
                                  .drag = 0.05f,
                                  .bounceThrust = 46.f,
                                  .iconColor = Color{1, 1, 1, 1},
                                  .trailColor = Color{1, 1, 1, 0.7f}};
inline constexpr BallKind kFootball{.name = "FootBall",
                                    .image = "ball_football",
                                    .worldRadius = 0.08f,
                                    .bounciness = 0.22f,
                                    .mass = 1.0f,
                                    .drag = 0.08f,
                                    .bounceThrust = 44.f,
                                    .iconColor = Color{0.85f, 0.55f, 0.3f, 1},
                                    .trailColor = Color{0.95f, 0.7f, 0.45f, 0.7f}};
inline constexpr BallKind kBasketball{.name = "BasketBall",
                                      .image = "ball_basketball",
                                      .worldRadius = 0.095f,
                                      .bounciness = 0.45f,
                                      .mass = 1.1f,
                                      .drag = 0.04f,
                                      .bounceThrust = 44.f,
                                      .iconColor = Color{1, 0.6f, 0.2f, 1},
                                      .trailColor = Color{1, 0.65f, 0.3f, 0.7f}};
inline constexpr BallKind kBomb{.name = "BombBall",
                                .image = "ball_bomb",
                                .worldRadius = 0.085f,
                                .bounciness = 0.3f,
                                .mass = 1.2f,
                                .drag = 0.05f,
                                .bounceThrust = 44.f,
                                .iconColor = Color{1, 0.25f, 0.2f, 1},
                                .trailColor = Color{1, 0.5f, 0.2f, 0.8f}};

inline constexpr float kTrailSeconds = 0.5f;

// Foot marks: a 100 x 100 local box that VisionMarkUI scales to the detected rectangle (UI units / 100).
inline constexpr float kMarkLocalSize = 100.f;

// Pools.
inline constexpr int kBallPoolSize = 10;
inline constexpr int kEffectPoolSize = 10;
inline constexpr int kMarksPerSide = 2;

// Effects.
inline constexpr float kHitEffectLife = 0.8f;
inline constexpr float kScoreEffectLife = 1.2f;
inline constexpr float kExplosionLife = 1.2f;

// ------------------------------------------------------------------ modes
// Placements are UI units under the UI root (origin at the centre, y up; the top of the design view is +640,
// the feet stand near -450). A kicked ball climbs to roughly +200 .. +500 at the current kick feel.

// Bonus levels: coins in bundles, each a little harder to clear than the one before.
struct CoinPlace {
  float x, y;
};
inline constexpr float kCoinSize = 72.f;           // drawn diameter
inline constexpr float kCoinTriggerRadius = 44.f;  // with the ball's radius, far more than a step's travel
inline constexpr float kCoinSpinSpeed = 200.f;     // degrees per second
inline constexpr float kBonusPlaySeconds = 30.f;
inline constexpr float kCoinFlightSeconds = 1.f;
inline constexpr float kBonusRespawnDelay = 1.0f;
inline constexpr float kBonusNextBundleDelay = 0.6f;
inline constexpr float kModeNextLevelDelay = 0.3f;
// 1: a column left of the middle, met by a straight kick from there. It keeps clear of the line a ball falls
// along from the spawn point (x = 0; the ball's radius and the coins' reach together are under 100 units),
// so only a kick pays.
inline constexpr CoinPlace kCoinBundle1[] = {{-160, -60}, {-160, 40}, {-160, 140}, {-160, 240}, {-160, 340}};
// 2: a low arch across the middle.
inline constexpr CoinPlace kCoinBundle2[] = {{-150, 120}, {-80, 200}, {0, 230}, {80, 200}, {150, 120}};
// 3: two columns apart: the ball must be steered from one side to the other.
inline constexpr CoinPlace kCoinBundle3[] = {{-170, 0}, {-170, 110}, {-170, 220},
                                             {170, 0},  {170, 110},  {170, 220}};
// 4: a wide high arch, its ends near the walls.
inline constexpr CoinPlace kCoinBundle4[] = {{-240, 160}, {-170, 280}, {-80, 360}, {0, 390},
                                             {80, 360},   {170, 280},  {240, 160}};
// The fish counter (the coins' collector) sits at the left below the score lines, which grow with their
// numbers: in a bonus level beside the clock, in the arcade beside the multi-ball line (which keeps to the
// right) and a fifth smaller, so that it stays clear of the level sign on the result screen.
inline constexpr Vec2 kBonusGoldPanelFromTopLeft{80, -190};
inline constexpr Vec2 kArcadeGoldPanelFromTopLeft{70, -270};
inline constexpr float kArcadeGoldPanelScale = 0.8f;
inline constexpr Vec2 kMultiBallFromTopRight{-24, -270};
inline constexpr float kBonusClockFromTop = -190;

// Block level: rows of blocks over the kicking area; one hit a block, two for the strapped middle one above.
struct BlockPlace {
  float x, y;
  int health;
  Color color;
};
inline constexpr Vec2 kBlockSize{216, 54};
// Below the ball's own bounciness (the larger of the two is used): a ball comes off a block gently enough for
// the feet to be under it in time.
inline constexpr float kBlockBounciness = 0.1f;
// Two rows of three with narrow joints, so a ball cannot fly past a row that still stands.
inline constexpr BlockPlace kBlocks[] = {
    {-228, 210, 1, Color{0.55f, 0.8f, 1.f, 1}}, {0, 210, 1, Color{0.6f, 0.95f, 0.6f, 1}},
    {228, 210, 1, Color{1.f, 0.85f, 0.45f, 1}}, {-228, 276, 1, Color{0.75f, 0.6f, 1.f, 1}},
    {0, 276, 2, Color{1.f, 0.7f, 0.9f, 1}},     {228, 276, 1, Color{0.95f, 0.95f, 0.5f, 1}},
};
// The ball falls through the blocks until it is below this world height (under the lower row).
inline constexpr float kBlockColliderEnableY = 0.1f;
// A ball leaves a block it struck no faster than this downwards: it falls as from the top of its flight, and
// the feet have the time they would have for a ball that rose that high.
inline constexpr float kBlockMaxReboundSpeed = 0.0f;
inline constexpr float kBlockRespawnDelay = 1.0f;
// Broken-block pieces: quarters of a block thrown from the ball's point; mass so that the default impulse
// factors (50 .. 70 times the ball's speed) send them off at a few world units a second.
inline constexpr float kPieceMass = 90.f;
inline constexpr float kBlockPiecesLife = 1.4f;
inline constexpr int kDebrisLayer = 8;  // touches nothing

// Arcade mode.
inline constexpr float kItemSize = 96.f;
inline constexpr float kItemTriggerRadius = 48.f;
inline constexpr float kItemSpawnSeconds = 0.6f;
inline constexpr float kItemLifeSeconds = 10.f;
// An item lives 10 s and spawns come at least 5 s apart (3 s while the first tutorials are due), so no kind
// has more than 3 on the field: 3 per kind bounds them all.
inline constexpr int kItemPoolSize = 3;

}  // namespace juggle::tuning
