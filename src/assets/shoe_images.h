#pragma once
#include "assets/asset_set.h"

namespace juggle::assets {

// Foot marks seen from above, toe up (96 x 160): "shoe_<skin>_left" and "shoe_<skin>_right" for the skins
// default, fish, penguin and snowboots (the right shoe mirrors the left), and "shoe_glow" (128 x 192), the
// soft glow drawn under a mark.
void GenerateShoeImages(AssetSet& into);

}  // namespace juggle::assets
