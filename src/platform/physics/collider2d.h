#pragma once
// 2D colliders: circle, box, capsule (two circles and a box) and edge chain.
//
// A collider belongs to the nearest Rigidbody2D on its object or a parent; without one it is static. While
// that body is disabled the collider takes no part in the simulation. Shapes are given in the object's local
// units: the world size follows the object's world scale (lossyScale) and is refreshed at the next physics
// step after the scale changed, without ending the contacts it has. A circle takes the larger of |scale.x|
// and |scale.y|; world sizes below 0.001 units are raised to 0.001.
//
// Enabling a collider (or activating its object) adds it to the world at the next physics step (or at the
// next point query or bounds()); disabling it (or deactivating or destroying its object) removes it at once,
// and the colliders it touched get their exit hooks at the next step (the removed one gets none). A collider
// keeps the body it was built with until it is enabled again: re-parenting it under another body's object
// does not move it onto that body.
//
// A size (radius, box or capsule size) that is not a number above 0, or an offset that is not a number, is
// refused: the collider keeps its last good value and says so once, with a warning line.
//
// Triggers (isTrigger) report enter and exit but push nothing. A trigger has no continuous collision: a body
// that moves farther in one step than the trigger is thick can pass through it unseen, and an overlap is
// reported up to one step late. Make trigger regions thicker than the fastest ball travels in one step
// (speed / 60 at the fixed step of 1/60 s; at most 2 units, the world's speed limit per step).
#include <cstdint>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

class b2Body;
class b2Fixture;

namespace juggle {

class PhysicsSystem;
class Rigidbody2D;

// Surface values a collider can take in one go.
struct PhysicsMaterial2D {
  float friction = 0.4f;
  float bounciness = 0.f;
};

enum class ColliderShape2D : std::uint8_t { Circle, Box, Capsule, Edge };

class Collider2D : public Behaviour {
 public:
  ~Collider2D() override;

  ColliderShape2D shapeType() const { return m_Shape; }

  bool isTrigger() const { return m_IsTrigger; }
  // Switching the trigger flag ends the collider's contacts (exit hooks) and starts them anew as the other
  // kind.
  void SetIsTrigger(bool trigger);
  // Friction 0.. (mixed as sqrt(a * b)) and bounciness 0..1 (mixed as the larger of the two). A touch that
  // approaches slower than the world's bounce threshold (PhysicsSystem::SetBounceThreshold, 1 unit/s by
  // default) does not bounce.
  float friction() const { return m_Friction; }
  void SetFriction(float friction);
  float bounciness() const { return m_Bounciness; }
  void SetBounciness(float bounciness);
  void SetSharedMaterial(const PhysicsMaterial2D& material);
  // Used for the body's mass only when its useAutoMass is on.
  float density() const { return m_Density; }
  void SetDensity(float density);
  // Centre of the shape in the object's local units.
  Vec2 offset() const { return m_Offset; }
  void SetOffset(Vec2 offset);

  // The body this collider moves with; nullptr when it is static.
  Rigidbody2D* attachedRigidbody() const;
  // World-space axis-aligned bounds of the shape as the world has it; a zero-size rectangle at the object's
  // position while the collider is not in the world.
  Rect bounds() const;
  // Whether the world point lies inside the shape (edges contain no point).
  bool OverlapPoint(Vec2 worldPoint) const;
  // Whether the collider is in the world now.
  bool isSimulated() const { return !m_Fixtures.empty(); }

 protected:
  // Room for a capsule's three fixtures at creation, so the first body of a pooled copy allocates nothing.
  explicit Collider2D(ColliderShape2D shape) : m_Shape(shape) { m_Fixtures.reserve(3); }
  void OnEnable() override;
  void OnDisable() override;
  // The size changed: the shape is rebuilt before the next step (or query).
  void ShapeChanged() { m_ShapeDirty = true; }
  // True when `good`; otherwise warns (once per collider) that the value was refused.
  bool Accept(bool good, const char* what, Vec2 value);

 private:
  friend class PhysicsSystem;
  friend class Rigidbody2D;

  ColliderShape2D m_Shape;
  bool m_IsTrigger = false;
  float m_Friction = 0.4f;
  float m_Bounciness = 0.f;
  float m_Density = 1.f;
  Vec2 m_Offset{};

  // Kept by the physics system.
  PhysicsSystem* m_System = nullptr;
  std::vector<b2Fixture*> m_Fixtures;
  b2Body* m_Body = nullptr;  // the body its fixtures are on
  Rigidbody2D* m_Rigidbody =
      nullptr;  // the component of that body; nullptr for the collider's own static body
  Vec2 m_BuiltScale{};
  Vec3 m_BuiltLocalPosition{};  // for a collider below its body's object: its placement when built
  Quat m_BuiltLocalRotation{};
  Vec3 m_SyncedPosition{};  // own static body: the transform as last pushed
  Quat m_SyncedRotation{};
  int m_BuiltLayer = 0;
  std::uint32_t m_Serial = 0;          // order of enabling, for the point query
  std::uint32_t m_Index = UINT32_MAX;  // in the system's list of enabled colliders
  bool m_Pending = false;
  bool m_ShapeDirty = false;
  bool m_WarnedBadValue = false;
};

class CircleCollider2D final : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(ColliderShape2D::Circle) {}
  explicit CircleCollider2D(float radius) : Collider2D(ColliderShape2D::Circle), m_Radius(radius) {}
  float radius() const { return m_Radius; }
  void SetRadius(float radius);

 private:
  float m_Radius = 0.5f;
};

class BoxCollider2D final : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(ColliderShape2D::Box) {}
  explicit BoxCollider2D(Vec2 size) : Collider2D(ColliderShape2D::Box), m_Size(size) {}
  Vec2 size() const { return m_Size; }
  void SetSize(Vec2 size);

 private:
  Vec2 m_Size{1, 1};
};

enum class CapsuleDirection2D : std::uint8_t { Vertical, Horizontal };

// A stadium: along its direction the ends are half circles of the other side's width. A capsule no longer
// than it is wide is a circle.
class CapsuleCollider2D final : public Collider2D {
 public:
  CapsuleCollider2D() : Collider2D(ColliderShape2D::Capsule) {}
  CapsuleCollider2D(Vec2 size, CapsuleDirection2D direction)
      : Collider2D(ColliderShape2D::Capsule), m_Size(size), m_Direction(direction) {}
  Vec2 size() const { return m_Size; }
  void SetSize(Vec2 size);
  CapsuleDirection2D direction() const { return m_Direction; }
  void SetDirection(CapsuleDirection2D direction);

 private:
  Vec2 m_Size{0.5f, 1.f};
  CapsuleDirection2D m_Direction = CapsuleDirection2D::Vertical;
};

// Straight segments through the points, solid from both sides. Points closer than 0.005 world units to the
// previous one are skipped.
class EdgeCollider2D final : public Collider2D {
 public:
  EdgeCollider2D() : Collider2D(ColliderShape2D::Edge) {}
  explicit EdgeCollider2D(std::vector<Vec2> points)
      : Collider2D(ColliderShape2D::Edge), m_Points(std::move(points)) {}
  const std::vector<Vec2>& points() const { return m_Points; }
  // At least two points; fewer are refused with an error line.
  void SetPoints(std::vector<Vec2> points);

 private:
  std::vector<Vec2> m_Points{{-0.5f, 0.f}, {0.5f, 0.f}};
};

}  // namespace juggle
