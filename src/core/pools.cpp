#include "core/pools.h"

namespace juggle {

// Every pool is compiled with the library here, also those that no other file of the game uses yet.
template class ObjectPool<SoccerBallPool, BallScript>;
template class ObjectPool<FootBallPool, BallScript>;
template class ObjectPool<BasketBallPool, BallScript>;
template class ObjectPool<BombBallPool, BallScript>;
template class ObjectPool<ExplosionFXPool, FXScript>;
template class ObjectPool<HitFXPool, FXScript>;
template class ObjectPool<BlockBrokenFXPool, FXScript>;
template class ObjectPool<ScoreFXPool, FXScript>;
template class ObjectPool<VisionMarkDefaultLeftPool, VisionMarkUI>;
template class ObjectPool<VisionMarkDefaultRightPool, VisionMarkUI>;
template class ObjectPool<VisionMarkFishLeftPool, VisionMarkUI>;
template class ObjectPool<VisionMarkFishRightPool, VisionMarkUI>;
template class ObjectPool<VisionMarkPenguinLeftPool, VisionMarkUI>;
template class ObjectPool<VisionMarkPenguinRightPool, VisionMarkUI>;
template class ObjectPool<VisionMarkSnowBootsLeftPool, VisionMarkUI>;
template class ObjectPool<VisionMarkSnowBootsRightPool, VisionMarkUI>;

}  // namespace juggle
