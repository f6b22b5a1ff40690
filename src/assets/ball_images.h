#pragma once
#include "assets/asset_set.h"
#include "assets/raster.h"

namespace juggle::assets {

// Ball drawings, also used inside the item icons. `centre` and `radius` are in pixels of the canvas; the
// American football is drawn tilted with its half length equal to `radius`, and the bomb's fuse and spark
// reach out of the body's circle towards the upper right.
void DrawSoccerBall(Canvas& canvas, Vec2 centre, float radius);
void DrawFootball(Canvas& canvas, Vec2 centre, float radius);
void DrawBasketball(Canvas& canvas, Vec2 centre, float radius);
void DrawBomb(Canvas& canvas, Vec2 centre, float radius);

// "ball_soccer", "ball_football", "ball_basketball", "ball_bomb" (128 x 128).
void GenerateBallImages(AssetSet& into);

}  // namespace juggle::assets
