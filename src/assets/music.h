#pragma once
#include "assets/asset_set.h"

namespace juggle::assets {

// Seamless music loops (mono, 22050 Hz, peaks at 0.85, flagged as loops), one group each so that they can
// be generated side by side: "music_game", "music_menu", "music_bonus_loop" and "music_bonus".
void GenerateGameMusic(AssetSet& into);
void GenerateMenuMusic(AssetSet& into);
void GenerateBonusLoopMusic(AssetSet& into);
void GenerateBonusMusic(AssetSet& into);

}  // namespace juggle::assets
