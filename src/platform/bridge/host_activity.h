#pragma once
// The host's own plug-in classes: the player class whose static field "currentActivity" holds the activity,
// and the activity itself, which the game hands to plug-ins through their "SetContext" method.
//
//   PluginObject player = PluginRegistry::Create(kPlayerClassName);
//   PluginObject activity = player.GetStatic<PluginObject>("currentActivity");
//
// The activity's fields (read with GetStatic): "persistentDataPath" and "streamingAssetsPath" (String, the
// running engine's folders, read when asked), "platform" (String), "isHeadless" (boolean). It has no methods.
#include <string_view>

#include "platform/bridge/plugin.h"

namespace juggle {

inline constexpr std::string_view kPlayerClassName = "juggle.host.GamePlayer";
inline constexpr std::string_view kActivityClassName = "juggle.host.GameActivity";

// Registers the two classes (once; later calls do nothing).
void RegisterHostClasses();

// The one activity object of the process.
PluginObject CurrentActivity();

}  // namespace juggle
