/*
 * Builds the "Shop" screen: a wallet line, a 2 x 2 grid of shoe tiles, a BACK button and a
 * purchase confirmation above them. Each tile is a button with its own ShopProduct, and a press
 * goes to that product's OnClickBuy. The ShopManager receives the wallet label and the
 * confirmation, whose YES and NO go to ShopPopupConfirm. Handlers hold Refs and do nothing if the
 * component is gone.
 */
#include <string>

#include "foundation/comm_enum.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resources.h"
#include "platform/engine/scene.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_factory.h"
#include "scenes/menu_scenes.h"
#include "scenes/screen_kit.h"
#include "scenes/sound_player.h"
#include "ui/shop_manager.h"

namespace juggle {
namespace {

using namespace kit;
using CommEnum::ShoesType;

// Layout in UI units of the 720 x 1280 root (origin at the centre, y up): a 2 x 2 grid of tiles.
constexpr Color kShopBackground{0.18f, 0.3f, 0.55f, 1};
constexpr Vec2 kTileSize{310, 380};
// Tiles are 310 wide, so columns at -165 and 165 leave 20 units between them and reach 320 on each
// side, inside the root's half width of 360.
constexpr float kTileColumnX = 165;
// BuildShop lowers both rows by 40, to 185 and -225. The centres are 410 apart, which leaves 30
// units between tiles 380 high.
constexpr float kTileRowY[2] = {225, -185};
constexpr Vec2 kShoeSize{78, 130};
constexpr Vec2 kPopupSize{560, 440};

struct Tile {
  ShoesType type;
  // Becomes part of the texture names: "fish" gives "shoe_fish_left" and "shoe_fish_right", so
  // both images must exist for each skin.
  const char* skin;  // the shoe images' skin name
  const char* title;
};
// The order here is the order on screen, left to right and then down. kTileRowY has two rows, so a
// fifth entry would index past its end unless a row is added.
constexpr Tile kTiles[] = {{ShoesType::DEFAULT, "default", "CLASSIC"},
                           {ShoesType::FISH, "fish", "FISH"},
                           {ShoesType::PENGUIN, "penguin", "PENGUIN"},
                           {ShoesType::SNOWBOOTS, "snowboots", "SNOW BOOTS"}};

// A pair of shoes of a skin, side by side, centred at y.
void ShoePair(Transform* parent, const char* skin, float y, int order, float scale = 1) {
  const std::string s(skin);
  const Vec2 size{kShoeSize.x * scale, kShoeSize.y * scale};
  // Each shoe is moved 0.6 of its width from the middle. At scale 1 that is 46.8 units for a width
  // of 78, which leaves a gap of 15.6; the gap grows with the scale.
  CreateSprite(parent, "LeftShoe", "shoe_" + s + "_left", size, {-size.x * 0.6f, y, 0}).sortingOrder = order;
  CreateSprite(parent, "RightShoe", "shoe_" + s + "_right", size, {size.x * 0.6f, y, 0}).sortingOrder = order;
}

void ProductTile(Transform* ui, const Tile& t, Vec3 position) {
  // The tile is the button; its object is named after the skin.
  UIButton& tile = CreateButton(ui, CommEnum::ToString(t.type), "panel", kTileSize, position);
  UISprite* back = tile.gameObject().GetComponent<UISprite>();
  back->border = {48, 48, 48, 48};
  back->color = kPaper;
  back->sortingOrder = 10;
  tile.pressedScale = 0.97f;
  Transform* tt = &tile.transform();
  Text(tt, "Name", t.title, 32, {0, 145, 0}, kInk, 12);
  ShoePair(tt, t.skin, 5, 12);

  ShopProduct& product = tile.gameObject().AddComponent<ShopProduct>();
  product._ShoesType = t.type;
  // The veil: a dark layer over the tile while the skin is not worn (its colour is set when a bought skin is
  // not worn; the shop's own shade otherwise).
  UISprite& veil = CreateSprite(tt, "Dimmed", "panel", kTileSize, {0, 0, 0}, Color{0, 0, 0, 0.35f});
  veil.border = {48, 48, 48, 48};
  // Order 14 is above the name and shoes at 12 and below the price panel at 15 and the check at
  // 16, so the veil darkens the shoes but leaves price and check bright.
  veil.sortingOrder = 14;
  product._UI_Dimmed = Ref<UISprite>(veil);

  UISprite& gold =
      CreateSprite(tt, "GoldPanel", "button", {230, 80}, {0, -135, 0}, Color{1, 0.85f, 0.35f, 1});
  gold.sortingOrder = 15;
  CreateSprite(&gold.transform(), "FishIcon", "fish", {54, 54}, {-60, 0, 0}).sortingOrder = 16;
  UILabel& price = Text(&gold.transform(), "Price", "x0", 40, {-25, 0, 0}, kInk, 16);
  price.alignment = TextAlignment::Left;
  product._UI_GoldPanel = Ref<GameObject>(gold.gameObject());
  product._TextUI_GoldCount = Ref<UILabel>(price);

  // Shares its place with the price panel and starts hidden. The product holds refs to both, and
  // showing them together would draw one over the other.
  UISprite& check =
      CreateSprite(tt, "Check", "button_round", {84, 84}, {0, -135, 0}, Color{0.35f, 0.85f, 0.4f, 1});
  check.sortingOrder = 16;
  Text(&check.transform(), "Mark", "\u2714", 50, {0, 0, 0}, Color::White(), 17);
  check.gameObject().SetActive(false);
  product._UI_Check = Ref<GameObject>(check.gameObject());

  Ref<ShopProduct> p(product);
  tile.clickHandler = [p] {
    if (ShopProduct* s = p.get()) s->OnClickBuy();
  };
}

void BuildShop(Scene&) {
  EnsureSoundPlayer();
  UIRoot& root = ScreenRoot(kShopBackground);
  Transform* ui = &root.transform();

  UILabel& title = Text(ui, "Title", "SHOE SHOP", 84, {0, 0, 0}, Color::White(), 5);
  title.effect = TextEffect::Shadow;
  title.effectColor = Color{0, 0, 0, 0.35f};
  title.effectDistance = 4;
  title.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::Top, Vec2{0, -95});

  GameObject& wallet = CreateGameObject("Wallet", ui);
  wallet.AddComponent<UIAnchor>(UIAnchor::Side::Top, Vec2{0, -190});
  CreateSprite(&wallet.transform(), "FishIcon", "fish", {70, 70}, {-50, 0, 0}).sortingOrder = 5;
  UILabel& walletText = Text(&wallet.transform(), "WalletText", "x0", 54, {-8, 0, 0}, Color::White(), 5);
  walletText.alignment = TextAlignment::Left;
  walletText.effect = TextEffect::Outline;
  walletText.maxWidth =
      340;  // to 20 units from the right edge of the narrowest view (720 wide): x2147483647 fits

  // Made before the tiles and the popup, so its popup field stays empty until the end of this
  // function.
  GameObject& managerObject = CreateGameObject("ShopManager", ui);
  ShopManager& shop = managerObject.AddComponent<ShopManager>();
  shop.buyClip = Ref<const AudioClip>(Resources::LoadClip("coin"));
  shop._TextUI_Wallet = Ref<UILabel>(walletText);

  for (std::size_t i = 0; i < std::size(kTiles); ++i) {
    // Even entries go left and odd ones right, and i / 2 picks the row. Entry 3 lands at x 165 and
    // y -185 - 40 = -225, the lower right corner.
    const float x = (i % 2 == 0) ? -kTileColumnX : kTileColumnX;
    ProductTile(ui, kTiles[i], {x, kTileRowY[i / 2] - 40, 0});
  }

  UIButton& back = Button(ui, "BackButton", "BACK", {300, 120}, {0, 0, 0}, kYellowButton, 48);
  // The button is 120 high, so its lower edge stays 50 units above the bottom of the view.
  back.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::Bottom, Vec2{0, 110});
  Ref<ShopManager> s(shop);
  back.clickHandler = [s] {
    if (ShopManager* m = s.get()) m->OnClickBack();
  };

  // The purchase confirmation.
  GameObject& layer = ModalLayer(ui, "PopupConfirm", 40);
  layer.SetActive(true);  // the manager's set-up hides it
  // Sits on the layer itself, so the active state of the component's object tells whether the
  // confirmation is open; the Escape handler below relies on this.
  ShopPopupConfirm& popup = layer.AddComponent<ShopPopupConfirm>();
  UISprite& panel = Panel(&layer.transform(), "Panel", kPopupSize, {0, 0, 0}, 41);
  Transform* pt = &panel.transform();
  Text(pt, "Question", "Buy these shoes?", 48, {0, 140, 0}, kInk, 42);
  CreateSprite(pt, "FishIcon", "fish", {70, 70}, {-55, 30, 0}).sortingOrder = 42;
  UILabel& popupPrice = Text(pt, "PopupPrice", "x0", 56, {-12, 30, 0}, kInk, 42);
  popupPrice.alignment = TextAlignment::Left;
  popup._TextUI_Price = Ref<UILabel>(popupPrice);
  Ref<ShopPopupConfirm> pp(popup);
  UIButton& yes = Button(pt, "YES", "YES", {210, 110}, {-120, -110, 0}, kGreenButton, 46, 43);
  yes.clickHandler = [pp] {
    if (ShopPopupConfirm* c = pp.get()) c->OnClickYes();
  };
  UIButton& no = Button(pt, "NO", "NO", {210, 110}, {120, -110, 0}, kRedButton, 46, 43);
  no.clickHandler = [pp] {
    if (ShopPopupConfirm* c = pp.get()) c->OnClickNo();
  };
  shop._UI_PopupConfirm = Ref<ShopPopupConfirm>(popup);

  // With the confirmation open, Escape answers NO and stays in the shop; only a further press goes
  // back. Testing the popup first is what keeps one press from leaving the screen in the middle of
  // a purchase.
  AddFocus(root, [s, pp] {
    ShopPopupConfirm* c = pp.get();
    if (c && c->gameObject().activeSelf())
      c->OnClickNo();
    else if (ShopManager* m = s.get())
      m->OnClickBack();
  });
}

}  // namespace

// Stores the builder under the name that the menu's SHOP button loads; the two strings must agree.
void RegisterShopScene() { SceneManager::AddToBuild("Shop", BuildShop); }

}  // namespace juggle
