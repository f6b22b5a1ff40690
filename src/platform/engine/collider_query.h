#pragma once
// How the game asks "which collider is under this point" without knowing the physics library. The physics
// layer registers itself; with none registered every query answers nothing.
#include "platform/engine/math.h"

namespace juggle {

class GameObject;

class IColliderQuery {
 public:
  virtual ~IColliderQuery() = default;
  // The object of the topmost collider (triggers included) containing the world point whose layer is in the
  // mask; nullptr if none.
  virtual GameObject* OverlapPoint(Vec2 worldPoint, int layerMask) = 0;
};

class ColliderQuery {
 public:
  static void Set(IColliderQuery* query);
  static IColliderQuery* Get();
  static GameObject* OverlapPoint(Vec2 worldPoint, int layerMask = ~0);
};

}  // namespace juggle
