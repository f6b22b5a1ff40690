#pragma once
// The pools of the arcade items, one per kind; the kind of an item is the pool that takes it back. Their
// templates and sizes are set in the arcade scene.
#include "foundation/object_pool.h"
#include "modes/arcade_item_script.h"

namespace juggle {

class ArcadeItemBasketBallPool : public ObjectPool<ArcadeItemBasketBallPool, ArcadeItemScript> {};
class ArcadeItemBombPool : public ObjectPool<ArcadeItemBombPool, ArcadeItemScript> {};
class ArcadeItemFishPool : public ObjectPool<ArcadeItemFishPool, ArcadeItemScript> {};
class ArcadeItemFootBallPool : public ObjectPool<ArcadeItemFootBallPool, ArcadeItemScript> {};
class ArcadeItemSizeDownPool : public ObjectPool<ArcadeItemSizeDownPool, ArcadeItemScript> {};
class ArcadeItemSizeUpPool : public ObjectPool<ArcadeItemSizeUpPool, ArcadeItemScript> {};
class ArcadeItemSoccerBallPool : public ObjectPool<ArcadeItemSoccerBallPool, ArcadeItemScript> {};

}  // namespace juggle
