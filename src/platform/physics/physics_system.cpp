#include "platform/physics/physics_system.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/physics/broad_phase_reserve.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/collision2d.h"
#include "platform/physics/rigidbody2d.h"

namespace juggle {
namespace {

// The system constructed last. Each one remembers its predecessor in m_Previous, and the
// destructor puts that back.
PhysicsSystem* g_Current = nullptr;

constexpr float kMinSize = 0.001f;  // smallest world size of a shape
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Moved proxies and new overlaps the broad phase holds in one step before it grows (see ReserveBroadPhase).
constexpr int kReservedBroadPhaseEntries = 512;
constexpr int kReservedTreeNodes = 512;  // 256 shapes

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

// The angle (radians) of the object's x axis in the world plane.
float ZAngle(const Quat& q) {
  // Following the rotated x axis ignores a tilt about x: such a rotation leaves the axis at (1, 0,
  // 0) and the angle is 0.
  Vec3 x = q.Rotate({1, 0, 0});
  return std::atan2(x.y, x.x);
}

// Brings an angle into [-pi, pi), so that a difference of two angles becomes the short way round.
// In degrees, from 170 to -170 the difference is -340: adding 180 gives -160, which wraps to 200,
// and taking 180 off leaves a turn of 20.
float WrapAngle(float a) {
  constexpr float kPi = 3.14159265358979f;
  a = std::fmod(a + kPi, 2 * kPi);
  // fmod keeps the sign of its first argument, so a negative angle is still one turn too low here.
  if (a < 0) a += 2 * kPi;
  return a - kPi;
}

Collider2D* ColliderOf(const b2Fixture* f) {
  // Reads back the pointer that Build stored in the fixture. The const_cast is there to reach
  // GetUserData(); nothing is changed through it.
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// Accepts nullptr, so the result of Object::Lookup can be passed straight in.
bool Live(const Collider2D* c) {
  return c && c->isActiveAndEnabled() && !c->IsDestroying() && !c->gameObject().IsDestroying();
}

// One shape of a collider, in its body's frame.
struct ShapeSlot {
  // `type` tells which of the three shapes below counts; the other two keep whatever an earlier
  // collider left in them.
  b2Shape::Type type = b2Shape::e_circle;
  b2CircleShape circle;
  b2PolygonShape polygon;
  b2EdgeShape edge;
  const b2Shape* shape() const {
    switch (type) {
      case b2Shape::e_polygon:
        return &polygon;
      case b2Shape::e_edge:
        return &edge;
      default:
        return &circle;
    }
  }
};

// A collider's placement in its body's frame and its object's world scale.
struct Frame {
  b2Transform xf;  // collider object -> body
  Vec2 scale;
  // Scales first, then turns and shifts: b2Transform has no scale of its own, and the scale
  // applies along the object's own axes.
  b2Vec2 Point(Vec2 local) const { return b2Mul(xf, b2Vec2(local.x * scale.x, local.y * scale.y)); }
};

}  // namespace

// ---------------------------------------------------------------- the world and its bookkeeping

struct PhysicsSystem::Impl final : b2ContactListener, b2ContactFilter {
  // Two colliders touching: one entry however many fixtures they touch with.
  struct Pair {
    // These pointers are followed only while `count` is above 0. Destroying a collider's fixtures
    // ends its contacts and brings the count down; after that the handles identify the two sides.
    Collider2D* a;
    Collider2D* b;
    ObjectHandle ha, hb;
    b2Contact* contact;  // a touching contact between them; nullptr: look it up
    int count;           // touching contacts between them
    bool trigger;
    // Keeps the stay hook from running in the same step as the enter hook.
    bool fresh;  // began in this step
    // The solver's impulses on the first contact in the step it began (a touch that begins in the step's
    // continuous phase keeps none in its manifold).
    float impulse[2];
  };
  // See ReceiversOf.
  struct Receivers {
    static constexpr std::size_t kKept = 4;
    // A place: the receiver (0 the collider's object, 1 its body's), whether it is the last component of the
    // last receiver, and the component's index.
    static constexpr std::uint16_t kEndsWalk = 1u << 14;
    static constexpr std::uint16_t kComponent = kEndsWalk - 1;
    std::uint64_t built = ~0ull;  // the engine's structure count it was made at
    Rigidbody2D* body = nullptr;
    Behaviour* behaviour[kKept];
    std::uint16_t where[kKept];
    std::uint8_t count = 0;   // above kKept: more than are kept
    std::uint16_t hooks = 0;  // every contact and trigger hook they declare
  };
  static constexpr Behaviour::Hook kContactHooks[] = {
      Behaviour::kCollisionEnterHook, Behaviour::kCollisionStayHook, Behaviour::kCollisionExitHook,
      Behaviour::kTriggerEnterHook, Behaviour::kTriggerExitHook};
  struct Event {
    // Handles rather than pointers: a hook that runs earlier in the queue may destroy either
    // collider.
    ObjectHandle ha, hb;
    Vec2 velocityA, velocityB;  // when the touch began
    // The index holds until the event is dispatched, because pairs are only appended until
    // Dispatch has emptied the queue and compacts them.
    std::size_t pair;           // enter: index of the pair
    bool enter;
    bool trigger;
  };

  explicit Impl(PhysicsSystem& s) : system(s), world(b2Vec2(0.f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    bodies.reserve(256);
    colliders.reserve(512);
    receivers.reserve(512);
    pendingBodies.reserve(128);
    pendingColliders.reserve(256);
    pairs.reserve(512);
    pairIndex.assign(1024, 0u);
    events.reserve(512);
    shapes.resize(8);
    std::fill(std::begin(masks), std::end(masks), ~0u);
    ReserveBroadPhase(world, kReservedBroadPhaseEntries, kReservedTreeNodes);
  }
  ~Impl() override {
    world.SetContactListener(nullptr);
    world.SetContactFilter(nullptr);
  }

  // --- b2ContactFilter
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    // Looks at one side's mask only, which is enough because IgnoreLayerCollision writes both. It
    // goes by the layer recorded in m_BuiltLayer, which PrepareCollider brings up to date before
    // the step.
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    return (masks[a->m_BuiltLayer & 31] & (1u << (b->m_BuiltLayer & 31))) != 0;
  }

  // --- b2ContactListener: only bookkeeping here; no body may be created or destroyed inside.
  // The touching pairs are found through an open-addressed index of their places in `pairs` (a slot holds
  // the place + 1; 0 is empty), rebuilt when ended pairs go: a touch that begins or ends costs the same with
  // ten pairs or a thousand.
  static std::size_t PairHash(const Collider2D* a, const Collider2D* b) {
    auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    if (x > y) std::swap(x, y);
    std::uint64_t h = (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(y);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  std::size_t FindPair(const Collider2D* a, const Collider2D* b) const {
    if (pairIndex.empty()) return kNone;
    const std::size_t mask = pairIndex.size() - 1;
    for (std::size_t slot = PairHash(a, b) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t v = pairIndex[slot];
      if (v == 0) return kNone;
      const Pair& p = pairs[v - 1];
      if (p.count > 0 && ((p.a == a && p.b == b) || (p.a == b && p.b == a))) return v - 1;
    }
  }
  void IndexPair(std::size_t i) {
    // Kept at most half full; it grows (and is rebuilt) only when more pairs touch than ever before.
    if (2 * (indexedPairs + 1) > pairIndex.size()) {
      pairIndex.assign(std::max<std::size_t>(1024, pairIndex.size() * 2), 0);
      indexedPairs = 0;
      for (std::size_t k = 0; k < pairs.size(); ++k)
        if (k != i && pairs[k].count > 0) InsertIndex(k);
    }
    InsertIndex(i);
  }
  void InsertIndex(std::size_t i) {
    const std::size_t mask = pairIndex.size() - 1;
    std::size_t slot = PairHash(pairs[i].a, pairs[i].b) & mask;
    while (pairIndex[slot] != 0) slot = (slot + 1) & mask;
    pairIndex[slot] = static_cast<std::uint32_t>(i + 1);
    ++indexedPairs;
  }
  void RebuildPairIndex() {
    std::fill(pairIndex.begin(), pairIndex.end(), 0u);
    indexedPairs = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) InsertIndex(k);
  }
  // A contact's bit in the filter of contacts of pairs that began in this step (PostSolve looks for its pair
  // only when the bit is set). 1024 bits: with a hundred new touches in a step few others find theirs set.
  static constexpr std::size_t kFreshWords = 16;
  static std::size_t FreshBit(const b2Contact* c) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(c) >> 4) * 0x9E3779B97F4A7C15ull >> 54);
  }
  void MarkFresh(const b2Contact* c) {
    const std::size_t bit = FreshBit(c);
    freshContacts[bit / 64] |= 1ull << (bit % 64);
  }
  bool MaybeFresh(const b2Contact* c) const {
    const std::size_t bit = FreshBit(c);
    return (freshContacts[bit / 64] >> (bit % 64) & 1u) != 0;
  }

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    std::size_t i = FindPair(a, b);
    if (i != kNone) {
      ++pairs[i].count;
      if (!pairs[i].contact) {
        pairs[i].contact = contact;
        if (i >= freshStart) MarkFresh(contact);
      }
      return;
    }
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    pairs.push_back(Pair{a, b, a->Handle(), b->Handle(), contact, 1, trigger, true, {0.f, 0.f}});
    IndexPair(pairs.size() - 1);
    MarkFresh(contact);
    events.push_back(Event{a->Handle(), b->Handle(), FromB2(fa->GetBody()->GetLinearVelocity()),
                           FromB2(fb->GetBody()->GetLinearVelocity()), pairs.size() - 1, true, trigger});
  }

  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
    // Only touches that began in this step (appended since the last dispatch) keep their impulses.
    if (!MaybeFresh(contact)) return;
    // A contact belongs to the one touching pair of its two colliders: found through the index, not by a
    // walk over every new pair (many balls begin many touches in a step).
    const std::size_t i = FindPair(ColliderOf(contact->GetFixtureA()), ColliderOf(contact->GetFixtureB()));
    if (i == kNone || i < freshStart || pairs[i].contact != contact) return;
    for (int k = 0; k < 2; ++k) pairs[i].impulse[k] = k < impulse->count ? impulse->normalImpulses[k] : 0.f;
  }

  void EndContact(b2Contact* contact) override {
    std::size_t i = FindPair(ColliderOf(contact->GetFixtureA()), ColliderOf(contact->GetFixtureB()));
    if (i == kNone) return;
    Pair& p = pairs[i];
    if (p.contact == contact) p.contact = nullptr;
    if (--p.count > 0) return;
    ++endedPairs;
    p.contact = nullptr;
    events.push_back(Event{p.ha, p.hb, {}, {}, kNone, false, p.trigger});
  }

  // --- registration
  void AddBody(Rigidbody2D& rb) {
    rb.m_Index = static_cast<std::uint32_t>(bodies.size());
    bodies.push_back(&rb);
  }
  // Fills the gap with the last body, so removal takes constant time but does not keep the order.
  // m_Index is reset at the end because `rb` may itself be the last one, and the line that updates
  // last->m_Index would otherwise overwrite the reset.
  void RemoveBody(Rigidbody2D& rb) {
    if (rb.m_Index == UINT32_MAX) return;
    Rigidbody2D* last = bodies.back();
    bodies[rb.m_Index] = last;
    last->m_Index = rb.m_Index;
    bodies.pop_back();
    rb.m_Index = UINT32_MAX;
  }
  void MarkPending(Collider2D& c) {
    // The flag keeps a collider from being listed, and so rebuilt, twice.
    if (c.m_Pending) return;
    c.m_Pending = true;
    pendingColliders.push_back(&c);
  }

  // The nearest Rigidbody2D on the collider's object or a parent (disabled ones included).
  static Rigidbody2D* FindRigidbody(const Collider2D& c) {
    // The search starts at the collider's own object, so a rigidbody there wins over one on a
    // parent. Finding disabled ones matters too: Build then leaves the collider waiting instead of
    // making it static or attaching it to a body farther up.
    for (const Transform* t = &c.transform(); t; t = t->parent())
      if (Rigidbody2D* rb = t->gameObject().GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
  }

  void CreateBody(Rigidbody2D& rb) {
    Transform& t = rb.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    b2BodyDef def;
    def.type = rb.m_Type == RigidbodyType2D::Dynamic     ? b2_dynamicBody
               : rb.m_Type == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                         : b2_staticBody;
    // Box2D cannot take a place that is not a number: such a body starts at the origin until its object
    // has a real place.
    if (Finite(p)) def.position.Set(p.x, p.y);
    def.angle = Finite(q) ? ZAngle(q) : 0.f;
    def.linearVelocity = ToB2(rb.m_Velocity);
    def.angularVelocity = rb.m_AngularVelocity * kDeg2Rad;
    def.linearDamping = rb.m_Drag;
    def.angularDamping = rb.m_AngularDrag;
    def.fixedRotation = rb.m_FreezeRotation;
    def.bullet = rb.m_Detection == CollisionDetectionMode2D::Continuous;
    def.gravityScale = rb.m_GravityScale;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    rb.m_Body = world.CreateBody(&def);
    MarkSynced(rb, t, p, q, def.angle);
    rb.m_Driving = false;
    AddBody(rb);
    rb.ApplyMass();
    if (rb.m_Type == RigidbodyType2D::Dynamic) {
      b2Body* b = rb.m_Body;
      if (rb.m_PendingImpulse.SqrLength() > 0) b->ApplyLinearImpulseToCenter(ToB2(rb.m_PendingImpulse), true);
      if (rb.m_PendingForce.SqrLength() > 0) b->ApplyForceToCenter(ToB2(rb.m_PendingForce), true);
      if (rb.m_PendingTorque != 0) b->ApplyTorque(rb.m_PendingTorque, true);
      if (rb.m_PendingAngularImpulse != 0) b->ApplyAngularImpulse(rb.m_PendingAngularImpulse, true);
    }
    rb.m_PendingForce = rb.m_PendingImpulse = {};
    rb.m_PendingTorque = rb.m_PendingAngularImpulse = 0;
    // Colliders that belong to it now (they were static or waiting) move onto it.
    for (Collider2D* c : colliders)
      if (c->m_Rigidbody != &rb && c->transform().IsChildOf(t) && FindRigidbody(*c) == &rb) MarkPending(*c);
  }

  void DestroyBody(Rigidbody2D& rb) {
    EndDrawShift(rb);
    rb.m_Stepped = false;
    b2Body* body = rb.m_Body;
    if (!body) return;
    // Its colliders lose their fixtures with it and are rebuilt (static or waiting) at the next step.
    for (Collider2D* c : colliders)
      if (c->m_Body == body) {
        c->m_Fixtures.clear();
        c->m_Body = nullptr;
        c->m_Rigidbody = nullptr;
        MarkPending(*c);
      }
    // A body enabled again goes on as it was.
    rb.m_Velocity = FromB2(body->GetLinearVelocity());
    rb.m_AngularVelocity = body->GetAngularVelocity() * kRad2Deg;
    rb.m_Body = nullptr;
    RemoveBody(rb);
    world.DestroyBody(body);  // ends its touches (exit hooks at the next step)
  }

  // --- shapes
  Frame FrameOf(const Collider2D& c) const {
    Frame f;
    const Transform& t = c.transform();
    const Vec3 s = t.lossyScale();
    // A scale that is not a number builds the smallest shape rather than one Box2D cannot take.
    f.scale = Finite(s) ? Vec2{s.x, s.y} : Vec2{};
    f.xf.SetIdentity();
    if (c.m_Rigidbody && &c.m_Rigidbody->gameObject() != &c.gameObject()) {
      // Below the body's object: placed relative to the body's object.
      const Transform& bt = c.m_Rigidbody->transform();
      const Vec3 bp = bt.position();
      const float ba = ZAngle(bt.rotation());
      const Vec3 cp = t.position();
      b2Transform body(b2Vec2(bp.x, bp.y), b2Rot(ba));
      f.xf.p = b2MulT(body, b2Vec2(cp.x, cp.y));
      f.xf.q.Set(ZAngle(t.rotation()) - ba);
      if (!std::isfinite(f.xf.p.x) || !std::isfinite(f.xf.p.y) || !std::isfinite(f.xf.q.s) ||
          !std::isfinite(f.xf.q.c))
        f.xf.SetIdentity();
    }
    return f;
  }

  // Fills `shapes` with the collider's shapes; returns how many (0: nothing to build).
  std::size_t MakeShapes(const Collider2D& c, const Frame& f) {
    // `shapes` is shared scratch space: the result is good until the next call, for whichever
    // collider that is.
    const float ax = std::fabs(f.scale.x), ay = std::fabs(f.scale.y);
    auto circle = [&](std::size_t i, b2Vec2 center, float r) {
      shapes[i].type = b2Shape::e_circle;
      shapes[i].circle.m_p = center;
      // The lower bound keeps a size or scale of 0 from giving a degenerate shape; the box below
      // has the same bound.
      shapes[i].circle.m_radius = std::max(r, kMinSize * 0.5f);
    };
    auto box = [&](std::size_t i, b2Vec2 center, float hx, float hy) {
      shapes[i].type = b2Shape::e_polygon;
      shapes[i].polygon.SetAsBox(std::max(hx, kMinSize * 0.5f), std::max(hy, kMinSize * 0.5f), center,
                                 f.xf.q.GetAngle());
    };
    const b2Vec2 center = f.Point(c.m_Offset);
    switch (c.m_Shape) {
      case ColliderShape2D::Circle: {
        const float r = static_cast<const CircleCollider2D&>(c).radius();
        // A circle cannot be stretched into an ellipse, so the larger scale decides: radius 0.5 at
        // scale (2, 3) gives 1.5.
        circle(0, center, std::fabs(r) * std::max(ax, ay));
        return 1;
      }
      case ColliderShape2D::Box: {
        const Vec2 size = static_cast<const BoxCollider2D&>(c).size();
        // SetAsBox takes half sizes, hence the 0.5: a width of 2 at scale 3 is passed as 3.
        box(0, center, std::fabs(size.x) * ax * 0.5f, std::fabs(size.y) * ay * 0.5f);
        return 1;
      }
      case ColliderShape2D::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider2D&>(c);
        const bool vertical = cap.direction() == CapsuleDirection2D::Vertical;
        // Built from two end circles and a box between them. A vertical capsule of size (1, 3) has
        // w 1 and h 3, so r is 0.5 and the straight part 2: the circles sit 1 above and below the
        // centre, and the box is 1 wide and 2 tall.
        float w = std::fabs(cap.size().x) * ax, h = std::fabs(cap.size().y) * ay;
        if (!vertical) std::swap(w, h);  // w across, h along
        const float r = std::max(w, kMinSize) * 0.5f;
        const float straight = h - w;
        if (straight > kMinSize) {
          // Turned but not shifted, because `center` already contains the collider's position.
          const b2Vec2 along =
              b2Mul(f.xf.q, vertical ? b2Vec2(0, straight * 0.5f) : b2Vec2(straight * 0.5f, 0));
          circle(0, center + along, r);
          circle(1, center - along, r);
          if (vertical)
            box(2, center, r, straight * 0.5f);
          else
            box(2, center, straight * 0.5f, r);
        } else {
          // As long as wide or shorter: a circle (the box lies inside it).
          const float rr = std::max(w, h) * 0.5f;
          // Still three shapes of the same kinds in the same order, so a capsule that changes
          // between long and round can be resized in place by Refresh. The box's corners lie at
          // 0.7 * 1.414 = 0.99 of the radius.
          circle(0, center, rr);
          circle(1, center, rr);
          box(2, center, rr * 0.7f, rr * 0.7f);
        }
        return 3;
      }
      case ColliderShape2D::Edge: {
        const auto& pts = static_cast<const EdgeCollider2D&>(c).points();
        std::size_t n = 0;
        b2Vec2 prev{};
        bool havePrev = false;
        for (const Vec2& local : pts) {
          const b2Vec2 p = f.Point(local + c.m_Offset);
          // Box2D needs edges longer than its slop. The distance is taken from the last point
          // kept, so small steps add up: with a slop of 0.005, points at 0, 0.004 and 0.008 give
          // one edge from 0 to 0.008.
          if (havePrev && b2DistanceSquared(prev, p) <= b2_linearSlop * b2_linearSlop) continue;
          if (havePrev) {
            // Box, circle and capsule need at most three slots; an edge collider may need any
            // number, and the list keeps the size it has grown to.
            if (shapes.size() <= n) shapes.resize(n + 8);
            shapes[n].type = b2Shape::e_edge;
            shapes[n].edge.SetTwoSided(prev, p);
            ++n;
          }
          prev = p;
          havePrev = true;
        }
        // One less than the number of points kept, and 0 when fewer than two remain, which Build
        // reports.
        return n;
      }
    }
    return 0;
  }

  // Remembers what the shapes were made from. PrepareCollider compares these values with the
  // transform to decide whether a Refresh is due.
  void RecordBuilt(Collider2D& c, const Frame& f) {
    c.m_BuiltScale = f.scale;
    c.m_BuiltLocalPosition = c.transform().localPosition();
    c.m_BuiltLocalRotation = c.transform().localRotation();
    c.m_ShapeDirty = false;
  }

  void Build(Collider2D& c) {
    if (!Live(&c)) return;
    Rigidbody2D* rb = FindRigidbody(c);
    if (rb && !rb->m_Body) return;  // its body is disabled: not simulated until it is enabled again
    c.m_Rigidbody = rb;
    c.m_BuiltLayer = c.gameObject().layer();
    const Frame f = FrameOf(c);
    const std::size_t n = MakeShapes(c, f);
    if (n == 0) {
      c.m_Rigidbody = nullptr;
      Debug::LogError(
          Format("The edge collider of '{0}' has fewer than two distinct points and was left out of the "
                 "physics; give it "
                 "at least two points farther apart than 0.005 world units",
                 c.gameObject().name()));
      return;
    }
    b2Body* body;
    if (rb) {
      body = rb->m_Body;
    } else {
      const Transform& t = c.transform();
      const Vec3 p = t.position();
      const Quat q = t.rotation();
      b2BodyDef def;
      def.type = b2_staticBody;
      // Box2D cannot take a place that is not a number: such a body starts at the origin until its object
      // has a real place.
      if (Finite(p)) def.position.Set(p.x, p.y);
      def.angle = Finite(q) ? ZAngle(q) : 0.f;
      body = world.CreateBody(&def);
      c.m_SyncedPosition = p;
      c.m_SyncedRotation = q;
      ++ownBodies;
    }
    c.m_Body = body;
    b2FixtureDef fd;
    fd.friction = c.m_Friction;
    fd.restitution = c.m_Bounciness;
    fd.restitutionThreshold = system.m_BounceThreshold;
    fd.density = c.m_IsTrigger ? 0.f : c.m_Density;
    fd.isSensor = c.m_IsTrigger;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    c.m_Fixtures.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      fd.shape = shapes[i].shape();
      c.m_Fixtures.push_back(body->CreateFixture(&fd));
    }
    RecordBuilt(c, f);
    if (rb) rb->ApplyMass();
  }

  // Takes the collider out of the world and leaves it in the state Build starts from; without a
  // body it does nothing. A static body of its own is destroyed whole, while a rigidbody's body
  // loses just this collider's fixtures. Either way its touches end and their exit events wait for
  // the next dispatch.
  void Detach(Collider2D& c) {
    b2Body* body = c.m_Body;
    if (!body) return;
    Rigidbody2D* rb = c.m_Rigidbody;
    c.m_Body = nullptr;
    c.m_Rigidbody = nullptr;
    if (!rb) {
      c.m_Fixtures.clear();
      --ownBodies;
      world.DestroyBody(body);  // ends its touches
      return;
    }
    for (b2Fixture* f : c.m_Fixtures) body->DestroyFixture(f);
    c.m_Fixtures.clear();
    rb->ApplyMass();
  }

  // Resizes the collider's shapes in place (its touches go on); rebuilds it when the number of shapes
  // changed.
  void Refresh(Collider2D& c) {
    // The collider must have a body; both PrepareCollider and Flush are used under that condition.
    const Frame f = FrameOf(c);
    const std::size_t n = MakeShapes(c, f);
    // Happens for edge colliders when points are added, removed or fall together. The touches then
    // end and may begin anew.
    if (n != c.m_Fixtures.size()) {
      Detach(c);
      Build(c);
      return;
    }
    // Slot i goes into fixture i, which works because MakeShapes lists a collider's kinds in a
    // fixed order. The shape object stays the same and just its contents are replaced, so the
    // contacts survive.
    for (std::size_t i = 0; i < n; ++i) {
      b2Shape* s = c.m_Fixtures[i]->GetShape();
      switch (s->GetType()) {
        case b2Shape::e_circle:
          *static_cast<b2CircleShape*>(s) = shapes[i].circle;
          break;
        case b2Shape::e_polygon:
          *static_cast<b2PolygonShape*>(s) = shapes[i].polygon;
          break;
        case b2Shape::e_edge:
          *static_cast<b2EdgeShape*>(s) = shapes[i].edge;
          break;
        default:
          break;
      }
    }
    RecordBuilt(c, f);
    if (c.m_Rigidbody) c.m_Rigidbody->ApplyMass();
    // Puts the new extents into the broad phase.
    b2Body* b = c.m_Body;
    b->SetTransform(b->GetPosition(), b->GetAngle());
    // A sleeping body would not react to its new size until something else woke it.
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
  }

  // Bodies come first, because Build leaves a collider out while its rigidbody has no body.
  // CreateBody may also add to pendingColliders, and those are handled by the second loop.
  void FlushPending() {
    for (std::size_t i = 0; i < pendingBodies.size(); ++i) {
      Rigidbody2D& rb = *pendingBodies[i];
      rb.m_Pending = false;
      // The component may have been switched off since it was queued.
      if (!rb.m_Body && rb.isActiveAndEnabled() && !rb.IsDestroying()) CreateBody(rb);
    }
    pendingBodies.clear();
    for (std::size_t i = 0; i < pendingColliders.size(); ++i) {
      Collider2D& c = *pendingColliders[i];
      c.m_Pending = false;
      // Does nothing for a new collider. One that changes bodies has to leave the old one before
      // it is built onto the next.
      Detach(c);
      Build(c);
    }
    pendingColliders.clear();
  }

  // --- the step
  void PrepareBody(Rigidbody2D& rb, float dt) {
    b2Body* b = rb.m_Body;
    Transform& t = rb.transform();
    if (rb.m_Type == RigidbodyType2D::Dynamic) {
      // A dynamic body owns its world place: only a change of its object's own values moves it. With none
      // and no move asked for there is nothing to do, and its world values are not worked out.
      const bool placed = !(t.localPosition() == rb.m_SyncedLocalPosition) ||
                          !(t.localRotation() == rb.m_SyncedLocalRotation);
      const bool move = rb.m_HasMoveTarget || rb.m_HasMoveAngle;
      if (!placed && !move) return;
      // An object placed at a value that is not a number leaves its body where it last was.
      if (!Finite(t.position()) || !Finite(t.rotation())) return;
      if (placed) Teleport(rb, t);
      if (move) MoveStep(rb, dt);
      return;
    }
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (!Finite(p) || !Finite(q)) return;
    const bool moved = !(p == rb.m_SyncedPosition) || !(q == rb.m_SyncedRotation);
    if (rb.m_Type == RigidbodyType2D::Kinematic) {
      if (moved) {
        rb.m_SyncedPosition = p;
        rb.m_SyncedRotation = q;
        rb.m_Driving = true;
      }
      if (rb.m_HasMoveTarget || rb.m_HasMoveAngle) {
        MoveStep(rb, dt);
        rb.m_Driving = false;
      } else if (rb.m_HasDrive) {
        DriveStep(rb, p, q, dt);
      } else if (rb.m_Driving) {
        const b2Vec2 d = b2Vec2(p.x, p.y) - b->GetPosition();
        const float da = WrapAngle(ZAngle(q) - b->GetAngle());
        if (d.LengthSquared() <= 1e-12f && std::fabs(da) <= 1e-6f) {
          b->SetLinearVelocity(b2Vec2_zero);
          b->SetAngularVelocity(0);
          rb.m_Driving = false;
        } else {
          b2Vec2 v = (1.f / dt) * d;
          const float maxSpeed = kMaxDrivePerStep / dt;
          const float speed = v.Length();
          if (speed > maxSpeed) v *= maxSpeed / speed;
          const float maxTurn = b2_maxRotation / dt;
          b->SetLinearVelocity(v);
          b->SetAngularVelocity(std::clamp(da / dt, -maxTurn, maxTurn));
          b->SetAwake(true);
        }
      }
      return;
    }
    if (moved) Teleport(rb, t);
  }

  // A kinematic body that follows its target's own velocity (Rigidbody2D::SetDrive).
  static void DriveStep(Rigidbody2D& rb, Vec3 p, Quat q, float dt) {
    b2Body* b = rb.m_Body;
    const b2Vec2 d = b2Vec2(p.x, p.y) - b->GetPosition();
    // Too far behind to catch up: jump. A value of 0 or less turns this off. The distance is
    // measured again below, so after a jump no shift is left.
    if (rb.m_DriveTeleport > 0 && d.Length() > rb.m_DriveTeleport) {
      b->SetTransform(b2Vec2(p.x, p.y), ZAngle(q));
      rb.m_SyncedBodyPosition = {p.x, p.y};
      rb.m_SyncedAngle = ZAngle(q);
    }
    // The distance left is closed by moving the body's place, not by adding to its velocity: what touches
    // the body sees the target's own velocity, however far behind the body happens to be.
    b2Vec2 shift = std::min(1.f, dt / rb.m_DriveCatchUp) * (b2Vec2(p.x, p.y) - b->GetPosition());
    // The shift closes the share dt / m_DriveCatchUp of the distance left: a step of 0.02 with a
    // catch-up of 0.1 closes a fifth. That share is limited to 1 so the body does not overshoot,
    // and the length is limited here so that a big gap does not become a jump.
    if (const float length = shift.Length(); length > kMaxDriveShiftPerStep)
      shift *= kMaxDriveShiftPerStep / length;
    if (shift.LengthSquared() > 0) b->SetTransform(b->GetPosition() + shift, b->GetAngle());
    b2Vec2 v = ToB2(rb.m_DriveVelocity);
    // A maximum of 0 or less leaves just the general limit per step.
    const float maxSpeed =
        rb.m_DriveMaxSpeed > 0 ? std::min(rb.m_DriveMaxSpeed, kMaxDrivePerStep / dt) : kMaxDrivePerStep / dt;
    const float speed = v.Length();
    if (speed > maxSpeed) v *= maxSpeed / speed;
    b->SetLinearVelocity(v);
    const float da = WrapAngle(ZAngle(q) - b->GetAngle());
    const float maxTurn = b2_maxRotation / dt;
    b->SetAngularVelocity(std::clamp(da / dt, -maxTurn, maxTurn));
    b->SetAwake(true);
  }

  // Places the body where the game put its object.
  static void Teleport(Rigidbody2D& rb, Transform& t) {
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    const float angle = ZAngle(q);
    b2Body* b = rb.m_Body;
    b->SetTransform(b2Vec2(p.x, p.y), angle);
    // A sleeping body put somewhere else would otherwise hang there. Its velocity is not touched
    // by the teleport.
    if (rb.m_Type == RigidbodyType2D::Dynamic) b->SetAwake(true);
    MarkSynced(rb, t, p, q, angle);
  }

  // Records the place from three sides. PrepareBody compares the local values for dynamic bodies
  // and the world values for the others to detect moves by the game; SyncBody compares the body's
  // place to see whether the step moved it. They must be written together, or the system's own
  // changes look like the game's.
  static void MarkSynced(Rigidbody2D& rb, const Transform& t, Vec3 p, Quat q, float angle) {
    rb.m_SyncedPosition = p;
    rb.m_SyncedRotation = q;
    rb.m_SyncedBodyPosition = {p.x, p.y};
    rb.m_SyncedAngle = angle;
    rb.m_SyncedLocalPosition = t.localPosition();
    rb.m_SyncedLocalRotation = t.localRotation();
  }

  // Borrows the body's velocity for one step: a target 0.3 away with dt 0.02 needs a speed of 15.
  // The old velocities are saved here and SyncBody puts them back after the step. If just a target
  // or just an angle is set, the other velocity goes on unchanged.
  static void MoveStep(Rigidbody2D& rb, float dt) {
    b2Body* b = rb.m_Body;
    rb.m_VelocityBeforeMove = FromB2(b->GetLinearVelocity());
    rb.m_AngularVelocityBeforeMove = b->GetAngularVelocity();
    rb.m_Moving = true;
    if (rb.m_HasMoveTarget) {
      b2Vec2 v = (1.f / dt) * (ToB2(rb.m_MoveTarget) - b->GetPosition());
      const float maxSpeed = kMaxDrivePerStep / dt;
      const float speed = v.Length();
      if (speed > maxSpeed) v *= maxSpeed / speed;
      b->SetLinearVelocity(v);
    }
    if (rb.m_HasMoveAngle) b->SetAngularVelocity(WrapAngle(rb.m_MoveAngle - b->GetAngle()) / dt);
    b->SetAwake(true);
    // A request lasts one step. If the speed limit cut it short, the rest of the way is not made
    // up later.
    rb.m_HasMoveTarget = rb.m_HasMoveAngle = false;
  }

  void PrepareCollider(Collider2D& c) {
    const int layer = c.gameObject().layer();
    if (layer != c.m_BuiltLayer) {
      c.m_BuiltLayer = layer;
      for (b2Fixture* f : c.m_Fixtures) f->Refilter();
    }
    Transform& t = c.transform();
    // Each world value is worked out once (they walk the object's parents), and a collider on a body reads
    // its place only when its shape is to be made again.
    const Vec3 s = t.lossyScale();
    bool resize = c.m_ShapeDirty || s.x != c.m_BuiltScale.x || s.y != c.m_BuiltScale.y;
    if (c.m_Rigidbody) {
      if (!resize && &c.m_Rigidbody->gameObject() != &c.gameObject())
        resize =
            !(t.localPosition() == c.m_BuiltLocalPosition) || !(t.localRotation() == c.m_BuiltLocalRotation);
      if (!resize) return;
    }
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    // An object placed or scaled at a value that is not a number keeps its shape and place as they were.
    if (!Finite(p) || !Finite(q) || !Finite(s)) return;
    if (!c.m_Rigidbody && (!(p == c.m_SyncedPosition) || !(q == c.m_SyncedRotation))) {
      c.m_Body->SetTransform(b2Vec2(p.x, p.y), ZAngle(q));
      c.m_SyncedPosition = p;
      c.m_SyncedRotation = q;
    }
    if (resize) Refresh(c);
  }

  // A world shift (a difference of two world points) in the values local to the transform's children.
  static Vec3 InverseShift(const Transform& t, Vec3 world) {
    Vec3 v = t.parent() ? InverseShift(*t.parent(), world) : world;
    v = t.localRotation().Inverse().Rotate(v);
    const Vec3 s = t.localScale();
    auto safe = [](float x) { return std::fabs(x) < 1e-12f ? 1e-12f : x; };
    return {v.x / safe(s.x), v.y / safe(s.y), v.z / safe(s.z)};
  }

  // Puts a body's object back where its last step left it after a drawing between steps.
  static void EndDrawShift(Rigidbody2D& rb) {
    if (!rb.m_DrawShifted) return;
    rb.m_DrawShifted = false;
    Transform& t = rb.transform();
    t.SetLocalPosition(rb.m_DrawLocalPosition);
    t.SetLocalRotation(rb.m_DrawLocalRotation);
  }

  static void SyncBody(Rigidbody2D& rb) {
    b2Body* b = rb.m_Body;
    // Stands before the early returns, so the velocity borrowed by MoveStep is given back for
    // every body type.
    if (rb.m_Moving) {
      rb.m_Moving = false;
      b->SetLinearVelocity(ToB2(rb.m_VelocityBeforeMove));
      b->SetAngularVelocity(rb.m_AngularVelocityBeforeMove);
    }
    // In these cases the object leads the body, and writing back would overwrite what the game
    // set.
    if (rb.m_Type == RigidbodyType2D::Static || rb.m_Driving || rb.m_HasDrive) return;
    const b2Vec2& bp = b->GetPosition();
    const float ba = b->GetAngle();
    // An exact comparison is intended: a body that did not move leaves its transform unwritten, so
    // no rounding creeps in.
    if (bp.x == rb.m_SyncedBodyPosition.x && bp.y == rb.m_SyncedBodyPosition.y && ba == rb.m_SyncedAngle)
      return;
    Transform& t = rb.transform();
    // Box2D knows no depth, so z comes from the last recorded position.
    t.SetPosition({bp.x, bp.y, rb.m_SyncedPosition.z});
    if (ba != rb.m_SyncedAngle) {
      // Turns the object about z by the body's turn, keeping any tilt it has about x and y.
      const float half = 0.5f * (ba - rb.m_SyncedAngle);
      // A turn by angle a about z is the quaternion (0, 0, sin(a/2), cos(a/2)), for 90 degrees (0,
      // 0, 0.707, 0.707). Multiplying from the left turns about the world's z axis, not the
      // object's own.
      Quat q = Quat{0, 0, std::sin(half), std::cos(half)} * rb.m_SyncedRotation;
      // The result is the starting point of the next turn, so without normalising, rounding errors
      // would build up step by step.
      const float n = 1.f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      rb.m_SyncedRotation = {q.x * n, q.y * n, q.z * n, q.w * n};
      t.SetRotation(rb.m_SyncedRotation);
    }
    rb.m_SyncedBodyPosition = {bp.x, bp.y};
    rb.m_SyncedAngle = ba;
    // Read back from the transform rather than computed, so that PrepareBody finds exactly equal
    // values and does not mistake this write for a move by the game.
    rb.m_SyncedLocalPosition = t.localPosition();
    rb.m_SyncedLocalRotation = t.localRotation();
    if (rb.m_Type == RigidbodyType2D::Kinematic) {
      rb.m_SyncedPosition = t.position();
      rb.m_SyncedRotation = t.rotation();
    }
  }

  // --- dispatch
  // The contact's world points, as Box2D works them out from its manifold and its two bodies' places. The
  // two sides of a touch ask for the same one in turn: it is worked out again only when the contact, a
  // body's place or a shape's size differs from the last asked for.
  struct WorldManifoldCache {
    const b2Contact* contact = nullptr;
    b2Transform xfA, xfB;
    float radiusA = 0, radiusB = 0;
    b2WorldManifold wm;
  };
  static bool Same(const b2Transform& a, const b2Transform& b) {
    return a.p.x == b.p.x && a.p.y == b.p.y && a.q.s == b.q.s && a.q.c == b.q.c;
  }
  // Whether the last world manifold worked out is the contact's as it is now.
  bool ManifoldCurrent(const b2Contact* contact) const {
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    const WorldManifoldCache& c = manifoldCache;
    return c.contact == contact && Same(c.xfA, fa->GetBody()->GetTransform()) &&
           Same(c.xfB, fb->GetBody()->GetTransform()) && c.radiusA == fa->GetShape()->m_radius &&
           c.radiusB == fb->GetShape()->m_radius;
  }
  const b2WorldManifold& WorldManifoldOf(b2Contact* contact) const {
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    const b2Transform& xfA = fa->GetBody()->GetTransform();
    const b2Transform& xfB = fb->GetBody()->GetTransform();
    const float ra = fa->GetShape()->m_radius, rb = fb->GetShape()->m_radius;
    WorldManifoldCache& c = manifoldCache;
    if (c.contact != contact || !Same(c.xfA, xfA) || !Same(c.xfB, xfB) || c.radiusA != ra ||
        c.radiusB != rb) {
      contact->GetWorldManifold(&c.wm);
      c.contact = contact;
      c.xfA = xfA;
      c.xfB = xfB;
      c.radiusA = ra;
      c.radiusB = rb;
    }
    return c.wm;
  }

  void FillContacts(const Pair& p, const Collider2D* ours, Collision2D& out) const {
    auto add = [&](b2Contact* contact) {
      const b2Manifold* m = contact->GetManifold();
      if (m->pointCount == 0) return;
      const b2WorldManifold& wm = WorldManifoldOf(contact);
      // The world normal points from fixture A to fixture B; ours gets the one pointing at ours.
      const bool oursIsA = ColliderOf(contact->GetFixtureA()) == ours;
      const Vec2 n = oursIsA ? -FromB2(wm.normal) : FromB2(wm.normal);
      for (int i = 0; i < m->pointCount && out.contactCount < Collision2D::kMaxContacts; ++i) {
        ContactPoint2D& cp = out.contacts[static_cast<std::size_t>(out.contactCount++)];
        cp.point = FromB2(wm.points[i]);
        cp.normal = n;
        cp.separation = wm.separations[i];
        cp.normalImpulse = m->points[i].normalImpulse;
        if (cp.normalImpulse == 0 && contact == p.contact) cp.normalImpulse = p.impulse[i];
        cp.tangentImpulse = m->points[i].tangentImpulse;
      }
    };
    if (p.count <= 0) return;
    if (p.contact) {
      add(p.contact);
      return;
    }
    // Several fixtures: walk the contacts of a moving body among the two.
    b2Body* body = p.a->m_Rigidbody ? p.a->m_Body : p.b->m_Body;
    if (!body) return;
    for (b2ContactEdge* e = body->GetContactList(); e && out.contactCount < Collision2D::kMaxContacts;
         e = e->next) {
      b2Contact* contact = e->contact;
      if (!contact->IsTouching()) continue;
      const Collider2D* ca = ColliderOf(contact->GetFixtureA());
      const Collider2D* cb = ColliderOf(contact->GetFixtureB());
      if ((ca == p.a && cb == p.b) || (ca == p.b && cb == p.a)) add(contact);
    }
  }

  static Vec2 VelocityOf(const Collider2D* c) {
    // A body made for a collider without a rigidbody is static, so its velocity is zero.
    return c->m_Rigidbody && c->m_Body ? FromB2(c->m_Body->GetLinearVelocity()) : Vec2{};
  }

  // Calls fn on every enabled behaviour of the collider's object (and of its body's object), the physics
  // components themselves left out. After each hook keep() tells whether the touch is still to be reported:
  // hooks may switch the objects off.
  template <typename Fn, typename Keep>
  void Deliver(Collider2D& ours, Behaviour::Hook hook, Fn&& fn, Keep&& keep) {
    DeliverTo(ours, ReceiversOf(ours), hook, fn, keep);
  }
  // `cached` is ReceiversOf(ours) as it is now.
  template <typename Fn, typename Keep>
  void DeliverTo(Collider2D& ours, const Receivers* cached, Behaviour::Hook hook, Fn& fn, Keep& keep) {
    if (!cached || cached->count > Receivers::kKept) {
      DeliverFrom(ours, ours.m_Rigidbody, 0, 0, hook, fn, keep);
      structure = Engine::StructureChanges();
      return;
    }
    if (!(cached->hooks & hook)) return;
    if (cached->count == 1) {
      // One behaviour (the common case): nothing to keep from after its hook, unless it added components.
      Behaviour* b = cached->behaviour[0];
      if (!b->DeclaresHook(hook) || b->IsDestroying() || !b->isActiveAndEnabled()) return;
      const std::uint16_t where = cached->where[0];
      Rigidbody2D* body = cached->body;
      fn(*b);
      if (Engine::StructureChanges() != structure) {
        structure = Engine::StructureChanges();
        if ((where & Receivers::kEndsWalk) || !keep()) return;
        DeliverFrom(ours, body, where >> 15 & 1u, (where & Receivers::kComponent) + 1u, hook, fn, keep);
        structure = Engine::StructureChanges();
      }
      return;
    }
    // A copy: a hook may enable colliders (the list of them grows) or disable ours.
    const Receivers r = *cached;
    for (std::size_t n = 0; n < r.count; ++n) {
      Behaviour* b = r.behaviour[n];
      if (!b->DeclaresHook(hook) || b->IsDestroying() || !b->isActiveAndEnabled()) continue;
      fn(*b);
      if (Engine::StructureChanges() != structure) {
        // A hook added components (or took some away): the objects' components are walked on from here, as
        // they are now.
        structure = Engine::StructureChanges();
        if ((r.where[n] & Receivers::kEndsWalk) || !keep()) return;
        DeliverFrom(ours, r.body, r.where[n] >> 15 & 1u, (r.where[n] & Receivers::kComponent) + 1u, hook, fn,
                    keep);
        structure = Engine::StructureChanges();
        return;
      }
      if (n + 1 == r.count || !keep()) return;
    }
  }

  // The objects that take the collider's hooks: its own and its body's when that is another one.
  static void ReceiverObjects(const Collider2D& ours, const Rigidbody2D* rb, GameObject* (&out)[2]) {
    out[0] = &ours.gameObject();
    out[1] = rb && &rb->gameObject() != out[0] ? &rb->gameObject() : nullptr;
  }

  // The walk over the receivers' components, from component `first` of receiver `from` on.
  template <typename Fn, typename Keep>
  static void DeliverFrom(Collider2D& ours, Rigidbody2D* rb, std::size_t from, std::size_t first,
                          Behaviour::Hook hook, Fn& fn, Keep& keep) {
    GameObject* receivers[2];
    ReceiverObjects(ours, rb, receivers);
    for (std::size_t r = from; r < 2; ++r) {
      GameObject* o = receivers[r];
      if (!o) continue;
      const auto& comps = o->components();
      for (std::size_t k = r == from ? first : 0; k < comps.size(); ++k) {
        Component* comp = comps[k].get();
        if (comp == &ours || comp == rb || comp->IsDestroying()) continue;
        Behaviour* b = comp->AsBehaviour();
        // A behaviour whose class leaves the hook as it is gets no call (it would do nothing).
        if (!b || !b->DeclaresHook(hook) || !b->isActiveAndEnabled()) continue;
        // After the very last receiver nothing is left to keep from: the check is skipped.
        const bool last = k + 1 == comps.size() && (o == receivers[1] || !receivers[1]);
        fn(*b);
        if (last || !keep()) return;
      }
    }
  }

  // The behaviours that declare a contact or trigger hook on the collider's receivers, in the order they get
  // them, made again when components were added or removed anywhere (or the collider is on another body):
  // a touch whose colliders have none costs no walk over components, and one whose have some walks only them.
  // nullptr for a collider this system does not hold.
  const Receivers* ReceiversOf(const Collider2D& c) {
    if (c.m_Index >= colliders.size() || colliders[c.m_Index] != &c) return nullptr;
    Receivers& r = receivers[c.m_Index];
    if (r.built == structure && r.body == c.m_Rigidbody) return &r;
    FindReceivers(c, r);
    return &r;
  }
  [[gnu::noinline]] void FindReceivers(const Collider2D& c, Receivers& r) const {
    r.built = structure;
    r.body = c.m_Rigidbody;
    r.count = 0;
    r.hooks = 0;
    GameObject* objects[2];
    ReceiverObjects(c, c.m_Rigidbody, objects);
    const std::size_t lastObject = objects[1] ? 1 : 0;
    for (std::size_t i = 0; i <= lastObject; ++i) {
      const auto& comps = objects[i]->components();
      for (std::size_t k = 0; k < comps.size(); ++k) {
        Component* comp = comps[k].get();
        if (comp == &c || comp == c.m_Rigidbody) continue;
        Behaviour* b = comp->AsBehaviour();
        if (!b) continue;
        std::uint16_t hooks = 0;
        for (Behaviour::Hook h : kContactHooks)
          if (b->DeclaresHook(h)) hooks = static_cast<std::uint16_t>(hooks | h);
        if (hooks == 0) continue;
        r.hooks = static_cast<std::uint16_t>(r.hooks | hooks);
        // More than are kept, or a component index past what a place holds: the components are walked.
        if (r.count >= Receivers::kKept || k > Receivers::kComponent) {
          r.count = Receivers::kKept + 1;
          continue;
        }
        r.behaviour[r.count] = b;
        r.where[r.count] = static_cast<std::uint16_t>(
            i << 15 | (i == lastObject && k + 1 == comps.size() ? Receivers::kEndsWalk : 0u) | k);
        ++r.count;
      }
    }
  }

  // Whether a behaviour of the receivers (ReceiversOf) may take the hook.
  static bool Wants(const Receivers* r, Behaviour::Hook hook) {
    return !r || r->count > Receivers::kKept || (r->hooks & hook) != 0;
  }
  template <typename Fn, typename Keep>
  void DeliverStay(Collider2D& ours, const Receivers* r, Fn&& fn, Keep&& keep) {
    DeliverTo(ours, r, Behaviour::kCollisionStayHook, fn, keep);
  }

  // Looks the handles up again after each hook instead of keeping pointers, as the hook may have
  // destroyed either side.
  static bool BothLive(ObjectHandle a, ObjectHandle b) {
    return Live(static_cast<Collider2D*>(Object::Lookup(a))) &&
           Live(static_cast<Collider2D*>(Object::Lookup(b)));
  }
  // For exits the other collider just has to exist: being switched off is often the very reason
  // for the exit.
  static bool OursLive(ObjectHandle ours, ObjectHandle other) {
    return Live(static_cast<Collider2D*>(Object::Lookup(ours))) && Object::Lookup(other) != nullptr;
  }

  // The collision as `ours` sees it: the other collider, its body and the speed between them.
  static void SetSides(Collider2D& ours, Collider2D& other, Vec2 relativeVelocity, Collision2D& col) {
    col.gameObject = &other.gameObject();
    col.collider = &other;
    col.otherCollider = &ours;
    col.rigidbody = other.m_Rigidbody;
    col.otherRigidbody = ours.m_Rigidbody;
    col.relativeVelocity = relativeVelocity;
  }

  void BuildCollision(std::size_t pairIndex, Collider2D& ours, Collider2D& other, Vec2 relativeVelocity,
                      Collision2D& col) {
    SetSides(ours, other, relativeVelocity, col);
    if (pairIndex != kNone) FillContacts(pairs[pairIndex], &ours, col);
  }

  // kind: 0 enter, 2 exit (stays go through Stay).
  void Collide(std::size_t pairIndex, Collider2D& ours, Collider2D& other, Vec2 relativeVelocity, int kind) {
    // Built when the first receiver is found: objects with no behaviour of their own cost nothing.
    Collision2D col;
    bool built = false;
    auto collision = [&]() -> const Collision2D& {
      if (!built) {
        built = true;
        BuildCollision(pairIndex, ours, other, relativeVelocity, col);
      }
      return col;
    };
    const ObjectHandle ho = ours.Handle(), hx = other.Handle();
    if (kind == 0) {
      Deliver(
          ours, Behaviour::kCollisionEnterHook, [&](Behaviour& b) { b.OnCollisionEnter2D(collision()); },
          [ho, hx] { return BothLive(ho, hx); });
    } else {
      Deliver(
          ours, Behaviour::kCollisionExitHook, [&](Behaviour& b) { b.OnCollisionExit2D(collision()); },
          [ho, hx] { return OursLive(ho, hx); });
    }
  }

  // The stay hooks of a touch that goes on, to a's side then b's. A side none of whose behaviours has a stay
  // hook is passed over (most touches of walls and floors). b's collision is a's seen from the other side
  // (the same points, the normal turned round) unless a's hooks changed the touch or moved a body meanwhile.
  void Stay(std::size_t i, Collider2D& a, Collider2D& b) {
    Collision2D col;
    bool built = false;
    const b2Contact* builtContact = nullptr;
    int builtCount = 0;
    const ObjectHandle ha = a.Handle(), hb = b.Handle();
    const Receivers* ra = ReceiversOf(a);
    if (Wants(ra, Behaviour::kCollisionStayHook)) {
      const Vec2 relativeVelocity = VelocityOf(&b) - VelocityOf(&a);
      DeliverStay(
          a, ra,
          [&](Behaviour& x) {
            if (!built) {
              built = true;
              BuildCollision(i, a, b, relativeVelocity, col);
              builtContact = pairs[i].contact;
              builtCount = pairs[i].count;
            }
            x.OnCollisionStay2D(col);
          },
          [ha, hb] { return BothLive(ha, hb); });
    }
    if (pairs[i].count <= 0 || !Live(&a) || !Live(&b)) return;
    const Receivers* rb = ReceiversOf(b);
    if (!Wants(rb, Behaviour::kCollisionStayHook)) return;
    const Vec2 relativeVelocity = VelocityOf(&a) - VelocityOf(&b);
    bool builtB = false;
    DeliverStay(
        b, rb,
        [&](Behaviour& x) {
          if (!builtB) {
            builtB = true;
            const Pair& p = pairs[i];
            if (built && builtContact && p.contact == builtContact && p.count == builtCount &&
                ManifoldCurrent(builtContact)) {
              SetSides(b, a, relativeVelocity, col);
              for (int k = 0; k < col.contactCount; ++k) {
                ContactPoint2D& cp = col.contacts[static_cast<std::size_t>(k)];
                cp.normal = -cp.normal;
              }
            } else {
              if (built) col = Collision2D{};
              BuildCollision(i, b, a, relativeVelocity, col);
            }
          }
          x.OnCollisionStay2D(col);
        },
        [hb, ha] { return BothLive(hb, ha); });
  }

  void Trigger(Collider2D& ours, Collider2D& other, bool enter) {
    const ObjectHandle ho = ours.Handle(), hx = other.Handle();
    if (enter) {
      Deliver(
          ours, Behaviour::kTriggerEnterHook, [&](Behaviour& b) { b.OnTriggerEnter2D(other); },
          [ho, hx] { return BothLive(ho, hx); });
    } else {
      Deliver(
          ours, Behaviour::kTriggerExitHook, [&](Behaviour& b) { b.OnTriggerExit2D(other); },
          [ho, hx] { return OursLive(ho, hx); });
    }
  }

  // Tells both sides about one event, a first. The second side is checked again, because the first
  // side's hooks may have switched off or destroyed either collider.
  void DispatchEvent(const Event& e) {
    auto* a = static_cast<Collider2D*>(Object::Lookup(e.ha));
    auto* b = static_cast<Collider2D*>(Object::Lookup(e.hb));
    // Each hook needs both colliders, so nothing is reported once one of them no longer exists.
    if (!a || !b) return;
    if (e.enter) {
      if (!Live(a) || !Live(b)) return;
      if (e.trigger) {
        Trigger(*a, *b, true);
        if (Live(a) && Live(b)) Trigger(*b, *a, true);
      } else {
        // Other minus ours: a ball `a` falling at (0, -5) onto a resting floor gets (0, 5), and
        // the floor gets (0, -5).
        Collide(e.pair, *a, *b, e.velocityB - e.velocityA, 0);
        if (Live(a) && Live(b)) Collide(e.pair, *b, *a, e.velocityA - e.velocityB, 0);
      }
      return;
    }
    // Exit: to each side that is still in play.
    if (e.trigger) {
      if (Live(a)) Trigger(*a, *b, false);
      if (Live(b) && Object::Lookup(e.ha)) Trigger(*b, *a, false);
    } else {
      if (Live(a)) Collide(kNone, *a, *b, VelocityOf(b) - VelocityOf(a), 2);
      if (Live(b) && Object::Lookup(e.ha)) Collide(kNone, *b, *a, VelocityOf(a) - VelocityOf(b), 2);
    }
  }

  void DispatchQueued() {
    // Hooks may end more touches (deactivating, destroying): those exits are appended and run here too.
    for (std::size_t i = 0; i < events.size(); ++i) {
      // A copy, because a hook may append an event and make the vector move its elements.
      const Event e = events[i];
      DispatchEvent(e);
    }
    events.clear();
  }

  void Dispatch() {
    // The contacts' manifolds are new after the step.
    manifoldCache.contact = nullptr;
    structure = Engine::StructureChanges();
    DispatchQueued();
    const std::size_t n = pairs.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (pairs[i].count <= 0 || pairs[i].fresh || pairs[i].trigger) continue;
      Collider2D* a = pairs[i].a;
      Collider2D* b = pairs[i].b;
      if (!Live(a) || !Live(b)) continue;
      Stay(i, *a, *b);
    }
    DispatchQueued();
    // The new pairs are no longer new.
    for (std::size_t i = freshStart; i < pairs.size(); ++i) pairs[i].fresh = false;
    // Ended pairs are passed over where they are, and taken out once they are a fifth of the pairs (or the
    // list would outgrow its room): taking them out moves the later pairs (keeping their order) and makes
    // the index again.
    if (endedPairs > 0 && (5 * endedPairs >= pairs.size() || pairs.size() + 64 > pairs.capacity())) {
      std::size_t w = 0;
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].count <= 0) continue;
        if (w != i) pairs[w] = pairs[i];
        ++w;
      }
      pairs.resize(w);
      endedPairs = 0;
      RebuildPairIndex();
    }
    freshStart = pairs.size();
    std::fill(std::begin(freshContacts), std::end(freshContacts), 0ull);
  }

  PhysicsSystem& system;
  b2World world;
  std::vector<Rigidbody2D*> bodies;    // rigidbodies with a body in the world
  std::vector<Collider2D*> colliders;  // enabled colliders
  std::vector<Receivers> receivers;    // of each enabled collider, at its place in `colliders`
  std::uint64_t structure = 0;         // the engine's structure count, as last read in the dispatch
  std::vector<Rigidbody2D*> pendingBodies;
  std::vector<Collider2D*> pendingColliders;
  std::vector<Pair> pairs;
  std::vector<std::uint32_t> pairIndex;  // see FindPair
  std::size_t indexedPairs = 0;
  std::size_t endedPairs = 0;  // pairs in `pairs` whose touch ended (count 0), not yet taken out
  std::uint64_t freshContacts[kFreshWords] = {};  // see FreshBit
  std::vector<Event> events;
  std::vector<ShapeSlot> shapes;
  mutable WorldManifoldCache manifoldCache;  // see WorldManifoldOf
  std::uint32_t masks[kLayerCount];
  std::size_t freshStart = 0;  // pairs from here on began since the last dispatch
  std::size_t ownBodies = 0;   // static bodies of colliders without a rigidbody
  std::uint32_t nextSerial = 1;
};

// ---------------------------------------------------------------- PhysicsSystem

PhysicsSystem::PhysicsSystem() : m(std::make_unique<Impl>(*this)) {
  m_Previous = g_Current;
  g_Current = this;
  m_PreviousQuery = ColliderQuery::Get();
  ColliderQuery::Set(this);
  // Components enabled before the system existed join now.
  if (Engine* e = Engine::Current()) {
    for (const auto& o : e->Objects()) {
      if (o->IsDestroying()) continue;
      for (const auto& c : o->components()) {
        if (!c->IsDestroying()) {
          // A component that already has a system stays with it. Registering just queues it; the
          // Box2D objects are made at the first flush or step.
          if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->isActiveAndEnabled() && !rb->m_System)
            Register(*rb);
          else if (auto* col = dynamic_cast<Collider2D*>(c.get());
                   col && col->isActiveAndEnabled() && !col->m_System)
            Register(*col);
        }
      }
    }
  }
}

PhysicsSystem::~PhysicsSystem() {
  // Components outliving the system forget it (the world goes with it).
  for (Rigidbody2D* rb : m->bodies) {
    // Must happen before m.reset(), which frees the bodies and fixtures these pointers lead to.
    rb->m_Body = nullptr;
    rb->m_System = nullptr;
    rb->m_Index = UINT32_MAX;
  }
  // A queued rigidbody has no body yet and so is missing from `bodies`. Queued colliders need no
  // loop of their own, since Register enters them in `colliders` too.
  for (Rigidbody2D* rb : m->pendingBodies) {
    rb->m_System = nullptr;
    rb->m_Pending = false;
  }
  for (Collider2D* c : m->colliders) {
    c->m_Fixtures.clear();
    c->m_Body = nullptr;
    c->m_Rigidbody = nullptr;
    c->m_System = nullptr;
    c->m_Index = UINT32_MAX;
    c->m_Pending = false;
  }
  m.reset();
  // Restored only if this system is still the current one; one constructed later keeps its place.
  if (ColliderQuery::Get() == this) ColliderQuery::Set(m_PreviousQuery);
  if (g_Current == this) g_Current = m_Previous;
}

PhysicsSystem* PhysicsSystem::Current() { return g_Current; }

void PhysicsSystem::PhysicsStep(float dt) {
  if (dt <= 0) return;
  Impl& s = *m;
  s.FlushPending();
  // A body's place before the step is taken once it is prepared: the colliders' preparation after it never
  // moves a body (a resized shape keeps its body where it is).
  for (Rigidbody2D* rb : s.bodies) {
    s.PrepareBody(*rb, dt);
    if (rb->m_Body && rb->m_Type == RigidbodyType2D::Dynamic) {
      rb->m_StepStartPosition = FromB2(rb->m_Body->GetPosition());
      rb->m_StepStartAngle = rb->m_Body->GetAngle();
    }
  }
  for (std::size_t i = 0; i < s.colliders.size(); ++i) {
    Collider2D& c = *s.colliders[i];
    if (c.m_Body) s.PrepareCollider(c);
  }
  s.world.Step(dt, 8, 3);
  ++m_Steps;
  for (Rigidbody2D* rb : s.bodies) {
    if (rb->m_Body && rb->m_Type == RigidbodyType2D::Dynamic) {
      rb->m_StepEndPosition = FromB2(rb->m_Body->GetPosition());
      rb->m_StepEndAngle = rb->m_Body->GetAngle();
      rb->m_Stepped = true;
    }
    Impl::SyncBody(*rb);
  }
  s.Dispatch();
}

void PhysicsSystem::BeforeDraw(double stepFraction) {
  const float f = static_cast<float>(std::clamp(stepFraction, 0.0, 1.0));
  for (Rigidbody2D* rb : m->bodies) {
    b2Body* b = rb->m_Body;
    if (!b || !rb->m_Stepped || rb->m_Type != RigidbodyType2D::Dynamic || rb->m_Driving || rb->m_HasDrive)
      continue;
    // Only a body still where its last step left it, with its object where the physics put it (the game
    // has placed neither since).
    const b2Vec2& bp = b->GetPosition();
    if (bp.x != rb->m_StepEndPosition.x || bp.y != rb->m_StepEndPosition.y ||
        b->GetAngle() != rb->m_StepEndAngle)
      continue;
    Transform& t = rb->transform();
    if (!(t.localPosition() == rb->m_SyncedLocalPosition) ||
        !(t.localRotation() == rb->m_SyncedLocalRotation))
      continue;
    // The fraction left in the clock is time past the last step: the drawing runs one step behind, between
    // the places before and after that step.
    const Vec2 back = (rb->m_StepStartPosition - rb->m_StepEndPosition) * (1.f - f);
    const float turnBack = (rb->m_StepStartAngle - rb->m_StepEndAngle) * (1.f - f);
    if (back.x == 0 && back.y == 0 && turnBack == 0) continue;
    rb->m_DrawLocalPosition = t.localPosition();
    rb->m_DrawLocalRotation = t.localRotation();
    rb->m_DrawShifted = true;
    // The world shift in the object's own values: through its parents' turns and scales (their places do
    // not count for a shift), without working out its world place.
    const Transform* parent = t.parent();
    const Vec3 shift = parent ? Impl::InverseShift(*parent, {back.x, back.y, 0}) : Vec3{back.x, back.y, 0};
    t.SetLocalPosition(t.localPosition() + shift);
    if (turnBack != 0) {
      const float half = 0.5f * turnBack;
      const Quat turn{0, 0, std::sin(half), std::cos(half)};
      // A turn about z is the same turn in the parents' frame when they turn about z only.
      const Quat parentRotation = parent ? parent->rotation() : Quat{};
      if (parentRotation.x == 0 && parentRotation.y == 0)
        t.SetLocalRotation(turn * t.localRotation());
      else
        t.SetLocalRotation(parentRotation.Inverse() * (turn * (parentRotation * t.localRotation())));
    }
  }
}

void PhysicsSystem::AfterDraw() {
  for (Rigidbody2D* rb : m->bodies) Impl::EndDrawShift(*rb);
}

Vec2 PhysicsSystem::gravity() const { return FromB2(m->world.GetGravity()); }
void PhysicsSystem::SetGravity(Vec2 gravity) { m->world.SetGravity(ToB2(gravity)); }
// Build copies the threshold into each fixture, so a change affects fixtures built from then on.
void PhysicsSystem::SetBounceThreshold(float speed) { m_BounceThreshold = std::max(0.f, speed); }

void PhysicsSystem::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
    Debug::LogError(
        Format("IgnoreLayerCollision({0}, {1}) was refused: layers are numbered 0 to 31", layerA, layerB));
    return;
  }
  const std::uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
  if (ignore) {
    // Both sides are written because ShouldCollide reads just one of them: ignoring 3 and 5 clears
    // bit 5 of masks[3] and bit 3 of masks[5].
    m->masks[layerA] &= ~bitB;
    m->masks[layerB] &= ~bitA;
  } else {
    m->masks[layerA] |= bitB;
    m->masks[layerB] |= bitA;
  }
  // Touches between those layers are checked again at the next step.
  for (Collider2D* c : m->colliders)
    if (c->m_BuiltLayer == layerA || c->m_BuiltLayer == layerB)
      for (b2Fixture* f : c->m_Fixtures) f->Refilter();
}

bool PhysicsSystem::GetIgnoreLayerCollision(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
  return (m->masks[layerA] & (1u << layerB)) == 0;
}

std::uint32_t PhysicsSystem::GetLayerCollisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? m->masks[layer] : 0u;
}

Collider2D* PhysicsSystem::OverlapPointCollider(Vec2 worldPoint, int layerMask) {
  // Brings in colliders that were added or resized since the last step. Transforms moved since
  // then are not carried over; the query still finds those bodies at their old place.
  Flush();
  struct Query final : b2QueryCallback {
    b2Vec2 point;
    std::uint32_t mask;
    Collider2D* best = nullptr;
    float bestZ = 0;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      // Returning true goes on with the query. The mask is checked against the object's current
      // layer, which may be newer than m_BuiltLayer.
      if (!Live(c) || (mask & (1u << (c->gameObject().layer() & 31))) == 0) return true;
      // The world query compares bounding boxes only, so the shape itself has to be tested. Edges
      // enclose no area and are not found this way.
      if (!f->TestPoint(point)) return true;
      const float z = c->transform().position().z;
      // The lowest z wins; at equal z it is the collider registered last.
      if (!best || z < bestZ || (z == bestZ && c->m_Serial > best->m_Serial)) {
        best = c;
        bestZ = z;
      }
      return true;
    }
  } q;
  q.point = ToB2(worldPoint);
  q.mask = static_cast<std::uint32_t>(layerMask);
  b2AABB box;
  box.lowerBound = q.point - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = q.point + b2Vec2(1e-4f, 1e-4f);
  m->world.QueryAABB(&q, box);
  return q.best;
}

GameObject* PhysicsSystem::OverlapPoint(Vec2 worldPoint, int layerMask) {
  Collider2D* c = OverlapPointCollider(worldPoint, layerMask);
  return c ? &c->gameObject() : nullptr;
}

// Includes the static bodies made for colliders without a rigidbody.
std::size_t PhysicsSystem::BodyCount() const { return static_cast<std::size_t>(m->world.GetBodyCount()); }
std::size_t PhysicsSystem::ColliderCount() const { return m->colliders.size(); }
std::size_t PhysicsSystem::TouchingPairCount() const {
  return static_cast<std::size_t>(
      std::count_if(m->pairs.begin(), m->pairs.end(), [](const Impl::Pair& p) { return p.count > 0; }));
}

void PhysicsSystem::Register(Rigidbody2D& body) {
  body.m_System = this;
  if (body.m_Pending || body.m_Body) return;
  body.m_Pending = true;
  m->pendingBodies.push_back(&body);
}

void PhysicsSystem::Unregister(Rigidbody2D& body) {
  // The pending list holds plain pointers, so a component that is leaving has to be taken out of
  // it.
  if (body.m_Pending) {
    std::erase(m->pendingBodies, &body);
    body.m_Pending = false;
  }
  // Its colliders are marked pending and at the next flush become static, attach to a rigidbody
  // farther up, or wait.
  m->DestroyBody(body);
  body.m_System = nullptr;
}

void PhysicsSystem::Register(Collider2D& collider) {
  collider.m_System = this;
  if (collider.m_Index == UINT32_MAX) {
    collider.m_Index = static_cast<std::uint32_t>(m->colliders.size());
    collider.m_Serial = m->nextSerial++;
    m->colliders.push_back(&collider);
    m->receivers.emplace_back();
  }
  m->MarkPending(collider);
}

void PhysicsSystem::Unregister(Collider2D& collider) {
  if (collider.m_Pending) {
    std::erase(m->pendingColliders, &collider);
    collider.m_Pending = false;
  }
  m->Detach(collider);
  if (collider.m_Index != UINT32_MAX) {
    Collider2D* last = m->colliders.back();
    m->colliders[collider.m_Index] = last;
    m->receivers[collider.m_Index] = m->receivers.back();
    last->m_Index = collider.m_Index;
    m->colliders.pop_back();
    m->receivers.pop_back();
    collider.m_Index = UINT32_MAX;
  }
  collider.m_System = nullptr;
}

void PhysicsSystem::Flush() {
  // Inside the step Box2D allows no bodies or fixtures to be created or destroyed, so a call from
  // there leaves the work pending.
  if (m->world.IsLocked()) return;
  m->FlushPending();
  for (Collider2D* c : m->colliders)
    if (c->m_Body && c->m_ShapeDirty) m->Refresh(*c);
}

void PhysicsSystem::ApplyMaterial(Collider2D& c) {
  // Nothing is lost: Build reads the same fields once the collider gets its body.
  if (!c.m_Body) return;
  for (b2Fixture* f : c.m_Fixtures) {
    f->SetFriction(c.m_Friction);
    f->SetRestitution(c.m_Bounciness);
    f->SetDensity(c.m_IsTrigger ? 0.f : c.m_Density);
  }
  // Touches going on take the new values too.
  for (b2ContactEdge* e = c.m_Body->GetContactList(); e; e = e->next) {
    b2Contact* contact = e->contact;
    if (ColliderOf(contact->GetFixtureA()) == &c || ColliderOf(contact->GetFixtureB()) == &c) {
      contact->ResetFriction();
      contact->ResetRestitution();
    }
  }
  // SetDensity alone does not change the body's mass.
  if (c.m_Rigidbody) c.m_Rigidbody->ApplyMass();
}

// ---------------------------------------------------------------- Collision2D

const ContactPoint2D& Collision2D::GetContact(int i) const {
  // Static, so the reference stays valid after the call.
  static const ContactPoint2D kNoContact{};
  if (i < 0 || i >= contactCount) {
    Debug::LogError(
        Format("Collision2D::GetContact({0}) is out of range: the collision has {1} contacts; check "
               "contactCount first",
               i, contactCount));
    return kNoContact;
  }
  return contacts[static_cast<std::size_t>(i)];
}

Transform* Collision2D::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

}  // namespace juggle
