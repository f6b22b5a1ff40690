#pragma once
// One entry of the level catalogue. The catalogue (LevelManager) builds its entries once and hands them out
// as const references; copies are plain values.
#include <cstdint>

#include "foundation/comm_enum.h"

namespace juggle {

struct Level {
  Level(std::int32_t number_, CommEnum::LevelType levelType_, std::int32_t targetKicks_,
        std::int32_t targetCombo_, CommEnum::BallType ballType_)
      : number(number_),
        levelType(levelType_),
        targetKicks(targetKicks_),
        targetCombo(targetCombo_),
        ballType(ballType_) {}

  std::int32_t number;            // position of the entry, counted from 0
  CommEnum::LevelType levelType;  // selects the scene and the rules
  std::int32_t targetKicks;       // kicks needed (0 where the kind does not count kicks)
  std::int32_t targetCombo;       // combo length needed (0 where the kind does not count combos)
  CommEnum::BallType ballType;    // kind of ball played in the level

  bool operator==(const Level&) const = default;
};

}  // namespace juggle
