#pragma once
// A ball: a dynamic body of the 2D physics that falls, bounces off the walls and is kicked by the feet (the
// objects tagged "Detection", which carry a VisionMarkUI with the foot's velocity and a FootScript).
//
// A touch of a foot is a kick when the ball leaves it fast enough: the velocity read when the contact is
// reported (after the physics step, so after the bounce) has y above 1.0 or |x| above 1.2, and no kick was
// counted in the last 0.1 s. A kick squashes the ball (1.5 times wider, relaxing over timeTakenDuringLerp),
// plays the trail, tells the foot (which raises the score event) and adds a force from the foot's velocity
// for the current physics step (the foot's velocity is in world units per second, so the same foot motion
// gives the same kick at any window size and display rate). A bomb never kicks: each touch of a foot raises
// the explosion event. While a ball rests on a rising foot it gets an upward push (at most every 0.1 s). Wall
// hits play the wall clip at a pitch that rises with each hit until the next kick. Inside a trigger region
// tagged "Wall" (above the view) the ball has an icon of the off-screen ball finder.
//
// Balls are pooled per BallType. The level loader provides them under the UI root with local scale 15000; a
// manager places one (InitializePhysicsWithLocalPosition), shows it and hides it. Each showing takes the
// current local scale as the base of the scale changes.
#include <cstdint>

#include "foundation/comm_enum.h"
#include "foundation/wait_for_seconds_ext.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace juggle {

class AudioClip;
class Collider2D;
class ParticleEffect;
class Rigidbody2D;
struct Collision2D;

class BallScript : public Behaviour {
 public:
  static constexpr float KICK_MIN_VELOCITY_Y = 1.0f;  // leaves the foot upwards faster than this: a kick
  static constexpr float KICK_MIN_VELOCITY_X = 1.2f;  // or sideways faster than this
  static constexpr float COLLISION_GUARD = 0.1f;      // seconds between two kicks, and between two pushes
  static constexpr float KICK_SQUASH = 1.5f;
  static constexpr float WALL_PITCH_BASE = 1.2f;
  static constexpr float WALL_PITCH_STEP = 0.12f;

  enum class ScaleChangeMode : std::int32_t { Invalid = -1, STAY = 0, INCREASING = 1, DECREASING = 2 };

  // A change of the ball's scale over game time.
  struct ScaleChangeEvent {
    ScaleChangeMode _Mode = ScaleChangeMode::Invalid;
    float _StartTime = 0;
    float _EndTime = 0;
    float _ScaleFactor = 0;

    static const ScaleChangeEvent None;

    // STAY: the factor at any time. INCREASING: 1 to the factor between start and end; DECREASING: the
    // factor back to 1. Outside the interval, and for Invalid, 1.
    float GetCurrentValue(float t) const;
    bool IsFinished(float t) const { return _Mode == ScaleChangeMode::STAY || _EndTime < t; }
  };

  // Fields, set in the ball's template.
  bool canCollide = true;   // a kick may be counted; false for 0.1 s after a kick
  bool canCollide2 = true;  // the resting push may be applied; false for 0.1 s after one
  Ref<Rigidbody2D> rb2D;
  Ref<Collider2D> collider2D;
  float bounceThrust = 1.f;  // from foot velocity (world units per second) to kick force
  // The push that lifts a ball resting on a rising foot: when the foot rises faster than restPushMinSpeed,
  // the force (0, min(restPushPerSpeed x v.y, restPushMax) + restPushBase).
  float restPushMinSpeed = 0.5f;
  float restPushPerSpeed = 5.f;
  float restPushMax = 20.f;
  float restPushBase = 20.f;
  Ref<ParticleEffect> trailEffect;
  WaitForSecondsExt waitForTrailEffect;
  Color iconColor = Color::White();
  Vec3 _initialScale{1, 1, 1};  // local scale taken at each showing
  Quat _initRotation;           // local rotation taken at creation
  float timeTakenDuringLerp = 2.f;
  Ref<const AudioClip> wallClip;
  std::int32_t pitchCount = 0;  // wall hits since the last kick
  std::uint32_t kickCount = 0;  // kicks of this ball since its creation (for the figures of a run)
  CommEnum::BallType ballType = CommEnum::BallType::INVALID;
  ScaleChangeEvent _ScaleChangeByKick = ScaleChangeEvent::None;
  ScaleChangeEvent _ScaleChangeByItem = ScaleChangeEvent::None;
  float _initialTrailSize = 1.f;  // the trail's start-size multiplier at creation

  // Stops the body and puts the ball at the local point.
  void InitializePhysicsWithLocalPosition(Vec3 localPosition);
  void Show();
  void Hide();
  // Whether the ball's own object is active.
  bool IsShown() const;
  void DisableCollider();
  void EnableCollider();
  // The body's position, z 0.
  Vec3 GetWorldPosition() const;
  float GetCurrentScaleByItem() const { return _ScaleChangeByItem._ScaleFactor; }
  // Scales the ball by the factor until the next change (arcade items).
  void ScaleChangeByItem(float factor);
  void ResetCollision() { canCollide = true; }
  void ResetCollision2() { canCollide2 = true; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnCollisionStay2D(const Collision2D& collision) override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;

 private:
  void OnFootContact(const Collision2D& collision);
  void OnWallContact();
  void StopTrail();
  Routine DoingPlayTrailEffect();
};

inline const BallScript::ScaleChangeEvent BallScript::ScaleChangeEvent::None{
    BallScript::ScaleChangeMode::Invalid, 0, 0, 0};

}  // namespace juggle
