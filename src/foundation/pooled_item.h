#pragma once
// Base of a pooled item that can go back to its pool by itself (an effect at the end of its life), without
// knowing which pool made it: the pool that makes the copy gives it the way back (object_pool.h).
namespace juggle {

class PooledItem {
 public:
  // Back into the pool that made this copy; false when no pool made it, or it is not out.
  bool ReturnToPool() { return m_ReturnToPool != nullptr && m_ReturnToPool(this); }

  // Set by the pool that makes the copy.
  void SetReturnToPool(bool (*returnToPool)(PooledItem*)) { m_ReturnToPool = returnToPool; }

 protected:
  PooledItem() = default;
  ~PooledItem() = default;

 private:
  bool (*m_ReturnToPool)(PooledItem*) = nullptr;
};

}  // namespace juggle
