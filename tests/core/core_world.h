#pragma once
// Scene content for the game core's tests: templates of balls, effects and foot marks like those of the
// game's scenes, the gameplay base scene (UI root, pools, level loader) and small listeners that count what
// the loader's events deliver.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ball_script.h"
#include "core/foot_script.h"
#include "core/fx_script.h"
#include "core/level_loader.h"
#include "core/mark_template.h"
#include "core/pools.h"
#include "core_fixture.h"
#include "foundation/transfer_through_scene.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/collision2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/widgets/particle_effect.h"
#include "vision/vision_mark_ui.h"

namespace juggle::core_test {

// The UI root's scale: the screen spans 2 world units over the 1280 UI units of its height.
constexpr float kUiScale = 2.f / 1280.f;
// A ball's world radius, and its collider's local radius under the UI root at local scale 15000.
constexpr float kBallWorldRadius = 0.25f;
constexpr float kBallLocalRadius = kBallWorldRadius / (LevelLoader::BALL_LOCAL_SCALE * kUiScale);

// Counts the loader's events.
struct EventRecorder : Behaviour {
  struct Score {
    CommEnum::BallType ball;
    CommEnum::FootType foot;
    Vec3 position;
  };
  std::vector<Score> scores;
  int explosions = 0;
  int restarts = 0;
  bool registerOnAwake = false;

  void OnScore(CommEnum::BallType b, CommEnum::FootType f, Vec3 p) { scores.push_back({b, f, p}); }
  void OnExplode() { ++explosions; }
  void OnRestart() { ++restarts; }
  void Listen() {
    LevelLoader::RegisterAddScoreEvent(this, &EventRecorder::OnScore);
    LevelLoader::RegisterExplodeEvent(this, &EventRecorder::OnExplode);
    LevelLoader::RegisterRestartLevelEvent(this, &EventRecorder::OnRestart);
  }
  void Awake() override {
    if (registerOnAwake) Listen();
  }
};

// A ball like the game's: dynamic body, circle collider, trail child. radius in the object's local units.
inline Template BallTemplate(CommEnum::BallType type, float radius = kBallLocalRadius) {
  return [type, radius](Scene&, Transform* parent) -> GameObject& {
    GameObject& go = CreateGameObject(std::string("Ball_") + std::string(CommEnum::Name(type)), parent);
    go.SetTag("Ball");
    auto& rb = go.AddComponent<Rigidbody2D>();
    auto& collider = go.AddComponent<CircleCollider2D>(radius);
    GameObject& trail = CreateGameObject("Trail", &go.transform());
    auto& particles = trail.AddComponent<ParticleEffect>();
    particles.startSizeMultiplier = 0.8f;
    particles.emissionRate = 60.f;
    particles.loop = true;
    auto& ball = go.AddComponent<BallScript>();
    ball.rb2D = &rb;
    ball.collider2D = &collider;
    ball.trailEffect = &particles;
    ball.waitForTrailEffect._Time = 0.5f;
    ball.ballType = type;
    ball.bounceThrust = 30.f;
    return go;
  };
}

// An effect: timer on the object, particle system on a child.
inline GameObject& MakeEffect(Scene&, Transform* parent) {
  GameObject& go = CreateGameObject("Effect", parent);
  go.AddComponent<FXScript>();
  CreateGameObject("Particles", &go.transform()).AddComponent<ParticleEffect>();
  return go;
}

using test_support::MarkTemplate;

template <typename Pool>
Pool& AddPool(Template tmpl, int count) {
  auto& pool = CreateGameObject(std::string(TypeName<Pool>())).template AddComponent<Pool>();
  pool._Prefab = std::move(tmpl);
  pool._MaxCount = count;
  return pool;
}

struct PoolCounts {
  int balls = 3;
  int effects = 10;
  int marks = 2;
};

// The gameplay base scene's content: the UI root, every pool, and the loader last (its set-up loads the
// current level's scene).
inline void BuildGameplay(const PoolCounts& counts = {}) {
  using CommEnum::BallType;
  using CommEnum::FootType;
  GameObject& root = CreateGameObject("UI Root");
  root.transform().SetLocalScale({kUiScale, kUiScale, kUiScale});
  root.AddComponent<TransferThroughScene>();
  AddPool<SoccerBallPool>(BallTemplate(BallType::SOCCER), counts.balls);
  AddPool<FootBallPool>(BallTemplate(BallType::FOOTBALL), counts.balls);
  AddPool<BasketBallPool>(BallTemplate(BallType::BASKETBALL), counts.balls);
  AddPool<BombBallPool>(BallTemplate(BallType::BOMBBALL), counts.balls);
  AddPool<ExplosionFXPool>(&MakeEffect, counts.effects);
  AddPool<HitFXPool>(&MakeEffect, counts.effects);
  AddPool<BlockBrokenFXPool>(&MakeEffect, counts.effects);
  AddPool<ScoreFXPool>(&MakeEffect, counts.effects);
  AddPool<VisionMarkDefaultLeftPool>(MarkTemplate(FootType::LEFT, "DefaultLeft"), counts.marks);
  AddPool<VisionMarkDefaultRightPool>(MarkTemplate(FootType::RIGHT, "DefaultRight"), counts.marks);
  AddPool<VisionMarkFishLeftPool>(MarkTemplate(FootType::LEFT, "FishLeft"), counts.marks);
  AddPool<VisionMarkFishRightPool>(MarkTemplate(FootType::RIGHT, "FishRight"), counts.marks);
  AddPool<VisionMarkPenguinLeftPool>(MarkTemplate(FootType::LEFT, "PenguinLeft"), counts.marks);
  AddPool<VisionMarkPenguinRightPool>(MarkTemplate(FootType::RIGHT, "PenguinRight"), counts.marks);
  AddPool<VisionMarkSnowBootsLeftPool>(MarkTemplate(FootType::LEFT, "SnowBootsLeft"), counts.marks);
  AddPool<VisionMarkSnowBootsRightPool>(MarkTemplate(FootType::RIGHT, "SnowBootsRight"), counts.marks);
  CreateGameObject("LevelLoader").AddComponent<LevelLoader>();
}

// A collision record as the physics hands it to the ball: the other object, one contact.
inline Collision2D ContactWith(GameObject& other, Vec2 point = {0, 0}, Vec2 normal = {0, 1}) {
  Collision2D c;
  c.gameObject = &other;
  c.collider = other.GetComponent<Collider2D>();
  c.rigidbody = other.GetComponent<Rigidbody2D>();
  c.contactCount = 1;
  c.contacts[0].point = point;
  c.contacts[0].normal = normal;
  return c;
}

}  // namespace juggle::core_test

namespace juggle::core_test {

// The velocity a foot mark hands to the balls it touches.
inline void SetFootVelocity(GameObject& foot, Vec2 velocity) {
  VisionMarkUI* mark = foot.GetComponent<VisionMarkUI>();
  ASSERT_NE(mark, nullptr) << foot.name() << " is not a foot mark";
  mark->_worldVelocity = velocity;
}

}  // namespace juggle::core_test
