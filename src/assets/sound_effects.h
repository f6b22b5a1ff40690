#pragma once
#include "assets/asset_set.h"

namespace juggle::assets {

// Short effects (44100 Hz, mono, at most half a second): "kick", "wall", "coin", "bomb", "item_collect",
// "item_vanish", "button_down", "button_up", "block_break".
void GenerateSoundEffects(AssetSet& into);

// Jingles (22050 Hz, mono, up to about 1.6 s): "win", "lose", "level_start".
void GenerateJingles(AssetSet& into);

}  // namespace juggle::assets
