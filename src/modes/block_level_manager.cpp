/*
 * Runs an attempt at the block level from start to win or loss. A block's break arrives through
 * the listener, lowers the bundle's count and, at zero, starts the delayed completion; Update
 * watches the ball's height for the collider switch and for a loss. The won flag links the two
 * paths, because it is set at the last break and keeps the falling ball from counting as a loss. A
 * restart cancels pending routines before it takes a new ball.
 */
#include "modes/block_level_manager.h"

#include "core/ball_script.h"
#include "core/level_loader.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "foundation/comm_value.h"
#include "modes/block_bundle.h"
#include "modes/level_advance.h"
#include "platform/audio/audio_clip.h"

namespace juggle {
namespace {
constexpr const char* kRespawnRoutine = "DoingRespawnBall";
constexpr const char* kStopRoutine = "DoingStopPlaying";
}  // namespace

bool BlockLevelManager::IsPlaying() {
  BlockLevelManager* m = instance.get();
  return m && m->m_IsPlaying;
}

void BlockLevelManager::NotifyBlockBreak() {
  BlockLevelManager* m = instance.get();
  if (!m) return;
  BlockBundle* bundle = m->_BlockBundle.get();
  if (!bundle) return;
  // The count drops before the HUD and the win check read it: with 10 blocks and 4 unbroken, this
  // break leaves 3 and the HUD gets 7 of 10.
  bundle->BreakBlock();
  if (UIScript* ui = m->uiScript.get())
    ui->UpdateScoreText(0, "Blocks", bundle->GetBrokenCount(), bundle->GetTotalCount());
  if (bundle->GetBreakableCount() > 0) return;
  m->m_Won = true;
  LevelLoader::SaveLevel();
  m->StopCoroutine(kStopRoutine);
  m->StartCoroutine(kStopRoutine, m->DoingStopPlaying());
}

Routine BlockLevelManager::DoingStopPlaying() {
  co_await WaitForSeconds{COMPLETE_DELAY};
  StopPlaying();
}

void BlockLevelManager::Init() {
  if (UIScript* ui = uiScript.get()) {
    ui->blockGoal = this;
    ui->ShowStartScreen();
  }
  SetBundleShown(false);
  if (BlockBundle* bundle = _BlockBundle.get()) bundle->SetBreakListener(this);
  m_ActiveBall = LevelLoader::ProvideBallInCurrentLevel();
  m_IsPlaying = false;
  LevelLoader::RegisterRestartLevelEvent(this, &BlockLevelManager::GoBackToInitialState);
}

void BlockLevelManager::Deinit() {
  LevelLoader::UnregisterRestartLevelEvent(this, &BlockLevelManager::GoBackToInitialState);
  if (BlockBundle* bundle = _BlockBundle.get()) bundle->SetBreakListener(nullptr);
  // Cleared only while the UI still points here, so a goal set by someone else in the meantime
  // survives.
  if (UIScript* ui = uiScript.get(); ui && ui->blockGoal == this) ui->blockGoal = nullptr;
}

int BlockLevelManager::GetBlocks() const {
  const BlockBundle* bundle = _BlockBundle.get();
  return bundle ? bundle->GetBrokenCount() : 0;
}

int BlockLevelManager::GetTotalBlocks() const {
  const BlockBundle* bundle = _BlockBundle.get();
  return bundle ? bundle->GetTotalCount() : 0;
}

void BlockLevelManager::SetBundleShown(bool shown) {
  // Switches the bundle's own object, which hides or shows the blocks below it without changing
  // their hits or their own active state.
  if (BlockBundle* bundle = _BlockBundle.get()) bundle->gameObject().SetActive(shown);
}

void BlockLevelManager::StartGame() {
  // A start during the delay before the completion leaves that routine running, so the win stays
  // set and a fall in that time is still no loss. In other cases this clears the win of the
  // attempt before.
  m_Won = IsRunning(kStopRoutine);
  m_Lost = false;
  if (BlockBundle* bundle = _BlockBundle.get()) bundle->GoBackToInitialState();
  if (UIScript* ui = uiScript.get()) ui->StartGame();
  m_IsPlaying = true;
  SpawnBall();
  SetBundleShown(true);
}

void BlockLevelManager::SpawnBall() {
  BallScript* ball = m_ActiveBall.get();
  if (!ball) return;
  ball->InitializePhysicsWithLocalPosition(BALL_START_POSITION);
  ball->Show();
  // The collider goes off at each spawn so that the ball can fall through the blocks; Update
  // switches it on again lower down.
  ball->DisableCollider();
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayClip(_AudioClip_Spawn.get());
}

void BlockLevelManager::Update() {
  BallScript* ball = m_ActiveBall.get();
  // A loss leaves m_IsPlaying set, so it is the hidden ball that stops this check from reporting
  // the same loss in each following frame.
  if (!m_IsPlaying || !ball || !ball->IsShown()) return;
  const float y = ball->GetWorldPosition().y;
  if (!colliderEnabled && y < colliderEnableY) ball->EnableCollider();
  // Once the last block has broken the level is won and saved: a ball that falls in the second before the
  // completion is no loss (a fail screen would sit under the completion, RETRY over NEXT).
  if (y < CommValue::MIN_Y && !m_Won) {
    m_Lost = true;
    if (UIScript* ui = uiScript.get()) ui->ShowLose();
    ball->Hide();
    SetBundleShown(false);
  }
}

void BlockLevelManager::StopPlaying() {
  m_IsPlaying = false;
  if (BallScript* ball = m_ActiveBall.get()) ball->Hide();
  SetBundleShown(false);
  if (UIScript* ui = uiScript.get()) ui->ShowComplete();
}

void BlockLevelManager::GoBackToInitialState() {
  // Comes first so that a pending completion or respawn cannot act on the attempt that is being
  // set up.
  StopAllCoroutines();
  m_Won = false;
  m_Lost = false;
  LevelLoader::ReturnAllBalls();
  // The balls have just gone back, so the reference is taken anew instead of keeping the old one.
  m_ActiveBall = LevelLoader::ProvideBallInCurrentLevel();
  m_IsPlaying = false;
  if (BlockBundle* bundle = _BlockBundle.get()) bundle->GoBackToInitialState();
}

void BlockLevelManager::GoNextLevel() { level_advance::GoNextLevel(*this, _WaitForNextLevel); }

void BlockLevelManager::RespawnBall() {
  // Stopping the earlier routine restarts the wait, so two calls in a row lead to one spawn.
  StopCoroutine(kRespawnRoutine);
  StartCoroutine(kRespawnRoutine, DoingRespawnBall());
}

Routine BlockLevelManager::DoingRespawnBall() {
  if (BallScript* ball = m_ActiveBall.get()) ball->Hide();
  co_await _WaitForRespawningBall.yield();
  SpawnBall();
}

}  // namespace juggle
