// What the engine's physics layer costs on top of Box2D itself.
//
// The same world is stepped twice, side by side: bouncing balls (40 unless asked) in a box of four static
// walls with three kinematic paddles sweeping through it. Once through the engine (engine frames of one
// physics step each, the paddles moved by their transforms, contact hooks to a behaviour on every ball,
// transforms synced), once through raw Box2D with the same bodies made in the same order, the same inputs
// and a contact listener that only counts. The two runs are the same world step for step: the bench checks
// that every ball ends in the same place and says so. Prints the time of each, the allocations per step of
// the layer after warm-up, and as the last line the ratio. The box grows with the number of balls, so that
// they stay as crowded.
//
//   build/bench/physics_overhead [steps] [balls]
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/collision2d.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody2d.h"
#include "support/alloc_counter.h"

namespace {

using namespace juggle;
using Clock = std::chrono::steady_clock;

int g_Balls = 40;
constexpr int kPaddles = 3;
constexpr float kRadius = 0.3f;
constexpr float kBounciness = 0.8f;
constexpr float kWall = 1.f;
constexpr float kStep = 1.f / 60.f;
// Balls live under a scaled root, as in the game; powers of two, so that a world place set through the
// root's scale comes back exactly and both worlds start from the same floats.
constexpr float kUiScale = 1.f / 512.f;
constexpr float kBallScale = 16384.f;

// The box of 40 balls is 16 x 10; more balls get a larger box of the same crowding.
float Spread() { return std::sqrt(static_cast<float>(g_Balls) / 40.f); }
float HalfWidth() { return 8.f * Spread(); }
float HalfHeight() { return 5.f * Spread(); }

struct BallStart {
  float x, y, vx, vy;
};

std::vector<BallStart> Starts() {
  std::vector<BallStart> s;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const int columns = std::max(10, static_cast<int>(std::ceil(std::sqrt(g_Balls * 2.5))));
  for (int i = 0; i < g_Balls; ++i) {
    const float x = -HalfWidth() + 1.5f + static_cast<float>(i % columns) * 1.45f;
    const float y = -HalfHeight() + 4.f + static_cast<float>(i / columns) * 1.3f;
    s.push_back({x, y, (next() - 0.5f) * 8.f, (next() - 0.5f) * 8.f});
  }
  return s;
}

// The paddles are bars that spin near the floor and swing sideways, so that the balls never come to rest.
// Both worlds ask for the pose after a whole number of steps.
struct Pose {
  Vec2 p;
  float angle;  // radians
};
Pose PaddleTarget(int i, long step) {
  const double t = static_cast<double>(step) * kStep;
  const double x = Spread() * (-4.5 + 4.5 * i) + std::sin(0.7 * t + i);
  return {{static_cast<float>(x), -HalfHeight() + 1.4f},
          static_cast<float>(std::fmod((2.5 + 0.5 * i) * t, 6.283185307179586))};
}
// The angle the layer reads back from the paddle's rotation.
float LayerAngle(float radians) {
  const Vec3 x = Quat::AngleZ(radians * kRad2Deg).Rotate({1, 0, 0});
  return std::atan2(x.y, x.x);
}
float WrapAngle(float a) {
  constexpr float kPi = 3.14159265358979f;
  a = std::fmod(a + kPi, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a - kPi;
}

struct WallSpec {
  float x, y, w, h;
};
std::vector<WallSpec> Walls() {
  const float hw = HalfWidth(), hh = HalfHeight();
  return {{0, -hh - kWall / 2, 2 * hw + 2 * kWall, kWall},
          {0, hh + kWall / 2, 2 * hw + 2 * kWall, kWall},
          {-hw - kWall / 2, 0, kWall, 2 * hh},
          {hw + kWall / 2, 0, kWall, 2 * hh}};
}

// ---------------------------------------------------------------- through the engine

struct BallHooks final : Behaviour {
  long enters = 0, stays = 0, exits = 0;
  float sum = 0;  // keeps the reads from being optimised away
  Rigidbody2D* body = nullptr;
  void Awake() override { body = GetComponent<Rigidbody2D>(); }
  void OnCollisionEnter2D(const Collision2D& c) override {
    ++enters;
    // What the ball does on a touch: the other's tag, its own velocity, the first contact.
    if (c.gameObject->CompareTag("Detection")) sum += 1;
    const Vec2 v = body->velocity();
    if (c.contactCount > 0) sum += v.y * c.contacts[0].normal.y;
  }
  void OnCollisionStay2D(const Collision2D& c) override {
    ++stays;
    if (c.gameObject->CompareTag("Detection")) sum += body->velocity().x * 1e-3f;
  }
  void OnCollisionExit2D(const Collision2D&) override { ++exits; }
};

struct PaddleMover final : Behaviour {
  int index = 0;
  long steps = 0;
  void FixedUpdate() override {
    const Pose p = PaddleTarget(index, ++steps);
    transform().SetPosition({p.p.x, p.p.y, 0});
    transform().SetRotation(Quat::AngleZ(p.angle * kRad2Deg));
  }
};

struct LayerRun {
  double ms = 0;
  double meanSpeed = 0;      // of the balls at the end
  std::vector<Vec2> places;  // of the balls at the end
  double allocationsPerStep = 0;
  long enters = 0, stays = 0, exits = 0;
  std::uint64_t steps = 0;
};

LayerRun RunLayer(int steps, int warmup) {
  Engine engine;
  auto& physics = engine.AddSystem(std::make_unique<PhysicsSystem>());
  physics.SetGravity({0, -9.81f});
  for (const WallSpec& w : Walls()) {
    GameObject& o = CreateGameObject("Wall");
    o.SetTag("Wall");
    o.transform().SetPosition({w.x, w.y, 0});
    o.AddComponent<BoxCollider2D>(Vec2{w.w, w.h});
  }
  for (int i = 0; i < kPaddles; ++i) {
    GameObject& o = CreateGameObject("Paddle");
    o.SetTag("Detection");
    const Pose p = PaddleTarget(i, 0);
    o.transform().SetPosition({p.p.x, p.p.y, 0});
    o.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    o.AddComponent<BoxCollider2D>(Vec2{3.f, 0.2f});
    o.AddComponent<PaddleMover>().index = i;
  }
  GameObject& root = CreateGameObject("UI Root");
  root.transform().SetLocalScale({kUiScale, kUiScale, kUiScale});
  std::vector<BallHooks*> hooks;
  std::vector<Rigidbody2D*> balls;
  for (const BallStart& s : Starts()) {
    GameObject& o = CreateGameObject("Ball", &root.transform());
    o.SetTag("Ball");
    o.transform().SetLocalScale({kBallScale, kBallScale, kBallScale});
    o.transform().SetPosition({s.x, s.y, 5000 * kUiScale});
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.SetVelocity({s.vx, s.vy});
    balls.push_back(&rb);
    o.AddComponent<CircleCollider2D>(kRadius / (kUiScale * kBallScale)).SetBounciness(kBounciness);
    hooks.push_back(&o.AddComponent<BallHooks>());
  }
  // The bodies are made now, where their objects were put, before the paddles' first move (Box2D's world
  // below is made the same way).
  physics.Flush();

  for (int i = 0; i < warmup; ++i) engine.Frame(kStep);
  for (BallHooks* h : hooks) h->enters = h->stays = h->exits = 0;
  const std::uint64_t stepsBefore = physics.StepCount();
  const std::uint64_t allocBefore = bench::AllocationCount();
  const auto t0 = Clock::now();
  for (int i = 0; i < steps; ++i) engine.Frame(kStep);
  const auto t1 = Clock::now();
  LayerRun r;
  r.allocationsPerStep =
      static_cast<double>(bench::AllocationCount() - allocBefore) / static_cast<double>(std::max(1, steps));
  r.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  r.steps = physics.StepCount() - stepsBefore;
  for (Rigidbody2D* b : balls) {
    r.meanSpeed += b->velocity().Length() / static_cast<float>(g_Balls);
    r.places.push_back(b->position());
  }
  for (BallHooks* h : hooks) {
    r.enters += h->enters;
    r.stays += h->stays;
    r.exits += h->exits;
  }
  return r;
}

// ---------------------------------------------------------------- raw Box2D

struct CountingListener final : b2ContactListener {
  long begins = 0, ends = 0;
  void BeginContact(b2Contact*) override { ++begins; }
  void EndContact(b2Contact*) override { ++ends; }
};

struct RawRun {
  double ms = 0;
  double meanSpeed = 0;
  std::vector<Vec2> places;
  long begins = 0, ends = 0;
};

// The layer's world, made by hand: the bodies first (the paddles, then the balls, in the order their objects
// were made), then the walls' own static bodies with their fixtures, then the paddles' and the balls'
// fixtures, as the layer builds them at its first step.
RawRun RunRaw(int steps, int warmup) {
  b2World world(b2Vec2(0, -9.81f));
  CountingListener listener;
  world.SetContactListener(&listener);
  b2Body* paddles[kPaddles];
  std::vector<b2Body*> balls;
  for (int i = 0; i < kPaddles; ++i) {
    b2BodyDef def;
    def.type = b2_kinematicBody;
    const Pose p = PaddleTarget(i, 0);
    def.position.Set(p.p.x, p.p.y);
    def.angle = LayerAngle(p.angle);
    def.angularDamping = 0.05f;
    paddles[i] = world.CreateBody(&def);
  }
  for (const BallStart& s : Starts()) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(s.x, s.y);
    def.linearVelocity.Set(s.vx, s.vy);
    def.angularDamping = 0.05f;
    balls.push_back(world.CreateBody(&def));
  }
  for (const WallSpec& w : Walls()) {
    b2BodyDef def;
    def.position.Set(w.x, w.y);
    b2Body* b = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(w.w / 2, w.h / 2);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.friction = 0.4f;
    fd.density = 1;
    b->CreateFixture(&fd);
  }
  for (b2Body* paddle : paddles) {
    b2PolygonShape box;
    box.SetAsBox(1.5f, 0.1f);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.friction = 0.4f;
    fd.density = 1;
    paddle->CreateFixture(&fd);
  }
  for (b2Body* b : balls) {
    b2CircleShape circle;
    circle.m_radius = kRadius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.friction = 0.4f;
    fd.restitution = kBounciness;
    fd.density = 1;
    b->CreateFixture(&fd);
    b2MassData md;
    b->GetMassData(&md);
    md.I = md.I * (1.f / md.mass);  // mass 1, as the layer gives
    md.mass = 1;
    b->SetMassData(&md);
  }
  long stepIndex = 0;
  auto step = [&] {
    ++stepIndex;
    for (int i = 0; i < kPaddles; ++i) {
      // The same drive the layer gives a kinematic body moved by its transform.
      const Pose target = PaddleTarget(i, stepIndex);
      b2Vec2 v = (1.f / kStep) * (b2Vec2(target.p.x, target.p.y) - paddles[i]->GetPosition());
      const float maxSpeed = 2.f / kStep;
      const float speed = v.Length();
      if (speed > maxSpeed) v *= maxSpeed / speed;
      const float da = WrapAngle(LayerAngle(target.angle) - paddles[i]->GetAngle());
      const float maxTurn = b2_maxRotation / kStep;
      paddles[i]->SetLinearVelocity(v);
      paddles[i]->SetAngularVelocity(std::clamp(da / kStep, -maxTurn, maxTurn));
      paddles[i]->SetAwake(true);
    }
    world.Step(kStep, 8, 3);
  };
  for (int i = 0; i < warmup; ++i) step();
  listener.begins = listener.ends = 0;
  const auto t0 = Clock::now();
  for (int i = 0; i < steps; ++i) step();
  const auto t1 = Clock::now();
  RawRun r;
  r.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  for (b2Body* b : balls) {
    r.meanSpeed += b->GetLinearVelocity().Length() / static_cast<float>(g_Balls);
    r.places.push_back({b->GetPosition().x, b->GetPosition().y});
  }
  r.begins = listener.begins;
  r.ends = listener.ends;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
  if (argc > 2) g_Balls = std::clamp(std::atoi(argv[2]), 1, 2000);
  const int warmup = 300;
  const int rounds = 5;  // the best of five for each side, taken in turns
  LayerRun layer;
  RawRun raw;
  layer.ms = raw.ms = 1e300;
  for (int k = 0; k < rounds; ++k) {
    LayerRun l = RunLayer(steps, warmup);
    RawRun r = RunRaw(steps, warmup);
    if (l.ms < layer.ms) layer = l;
    if (r.ms < raw.ms) raw = r;
  }
  std::printf(
      "world: %d balls (restitution %.1f), %d kinematic paddles, 4 static walls; %d steps of 1/60 s\n",
      g_Balls, kBounciness, kPaddles, steps);
  std::printf(
      "physics layer (engine frames, hooks, transform sync): %8.2f ms  %6.2f us/step  "
      "physics steps %llu  enter hooks %ld  stay hooks %ld  exit hooks %ld  mean ball speed %.2f\n",
      layer.ms, 1000.0 * layer.ms / steps, static_cast<unsigned long long>(layer.steps), layer.enters,
      layer.stays, layer.exits, layer.meanSpeed);
  std::printf(
      "raw Box2D (counting listener):                        %8.2f ms  %6.2f us/step  "
      "begins %ld  ends %ld  mean ball speed %.2f\n",
      raw.ms, 1000.0 * raw.ms / steps, raw.begins, raw.ends, raw.meanSpeed);
  float apart = 0;
  for (std::size_t i = 0; i < layer.places.size() && i < raw.places.size(); ++i)
    apart = std::max(apart, (layer.places[i] - raw.places[i]).Length());
  std::printf("the two worlds %s: balls at most %.6f apart at the end\n",
              apart == 0 ? "are the same world" : "DIFFER (the comparison is not like for like)", apart);
  std::printf("allocations per step in the layer after warm-up: %.3f\n", layer.allocationsPerStep);
  std::printf("physics layer / raw Box2D: %.2f\n", layer.ms / raw.ms);
  return 0;
}
