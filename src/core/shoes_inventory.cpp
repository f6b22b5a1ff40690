/*
 * Keeps the owned skins and the equipped one in static memory, backed by the stored settings.
 * Queries and changes go through EnsureLoaded, which reads the purchases first and then checks the
 * equipped skin against them. Changes update memory and the matching key together.
 */
#include "core/shoes_inventory.h"

#include <string>

#include "platform/storage/player_prefs.h"

namespace juggle {

using CommEnum::ShoesType;

namespace {
// DEFAULT is absent because it is owned without a purchase; IsSold therefore answers false for it.
constexpr ShoesType kSold[] = {ShoesType::FISH, ShoesType::PENGUIN, ShoesType::SNOWBOOTS};
}

std::string ShoesInventory::PurchasedKey(ShoesType shoesType) {
  return PLAYERPREF_PURCHASED_PREFIX + CommEnum::ToString(shoesType);
}

bool ShoesInventory::IsSold(ShoesType shoesType) {
  for (ShoesType t : kSold)
    if (t == shoesType) return true;
  return false;
}

void ShoesInventory::EnsureLoaded() {
  if (s_Initialized) return;
  s_Initialized = true;
  s_PurchasedSet.insert(ShoesType::DEFAULT);
  // An absent key reads as -1 and a stored 0 also counts as not bought.
  for (ShoesType t : kSold)
    if (PlayerPrefs::GetIntChecked(PurchasedKey(t), -1) > 0) s_PurchasedSet.insert(t);
  // Only a skin that is bought can be worn: any other stored value would leave the level without foot marks.
  const int fallback = CommEnum::ToInt(ShoesType::DEFAULT);
  const int stored = PlayerPrefs::GetIntChecked(PLAYERPREF_CURRENT, fallback);
  const auto equipped = static_cast<ShoesType>(stored);
  s_CurrentEquipped = ShoesType::DEFAULT;
  // DEFAULT is accepted by its number since IsSold rejects it. A stored 4 is accepted only if
  // PENGUIN was bought; otherwise, as with a stored 9, DEFAULT stays equipped and a warning is
  // given.
  if (stored == fallback || ((IsSold(equipped)) && s_PurchasedSet.contains(equipped))) {
    s_CurrentEquipped = equipped;
  } else {
    // The name is added only for a sold skin: "4 (PENGUIN)" against plain "9".
    const std::string found = IsSold(equipped)
                                  ? std::to_string(stored) + " (" + CommEnum::ToString(equipped) + ")"
                                  : std::to_string(stored);
    PlayerPrefs::WarnStoredValue(PLAYERPREF_CURRENT, found,
                                 IsSold(equipped) ? "a skin that was bought" : "the number of a skin",
                                 "DEFAULT (" + std::to_string(fallback) + ")");
  }
}

ShoesType ShoesInventory::_CurrentEquipped() {
  EnsureLoaded();
  return s_CurrentEquipped;
}

void ShoesInventory::_CurrentEquipped(ShoesType shoesType) {
  // Loading must come first: before it the set is empty and even DEFAULT would be refused.
  EnsureLoaded();
  if (!s_PurchasedSet.contains(shoesType)) return;
  s_CurrentEquipped = shoesType;
  PlayerPrefs::SetInt(PLAYERPREF_CURRENT, CommEnum::ToInt(shoesType));
}

bool ShoesInventory::IsPurchased(ShoesType shoesType) {
  EnsureLoaded();
  return s_PurchasedSet.contains(shoesType);
}

// Buying does not equip the skin; that takes a separate call to _CurrentEquipped. Repeating a
// purchase stores the same 1 again.
void ShoesInventory::ConfirmPurchasing(ShoesType shoesType) {
  if (!IsSold(shoesType)) return;
  EnsureLoaded();
  s_PurchasedSet.insert(shoesType);
  PlayerPrefs::SetInt(PurchasedKey(shoesType), 1);
}

// Changes memory only; the stored keys stay, and the next load puts DEFAULT back into the set.
void ShoesInventory::Unload() {
  s_Initialized = false;
  s_CurrentEquipped = ShoesType::DEFAULT;
  s_PurchasedSet.clear();
}

}  // namespace juggle
