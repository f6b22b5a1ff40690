#pragma once
// The fixed sequence of levels and the player's progress through it.
//
// Entries 0..8 form the list; 8 is the closing entry (its loading returns to the start scene) and 9, the
// arcade entry, lives outside the list. Progress is the index of the level reached, stored as the integer
// "currentLevel" (absent: 0) and flushed to disk at once when a level is completed. Every operation that
// answers a level reloads that index first, so a change by another writer is seen at the next call. When the
// store refuses the write (read-only data, a full disk, a newer game's file) the reached index is kept in
// memory for the rest of the run instead, with one warning that it will not be saved.
//
// A stored index outside 0..8 (the game never writes one) is clamped into 0..8 with one warning line.
//
// Two flags live in memory only and are set by the menu before play starts: force-arcade (the current level
// is the arcade entry and the next one the closing entry) and show-tutorial (read and cleared by the HUD).
#include <cstdint>
#include <memory>
#include <vector>

#include "core/level.h"

namespace juggle {

class LevelManager {
 public:
  static constexpr const char* PLAYERPREF_CURRENTLEVEL = "currentLevel";
  static constexpr std::int32_t LAST_INDEX = 8;  // the closing entry

  // Builds the catalogue once and reloads the stored index.
  static void Initialize();
  // The arcade entry when force-arcade is set, else the entry at the stored index.
  static const Level& CurrentLevel();
  // The entry at the stored index, whatever the flag.
  static const Level& CurrentLevelNoArcade();
  // The closing entry when force-arcade is set, else the entry at the stored index (call it after SaveLevel:
  // that is the level after the completed one).
  static const Level& NextLevel();
  // Records that the level at the stored index is completed: the next index stored and flushed, then the
  // analytics event "levelComplete<index>". The next call reloads the index (or takes the one kept in memory
  // when the store refused it).
  static void SaveLevel();
  // Forgets progress kept in memory (after another data folder was opened).
  static void Unload();

  static void SetForceToLoad(bool isForced) { s_ForceToLoadArcade = isForced; }
  static bool GetForceToLoad() { return s_ForceToLoadArcade; }
  static void SetShowTutorial(bool show) { s_ShowTutorial = show; }
  static bool GetShowTutorial() { return s_ShowTutorial; }

  // The catalogue as built (empty before the first Initialize), and the two entries outside the index.
  static const std::vector<std::shared_ptr<const Level>>& Levels() { return s_Levels; }
  static const Level* ArcadeModeLevel() { return s_ArcadeModeLevel.get(); }
  static const Level* BackToSplashLevel() { return s_BackToSplashLevel.get(); }
  // The index loaded by the last Initialize.
  static std::int32_t CurrentIndex() { return s_CurrentLevel; }

 private:
  inline static std::vector<std::shared_ptr<const Level>> s_Levels;
  inline static std::int32_t s_CurrentLevel = 0;
  inline static std::shared_ptr<const Level> s_ArcadeModeLevel;
  inline static std::shared_ptr<const Level> s_BackToSplashLevel;
  inline static bool s_ForceToLoadArcade = false;
  inline static bool s_ShowTutorial = false;
  inline static std::int32_t s_UnsavedLevel = -1;  // -1: none; else the reached index the store refused
  inline static bool s_WarnedUnsaved = false;
};

}  // namespace juggle
