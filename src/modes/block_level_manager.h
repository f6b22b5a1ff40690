#pragma once
// The rules of the block level ("QMVBlockLevel"): one ball against a bundle of blocks. The ball enters from
// above with its collider off and falls through the blocks; once it is below colliderEnableY its collider is
// switched on and the feet can kick it up into them. Each block takes its hits and breaks; the last break
// saves the level at once and shows the completion one second later. A ball that falls out of the view loses
// the attempt; the next start restores every block.
//
// Only broken blocks count here, never kicks. The HUD reads the goal line through IBlockGoal.
#include <cstdint>

#include "foundation/scene_singleton.h"
#include "foundation/wait_for_seconds_ext.h"
#include "modes/block_script.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "ui/ui_script.h"

namespace juggle {

class AudioClip;
class BallScript;
class BlockBundle;

class BlockLevelManager : public SceneSingleton<BlockLevelManager>,
                          public IBlockGoal,
                          private BlockBreakListener {
 public:
  static constexpr Vec3 BALL_START_POSITION{0, 941, 5000};  // local, under the UI root
  static constexpr float COMPLETE_DELAY = 1.f;              // seconds from the last break to the completion

  Ref<UIScript> uiScript;
  WaitForSecondsExt _WaitForRespawningBall;
  WaitForSecondsExt _WaitForNextLevel;
  Ref<const AudioClip> _AudioClip_Spawn;
  Ref<BlockBundle> _BlockBundle;
  float colliderEnableY = 0.f;  // world y
  bool colliderEnabled = false;
  Ref<BallScript> m_ActiveBall;
  bool m_IsPlaying = false;

  static bool IsPlaying();
  static void NotifyBlockBreak();

  // Start and retry button.
  void StartGame();
  // Next button, after the completion.
  void GoNextLevel();
  int GetBlocks() const override;
  int GetTotalBlocks() const override;
  // Restart listener.
  void GoBackToInitialState();
  void SpawnBall();
  void RespawnBall();
  void StopPlaying();
  void StartPlaying() { m_IsPlaying = true; }

  // For the run report: the level was won in this attempt (from the last break until the next start or
  // reset), and the attempt was lost (the ball fell).
  bool HasWon() const { return m_Won; }
  bool HasLost() const { return m_Lost; }

  void Update() override;

 protected:
  void Init() override;
  void Deinit() override;

 private:
  // Its bundle's blocks tell it of each break.
  void OnBlockBroken(BlockScript& /*block*/) override { NotifyBlockBreak(); }
  Routine DoingRespawnBall();
  Routine DoingStopPlaying();
  void SetBundleShown(bool shown);

  bool m_Won = false;
  bool m_Lost = false;
};

}  // namespace juggle
