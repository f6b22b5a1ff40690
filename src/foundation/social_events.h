#pragma once
// The game's app events for the social-network SDK: a completed level is logged as the standard
// level-achieved event with its description and level number.
#include <string_view>

namespace juggle {

class SocialEvents {
 public:
  static constexpr const char* EVENT_LEVEL_ACHIEVED = "level_achieved";
  static constexpr const char* PARAM_DESCRIPTION = "description";
  static constexpr const char* PARAM_LEVEL = "level";

  // No value to sum, PARAM_DESCRIPTION = description, PARAM_LEVEL = level.
  static void LogLevelAchievedEvent(std::string_view description, int level);
};

}  // namespace juggle
