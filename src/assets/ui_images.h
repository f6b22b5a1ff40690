#pragma once
#include "assets/asset_set.h"

namespace juggle::assets {

// Interface pieces, white-ish so the interface can tint them: "button" (9-slice friendly), "button_round",
// "slider_track", "slider_fill", "slider_knob", "panel" (translucent, 9-slice friendly), "particle" (soft
// dot), "star", "finder_arrow", "finder_ring" and "white" (4 x 4).
void GenerateUiImages(AssetSet& into);

}  // namespace juggle::assets
