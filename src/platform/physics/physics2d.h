#pragma once
// Class-level access to the running physics system (PhysicsSystem::Current()). Without one, reads answer
// defaults and writes are ignored with a warning.
#include <cstdint>

#include "platform/engine/math.h"

namespace juggle {

class Collider2D;

class Physics2D {
 public:
  static constexpr int kAllLayers = ~0;

  static Vec2 gravity();
  static void SetGravity(Vec2 gravity);
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // The collider containing the point (see PhysicsSystem::OverlapPointCollider); nullptr if none.
  static Collider2D* OverlapPoint(Vec2 worldPoint, int layerMask = kAllLayers);
};

}  // namespace juggle
