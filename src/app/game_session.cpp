#include "app/game_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <cstdlib>

#include "app/data_folder.h"
#include "app/startup_warmup.h"
#include "assets/engine_provider.h"
#include "core/fish_wallet.h"
#include "core/level_loader.h"
#include "core/level_manager.h"
#include "core/settings_manager.h"
#include "core/shoes_inventory.h"
#include "foundation/player_notice.h"
#include "modes/arcade_mode_level_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/bridge/bridge.h"
#include "platform/camera/webcam_picture.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/main_loop.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_system.h"
#include "platform/services/analytics.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/safe_file.h"
#include "plugins/play_view.h"
#include "plugins/replay_file.h"
#include "plugins/replay_vision.h"
#include "plugins/result_recorder.h"
#include "plugins/sim_feet.h"
#include "plugins/sim_player_system.h"
#include "plugins/synthetic_picture.h"
#include "plugins/vision_backends.h"
#include "scenes/play_view_impl.h"
#include "scenes/scenes.h"
#include "vision/aos_manager.h"
#include "vision/vision_latency.h"

namespace juggle {
namespace {

constexpr std::string_view kGameScene = "Game";

// Whether the game ever reads the stored setting `key` (--set of any other key is stored but warned about).
bool IsKnownStoredKey(std::string_view key) {
  using Tutorial = ArcadeModeLevelManager::ItemTutorialType;
  for (const char* known :
       {LevelManager::PLAYERPREF_CURRENTLEVEL, ArcadeModeLevelManager::PLAYERPREF_HIGHSCORE,
        FishWallet::PLAYERPREF_CURRENT, ShoesInventory::PLAYERPREF_CURRENT,
        SettingsManager::PLAYERPREF_MUSICVOLUME, SettingsManager::PLAYERPREF_SFXVOLUME})
    if (key == known) return true;
  for (const Tutorial t : {Tutorial::BALL, Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BOMB})
    if (key == ArcadeModeLevelManager::TutorialKey(t)) return true;
  for (const CommEnum::ShoesType t :
       {CommEnum::ShoesType::FISH, CommEnum::ShoesType::PENGUIN, CommEnum::ShoesType::SNOWBOOTS})
    if (key == ShoesInventory::PurchasedKey(t)) return true;
  return false;
}

// A window and a scripted run open at the menu; a headless run plays the levels from the gameplay scene.
std::string StartSceneOf(const Options& options, bool headless) {
  if (!options.scene.empty()) return options.scene;
  if (options.demo == "physics") return "PhysicsDemo";
  if (options.arcade) return "Game";
  if (!headless || !options.inputScript.empty()) return "Splash";
  return std::string(kGameScene);
}

// Whether two paths name the same file (the same inode once both exist; the same normalised path otherwise).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

std::string VisionChoice(const Options& options, bool headless) {
  if (!options.vision.empty()) {
    if (options.vision == "autoplay") return "autoplay:" + options.skill;
    return options.vision;
  }
  return headless ? "autoplay:" + options.skill : "pointer";
}

}  // namespace

bool DisplayAvailable() { return WindowSystemAvailable(); }

GameSession::GameSession(const Options& options, bool headless)
    : m_Headless(headless), m_Interactive(!headless || !options.inputScript.empty()) {
  assets::RegisterWithEngine();  // the engine loads the game's images and sounds by name from these
  if (headless) setenv("ALSOFT_DRIVERS", "null", 0);
  if (!headless) PrepareWindowSystem();  // before the start's threads
  EngineOptions eo;
  eo.headless = headless;
  eo.seed = options.seed;
  eo.frameStep = 1.0 / (options.fps > 0 ? options.fps : 60.0);
  std::optional<std::filesystem::path> overrideDir;
  if (!options.dataDir.empty()) overrideDir = options.dataDir;
  m_DataDir = ResolveDataDir(overrideDir);
  eo.dataDir = m_DataDir.string();
  eo.dataReadOnly = options.readOnlyData;
  // Without a data folder the run stops before this (RunGame); tests and tools get the relative fallback.
  const DataFolderSearch shipped = FindShippedData();
  eo.streamingDir = shipped.ok() ? shipped.found : std::string("data/streaming");
  if (!OpenDataDir(options)) return;
  // The stores load from the data folder just opened at their next use.
  FishWallet::Unload();
  ShoesInventory::Unload();
  LevelManager::Unload();

  if (!headless && WorkerThreadsAvailable()) {
    // Opening the window and its renderer takes most of a start: the art, the sound and the menu's picture
    // are made meanwhile (where there are threads: a browser page without them makes them on first use).
    m_Warmup = std::make_unique<StartupWarmup>();
    m_Warmup->Start(options.width, options.height);
  }
  m_Engine = std::make_unique<Engine>(eo);
  RenderOptions ro;
  ro.fullscreen = options.fullscreen;
  ro.width = options.width;
  ro.height = options.height;
  ro.forceHeadless = headless;
  ro.drawOnlyWhenRead = headless;
  ro.screenshotFolder = eo.dataDir;
  AudioOptions ao;
  ao.silent = headless;
  // The audio device opens while the window does (it is the last system, so the systems keep their order).
  if (m_Warmup) m_Warmup->StartAudio(ao);
  m_Render = &m_Engine->AddSystem(std::make_unique<RenderSystem>(ro));
  // The simulated players and the replay answer before the bridge delivers, in the same frame.
  m_Engine->AddSystem(std::make_unique<SimPlayerSystem>());
  m_Engine->AddSystem(std::make_unique<BridgeSystem>());
  m_Engine->AddSystem(std::make_unique<PhysicsSystem>());

  std::unique_ptr<AudioSystem> audio = m_Warmup ? m_Warmup->TakeAudio() : nullptr;
  m_Engine->AddSystem(audio ? std::move(audio) : std::make_unique<AudioSystem>(ao));

  std::string vision = VisionChoice(options, headless);
  // The camera picture: a webcam when asked for, else the synthetic floor with the simulated shoes.
  SyntheticPicture* synthetic = nullptr;
  if (!options.camera.empty()) {
    CameraOptions co;
    co.source = options.camera;
    co.fps = options.cameraFps;
    co.mirror = options.mirror;
    co.wish = {options.cameraWidth, options.cameraHeight, options.cameraFps};
    if (auto cam = WebcamPicture::Open(co)) {
      m_Camera = cam.get();
      m_Picture = std::move(cam);
    } else if (vision == "webcam" && m_Interactive) {
      // The player sees the menu with the reason and can still play with the mouse.
      Notice(
          Format("the camera picture '{0}' could not be opened (see the error above); playing with the mouse",
                 options.camera),
          "The camera could not be opened, so the game is played with the mouse for now. Check that the "
          "camera is plugged in and not used by another program.");
      vision = "pointer";
    } else if (vision == "webcam") {
      m_Error = Format(
          "the camera picture '{0}' could not be opened (see the error above), so the webcam back end has no "
          "picture to look at; check the device number (ls /dev/video*), the file or the folder, or choose "
          "another back end with --vision",
          options.camera);
      return;
    } else {
      std::fprintf(stderr,
                   "juggle: the camera picture '%s' could not be opened (see the error above); showing "
                   "the synthetic picture\n",
                   options.camera.c_str());
    }
  }
  if (!m_Picture) {
    std::unique_ptr<SyntheticPicture> s = m_Warmup ? m_Warmup->TakePicture() : nullptr;
    if (!s || s->width() != Screen::width() || s->height() != Screen::height())
      s = std::make_unique<SyntheticPicture>(Screen::width(), Screen::height());
    s->followScreen = true;  // a resized window gets a picture of its own size, the shoes in its pixels
    synthetic = s.get();
    m_Picture = std::move(s);
  }
  m_Render->SetBackgroundSource(m_Picture.get());
  SimFeet::SetPicture(synthetic);
  m_PlayView = std::make_unique<ScenePlayView>();
  PlayView::Set(m_PlayView.get());

  // The webcam back end looks at the pictures the game sends: every frame is drawn for it.
  if (vision.rfind("webcam", 0) == 0) m_Render->SetPixelsRead(true);
  const bool selected = VisionBackends::Select(vision);
  if (!selected && m_Interactive && VisionBackends::Select("pointer")) {
    Notice(Format("the vision back end '{0}' cannot start (see the error above); playing with the mouse",
                  vision),
           "The foot tracking could not start, so the game is played with the mouse for now.");
  } else if (!selected) {
    m_Error = Format("the vision back end '{0}' cannot start (see the error above)", vision);
    return;
  }
  m_Recorder = std::make_unique<ResultRecorder>();
  if (!options.recordVision.empty() && vision.rfind("replay:", 0) == 0 &&
      SameFile(vision.substr(7), options.recordVision)) {
    m_Error = Format(
        "--record-vision '{0}' is the file being replayed ('{1}'): recording would overwrite it; "
        "record into another file",
        options.recordVision, vision.substr(7));
    return;
  }
  // Side outputs are the player's files, never the game's own, a link, a device or a named pipe.
  const std::pair<const char*, const std::string*> outputs[] = {{"--screenshot", &options.screenshot},
                                                                {"--record-vision", &options.recordVision},
                                                                {"--ui-state", &options.uiState}};
  for (const auto& [option, path] : outputs) {
    std::string why;
    if (!path->empty() && !CheckOutputPath(*path, m_DataDir, why)) {
      m_Error = Format("{0}: {1}", option, why);
      return;
    }
  }
  if (!options.screenshot.empty()) {
    std::filesystem::path folder = std::filesystem::path(options.screenshot).parent_path();
    if (folder.empty()) folder = ".";
    if (::access(folder.c_str(), W_OK) != 0) {
      m_Error = Format("the screenshot '{0}' cannot be written: its folder '{1}' {2}", options.screenshot,
                       folder.string(), errno == ENOENT ? "does not exist" : std::strerror(errno));
      return;
    }
  }
  if (!options.recordVision.empty()) {
    if (!m_Recorder->Open(options.recordVision)) {
      m_Error = Format("cannot record vision results into '{0}'", options.recordVision);
      return;
    }
    m_Recorder->Attach();
  }
  RegisterScenes();
  if (options.level) SetStoredLevel(*options.level);
  // With a camera the first level starts with the camera tutorial: the floor is learned, the feet found.
  if (m_Camera) LevelManager::SetShowTutorial(true);
  for (const auto& [key, value] : options.storedInts) {
    if (!IsKnownStoredKey(key))
      std::fprintf(
          stderr,
          "juggle: --set %s=%d: the game never reads the setting \"%s\" (check its spelling and letter "
          "case); stored all the same\n",
          key.c_str(), value, key.c_str());
    PlayerPrefs::SetInt(key, value);
  }
  if (!options.storedInts.empty()) PlayerPrefs::Save();
  // The arcade start is the menu's arcade button: the force-arcade flag, then the gameplay scene.
  LevelManager::SetForceToLoad(options.arcade);
  m_StartScene = StartSceneOf(options, headless);
  // The recording says how this run went, so a replay can tell whether it runs the same way.
  const std::string rate = headless ? Format("{0}", options.fps > 0 ? options.fps : 60.0) : "window";
  if (m_Recorder->isOpen())
    m_Recorder->WriteHeaderLine(ReplayFile::FormatRun(rate, options.width, options.height, options.seed));
  m_Replaying = vision.rfind("replay:", 0) == 0;
  ReplayVision::SetStampShift(0);
  if (m_Replaying && !CheckReplay(options)) return;
  SceneManager::sceneLoaded().AddListener(this, &GameSession::OnSceneLoaded);
  m_ListeningForPlay = true;
  m_Ok = true;
}

std::string GameSession::PlayStart() {
  if (LevelManager::GetForceToLoad()) return "arcade";
  return Format("level {0}", LevelManager::CurrentLevel().number);
}

bool GameSession::CheckReplay(const Options& options) {
  const ReplayHeader* header = VisionBackends::SelectedReplayHeader();
  if (!header || options.replayAnyway) return true;  // a file from before the header lines replays as before
  const std::string file = VisionBackends::Selected().substr(7);
  const std::string rate = m_Headless ? Format("{0}", options.fps > 0 ? options.fps : 60.0) : "window";
  std::string recorded, here;
  auto differs = [&](std::string_view what, const std::string& then, const std::string& now) {
    if (then == now) return;
    recorded += (recorded.empty() ? "" : ", ") + std::string(what) + " " + then;
    here += (here.empty() ? "" : ", ") + std::string(what) + " " + now;
  };
  if (header->hasRun) {
    // A window's frames follow the wall clock: its recording replays at any fixed rate, and a replay in a
    // window cannot keep to a recorded one.
    if (header->rate != "window" && m_Headless) differs("rate", header->rate, rate);
    differs("size", Format("{0}x{1}", header->width, header->height),
            Format("{0}x{1}", options.width, options.height));
    differs("seed", Format("{0}", static_cast<unsigned long long>(header->seed)),
            Format("{0}", static_cast<unsigned long long>(options.seed)));
  }
  // Where play starts is only known now when the run starts in the gameplay scene; in a window the player
  // picks it.
  if (header->hasStart && m_StartScene == kGameScene) differs("start", header->start, PlayStart());
  if (recorded.empty()) return true;
  m_Error = Format(
      "the replay '{0}' was recorded with {1}, but this run has {2}: it would not replay the same; run with "
      "the recorded values (--fps, --size, --seed, --level or --arcade) or add --replay-anyway",
      file, recorded, here);
  return false;
}

void GameSession::OnSceneLoaded(Scene* scene, LoadSceneMode /*mode*/) {
  if (!scene || scene->name() != kGameScene) return;
  if (m_Warmup) m_Warmup->Finish();  // every sound is made before play starts
  if (m_PlayStarted) return;
  m_PlayStarted = true;
  const double time = Time::time(), clock = Time::unscaledTime();
  if (m_Recorder && m_Recorder->isOpen())
    m_Recorder->WriteHeaderLine(ReplayFile::FormatStart(PlayStart(), time, clock));
  // A recording whose play started later (after a menu in a window) is answered as much earlier.
  if (const ReplayHeader* header = VisionBackends::SelectedReplayHeader();
      m_Replaying && header && header->hasStart)
    ReplayVision::SetStampShift(time - header->startTime);
}

bool GameSession::FinishRecording() {
  if (!m_Recorder) return true;
  m_Recorder->Detach();
  m_Recorder->Close();
  return !m_Recorder->failed();
}

GameSession::~GameSession() {
  if (m_ListeningForPlay) SceneManager::sceneLoaded().RemoveListener(this, &GameSession::OnSceneLoaded);
  ReplayVision::SetStampShift(0);
  if (m_Recorder) m_Recorder->Detach();
  PlayView::Set(nullptr);
  SimFeet::SetPicture(nullptr);
  // Objects may store settings when they are destroyed (the settings screen does): the engine goes first.
  m_Engine.reset();
  m_Picture.reset();
  m_LostPicture.reset();
  PlayerPrefs::Save();
  Analytics::Close();
  PlayerPrefs::Close();
}

bool GameSession::OpenDataDir(const Options& options) {
  if (m_DataDir.empty()) return true;  // no folder at all: said by ResolveDataDir; the game runs on defaults
  if (options.readOnlyData) {
    // Another copy may own the folder: read what it stored, write nothing, take no lock.
    if (!std::filesystem::is_directory(m_DataDir))
      std::fprintf(stderr, "juggle: the data folder %s does not exist; running on default settings\n",
                   m_DataDir.c_str());
    else
      PlayerPrefs::Open(m_DataDir, true);
    std::fprintf(stderr, "juggle: read-only data: nothing is stored in %s during this run\n",
                 m_DataDir.c_str());
    return true;
  }
  if (!EnsureDataDir(m_DataDir)) {
    m_Error =
        Format("the data folder '{0}' cannot be used (see the line above); choose another with --data-dir",
               m_DataDir.string());
    return false;
  }
  std::string error;
  m_Lock = DataDirLock::Acquire(m_DataDir, error);
  if (!m_Lock) {
    m_Error = error;
    return false;
  }
  std::vector<std::string> ours;
  for (std::string_view name : AOSManager::kModelFiles) ours.emplace_back(name);
  TightenDataDir(m_DataDir, ours);
  PlayerPrefs::Open(m_DataDir);
  Analytics::Open(m_DataDir);
  return true;
}

void GameSession::Notice(std::string line, std::string_view forPlayer) {
  std::fprintf(stderr, "juggle: %s\n", line.c_str());
  m_Notice = std::move(line);
  PlayerNotice::Post(forPlayer);
}

bool GameSession::Start() {
  if (!m_Ok) return false;
  if (!CheckStart()) {
    // The player may not see the terminal: the menu (or the nearest screen that is built) shows the reason
    // in a panel, and nothing waits for a scene that will never come.
    if (!m_Interactive) return false;
    std::string fallback = "Splash";
    if (!SceneManager::InBuild(fallback)) {
      const auto names = SceneManager::BuildNames();
      if (names.empty()) return false;
      fallback = names.front();
    }
    Notice(m_Error + "; showing the menu instead", m_PlayerError);
    m_Error.clear();
    m_StartScene = fallback;
  } else if (m_Interactive && m_StartScene == "Splash") {
    // A window starts at the menu, which plays the stored level: a level that cannot be played is said now.
    if (std::string message = LevelLoader::NotPlayableMessage(LevelManager::CurrentLevelNoArcade());
        !message.empty())
      Notice(Format("the stored level {0} cannot be played in this build",
                    LevelManager::CurrentLevelNoArcade().number),
             message);
  }
  if (!SceneManager::LoadScene(m_StartScene)) {
    m_Error = Format("the scene '{0}' could not be loaded (see the lines above)", m_StartScene);
    return false;
  }
  return true;
}

bool GameSession::CheckStart() {
  if (!SceneManager::InBuild(m_StartScene)) {
    std::string known;
    for (const std::string& n : SceneManager::BuildNames()) known += " " + n;
    m_Error = Format("the scene '{0}' is not built into the game (known:{1})", m_StartScene, known);
    m_PlayerError = Format("The screen \"{0}\" is not in this build of the game.", m_StartScene);
    return false;
  }
  if (m_StartScene == kGameScene) {
    // The gameplay scene loads the level scene of the stored level at once: a level whose scene is not in
    // this build would leave the game waiting for ever, so it is refused here, before the first frame.
    const Level& level = LevelManager::CurrentLevel();
    const std::string_view scene = LevelLoader::SceneNameFor(level.levelType);
    if (m_Headless && level.levelType == CommEnum::LevelType::INVALID) {
      // The closing entry returns to the menu, which nobody presses in a headless run.
      m_Error = Format(
          "the stored level {0} is the end of the sequence (every level has been played), so a headless run "
          "has "
          "nothing to play; start one with --level N",
          level.number);
      return false;
    }
    m_PlayerError = LevelLoader::NotPlayableMessage(level);
    if (!SceneManager::InBuild(scene)) {
      std::string playable;
      // The levels that can be played (the closing entry only leads back to the menu).
      for (const auto& entry : LevelManager::Levels())
        if (entry->levelType != CommEnum::LevelType::INVALID &&
            SceneManager::InBuild(LevelLoader::SceneNameFor(entry->levelType)))
          playable += (playable.empty() ? "" : ", ") + std::to_string(entry->number);
      m_Error = Format(
          "the {0} level {1} ({2}) needs the scene \"{3}\", which is not in this build; start a level that "
          "is "
          "(--level N with N one of: {4})",
          LevelManager::GetForceToLoad() ? "chosen" : "stored", level.number, CommEnum::Name(level.levelType),
          scene, playable.empty() ? std::string("none") : playable);
      return false;
    }
  }
  return true;
}

// The frame has been presented when Engine::Frame returns: the capture-to-mark sample of a result shown in
// it closes here, on the real clock.
void GameSession::Frame(double seconds) {
  m_Engine->Frame(seconds);
  VisionLatency::FramePresented();
  if (m_Camera && !m_CameraLost && m_Camera->lost()) OnCameraLost();
}

void GameSession::OnCameraLost() {
  m_CameraLost = true;
  const std::string vision = VisionBackends::Selected();
  if (vision.rfind("webcam", 0) != 0) return;  // the camera was only the picture behind the scene
  if (!m_Interactive || !VisionBackends::Select("pointer")) {
    Debug::LogError(
        Format("{0} was lost: the webcam back end has no picture to look at any more; no foot "
               "is seen from now on",
               m_Camera->name()));
    return;
  }
  // The pointer's feet live in a picture of the screen's own size, as when no camera was asked for, so that
  // the picture, the result boxes and the marks agree again. The lost camera stays (the summary reads it).
  auto synthetic = std::make_unique<SyntheticPicture>(Screen::width(), Screen::height());
  synthetic->followScreen = true;
  SimFeet::SetPicture(synthetic.get());
  m_LostPicture = std::move(m_Picture);
  m_Picture = std::move(synthetic);
  m_Render->SetBackgroundSource(m_Picture.get());
  AOSManager::Instance()->ReplaceVision();
  Notice(Format("{0} was lost (see the error above); playing with the pointer", m_Camera->name()),
         "The camera stopped, so the game is played with the mouse or touch for now. Check the camera "
         "and start the game again to play with it.");
}
void GameSession::Frame() { Frame(m_Engine->options().frameStep); }

}  // namespace juggle
