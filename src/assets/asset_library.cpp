#include "assets/asset_library.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "assets/asset_set.h"

namespace juggle::assets {

namespace {

// One group's assets, generated the first time one of them is asked for.
struct GroupCache {
  std::once_flag once;
  AssetSet set;
};

GroupCache& Cache(std::size_t group) {
  // A function-local static is initialised exactly once, even when several threads ask at the same time.
  static const std::unique_ptr<GroupCache[]> s_Groups = std::make_unique<GroupCache[]>(AssetGroups().size());
  return s_Groups[group];
}

const AssetSet& Group(std::size_t group) {
  GroupCache& cache = Cache(group);
  // Callers that ask while another thread generates the group wait for it; a group that throws is tried
  // again by the next caller.
  std::call_once(cache.once, [&] { AssetGroups()[group].generate(cache.set); });
  return cache.set;
}

// Every image group, generated side by side the first time any image is asked for: the images are quick to
// draw and every screen shows several groups of them.
void GenerateImages() {
  static std::once_flag s_Once;
  std::call_once(s_Once, [] {
    const std::span<const AssetGroup> groups = AssetGroups();
    RunSideBySide(groups.size(), [groups](std::size_t i) {
      if (!groups[i].images.empty()) (void)Group(i);
    });
  });
}

template <class Value>
const Value* Find(std::string_view name, std::span<const std::string_view> AssetGroup::*names,
                  const std::map<std::string, Value, std::less<>> AssetSet::*values) {
  const std::span<const AssetGroup> groups = AssetGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::span<const std::string_view> made = groups[i].*names;
    if (std::find(made.begin(), made.end(), name) == made.end()) continue;
    const auto& map = Group(i).*values;
    const auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
  }
  return nullptr;
}

std::vector<std::string> Names(std::span<const std::string_view> AssetGroup::*names) {
  std::vector<std::string> all;
  for (const AssetGroup& group : AssetGroups())
    for (const std::string_view name : group.*names) all.emplace_back(name);
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace

const Image* GetImage(std::string_view name) {
  GenerateImages();
  return Find(name, &AssetGroup::images, &AssetSet::images);
}

const Sound* GetSound(std::string_view name) { return Find(name, &AssetGroup::sounds, &AssetSet::sounds); }

bool HasSound(std::string_view name) {
  for (const AssetGroup& group : AssetGroups())
    if (std::find(group.sounds.begin(), group.sounds.end(), name) != group.sounds.end()) return true;
  return false;
}

std::vector<std::string> ImageNames() { return Names(&AssetGroup::images); }

std::vector<std::string> SoundNames() { return Names(&AssetGroup::sounds); }

void GenerateAll() {
  RunSideBySide(AssetGroups().size(), [](std::size_t group) { (void)Group(group); });
}

}  // namespace juggle::assets
