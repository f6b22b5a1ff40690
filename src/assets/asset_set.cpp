#include "assets/asset_set.h"

#include <array>

#include "assets/ball_images.h"
#include "assets/floor_image.h"
#include "assets/mascot_images.h"
#include "assets/pickup_images.h"
#include "assets/shoe_images.h"
#include "assets/ui_images.h"

namespace juggle::assets {

std::span<const AssetGroup> AssetGroups() {
  static constexpr std::array<AssetGroup, 6> kGroups{{
      {"balls", GenerateBallImages},
      {"shoes", GenerateShoeImages},
      {"pickups", GeneratePickupImages},
      {"mascot", GenerateMascotImages},
      {"ui", GenerateUiImages},
      {"floor", GenerateFloorImage},
  }};
  return kGroups;
}

AssetSet BuildAssetSet() {
  AssetSet set;
  for (const AssetGroup& group : AssetGroups()) group.generate(set);
  return set;
}

}  // namespace juggle::assets
