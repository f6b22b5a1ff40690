#pragma once
// The shoe skins bought and the one equipped. Loaded from the stored settings on first use and written
// through on every change (no flush):
//   "SHOES_INVENTORY_CURRENT"                     the equipped skin's ShoesType number (default 2, DEFAULT);
//   "SHOES_INVENTORY_PURCHANSED_" + member name    1 once that skin (FISH, PENGUIN or SNOWBOOTS) is bought;
//                                                  bought when above 0 (default -1).
// DEFAULT is owned from the start. Main thread only.
#include <set>
#include <string>

#include "foundation/comm_enum.h"

namespace juggle {

class ShoesInventory {
 public:
  static constexpr const char* PLAYERPREF_CURRENT = "SHOES_INVENTORY_CURRENT";
  static constexpr const char* PLAYERPREF_PURCHASED_PREFIX = "SHOES_INVENTORY_PURCHANSED_";

  // The equipped skin. The stored value is taken as it is, bought or not.
  static CommEnum::ShoesType _CurrentEquipped();
  // Equips the skin if it is bought, and stores it; a skin that is not bought changes nothing.
  static void _CurrentEquipped(CommEnum::ShoesType shoesType);
  static bool IsPurchased(CommEnum::ShoesType shoesType);
  // Records a bought skin and stores its key with 1. Only FISH, PENGUIN and SNOWBOOTS are sold; other
  // values are ignored.
  static void ConfirmPurchasing(CommEnum::ShoesType shoesType);

  // The stored-settings key of a bought skin: the prefix followed by the member name ("..._PENGUIN").
  static std::string PurchasedKey(CommEnum::ShoesType shoesType);

  // Forgets what was loaded, so the next use reads the stored settings again (after another data folder was
  // opened).
  static void Unload();

  // FISH, PENGUIN and SNOWBOOTS: the skins the shop sells.
  static bool IsSold(CommEnum::ShoesType shoesType);

 private:
  static void EnsureLoaded();

  inline static bool s_Initialized = false;
  inline static CommEnum::ShoesType s_CurrentEquipped = CommEnum::ShoesType::DEFAULT;
  inline static std::set<CommEnum::ShoesType> s_PurchasedSet;
};

}  // namespace juggle
