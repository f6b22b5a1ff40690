#pragma once
// The pieces of a broken block (on the objects of the broken-block effect pool, next to their FXScript). Each
// showing records the pieces' places under the effect as their rest poses and throws every piece away from
// the explosion point with an impulse of power times a random factor in [_ExplosionForceMin,
// _ExplosionForceMax]; going back to the pool puts every piece at rest in its rest pose again, so the next
// showing starts from the whole block.
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class Rigidbody2D;

class BlockBrokenEffect : public Behaviour {
 public:
  float _ExplosionForceMin = 50.f;
  float _ExplosionForceMax = 70.f;
  std::vector<Ref<Rigidbody2D>> m_Rigidbodies;
  std::vector<Vec3> m_InitialPositions;   // local, under the effect
  std::vector<float> m_InitialRotations;  // local turn about z, degrees
  Vec2 m_ExplosionPosition{0, 0};
  float m_ExplosionPower = 1.f;

  void SetParameters(Vec2 position, float power) {
    m_ExplosionPosition = position;
    m_ExplosionPower = power;
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool m_Gathered = false;
};

}  // namespace juggle
