/*
 * Keeps the free tiles and the items on the field in step while items move between their pools and
 * the grid. Spawn takes a tile off the free list, draws an item by weight and records it; Collect
 * and Vanish undo this for one item, Clear for all of them. Reset has to run first, as the free
 * list is empty until then and Spawn returns nothing. The item reports back through its listener,
 * which is expected to call Collect or Vanish.
 */
#include "modes/arcade_item_field.h"

#include <algorithm>

#include "core/pools.h"
#include "modes/arcade_item_pools.h"
#include "platform/engine/random.h"

namespace juggle {

using Kind = ArcadeItemKind;
using Tutorial = ItemTutorialType;

namespace {
constexpr std::size_t Index(Kind k) { return static_cast<std::size_t>(k); }
}  // namespace

// Negative sizes count as 0 and leave no tile to spawn on. 2 columns and 3 rows list the tiles as
// (0,0), (0,1), (0,2), (1,0), (1,1), (1,2). Item references are only dropped here; handing the
// items back to their pools is the work of Clear.
void ArcadeItemField::Reset(std::int32_t columns, std::int32_t rows) {
  m_Columns = std::max(0, columns);
  m_Rows = std::max(0, rows);
  const std::size_t tiles = static_cast<std::size_t>(m_Columns) * static_cast<std::size_t>(m_Rows);
  m_AvailableTileIndice.clear();
  m_AvailableTileIndice.reserve(tiles);
  m_ObtainableItems.clear();
  m_ObtainableItems.reserve(static_cast<std::size_t>(
      std::max(1, ArcadeItemBasketBallPool::GetMaxCount() + ArcadeItemBombPool::GetMaxCount() +
                      ArcadeItemFishPool::GetMaxCount() + ArcadeItemFootBallPool::GetMaxCount() +
                      ArcadeItemSizeDownPool::GetMaxCount() + ArcadeItemSizeUpPool::GetMaxCount() +
                      ArcadeItemSoccerBallPool::GetMaxCount())));
  for (int column = 0; column < m_Columns; ++column)
    for (int row = 0; row < m_Rows; ++row) m_AvailableTileIndice.push_back({column, row});
}

// The count of a ball item is the smaller of what its item pool and its ball pool have left: 3
// items but 1 ball weigh 1, and no ball left weighs 0, so the draw passes the kind over. Fish and
// size items need no ball and count their own pool alone.
void ArcadeItemField::BuildCandidates(Candidates& out) {
  out[Index(Kind::Basket)] = {
      std::min(BasketBallPool::GetAvailableCount(), ArcadeItemBasketBallPool::GetAvailableCount()),
      &ArcadeItemBasketBallPool::ProvideSingle, Tutorial::BALL};
  out[Index(Kind::Bomb)] = {
      std::min(BombBallPool::GetAvailableCount(), ArcadeItemBombPool::GetAvailableCount()),
      &ArcadeItemBombPool::ProvideSingle, Tutorial::BOMB};
  out[Index(Kind::Fish)] = {ArcadeItemFishPool::GetAvailableCount(), &ArcadeItemFishPool::ProvideSingle,
                            Tutorial::Invalid};
  out[Index(Kind::Foot)] = {
      std::min(FootBallPool::GetAvailableCount(), ArcadeItemFootBallPool::GetAvailableCount()),
      &ArcadeItemFootBallPool::ProvideSingle, Tutorial::BALL};
  out[Index(Kind::SizeDown)] = {ArcadeItemSizeDownPool::GetAvailableCount(),
                                &ArcadeItemSizeDownPool::ProvideSingle, Tutorial::SIZEDOWN};
  out[Index(Kind::SizeUp)] = {ArcadeItemSizeUpPool::GetAvailableCount(), &ArcadeItemSizeUpPool::ProvideSingle,
                              Tutorial::SIZEUP};
  out[Index(Kind::Soccer)] = {
      std::min(SoccerBallPool::GetAvailableCount(), ArcadeItemSoccerBallPool::GetAvailableCount()),
      &ArcadeItemSoccerBallPool::ProvideSingle, Tutorial::BALL};
}

ArcadeItemField::Spawned ArcadeItemField::Spawn(ItemTutorialType tutorial, ArcadeItemListener* listener,
                                                Transform* parent, float width, float height) {
  Spawned out;
  if (m_AvailableTileIndice.empty()) return out;
  Candidates candidates;
  BuildCandidates(candidates);
  std::int32_t sum = 0;
  // A negative count weighs nothing, in step with the draw below, which skips counts of 0 or less.
  for (const SpawnableItemInfo& c : candidates) sum += std::max(0, c._Count);
  if (sum <= 0) return out;
  std::int32_t r = Random::Range(0, sum);
  const std::size_t tileAt =
      static_cast<std::size_t>(Random::Range(0, static_cast<int>(m_AvailableTileIndice.size())));
  const ItemTile tile = m_AvailableTileIndice[tileAt];
  m_AvailableTileIndice.erase(m_AvailableTileIndice.begin() + static_cast<std::ptrdiff_t>(tileAt));

  ArcadeItemScript* item = nullptr;
  std::int32_t chosen = -1;
  // The first kind in kind order with this tutorial is taken without a look at its count, so BALL
  // always means Basket here. If its pool gives nothing, item stays null and the weighted draw
  // below takes over.
  if (tutorial != Tutorial::Invalid) {
    out.tutorialAsked = true;
    for (std::int32_t i = 0; i < kArcadeItemKindCount; ++i) {
      if (candidates[static_cast<std::size_t>(i)]._TutorialType != tutorial) continue;
      item = candidates[static_cast<std::size_t>(i)]._FuncSpawn();
      chosen = i;
      break;
    }
  }
  if (!item) {
    // Walks the kinds, taking each weight off r until r falls inside one. With weights 2, 0, 3 and
    // r = 3, Basket leaves r = 1, Bomb is skipped, and 1 < 3 picks Fish.
    for (std::int32_t i = 0; i < kArcadeItemKindCount; ++i) {
      const SpawnableItemInfo& c = candidates[static_cast<std::size_t>(i)];
      if (c._Count <= 0) continue;
      if (r < c._Count) {
        item = c._FuncSpawn();
        chosen = i;
        break;
      }
      r -= c._Count;
    }
  }
  if (!item) {
    GiveBackTile(tile);  // nothing came out of the pool: the tile stays free
    return out;
  }

  // Each item at the lower left corner of its tile; the grid spans from -w to w across and from -100 to
  // height/2 - 100 upwards.
  const float w = width / 2 - 100;
  if (parent) item->transform().SetParent(parent, true);
  // Set after the parent, since local values count from it. For width 1000 and height 1200, w is
  // 400; with 4 columns and 3 rows, tile (3, 2) lies at x = -400 + 3 * 800 / 4 = 200 and y = -100
  // + 2 * 600 / 3 = 300.
  item->transform().SetLocalPosition(
      {-w + static_cast<float>(tile.column) * 2 * w / static_cast<float>(std::max(1, m_Columns)),
       -100 + static_cast<float>(tile.row) * (height / 2) / static_cast<float>(std::max(1, m_Rows)), 0});
  item->transform().SetLocalScale({1, 1, 1});
  // Tile, listener and list entry must be in place before Show: an item without a spawn time calls
  // OnItemAppeared from inside Show, and the listener may then ask Holds or read the tile.
  item->SetTileIndex(tile);
  item->SetListener(listener);
  m_ObtainableItems.emplace_back(item);
  item->Show();
  out.item = item;
  out.kind = static_cast<Kind>(chosen);
  // chosen is a valid index here, as it is set together with item and a null item has returned
  // above.
  out.tutorial = candidates[static_cast<std::size_t>(chosen)]._TutorialType;
  return out;
}

// Null is turned away first, because a reference whose item is gone also reads as null and would
// match it.
bool ArcadeItemField::Holds(const ArcadeItemScript* item) const {
  return item && std::any_of(m_ObtainableItems.begin(), m_ObtainableItems.end(),
                             [item](const Ref<ArcadeItemScript>& r) { return r.get() == item; });
}

// A freed tile goes to the end of the list; the order carries no meaning, since Spawn draws the
// position at random.
void ArcadeItemField::GiveBackTile(ItemTile tile) {
  // The free list holds each tile at most once, whatever happens to the item that held it.
  if (std::find(m_AvailableTileIndice.begin(), m_AvailableTileIndice.end(), tile) ==
      m_AvailableTileIndice.end())
    m_AvailableTileIndice.push_back(tile);
}

// Also drops references whose item is gone, so they do not pile up in the list.
void ArcadeItemField::Forget(const ArcadeItemScript* item) {
  std::erase_if(m_ObtainableItems, [item](const Ref<ArcadeItemScript>& r) { return !r || r.get() == item; });
}

// Relies on ReturnSingle being true just for the pool that the item belongs to; the first pool to
// accept it decides the kind.
ArcadeItemKind ArcadeItemField::ReturnToItsPool(ArcadeItemScript* item) {
  if (ArcadeItemBasketBallPool::ReturnSingle(item)) return Kind::Basket;
  if (ArcadeItemBombPool::ReturnSingle(item)) return Kind::Bomb;
  if (ArcadeItemFishPool::ReturnSingle(item)) return Kind::Fish;
  if (ArcadeItemFootBallPool::ReturnSingle(item)) return Kind::Foot;
  if (ArcadeItemSizeDownPool::ReturnSingle(item)) return Kind::SizeDown;
  if (ArcadeItemSizeUpPool::ReturnSingle(item)) return Kind::SizeUp;
  if (ArcadeItemSoccerBallPool::ReturnSingle(item)) return Kind::Soccer;
  return Kind::None;
}

void ArcadeItemField::ReturnAllItems() {
  ArcadeItemBasketBallPool::ReturnAll();
  ArcadeItemBombPool::ReturnAll();
  ArcadeItemFishPool::ReturnAll();
  ArcadeItemFootBallPool::ReturnAll();
  ArcadeItemSizeDownPool::ReturnAll();
  ArcadeItemSizeUpPool::ReturnAll();
  ArcadeItemSoccerBallPool::ReturnAll();
}

// The tile is read and the listener cleared while the item is still out of its pool, so the next
// user of the item starts without this field's listener.
ArcadeItemKind ArcadeItemField::Collect(ArcadeItemScript& item) {
  GiveBackTile(item.GetTileIndex());
  Forget(&item);
  item.SetListener(nullptr);
  return ReturnToItsPool(&item);
}

// The kind is dropped on purpose: an item that vanished has no effect to apply.
void ArcadeItemField::Vanish(ArcadeItemScript& item) { (void)Collect(item); }

void ArcadeItemField::Clear() {
  // Does not go through Collect, whose Forget would erase from the list this loop is walking.
  for (const Ref<ArcadeItemScript>& ref : m_ObtainableItems) {
    if (ArcadeItemScript* item = ref.get()) {
      GiveBackTile(item->GetTileIndex());
      item->SetListener(nullptr);
    }
  }
  m_ObtainableItems.clear();
  ReturnAllItems();
}

// The list stays unchanged during the loop, because a fade reports its end one frame later at the
// earliest. Until then the items keep their tiles.
void ArcadeItemField::FadeOutAll(float seconds) {
  for (const Ref<ArcadeItemScript>& ref : m_ObtainableItems)
    if (ArcadeItemScript* item = ref.get()) item->FadeOut(seconds);
}

}  // namespace juggle
