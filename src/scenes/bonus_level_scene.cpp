// The bonus level scene "QMVBonusLevel" (both bonus levels): the level frame, the fish counter that the
// coins fly to, the clock, the end panel and the coin bundles.
#include <string>

#include "modes/bonus_level_manager.h"
#include "modes/coin_bundle.h"
#include "modes/coin_rotator.h"
#include "modes/coin_script.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resources.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider2d.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"
#include "scenes/gameplay_scenes.h"
#include "scenes/mode_hud.h"
#include "scenes/tuning.h"
#include "ui/ui_script.h"

namespace juggle {
namespace {

template <std::size_t N>
CoinBundle& MakeBundle(Transform* parent, const char* name, const tuning::CoinPlace (&places)[N]) {
  GameObject& bundleObject = CreateGameObject(name, parent);
  for (std::size_t i = 0; i < N; ++i) {
    GameObject& coin = CreateGameObject("Coin" + std::to_string(i), &bundleObject.transform());
    coin.transform().SetLocalPosition({places[i].x, places[i].y, 0});
    coin.AddComponent<CircleCollider2D>(tuning::kCoinTriggerRadius).SetIsTrigger(true);
    GameObject& visual = CreateGameObject("Visual", &coin.transform());
    UISprite& sprite = visual.AddComponent<UISprite>("coin");
    sprite.size = {tuning::kCoinSize, tuning::kCoinSize};
    sprite.sortingOrder = 10;
    visual.AddComponent<CoinRotator>()._AngularSpeed = tuning::kCoinSpinSpeed;
    coin.AddComponent<CoinScript>();
  }
  return bundleObject.AddComponent<CoinBundle>();
}

void BuildBonusLevel(Scene&) {
  LevelFrame frame = BuildLevelFrame();
  Transform* ui = frame.ui;
  Transform* h = frame.hud;
  mode_hud::HideLevelCaption(frame);

  GameObject& managerObject = CreateGameObject("BonusLevelManager");
  BonusLevelManager& manager = managerObject.AddComponent<BonusLevelManager>();
  manager.uiScript = Ref<UIScript>(*frame.script);
  manager._PlayDuration = tuning::kBonusPlaySeconds;
  manager._CoinCollectDuration = tuning::kCoinFlightSeconds;
  manager._WaitForRespawningBall._Time = tuning::kBonusRespawnDelay;
  manager._WaitForNextLevel._Time = tuning::kModeNextLevelDelay;
  manager._WaitForNextCoinBundle._Time = tuning::kBonusNextBundleDelay;
  // The coins start slowly and speed up towards the counter.
  manager._CoinCollectCurve = AnimationCurve::Empty();
  manager._CoinCollectCurve.AddKey(0, 0);
  manager._CoinCollectCurve.AddKey(0.4f, 0.15f);
  manager._CoinCollectCurve.AddKey(0.75f, 0.55f);
  manager._CoinCollectCurve.AddKey(1, 1);
  manager._AudioClip_Spawn = Ref<const AudioClip>(Resources::LoadClip("level_start"));
  manager._AudioClip_CoinColect = Ref<const AudioClip>(Resources::LoadClip("coin"));

  // The fish counter at the left beside the clock: where the coins fly to.
  mode_hud::GoldPanel gold = mode_hud::MakeGoldPanel(h, tuning::kBonusGoldPanelFromTopLeft);
  manager.goldPanel = Ref<GameObject>(*gold.panel);
  manager._UI_Text_Gold = Ref<UILabel>(*gold.count);
  manager._UI_CoinCollector = Ref<GameObject>(*gold.icon);
  gold.panel->SetActive(false);

  // The clock, under the "Time Left" line.
  UILabel& clock = mode_hud::TopLine(h, "LeftTime", tuning::kBonusClockFromTop, 72);
  clock.color = frame.script->timeColor;
  manager._UI_Label_LeftTime = Ref<UILabel>(clock);

  // The end panel: the fish total after the round, in the caption's place on the level sign (the sign is its
  // panel), clear of the clock above the sign.
  GameObject* sign = frame.script->levelSign.get();
  UISprite& end = CreateSprite(sign ? &sign->transform() : h, "EndPanel", "panel", {300, 110},
                               sign ? Vec3{0, 72, 0} : Vec3{0, 385, 0}, mode_hud::kPanelColor);
  end.border = {40, 40, 40, 40};
  end.sortingOrder = 20;
  if (sign) end.alpha = 0;
  // The total starts right of the fish and grows to the right (room for "x9999").
  UISprite& endFish = CreateSprite(&end.transform(), "Fish", "fish", {80, 80}, {-100, 0, 0});
  endFish.sortingOrder = 21;
  UILabel& endTotal = CreateLabel(&end.transform(), "Total", "x0", 56, {-50, 0, 0}, mode_hud::kInk);
  endTotal.alignment = TextAlignment::Left;
  endTotal.sortingOrder = 21;
  end.gameObject().SetActive(false);
  manager.endPanel = Ref<GameObject>(end.gameObject());

  // The bundles, in the order they appear; only the first is shown before the round.
  GameObject& coins = CreateGameObject("Coins", ui);
  Transform* c = &coins.transform();
  CoinBundle& b1 = MakeBundle(c, "CoinBundle1", tuning::kCoinBundle1);
  CoinBundle& b2 = MakeBundle(c, "CoinBundle2", tuning::kCoinBundle2);
  CoinBundle& b3 = MakeBundle(c, "CoinBundle3", tuning::kCoinBundle3);
  CoinBundle& b4 = MakeBundle(c, "CoinBundle4", tuning::kCoinBundle4);
  for (CoinBundle* b : {&b1, &b2, &b3, &b4}) manager._CoinBundles.emplace_back(*b);
  for (CoinBundle* b : {&b2, &b3, &b4}) b->gameObject().SetActive(false);

  Ref<BonusLevelManager> m(manager);
  frame.start->clickHandler = [m] {
    if (BonusLevelManager* b = m.get()) b->StartGame();
  };
  frame.next->clickHandler = [m] {
    if (BonusLevelManager* b = m.get()) b->GoNextLevel();
  };
}

}  // namespace

void RegisterBonusLevelScene() { SceneManager::AddToBuild("QMVBonusLevel", BuildBonusLevel); }

}  // namespace juggle
