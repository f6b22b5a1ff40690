#pragma once
// The 2D physics of the engine: owns the world (Box2D behind this header) and takes part in the frame as an
// engine system. Add it once: `engine.AddSystem(std::make_unique<PhysicsSystem>());`.
//
// Each fixed step (PhysicsStep):
//   1. bodies and colliders enabled since the last step are added to the world;
//   2. kinematic bodies whose transform the game moved get the velocity that reaches it in this step;
//   3. other bodies whose transform the game moved are placed there; shapes whose world scale changed are
//      resized (their contacts go on);
//   4. the world advances one step (8 velocity and 3 position iterations);
//   5. the objects of dynamic bodies (and of kinematic bodies that move by their own velocity) follow them;
//   6. the contact and trigger hooks run: enter and exit in the order the touches began and ended, then stay
//      for every touch that goes on. Velocities read in a hook are the ones after the step (after the
//      bounce).
//
// Hooks go to every enabled behaviour of the collider's object, and of its body's object when that is another
// one; the two sides of a touch get theirs one after the other. An enter or stay hook is skipped when either
// collider was disabled, or its object deactivated or marked for destruction, meanwhile (also by an earlier
// hook of the same step). A touch ended by disabling a collider or deactivating its object gives the other
// side its exit hook at the next step; a touch whose other side was destroyed by then ends without one.
//
// Touches are found only when at least one side is a dynamic body (kinematic and static colliders do not
// touch each other, triggers included).
//
// It is also the game's point query (ColliderQuery) while it exists.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/engine/collider_query.h"
#include "platform/engine/engine.h"
#include "platform/engine/math.h"

namespace juggle {

class Collider2D;
class Rigidbody2D;

class PhysicsSystem final : public EngineSystem, public IColliderQuery {
 public:
  static constexpr int kLayerCount = 32;
  // The most a kinematic body is driven in one step (world units), the world's own speed limit.
  static constexpr float kMaxDrivePerStep = 2.f;
  // The farthest a driven body's place is corrected in one step (world units): well under the size of a
  // small collider, so a correction never carries a body through what it touches.
  static constexpr float kMaxDriveShiftPerStep = 0.03f;

  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The system of the running engine (the last one constructed and not yet destroyed).
  static PhysicsSystem* Current();

  void PhysicsStep(float dt) override;
  // Moved dynamic bodies' objects are drawn between their last two steps (see rigidbody2d.h).
  void BeforeDraw(double stepFraction) override;
  void AfterDraw() override;

  Vec2 gravity() const;
  void SetGravity(Vec2 gravity);  // default (0, -9.81)
  // Approach speed below which touches do not bounce (default 1 unit/s); applies to colliders built later.
  float bounceThreshold() const { return m_BounceThreshold; }
  void SetBounceThreshold(float speed);

  // Layers 0..31 collide with each other unless ignored here. Touches already going on end at the next step.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  std::uint32_t GetLayerCollisionMask(int layer) const;

  // The collider containing the world point whose object's layer is in the mask (bit 1 << layer); with
  // several, the one with the lowest world z (nearest the camera), then the one enabled last.
  Collider2D* OverlapPointCollider(Vec2 worldPoint, int layerMask = ~0);
  GameObject* OverlapPoint(Vec2 worldPoint, int layerMask) override;

  // Figures for tests and tools.
  std::size_t BodyCount() const;          // bodies in the world, the colliders' own static bodies included
  std::size_t ColliderCount() const;      // enabled colliders
  std::size_t TouchingPairCount() const;  // pairs of colliders touching now
  std::uint64_t StepCount() const { return m_Steps; }

  // Used by the components. Register queues a body or collider to be (re)built at the next step; Unregister
  // takes it out of the world at once.
  void Register(Rigidbody2D& body);
  void Unregister(Rigidbody2D& body);
  void Register(Collider2D& collider);
  void Unregister(Collider2D& collider);
  // Builds what is queued and resizes changed shapes now (for bounds and point queries between steps).
  void Flush();
  // The collider's friction, bounciness or density changed.
  void ApplyMaterial(Collider2D& collider);

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
  PhysicsSystem* m_Previous = nullptr;
  IColliderQuery* m_PreviousQuery = nullptr;
  float m_BounceThreshold = 1.f;
  std::uint64_t m_Steps = 0;
};

}  // namespace juggle
