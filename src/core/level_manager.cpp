#include "core/level_manager.h"

#include <optional>
#include <string>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/services/analytics.h"
#include "platform/storage/player_prefs.h"

namespace juggle {

using CommEnum::BallType;
using CommEnum::LevelType;

namespace {

// The stored index that was last reported as out of range, so one bad value is reported once, not at every
// call.
std::optional<std::int32_t> s_ReportedBadIndex;

// Makes the stored value usable as an index into s_Levels: -3 becomes 0, and a value past the end
// becomes LAST_INDEX, the closing entry.
std::int32_t ClampStoredIndex(std::int32_t stored) {
  if (stored >= 0 && stored <= LevelManager::LAST_INDEX) return stored;
  const std::int32_t clamped = stored < 0 ? 0 : LevelManager::LAST_INDEX;
  // An empty optional differs from every number, so the first bad value is reported, and so is a
  // later one that differs from it.
  if (s_ReportedBadIndex != stored) {
    s_ReportedBadIndex = stored;
    Debug::LogWarning(
        Format("The stored level \"currentLevel\" is {0}, outside the catalogue's 0 to {1}; playing level "
               "{2} instead. "
               "Delete the key from the stored settings to start from the first level.",
               stored, LevelManager::LAST_INDEX, clamped));
  }
  return clamped;
}

}  // namespace

void LevelManager::Initialize() {
  if (s_Levels.empty() && !s_ArcadeModeLevel) {
    s_Levels.reserve(LAST_INDEX + 1);
    auto add = [](std::int32_t number, LevelType type, std::int32_t kicks, std::int32_t combo,
                  BallType ball) {
      s_Levels.push_back(std::make_shared<const Level>(number, type, kicks, combo, ball));
    };
    add(0, LevelType::NO_KICKS, 10, 0, BallType::SOCCER);
    add(1, LevelType::NO_KICKS, 20, 0, BallType::SOCCER);
    add(2, LevelType::NO_COMBOS, 0, 4, BallType::SOCCER);  // completing it opens the arcade mode
    add(3, LevelType::BONUS, 10, 0, BallType::SOCCER);
    add(4, LevelType::BLOCK, 0, 0, BallType::SOCCER);
    add(5, LevelType::NO_KICKS, 10, 0, BallType::FOOTBALL);
    add(6, LevelType::NO_COMBO_KICKS, 10, 4, BallType::FOOTBALL);
    add(7, LevelType::BONUS, 0, 0, BallType::SOCCER);
    s_BackToSplashLevel = std::make_shared<const Level>(8, LevelType::INVALID, 0, 0, BallType::SOCCER);
    s_Levels.push_back(s_BackToSplashLevel);
    s_ArcadeModeLevel = std::make_shared<const Level>(9, LevelType::ARCADEMODE, 0, 0, BallType::SOCCER);
  }
  // Progress the store refused is kept in memory: the run goes on from there.
  s_CurrentLevel = s_UnsavedLevel >= 0
                       ? s_UnsavedLevel
                       : ClampStoredIndex(PlayerPrefs::GetIntChecked(PLAYERPREF_CURRENTLEVEL, 0));
}

void LevelManager::Unload() {
  s_UnsavedLevel = -1;
  s_WarnedUnsaved = false;
}

const Level& LevelManager::CurrentLevel() {
  Initialize();
  if (s_ForceToLoadArcade) return *s_ArcadeModeLevel;
  return *s_Levels[static_cast<std::size_t>(s_CurrentLevel)];
}

const Level& LevelManager::CurrentLevelNoArcade() {
  Initialize();
  return *s_Levels[static_cast<std::size_t>(s_CurrentLevel)];
}

const Level& LevelManager::NextLevel() {
  Initialize();
  if (s_ForceToLoadArcade) return *s_BackToSplashLevel;
  // Looks the same as CurrentLevel because SaveLevel has already moved on: completing level 2
  // stores 3, and this call reads 3 and returns the bonus level.
  return *s_Levels[static_cast<std::size_t>(s_CurrentLevel)];
}

void LevelManager::SaveLevel() {
  Initialize();
  const std::int32_t completed = s_CurrentLevel;
  // The closing entry is the end of the sequence: progress never goes past it.
  const std::int32_t next = completed < LAST_INDEX ? completed + 1 : LAST_INDEX;
  PlayerPrefs::Batch batch;
  PlayerPrefs::SetInt(PLAYERPREF_CURRENTLEVEL, next);
  const bool stored = batch.Commit();
  if (stored) {
    s_UnsavedLevel = -1;
    if (!PlayerPrefs::Save())
      Debug::LogWarning(Format(
          "Level {0} was stored as completed but the stored settings could not be flushed to disk; the "
          "progress is kept unless the machine loses power before the next flush.",
          completed));
  } else {
    s_UnsavedLevel = next;
    if (!s_WarnedUnsaved) {
      s_WarnedUnsaved = true;
      Debug::LogWarning(Format(
          "Level {0} is completed, but the progress cannot be stored; it is kept for this run only and "
          "will not be saved.",
          completed));
    }
  }
  // The event follows the progress it reports, so a logged completion is never one that was not kept.
  Analytics::CustomEvent("levelComplete" + std::to_string(completed));
}

}  // namespace juggle
