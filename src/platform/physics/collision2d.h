#pragma once
// What a contact hook receives. The pointers are valid for the duration of the hook only; keep a Ref<> to
// hold on to an object afterwards.
//
// Direction convention: seen from the object that receives the hook ("ours"), `normal` points from the other
// collider towards ours. A ball resting on a floor gets normal (0, 1) in its own hook; the floor gets (0,
// -1).
#include <array>

#include "platform/engine/math.h"

namespace juggle {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct ContactPoint2D {
  Vec2 point;               // world point, midway between the two surfaces
  Vec2 normal;              // unit normal from the other collider towards ours
  float separation = 0;     // negative while the shapes overlap
  float normalImpulse = 0;  // impulse the solver applied along the normal in the last step
  float tangentImpulse = 0;
};

struct Collision2D {
  static constexpr int kMaxContacts = 2;

  GameObject* gameObject = nullptr;       // the other collider's object
  Collider2D* collider = nullptr;         // the other collider
  Collider2D* otherCollider = nullptr;    // our collider
  Rigidbody2D* rigidbody = nullptr;       // the other collider's body; nullptr for a static collider
  Rigidbody2D* otherRigidbody = nullptr;  // our body; nullptr for a static collider
  // The other body's velocity minus ours. On enter it is taken when the touch began (before the bounce was
  // solved), on stay and exit at the time of the hook.
  Vec2 relativeVelocity;
  int contactCount = 0;  // 0 on exit and when the shapes no longer share a point
  std::array<ContactPoint2D, kMaxContacts> contacts{};

  // Contact i (0 <= i < contactCount); out of range it logs an error and answers a zero contact.
  const ContactPoint2D& GetContact(int i) const;
  Transform* transform() const;
};

}  // namespace juggle
