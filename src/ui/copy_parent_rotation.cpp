/*
 * Reads the parent's Euler angles in degrees and writes them in radians, axis by axis; without an
 * effect or a parent the start rotation stays unchanged.
 */
#include "ui/copy_parent_rotation.h"

#include "platform/widgets/particle_effect.h"

namespace juggle {

void CopyParentRotation::Awake() { m_ParticleSystem = GetComponent<ParticleEffect>(); }

void CopyParentRotation::Update() {
  ParticleEffect* effect = m_ParticleSystem.get();
  const Transform* parent = transform().parent();
  if (!effect || !parent) return;
  const Vec3 euler = parent->eulerAngles();
  effect->startRotation = Vec3{euler.x * DEG_TO_RAD, euler.y * DEG_TO_RAD, euler.z * DEG_TO_RAD};
}

}  // namespace juggle
