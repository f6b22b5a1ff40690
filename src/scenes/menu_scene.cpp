/*
 * Builds the main menu in code and registers that builder under the scene name "Splash". The
 * widgets and the MenuScript are created first; the script then receives refs to the panels,
 * buttons and captions it works with. Both play buttons hand a scene string to the warning panel,
 * whose confirm button starts the game, while the shop, settings and developer screens are loaded
 * without that step. Each handler reaches the script through a copied Ref that it tests at every
 * press.
 */
#include <string>

#include "core/fish_wallet.h"
#include "foundation/comm_func.h"
#include "platform/engine/scene.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_factory.h"
#include "scenes/menu_scenes.h"
#include "scenes/screen_kit.h"
#include "scenes/sound_player.h"
#include "ui/menu_script.h"

namespace juggle {
namespace {

using namespace kit;

// "x{0}". (Built by appending: `"x" + std::to_string(n)` trips a false -Wrestrict of GCC 12 at -O3.)
std::string FishText(int count) {
  std::string text(1, 'x');
  text += std::to_string(count);
  return text;
}

// Layout in UI units of the 720 x 1280 root (origin at the centre, y up).
constexpr float kTitleFromTop = -90;
// Added to the anchor's own offset: at rest the title sits 90 + 150 = 240 units below the top edge
// of the view.
constexpr float kTitleBelowAnchor = -150;  // the title swings between this height and 90 % of it
constexpr Vec3 kBallPosition{0, 250, 0};
constexpr Vec2 kBallSize{210, 210};
constexpr Vec2 kBigButton{460, 124};
constexpr Vec2 kSmallButton{270, 110};
constexpr float kLevelsY = 40;
constexpr float kArcadeY = -150;
// Puts each caption in the gap under its button. PLAY LEVELS ends at 40 - 62 = -22 and ARCADE
// starts at -150 + 62 = -88, so the caption at 40 - 92 = -52 lies between them. A taller button or
// a larger caption font needs new heights here.
constexpr float kLockedBelow = 92;
constexpr float kShopSettingsY = -400;
constexpr Vec2 kWarningPanel{640,
                             864};  // sizes in whole even pixels at 540 x 960: no seams between the slices
constexpr Vec2 kQuitPanel{560, 400};
constexpr Vec2 kMessagePanel{640, 680};

// Scene names the buttons open.
constexpr const char* kGameplayScene = "Game";
constexpr const char* kShopScene = "Shop";
constexpr const char* kSettingsScene = "Settings";
constexpr const char* kDeveloperScene = "VisionDev";

// What a player must know before kicking in front of a camera.
constexpr const char* kWarningText =
    "Clear 2 metres around you:\n"
    "no furniture, pets or people\n"
    "within reach of your kicks.\n"
    "\n"
    "Wear flat shoes that grip well\n"
    "(no socks on a smooth floor).\n"
    "\n"
    "Light the room well and keep\n"
    "bright windows out of view.\n"
    "\n"
    "Stand the camera on the floor\n"
    "so it sees both of your feet.";

void BuildMenu(Scene&) {
  EnsureSoundPlayer();
  UIRoot& root = ScreenRoot(kGrass);
  Transform* ui = &root.transform();

  // Far wider than the 720-unit root, so the band still reaches both sides of a wide window.
  UISprite& band = CreateSprite(ui, "Pitch", {}, {4000, 560}, {0, -160, 0}, kGrassLight);
  band.sortingOrder = -19;

  // The fish count, top left.
  GameObject& wallet = CreateGameObject("Wallet", ui);
  wallet.AddComponent<UIAnchor>(UIAnchor::Side::TopLeft, Vec2{70, -60});
  UISprite& fish = CreateSprite(&wallet.transform(), "FishIcon", "fish", {64, 64}, {0, 0, 0});
  fish.sortingOrder = 5;
  // The wallet is read once, while the menu is built. Left alignment lets a longer number grow
  // away from the icon, which ends 12 units before the text starts.
  UILabel& count = Text(&wallet.transform(), "FishCount", FishText(FishWallet::_CurrentCount()), 40,
                        {44, 0, 0}, Color::White(), 5);
  count.alignment = TextAlignment::Left;
  count.effect = TextEffect::Outline;

  // Title and ball, both swinging.
  GameObject& titleAnchor = CreateGameObject("TitleAnchor", ui);
  // The anchor sits on a parent object, which leaves the title's own local position free for the
  // swing.
  titleAnchor.AddComponent<UIAnchor>(UIAnchor::Side::Top, Vec2{0, kTitleFromTop});
  UILabel& title = Text(&titleAnchor.transform(), "Title", "JUGGLE!", 118, {0, kTitleBelowAnchor, 0},
                        Color{1, 0.92f, 0.35f, 1}, 5);
  title.effect = TextEffect::Outline;
  title.effectColor = Color{0.1f, 0.2f, 0.1f, 1};
  title.effectDistance = 5;
  title.gameObject().AddComponent<MenuTitle>();
  UISprite& ball = CreateSprite(ui, "MenuBall", "ball_soccer", kBallSize, kBallPosition);
  ball.sortingOrder = 4;
  ball.gameObject().AddComponent<MenuBall>();

  GameObject& menuObject = CreateGameObject("MenuScript", ui);
  MenuScript& menu = menuObject.AddComponent<MenuScript>();
  CreateGameObject("AttributionCallbacks", ui);
  // The script gets this object by name and not by Ref, so the two strings must stay the same.
  menu.attributionCallbackObject = "AttributionCallbacks";
  // The handlers run long after this function has returned. They copy this Ref and ask it for the
  // script at each press, so a press does nothing once the script is gone.
  Ref<MenuScript> m(menu);

  UIButton& levels =
      Button(ui, "LevelsButton", "PLAY LEVELS", kBigButton, {0, kLevelsY, 0}, kGreenButton, 46);
  levels.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->ShowWarning(kGameplayScene);
  };
  UILabel& levelLocked =
      Text(ui, "LevelLockedText", "All levels done!", 34, {0, kLevelsY - kLockedBelow, 0}, Color::White(), 6);
  levelLocked.effect = TextEffect::Outline;
  levelLocked.gameObject().SetActive(false);

  UIButton& arcade = Button(ui, "ArcadeButton", "ARCADE", kBigButton, {0, kArcadeY, 0}, kBlueButton, 50);
  arcade.clickHandler = [m] {
    // Arcade opens the same scene as the levels with ",1" appended: "Game,1" against plain "Game".
    // The std::string is needed because two character pointers cannot be added.
    if (MenuScript* s = m.get()) s->ShowWarning(std::string(kGameplayScene) + ",1");
  };
  UILabel& arcadeLocked = Text(ui, "ArcadeLockedText", "Reach level 4 to unlock", 34,
                               {0, kArcadeY - kLockedBelow, 0}, Color::White(), 6);
  arcadeLocked.effect = TextEffect::Outline;
  arcadeLocked.gameObject().SetActive(false);

  UIButton& shop =
      Button(ui, "ShopButton", "SHOP", kSmallButton, {-155, kShopSettingsY, 0}, kYellowButton, 46);
  shop.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->LoadMenuScreen(kShopScene);
  };
  UIButton& settings =
      Button(ui, "SettingsButton", "SETTINGS", kSmallButton, {155, kShopSettingsY, 0}, kYellowButton, 36);
  settings.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->LoadMenuScreen(kSettingsScene);
  };
  // The developer screen: a small button in the bottom right corner.
  UIButton& dev = Button(ui, "DevButton", "DEV", {110, 64}, {0, 0, 0}, Color{1, 1, 1, 0.55f}, 28);
  // The anchor decides the place, so the position given above is zero. With a size of 110 x 64 the
  // button ends 20 units from the right edge and 18 from the bottom.
  dev.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::BottomRight, Vec2{-75, 50});
  dev.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->LoadMenuScreen(kDeveloperScene);
  };

  // The warning panel before play.
  GameObject& warning = ModalLayer(ui, "WarningPanel", 40);
  Transform* w = &warning.transform();
  UISprite& wp = Panel(w, "Panel", kWarningPanel, {0, 0, 0}, 41);
  Transform* wpt = &wp.transform();
  Text(wpt, "WarningTitle", "BEFORE YOU PLAY", 52, {0, 350, 0}, Color{0.8f, 0.25f, 0.2f, 1}, 42);
  UILabel& body = Text(wpt, "WarningText", kWarningText, 33, {0, 15, 0}, kInk, 42);
  body.alignment = TextAlignment::Center;
  // Positions are relative to the panel's centre. This button spans x -300 to 0 and BACK spans 50
  // to 290, both inside the panel's half width of 320.
  UIButton& go =
      Button(wpt, "WarningConfirm", "I'M READY", {300, 110}, {-150, -330, 0}, kGreenButton, 40, 43);
  // No scene is passed here: the choice was already given to ShowWarning by the button that opened
  // the panel.
  go.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->StartGame();
  };
  UIButton& cancel = Button(wpt, "WarningBack", "BACK", {240, 110}, {170, -330, 0}, kYellowButton, 40, 43);
  cancel.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->HideWarning();
  };

  // Asked before quitting.
  GameObject& quit = ModalLayer(ui, "QuitPanel", 40);
  UISprite& qp = Panel(&quit.transform(), "Panel", kQuitPanel, {0, 0, 0}, 41);
  Text(&qp.transform(), "QuitText", "Quit the game?", 50, {0, 90, 0}, kInk, 42);
  UIButton& yes = Button(&qp.transform(), "QuitYes", "YES", {200, 110}, {-120, -80, 0}, kRedButton, 44, 43);
  yes.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->ConfirmQuit();
  };
  UIButton& no = Button(&qp.transform(), "QuitNo", "NO", {200, 110}, {120, -80, 0}, kGreenButton, 44, 43);
  no.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->CancelQuit();
  };
  no.focusFirst = true;  // the safe answer: Enter right after Esc keeps the game open

  // Why something cannot be played (posted before the menu started, or found at a button).
  GameObject& message = ModalLayer(ui, "MessagePanel", 50);
  UISprite& mp = Panel(&message.transform(), "Panel", kMessagePanel, {0, 0, 0}, 51);
  Transform* mpt = &mp.transform();
  Text(mpt, "MessageTitle", "SORRY!", 52, {0, 250, 0}, Color{0.8f, 0.25f, 0.2f, 1}, 52);
  UILabel& messageText = Text(mpt, "MessageText", "", 30, {0, 20, 0}, kInk, 52);
  messageText.alignment = TextAlignment::Center;
  UIButton& ok = Button(mpt, "MessageOk", "OK", {220, 110}, {0, -250, 0}, kGreenButton, 44, 53);
  ok.clickHandler = [m] {
    if (MenuScript* s = m.get()) s->HideMessage();
  };

  // Handed over last because the widgets must exist first. The three panel refs point at whole
  // layers, so switching one off hides its curtain and contents together.
  menu.messagePanel = Ref<GameObject>(message);
  menu.messageText = Ref<UILabel>(messageText);
  menu.warning = Ref<GameObject>(warning);
  menu.quitPanel = Ref<GameObject>(quit);
  menu.levelButton = Ref<UIButton>(levels);
  menu.arcadeButton = Ref<UIButton>(arcade);
  menu.levelLockedText = Ref<UILabel>(levelLocked);
  menu.arcadeLockedText = Ref<UILabel>(arcadeLocked);

  // Escape passes no hint of which panel is open; OnBack has to work that out from the script's
  // own state.
  AddFocus(root, [m] {
    if (MenuScript* s = m.get()) s->OnBack();
  });
}

}  // namespace

void RegisterMenuScene() { SceneManager::AddToBuild("Splash", BuildMenu); }

}  // namespace juggle
