#pragma once
// A body of the 2D physics. Its colliders are the Collider2D components on its object and its children (down
// to the next Rigidbody2D). One world unit is one metre of the physics; angles are in degrees.
//
// Dynamic bodies fall and bounce; after each physics step their object's world x, y and z rotation follow the
// body (the transform's z and any tilt about x and y are kept). Setting the position or rotation of a dynamic
// body's own transform places the body there at the next step, keeping its velocity; moving a parent does not
// move a dynamic body.
//
// Kinematic bodies are moved by their transform: when the game moves the object, the next physics step gives
// the body the velocity that takes it to the new position (and angle) in that step, at most 2 units per step,
// so that what it touches sees its motion; farther targets are reached over several steps. A kinematic body
// whose transform is left alone moves with its own velocity (SetVelocity) and its object follows it, or goes
// to the place given with MovePosition.
//
// Static bodies do not move in the simulation; moving their transform places them at the next step.
//
// Drawn between steps: while a frame is drawn, the object of a dynamic body that the game has not moved since
// the last step stands between the body's places before and after that step, by the fraction of a step the
// clock holds (so a display faster or slower than the steps sees even motion). Only the drawing sees it: the
// object is back at the body's place before anything else runs.
//
// Values set before the body exists (at the next physics step after enabling) are kept and applied then.
// Disabling the component removes the body and its colliders from the world.
#include <cstdint>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

class b2Body;

namespace juggle {

class PhysicsSystem;

enum class RigidbodyType2D : std::uint8_t { Dynamic, Kinematic, Static };
enum class ForceMode2D : std::uint8_t {
  Force,   // continuous: acts over the next physics step, then is cleared
  Impulse  // changes the velocity at once
};
enum class CollisionDetectionMode2D : std::uint8_t {
  Discrete,
  Continuous  // no tunnelling through other moving bodies either (costs more)
};

class Rigidbody2D final : public Behaviour {
 public:
  Rigidbody2D() = default;
  explicit Rigidbody2D(RigidbodyType2D type) : m_Type(type) {}
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return m_Type; }
  // Changing the type ends the body's contacts; they begin anew at the next step.
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return m_Type == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
  }

  Vec2 velocity() const;
  void SetVelocity(Vec2 velocity);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);

  // Mass of a dynamic body (default 1, whatever the colliders' size), unless useAutoMass is on: then the
  // colliders' area times their density.
  float mass() const;
  void SetMass(float mass);
  bool useAutoMass() const { return m_UseAutoMass; }
  void SetUseAutoMass(bool autoMass);
  float gravityScale() const { return m_GravityScale; }
  void SetGravityScale(float scale);
  // Linear and angular damping: v *= 1 / (1 + dt * drag) each step.
  float drag() const { return m_Drag; }
  void SetDrag(float drag);
  float angularDrag() const { return m_AngularDrag; }
  void SetAngularDrag(float drag);
  bool freezeRotation() const { return m_FreezeRotation; }
  void SetFreezeRotation(bool freeze);
  CollisionDetectionMode2D collisionDetectionMode() const { return m_Detection; }
  void SetCollisionDetectionMode(CollisionDetectionMode2D mode);

  // Forces act on dynamic bodies only. A Force acts over the next physics step; an Impulse changes the
  // velocity at once (or when the body is created).
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // Kinematic: moves the body to the world point over the next physics step (with the velocity that gets
  // it there; dynamic bodies get that velocity too). The object follows after the step.
  void MovePosition(Vec2 worldPoint);
  void MoveRotation(float degrees);

  // Kinematic, moved by its transform: instead of covering the distance to the transform's place in one
  // step, the body moves at `velocity` (world units per second: how fast its target moves; at most
  // maxSpeed), and the distance left is closed over catchUpSeconds by moving the body's place (at most
  // PhysicsSystem::kMaxDriveShiftPerStep a step), never by adding to its velocity. What it touches sees the
  // target's own smooth velocity, not the size of each frame's move nor how far behind the body happens to
  // be. A target farther than teleportDistance is jumped to. Holds until ClearDrive.
  void SetDrive(Vec2 velocity, float maxSpeed, float catchUpSeconds, float teleportDistance = 1.f);
  void ClearDrive() { m_HasDrive = false; }
  bool hasDrive() const { return m_HasDrive; }

  // World position of the body (the object's transform until the body exists). SetPosition and SetRotation
  // place the body and its object at once. A position or velocity that is not a number (SetPosition,
  // MovePosition, SetVelocity, SetDrive) is refused: the body keeps its last good one, with one warning line.
  Vec2 position() const;
  void SetPosition(Vec2 worldPoint);
  float rotation() const;  // degrees
  void SetRotation(float degrees);
  Vec2 worldCenterOfMass() const;

  bool IsAwake() const;
  void WakeUp();
  void Sleep();
  // Whether the body is in the world now.
  bool isSimulated() const { return m_Body != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  void ApplyMass();

  RigidbodyType2D m_Type = RigidbodyType2D::Dynamic;
  CollisionDetectionMode2D m_Detection = CollisionDetectionMode2D::Discrete;
  bool m_FreezeRotation = false;
  bool m_UseAutoMass = false;
  float m_Mass = 1.f;
  float m_GravityScale = 1.f;
  float m_Drag = 0.f;
  float m_AngularDrag = 0.05f;
  // Held until the body exists.
  Vec2 m_Velocity{};
  float m_AngularVelocity = 0;  // degrees per second
  Vec2 m_PendingForce{};
  Vec2 m_PendingImpulse{};
  float m_PendingTorque = 0;
  float m_PendingAngularImpulse = 0;
  // MovePosition / MoveRotation targets for the next step.
  Vec2 m_MoveTarget{};
  float m_MoveAngle = 0;  // radians
  bool m_HasMoveTarget = false;
  bool m_HasMoveAngle = false;
  // Kinematic drive: still on its way to the transform's place.
  bool m_Driving = false;
  // SetDrive's values.
  bool m_HasDrive = false;
  Vec2 m_DriveVelocity{};
  float m_DriveMaxSpeed = 0;
  float m_DriveCatchUp = 0.05f;
  float m_DriveTeleport = 1.f;

  // Kept by the physics system.
  PhysicsSystem* m_System = nullptr;
  b2Body* m_Body = nullptr;
  Vec3 m_SyncedPosition{};  // the transform (world) as the system last wrote or read it
  Quat m_SyncedRotation{};
  Vec3 m_SyncedLocalPosition{};  // and its local values then
  Quat m_SyncedLocalRotation{};
  Vec2 m_SyncedBodyPosition{};  // the body's place when the transform was last written or read
  float m_SyncedAngle = 0;      // the body's angle (radians) then
  Vec2 m_VelocityBeforeMove{};  // restored after a MovePosition step
  float m_AngularVelocityBeforeMove = 0;
  bool m_Moving = false;  // this step is a MovePosition step
  // Drawing between steps: the body's place before and after the last step, and the object's own values
  // while it is drawn in between (put back after the drawing).
  Vec2 m_StepStartPosition{}, m_StepEndPosition{};
  float m_StepStartAngle = 0, m_StepEndAngle = 0;
  bool m_Stepped = false;
  bool m_DrawShifted = false;
  Vec3 m_DrawLocalPosition{};
  Quat m_DrawLocalRotation{};
  std::uint32_t m_Index = UINT32_MAX;
  bool m_Pending = false;
  bool m_WarnedBadValue = false;
  // True when the value is a number; otherwise warns (once per body) that it was refused.
  bool Accept(Vec2 value, const char* what);
};

}  // namespace juggle
