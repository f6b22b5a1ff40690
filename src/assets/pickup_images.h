#pragma once
#include "assets/asset_set.h"
#include "assets/raster.h"

namespace juggle::assets {

// A cute blue fish facing right, fitting a square of side `size` centred at `centre`.
void DrawFish(Canvas& canvas, Vec2 centre, float size);
// A gold coin with an embossed star.
void DrawCoin(Canvas& canvas, Vec2 centre, float radius);

// "coin", "fish" (96 x 96), "block" (128 x 128), "block_strong" (the block with iron straps, 128 x 128),
// "block_piece_0" .. "block_piece_3" (64 x 64, the block's quarters with broken inner edges), and the arcade
// item icons "item_basketball", "item_bomb", "item_fish", "item_football", "item_sizedown", "item_sizeup",
// "item_soccerball" (128 x 128).
void GeneratePickupImages(AssetSet& into);

}  // namespace juggle::assets
