/*
 * Instantiates the pool base explicitly for the arcade item kinds, so that its members are
 * compiled here for each of them, even those no caller uses.
 */
#include "modes/arcade_item_pools.h"

namespace juggle {

template class ObjectPool<ArcadeItemBasketBallPool, ArcadeItemScript>;
template class ObjectPool<ArcadeItemBombPool, ArcadeItemScript>;
template class ObjectPool<ArcadeItemFishPool, ArcadeItemScript>;
template class ObjectPool<ArcadeItemFootBallPool, ArcadeItemScript>;
template class ObjectPool<ArcadeItemSizeDownPool, ArcadeItemScript>;
template class ObjectPool<ArcadeItemSizeUpPool, ArcadeItemScript>;
template class ObjectPool<ArcadeItemSoccerBallPool, ArcadeItemScript>;

}  // namespace juggle
