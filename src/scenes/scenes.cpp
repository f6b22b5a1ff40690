/*
 * Gathers the scene builders of the game into one registration call and writes the starting level
 * to the player preferences.
 */
#include "scenes/scenes.h"

#include "core/level_manager.h"
#include "platform/storage/player_prefs.h"
#include "scenes/gameplay_scenes.h"
#include "scenes/menu_scenes.h"
#include "scenes/physics_demo.h"
#include "scenes/settings_scene.h"

namespace juggle {

void RegisterScenes() {
  RegisterGameScene();
  RegisterKickLevelScene();
  RegisterBonusLevelScene();
  RegisterBlockLevelScene();
  RegisterArcadeLevelScene();
  RegisterSettingsScene();
  RegisterMenuScene();
  RegisterShopScene();
  RegisterVisionDevScene();
  RegisterPhysicsDemo();
}

void SetStoredLevel(int level) {
  // The level is stored as given, so the caller must pass a valid one.
  PlayerPrefs::SetInt(LevelManager::PLAYERPREF_CURRENTLEVEL, level);
  PlayerPrefs::Save();
}

}  // namespace juggle
