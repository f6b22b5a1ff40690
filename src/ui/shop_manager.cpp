/*
 * Sells and equips shoe skins through static entry points, so a tile needs no pointer to the shop.
 * A tap goes from ShopProduct::OnClickBuy either straight to EquipShoes or to ShowConfirmPopup,
 * which hands the popup a callback leading to Purchase and StorePurchase. The wallet and the
 * inventory hold the state; tiles keep no copy and read both again when RedrawAllProducts fires. A
 * change to either one must therefore be followed by that event.
 */
#include "ui/shop_manager.h"

#include "core/fish_wallet.h"
#include "core/shoes_inventory.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "platform/audio/audio_clip.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/services/analytics.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {
namespace {

using CommEnum::ShoesType;

void ButtonDown() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonDown();
}

std::string Count(int n) { return Format("x{0}", n); }

}  // namespace

// The event is built on first use and outlives the scene, so a tile can subscribe whether or not a
// shop is registered yet.
Event<>& ShopManager::RedrawAllProducts() {
  static Event<> redraw;
  return redraw;
}

// ------------------------------------------------------------------ manager

void ShopManager::Init() {
  if (ShopPopupConfirm* popup = _UI_PopupConfirm.get()) popup->Hide();
  ShowWallet();
}

void ShopManager::ShowWallet() {
  if (UILabel* wallet = _TextUI_Wallet.get()) wallet->SetText(Count(FishWallet::_CurrentCount()));
}

int ShopManager::GetProductPrice(ShoesType shoesType) {
  const ShopManager* shop = instance.get();
  if (!shop) return 0;
  for (const ProductData& p : shop->_ProductDatas)
    if (p._ShoesType == shoesType) return p._Price;
  return 0;
}

// The price is read once here, and the same number is checked, shown and captured for the payment.
void ShopManager::ShowConfirmPopup(ShoesType shoesType) {
  ShopManager* shop = instance.get();
  if (!shop) return;
  ButtonDown();
  const int price = GetProductPrice(shoesType);
  // Holding exactly the price is enough: with a price of 100, a balance of 99 stops here and 100
  // goes on.
  if (FishWallet::_CurrentCount() < price)
    return;  // the tile already shows the price in the not-enough colour
  ShopPopupConfirm* popup = shop->_UI_PopupConfirm.get();
  if (!popup) return;
  Ref<ShopManager> self(shop);
  popup->Show(
      price,
      [self, shoesType, price] {
        // Time passes before Yes is pressed, so the shop is looked up again through the Ref; if it
        // is gone by then, nothing is bought.
        if (ShopManager* s = self.get()) s->Purchase(shoesType, price);
      },
      shoesType);
}

void ShopManager::Purchase(ShoesType shoesType, int price) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayOneShot(buyClip.get());
  // Sent before StorePurchase, since CurrentMoney has to be the balance before the payment.
  Analytics::CustomEvent("buyShoe", {{"Type", CommEnum::ToString(shoesType)},
                                     {"CurrentMoney", FishWallet::_CurrentCount()},
                                     {"Price", price}});
  StorePurchase(shoesType, price);
  ShowWallet();
  RedrawAllProducts().Invoke();
}

bool ShopManager::StorePurchase(ShoesType shoesType, int price) {
  // The checks come before the first change, so a refusal leaves the wallet and the inventory as
  // they were. A price of 0 passes, a negative one does not.
  if (price < 0 || FishWallet::_CurrentCount() < price || !ShoesInventory::IsSold(shoesType)) return false;
  PlayerPrefs::Batch batch;
  // Should the batch end without its commit, the wallet and the inventory read the store again.
  batch.OnRollback([] {
    FishWallet::Unload();
    ShoesInventory::Unload();
  });
  // These three changes must stay between the opening of the batch and its commit, or a purchase
  // could be stored in part.
  FishWallet::Pay(price);
  ShoesInventory::ConfirmPurchasing(shoesType);
  ShoesInventory::_CurrentEquipped(shoesType);
  // A failed commit still returns true. The static flag limits the warning to one per run, and
  // without a current store there is none.
  if (!batch.Commit()) {
    static bool warned = false;
    if (!warned && PlayerPrefs::Current() != nullptr) {
      warned = true;
      Debug::LogWarning(
          Format("Shop: the purchase of {0} could not be stored; it holds for this run but is not saved "
                 "(neither the "
                 "payment nor the skin is in the stored settings).",
                 CommEnum::ToString(shoesType)));
    }
  }
  return true;
}

void ShopManager::EquipShoes(ShoesType shoesType) {
  ButtonDown();
  ShoesInventory::_CurrentEquipped(shoesType);
  RedrawAllProducts().Invoke();
}

void ShopManager::OnClickBack() {
  ButtonDown();
  SceneManager::LoadScene("Splash", LoadSceneMode::Single);
}

// ------------------------------------------------------------------ confirmation

void ShopPopupConfirm::Show(int price, std::function<void()> redrawCallback, ShoesType shoesType) {
  // Callback and skin are replaced together, so Yes buys and wears the same offer. The popup is
  // activated last, with its price already set.
  m_RedrawCallback = std::move(redrawCallback);
  m_ShoesType = shoesType;
  if (UILabel* label = _TextUI_Price.get()) label->SetText(Count(price));
  gameObject().SetActive(true);
}

void ShopPopupConfirm::Hide() { gameObject().SetActive(false); }

void ShopPopupConfirm::OnClickYes() {
  Hide();
  // The callback may be replaced by what it runs: keep it alive until it returns.
  std::function<void()> purchase = std::move(m_RedrawCallback);
  // A moved-from std::function may still hold something, so it is emptied explicitly; a second Yes
  // then finds no purchase to run.
  m_RedrawCallback = nullptr;
  if (purchase) purchase();
  ShopManager::EquipShoes(m_ShoesType);
}

// The callback stays stored after a No; the next Show overwrites it.
void ShopPopupConfirm::OnClickNo() {
  ButtonDown();
  Hide();
}

// ------------------------------------------------------------------ tiles

void ShopProduct::Awake() {
  // Taken before the first Redraw, which may paint the label in the not-enough colour; read later,
  // that colour could be kept as the original.
  if (UILabel* price = _TextUI_GoldCount.get()) m_OriginalColor = price->color;
  ShopManager::RedrawAllProducts().AddListener(this, &ShopProduct::Redraw);
}

// Without this the static event would go on calling a destroyed tile.
void ShopProduct::OnDestroy() { ShopManager::RedrawAllProducts().RemoveListener(this, &ShopProduct::Redraw); }

void ShopProduct::Start() { Redraw(); }

void ShopProduct::Redraw() {
  if (ShoesInventory::IsPurchased(_ShoesType)) {
    CommFunc::SetActive(_UI_GoldPanel, false);
    if (ShoesInventory::_CurrentEquipped() == _ShoesType) {
      CommFunc::SetActive(_UI_Check, true);
      CommFunc::SetActive(_UI_Dimmed.get(), false);
    } else {
      CommFunc::SetActive(_UI_Check, false);
      CommFunc::SetActive(_UI_Dimmed.get(), true);
      // The unbought case below shows the same sprite but leaves its colour alone.
      if (UISprite* veil = _UI_Dimmed.get()) veil->color = Color{0, 0, 0, VEIL_ALPHA};
    }
    return;
  }
  CommFunc::SetActive(_UI_Dimmed.get(), true);
  CommFunc::SetActive(_UI_GoldPanel, true);
  const int price = ShopManager::GetProductPrice(_ShoesType);
  if (UILabel* label = _TextUI_GoldCount.get()) {
    label->SetText(Count(price));
    // One of the two colours is assigned on each pass, so a label marked at a balance of 80 for a
    // price of 100 changes back once the wallet holds 100.
    label->color = FishWallet::_CurrentCount() < price ? _ColorForNotEnoughMoney : m_OriginalColor;
  }
  CommFunc::SetActive(_UI_Check, false);
}

void ShopProduct::OnClickBuy() {
  if (ShoesInventory::IsPurchased(_ShoesType))
    ShopManager::EquipShoes(_ShoesType);
  else
    ShopManager::ShowConfirmPopup(_ShoesType);
}

}  // namespace juggle
