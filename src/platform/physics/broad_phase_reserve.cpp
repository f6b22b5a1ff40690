#include "platform/physics/broad_phase_reserve.h"

#include <box2d/box2d.h>

namespace juggle {
namespace {

struct IgnorePairs {
  void AddPair(void*, void*) {}
};

}  // namespace

void ReserveBroadPhase(b2World& world, int entries) {
  // The contact manager is the world's own (not a const object): only its broad phase is used here.
  b2BroadPhase& broadPhase = const_cast<b2ContactManager&>(world.GetContactManager()).m_broadPhase;
  if (broadPhase.GetProxyCount() != 0 || entries <= 0) return;
  // Two overlapping proxies, the second touched `entries` times: each of its entries in the move buffer
  // finds the first again, so both the move buffer and the pair buffer grow to `entries`. Box2D reports a
  // pair of two moved proxies only from the higher one, so the pairs come from the second's entries.
  b2AABB box;
  box.lowerBound.Set(0.0f, 0.0f);
  box.upperBound.Set(1.0f, 1.0f);
  const int32 first = broadPhase.CreateProxy(box, nullptr);
  const int32 second = broadPhase.CreateProxy(box, nullptr);
  for (int i = 1; i < entries; ++i) broadPhase.TouchProxy(second);
  IgnorePairs ignore;
  broadPhase.UpdatePairs(&ignore);
  // Removed last-made first: the tree frees their parent, then the second, then the first, so its free list
  // runs 0, 1, 2, ... again, as in a tree that never held a proxy.
  broadPhase.DestroyProxy(second);
  broadPhase.DestroyProxy(first);
}

}  // namespace juggle
