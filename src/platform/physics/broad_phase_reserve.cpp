#include "platform/physics/broad_phase_reserve.h"

#include <box2d/box2d.h>

#include <cstring>

namespace juggle {
namespace {

struct IgnorePairs {
  void AddPair(void*, void*) {}
};

// Box2D gives no way to size its proxy tree's node array. The array of an empty tree is replaced here by a
// larger one laid out exactly as the tree's constructor lays out its own (zeroed nodes, the free list running
// 0, 1, 2, ...), so the tree hands out the same node ids as before. The members are reached through an
// explicit instantiation, which may name private members; a Box2D whose tree differs fails to compile here.
template <typename Tag, typename Tag::Type Member>
struct Reach {
  friend typename Tag::Type MemberOf(Tag) { return Member; }
};
struct TreeOfBroadPhase {
  using Type = b2DynamicTree b2BroadPhase::*;
  friend Type MemberOf(TreeOfBroadPhase);
};
struct TreeNodes {
  using Type = b2TreeNode* b2DynamicTree::*;
  friend Type MemberOf(TreeNodes);
};
struct TreeRoot {
  using Type = int32 b2DynamicTree::*;
  friend Type MemberOf(TreeRoot);
};
struct TreeNodeCount {
  using Type = int32 b2DynamicTree::*;
  friend Type MemberOf(TreeNodeCount);
};
struct TreeNodeCapacity {
  using Type = int32 b2DynamicTree::*;
  friend Type MemberOf(TreeNodeCapacity);
};
struct TreeFreeList {
  using Type = int32 b2DynamicTree::*;
  friend Type MemberOf(TreeFreeList);
};
template struct Reach<TreeOfBroadPhase, &b2BroadPhase::m_tree>;
template struct Reach<TreeNodes, &b2DynamicTree::m_nodes>;
template struct Reach<TreeRoot, &b2DynamicTree::m_root>;
template struct Reach<TreeNodeCount, &b2DynamicTree::m_nodeCount>;
template struct Reach<TreeNodeCapacity, &b2DynamicTree::m_nodeCapacity>;
template struct Reach<TreeFreeList, &b2DynamicTree::m_freeList>;

void ReserveTreeNodes(b2BroadPhase& broadPhase, int32 capacity) {
  b2DynamicTree& tree = broadPhase.*MemberOf(TreeOfBroadPhase{});
  int32& count = tree.*MemberOf(TreeNodeCount{});
  int32& held = tree.*MemberOf(TreeNodeCapacity{});
  if (count != 0 || tree.*MemberOf(TreeRoot{}) != b2_nullNode || capacity <= held) return;
  const auto bytes = static_cast<std::size_t>(capacity) * sizeof(b2TreeNode);
  auto* nodes = static_cast<b2TreeNode*>(b2Alloc(static_cast<int32>(bytes)));
  if (!nodes) return;
  std::memset(static_cast<void*>(nodes), 0, bytes);
  for (int32 i = 0; i < capacity; ++i) {
    nodes[i].next = i + 1 < capacity ? i + 1 : b2_nullNode;
    nodes[i].height = -1;
  }
  b2TreeNode*& old = tree.*MemberOf(TreeNodes{});
  b2Free(old);
  old = nodes;
  held = capacity;
  tree.*MemberOf(TreeFreeList{}) = 0;
}

}  // namespace

void ReserveBroadPhase(b2World& world, int entries, int treeNodes) {
  // The contact manager is the world's own (not a const object): only its broad phase is used here.
  b2BroadPhase& broadPhase = const_cast<b2ContactManager&>(world.GetContactManager()).m_broadPhase;
  if (broadPhase.GetProxyCount() != 0) return;
  ReserveTreeNodes(broadPhase, treeNodes);
  if (entries <= 0) return;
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
