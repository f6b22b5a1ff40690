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

}  // namespace juggle::tuning
