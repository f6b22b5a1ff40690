#pragma once
// The shoe shop: one tile per skin (ShopProduct), the purchase confirmation (ShopPopupConfirm) and the
// manager of the screen (ShopManager, a scene singleton) with the price list and the wallet line.
//
// A tile of a skin that is bought shows a check mark when it is worn and a dark veil when it is not; a tile
// of a skin not bought shows its price, in the not-enough colour while the wallet holds less. Tapping a
// bought skin wears it; tapping one not bought opens the confirmation when the wallet holds its price. Yes
// pays, records the purchase ("buyShoe" with "Type", "CurrentMoney" before paying and "Price") and wears the
// skin at once. Every change redraws all tiles through RedrawAllProducts.
#include <functional>
#include <string>
#include <vector>

#include "foundation/comm_enum.h"
#include "foundation/scene_singleton.h"
#include "platform/engine/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class AudioClip;
class UILabel;
class UISprite;
class ShopPopupConfirm;

class ShopManager : public SceneSingleton<ShopManager> {
 public:
  struct ProductData {
    CommEnum::ShoesType _ShoesType = CommEnum::ShoesType::INVALID;
    int _Price = 0;
  };

  // The redraws of the live tiles.
  static Event<>& RedrawAllProducts();

  std::vector<ProductData> _ProductDatas{{CommEnum::ShoesType::FISH, 100},
                                         {CommEnum::ShoesType::PENGUIN, 100},
                                         {CommEnum::ShoesType::SNOWBOOTS, 500}};
  Ref<const AudioClip> buyClip;
  Ref<UILabel> _TextUI_Wallet;
  Ref<ShopPopupConfirm> _UI_PopupConfirm;

  // The price of the first entry for the skin; 0 without one or without a registered shop.
  static int GetProductPrice(CommEnum::ShoesType shoesType);
  // Opens the confirmation when the wallet holds the price (nothing without a registered shop).
  static void ShowConfirmPopup(CommEnum::ShoesType shoesType);
  // Wears the skin if it is bought and redraws every tile.
  static void EquipShoes(CommEnum::ShoesType shoesType);
  // The stored side of a purchase: the payment, the bought skin and wearing it, in one transaction of the
  // stored settings, so a kill or a full disk leaves all three or none. False (nothing changes) when the
  // wallet holds less than the price or the skin is not sold. When the store cannot keep it (read-only, a
  // full disk) the purchase holds in memory for this run, with one warning that it is not saved.
  static bool StorePurchase(CommEnum::ShoesType shoesType, int price);

  void OnClickBack();

 protected:
  void Init() override;

 private:
  void Purchase(CommEnum::ShoesType shoesType, int price);
  void ShowWallet();
};

class ShopPopupConfirm : public Behaviour {
 public:
  Ref<UILabel> _TextUI_Price;
  CommEnum::ShoesType m_ShoesType = CommEnum::ShoesType::INVALID;
  std::function<void()> m_RedrawCallback;

  void Show(int price, std::function<void()> redrawCallback, CommEnum::ShoesType shoesType);
  void Hide();
  void OnClickYes();
  void OnClickNo();
};

class ShopProduct : public Behaviour {
 public:
  static constexpr float VEIL_ALPHA = 0.25f;

  CommEnum::ShoesType _ShoesType = CommEnum::ShoesType::INVALID;
  Ref<UISprite> _UI_Dimmed;
  Ref<GameObject> _UI_GoldPanel;
  Ref<UILabel> _TextUI_GoldCount;
  Ref<GameObject> _UI_Check;
  Color _ColorForNotEnoughMoney{1, 0, 0, 1};
  Color m_OriginalColor = Color::White();

  void Redraw();
  void OnClickBuy();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace juggle
