/*
 * Gives game code its side of a collider: setters check or clamp a value, store it, and pass it on
 * in one of three ways. Friction, bounciness and density go straight to the live fixtures, a new
 * size or offset only marks the shape dirty for the next step or flush, and a trigger switch
 * queues a full rebuild. Enabling registers with a physics system; disabling or destroying
 * unregisters. The two world queries flush first, so they see changes still waiting.
 */
#include "platform/physics/collider2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody2d.h"

namespace juggle {

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

bool Collider2D::Accept(bool good, const char* what, Vec2 value) {
  if (good) return true;
  // Once per collider: a source that sends one bad value tends to send it every frame.
  if (!m_WarnedBadValue) {
    m_WarnedBadValue = true;
    Debug::LogWarning(
        Format("The collider of '{0}' was given the {1} ({2}, {3}) and kept its last good one; "
               "a collider's sizes must be numbers above 0 and its offset a number",
               gameObject().name(), what, value.x, value.y));
  }
  return false;
}

Collider2D::~Collider2D() {
  // Unregister clears m_System, so this runs only for a collider still registered; otherwise the
  // system's lists would keep a dangling pointer.
  if (m_System) m_System->Unregister(*this);
}

void Collider2D::OnEnable() {
  // With no system yet nothing happens here: the PhysicsSystem constructor registers colliders
  // that are already enabled.
  if (PhysicsSystem* s = m_System ? m_System : PhysicsSystem::Current()) s->Register(*this);
}

void Collider2D::OnDisable() {
  if (m_System) m_System->Unregister(*this);
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (trigger == m_IsTrigger) return;
  m_IsTrigger = trigger;
  // Registering again keeps the collider's place and serial and only queues it to be detached and
  // built anew.
  if (m_System && isActiveAndEnabled()) m_System->Register(*this);  // rebuilt at the next step
}

void Collider2D::SetFriction(float friction) {
  m_Friction = std::max(0.f, friction);
  if (m_System) m_System->ApplyMaterial(*this);
}

void Collider2D::SetBounciness(float bounciness) {
  m_Bounciness = std::clamp(bounciness, 0.f, 1.f);
  if (m_System) m_System->ApplyMaterial(*this);
}

void Collider2D::SetSharedMaterial(const PhysicsMaterial2D& material) {
  m_Friction = std::max(0.f, material.friction);
  m_Bounciness = std::clamp(material.bounciness, 0.f, 1.f);
  if (m_System) m_System->ApplyMaterial(*this);
}

void Collider2D::SetDensity(float density) {
  m_Density = std::max(0.f, density);
  if (m_System) m_System->ApplyMaterial(*this);
}

void Collider2D::SetOffset(Vec2 offset) {
  if (!Accept(Finite(offset), "offset", offset)) return;
  m_Offset = offset;
  ShapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // Once built, the answer is the body it was built on (nullptr for its own static one), even
  // after re-parenting; the walk below finds the one it would join.
  if (m_Body) return m_Rigidbody;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody2D* rb = t->gameObject().GetComponent<Rigidbody2D>()) return rb;
  return nullptr;
}

Rect Collider2D::bounds() const {
  if (m_System) m_System->Flush();
  if (m_Fixtures.empty()) {
    const Vec3 p = transform().position();
    return Rect{p.x, p.y, 0, 0};
  }
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Starting from the first box keeps the origin out: a shape spanning x 5 to 6 would otherwise
  // report 0 to 6.
  bool first = true;
  for (const b2Fixture* f : m_Fixtures) {
    const b2Shape* shape = f->GetShape();
    for (int child = 0; child < shape->GetChildCount(); ++child) {
      b2AABB a;
      shape->ComputeAABB(&a, f->GetBody()->GetTransform(), child);
      // A circle's m_radius is its real size, so taking it off would shrink the bounds to the
      // centre.
      if (shape->GetType() != b2Shape::e_circle) {
        // Polygons and edges carry a thin skin; the bounds are those of the shape itself.
        const b2Vec2 skin(shape->m_radius, shape->m_radius);
        a.lowerBound += skin;
        a.upperBound -= skin;
      }
      x0 = first ? a.lowerBound.x : std::min(x0, a.lowerBound.x);
      y0 = first ? a.lowerBound.y : std::min(y0, a.lowerBound.y);
      x1 = first ? a.upperBound.x : std::max(x1, a.upperBound.x);
      y1 = first ? a.upperBound.y : std::max(y1, a.upperBound.y);
      first = false;
    }
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  if (m_System) m_System->Flush();
  const b2Vec2 p(worldPoint.x, worldPoint.y);
  return std::any_of(m_Fixtures.begin(), m_Fixtures.end(),
                     [&](const b2Fixture* f) { return f->TestPoint(p); });
}

void CircleCollider2D::SetRadius(float radius) {
  // The finite test is what stops infinity, which passes the test above 0.
  if (!Accept(std::isfinite(radius) && radius > 0, "radius", Vec2{radius, radius})) return;
  m_Radius = radius;
  ShapeChanged();
}

void BoxCollider2D::SetSize(Vec2 size) {
  if (!Accept(Finite(size) && size.x > 0 && size.y > 0, "size", size)) return;
  m_Size = size;
  ShapeChanged();
}

void CapsuleCollider2D::SetSize(Vec2 size) {
  if (!Accept(Finite(size) && size.x > 0 && size.y > 0, "size", size)) return;
  m_Size = size;
  ShapeChanged();
}

// Turning can change the form: size (1, 2) made horizontal is 2 across and 1 along, so it becomes
// a circle of radius 1.
void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
  m_Direction = direction;
  ShapeChanged();
}

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
  if (points.size() < 2) {
    Debug::LogError(
        Format("The edge collider of '{0}' was given {1} points and kept its old ones; an edge needs at "
               "least two points",
               gameObject().name(), points.size()));
    return;
  }
  m_Points = std::move(points);
  // Refresh keeps touches only while the segment count stays the same; going from 2 to 4
  // well-spaced points makes 3 edges out of 1, so the collider is rebuilt.
  ShapeChanged();
}

}  // namespace juggle
