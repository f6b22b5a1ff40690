/*
 * Keeps a body's settings on the component and passes them to the Box2D body while one exists, so
 * the same setters work before and after its creation. Enabling registers the component with the
 * physics system, and disabling or destroying it unregisters it. Forces given before the body
 * exists are summed in pending fields, while move targets and drive values wait in fields for the
 * system's step. Angles are in degrees at the public methods and in radians towards Box2D.
 */
#include "platform/physics/rigidbody2d.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/physics/physics_system.h"

namespace juggle {
namespace {
b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
  if (m_System) m_System->Unregister(*this);
}

void Rigidbody2D::OnEnable() {
  // A system already assigned wins over the current one; with neither, the component stays
  // unregistered.
  if (PhysicsSystem* s = m_System ? m_System : PhysicsSystem::Current()) s->Register(*this);
}

void Rigidbody2D::OnDisable() {
  if (m_System) m_System->Unregister(*this);
}

void Rigidbody2D::ApplyMass() {
  if (!m_Body || m_Type != RigidbodyType2D::Dynamic) return;
  m_Body->ResetMassData();  // from the colliders' areas and densities
  // Automatic mass needs colliders that give a positive mass; otherwise the body falls through to
  // m_Mass.
  if (m_UseAutoMass && m_Body->GetFixtureList() && m_Body->GetMass() > 0) return;
  b2MassData md;
  m_Body->GetMassData(&md);
  const float mass = m_Mass > 0 ? m_Mass : 1e-6f;
  // Keep the shape of the inertia, scale it to the given mass.
  const float c2 = b2Dot(md.center, md.center);
  // Box2D gives the inertia about the body's origin, so the centre's offset is taken out before
  // scaling and put back afterwards. With mass 2, I 3 and c2 0.5 the inertia at the centre is 2;
  // for a mass of 1 it becomes 1, and md.I is 1.5.
  float inertiaAtCenter = md.mass > 0 ? (md.I - md.mass * c2) * (mass / md.mass) : 0.f;
  md.mass = mass;
  md.I = inertiaAtCenter > 0 ? inertiaAtCenter + mass * c2 : 0.f;
  // SetMassData subtracts mass * c2 again and asserts that the rest is positive. When the centre
  // is far off, rounding can swallow the small inertia, so it is then passed as 0.
  if (md.I > 0 && !(md.I - mass * c2 > 0)) md.I = 0;
  m_Body->SetMassData(&md);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == m_Type) return;
  m_Type = type;
  m_Driving = false;
  if (m_Body) {
    m_Body->SetType(ToB2(type));
    // SetType recomputes the mass from the colliders, so the chosen mass has to be written again.
    ApplyMass();
  }
}

Vec2 Rigidbody2D::velocity() const { return m_Body ? FromB2(m_Body->GetLinearVelocity()) : m_Velocity; }

bool Rigidbody2D::Accept(Vec2 value, const char* what) {
  if (Finite(value)) return true;
  if (!m_WarnedBadValue) {
    m_WarnedBadValue = true;
    Debug::LogWarning(
        Format("The body of '{0}' was given a {1} that is not a number ({2}, {3}) and kept its "
               "last good one",
               gameObject().name(), what, value.x, value.y));
  }
  return false;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!Accept(v, "velocity")) return;
  m_Velocity = v;
  m_Driving = false;
  // The velocity saved before a MovePosition step is for putting back after it; clearing this lets
  // the new velocity stand.
  m_Moving = false;
  if (m_Body) m_Body->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
  return m_Body ? m_Body->GetAngularVelocity() * kRad2Deg : m_AngularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  m_AngularVelocity = degreesPerSecond;
  m_Driving = false;
  if (m_Body) m_Body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

float Rigidbody2D::mass() const {
  // Box2D reports no mass for static and kinematic bodies, so those return the stored value.
  if (m_Body && m_Type == RigidbodyType2D::Dynamic) return m_Body->GetMass();
  return m_Mass;
}

void Rigidbody2D::SetMass(float mass) {
  m_Mass = mass > 0 ? mass : 1e-6f;
  ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
  m_UseAutoMass = autoMass;
  ApplyMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
  m_GravityScale = scale;
  if (m_Body) m_Body->SetGravityScale(scale);
}

void Rigidbody2D::SetDrag(float drag) {
  m_Drag = drag;
  if (m_Body) m_Body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  m_AngularDrag = drag;
  if (m_Body) m_Body->SetAngularDamping(drag);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  m_FreezeRotation = freeze;
  if (m_Body) {
    m_Body->SetFixedRotation(freeze);
    // SetFixedRotation also resets the mass data to the colliders' own.
    ApplyMass();
  }
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
  m_Detection = mode;
  if (m_Body) m_Body->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (m_Type != RigidbodyType2D::Dynamic) return;
  if (!m_Body) {
    (mode == ForceMode2D::Impulse ? m_PendingImpulse : m_PendingForce) += force;
    return;
  }
  // The true argument wakes the body, as Box2D ignores forces and impulses on a sleeping one.
  if (mode == ForceMode2D::Impulse)
    m_Body->ApplyLinearImpulseToCenter(ToB2(force), true);
  else
    m_Body->ApplyForceToCenter(ToB2(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  if (m_Type != RigidbodyType2D::Dynamic) return;
  if (!m_Body) {
    AddForce(force, mode);  // the body does not exist yet: at its centre
    return;
  }
  if (mode == ForceMode2D::Impulse)
    m_Body->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
  else
    m_Body->ApplyForce(ToB2(force), ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (m_Type != RigidbodyType2D::Dynamic) return;
  if (!m_Body) {
    (mode == ForceMode2D::Impulse ? m_PendingAngularImpulse : m_PendingTorque) += torque;
    return;
  }
  if (mode == ForceMode2D::Impulse)
    m_Body->ApplyAngularImpulse(torque, true);
  else
    m_Body->ApplyTorque(torque, true);
}

// The values stay until ClearDrive, but m_Driving is dropped earlier by a change of type or by
// setting velocity, position or rotation. A zero or negative catch-up time becomes 0.0001 s, so it
// stays positive.
void Rigidbody2D::SetDrive(Vec2 velocity, float maxSpeed, float catchUpSeconds, float teleportDistance) {
  if (!Accept(velocity, "velocity")) return;
  m_HasDrive = true;
  m_DriveVelocity = velocity;
  m_DriveMaxSpeed = maxSpeed > 0 ? maxSpeed : 0;
  m_DriveCatchUp = catchUpSeconds > 1e-4f ? catchUpSeconds : 1e-4f;
  m_DriveTeleport = teleportDistance;
  m_Driving = true;
}

void Rigidbody2D::MovePosition(Vec2 worldPoint) {
  if (!Accept(worldPoint, "position")) return;
  // A later call before the target is used replaces it.
  m_MoveTarget = worldPoint;
  m_HasMoveTarget = true;
}

void Rigidbody2D::MoveRotation(float degrees) {
  m_MoveAngle = degrees * kDeg2Rad;
  m_HasMoveAngle = true;
}

Vec2 Rigidbody2D::position() const {
  if (m_Body) return FromB2(m_Body->GetPosition());
  return transform().position().xy();
}

void Rigidbody2D::SetPosition(Vec2 p) {
  if (!Accept(p, "position")) return;
  Transform& t = transform();
  const Vec3 old = t.position();
  t.SetPosition({p.x, p.y, old.z});
  m_Driving = false;
  if (!m_Body) return;
  m_Body->SetTransform(ToB2(p), m_Body->GetAngle());
  m_Body->SetAwake(true);
  // Records the new place as already synchronised, so that the system does not take this write for
  // a move by the game. It is read back from the transform, so any rounding under a parent is
  // included.
  m_SyncedPosition = t.position();
  m_SyncedBodyPosition = p;
  m_SyncedLocalPosition = t.localPosition();
}

float Rigidbody2D::rotation() const {
  if (m_Body) return m_Body->GetAngle() * kRad2Deg;
  // Without a body the angle is that of the turned x axis in the xy plane, from -180 to 180: a
  // turn of 270 gives -90. A body's angle instead keeps counting past full turns.
  const Vec3 x = transform().rotation().Rotate({1, 0, 0});
  return std::atan2(x.y, x.x) * kRad2Deg;
}

void Rigidbody2D::SetRotation(float degrees) {
  Transform& t = transform();
  const float current = rotation();
  // Only the difference is turned, about the world z axis, which keeps any tilt: from 30 to 90
  // degrees adds 60. The current angle must be read before this write.
  t.SetRotation(Quat::AngleZ(degrees - current) * t.rotation());
  m_Driving = false;
  if (!m_Body) return;
  m_Body->SetTransform(m_Body->GetPosition(), degrees * kDeg2Rad);
  m_Body->SetAwake(true);
  m_SyncedRotation = t.rotation();
  m_SyncedAngle = degrees * kDeg2Rad;
  m_SyncedLocalRotation = t.localRotation();
}

Vec2 Rigidbody2D::worldCenterOfMass() const { return m_Body ? FromB2(m_Body->GetWorldCenter()) : position(); }

bool Rigidbody2D::IsAwake() const { return m_Body && m_Body->IsAwake(); }
void Rigidbody2D::WakeUp() {
  if (m_Body) m_Body->SetAwake(true);
}
void Rigidbody2D::Sleep() {
  // Box2D zeroes the velocity and forces of a body put to sleep, so waking it does not resume its
  // motion.
  if (m_Body) m_Body->SetAwake(false);
}

}  // namespace juggle
