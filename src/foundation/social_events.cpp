/*
 * Sends a completed level to the social SDK as one app event, copying the description into an
 * owned string.
 */
#include "foundation/social_events.h"

#include <optional>
#include <string>

#include "platform/services/social_sdk.h"

namespace juggle {

void SocialEvents::LogLevelAchievedEvent(std::string_view description, int level) {
  SocialSdk::LogAppEvent(EVENT_LEVEL_ACHIEVED, std::nullopt,
                         {{PARAM_DESCRIPTION, std::string(description)}, {PARAM_LEVEL, level}});
}

}  // namespace juggle
