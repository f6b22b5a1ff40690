// The arcade scene "QMVArcadeModeLevel": the level frame, the arcade manager with its labels, the fish
// counter, the item pools and the item tutorial layer (a curtain and one panel per kind of item).
#include <string>

#include "modes/arcade_item_pools.h"
#include "modes/arcade_mode_level_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resources.h"
#include "platform/engine/engine.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"
#include "scenes/gameplay_scenes.h"
#include "scenes/mode_hud.h"
#include "scenes/templates.h"
#include "scenes/tuning.h"
#include "ui/ui_script.h"

namespace juggle {
namespace {

template <typename Pool>
void MakeItemPool(Transform* parent, const char* name, const char* image, bool avoidByPlayer = false,
                  int playerRank = 1) {
  GameObject& o = CreateGameObject(name, parent);
  Pool& pool = o.AddComponent<Pool>();
  pool._Prefab = templates::ArcadeItem(image, avoidByPlayer, playerRank);
  pool._MaxCount = tuning::kItemPoolSize;
}

// A tutorial panel: the item's picture, its name, a few words and the button that closes it.
GameObject& TutorialPanel(Transform* layer, const char* name, const char* image, const char* title,
                          const char* text, Ref<ArcadeModeLevelManager> manager) {
  UISprite& panel = CreateSprite(layer, name, "panel", {660, 300}, {0, 0, 0}, mode_hud::kPanelColor);
  panel.border = {48, 48, 48, 48};
  panel.sortingOrder = 33;
  UISprite& icon = CreateSprite(&panel.transform(), "Icon", image, {120, 120}, {-225, 30, 0});
  icon.sortingOrder = 34;
  UILabel& heading = CreateLabel(&panel.transform(), "Title", title, 46, {70, 90, 0}, mode_hud::kInk);
  heading.sortingOrder = 34;
  UILabel& words = CreateLabel(&panel.transform(), "Text", text, 30, {70, 10, 0}, mode_hud::kInk);
  words.sortingOrder = 34;
  UIButton& ok = CreateButton(&panel.transform(), "OkButton", "button", {220, 84}, {70, -92, 0}, "OK!");
  if (UISprite* s = ok.gameObject().GetComponent<UISprite>()) {
    s->color = Color{0.55f, 0.95f, 0.55f, 1};
    s->sortingOrder = 34;
  }
  if (UILabel* l = ok.label()) {
    l->color = mode_hud::kInk;
    l->fontSize = 44;
    l->sortingOrder = 35;
  }
  ok.clickHandler = [manager] {
    if (ArcadeModeLevelManager* m = manager.get()) m->ReceiveItemTutorialEnd();
  };
  panel.gameObject().SetActive(false);
  return panel.gameObject();
}

void BuildArcadeLevel(Scene&) {
  LevelFrame frame = BuildLevelFrame();
  Transform* h = frame.hud;
  mode_hud::HideLevelCaption(frame);

  // The item pools stay in this scene; their items are placed under the UI root when they spawn.
  GameObject& pools = CreateGameObject("ItemPools");
  Transform* p = &pools.transform();
  MakeItemPool<ArcadeItemBasketBallPool>(p, "ArcadeItemBasketBallPool", "item_basketball", false, 0);
  MakeItemPool<ArcadeItemBombPool>(p, "ArcadeItemBombPool", "item_bomb", true);
  MakeItemPool<ArcadeItemFishPool>(p, "ArcadeItemFishPool", "item_fish");
  MakeItemPool<ArcadeItemFootBallPool>(p, "ArcadeItemFootBallPool", "item_football", false, 0);
  MakeItemPool<ArcadeItemSizeDownPool>(p, "ArcadeItemSizeDownPool", "item_sizedown", true);
  MakeItemPool<ArcadeItemSizeUpPool>(p, "ArcadeItemSizeUpPool", "item_sizeup");
  MakeItemPool<ArcadeItemSoccerBallPool>(p, "ArcadeItemSoccerBallPool", "item_soccerball", false, 0);

  GameObject& managerObject = CreateGameObject("ArcadeModeLevelManager");
  ArcadeModeLevelManager& manager = managerObject.AddComponent<ArcadeModeLevelManager>();
  Ref<ArcadeModeLevelManager> m(manager);
  manager.uiScript = Ref<UIScript>(*frame.script);
  manager._WaitForNextLevel._Time = tuning::kModeNextLevelDelay;
  manager._AudioClip_Bomb = Ref<const AudioClip>(Resources::LoadClip("bomb"));
  manager._TextAnimationCurve = AnimationCurve::Linear(0, 0, 1, 1);
  manager._UI_Text_Score = frame.script->scoreText[0];
  manager._UI_Text_Result = frame.script->completeText;

  mode_hud::GoldPanel gold = mode_hud::MakeGoldPanel(h, tuning::kArcadeGoldPanelFromTopLeft);
  gold.panel->transform().SetLocalScale({tuning::kArcadeGoldPanelScale, tuning::kArcadeGoldPanelScale, 1});
  gold.panel->SetActive(false);
  manager.goldPanel = Ref<GameObject>(*gold.panel);
  manager._UI_Text_Gold = Ref<UILabel>(*gold.count);

  UILabel& multi = mode_hud::AnchoredLine(h, "MultiBall", UIAnchor::Side::TopRight,
                                          tuning::kMultiBallFromTopRight, TextAlignment::Right, 44);
  multi.color = Color{1, 0.85f, 0.3f, 1};
  manager.multiBall = Ref<UILabel>(multi);

  UILabel& high = CreateLabel(h, "HighScoreText", "High Score: 0", 36, {0, 0, 0}, Color::White());
  high.effect = TextEffect::Outline;
  high.effectColor = Color{0, 0, 0, 0.6f};
  high.sortingOrder = 25;
  high.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::Bottom, Vec2{0, 56});
  high.text.reserve(32);  // a best of any size is written without allocating during play
  manager.highScoreText = Ref<UILabel>(high);

  // The final score takes the caption's place on the level sign.
  if (GameObject* sign = frame.script->levelSign.get()) {
    UILabel& final = CreateLabel(&sign->transform(), "FinalScoreText", "0", 48, {0, 72, 0}, mode_hud::kInk);
    final.sortingOrder = 22;
    final.gameObject().SetActive(false);
    manager.finalScoreText = Ref<UILabel>(final);
  }

  // The tutorial layer: a curtain over the play field (the item itself is drawn above it) and the panels.
  GameObject& layer = CreateGameObject("ItemTutorial", h);
  UISprite& screen = CreateSprite(&layer.transform(), "TutorialScreen", "", {720, 1280}, {0, 0, 0});
  screen.alpha = 0;  // only its height is read
  manager._TutorialUI_Screen_RectTF = Ref<UIWidget>(static_cast<UIWidget&>(screen));
  UISprite& curtain =
      CreateSprite(&layer.transform(), "BlackCurtain", "", {4000, 4000}, {0, 0, 0}, Color{0, 0, 0, 0.6f});
  curtain.sortingOrder = 31;
  curtain.gameObject().SetActive(false);
  manager._TutorialUI_BlackCurtain = Ref<GameObject>(curtain.gameObject());
  Transform* l = &layer.transform();
  manager._TutorialUI_SizeUp_Item = Ref<GameObject>(
      TutorialPanel(l, "SizeUpPanel", "item_sizeup", "SIZE UP", "The ball that flies\nthrough it grows.", m));
  manager._TutorialUI_SizeDown_Item = Ref<GameObject>(TutorialPanel(
      l, "SizeDownPanel", "item_sizedown", "SIZE DOWN", "The ball that flies\nthrough it shrinks.", m));
  manager._TutorialUI_Ball_Item = Ref<GameObject>(TutorialPanel(
      l, "BallPanel", "item_basketball", "EXTRA BALL", "One more ball in play:\nevery kick scores more!", m));
  manager._TutorialUI_Bomb_Item = Ref<GameObject>(TutorialPanel(
      l, "BombPanel", "item_bomb", "BOMB", "It drops a bomb ball.\nLet it fall, never kick it!", m));

  frame.start->clickHandler = [m] {
    if (ArcadeModeLevelManager* a = m.get()) a->StartGame();
  };
  // The arcade mode has no next level; the next button stays hidden.
}

}  // namespace

void RegisterArcadeLevelScene() { SceneManager::AddToBuild("QMVArcadeModeLevel", BuildArcadeLevel); }

}  // namespace juggle
