// The fish wallet and the shoes inventory: loading on first use, write-through, stored keys.
#include "core/fish_wallet.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/shoes_inventory.h"
#include "core_fixture.h"
#include "platform/engine/debug_log.h"

namespace juggle::core_test {
namespace {

using CommEnum::ShoesType;

// Each test starts from the fixture's empty settings folder with both stores unloaded, so keys
// written at the top of a test are what the first wallet or inventory call loads.
class WalletInventoryTest : public StoreTest {};

TEST_F(WalletInventoryTest, FirstLaunchHasNoFishAndOnlyTheDefaultShoes) {
  EXPECT_EQ(FishWallet::_CurrentCount(), 0);
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::DEFAULT);
  EXPECT_TRUE(ShoesInventory::IsPurchased(ShoesType::DEFAULT));
  for (ShoesType t : {ShoesType::FISH, ShoesType::PENGUIN, ShoesType::SNOWBOOTS})
    EXPECT_FALSE(ShoesInventory::IsPurchased(t));
}

// Both deposits must reach the settings at once: 1 + 99 is read back from the store itself, not
// from the wallet. A payment of 101 against 100 changes nothing, while paying exactly 100 is
// allowed and leaves 0.
TEST_F(WalletInventoryTest, WalletWritesThroughAndRefusesToPayMoreThanItHolds) {
  FishWallet::Deposit(1);
  FishWallet::Deposit(99);
  EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT"), 100);
  FishWallet::Pay(101);
  EXPECT_EQ(FishWallet::_CurrentCount(), 100);
  FishWallet::Pay(100);
  EXPECT_EQ(FishWallet::_CurrentCount(), 0);
  // The fallback of -1 tells a stored 0 from a key that is absent.
  EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT", -1), 0);
}

// 2147483640 + 23 would be 16 past the largest 32-bit int, so the balance stops at 2147483647, and
// a further deposit leaves it there.
TEST_F(WalletInventoryTest, AFullWalletSaturatesAndSurvivesTheNextStart) {
  PlayerPrefs::SetInt("FISH_WALLET_CURRENT", 2147483640);
  FishWallet::Deposit(23);
  EXPECT_EQ(FishWallet::_CurrentCount(), 2147483647);
  EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT"), 2147483647);
  FishWallet::Deposit(2147483647);
  EXPECT_EQ(FishWallet::_CurrentCount(), 2147483647);
  // Dropping the copy in memory makes the next read come from the settings, which shows that the
  // clamped value loads as a valid balance.
  FishWallet::Unload();
  EXPECT_EQ(FishWallet::_CurrentCount(), 2147483647);
  FishWallet::Pay(47);
  EXPECT_EQ(FishWallet::_CurrentCount(), 2147483600);
}

// Once loaded, the count in memory wins: the 7 written behind the wallet's back is not seen. A
// test that seeds this key must do so before the first wallet call, or call Unload first.
TEST_F(WalletInventoryTest, WalletReadsTheStoreOnlyOnFirstUse) {
  PlayerPrefs::SetInt("FISH_WALLET_CURRENT", 250);
  EXPECT_EQ(FishWallet::_CurrentCount(), 250);
  PlayerPrefs::SetInt("FISH_WALLET_CURRENT", 7);
  EXPECT_EQ(FishWallet::_CurrentCount(), 250);
}

// Ownership is a stored number above zero, so 0 and -1 count as not bought and 3 counts as bought.
TEST_F(WalletInventoryTest, PurchaseKeysUseTheMemberNamesAndOnlyPositiveValuesCount) {
  PlayerPrefs::SetInt("SHOES_INVENTORY_PURCHANSED_PENGUIN", 0);
  PlayerPrefs::SetInt("SHOES_INVENTORY_PURCHANSED_FISH", -1);
  PlayerPrefs::SetInt("SHOES_INVENTORY_PURCHANSED_SNOWBOOTS", 3);
  EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::PENGUIN));
  EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::FISH));
  EXPECT_TRUE(ShoesInventory::IsPurchased(ShoesType::SNOWBOOTS));

  // Confirming replaces the stored 0 with 1. The Unload after it forces a fresh load, so the last
  // check rests on the stored key and not on memory.
  ShoesInventory::ConfirmPurchasing(ShoesType::PENGUIN);
  EXPECT_EQ(PlayerPrefs::GetInt("SHOES_INVENTORY_PURCHANSED_PENGUIN"), 1);
  ShoesInventory::Unload();
  EXPECT_TRUE(ShoesInventory::IsPurchased(ShoesType::PENGUIN));
}

// DEFAULT is owned without any key and INVALID can never be owned, so confirming either one must
// leave no key behind.
TEST_F(WalletInventoryTest, OnlySoldShoesCanBeConfirmed) {
  ShoesInventory::ConfirmPurchasing(ShoesType::DEFAULT);
  ShoesInventory::ConfirmPurchasing(ShoesType::INVALID);
  EXPECT_FALSE(PlayerPrefs::HasKey("SHOES_INVENTORY_PURCHANSED_DEFAULT"));
  EXPECT_FALSE(PlayerPrefs::HasKey("SHOES_INVENTORY_PURCHANSED_INVALID"));
  EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::INVALID));
}

// Equipping a skin that is not owned is ignored and writes no key. After the purchase the same
// call succeeds and stores FISH as 3.
TEST_F(WalletInventoryTest, EquippingNeedsABoughtSkinAndIsStoredAsItsNumber) {
  ShoesInventory::_CurrentEquipped(ShoesType::FISH);
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::DEFAULT);
  EXPECT_FALSE(PlayerPrefs::HasKey("SHOES_INVENTORY_CURRENT"));
  ShoesInventory::ConfirmPurchasing(ShoesType::FISH);
  ShoesInventory::_CurrentEquipped(ShoesType::FISH);
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::FISH);
  EXPECT_EQ(PlayerPrefs::GetInt("SHOES_INVENTORY_CURRENT"), 3);
}

TEST_F(WalletInventoryTest, StoredEquippedValueThatCannotBeWornFallsBackToDefaultWithAWarning) {
  // Values that would leave a level without foot marks: no skin at all, INVALID, a skin not bought, a text.
  const struct {
    // An empty value selects the text case, where the loop stores a string under a key that should
    // hold a number.
    std::optional<int> value;
    const char* found;
    const char* used;
  } cases[] = {{99, "holds 99", "using DEFAULT (2)"},
               {-1, "holds -1", "using DEFAULT (2)"},
               {1, "holds 1", "using DEFAULT (2)"},
               {4, "holds 4 (PENGUIN), not a skin that was bought", "using DEFAULT (2)"},
               {{}, "holds 'PENGUIN' (a text)", "using the default 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.found);
    // The equipped skin from the previous pass is still in memory; without this the newly stored
    // value would not be read.
    ShoesInventory::Unload();
    if (c.value)
      PlayerPrefs::SetInt("SHOES_INVENTORY_CURRENT", *c.value);
    else
      PlayerPrefs::SetString("SHOES_INVENTORY_CURRENT", "PENGUIN");
    // The capture starts after the bad value is stored, and the next read triggers the load, so
    // the single warning counted belongs to that load.
    LogCapture cap;
    EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::DEFAULT);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "\"SHOES_INVENTORY_CURRENT\""), 1);
    EXPECT_TRUE(cap.Contains(c.found));
    EXPECT_TRUE(cap.Contains(c.used));
    EXPECT_FALSE(ShoesInventory::IsPurchased(ShoesType::PENGUIN));
  }
  // A bought skin is worn as stored, without a word.
  ShoesInventory::Unload();
  // The same 4 that fell back to DEFAULT in the loop is accepted here, because the purchase key is
  // now set as well.
  PlayerPrefs::SetInt("SHOES_INVENTORY_CURRENT", 4);
  PlayerPrefs::SetInt("SHOES_INVENTORY_PURCHANSED_PENGUIN", 1);
  LogCapture cap;
  EXPECT_EQ(ShoesInventory::_CurrentEquipped(), ShoesType::PENGUIN);
  EXPECT_EQ(cap.Lines().size(), 0u);
}

// The first pass stores a negative int and the second a float, which is a wrong type for this key.
// Both load as 0 with one warning.
TEST_F(WalletInventoryTest, NegativeOrWrongTypedFishCountFallsBackToZeroWithAWarning) {
  for (bool text : {false, true}) {
    // The second pass needs this, since the 0 loaded by the first would otherwise be returned
    // without reading the float.
    FishWallet::Unload();
    if (text)
      PlayerPrefs::SetFloat("FISH_WALLET_CURRENT", 2.5f);
    else
      PlayerPrefs::SetInt("FISH_WALLET_CURRENT", -50);
    LogCapture cap;
    EXPECT_EQ(FishWallet::_CurrentCount(), 0);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "\"FISH_WALLET_CURRENT\" holds"), 1);
    EXPECT_TRUE(cap.Contains("using the default 0"));
  }
}

}  // namespace
}  // namespace juggle::core_test
