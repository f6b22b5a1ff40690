/*
 * Forwards each static call to the running PhysicsSystem, which is looked up anew every time, so
 * nothing here holds a pointer that could outlast the system.
 */
#include "platform/physics/physics2d.h"

#include "platform/engine/debug_log.h"
#include "platform/physics/physics_system.h"

namespace juggle {
namespace {
// Used by the setters only: it warns with the call's name and answers nullptr, which the caller
// has to test. The getters ask Current() themselves and stay quiet.
PhysicsSystem* SystemFor(const char* what) {
  PhysicsSystem* s = PhysicsSystem::Current();
  if (!s)
    Debug::LogWarning(std::string("Physics2D::") + what +
                      " was ignored: there is no physics system; add one with "
                      "engine.AddSystem(std::make_unique<PhysicsSystem>())");
  return s;
}
}  // namespace

Vec2 Physics2D::gravity() {
  PhysicsSystem* s = PhysicsSystem::Current();
  // The fallback equals the gravity a new PhysicsSystem starts with.
  return s ? s->gravity() : Vec2{0, -9.81f};
}

void Physics2D::SetGravity(Vec2 gravity) {
  if (PhysicsSystem* s = SystemFor("SetGravity")) s->SetGravity(gravity);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (PhysicsSystem* s = SystemFor("IgnoreLayerCollision")) s->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s && s->GetIgnoreLayerCollision(layerA, layerB);
}

Collider2D* Physics2D::OverlapPoint(Vec2 worldPoint, int layerMask) {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->OverlapPointCollider(worldPoint, layerMask) : nullptr;
}

}  // namespace juggle
