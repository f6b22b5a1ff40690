#pragma once
#include "assets/asset_set.h"

namespace juggle::assets {

// "floor": a seamlessly tileable grass texture (256 x 256) for the synthetic camera picture.
void GenerateFloorImage(AssetSet& into);

}  // namespace juggle::assets
