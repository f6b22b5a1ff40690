/*
 * Exposes the running engine to plug-ins through two classes that have static fields but no
 * methods. Reading the player's field leads to CurrentActivity, which registers both classes if
 * needed and then creates the activity through the registry like any other plug-in object.
 */
#include "platform/bridge/host_activity.h"

#include <memory>
#include <mutex>

#include "platform/bridge/plugin_registry.h"
#include "platform/engine/engine.h"

namespace juggle {
namespace {

class GameActivity final : public Plugin {
 public:
  // False means "no such method", which PluginObject::Call turns into an error line.
  bool Call(std::string_view, std::span<const PluginArg>) override { return false; }
  std::optional<PluginArg> GetStatic(std::string_view field) const override {
    if (field == "persistentDataPath") return PluginArg(Application::persistentDataPath());
    if (field == "streamingAssetsPath") return PluginArg(Application::streamingAssetsPath());
    if (field == "platform") return PluginArg(Application::platform());
    if (field == "isHeadless") return PluginArg(Application::isHeadless());
    return std::nullopt;
  }
};

class GamePlayer final : public Plugin {
 public:
  bool Call(std::string_view, std::span<const PluginArg>) override { return false; }
  std::optional<PluginArg> GetStatic(std::string_view field) const override {
    if (field == "currentActivity") return PluginArg(CurrentActivity());
    return std::nullopt;
  }
};

}  // namespace

void RegisterHostClasses() {
  static std::once_flag once;
  // Running once also means that a factory registered later under one of these names is not
  // overwritten by the next CurrentActivity call.
  std::call_once(once, [] {
    PluginRegistry::Register(kPlayerClassName, [] { return std::make_unique<GamePlayer>(); });
    PluginRegistry::Register(kActivityClassName, [] { return std::make_unique<GameActivity>(); });
  });
}

PluginObject CurrentActivity() {
  RegisterHostClasses();
  // Registration must come first, or Create would find no factory and the null reference would be
  // kept for good.
  static const PluginObject s_Activity = PluginRegistry::Create(kActivityClassName);
  return s_Activity;
}

}  // namespace juggle
