/*
 * Runs a timed coin round and moves through its bundles. Update counts the clock down and brings
 * back a fallen ball, while each arriving coin goes through CollectGold, which pays it and lowers
 * the current bundle's count. An emptied bundle leads to the next one after a wait, or to
 * StopPlaying if it was the last; running out of time leads there too. StopPlaying saves and shows
 * the result, then resets the level, so the next StartGame finds the clock, ball and bundles
 * ready.
 */
#include "modes/bonus_level_manager.h"

#include <cmath>
#include "platform/audio/audio_clip.h"

#include "core/ball_script.h"
#include "core/fish_wallet.h"
#include "core/level_loader.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "foundation/comm_value.h"
#include "modes/coin_bundle.h"
#include "modes/level_advance.h"
#include "modes/mode_text.h"
#include "platform/engine/time.h"
#include "platform/widgets/ui_label.h"
#include "ui/ui_script.h"

namespace juggle {
namespace {
constexpr const char* kRespawnRoutine = "DoingRespawnBall";
constexpr const char* kNextBundleRoutine = "DoingShowNextCoinBundle";
SoundManager* Sound() { return SoundManager::Instance(); }
}  // namespace

// ------------------------------------------------------------------ class-level entry points

bool BonusLevelManager::IsPlaying() {
  BonusLevelManager* m = instance.get();
  return m && m->m_IsPlaying;
}

void BonusLevelManager::CollectGold() {
  BonusLevelManager* m = instance.get();
  if (!m) return;
  FishWallet::Deposit(1);
  ++m->m_CoinsCollected;
  m->RefreshGold();
  CoinBundle* bundle = m->GetCurrentCoinBundle();
  // The coin is already paid at this point. A bundle whose count is at zero is left alone, so a
  // further coin cannot trigger the change of bundle or the end of the round a second time.
  if (!bundle || bundle->m_CollectableCount <= 0) return;
  --bundle->m_CollectableCount;
  if (bundle->m_CollectableCount > 0) return;
  // Indexes start at 0: with 3 bundles, emptying index 2 ends the round, while 0 and 1 lead on to
  // the next bundle.
  if (m->m_CoinBundleIndex == m->m_CoinBundleCount - 1)
    m->StopPlaying();
  else
    m->ShowNextCoinBundle();
}

GameObject* BonusLevelManager::GetCoinCollector() {
  BonusLevelManager* m = instance.get();
  return m ? m->_UI_CoinCollector.get() : nullptr;
}

float BonusLevelManager::GetCoinCollectDuration() {
  BonusLevelManager* m = instance.get();
  return m ? m->_CoinCollectDuration : 0.f;
}

const AnimationCurve* BonusLevelManager::GetCoinCollectCurve() {
  BonusLevelManager* m = instance.get();
  return m ? &m->_CoinCollectCurve : nullptr;
}

void BonusLevelManager::PlayCoinCollectAudioClip() {
  BonusLevelManager* m = instance.get();
  if (!m) return;
  if (SoundManager* sound = Sound()) sound->PlayOneShot(m->_AudioClip_CoinColect.get());
}

// ------------------------------------------------------------------ set-up

void BonusLevelManager::Init() {
  // The labels share this one string as a buffer, and reserving room up front spares it from
  // growing during play.
  m_Text.reserve(32);
  if (UIScript* ui = uiScript.get()) ui->ShowStartScreen();
  if (SoundManager* sound = Sound()) sound->PlayBonusLoop();
  for (const Ref<CoinBundle>& b : _CoinBundles)
    if (CoinBundle* bundle = b.get()) bundle->SetCollector(this);
  // The reset fills m_PlayTime from _PlayDuration, so it has to run before RefreshTime for the
  // label to show the full time.
  GoBackToInitialState();
  RefreshTime();
  LevelLoader::RegisterRestartLevelEvent(this, &BonusLevelManager::GoBackToInitialState);
}

void BonusLevelManager::Deinit() {
  LevelLoader::UnregisterRestartLevelEvent(this, &BonusLevelManager::GoBackToInitialState);
  // The bundles drop their pointer to this manager here, so they do not keep it beyond Deinit.
  for (const Ref<CoinBundle>& b : _CoinBundles)
    if (CoinBundle* bundle = b.get()) bundle->SetCollector(nullptr);
}

// ------------------------------------------------------------------ round

void BonusLevelManager::StartGame() {
  m_RoundEnded = false;
  // Cleared at the start and not in GoBackToInitialState, since StopPlaying ends with that reset
  // and the report still needs the count of the round just ended.
  m_CoinsCollected = 0;
  CommFunc::SetActive(goldPanel, true);
  if (UIScript* ui = uiScript.get()) ui->StartGame();
  ShowCurrentCoinBundle();
  m_IsPlaying = true;
  SpawnBall();
  if (SoundManager* sound = Sound()) sound->PlayBonusMusic();
}

void BonusLevelManager::SpawnBall() {
  BallScript* ball = m_ActiveBall.get();
  if (!ball) return;
  ball->InitializePhysicsWithLocalPosition(BALL_START_POSITION);
  ball->Show();
  if (SoundManager* sound = Sound()) sound->PlayClip(_AudioClip_Spawn.get());
}

void BonusLevelManager::RespawnBall() {
  // A repeated call drops the earlier wait and begins a new one, so a single ball spawn follows.
  StopCoroutine(kRespawnRoutine);
  StartCoroutine(kRespawnRoutine, DoingRespawnBall());
}

Routine BonusLevelManager::DoingRespawnBall() {
  if (BallScript* ball = m_ActiveBall.get()) ball->Hide();
  co_await _WaitForRespawningBall.yield();
  SpawnBall();
}

void BonusLevelManager::Update() {
  if (!m_IsPlaying) return;
  m_PlayTime -= Time::deltaTime();
  // Runs before the end check so that the label reaches 0 in the last frame; the reset inside
  // StopPlaying does not refresh it.
  RefreshTime();
  if (m_PlayTime <= 0) {
    StopPlaying();
    // StopPlaying has already reset the clock and taken a new ball, so the rest of this frame must
    // not go on with them.
    return;
  }
  BallScript* ball = m_ActiveBall.get();
  // Once the respawn routine has hidden the ball, the shown check keeps later frames from starting
  // the wait over again.
  if (ball && ball->IsShown() && ball->GetWorldPosition().y < CommValue::MIN_Y) RespawnBall();
}

void BonusLevelManager::StopPlaying() {
  m_IsPlaying = false;
  m_RoundEnded = true;
  if (SoundManager* sound = Sound()) sound->PlayInGameMusic();
  LevelLoader::SaveLevel();
  if (BallScript* ball = m_ActiveBall.get()) ball->Hide();
  // Ball and bundle are hidden before the reset below, which replaces m_ActiveBall and sets the
  // index to 0; after it, the bundle just played could no longer be reached as the current one.
  HideCurrentCoinBundle();
  CommFunc::SetActive(goldPanel, false);
  CommFunc::SetActive(endPanel, true);
  if (GameObject* panel = endPanel.get()) {
    // The inactive ones are searched as well, and the first label found under the panel receives
    // the total. That total is the whole wallet, not just this round's coins.
    if (UILabel* total = panel->GetComponentInChildren<UILabel>(true)) {
      mode_text::FishCount(m_Text, FishWallet::_CurrentCount());
      total->SetText(m_Text);
    }
  }
  if (UIScript* ui = uiScript.get()) ui->ShowComplete();
  GoBackToInitialState();
}

void BonusLevelManager::GoBackToInitialState() {
  // Ends a waiting respawn or bundle change, which could otherwise act on the round prepared here.
  StopAllCoroutines();
  LevelLoader::ReturnAllBalls();
  m_ActiveBall = LevelLoader::ProvideBallInCurrentLevel();
  m_CoinBundleIndex = 0;
  m_PlayTime = _PlayDuration;
  m_IsPlaying = false;
  // Has to be set before ShowCurrentCoinBundle, because GetCurrentCoinBundle checks the index
  // against this count and gives null while it is 0.
  m_CoinBundleCount = static_cast<std::int32_t>(_CoinBundles.size());
  RefreshGold();
  for (const Ref<CoinBundle>& b : _CoinBundles)
    if (CoinBundle* bundle = b.get()) bundle->GoBackToInitialState();
  ShowCurrentCoinBundle();
}

void BonusLevelManager::GoNextLevel() { level_advance::GoNextLevel(*this, _WaitForNextLevel); }

// ------------------------------------------------------------------ bundles

CoinBundle* BonusLevelManager::GetCurrentCoinBundle() const {
  if (m_CoinBundleIndex < 0 || m_CoinBundleIndex >= m_CoinBundleCount) return nullptr;
  // m_CoinBundleCount dates from the last reset, so the list's present size is checked too before
  // indexing.
  if (static_cast<std::size_t>(m_CoinBundleIndex) >= _CoinBundles.size()) return nullptr;
  return _CoinBundles[static_cast<std::size_t>(m_CoinBundleIndex)].get();
}

void BonusLevelManager::ShowCurrentCoinBundle() {
  if (CoinBundle* bundle = GetCurrentCoinBundle()) bundle->Appear();
}

void BonusLevelManager::HideCurrentCoinBundle() {
  if (CoinBundle* bundle = GetCurrentCoinBundle()) bundle->Hide();
}

void BonusLevelManager::ShowNextCoinBundle() {
  StopCoroutine(kNextBundleRoutine);
  StartCoroutine(kNextBundleRoutine, DoingShowNextCoinBundle());
}

Routine BonusLevelManager::DoingShowNextCoinBundle() {
  co_await _WaitForNextCoinBundle.yield();
  // The round may have ended during the wait, so the state is checked again; the upper bound keeps
  // the index on the last bundle at most.
  if (!m_IsPlaying || m_CoinBundleIndex < 0 || m_CoinBundleIndex >= m_CoinBundleCount - 1) co_return;
  ++m_CoinBundleIndex;
  ShowCurrentCoinBundle();
}

std::int32_t BonusLevelManager::TotalCoins() const {
  std::int32_t n = 0;
  // Empty references add nothing to the sum.
  for (const Ref<CoinBundle>& b : _CoinBundles)
    if (const CoinBundle* bundle = b.get()) n += bundle->GetTotalCount();
  return n;
}

// ------------------------------------------------------------------ labels

void BonusLevelManager::RefreshGold() {
  if (UILabel* gold = _UI_Text_Gold.get()) {
    mode_text::FishCount(m_Text, FishWallet::_CurrentCount());
    gold->SetText(m_Text);
  }
}

void BonusLevelManager::RefreshTime() {
  // Rounds up and stops at zero: 29.2 seconds left reads 30, 0.4 reads 1, and an overshoot to
  // -0.01 reads 0.
  const std::int64_t seconds = static_cast<std::int64_t>(std::ceil(m_PlayTime > 0 ? m_PlayTime : 0.f));
  // The text is rebuilt only when the whole second changes, not in each frame. m_ShownSeconds
  // starts at -1, which no clamped time can equal, so the first call goes through.
  if (seconds == m_ShownSeconds) return;
  m_ShownSeconds = seconds;
  if (UILabel* label = _UI_Label_LeftTime.get()) {
    m_Text.clear();
    mode_text::AppendNumber(m_Text, seconds);
    label->SetText(m_Text);
  }
}

}  // namespace juggle
