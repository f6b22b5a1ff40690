// Pictures of the modes as a player sees them, taken by the headless run at the moment that shows each one:
// a bonus level with coins on their way to the counter, the block level with the pieces of a block flying,
// an arcade round with three balls and an item on the field, and an item tutorial panel. Usage:
//   mode_screenshots FOLDER
// writes bonus_coins.png, block_pieces.png, arcade_three_balls.png and arcade_tutorial.png there.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/game_session.h"
#include "app/run_report.h"
#include "core/level_loader.h"
#include "core/pools.h"
#include "modes/arcade_mode_level_manager.h"
#include "modes/coin_script.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/render/render_system.h"

using namespace juggle;

namespace {

// Plays from the stored level (or the arcade) until the moment holds, then takes the picture `delay` frames
// later. False when the moment never came.
bool Shoot(const std::filesystem::path& file, int level, bool arcade, const std::function<bool()>& moment,
           int delay = 0, const std::function<void()>& each = {}) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("juggle_shots_" + std::to_string(::getpid()) + file.stem().string());
  std::filesystem::remove_all(dir);
  Options options;
  options.headless = true;
  options.seed = 1;
  options.dataDir = dir.string();
  options.level = level;
  options.arcade = arcade;
  bool taken = false;
  {
    GameSession session(options, true);
    if (!session.Start()) {
      std::fprintf(stderr, "mode_screenshots: %s\n", session.error().c_str());
      return false;
    }
    RunReport report(options, true);
    int countdown = -1;
    for (int frame = 0; frame < 60 * 60 * 5 && !taken; ++frame) {
      if (countdown < 0 && moment()) countdown = delay;
      if (countdown == 0) session.render().RequestScreenshot(file.string(), 0);
      session.Frame();
      if (countdown == 0) taken = true;
      if (countdown > 0) --countdown;
      if (countdown < 0) {
        report.AfterFrame();
        if (each) each();
      }
    }
  }
  std::filesystem::remove_all(dir);
  std::printf("mode_screenshots: %s %s\n", file.string().c_str(), taken ? "written" : "NOT TAKEN");
  return taken;
}

bool AnyCoinFlying() {
  int flying = 0;
  for (const auto& o : Engine::Current()->Objects())
    if (CoinScript* c = o->GetComponent<CoinScript>(); c && c->IsFlying()) ++flying;
  return flying >= 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mode_screenshots FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  Debug::SetEcho(false);
  bool ok = true;
  ok &= Shoot(out / "bonus_coins.png", 3, false, AnyCoinFlying, 36);
  ok &= Shoot(
      out / "block_pieces.png", 4, false,
      [] { return BlockBrokenFXPool::GetAvailableCount() < BlockBrokenFXPool::GetMaxCount(); }, 10);
  // The arcade: the first tutorial panel, then a round with three balls in play and an item on the field.
  ok &= Shoot(out / "arcade_tutorial.png", 0, true, [] {
    ArcadeModeLevelManager* a = ArcadeModeLevelManager::Instance();
    return a && a->IsTutorialShown();
  });
  ok &= Shoot(
      out / "arcade_three_balls.png", 0, true,
      [] {
        ArcadeModeLevelManager* a = ArcadeModeLevelManager::Instance();
        if (!a || !ArcadeModeLevelManager::IsPlaying()) return false;
        bool itemShown = false;
        for (const auto& item : a->field().items()) itemShown |= item && !item->m_IsSpawning;
        if (!itemShown) return false;
        if (LevelLoader::GetActiveBallCount() < 3) return false;
        int inView = 0;
        for (const auto& b : a->m_ActiveBalls)
          if (b && b->GetWorldPosition().y > -0.9f && b->GetWorldPosition().y < 0.9f) ++inView;
        return inView >= 3;
      },
      0,
      [] {
        // Two more balls from the pools once the first round runs and the tutorials are through.
        ArcadeModeLevelManager* a = ArcadeModeLevelManager::Instance();
        if (a && ArcadeModeLevelManager::IsPlaying() && a->spawnLog().size() >= 5 &&
            LevelLoader::GetActiveBallCount() < 3 && Time::frameCount() % 90 == 0) {
          a->SpawnBallWithType(CommEnum::BallType::BASKETBALL);
          a->ShowMultiBall();
        }
      });
  return ok ? 0 : 1;
}
