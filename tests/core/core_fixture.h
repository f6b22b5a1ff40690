#pragma once
// The game core's test world: a headless engine with the physics, stored settings in a fresh temporary
// folder, and the process-wide stores (catalogue flags, wallet, inventory, analytics, social SDK) back at
// their start state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/level_manager.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_system.h"
#include "platform/services/analytics.h"
#include "platform/services/social_sdk.h"
#include "platform/storage/player_prefs.h"
#include "ui/fish_wallet.h"
#include "ui/shoes_inventory.h"

namespace juggle::core_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "juggle-core-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) m_Path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_Path; }

 private:
  std::filesystem::path m_Path;
};

// Stored settings and process-wide stores only (no engine).
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    EXPECT_FALSE(m_Dir.Path().empty()) << "could not make a temporary folder: check that /tmp is writable";
    EXPECT_TRUE(PlayerPrefs::Open(m_Dir.Path())) << "could not open the stored settings in " << m_Dir.Path();
    LevelManager::SetForceToLoad(false);
    LevelManager::SetShowTutorial(false);
    FishWallet::Unload();
    ShoesInventory::Unload();
    Analytics::ClearRecorded();
    SocialSdk::Reset();
  }
  ~StoreTest() override {
    PlayerPrefs::Close();
    FishWallet::Unload();
    ShoesInventory::Unload();
    LevelManager::SetForceToLoad(false);
  }

  // Names of the analytics events sent so far.
  static std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    for (const AnalyticsEvent& e : Analytics::Recorded()) names.push_back(e.name);
    return names;
  }
  // Closes and opens the stored settings again, as a new start of the game would.
  void Reopen() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(m_Dir.Path()));
  }

 private:
  TempDir m_Dir;
};

// A headless engine with the physics on top of the stores.
class CoreTest : public StoreTest {
 protected:
  CoreTest() : physics(engine.AddSystem(std::make_unique<PhysicsSystem>())) {}

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  // Runs frames until the condition holds (at most max); returns whether it did.
  bool FramesUntil(const std::function<bool()>& done, int max = 600) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      engine.Frame(1.0 / 60);
    }
    return done();
  }

  Engine engine;
  PhysicsSystem& physics;
};

}  // namespace juggle::core_test
