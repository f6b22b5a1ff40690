#pragma once
// The arcade mode's item field: a grid of tiles over the upper half of the view, the free tiles, the items on
// the field and their spawning, collection and vanishing. One pool per kind of item (arcade_item_pools.h).
//
// A spawn draws a kind with a weight of how many of it may appear now (a ball item only while its ball pool
// has a ball left too), then a free tile at random; a tutorial kind still to be shown is spawned first,
// whatever its weight.
//
// Invariant: a tile is either in the free list (once) or held by exactly one item on the field.
#include <array>
#include <cstdint>
#include <vector>

#include "modes/arcade_item_kinds.h"
#include "modes/arcade_item_script.h"
#include "platform/engine/object.h"

namespace juggle {

class ArcadeItemField {
 public:
  struct SpawnableItemInfo {
    std::int32_t _Count = 0;
    ArcadeItemScript* (*_FuncSpawn)() = nullptr;
    ItemTutorialType _TutorialType = ItemTutorialType::Invalid;
  };
  using Candidates = std::array<SpawnableItemInfo, kArcadeItemKindCount>;

  struct Spawned {
    ArcadeItemScript* item = nullptr;
    ArcadeItemKind kind = ArcadeItemKind::None;
    ItemTutorialType tutorial = ItemTutorialType::Invalid;
    // A tutorial kind was asked for (its item may still have failed to come out of its pool).
    bool tutorialAsked = false;
  };

  // All `columns` x `rows` tiles free, columns outer, rows inner; no item on the field.
  void Reset(std::int32_t columns, std::int32_t rows);

  // Takes a free tile and puts an item on it, under `parent`, on a grid `width` x `height` design units large
  // (the UI root's). `tutorial`: the kind whose tutorial is to come first (Invalid: none). Nothing spawns,
  // and no tile is taken, without a free tile or without a kind with a free item.
  Spawned Spawn(ItemTutorialType tutorial, ArcadeItemListener* listener, Transform* parent, float width,
                float height);
  // An item collected by a ball: its tile is free again and it is back in its pool. The kind it was, or None
  // when no pool took it back.
  ArcadeItemKind Collect(ArcadeItemScript& item);
  // An item whose life or fade ended: the same, without an effect.
  void Vanish(ArcadeItemScript& item);
  // Every item off the field and back into its pool; every tile free.
  void Clear();
  // Every item on the field fades out over `seconds`, then vanishes.
  void FadeOutAll(float seconds);

  const std::vector<ItemTile>& freeTiles() const { return m_AvailableTileIndice; }
  const std::vector<Ref<ArcadeItemScript>>& items() const { return m_ObtainableItems; }
  bool Holds(const ArcadeItemScript* item) const;

  // The candidates of a spawn now, in kind order.
  static void BuildCandidates(Candidates& out);
  // Offers an item back to the item pools in kind order; the kind of the pool that took it, or None.
  static ArcadeItemKind ReturnToItsPool(ArcadeItemScript* item);
  static void ReturnAllItems();

 private:
  void GiveBackTile(ItemTile tile);
  void Forget(const ArcadeItemScript* item);

  std::int32_t m_Columns = 0;
  std::int32_t m_Rows = 0;
  std::vector<ItemTile> m_AvailableTileIndice;
  std::vector<Ref<ArcadeItemScript>> m_ObtainableItems;
};

}  // namespace juggle
