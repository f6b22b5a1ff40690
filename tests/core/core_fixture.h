#pragma once
// The game core's test world: a headless engine with the physics, stored settings in a fresh temporary
// folder, and the process-wide stores (catalogue flags, wallet, inventory, analytics, social SDK) back at
// their start state.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/fish_wallet.h"
#include "core/level_manager.h"
#include "core/shoes_inventory.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_system.h"
#include "platform/services/analytics.h"
#include "platform/services/social_sdk.h"
#include "platform/storage/player_prefs.h"
#include "support/engine_frames.h"
#include "support/temp_dir.h"

namespace juggle::core_test {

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
    LevelManager::Unload();
    Analytics::ClearRecorded();
    SocialSdk::Reset();
  }
  ~StoreTest() override {
    PlayerPrefs::Close();
    FishWallet::Unload();
    ShoesInventory::Unload();
    LevelManager::Unload();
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
  const std::filesystem::path& DataDir() const { return m_Dir.Path(); }

 private:
  test::TempDir m_Dir{"juggle-core"};
};

// A headless engine with the physics on top of the stores.
class CoreTest : public StoreTest {
 protected:
  CoreTest() : physics(engine.AddSystem(std::make_unique<PhysicsSystem>())) {}

  void Frames(int n) { test::Frames(engine, n); }
  // Runs frames until the condition holds (at most max); returns whether it did.
  bool FramesUntil(const std::function<bool()>& done, int max = 600) {
    return test::FramesUntil(engine, done, max);
  }

  Engine engine;
  PhysicsSystem& physics;
};

}  // namespace juggle::core_test
