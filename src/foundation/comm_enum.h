#pragma once
// The game's shared enumerations. Their numbers are stored in the settings and passed between parts of the
// game, so they must not change.
#include <cstdint>

namespace juggle::CommEnum {

// Which models the vision plug-in runs on a frame.
enum class VisionMode : std::int32_t {
  INVALID = -1,
  DETECT_TO_CLASSIFY_MODE = 0,
  DETECT_MODE = 1,
  CLASSIFY_MODE = 2,
};

// Whether the vision controller runs for the developer screen or for play.
enum class VisionToolMode : std::int32_t {
  MODE_TOOL = 0,
  MODE_GAME = 1,
};

// Kind of a level.
enum class LevelType : std::int32_t {
  INVALID = -1,  // the closing entry of the catalogue: back to the start scene
  NO_KICKS = 0,
  NO_COMBOS = 1,
  NO_COMBO_KICKS = 2,
  TUTORIAL = 3,
  FREE_PLAY = 4,
  BONUS = 5,
  BLOCK = 6,
  ARCADEMODE = 7,
  Count = 8,
};

// Kind of ball; each kind has its own pool.
enum class BallType : std::int32_t {
  INVALID = -1,
  SOCCER = 0,
  FOOTBALL = 1,
  BASKETBALL = 2,
  BOMBBALL = 3,
  Count = 4,
};

enum class FootType : std::int32_t {
  INVALID = -1,
  LEFT = 0,
  RIGHT = 1,
  Count = 2,
};

// Shoe skin of the feet. Starts at 1.
enum class ShoesType : std::int32_t {
  INVALID = 1,
  DEFAULT = 2,
  FISH = 3,
  PENGUIN = 4,
  SNOWBOOTS = 5,
  Count = 6,
};

}  // namespace juggle::CommEnum
