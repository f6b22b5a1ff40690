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

// One group of related assets (balls, shoes, music, ...), generated together.
struct AssetGroup {
  std::string_view name;
  void (*generate)(AssetSet& into);
};

// All groups, in generation order.
std::span<const AssetGroup> AssetGroups();

// Generates every group into a new set. Deterministic: every call gives the same set.
AssetSet BuildAssetSet();

}  // namespace juggle::assets
