// A long headless run of the game with its simulated player, for memory and pool figures: the arcade mode
// when this build has its scene (round after round), else the level sequence, started again from the first
// level whenever it reaches a level whose scene is not built (retries of a lost level included). Every minute
// of game time it prints the resident memory, the frame time of that minute and the pools; at the start of
// each round it checks that every ball, effect and arcade item pool is full again (but for the one ball the
// level's manager keeps ready for the round, and effects still within their life time, which are counted
// apart). Usage: soak [--game-seconds S (default 7200)] [--seed N] [--skill human|expert] Exits 1 when the
// resident memory grew by 1 MB or more after the first minute, or a pool was not full.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/frame_stats.h"
#include "app/game_session.h"
#include "core/fx_script.h"
#include "core/level_loader.h"
#include "core/level_manager.h"
#include "core/pools.h"
#include "modes/arcade_item_pools.h"
#include "modes/arcade_mode_level_manager.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/widgets/ui_button.h"
#include "scenes/scenes.h"
#include "ui/ui_script.h"

using namespace juggle;

namespace {

long ResidentKiB() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool Visible(const Ref<UIButton>& b) {
  UIButton* button = b.get();
  return button && button->gameObject().activeInHierarchy() && button->interactable();
}

struct PoolCheck {
  int notFull = 0;
  int playing = 0;
  std::string first;
};

template <typename Pool>
int Out(const char* name, std::string& detail) {
  const int out = Pool::GetMaxCount() - Pool::GetAvailableCount();
  if (out != 0) detail += std::string(detail.empty() ? "" : ", ") + name + " " + std::to_string(out) + " out";
  return out;
}

// Whenever a round is about to start, every effect is back in its pool and so is every ball but the one the
// level's manager keeps ready for the round.
PoolCheck CheckPools() {
  PoolCheck c;
  std::string detail;
  const int balls = Out<SoccerBallPool>("SoccerBallPool", detail) +
                    Out<FootBallPool>("FootBallPool", detail) +
                    Out<BasketBallPool>("BasketBallPool", detail) + Out<BombBallPool>("BombBallPool", detail);
  const int effects = Out<ExplosionFXPool>("ExplosionFXPool", detail) + Out<HitFXPool>("HitFXPool", detail) +
                      Out<BlockBrokenFXPool>("BlockBrokenFXPool", detail) +
                      Out<ScoreFXPool>("ScoreFXPool", detail);
  // Arcade items: those of the round that ended may still lie on the field (the next start sends them back);
  // every other copy is in its pool.
  const int itemsOut = Out<ArcadeItemBasketBallPool>("ArcadeItemBasketBallPool", detail) +
                       Out<ArcadeItemBombPool>("ArcadeItemBombPool", detail) +
                       Out<ArcadeItemFishPool>("ArcadeItemFishPool", detail) +
                       Out<ArcadeItemFootBallPool>("ArcadeItemFootBallPool", detail) +
                       Out<ArcadeItemSizeDownPool>("ArcadeItemSizeDownPool", detail) +
                       Out<ArcadeItemSizeUpPool>("ArcadeItemSizeUpPool", detail) +
                       Out<ArcadeItemSoccerBallPool>("ArcadeItemSoccerBallPool", detail);
  int onField = 0;
  if (const ArcadeModeLevelManager* arcade = ArcadeModeLevelManager::Instance())
    onField = static_cast<int>(arcade->field().items().size());
  const int items = itemsOut - onField;
  if (itemsOut > 0) detail += ", " + std::to_string(onField) + " items on the field";
  // An effect still within its life time is playing (a touch just before the round ended), not lost.
  int playing = 0;
  const double now = Time::time();
  if (effects > 0)
    for (FXScript* fx : FindObjectsOfType<FXScript>(false))
      if (fx->m_EndTime >= now) ++playing;
  c.playing = playing;
  if (balls > 1 || effects > playing || items > 0) {
    c.notFull = 1;
    c.first = detail;
  }
  return c;
}

// Foot marks are lent to the vision controller for the whole level; the pools and the controller together
// must still hold every one.
int MarksAvailable() {
  return VisionMarkDefaultLeftPool::GetAvailableCount() + VisionMarkDefaultRightPool::GetAvailableCount() +
         VisionMarkFishLeftPool::GetAvailableCount() + VisionMarkFishRightPool::GetAvailableCount() +
         VisionMarkPenguinLeftPool::GetAvailableCount() + VisionMarkPenguinRightPool::GetAvailableCount() +
         VisionMarkSnowBootsLeftPool::GetAvailableCount() + VisionMarkSnowBootsRightPool::GetAvailableCount();
}

}  // namespace

int main(int argc, char** argv) {
  double gameSeconds = 7200;
  Options options;
  options.headless = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--game-seconds"))
      gameSeconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed"))
      options.seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--skill"))
      options.skill = argv[i + 1];
    else {
      std::fprintf(stderr,
                   "soak: unknown option %s (known: --game-seconds S, --seed N, --skill human|expert)\n",
                   argv[i]);
      return 2;
    }
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("juggle_soak_" + std::to_string(::getpid()));
  options.dataDir = dir.string();
  options.level = 0;
  Debug::SetEcho(false);

  int exitCode = 0;
  {
    GameSession session(options, true);
    const bool arcade = SceneManager::InBuild(LevelLoader::SceneNameFor(CommEnum::LevelType::ARCADEMODE));
    if (arcade) LevelManager::SetForceToLoad(true);
    std::printf("soak: %s, %.0f s of game time, seed %llu, %s player\n",
                arcade
                    ? "arcade mode, round after round"
                    : "level sequence with retries (this build has no arcade scene), from level 0 again at "
                      "the first level whose scene is not built",
                gameSeconds, static_cast<unsigned long long>(options.seed), options.skill.c_str());
    std::fflush(stdout);
    if (!session.Start()) {
      std::fprintf(stderr, "soak: %s\n", session.error().c_str());
      return 1;
    }

    FrameStats minute;
    FrameStats all;
    long rssFirstMinute = 0, rssMax = 0, rss = 0;
    long rounds = 0, restarts = 0, levelsDone = 0, poolFailures = 0;
    std::string firstPoolFailure;
    int marksAtFirstRound = -1, marksMismatch = 0;
    double nextSample = 60, nextPilot = 0, pressAfter = -1, startSeen = 0;
    constexpr double kPoolGrace = 3.0;
    long roundsWithEffectPlaying = 0;
    bool endSeen = false;
    while (Time::time() < gameSeconds) {
      const auto t0 = std::chrono::steady_clock::now();
      session.Frame();
      const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      minute.Add(dt);
      all.Add(dt);
      const double now = Time::time();

      // An item tutorial stops the game clock: close its panel at once (the clock below would wait forever).
      if (ArcadeModeLevelManager* arcadeMode = ArcadeModeLevelManager::Instance();
          arcadeMode && arcadeMode->IsTutorialShown())
        arcadeMode->ReceiveItemTutorialEnd();

      if (now >= nextPilot) {
        nextPilot = now + 0.25;
        UIScript* ui = FindObjectOfType<UIScript>(false);
        if (ui) {
          if (GameObject* next = ui->tutorialNextButton.get(); next && next->activeInHierarchy()) {
            ui->LeaveTutorial();
          } else if (Visible(ui->nextButton)) {
            if (!endSeen) {
              endSeen = true;
              ++levelsDone;
              pressAfter = now + 1.0;
            } else if (now >= pressAfter) {
              endSeen = false;
              const Level& following = LevelManager::NextLevel();
              if (SceneManager::InBuild(LevelLoader::SceneNameFor(following.levelType))) {
                ui->nextButton->Click();
              } else {
                // The end of what this build can play: from the first level again, in a fresh gameplay scene.
                ++restarts;
                if (!arcade) SetStoredLevel(0);
                SceneManager::LoadScene("Game");
              }
            }
          } else if (Visible(ui->startButton)) {
            if (pressAfter < 0) {
              pressAfter = now + 0.5;
              startSeen = now;
            }
            PoolCheck c = CheckPools();
            // An effect of the last kick may still be playing: it has a few seconds to come back.
            if (now >= pressAfter && (c.notFull == 0 || now - startSeen >= kPoolGrace)) {
              pressAfter = -1;
              if (c.playing > 0) ++roundsWithEffectPlaying;
              if (c.notFull > 0) {
                if (poolFailures++ == 0) firstPoolFailure = c.first;
                if (poolFailures <= 5)
                  std::printf("soak: %.1f s: a round starts with %s\n", now, c.first.c_str());
              }
              const int marks = MarksAvailable();
              if (marksAtFirstRound < 0) marksAtFirstRound = marks;
              if (marks != marksAtFirstRound) ++marksMismatch;
              ++rounds;
              ui->startButton->Click();
            }
          }
        }
      }

      if (now >= nextSample) {
        nextSample += 60;
        rss = ResidentKiB();
        if (rssFirstMinute == 0) rssFirstMinute = rss;
        if (rss > rssMax) rssMax = rss;
        std::printf(
            "soak: %6.0f s  rss %ld KiB (%+ld since the first minute)  frame p50 %.3f ms p99 %.3f ms  rounds "
            "%ld  "
            "levels ended %ld  restarts %ld  pools not full %ld\n",
            now, rss, rss - rssFirstMinute, minute.Quantile(0.5) * 1e3, minute.Quantile(0.99) * 1e3, rounds,
            levelsDone, restarts, poolFailures);
        std::fflush(stdout);
        minute = FrameStats();
      }
    }
    rss = ResidentKiB();
    const long growth = rss - rssFirstMinute;
    std::printf(
        "soak: done: %.0f s of game time, %llu frames, rounds %ld, levels ended %ld, restarts %ld; resident "
        "memory "
        "%ld KiB after the first minute, %ld KiB at the end (growth %+ld KiB, peak %ld KiB); frame time p50 "
        "%.3f ms "
        "p99 %.3f ms max %.3f ms; rounds started with a pool not full: %ld%s%s (with an effect still "
        "playing: %ld); "
        "foot marks not all back: %d\n",
        Time::time(), static_cast<unsigned long long>(Time::frameCount()), rounds, levelsDone, restarts,
        rssFirstMinute, rss, growth, rssMax, all.Quantile(0.5) * 1e3, all.Quantile(0.99) * 1e3,
        all.Max() * 1e3, poolFailures, firstPoolFailure.empty() ? "" : " (first: ",
        firstPoolFailure.empty() ? "" : (firstPoolFailure + ")").c_str(), roundsWithEffectPlaying,
        marksMismatch);
    if (growth >= 1024 || poolFailures > 0 || marksMismatch > 0 || rounds == 0) exitCode = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return exitCode;
}
