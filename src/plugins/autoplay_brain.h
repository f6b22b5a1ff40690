#pragma once
// The simulated player's feet: two feet standing on a ground line that walk under the falling ball and rise
// to meet it, alternating feet so kicks build combos, and placing the kicking foot slightly off the ball's
// centre so the bounce steers the ball back towards the middle of the view.
//
// Everything is in world units (the view spans y -1..1). The brain only decides where the feet are; the
// plug-in turns the feet into detector boxes.
#include <array>
#include <cstdint>

#include "platform/engine/math.h"

namespace juggle {

struct BallView {
  Vec2 position;
  Vec2 velocity;
  float radius = 0.1f;
  bool bomb = false;
};

// Something on the field the player wants a ball to fly through (a coin, a block, an item worth having), in
// world units. Lower rank goes first (the next coin of a bundle, the lowest row of blocks).
struct TargetView {
  Vec2 position;
  float radius = 0.05f;
  int rank = 0;
  // How far above it the ball should top out. Negative: hit it from below, counted to the ball's top, so the
  // ball's centre tops out a radius lower.
  float apexAbove = 0.1f;
  // Something to keep the balls away from (an item that drops a bomb or shrinks a ball), not a target.
  bool avoid = false;
};

class AutoplayBrain {
 public:
  struct Config {
    float groundY = -0.55f;       // centre height of a resting foot
    float footHalfWidth = 0.11f;  // half size of a foot's collider
    float footHalfHeight = 0.07f;
    float minX = -0.5f, maxX = 0.5f;  // where foot centres may go
    float gravity = 10.f;             // downward acceleration of the balls
    float walkSpeed = 5.f;            // fastest sideways foot speed
    // A kick rises at kickSpeed for about a quarter of a second, as a real foot does: a burst shorter than a
    // few camera results could not be measured by any tracker.
    float kickSpeed = 1.5f;       // upward foot speed of a kick
    float kickLift = 0.4f;        // highest a kick lifts the foot
    float kickLead = 0.18f;       // the kick starts this long before the expected contact
    float steer = 0.35f;          // off-centre placement per unit of the ball's distance from its aim
    float bombClearance = 0.2f;   // kept between a foot's edge and a falling bomb
    float bombHorizon = 1.2f;     // seconds ahead that a bomb's fall is watched
    float apexTolerance = 0.08f;  // a ball topping out this close to the wanted height needs no change
    float minKickScale = 0.6f, maxKickScale = 1.5f;  // softest and hardest kick, relative to kickSpeed
    float footGap = 0.30f;                           // centre distance kept between the two feet
    // The inner faces of the side walls (x = -wallX and wallX; 0: no walls, the balls' flight is reflected
    // at the edges of the feet's reach) and the share of a ball's sideways speed that a wall gives back.
    float wallX = 0.f;
    float wallBounce = 1.f;
    // Time a foot allows beyond its walk to go under a bomb to the other side; the bomb must then still be a
    // little above the foot's top. Over 1200 simulated rounds none (0 s) let the fewest bombs touch a foot:
    // waiting longer leaves a foot trapped against a wall more often than crossing costs.
    float crossMargin = 0.f;
    // A ball is not kicked up into a bomb coming down closer than this (between their edges) above it.
    float bombBallGap = 0.3f;
    float bombAboveRange = 1.6f;
    // Things to avoid are kept this far (between edges) from a kicked ball's path, up to this height above
    // the feet.
    float avoidGap = 0.06f;
    float avoidHeight = 1.3f;
    float knockBounce = 0.6f;   // share of the closing speed two balls keep after a knock
    float knockHorizon = 0.8f;  // seconds ahead that knocks on a bomb are foreseen  // how far above the feet
                                // a falling bomb is in the way of a kicked ball
  };

  AutoplayBrain() = default;
  explicit AutoplayBrain(const Config& c) : m_Config(c) { Reset(); }
  void Reset();
  const Config& config() const { return m_Config; }

  // Advances the feet by dt seconds, deciding from the balls as seen now (already delayed by the caller when
  // a reaction time is simulated). Balls beyond 8 are ignored. Kicks are aimed at the best target, if any
  // (targets beyond 16 are ignored); bomb balls are never kicked and the feet step out of their way.
  void Step(float dt, const BallView* balls, int count, const TargetView* targets = nullptr,
            int targetCount = 0);

  // Where the last kick decision aimed (x in world units), and whether a bomb made the feet step aside.
  float AimX() const { return m_AimX; }
  // How hard the kicks are now, relative to the usual kick (learnt from the heights the balls reached).
  float KickScale() const { return m_KickScale; }
  int Dodges() const { return m_Dodges; }

  // Foot centres: 0 is the left foot, 1 the right one.
  Vec2 Foot(int i) const { return m_Feet[static_cast<std::size_t>(i)].position; }
  Vec2 FootVelocity(int i) const { return m_Feet[static_cast<std::size_t>(i)].velocity; }
  int NextFoot() const { return m_NextFoot; }
  int Kicks() const { return m_KicksStarted; }

 private:
  struct FootState {
    Vec2 position, velocity;
    float kickTime = -1;  // seconds into the current kick (<0: standing)
  };
  // Time until a ball reaches height y while falling (negative when it never does).
  float TimeToHeight(const BallView& b, float y) const;

 public:
  // Where a ball is across after t seconds, bouncing off the side walls.
  float LandingX(const BallView& b, float t) const;

 private:
  int PickBall(const BallView* balls, int count, float& tContact) const;
  // Whether a bomb is coming down and not yet past the feet; where it comes down (the nearest to x).
  bool BombComing(const BallView* balls, int count, float x, float& bombX) const;
  // Where to steer a ball kicked at x: the middle, or straight up and away from a falling bomb.
  float SafeAim(const BallView* balls, int count, float x) const;
  // A little to the side of x that is away from a bomb coming down at bombX.
  float AwayFrom(float x, float bombX) const;
  // A ball kicked at time t from x would fly up into a falling bomb: the player lets it go instead.
  bool UnderBomb(const BallView* balls, int count, float t, float x, float radius) const;
  float ChooseAim(float ballX, const TargetView* targets, int count);
  // Moves the aim of a ball kicked at x so that its flight passes beside the things to avoid.
  float AvoidAim(float x, float aim, float radius, const TargetView* targets, int count) const;
  void LearnFromApex(float apexY);
  // Where a bomb goes once another ball knocks it, when the two are about to meet before the bomb is past
  // the feet (the player sees two balls about to hit each other): the bomb as it leaves the knock. Balls are
  // taken as equally heavy, the knock as losing part of the speed along the line between them.
  bool PredictKnock(const BallView& bomb, const BallView* balls, int count, BallView& after) const;
  // Keeps each foot on one side of every falling bomb's path until the bomb has passed the feet: a foot
  // crosses under a bomb only while it is high enough for the foot to be through in time, and a foot near its
  // path does not rise.
  void DodgeBombs(const BallView* balls, int count, float goalX[2], bool kickNow[2]);

  Config m_Config;
  std::array<FootState, 2> m_Feet{};
  int m_NextFoot = 0;
  int m_KicksStarted = 0;
  bool m_WasRising = true;
  static constexpr float kNoApex = -1e9f;
  float m_AimX = 0;
  int m_AimIndex = -1;
  float m_WantedApex = kNoApex;
  float m_KickScale = 1;
  int m_Dodges = 0;
  bool m_Dodging = false;
};

}  // namespace juggle
