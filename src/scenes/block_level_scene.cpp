// The block level scene "QMVBlockLevel": the level frame, the block manager and the rows of blocks.
#include <string>

#include "modes/block_bundle.h"
#include "modes/block_color_setter.h"
#include "modes/block_level_manager.h"
#include "modes/block_script.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resources.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider2d.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/ui_button.h"
#include "scenes/gameplay_scenes.h"
#include "scenes/tuning.h"
#include "ui/ui_script.h"

namespace juggle {
namespace {

// Builds the scene from the inside out: the blocks under one parent, then the bundle on that
// parent, then the manager that refers to the bundle, and last the buttons that call the manager.
// Positions, sizes and delays come from tuning, so the layout is changed there.
void BuildBlockLevel(Scene&) {
  LevelFrame frame = BuildLevelFrame();

  GameObject& bundleObject = CreateGameObject("BlockBundle", frame.ui);
  int i = 0;
  for (const tuning::BlockPlace& place : tuning::kBlocks) {
    GameObject& block = CreateGameObject("Block" + std::to_string(i++), &bundleObject.transform());
    block.SetTag("Block");
    // Relative to the bundle object, so moving that object shifts the whole wall.
    block.transform().SetLocalPosition({place.x, place.y, 0});
    auto& col = block.AddComponent<BoxCollider2D>(tuning::kBlockSize);
    col.SetBounciness(tuning::kBlockBounciness);
    col.SetFriction(0.2f);
    // Picked once from the starting health: 1 gives the plain picture, 2 or more the strong one.
    auto& sprite = block.AddComponent<SpriteRenderer>(place.health > 1 ? "block_strong" : "block");
    // The same size as the collider, so that the ball bounces where the block is seen.
    sprite.size = tuning::kBlockSize;
    sprite.sortingOrder = 5;
    block.AddComponent<BlockColorSetter>()._Color = place.color;
    auto& script = block.AddComponent<BlockScript>();
    script._HealthPoint = place.health;
    script._MaxReboundSpeed = tuning::kBlockMaxReboundSpeed;
    script.breakClip = Ref<const AudioClip>(Resources::LoadClip("block_break"));
  }
  // By now the blocks are all children of this object, so the component is added to a complete
  // set.
  BlockBundle& bundle = bundleObject.AddComponent<BlockBundle>();

  GameObject& managerObject = CreateGameObject("BlockLevelManager");
  BlockLevelManager& manager = managerObject.AddComponent<BlockLevelManager>();
  manager.uiScript = Ref<UIScript>(*frame.script);
  manager._BlockBundle = Ref<BlockBundle>(bundle);
  manager.colliderEnableY = tuning::kBlockColliderEnableY;
  manager._WaitForRespawningBall._Time = tuning::kBlockRespawnDelay;
  manager._WaitForNextLevel._Time = tuning::kModeNextLevelDelay;
  manager._AudioClip_Spawn = Ref<const AudioClip>(Resources::LoadClip("level_start"));

  // The handlers outlive this function, so they copy the Ref instead of capturing the local
  // reference. Each asks it for the manager at the click and does nothing if it gets null.
  Ref<BlockLevelManager> m(manager);
  frame.start->clickHandler = [m] {
    if (BlockLevelManager* b = m.get()) b->StartGame();
  };
  frame.next->clickHandler = [m] {
    if (BlockLevelManager* b = m.get()) b->GoNextLevel();
  };
}

}  // namespace

// Hands the builder over under the scene's name; no object is created by this function itself.
void RegisterBlockLevelScene() { SceneManager::AddToBuild("QMVBlockLevel", BuildBlockLevel); }

}  // namespace juggle
