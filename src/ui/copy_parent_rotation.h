#pragma once
// Keeps a particle effect's start rotation equal to its parent's world rotation, every frame.
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class ParticleEffect;

class CopyParentRotation : public Behaviour {
 public:
  static constexpr float DEG_TO_RAD = 0.017453292f;

  Ref<ParticleEffect> m_ParticleSystem;  // the effect on this object, kept at creation

  void Awake() override;
  void Update() override;
};

}  // namespace juggle
