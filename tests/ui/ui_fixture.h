#pragma once
// The presentation tests' world: a headless engine with silent audio, stored settings in a fresh temporary
// folder, a portrait screen of 720 x 1280 and the process-wide flags back at their start state.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/level_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/screen.h"
#include "platform/services/analytics.h"
#include "platform/storage/player_prefs.h"
#include "support/engine_frames.h"
#include "support/temp_dir.h"
#include "ui/ui_script.h"
#include "vision/vision_ctrl.h"

namespace juggle::ui_test {

inline AudioOptions SilentAudio() {
  AudioOptions o;
  o.silent = true;
  return o;
}

class UiTest : public ::testing::Test {
 protected:
  UiTest() : audio(engine.AddSystem(std::make_unique<AudioSystem>(SilentAudio()))) {
    EXPECT_FALSE(m_Dir.Path().empty()) << "could not make a temporary folder: check that /tmp is writable";
    EXPECT_TRUE(PlayerPrefs::Open(m_Dir.Path())) << "could not open the stored settings in " << m_Dir.Path();
    Screen::SetSize(720, 1280);
    LevelManager::SetForceToLoad(false);
    LevelManager::SetShowTutorial(false);
    LevelManager::Unload();
    Analytics::ClearRecorded();
    VisionCtrl::SetFeetDetected(false);
  }
  ~UiTest() override {
    PlayerPrefs::Close();
    LevelManager::SetForceToLoad(false);
    LevelManager::SetShowTutorial(false);
    VisionCtrl::SetFeetDetected(false);
  }

  void Frames(int n) { test::Frames(engine, n); }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  // Plays of a clip (by name) on a source (by its object's name; empty: any source) in the play log.
  int Plays(std::string_view clip, std::string_view source = {}) const {
    int n = 0;
    for (const AudioPlayRecord& r : audio.PlayLog())
      if (r.clipName() == clip && (source.empty() || r.sourceName() == source)) ++n;
    return n;
  }
  static int EventCount(std::string_view name) {
    int n = 0;
    for (const AnalyticsEvent& e : Analytics::Recorded()) n += e.name == name ? 1 : 0;
    return n;
  }

  LogCapture log;

 private:
  test::TempDir m_Dir{"juggle-ui"};

 protected:
  Engine engine;
  AudioSystem& audio;
};

}  // namespace juggle::ui_test
