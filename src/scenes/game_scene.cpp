#include <string>

#include "core/level_loader.h"
#include "core/pools.h"
#include "foundation/c_resolution.h"
#include "foundation/transfer_through_scene.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics2d.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_root.h"
#include "scenes/gameplay_scenes.h"
#include "scenes/screen_kit.h"
#include "scenes/sound_player.h"
#include "scenes/templates.h"
#include "scenes/tuning.h"
#include "ui/pause_on_focus_loss.h"
#include "ui/ui_script.h"
#include "vision/vision_ctrl.h"
#include "vision/vision_warning_text.h"

namespace juggle {
namespace {

using CommEnum::BallType;
using CommEnum::FootType;
using CommEnum::ShoesType;

template <typename Pool>
Pool& MakePool(const char* name, Transform* parent, Template tmpl, int count) {
  GameObject& o = CreateGameObject(name, parent);
  Pool& pool = o.AddComponent<Pool>();
  pool._Prefab = std::move(tmpl);
  pool._MaxCount = count;
  return pool;
}

template <typename LeftPool, typename RightPool>
void MakeMarkPools(const char* left, const char* right, Transform* parent, ShoesType shoes) {
  MakePool<LeftPool>(left, parent, templates::Mark(shoes, FootType::LEFT), tuning::kMarksPerSide);
  MakePool<RightPool>(right, parent, templates::Mark(shoes, FootType::RIGHT), tuning::kMarksPerSide);
}

void BuildGame(Scene&) {
  Physics2D::SetGravity({0, -tuning::kGravity});
  // The pieces of broken blocks fly through everything.
  for (int layer = 0; layer < 32; ++layer) Physics2D::IgnoreLayerCollision(tuning::kDebrisLayer, layer);

  templates::CameraPictureCamera();

  // The sound player survives scene loads; a later scene's copy is refused.
  EnsureSoundPlayer();

  // The UI root that every level scene's UI joins and under which run-time objects are spawned.
  UIRoot& root = CreateUIRoot(TransferThroughScene::STRNAME_UIROOT, 720, 1280, false, true);
  root.gameObject().AddComponent<CResolution>();
  root.gameObject().AddComponent<TransferThroughScene>();
  Transform* ui = &root.transform();

  // Pools: balls and effects sit under the UI root as they are spawned there.
  GameObject& pools = CreateGameObject("Pools", ui);
  Transform* p = &pools.transform();
  MakePool<SoccerBallPool>("SoccerBallPool", p, templates::Ball(BallType::SOCCER), tuning::kBallPoolSize);
  MakePool<FootBallPool>("FootBallPool", p, templates::Ball(BallType::FOOTBALL), tuning::kBallPoolSize);
  MakePool<BasketBallPool>("BasketBallPool", p, templates::Ball(BallType::BASKETBALL), tuning::kBallPoolSize);
  MakePool<BombBallPool>("BombBallPool", p, templates::Ball(BallType::BOMBBALL), tuning::kBallPoolSize);
  MakePool<ExplosionFXPool>("ExplosionFXPool", p, templates::ExplosionEffect(), tuning::kEffectPoolSize);
  MakePool<HitFXPool>("HitFXPool", p, templates::HitEffect(), tuning::kEffectPoolSize);
  MakePool<BlockBrokenFXPool>("BlockBrokenFXPool", p, templates::BlockBrokenEffect(),
                              tuning::kEffectPoolSize);
  MakePool<ScoreFXPool>("ScoreFXPool", p, templates::ScoreEffectTemplate(), tuning::kEffectPoolSize);
  MakeMarkPools<VisionMarkDefaultLeftPool, VisionMarkDefaultRightPool>(
      "VisionMarkDefaultLeftPool", "VisionMarkDefaultRightPool", p, ShoesType::DEFAULT);
  MakeMarkPools<VisionMarkFishLeftPool, VisionMarkFishRightPool>(
      "VisionMarkFishLeftPool", "VisionMarkFishRightPool", p, ShoesType::FISH);
  MakeMarkPools<VisionMarkPenguinLeftPool, VisionMarkPenguinRightPool>(
      "VisionMarkPenguinLeftPool", "VisionMarkPenguinRightPool", p, ShoesType::PENGUIN);
  MakeMarkPools<VisionMarkSnowBootsLeftPool, VisionMarkSnowBootsRightPool>(
      "VisionMarkSnowBootsLeftPool", "VisionMarkSnowBootsRightPool", p, ShoesType::SNOWBOOTS);

  // The level loader loads the current level's scene on top of this one (before the vision controller, which
  // asks it for the marks of the equipped shoes when it is enabled).
  CreateGameObject("LevelLoader").AddComponent<LevelLoader>();

  // The vision controller: the marks are parented under it, in UI units.
  // It takes its foot marks from the loader's pools of the equipped shoes.
  CreateGameObject("VisionCtrl", ui).AddComponent<VisionCtrl>().markSource =
      &LevelLoader::GetShoesPool<VisionCtrl::MarkList>;

  // The warning shown when a foot is too close or too high.
  UILabel& warning = CreateLabel(ui, "VisionWarningText", "", 46, {0, 0, 0}, Color{1, 0.45f, 0.35f, 1});
  warning.effect = TextEffect::Outline;
  warning.sortingOrder = 30;
  warning.gameObject().AddComponent<UIAnchor>(UIAnchor::Side::Top, Vec2{0, -220});
  warning.gameObject().AddComponent<VisionWarningText>();

  // Play pauses while the window has lost the focus.
  GameObject& pauseLayer = kit::ModalLayer(ui, "PausePanel", 60);
  UISprite& pausePanel = kit::Panel(&pauseLayer.transform(), "Panel", {576, 304}, {0, 0, 0}, 61);
  kit::Text(&pausePanel.transform(), "PausedTitle", "PAUSED", 70, {0, 40, 0}, kit::kInk, 62);
  kit::Text(&pausePanel.transform(), "PausedText", "Click the window to go on", 32, {0, -60, 0}, kit::kInk,
            62);
  pauseLayer.SetActive(true);  // the component hides it at set-up
  CreateGameObject("Pause", ui).AddComponent<PauseOnFocusLoss>().pausePanel = Ref<GameObject>(pauseLayer);

  // Escape leaves the level for the menu, as the HUD's menu button does.
  kit::AddFocus(root, [] {
    if (UIScript* hud = FindObjectOfType<UIScript>())
      hud->GoToMenu();
    else
      SceneManager::LoadScene("Splash", LoadSceneMode::Single);
  });
}

}  // namespace

void RegisterGameScene() { SceneManager::AddToBuild("Game", BuildGame); }

}  // namespace juggle
