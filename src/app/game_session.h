#pragma once
// One run of the game: stored settings and the event log opened on the data folder, the engine with its
// systems (rendering, plug-in bridge, simulated players, physics, audio), the camera picture, the vision back
// end and the scenes. The program, the whole-scene tests and the benchmarks all start the game through it.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/options.h"
#include "platform/engine/scene.h"

namespace juggle {

class DataDirLock;
class Engine;
class IBackgroundSource;
class RenderSystem;
class ResultRecorder;
class ScenePlayView;
class StartupWarmup;
class WebcamPicture;

class GameSession {
 public:
  // Sets everything up; ok() tells whether it worked (error() says why not).
  GameSession(const Options& options, bool headless);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  bool ok() const { return m_Ok; }
  const std::string& error() const { return m_Error; }
  bool headless() const { return m_Headless; }
  Engine& engine() { return *m_Engine; }
  RenderSystem& render() { return *m_Render; }
  const std::filesystem::path& dataDir() const { return m_DataDir; }
  const std::string& startScene() const { return m_StartScene; }
  // The camera picture when one was asked for and opened (--camera), else nullptr.
  WebcamPicture* camera() const { return m_Camera; }

  // Loads the start scene (the next frame completes the load). A start that cannot be played is refused;
  // in a window (or a scripted run) the menu starts instead and shows the player why (notice() has the line).
  bool Start();
  // What was refused and replaced at setup or start in a window (also printed on stderr); empty when nothing.
  const std::string& notice() const { return m_Notice; }
  // One frame of the given length (headless: the fixed step).
  void Frame(double seconds);
  void Frame();
  // Ends the --record-vision recording (its last writes flushed and synced); false when any write, flush or
  // close of it failed (the error line is logged), so the run does not report success.
  bool FinishRecording();

 private:
  // Makes (or checks) the data folder, takes its lock and opens the stored settings and the event log on it.
  bool OpenDataDir(const Options& options);
  // The checks of the start scene and the level it would play; false with m_Error (and m_PlayerError) set.
  bool CheckStart();
  // Prints line, keeps it as the notice and posts forPlayer for the menu's message panel.
  void Notice(std::string line, std::string_view forPlayer);
  // A replay whose recording ran with other values than this run is refused (m_Error names both), unless
  // --replay-anyway; false when refused.
  bool CheckReplay(const Options& options);
  // The gameplay scene's first coming up: the start of play, recorded, or lined up with the replay's.
  void OnSceneLoaded(Scene* scene, LoadSceneMode mode);
  // "level N" or "arcade": where play starts.
  static std::string PlayStart();
  // A camera lost during the run: the player is told, and the feet follow the mouse or touch from then on.
  void OnCameraLost();

  bool m_Ok = false;
  bool m_Headless;
  // A window or a scripted run: the player reads the screen, not the terminal.
  bool m_Interactive;
  std::string m_Error;
  std::string m_PlayerError;
  std::string m_Notice;
  std::string m_StartScene;
  std::filesystem::path m_DataDir;
  std::unique_ptr<DataDirLock> m_Lock;
  std::unique_ptr<StartupWarmup> m_Warmup;  // a window's start: assets made while the window opens
  std::unique_ptr<Engine> m_Engine;
  RenderSystem* m_Render = nullptr;
  std::unique_ptr<IBackgroundSource> m_Picture;
  std::unique_ptr<IBackgroundSource> m_LostPicture;  // a camera lost during play, kept for the summary
  WebcamPicture* m_Camera = nullptr;
  std::unique_ptr<ScenePlayView> m_PlayView;
  std::unique_ptr<ResultRecorder> m_Recorder;
  bool m_Replaying = false;
  bool m_PlayStarted = false;
  bool m_ListeningForPlay = false;
  bool m_CameraLost = false;
};

// Whether a window can be opened (a display is set and SDL is not told to stay offscreen).
bool DisplayAvailable();

}  // namespace juggle
