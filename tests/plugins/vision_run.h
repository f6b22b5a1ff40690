#pragma once
// A headless game with only the vision bridge, driven the way the vision camera drives it: after each
// rendered frame one frame is sent to the plug-in if the previous one has been answered.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/bridge/bridge.h"
#include "platform/engine/engine.h"
#include "plugins/sim_player_system.h"
#include "support/temp_dir.h"
#include "vision/native_manager.h"

namespace juggle::testing {

namespace fs = std::filesystem;

// The plug-in tests know the shared temporary folder by this name too.
using test::TempDir;

class VisionRun {
 public:
  VisionRun()
      : m_Engine(
            EngineOptions{.dataDir = (m_Dir.Path() / "data").string(),
                          .streamingDir = (fs::path(JUGGLE_SOURCE_DIR) / "data" / "streaming").string()}) {
    // As in the game: the back ends that answer on the main thread tick before the bridge delivers.
    m_Engine.AddSystem(std::make_unique<SimPlayerSystem>());
    m_Engine.AddSystem(std::make_unique<BridgeSystem>());
    s_Ready = true;
    NativeManager::cameraHooks.setReadyToSend = [](bool r) { s_Ready = r; };
    NativeManager::onJsonData().AddListener(this, &VisionRun::OnResult);
    m_Native = NativeManager::Instance()->GetNativeInstance();
    CreateGameObject("Camera").AddComponent<CameraStandIn>(*this);
  }
  ~VisionRun() {
    NativeManager::onJsonData().RemoveListener(this, &VisionRun::OnResult);
    NativeManager::cameraHooks = {};
  }

  // Runs frames until `count` results have come back. A plug-in that answers from its own thread takes real
  // time, so a frame that finds no answer waiting is followed by a short sleep; gives up after a few seconds.
  void RunUntilResults(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (results.size() < count && std::chrono::steady_clock::now() < deadline) {
      if (Bridge::PendingCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      m_Engine.Frame(1.0 / 60);
    }
  }
  void RunFrames(int n) { m_Engine.RunFrames(static_cast<std::uint64_t>(n)); }
  INativeVision& native() { return *m_Native; }
  Engine& engine() { return m_Engine; }
  const fs::path& dir() const { return m_Dir.Path(); }
  void SetSending(bool on) { m_Sending = on; }

  std::vector<std::string> results;
  std::vector<double> resultTimes;   // the game time each result arrived at
  std::vector<double> resultClocks;  // the real clock then (it goes on while the game is paused)
  int sent = 0;

 private:
  struct CameraStandIn : Behaviour {
    explicit CameraStandIn(VisionRun& run) : m_Run(run) {}
    void OnPostRender() override {
      if (!m_Run.m_Sending || !s_Ready) return;
      s_Ready = false;
      ++m_Run.sent;
      m_Run.m_Native->Detect(1);
    }
    VisionRun& m_Run;
  };
  void OnResult(const VisionResult& result) {
    results.emplace_back(result.text);
    resultTimes.push_back(Time::time());
    resultClocks.push_back(Time::unscaledTime());
  }

  static inline bool s_Ready = true;
  TempDir m_Dir{"juggle-plugins"};
  Engine m_Engine;
  INativeVision* m_Native = nullptr;
  bool m_Sending = true;
};

}  // namespace juggle::testing
