#include "app/run_report.h"

#include <cstdio>
#include <cstring>

#include "core/ball_script.h"
#include "core/game_manager.h"
#include "core/level_loader.h"
#include "core/level_manager.h"
#include "foundation/comm_enum.h"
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
#include "vision/vision_mark_ui.h"

namespace juggle {
namespace {
// The pilot waits this long on a screen before pressing its button, as a player would.
constexpr double kPressDelay = 0.5;
constexpr double kNextDelay = 1.2;
constexpr int kMaxAttempts = 30;
// A headless run in which no level scene is up for this long (game time) is stuck, and stops.
constexpr double kNoProgressSeconds = 60.0;

bool Visible(const Ref<UIButton>& b) {
  UIButton* button = b.get();
  return button && button->gameObject().activeInHierarchy() && button->interactable();
}
}  // namespace

RunReport::RunReport(const Options& options, bool headless)
    : m_Pilot(headless && options.scene.empty() && options.demo.empty() && options.inputScript.empty()),
      m_LevelLimit(options.levels.value_or(0)) {
  NativeManager::onJsonData().AddListener(this, &RunReport::OnResult);
}

RunReport::~RunReport() {
  NativeManager::onJsonData().RemoveListener(this, &RunReport::OnResult);
  if (m_Subscribed) VisionDataPool::Instance()->onNativeVision.RemoveListener(this, &RunReport::OnDetections);
}

void RunReport::OnResult(const std::string& /*text*/) {
  ++m_Results;
  // The frame with the plug-in was the last one the vision camera sent (the next goes later in this frame).
  if (const VisionCamera* camera = VisionCamera::s_Instance.get())
    m_PendingCapture = camera->sentCaptureTime();
  m_Timing = true;
  m_ResultArrived = std::chrono::steady_clock::now();
}

void RunReport::OnDetections(const std::vector<VisionData>* /*detections*/) {
  // Listens after the vision controller, so the trackers have been updated by now.
  if (!m_Timing) return;
  m_Timing = false;
  m_Latency.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_ResultArrived).count());
}

void RunReport::AfterFrame() {
  if (m_PendingCapture > 0) {
    // This frame placed the foot marks of the result; it has been drawn (and shown) by now.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    m_CaptureToMark.Add(now - m_PendingCapture);
    m_PendingCapture = 0;
  }
  if (const VisionCamera* camera = VisionCamera::s_Instance.get()) m_FramesSent = camera->framesSent();
  if (!m_Subscribed) {
    if (VisionCtrl* v = VisionCtrl::Instance(); v && v->_isRun) {
      VisionDataPool::Instance()->onNativeVision.AddListener(this, &RunReport::OnDetections);
      m_Subscribed = true;
    }
  }
  if (m_Pilot) {
    Watchdog();
    if (!m_Finished) Pilot();
  }
}

void RunReport::Watchdog() {
  const double now = Time::time();
  const std::string_view scene = LevelLoader::GetCurrentSceneName();
  if (!scene.empty() && SceneManager::IsLoaded(scene)) {
    m_LastProgress = now;
    return;
  }
  if (now - m_LastProgress < kNoProgressSeconds) return;
  std::printf(
      "stopping: no level has been playing for %.0f s of game time (%s); the run is stuck, see the log "
      "above\n",
      kNoProgressSeconds,
      scene.empty() ? "no level scene was ever asked for"
                    : ("the level scene \"" + std::string(scene) + "\" is not loaded").c_str());
  std::fflush(stdout);
  m_Finished = true;
  m_ExitCode = 1;
}

void RunReport::LevelEnded(bool won) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const Level& level = gm->GetCurrentLevel();
  std::printf("level %d %s %s: attempts %d, kicks %d, longest combo %d, game time %.1f s\n", level.number,
              std::string(CommEnum::Name(level.levelType)).c_str(), won ? "complete" : "failed", m_Attempts,
              gm->GetKicks(), gm->GetMaxCombo(), Time::time() - m_LevelStart);
  std::fflush(stdout);
  ++m_LevelsEnded;
  if (m_LevelLimit > 0 && m_LevelsEnded >= m_LevelLimit) m_Finished = true;
}

void RunReport::Pilot() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  UIScript* ui = UIScript::Of(gm->uiScript);
  if (!ui) return;
  const double now = Time::time();
  const int number = gm->GetCurrentLevel().number;
  if (number != m_Level) {
    m_Level = number;
    m_Attempts = 0;
    m_LevelStart = -1;
    m_EndSeen = false;
    m_Playing = false;
  }
  if (gm->HasLevelEnded() && !m_EndSeen) {
    m_EndSeen = true;
    m_EndTime = now;
    LevelEnded(true);
    if (m_Finished) return;
  }
  // The tutorial first, when it is up.
  if (GameObject* next = ui->tutorialNextButton.get(); next && next->activeInHierarchy()) {
    ui->LeaveTutorial();
    return;
  }
  if (Visible(ui->nextButton) && m_EndSeen && now - m_EndTime >= kNextDelay) {
    // Stop before a level whose scene is not built yet, with a line that names it.
    const Level& following = LevelManager::NextLevel();
    const std::string_view sceneName = LevelLoader::SceneNameFor(following.levelType);
    if (!SceneManager::InBuild(sceneName)) {
      std::printf("stopping: the next level (%d, %s) needs the scene \"%.*s\", which is not built yet\n",
                  following.number, std::string(CommEnum::Name(following.levelType)).c_str(),
                  static_cast<int>(sceneName.size()), sceneName.data());
      m_Finished = true;
      return;
    }
    ui->nextButton->Click();
    return;
  }
  if (Visible(ui->startButton)) {
    if (m_ButtonSeen < 0) m_ButtonSeen = now;
    if (now - m_ButtonSeen < kPressDelay) return;
    m_ButtonSeen = -1;
    if (m_Attempts >= kMaxAttempts) {
      std::printf("level %d: not completed after %d attempts; stopping\n", number, m_Attempts);
      m_Finished = true;
      m_ExitCode = 1;
      return;
    }
    ++m_Attempts;
    if (m_LevelStart < 0) m_LevelStart = now;
    ui->startButton->Click();
  } else {
    m_ButtonSeen = -1;
  }
}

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
  addInt(PlayerPrefs::GetInt("currentLevel", -1));
  return h;
}

void RunReport::PrintEnd() {
  std::printf("state hash: %016llx\n", static_cast<unsigned long long>(StateHash()));
  const VisionDataPool::Stats& pool = VisionDataPool::Instance()->stats;
  const VisionCamera* camera = VisionCamera::s_Instance.get();
  if (m_Results == 0 && m_FramesSent == 0 && !camera) return;  // no vision in this run (a demo, a menu)
  std::printf(
      "vision: results received %llu, detections accepted %llu, warnings shown %llu, frames sent %llu; "
      "result to trackers updated p50 %.2f us, p99 %.2f us\n",
      static_cast<unsigned long long>(m_Results), static_cast<unsigned long long>(pool.accepted),
      static_cast<unsigned long long>(pool.warnings),
      static_cast<unsigned long long>(camera ? camera->framesSent() : m_FramesSent),
      m_Latency.Quantile(0.5) * 1e6, m_Latency.Quantile(0.99) * 1e6);
  if (m_Camera)
    std::printf(
        "camera: %s, %d x %d, pictures shown %llu; capture to foot mark drawn p50 %.1f ms, p99 %.1f ms (%llu "
        "results)\n",
        m_Camera->name().c_str(), m_Camera->width(), m_Camera->height(),
        static_cast<unsigned long long>(m_Camera->picturesShown()), m_CaptureToMark.Quantile(0.5) * 1000,
        m_CaptureToMark.Quantile(0.99) * 1000, static_cast<unsigned long long>(m_CaptureToMark.Count()));
}

}  // namespace juggle
