// Heap allocations per frame of a running kick level: the gameplay scene (UI root, every pool, the level
// loader), the kick-level scene with its manager, a ball bouncing on a foot mark that rises and falls, and a
// hit effect on every kick. Prints the kicks counted and, last, "allocations per frame: X" (goal 0).
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ball_script.h"
#include "core/foot_script.h"
#include "core/fx_script.h"
#include "core/game_manager.h"
#include "core/level_loader.h"
#include "core/mark_template.h"
#include "core/pools.h"
#include "foundation/transfer_through_scene.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/widgets/particle_effect.h"
#include "support/alloc_counter.h"
#include "vision/vision_mark_ui.h"

using namespace juggle;
using CommEnum::BallType;
using CommEnum::FootType;

namespace {

// Under the root, 1280 local units span 2 world units.
constexpr float kUiScale = 2.f / 1280.f;
// The collider takes its radius in local units, so the world radius of 0.25 is divided by both
// scales: 0.25 / (2 / 1280) = 160, then by BALL_LOCAL_SCALE. It comes out at 0.25 in the world
// only for a ball at that scale under the root.
constexpr float kBallLocalRadius = 0.25f / (LevelLoader::BALL_LOCAL_SCALE * kUiScale);

// The returned builder holds its own copy of the type, so it can run long after this call has
// returned. One recipe thus serves all four ball pools.
Template BallTemplate(BallType type) {
  return [type](Scene&, Transform* parent) -> GameObject& {
    GameObject& go = CreateGameObject("Ball", parent);
    go.SetTag("Ball");
    auto& rb = go.AddComponent<Rigidbody2D>();
    auto& collider = go.AddComponent<CircleCollider2D>(kBallLocalRadius);
    collider.SetBounciness(0.5f);
    auto& trail = CreateGameObject("Trail", &go.transform()).AddComponent<ParticleEffect>();
    trail.emissionRate = 60;
    trail.loop = true;
    auto& ball = go.AddComponent<BallScript>();
    ball.rb2D = &rb;
    ball.collider2D = &collider;
    ball.trailEffect = &trail;
    ball.waitForTrailEffect._Time = 0.4f;
    ball.ballType = type;
    ball.bounceThrust = 5.f;
    return go;
  };
}

GameObject& MakeEffect(Scene&, Transform* parent) {
  GameObject& go = CreateGameObject("Effect", parent);
  go.AddComponent<FXScript>()._LifeTime = 0.5f;
  CreateGameObject("Particles", &go.transform()).AddComponent<ParticleEffect>();
  return go;
}

using test_support::MarkTemplate;

// Both fields are set after AddComponent has returned, so a pool can read them only in work it
// does later than that.
template <typename Pool>
void AddPool(Template tmpl, int count) {
  auto& pool = CreateGameObject("Pool").AddComponent<Pool>();
  pool._Prefab = std::move(tmpl);
  pool._MaxCount = count;
}

// Nothing sets this count back when a ball is lost and the game starts again, so the difference of
// two readings gives the kicks between them.
struct KickCounter : Behaviour {
  int kicks = 0;
  void OnScore(BallType, FootType, Vec3) { ++kicks; }
};

}  // namespace

int main() {
  Engine engine;
  engine.AddSystem(std::make_unique<PhysicsSystem>());
  SceneManager::AddToBuild("Gameplay", [](Scene&) {
    GameObject& root = CreateGameObject("UI Root");
    root.transform().SetLocalScale({kUiScale, kUiScale, kUiScale});
    root.AddComponent<TransferThroughScene>();
    AddPool<SoccerBallPool>(BallTemplate(BallType::SOCCER), 3);
    AddPool<FootBallPool>(BallTemplate(BallType::FOOTBALL), 3);
    AddPool<BasketBallPool>(BallTemplate(BallType::BASKETBALL), 3);
    AddPool<BombBallPool>(BallTemplate(BallType::BOMBBALL), 3);
    AddPool<ExplosionFXPool>(&MakeEffect, 10);
    AddPool<HitFXPool>(&MakeEffect, 10);
    AddPool<BlockBrokenFXPool>(&MakeEffect, 10);
    AddPool<ScoreFXPool>(&MakeEffect, 10);
    AddPool<VisionMarkDefaultLeftPool>(MarkTemplate(FootType::LEFT), 2);
    AddPool<VisionMarkDefaultRightPool>(MarkTemplate(FootType::RIGHT), 2);
    CreateGameObject("LevelLoader").AddComponent<LevelLoader>();
  });
  // The GameManager that main looks for comes from this builder, though main itself loads only
  // Gameplay. Both scenes must be registered before that load.
  SceneManager::AddToBuild("QMVDefault",
                           [](Scene&) { CreateGameObject("GameManager").AddComponent<GameManager>(); });
  SceneManager::LoadScene("Gameplay");
  engine.RunFrames(2);

  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->activeBall) {
    std::fprintf(stderr,
                 "kick_level_allocations: the kick level did not come up; check the scene builders\n");
    return 1;
  }
  gm->currentLevel.targetKicks = 1 << 30;  // a level that never ends
  KickCounter& counter = CreateGameObject("Counter").AddComponent<KickCounter>();
  LevelLoader::RegisterAddScoreEvent(&counter, &KickCounter::OnScore);

  std::vector<Ref<VisionMarkUI>> left, right;
  left.reserve(4);
  right.reserve(4);
  LevelLoader::GetShoesPool(TransferThroughScene::GetRecordedUIRoot(), left, right);
  VisionMarkUI& mark = *left.at(0);
  // Without a parent, local scale and world scale are the same, so the root's small scale no
  // longer shrinks the mark and moveFoot can place it in world units.
  mark.transform().SetParent(nullptr, true);
  mark.transform().SetLocalScale({1, 1, 1});
  mark.gameObject().SetActive(true);
  gm->StartGame();

  int losses = 0;
  // The foot follows the ball sideways and rises and falls one and a half times a second; its mark hands that
  // velocity on.
  auto moveFoot = [&] {
    // The height swings between -2.0 and -1.2, and vy is its exact derivative: about 3.77 upwards
    // at -1.6 on the way up, 0 at either end. Change the amplitude or the rate in both lines, or
    // the mark reports a speed it does not move at.
    const float t = static_cast<float>(Time::time());
    const float y = -1.6f + 0.4f * std::sin(t * 3.f * 3.14159f);
    const float vy = 0.4f * 3.f * 3.14159f * std::cos(t * 3.f * 3.14159f);
    const Vec3 ball = gm->activeBall->transform().position();
    mark.transform().SetPosition({ball.x, y, 0});
    mark._data.velocity = {0, vy};
    if (!gm->activeBall->IsShown()) {  // lost: play on
      ++losses;
      gm->StartGame();
    }
  };

  std::printf("kick_level_allocations: warming up (600 frames)\n");
  // Ten seconds of game time let lists and pools reach their working size before counting starts.
  // The foot moves before each frame, so that the frame sees the new place and velocity together.
  for (int i = 0; i < 600; ++i) {
    moveFoot();
    engine.Frame(1.0 / 60);
  }
  const int frames = 6000;
  const int kicksBefore = counter.kicks;
  std::printf("kick_level_allocations: measuring %d frames\n", frames);
  // Read after the line above is printed, and the loop prints nothing, so console output stays out
  // of the count. Whatever moveFoot allocates, including a restart after a lost ball, is in it.
  const std::uint64_t before = bench::AllocationCount();
  for (int i = 0; i < frames; ++i) {
    moveFoot();
    engine.Frame(1.0 / 60);
  }
  const std::uint64_t allocations = bench::AllocationCount() - before;
  std::printf("kicks counted: %d in %d frames (balls lost: %d)\n", counter.kicks - kicksBefore, frames,
              losses);
  // A single stray allocation still shows: 1 in 6000 frames prints as 0.000166667, not as 0.
  std::printf("allocations per frame: %g\n", static_cast<double>(allocations) / frames);
  return 0;
}
