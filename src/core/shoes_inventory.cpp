#include "core/shoes_inventory.h"

#include "platform/storage/player_prefs.h"

namespace juggle {

using CommEnum::ShoesType;

namespace {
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
  s_CurrentEquipped =
      static_cast<ShoesType>(PlayerPrefs::GetInt(PLAYERPREF_CURRENT, CommEnum::ToInt(ShoesType::DEFAULT)));
  s_PurchasedSet.insert(ShoesType::DEFAULT);
  for (ShoesType t : kSold)
    if (PlayerPrefs::GetInt(PurchasedKey(t), -1) > 0) s_PurchasedSet.insert(t);
}

ShoesType ShoesInventory::_CurrentEquipped() {
  EnsureLoaded();
  return s_CurrentEquipped;
}

void ShoesInventory::_CurrentEquipped(ShoesType shoesType) {
  EnsureLoaded();
  if (!s_PurchasedSet.contains(shoesType)) return;
  s_CurrentEquipped = shoesType;
  PlayerPrefs::SetInt(PLAYERPREF_CURRENT, CommEnum::ToInt(shoesType));
}

bool ShoesInventory::IsPurchased(ShoesType shoesType) {
  EnsureLoaded();
  return s_PurchasedSet.contains(shoesType);
}

void ShoesInventory::ConfirmPurchasing(ShoesType shoesType) {
  if (!IsSold(shoesType)) return;
  EnsureLoaded();
  s_PurchasedSet.insert(shoesType);
  PlayerPrefs::SetInt(PurchasedKey(shoesType), 1);
}

void ShoesInventory::Unload() {
  s_Initialized = false;
  s_CurrentEquipped = ShoesType::DEFAULT;
  s_PurchasedSet.clear();
}

}  // namespace juggle
