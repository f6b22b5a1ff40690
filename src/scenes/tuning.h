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
                                  .bounceThrust = 5.5f,
                                  .iconColor = Color{1, 1, 1, 1},
                                  .trailColor = Color{1, 1, 1, 0.7f}};
inline constexpr BallKind kFootball{.name = "FootBall",
                                    .image = "ball_football",
                                    .worldRadius = 0.08f,
                                    .bounciness = 0.22f,
                                    .mass = 1.0f,
                                    .drag = 0.08f,
                                    .bounceThrust = 5.0f,
                                    .iconColor = Color{0.85f, 0.55f, 0.3f, 1},
                                    .trailColor = Color{0.95f, 0.7f, 0.45f, 0.7f}};
inline constexpr BallKind kBasketball{.name = "BasketBall",
                                      .image = "ball_basketball",
                                      .worldRadius = 0.095f,
                                      .bounciness = 0.45f,
                                      .mass = 1.1f,
                                      .drag = 0.04f,
                                      .bounceThrust = 5.0f,
                                      .iconColor = Color{1, 0.6f, 0.2f, 1},
                                      .trailColor = Color{1, 0.65f, 0.3f, 0.7f}};
inline constexpr BallKind kBomb{.name = "BombBall",
                                .image = "ball_bomb",
                                .worldRadius = 0.085f,
                                .bounciness = 0.3f,
                                .mass = 1.2f,
                                .drag = 0.05f,
                                .bounceThrust = 5.0f,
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
