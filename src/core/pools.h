#pragma once
// The game's pools whose items live in the game core and the vision pipeline: balls (one pool per BallType),
// effects, and the foot marks of each pair of shoes (left and right). Each pool is the scene singleton of its
// own type; its template and count are set in the scene (count 10 by default).
#include "core/ball_script.h"
#include "core/fx_script.h"
#include "foundation/object_pool.h"
#include "vision/vision_mark_ui.h"

namespace juggle {

// Balls, index = BallType.
class SoccerBallPool : public ObjectPool<SoccerBallPool, BallScript> {};
class FootBallPool : public ObjectPool<FootBallPool, BallScript> {};
class BasketBallPool : public ObjectPool<BasketBallPool, BallScript> {};
class BombBallPool : public ObjectPool<BombBallPool, BallScript> {};

// Effects.
class ExplosionFXPool : public ObjectPool<ExplosionFXPool, FXScript> {};
class HitFXPool : public ObjectPool<HitFXPool, FXScript> {};
class BlockBrokenFXPool : public ObjectPool<BlockBrokenFXPool, FXScript> {};
class ScoreFXPool : public ObjectPool<ScoreFXPool, FXScript> {};  // the objects also carry a ScoreEffect

// Foot marks, by shoes.
class VisionMarkDefaultLeftPool : public ObjectPool<VisionMarkDefaultLeftPool, VisionMarkUI> {};
class VisionMarkDefaultRightPool : public ObjectPool<VisionMarkDefaultRightPool, VisionMarkUI> {};
class VisionMarkFishLeftPool : public ObjectPool<VisionMarkFishLeftPool, VisionMarkUI> {};
class VisionMarkFishRightPool : public ObjectPool<VisionMarkFishRightPool, VisionMarkUI> {};
class VisionMarkPenguinLeftPool : public ObjectPool<VisionMarkPenguinLeftPool, VisionMarkUI> {};
class VisionMarkPenguinRightPool : public ObjectPool<VisionMarkPenguinRightPool, VisionMarkUI> {};
class VisionMarkSnowBootsLeftPool : public ObjectPool<VisionMarkSnowBootsLeftPool, VisionMarkUI> {};
class VisionMarkSnowBootsRightPool : public ObjectPool<VisionMarkSnowBootsRightPool, VisionMarkUI> {};

}  // namespace juggle
