#include "assets/asset_library.h"

#include "assets/asset_set.h"

namespace juggle::assets {

namespace {

const AssetSet& Cache() {
  // A function-local static is initialised exactly once, even when several threads ask at the same time.
  static const AssetSet s_Assets = BuildAssetSet();
  return s_Assets;
}

template <class Map>
std::vector<std::string> Keys(const Map& map) {
  std::vector<std::string> names;
  names.reserve(map.size());
  for (const auto& entry : map) names.push_back(entry.first);
  return names;
}

}  // namespace

const Image* GetImage(std::string_view name) {
  const auto& images = Cache().images;
  const auto it = images.find(name);
  return it == images.end() ? nullptr : &it->second;
}

const Sound* GetSound(std::string_view name) {
  const auto& sounds = Cache().sounds;
  const auto it = sounds.find(name);
  return it == sounds.end() ? nullptr : &it->second;
}

std::vector<std::string> ImageNames() { return Keys(Cache().images); }

std::vector<std::string> SoundNames() { return Keys(Cache().sounds); }

void GenerateAll() { (void)Cache(); }

}  // namespace juggle::assets
