/*
 * Keeps a locked list of class names with their factories and makes plug-in objects from it. Each
 * public call takes the lock for its list work, but Create releases it before running the factory.
 * The names are unique because Register replaces a matching entry instead of adding a second one.
 */
#include "platform/bridge/plugin_registry.h"

#include <algorithm>
#include <mutex>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

struct Entry {
  std::string name;
  PluginFactory factory;
};

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
};

Registry& State() {
  static Registry r;
  return r;
}

}  // namespace

void PluginRegistry::Register(std::string_view className, PluginFactory factory) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  for (Entry& e : r.entries)
    if (e.name == className) {
      e.factory = std::move(factory);
      return;
    }
  r.entries.push_back({std::string(className), std::move(factory)});
}

bool PluginRegistry::Unregister(std::string_view className) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  return std::erase_if(r.entries, [&](const Entry& e) { return e.name == className; }) > 0;
}

bool PluginRegistry::IsRegistered(std::string_view className) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  return std::any_of(r.entries.begin(), r.entries.end(), [&](const Entry& e) { return e.name == className; });
}

std::vector<std::string> PluginRegistry::ClassNames() {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> out;
  for (const Entry& e : r.entries) out.push_back(e.name);
  // Entries stand in order of registration; sorting makes the result independent of it.
  std::sort(out.begin(), out.end());
  return out;
}

PluginObject PluginRegistry::Create(std::string_view className) {
  // A copy of the factory is taken under the lock, so replacing or unregistering the class
  // meanwhile cannot destroy the one about to run. It stays empty when no name matches.
  PluginFactory factory;
  {
    Registry& r = State();
    std::lock_guard lock(r.mutex);
    for (const Entry& e : r.entries)
      if (e.name == className) factory = e.factory;
  }
  if (!factory) {
    Debug::LogError(
        Format("Plug-in class '{0}' not found: no plug-in of that name is registered (for the vision "
               "plug-in, choose a back end with --vision)",
               className));
    return {};
  }
  // The factory runs outside the lock: it may register or create other classes.
  std::unique_ptr<Plugin> plugin = factory();
  if (!plugin) {
    Debug::LogError(
        Format("Plug-in class '{0}' could not be created: its factory made no object", className));
    return {};
  }
  // The name is set only after the factory returns, so a plug-in's constructor still sees an empty
  // className().
  plugin->m_ClassName = std::string(className);
  return PluginObject(std::shared_ptr<Plugin>(std::move(plugin)));
}

}  // namespace juggle
