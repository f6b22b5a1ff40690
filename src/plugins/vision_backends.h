#pragma once
// The vision back ends the game can run behind the plug-in class (--vision NAME). Selecting one registers its
// factory under AOSManager::kPluginClassName, so the bridge creates that back end when it starts.
//
//   VisionBackends::Select("null");                 // every frame answered with an empty result
//   VisionBackends::Select("replay:run.replay");    // results recorded earlier, one per frame
//
// A choice is a back end's name, optionally followed by ':' and an argument (a file, a device number).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bridge/plugin_registry.h"
#include "plugins/replay_file.h"

namespace juggle {

class VisionBackends {
 public:
  // Gets the text after "name:" (empty without one) and returns the factory, or an empty factory after an
  // error line saying why the back end cannot start.
  using Maker = std::function<PluginFactory(std::string_view argument)>;

  // Registers the chosen back end. False, with an error line, for an unknown name (the line lists the known
  // ones) or a back end that cannot start; the earlier choice, if any, then stays.
  static bool Select(std::string_view choice);
  // The choice selected last (empty before any).
  static std::string Selected();
  // The header of the replay file the last Select loaded (null when that choice was no replay).
  static const ReplayHeader* SelectedReplayHeader();

  // Adds (or replaces) a back end. `usage` is how it is written on the command line ("replay:FILE").
  static void Add(std::string name, std::string usage, std::string description, Maker make);
  // "usage - description" for each back end, in the order they were added.
  static std::vector<std::string> Describe();
  static bool Has(std::string_view name);
};

}  // namespace juggle
