#pragma once
// A complete set of generated assets, and the groups that fill it. The game reads the cached set through
// asset_library.h; tests and the timing tool build fresh sets from here.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "assets/asset_types.h"

namespace juggle::assets {

struct AssetSet {
  std::map<std::string, Image, std::less<>> images;
  std::map<std::string, Sound, std::less<>> sounds;
};

// One group of related assets (balls, shoes, music, ...), generated together. The group names what it makes,
// so that the library can generate only the group of the asset asked for.
struct AssetGroup {
  std::string_view name;
  void (*generate)(AssetSet& into);
  std::span<const std::string_view> images;  // the images `generate` makes
  std::span<const std::string_view> sounds;  // the sounds `generate` makes
};

// All groups, in generation order.
std::span<const AssetGroup> AssetGroups();

// Generates every group into a new set. Deterministic: every call gives the same set.
AssetSet BuildAssetSet();

// Calls work(i) for every i below count, side by side on several threads (the calling thread among them),
// and returns when all are done; the first exception thrown is rethrown then.
void RunSideBySide(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace juggle::assets
