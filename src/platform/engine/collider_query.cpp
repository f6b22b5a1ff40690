/*
 * Keeps one process-wide pointer to the registered query, which is never deleted here, and
 * forwards point lookups to it.
 */
#include "platform/engine/collider_query.h"

namespace juggle {
namespace {
IColliderQuery* g_Query = nullptr;
}
void ColliderQuery::Set(IColliderQuery* query) { g_Query = query; }
IColliderQuery* ColliderQuery::Get() { return g_Query; }
GameObject* ColliderQuery::OverlapPoint(Vec2 p, int mask) {
  return g_Query ? g_Query->OverlapPoint(p, mask) : nullptr;
}
}  // namespace juggle
