// The fish wallet and the shoes inventory: loading on first use, write-through, stored keys.
#include "core/fish_wallet.h"

#include <gtest/gtest.h>

#include "core/shoes_inventory.h"
#include "core_fixture.h"

namespace juggle::core_test {
namespace {

using CommEnum::ShoesType;

class WalletInventoryTest : public StoreTest {};

TEST_F(WalletInventoryTest, FirstLaunchHasNoFishAndOnlyTheDefaultShoes) {
  EXPECT_EQ(FishWallet::_CurrentCount(), 0);
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::DEFAULT);
  EXPECT_TRUE(ShoesInventory::IsPurchased(ShoesType::DEFAULT));
  for (ShoesType t : {ShoesType::FISH, ShoesType::PENGUIN, ShoesType::SNOWBOOTS})
    EXPECT_FALSE(ShoesInventory::IsPurchased(t));
}

TEST_F(WalletInventoryTest, WalletWritesThroughAndRefusesToPayMoreThanItHolds) {
  FishWallet::Deposit(1);
  FishWallet::Deposit(99);
  EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT"), 100);
  FishWallet::Pay(101);
  EXPECT_EQ(FishWallet::_CurrentCount(), 100);
  FishWallet::Pay(100);
  EXPECT_EQ(FishWallet::_CurrentCount(), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT", -1), 0);
}

TEST_F(WalletInventoryTest, WalletReadsTheStoreOnlyOnFirstUse) {
  PlayerPrefs::SetInt("FISH_WALLET_CURRENT", 250);
  EXPECT_EQ(FishWallet::_CurrentCount(), 250);
  PlayerPrefs::SetInt("FISH_WALLET_CURRENT", 7);
  EXPECT_EQ(FishWallet::_CurrentCount(), 250);
}

TEST_F(WalletInventoryTest, PurchaseKeysUseTheMemberNamesAndOnlyPositiveValuesCount) {
  PlayerPrefs::SetInt("SHOES_INVENTORY_PURCHANSED_PENGUIN", 0);
  PlayerPrefs::SetInt("SHOES_INVENTORY_PURCHANSED_FISH", -1);
  PlayerPrefs::SetInt("SHOES_INVENTORY_PURCHANSED_SNOWBOOTS", 3);
  EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::PENGUIN));
  EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::FISH));
  EXPECT_TRUE(ShoesInventory::IsPurchased(ShoesType::SNOWBOOTS));

  ShoesInventory::ConfirmPurchasing(ShoesType::PENGUIN);
  EXPECT_EQ(PlayerPrefs::GetInt("SHOES_INVENTORY_PURCHANSED_PENGUIN"), 1);
  ShoesInventory::Unload();
  EXPECT_TRUE(ShoesInventory::IsPurchased(ShoesType::PENGUIN));
}

TEST_F(WalletInventoryTest, OnlySoldShoesCanBeConfirmed) {
  ShoesInventory::ConfirmPurchasing(ShoesType::DEFAULT);
  ShoesInventory::ConfirmPurchasing(ShoesType::INVALID);
  EXPECT_FALSE(PlayerPrefs::HasKey("SHOES_INVENTORY_PURCHANSED_DEFAULT"));
  EXPECT_FALSE(PlayerPrefs::HasKey("SHOES_INVENTORY_PURCHANSED_INVALID"));
  EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::INVALID));
}

TEST_F(WalletInventoryTest, EquippingNeedsABoughtSkinAndIsStoredAsItsNumber) {
  ShoesInventory::_CurrentEquipped(ShoesType::FISH);
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::DEFAULT);
  EXPECT_FALSE(PlayerPrefs::HasKey("SHOES_INVENTORY_CURRENT"));
  ShoesInventory::ConfirmPurchasing(ShoesType::FISH);
  ShoesInventory::_CurrentEquipped(ShoesType::FISH);
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::FISH);
  EXPECT_EQ(PlayerPrefs::GetInt("SHOES_INVENTORY_CURRENT"), 3);
}

TEST_F(WalletInventoryTest, StoredEquippedValueIsTakenAsItIs) {
  PlayerPrefs::SetInt("SHOES_INVENTORY_CURRENT", 4);
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::PENGUIN);
  EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::PENGUIN));
}

}  // namespace
}  // namespace juggle::core_test
