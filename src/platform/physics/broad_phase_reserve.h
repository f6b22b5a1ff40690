#pragma once
// Room in a new Box2D world's broad phase made before play, so that a step with more moved bodies or more new
// overlaps than ever before does not grow its buffers (a heap call mid-level).
class b2World;

namespace juggle {

// Grows the move and pair buffers of an empty world's broad phase to hold at least `entries` moved proxies
// and `entries` new overlaps in one step, and its proxy tree to `treeNodes` nodes (a shape takes one, and
// one more joins it to the tree). The buffers grow through two proxies made and removed again in the order
// that puts the tree's free list back as it was, so the world hands out the same proxy ids and builds the
// same pairs as one that was not reserved. Does nothing to a world that already holds a proxy.
void ReserveBroadPhase(b2World& world, int entries, int treeNodes);

}  // namespace juggle
