#pragma once
#include "assets/asset_set.h"

namespace juggle::assets {

// The penguin mascot (256 x 256): "mascot" (idle), "mascot_hi" (waving), "mascot_win" (cheering),
// "mascot_lose" (sad).
void GenerateMascotImages(AssetSet& into);

}  // namespace juggle::assets
