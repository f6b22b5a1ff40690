/*
 * Runs one attempt at a kick level as a small state machine around a borrowed ball, the kick
 * counts and m_LevelEnded. Init or a restart event fetches a ball and shows the start screen,
 * StartGame puts the ball in play, and score events then feed AddScore and CheckWin until
 * EndLevel. Update watches for the lost ball meanwhile. The level is copied from the loader, so
 * the rules keep their targets while the stored progress moves on.
 */
#include "core/game_manager.h"

#include "core/ball_script.h"
#include "core/level_loader.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "foundation/comm_value.h"
#include "foundation/social_events.h"
#include "platform/audio/audio_clip.h"

namespace juggle {

using CommEnum::FootType;
using CommEnum::LevelType;

namespace {
// DestroyBall is registered, delayed and cancelled by this name, so the three uses must agree.
constexpr const char* kDestroyBall = "DestroyBall";
}

void GameManager::Init() {
  RegisterMethod(kDestroyBall, [this](const std::string&) { DestroyBall(); });
  LevelLoader::RegisterRestartLevelEvent(this, &GameManager::GoBackToInitialState);
  LevelLoader::RegisterAddScoreEvent(this, &GameManager::AddScore);
  if (const Level* level = LevelLoader::GetCurrentLevelInfo()) currentLevel = *level;
  ProvideBall();
  CommFunc::SetActive(arcadeUnlockedText, false);
  if (GameHud* ui = uiScript.get()) ui->ShowStartScreen();
}

void GameManager::Deinit() {
  LevelLoader::UnregisterRestartLevelEvent(this, &GameManager::GoBackToInitialState);
  LevelLoader::UnregisterAddScoreEvent(this, &GameManager::AddScore);
}

void GameManager::ProvideBall() { activeBall = LevelLoader::ProvideBallInCurrentLevel(); }

// Forgets the last foot along with the counts, so the first kick of the new round is compared with
// INVALID and not with a foot of the round before.
void GameManager::ResetState() {
  prevFootType = FootType::INVALID;
  ResetCounts();
}

void GameManager::ResetCounts() {
  kicks = 0;
  combo = 1;
  maxCombo = 1;
  targetComboReached = false;
}

void GameManager::GoBackToInitialState() {
  ResetState();
  m_LevelEnded = false;
  // DestroyBall hides whatever activeBall is when it fires. If the restart comes 0.4 seconds after
  // a win, a hide left pending would take away the new ball 0.6 seconds later.
  CancelInvoke(kDestroyBall);
  if (const Level* level = LevelLoader::GetCurrentLevelInfo()) currentLevel = *level;
  // Returned before ProvideBall asks for a ball, so the one just played is available again.
  LevelLoader::ReturnAllBalls();
  // The ball stays in play for a second after the end, and its kicks still show their effects: those go
  // back now, so the start screen of the next round shows none and every effect is ready for it.
  LevelLoader::ReturnAllFXs();
  ProvideBall();
  CommFunc::SetActive(arcadeUnlockedText, false);
  if (GameHud* ui = uiScript.get()) ui->ShowStartScreen();
}

void GameManager::StartGame() {
  m_LevelEnded = false;
  CancelInvoke(kDestroyBall);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayClip(startClip.get());
  if (GameHud* ui = uiScript.get()) ui->StartGame();
  SpawnBall();
}

void GameManager::SpawnBall() {
  BallScript* ball = activeBall.get();
  if (!ball) return;
  ball->InitializePhysicsWithLocalPosition(BALL_START_POSITION);
  ball->Show();
}

void GameManager::Update() {
  BallScript* ball = activeBall.get();
  // Hiding the lost ball below makes this test stop the next frames, so a loss is shown once. A
  // ball that drops during the second after a win is no loss either.
  if (!ball || !ball->IsShown() || m_LevelEnded) return;
  if (ball->transform().position().y >= CommValue::MIN_Y) return;
  // Lost: the HUD reads the counts of this attempt for its lost screen before they are reset.
  if (GameHud* ui = uiScript.get()) ui->ShowLose();
  ball->Hide();
  ResetCounts();
}

void GameManager::AddScore(CommEnum::BallType /*ballType*/, FootType footType, Vec3 /*position*/) {
  if (m_LevelEnded) return;
  // With LEFT as the last foot and a combo of 2, the kicks RIGHT, LEFT, LEFT give 3, 4 and 1;
  // maxCombo stays at 4.
  if (footType == prevFootType) {
    combo = 1;
  } else {
    prevFootType = footType;
    ++combo;
    if (combo > maxCombo) maxCombo = combo;
  }
  ++kicks;
  CheckWin();
}

void GameManager::CheckWin() {
  GameHud* ui = uiScript.get();
  const std::int32_t targetKicks = currentLevel.targetKicks;
  const std::int32_t targetCombo = currentLevel.targetCombo;
  switch (currentLevel.levelType) {
    case LevelType::NO_KICKS:
      if (kicks >= targetKicks) {
        // Capped before EndLevel, because EndLevel calls the HUD, which should find no more kicks
        // than the target.
        kicks = targetKicks;
        EndLevel();
      }
      if (ui) ui->UpdateScoreText(0, "Kicks", kicks, targetKicks);
      break;
    case LevelType::NO_COMBOS:
      if (combo >= targetCombo) {
        combo = targetCombo;
        EndLevel();
      }
      if (ui) ui->UpdateComboLevelText(0, "Combo", combo, targetCombo);
      break;
    case LevelType::NO_COMBO_KICKS:
      if (kicks >= targetKicks) kicks = targetKicks;
      if (maxCombo >= targetCombo) maxCombo = targetCombo;
      // The best combo decides, not the running one. With targets of 10 kicks and a combo of 4, a
      // combo of 4 reached early still wins at the tenth kick, even if the feet no longer
      // alternate.
      if (maxCombo >= targetCombo && kicks >= targetKicks) EndLevel();
      if (ui) ui->UpdateScoreText(0, "Kicks", kicks, targetKicks);
      // The line follows the running combo until the target is reached, is written once more with
      // the full value, and then stays there although combo may fall back to 1.
      if (!targetComboReached) {
        if (maxCombo < targetCombo) {
          if (ui) ui->UpdateComboLevelText(1, "Combo", combo, targetCombo);
        } else {
          if (ui) ui->UpdateComboLevelText(1, "Combo", maxCombo, targetCombo);
          targetComboReached = true;
        }
      }
      break;
    default:
      break;
  }
}

void GameManager::EndLevel() {
  if (m_LevelEnded) return;
  // Set before anything else happens, so that a further kick or call cannot save the level a
  // second time.
  m_LevelEnded = true;
  if (currentLevel.number == 2) CommFunc::SetActive(arcadeUnlockedText, true);  // the arcade mode is open now
  LevelLoader::SaveLevel();
  Invoke(kDestroyBall, DESTROY_BALL_DELAY);
  if (GameHud* ui = uiScript.get()) ui->ShowComplete();
  SocialEvents::LogLevelAchievedEvent("Level Completed", currentLevel.number);
}

void GameManager::DestroyBall() {
  // The ball is hidden but stays lent; it goes back to its pool with the next ReturnAllBalls.
  if (BallScript* ball = activeBall.get()) ball->Hide();
}

void GameManager::NextLevel() { LevelLoader::LoadNextLevel(); }

}  // namespace juggle
