#include "assets/asset_set.h"

#include <array>

#include "assets/ball_images.h"
#include "assets/shoe_images.h"

namespace juggle::assets {

std::span<const AssetGroup> AssetGroups() {
  static constexpr std::array<AssetGroup, 2> kGroups{{
      {"balls", GenerateBallImages},
      {"shoes", GenerateShoeImages},
  }};
  return kGroups;
}

AssetSet BuildAssetSet() {
  AssetSet set;
  for (const AssetGroup& group : AssetGroups()) group.generate(set);
  return set;
}

}  // namespace juggle::assets
