/*
 * Measures a run of the game and, when the run is headless and nothing else drives it, plays it by
 * pressing the buttons a player would. Listeners on the vision events time each result, while
 * AfterFrame, called once a frame, collects samples and then lets the watchdog and the pilot act.
 * The pilot works as a state machine over many frames: it keeps the times at which it saw a button
 * or a level end, and presses once a delay has passed. Limits, a stuck run and the end of the
 * level sequence set m_Finished, and failures also set the exit code. PrintEnd writes the totals
 * and a hash of the game state.
 */
#include "app/run_report.h"

#include <cstdio>
#include <cstring>

#include <algorithm>

#include "core/ball_script.h"
#include "core/fish_wallet.h"
#include "core/game_manager.h"
#include "core/level_loader.h"
#include "core/level_manager.h"
#include "foundation/comm_enum.h"
#include "modes/arcade_mode_level_manager.h"
#include "modes/block_level_manager.h"
#include "modes/bonus_level_manager.h"
#include "platform/camera/webcam_picture.h"
#include "platform/engine/engine.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_label.h"
#include "ui/ui_script.h"
#include "vision/native_manager.h"
#include "vision/vision_camera.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_data_pool.h"
#include "vision/vision_latency.h"
#include "vision/vision_mark_ui.h"

namespace juggle {

using CommEnum::LevelType;

namespace {
// The pilot waits this long on a screen before pressing its button, as a player would.
constexpr double kPressDelay = 0.5;
// Counted in game time from the moment the pilot saw the level end, so the end screen stays up for
// a while.
constexpr double kNextDelay = 1.2;
// Start presses allowed for one level. The test comes before the count goes up, so 30 presses are
// made and the wish for a 31st ends the run with exit code 1.
constexpr int kMaxAttempts = 30;
// A headless run in which no level starts or ends for this long (game time) is stuck, and stops.
constexpr double kNoProgressSeconds = 60.0;
constexpr double kTutorialReadSeconds = 1.5;
// A next button still visible this long after a press is pressed again.
constexpr double kNextRepeat = 3.0;

// A player starts once the camera has found the feet.
bool VisionRunning() {
  const VisionCtrl* vision = VisionCtrl::Instance();
  return vision && vision->_isRun;
}

bool Visible(const Ref<UIButton>& b) {
  UIButton* button = b.get();
  return button && button->gameObject().activeInHierarchy() && button->interactable();
}
}  // namespace

// The pilot stays off when a scene, a demo or an input script was asked for, since those decide
// what happens on the screen. A limit of 0 stands for no limit, which is why the option checks
// refuse 0 for --levels and --rounds.
RunReport::RunReport(const Options& options, bool headless)
    : m_Pilot(headless && options.scene.empty() && options.demo.empty() && options.inputScript.empty()),
      m_LevelLimit(options.levels.value_or(0)),
      m_RoundLimit(options.rounds.value_or(0)) {
  NativeManager::onJsonData().AddListener(this, &RunReport::OnResult);
}

// Mirrors the two subscriptions: the one from the constructor is there in any case, the one from
// AfterFrame only if vision ever ran.
RunReport::~RunReport() {
  NativeManager::onJsonData().RemoveListener(this, &RunReport::OnResult);
  if (m_Subscribed) VisionDataPool::Instance()->onNativeVision.RemoveListener(this, &RunReport::OnDetections);
}

// Starts the clock that OnDetections stops. A second result before the detections arrive restarts
// it, so the time belongs to the newer one.
void RunReport::OnResult(const VisionResult& /*result*/) {
  ++m_Results;
  m_Timing = true;
  m_ResultArrived = std::chrono::steady_clock::now();
}

void RunReport::OnDetections(const std::vector<VisionData>* /*detections*/, const VisionResult& /*result*/) {
  // Listens after the vision controller, so the trackers have been updated by now.
  if (!m_Timing) return;
  // Cleared so that one result gives at most one sample, even if detections are reported again
  // before the next result.
  m_Timing = false;
  m_Latency.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_ResultArrived).count());
}

void RunReport::AfterFrame() {
  // The same samples as the developer screen's: closed after this frame's present.
  if (const std::uint64_t taken = VisionLatency::SamplesTaken(); taken != m_SamplesSeen) {
    // The count, not the value, shows that a sample is new: two samples may be equally long, and
    // most frames could bring none.
    m_SamplesSeen = taken;
    m_CaptureToMark.Add(VisionLatency::LastSample());
  }
  CountFramesSent();
  m_Flights.Watch();
  // Subscribing waits until the controller runs, because OnDetections relies on being called after
  // it. The flag keeps this to one subscription.
  if (!m_Subscribed) {
    if (VisionCtrl* v = VisionCtrl::Instance(); v && v->_isRun) {
      VisionDataPool::Instance()->onNativeVision.AddListener(this, &RunReport::OnDetections);
      m_Subscribed = true;
    }
  }
  if (m_Pilot) {
    // The watchdog goes first, so a run it has just stopped gets no further button press.
    Watchdog();
    if (!m_Finished) Pilot();
  }
}

// Keeps one total over several cameras. If the first sent 120 frames and its successor has sent
// 30, m_FramesSentBefore is 120, m_FramesSentNow is 30 and the total 150. The current count is
// assigned, not added, so an extra call, as in PrintEnd, changes nothing.
void RunReport::CountFramesSent() {
  VisionCamera* camera = VisionCamera::s_Instance.get();
  if (camera != m_SendingCamera.get()) {
    // Each level scene brings its own camera: the frames of the one that went stay counted.
    m_FramesSentBefore += m_FramesSentNow;
    m_FramesSentNow = 0;
    m_SendingCamera = camera;
  }
  if (camera) m_FramesSentNow = camera->framesSent();
  m_FramesSent = m_FramesSentBefore + m_FramesSentNow;
}

void RunReport::Watchdog() {
  // Progress is a level started, played or ended (or an arcade round): a level scene that is merely loaded
  // again and again, with nobody pressing its button, is no progress.
  const double now = Time::time();
  // A round in play, or kicks still counting, is progress too (a long arcade round is not stuck).
  const GameManager* kick = GameManager::Instance();
  // -1 means there is no kick manager, which keeps that case apart from a manager with 0 kicks.
  const int kicks = kick ? kick->GetKicks() : -1;
  if (ArcadeModeLevelManager::IsPlaying() || BonusLevelManager::IsPlaying() ||
      BlockLevelManager::IsPlaying() || kicks != m_LastKicks) {
    m_LastKicks = kicks;
    m_LastProgress = now;
    return;
  }
  // The pilot also moves m_LastProgress on when it presses start or sees a level or round end.
  // With the last progress at 100 s, the run stops at the first frame from 160 s on.
  if (now - m_LastProgress < kNoProgressSeconds) return;
  const std::string_view scene = LevelLoader::GetCurrentSceneName();
  // The scene name is copied into a string because a string_view need not end in a zero byte. That
  // temporary lives until printf has returned, so its c_str() is valid here.
  std::printf(
      "stopping: no level has been started or ended for %.0f s of game time (%s); the run is stuck, see the "
      "log above\n",
      kNoProgressSeconds,
      scene.empty() ? "no level scene was ever asked for"
                    : ("the level scene is \"" + std::string(scene) + "\"").c_str());
  std::fflush(stdout);
  m_Finished = true;
  m_ExitCode = 1;
}

namespace {

// The manager of the level scene that is loaded now (a manager of a scene being replaced is not asked).
struct ActiveLevel {
  UIScript* ui = nullptr;
  bool ended = false;  // the level was completed in this attempt
  // At most one of these four is set: the one whose scene name matched.
  GameManager* kick = nullptr;
  BonusLevelManager* bonus = nullptr;
  BlockLevelManager* block = nullptr;
  ArcadeModeLevelManager* arcade = nullptr;
};

// Chooses by the name of the current scene, not by which manager exists. ui stays null for another
// scene or while the manager is not there yet, and Pilot then waits for a later frame. The arcade
// branch leaves ended false, since PilotArcade counts rounds itself.
ActiveLevel FindActiveLevel() {
  ActiveLevel a;
  const std::string_view scene = LevelLoader::GetCurrentSceneName();
  if (scene == "QMVDefault") {
    if ((a.kick = GameManager::Instance())) {
      a.ui = UIScript::Of(a.kick->uiScript);
      a.ended = a.kick->HasLevelEnded();
    }
  } else if (scene == "QMVBonusLevel") {
    if ((a.bonus = BonusLevelManager::Instance())) {
      a.ui = a.bonus->uiScript.get();
      a.ended = a.bonus->HasRoundEnded();
    }
  } else if (scene == "QMVBlockLevel") {
    if ((a.block = BlockLevelManager::Instance())) {
      a.ui = a.block->uiScript.get();
      a.ended = a.block->HasWon();
    }
  } else if (scene == "QMVArcadeModeLevel") {
    if ((a.arcade = ArcadeModeLevelManager::Instance())) a.ui = a.arcade->uiScript.get();
  }
  return a;
}

}  // namespace

// Game time runs from the first start press of the level, so failed attempts are included: first
// pressed at 12.0 s and completed at 47.5 s prints 35.5 s. The bonus and block lines need both
// their manager and the matching level type; other levels use the kick manager.
void RunReport::PrintLevelLine(const Level& level) {
  const std::string type(CommEnum::Name(level.levelType));
  const double gameTime = Time::time() - m_LevelStart;
  if (BonusLevelManager* b = BonusLevelManager::Instance(); b && level.levelType == LevelType::BONUS) {
    m_BonusCoins += b->CoinsCollected();
    std::printf("level %d %s complete: attempts %d, coins %d of %d, fish %d, game time %.1f s\n",
                level.number, type.c_str(), m_Attempts, b->CoinsCollected(), b->TotalCoins(),
                b->CoinsCollected(), gameTime);
  } else if (BlockLevelManager* k = BlockLevelManager::Instance(); k && level.levelType == LevelType::BLOCK) {
    std::printf("level %d %s complete: attempts %d, blocks %d/%d, game time %.1f s\n", level.number,
                type.c_str(), m_Attempts, k->GetBlocks(), k->GetTotalBlocks(), gameTime);
  } else if (GameManager* gm = GameManager::Instance()) {
    std::printf("level %d %s complete: attempts %d, kicks %d, longest combo %d, game time %.1f s\n",
                level.number, type.c_str(), m_Attempts, gm->GetKicks(), gm->GetMaxCombo(), gameTime);
  }
  std::fflush(stdout);
}

void RunReport::LevelEnded(const Level& level) {
  m_LastProgress = Time::time();
  PrintLevelLine(level);
  ++m_LevelsEnded;
  // With --levels 3 the third end sets m_Finished, and Pilot returns before it presses next.
  if (m_LevelLimit > 0 && m_LevelsEnded >= m_LevelLimit) m_Finished = true;
}

// Called each frame until the button has been visible for kPressDelay: first seen at 10.0 s, it is
// pressed at the first frame from 10.5 s on. If the button disappears in between, the wait starts
// afresh. False means that the attempts are used up and the run is over.
bool RunReport::PressStart(UIScript& ui, double now, int number) {
  if (!VisionRunning()) return true;
  if (!Visible(ui.startButton)) {
    m_ButtonSeen = -1;
    return true;
  }
  if (m_ButtonSeen < 0) m_ButtonSeen = now;
  if (now - m_ButtonSeen < kPressDelay) return true;
  m_ButtonSeen = -1;
  if (m_Attempts >= kMaxAttempts) {
    std::printf("level %d: not completed after %d attempts; stopping\n", number, m_Attempts);
    m_Finished = true;
    m_ExitCode = 1;
    return false;
  }
  ++m_Attempts;
  // Set by the first attempt alone; retries keep it, so the reported time covers them all.
  if (m_LevelStart < 0) m_LevelStart = now;
  m_LastProgress = now;
  ui.startButton->Click();
  return true;
}

// Acts once the end has been seen, the button is visible and kNextDelay has passed. It looks up
// the following level before pressing, because a press that leads to a scene outside the build
// would leave the pilot with nothing to play.
void RunReport::NextOrStop(UIScript& ui, double now) {
  if (!Visible(ui.nextButton) || !m_EndSeen || now - m_EndTime < kNextDelay) return;
  // One press; a mode's next level follows its own short delay.
  if (m_NextPressed >= 0 && now - m_NextPressed < kNextRepeat) return;
  const Level& following = LevelManager::NextLevel();
  const std::string_view sceneName = LevelLoader::SceneNameFor(following.levelType);
  // The closing entry is not a level itself, hence the minus 1: if its number is 50, the line says
  // levels 0 to 49.
  if (following.levelType == LevelType::INVALID) {
    // The closing entry: the sequence is done. Loading it returns to the menu when the menu is built.
    std::printf("sequence complete: levels 0 to %d done, currentLevel %d, fish %d\n", following.number - 1,
                PlayerPrefs::GetInt(LevelManager::PLAYERPREF_CURRENTLEVEL, 0), FishWallet::_CurrentCount());
    std::fflush(stdout);
    if (SceneManager::InBuild(sceneName)) ui.nextButton->Click();
    m_Finished = true;
    return;
  }
  // Stop before a level whose scene is not built, with a line that names it.
  if (!SceneManager::InBuild(sceneName)) {
    std::printf("stopping: the next level (%d, %s) needs the scene \"%.*s\", which is not built yet\n",
                following.number, std::string(CommEnum::Name(following.levelType)).c_str(),
                static_cast<int>(sceneName.size()), sceneName.data());
    // The exit code is left as it is, so stopping here does not count as a failure.
    m_Finished = true;
    return;
  }
  m_NextPressed = now;
  ui.nextButton->Click();
}

// Takes at most one step a frame, and the order matters: a new level resets the progress first, an
// end is recorded before any button is pressed, and a tutorial is closed before next or start is
// considered. Returning after each step lets the game react before the pilot looks again.
void RunReport::Pilot() {
  const Level* level = LevelLoader::GetCurrentLevelInfo();
  if (!level) return;
  if (level->levelType == LevelType::ARCADEMODE) {
    PilotArcade();
    return;
  }
  const ActiveLevel active = FindActiveLevel();
  if (!active.ui) return;
  UIScript& ui = *active.ui;
  const double now = Time::time();
  const int number = level->number;
  // A retry keeps the same number, so the attempts add up; another number starts the counts from
  // zero.
  if (number != m_Level) {
    m_Level = number;
    m_Attempts = 0;
    m_LevelStart = -1;
    m_EndSeen = false;
    m_Playing = false;
    m_NextPressed = -1;
  }
  if (active.ended && !m_EndSeen) {
    m_EndSeen = true;
    m_EndTime = now;
    LevelEnded(*level);
    if (m_Finished) return;
  }
  // The tutorial first, when it is up.
  if (GameObject* next = ui.tutorialNextButton.get(); next && next->activeInHierarchy()) {
    ui.LeaveTutorial();
    return;
  }
  if (m_EndSeen) {
    NextOrStop(ui, now);
    return;
  }
  PressStart(ui, now, number);
}

// Plays arcade rounds, which have no level end: a finished round shows as a rise in RoundsEnded().
// The report comes before the vision check, so a round is still counted when vision has stopped.
void RunReport::PilotArcade() {
  ArcadeModeLevelManager* arcade = ArcadeModeLevelManager::Instance();
  if (!arcade || LevelLoader::GetCurrentSceneName() != "QMVArcadeModeLevel") return;
  UIScript* ui = arcade->uiScript.get();
  if (!ui) return;
  const double now = Time::time();
  if (GameObject* next = ui->tutorialNextButton.get(); next && next->activeInHierarchy()) {
    ui->LeaveTutorial();
    return;
  }
  // An item tutorial pauses the game: the player reads it for a moment (on the real clock) and closes it.
  if (arcade->IsTutorialShown()) {
    // The game clock stands still during the pause, so a wait measured on it would not end.
    const double real = Time::unscaledTime();
    if (m_TutorialSeen < 0) m_TutorialSeen = real;
    if (real - m_TutorialSeen >= kTutorialReadSeconds) {
      m_TutorialSeen = -1;
      arcade->ReceiveItemTutorialEnd();
    }
    return;
  }
  if (arcade->RoundsEnded() > m_RoundsSeen) {
    m_RoundsSeen = arcade->RoundsEnded();
    m_LastProgress = now;
    const auto& r = arcade->roundStats();
    m_BestScore = std::max(m_BestScore, arcade->rules().score);
    std::printf(
        "arcade round %d: score %d, best combo %d, balls at most %d, items collected %d, fish %d, ended by "
        "%s, "
        "game time %.1f s\n",
        m_RoundsSeen, arcade->rules().score, r.bestCombo, r.mostBalls, r.itemsCollected,
        arcade->rules().fishCollected, r.bomb ? "bomb" : "fall", now - m_RoundStart);
    // The items are listed for the first round alone, with times counted from that round's start
    // press: an item logged at 14.5 s in a round started at 10.0 s prints as 4.5 s.
    if (m_RoundsSeen == 1) {
      std::string items;
      for (const auto& s : arcade->spawnLog()) {
        if (!items.empty()) items += ", ";
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s at %.1f s", ArcadeModeLevelManager::KindName(s.kind),
                      s.time - m_RoundStart);
        items += buf;
      }
      std::printf("arcade round 1 items: %s\n", items.c_str());
    }
    std::fflush(stdout);
    if (m_RoundLimit > 0 && m_RoundsSeen >= m_RoundLimit) {
      std::printf("arcade: %d rounds, best score %d, stored highScore %d\n", m_RoundsSeen, m_BestScore,
                  PlayerPrefs::GetInt(ArcadeModeLevelManager::PLAYERPREF_HIGHSCORE, 0));
      m_Finished = true;
      return;
    }
  }
  if (!VisionRunning()) return;
  if (Visible(ui->startButton)) {
    if (m_ButtonSeen < 0) m_ButtonSeen = now;
    if (now - m_ButtonSeen < kPressDelay) return;
    m_ButtonSeen = -1;
    m_RoundStart = now;
    m_LastProgress = now;
    ui->startButton->Click();
  } else {
    m_ButtonSeen = -1;
  }
}

// Two runs that reach the same state print the same hash, which makes them easy to compare. The
// bytes of each float go in, so even a difference in the last bit shows. The order of the values
// counts too: adding, removing or moving one here changes the hash for every run.
std::uint64_t RunReport::StateHash() {
  // FNV-1a over the values' bytes.
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  auto addFloat = [&](float v) { add(&v, sizeof v); };
  auto addInt = [&](std::int64_t v) { add(&v, sizeof v); };
  addInt(static_cast<std::int64_t>(Time::frameCount()));
  for (BallScript* ball : FindObjectsOfType<BallScript>()) {
    const Vec3 p = ball->GetWorldPosition();
    addFloat(p.x);
    addFloat(p.y);
    // A ball without a body adds its position alone.
    if (ball->rb2D) {
      addFloat(ball->rb2D->velocity().x);
      addFloat(ball->rb2D->velocity().y);
    }
  }
  for (VisionMarkUI* mark : FindObjectsOfType<VisionMarkUI>()) {
    const Vec3 p = mark->transform().position();
    addFloat(p.x);
    addFloat(p.y);
  }
  if (VisionCtrl* vision = VisionCtrl::Instance())
    for (const KalmanBoxTracker& tracker : vision->smoothing.trackers)
      for (int i = 0; i < kBoxStateSize; ++i) addFloat(static_cast<float>(tracker.kf.State()(i)));
  for (BallScript* ball : FindObjectsOfType<BallScript>()) addInt(ball->canCollide ? 1 : 0);
  if (GameManager* gm = GameManager::Instance()) {
    addInt(gm->GetKicks());
    addInt(gm->GetMaxCombo());
    addInt(gm->GetCurrentLevel().number);
  }
  // The fallback of -1 keeps a missing setting apart from a stored level 0.
  addInt(PlayerPrefs::GetInt("currentLevel", -1));
  return h;
}

void RunReport::PrintEnd() {
  std::printf("state hash: %016llx\n", static_cast<unsigned long long>(StateHash()));
  const VisionDataPool::Stats& pool = VisionDataPool::Instance()->stats;
  const VisionCamera* camera = VisionCamera::s_Instance.get();
  // Brings the total up to date with frames sent since the last AfterFrame, before the test below
  // uses it.
  CountFramesSent();
  if (m_Results == 0 && m_FramesSent == 0 && !camera) return;  // no vision in this run (a demo, a menu)
  // The latencies are kept in seconds and scaled for printing: 0.000045 s becomes 45.00 us here,
  // and the capture times below are multiplied by 1000 for milliseconds.
  std::printf(
      "vision: results received %llu, detections accepted %llu, warnings shown %llu, frames sent %llu; "
      "result to trackers updated p50 %.2f us, p99 %.2f us\n",
      static_cast<unsigned long long>(m_Results), static_cast<unsigned long long>(pool.accepted),
      static_cast<unsigned long long>(pool.warnings), static_cast<unsigned long long>(m_FramesSent),
      m_Latency.Quantile(0.5) * 1e6, m_Latency.Quantile(0.99) * 1e6);
  // How the kicks felt: the apex of each ball flight.
  m_Flights.Print();
  if (m_Camera)
    std::printf(
        "camera: %s, %d x %d, pictures shown %llu; capture to foot mark drawn p50 %.1f ms, p99 %.1f ms (%llu "
        "results)\n",
        m_Camera->name().c_str(), m_Camera->width(), m_Camera->height(),
        static_cast<unsigned long long>(m_Camera->picturesShown()), m_CaptureToMark.Quantile(0.5) * 1000,
        m_CaptureToMark.Quantile(0.99) * 1000, static_cast<unsigned long long>(m_CaptureToMark.Count()));
  // Without a camera the picture is the drawn scene, taken when the vision camera captured it.
  else if (m_CaptureToMark.Count() > 0)
    std::printf(
        "vision: capture to foot mark shown (real clock, after the present) p50 %.2f ms, p99 %.2f ms (%llu "
        "results)\n",
        m_CaptureToMark.Quantile(0.5) * 1000, m_CaptureToMark.Quantile(0.99) * 1000,
        static_cast<unsigned long long>(m_CaptureToMark.Count()));
}

}  // namespace juggle
