/*
 * Throws the pieces of an effect apart when it is enabled and puts them back when it is disabled.
 * OnEnable finds the bodies once, then on each showing stores their poses and applies the
 * impulses; OnDisable writes those poses back by the same index. SetParameters has to run before
 * the object is enabled, since OnEnable reads the explosion point and power straight away.
 */
#include "modes/block_broken_effect.h"

#include <cmath>

#include "platform/engine/random.h"
#include "platform/physics/rigidbody2d.h"

namespace juggle {

void BlockBrokenEffect::OnEnable() {
  if (!m_Gathered) {
    m_Gathered = true;
    std::vector<Rigidbody2D*> bodies;
    gameObject().GetComponentsInChildren<Rigidbody2D>(bodies, true);
    m_Rigidbodies.reserve(bodies.size());
    for (Rigidbody2D* b : bodies) m_Rigidbodies.emplace_back(b);
    m_InitialPositions.resize(m_Rigidbodies.size());
    m_InitialRotations.resize(m_Rigidbodies.size());
  }
  for (std::size_t i = 0; i < m_Rigidbodies.size(); ++i) {
    Rigidbody2D* piece = m_Rigidbodies[i].get();
    if (!piece) continue;
    m_InitialPositions[i] = piece->transform().localPosition();
    m_InitialRotations[i] = piece->transform().localRotation().AngleZDegrees();
  }
  for (std::size_t i = 0; i < m_Rigidbodies.size(); ++i) {
    Rigidbody2D* piece = m_Rigidbodies[i].get();
    if (!piece) continue;
    Vec2 direction = piece->transform().position().xy() - m_ExplosionPosition;
    const float length = direction.Length();
    // A piece right on the explosion point has no direction to normalise, so it goes straight up
    // instead of dividing by zero.
    direction = length > 1e-6f ? direction * (1.f / length) : Vec2{0, 1};
    const float factor = Random::Range(_ExplosionForceMin, _ExplosionForceMax);
    // With power 2 and factor 60 the impulse has length 120.
    piece->AddForceAtPosition(direction * (m_ExplosionPower * factor), m_ExplosionPosition,
                              ForceMode2D::Impulse);
  }
}

void BlockBrokenEffect::OnDisable() {
  for (std::size_t i = 0; i < m_Rigidbodies.size(); ++i) {
    Rigidbody2D* piece = m_Rigidbodies[i].get();
    if (!piece) continue;
    piece->SetBodyType(RigidbodyType2D::Kinematic);
    piece->SetVelocity({0, 0});
    piece->SetAngularVelocity(0);
    piece->transform().SetLocalPosition(m_InitialPositions[i]);
    piece->transform().SetLocalRotation(Quat::AngleZ(m_InitialRotations[i]));
    piece->SetBodyType(RigidbodyType2D::Dynamic);
  }
}

}  // namespace juggle
