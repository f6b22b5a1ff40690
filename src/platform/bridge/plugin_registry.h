#pragma once
// The plug-in classes known to the process, by class name.
//
//   PluginRegistry::Register("com.example.Vision", [] { return std::make_unique<MyVision>(); });
//   PluginObject o = PluginRegistry::Create("com.example.Vision");
//
// Registering a name again replaces its factory (objects made earlier keep living). The registry is
// process-wide and locked, so any thread may use it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bridge/plugin.h"

namespace juggle {

using PluginFactory = std::function<std::unique_ptr<Plugin>()>;

class PluginRegistry {
 public:
  static void Register(std::string_view className, PluginFactory factory);
  // Returns false when the name was not registered.
  static bool Unregister(std::string_view className);
  static bool IsRegistered(std::string_view className);
  static std::vector<std::string> ClassNames();

  // Creates an object of the class with no constructor arguments. An unknown class (or a factory that makes
  // nothing) gives a null reference and an error line naming the class.
  static PluginObject Create(std::string_view className);
};

}  // namespace juggle
