/*
 * Runs an arcade round: it puts balls in play, scores touches, places items on a tile grid and
 * ends the round when no ball is left or a bomb explodes. StartGame resets through
 * GoBackToInitialState; Update then spawns items and returns fallen balls, while LevelLoader
 * events drive AddScore and Explode, and both endings meet in StopPlaying. A spawned item takes
 * its tile off the free list, and ObtainItem or Disappear puts it back. An item whose tutorial is
 * not done yet reserves it, and the game pauses for it once an item reports that it has appeared.
 */
#include "modes/arcade_mode_level_manager.h"

#include <algorithm>
#include <cstdint>
#include "platform/audio/audio_clip.h"

#include "core/ball_script.h"
#include "core/fish_wallet.h"
#include "core/level_loader.h"
#include "core/pools.h"
#include "core/score_effect.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "foundation/comm_value.h"
#include "foundation/transfer_through_scene.h"
#include "modes/arcade_item_pools.h"
#include "modes/mode_text.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/physics/collider2d.h"
#include "platform/services/analytics.h"
#include "platform/storage/player_prefs.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_root.h"
#include "platform/widgets/ui_widget.h"
#include "ui/ui_script.h"

namespace juggle {

using CommEnum::BallType;
using CommEnum::FootType;
using Tutorial = ArcadeModeLevelManager::ItemTutorialType;

namespace {

constexpr const char* kNextLevelRoutine = "DoingGoNextLevel";
constexpr const char* kTextRoutine = "DoingTextAnimation";

// The item kinds in their fixed order: the candidate list of a spawn, the kind lookup and the return of all.
enum Kind : std::int32_t { kBasket, kBomb, kFish, kFoot, kSizeDown, kSizeUp, kSoccer, kKindCount };

SoundManager* Sound() { return SoundManager::Instance(); }

}  // namespace

// Finished tutorials are stored under these keys, so changing one makes that tutorial show again.
// The fish item has type Invalid and therefore uses the last key.
const char* ArcadeModeLevelManager::TutorialKey(ItemTutorialType type) {
  switch (type) {
    case Tutorial::BALL:
      return "ItemTutorialType_BALL_Complete";
    case Tutorial::SIZEUP:
      return "ItemTutorialType_SIZEUP_Complete";
    case Tutorial::SIZEDOWN:
      return "ItemTutorialType_SIZEDOWN_Complete";
    case Tutorial::BOMB:
      return "ItemTutorialType_BOMB_Complete";
    default:
      return "ItemTutorialType_Invalid_Complete";
  }
}

// The names stand in the order of Kind, so a new kind needs its name at the same position. The -1
// that ReturnToItsPool can give reads as "unknown".
const char* ArcadeModeLevelManager::KindName(std::int32_t kind) {
  static constexpr const char* kNames[kKindCount] = {"basketball", "bomb",    "fish",  "football",
                                                     "size-down",  "size-up", "soccer"};
  return kind >= 0 && kind < kKindCount ? kNames[kind] : "unknown";
}

bool ArcadeModeLevelManager::IsPlaying() {
  ArcadeModeLevelManager* m = instance.get();
  return m && m->m_IsPlaying;
}

// ------------------------------------------------------------------ set-up

void ArcadeModeLevelManager::Init() {
  // Room is reserved up front so that play seldom has to grow these buffers. m_Text is one scratch
  // string shared by the methods that write labels, so its content does not last from one to the
  // next.
  m_Text.reserve(48);
  m_GameOverValues.reserve(5);
  // StopPlaying fills these by index, so the order must match: 0 score, 1 previous best, 2 new
  // record, 3 bomb, 4 fish.
  for (const char* name : {"score", "prevHighScore", "isHighScore", "bomb", "fishCollected"})
    m_GameOverValues.push_back({name, 0});
  m_SpawnLog.reserve(16);
  m_ItemTutorialReserved.reserve(8);
  std::int32_t balls = 0;
  balls += SoccerBallPool::GetMaxCount() + FootBallPool::GetMaxCount() + BasketBallPool::GetMaxCount() +
           BombBallPool::GetMaxCount();
  m_ActiveBalls.reserve(static_cast<std::size_t>(std::max(balls, 4)));
  std::int32_t items = ArcadeItemBasketBallPool::GetMaxCount() + ArcadeItemBombPool::GetMaxCount() +
                       ArcadeItemFishPool::GetMaxCount() + ArcadeItemFootBallPool::GetMaxCount() +
                       ArcadeItemSizeDownPool::GetMaxCount() + ArcadeItemSizeUpPool::GetMaxCount() +
                       ArcadeItemSoccerBallPool::GetMaxCount();
  m_ObtainableItems.reserve(static_cast<std::size_t>(std::max(items, 1)));

  RefreshGold();
  LevelLoader::RegisterRestartLevelEvent(this, &ArcadeModeLevelManager::GoBackToInitialState);
  LevelLoader::RegisterAddScoreEvent(this, &ArcadeModeLevelManager::AddScore);
  LevelLoader::RegisterExplodeEvent(this, &ArcadeModeLevelManager::Explode);
  m_AvailableTileIndice.clear();
  m_AvailableTileIndice.reserve(static_cast<std::size_t>(std::max(0, _Tile_X_Count * _Tile_Y_Count)));
  for (int column = 0; column < _Tile_X_Count; ++column)
    for (int row = 0; row < _Tile_Y_Count; ++row) m_AvailableTileIndice.push_back({column, row});
  if (UIScript* ui = uiScript.get()) ui->ShowStartScreen();
  if (UILabel* high = highScoreText.get()) {
    m_Text.assign("High Score: ");
    mode_text::AppendNumber(m_Text, GetHighScore());
    high->SetText(m_Text);
  }
}

void ArcadeModeLevelManager::Deinit() {
  LevelLoader::UnregisterRestartLevelEvent(this, &ArcadeModeLevelManager::GoBackToInitialState);
  LevelLoader::UnregisterAddScoreEvent(this, &ArcadeModeLevelManager::AddScore);
  LevelLoader::UnregisterExplodeEvent(this, &ArcadeModeLevelManager::Explode);
  // A paused tutorial must not outlive the scene.
  if (m_TutorialShown) Time::SetTimeScale(1);
}

// ------------------------------------------------------------------ round

void ArcadeModeLevelManager::GoBackToInitialState() {
  StopAllCoroutines();
  LevelLoader::ReturnAllBalls();
  m_ActiveBalls.clear();
  m_IsPlaying = false;
  fishCollected = 0;
  m_PrevFootType = FootType::INVALID;
  combo = 1;
  score = 0;
  // The list is the way to find which tiles are held, so they are given back before it is cleared
  // and before the items go to their pools.
  for (const Ref<ArcadeItemScript>& ref : m_ObtainableItems)
    if (ArcadeItemScript* item = ref.get()) GiveBackTile(item->GetTileIndex());
  m_ObtainableItems.clear();
  ReturnAllItems();
  HideTutorialPanels();
  CommFunc::SetActive(_TutorialUI_BlackCurtain, false);
  m_TutorialShown = false;
  Time::SetTimeScale(1);
}

void ArcadeModeLevelManager::StartGame() {
  // The reset has to come first because it clears m_IsPlaying. m_Round is renewed before SpawnBall
  // because PutInPlay already writes mostBalls.
  GoBackToInitialState();
  m_Round = RoundStats{};
  CommFunc::SetActive(goldPanel, true);
  CommFunc::SetActive(finalScoreText, false);
  if (UIScript* ui = uiScript.get()) ui->StartGame();
  m_IsPlaying = true;
  SpawnBall();
}

void ArcadeModeLevelManager::SpawnBall() { PutInPlay(LevelLoader::ProvideBallInCurrentLevel()); }

void ArcadeModeLevelManager::SpawnBallWithType(BallType ballType) {
  PutInPlay(LevelLoader::ProvideBallWithType(ballType));
}

void ArcadeModeLevelManager::PutInPlay(BallScript* ball) {
  if (!ball) return;  // the pool has none free: the round goes on with the balls it has
  // A ball from the pool may still carry the size change of an item from its last use, so that is
  // overwritten before the ball is set up and shown.
  ball->_ScaleChangeByItem = BallScript::ScaleChangeEvent{BallScript::ScaleChangeMode::STAY, -1, -1, 1};
  ball->InitializePhysicsWithLocalPosition(BALL_START_POSITION);
  ball->Show();
  m_ActiveBalls.emplace_back(ball);
  m_Round.mostBalls = std::max(m_Round.mostBalls, LevelLoader::GetActiveBallCount());
}

void ArcadeModeLevelManager::Update() {
  if (!m_IsPlaying) return;
  const double t = Time::time();
  if (t > m_NextItemEventTime) {
    // Set before the spawn, because SpawnRandomItem may replace this time with the tutorial
    // spacing; in the other order that delay would be lost.
    m_NextItemEventTime =
        t + static_cast<double>(Random::Range(_ItemEventMinDuration, _ItemEventMaxDuration));
    SpawnRandomItem();
  }
  bool removed = false;
  for (Ref<BallScript>& ref : m_ActiveBalls) {
    BallScript* ball = ref.get();
    if (!ball) continue;
    // The label is refreshed after the ball went back, so it shows the new count. The reference is
    // only reset here, since erasing would upset the running loop; erase_if below removes it,
    // together with references to balls that no longer exist.
    if (ball->GetWorldPosition().y < CommValue::MIN_Y && LevelLoader::ReturnBall(ball)) {
      ref.Reset();
      removed = true;
      ShowMultiBall();
    }
  }
  std::erase_if(m_ActiveBalls, [](const Ref<BallScript>& r) { return !r; });
  (void)removed;
  // This also ends a round whose first ball could not be provided. StopPlaying clears m_IsPlaying,
  // so the next Update returns early and the end is not reported twice.
  if (m_ActiveBalls.empty()) StopPlaying(false);
}

// Changing feet raises the combo by one, and using the same foot again sets it back to 1. After a
// reset (combo 1, foot INVALID) the first foot gives combo 2 and the other foot then 3, which with
// two balls in play adds 3 * 2 = 6; repeating that foot adds 1 * 2 = 2.
void ArcadeModeLevelManager::AddScore(BallType /*ballType*/, FootType footType, Vec3 position) {
  if (!m_IsPlaying) return;
  if (footType != m_PrevFootType) {
    m_PrevFootType = footType;
    ++combo;
  } else {
    combo = 1;
  }
  m_Round.bestCombo = std::max(m_Round.bestCombo, combo);
  const std::int32_t n = LevelLoader::GetActiveBallCount();
  addedScore = combo * n;
  score += addedScore;
  if (UIScript* ui = uiScript.get()) {
    ui->UpdateArcadeText(0, "Score", score);
    ui->UpdateComboText(1, "Combo", combo);
  }
  if (FXScript* fx = ScoreFXPool::ProvideSingle()) {
    if (Transform* root = TransferThroughScene::GetRecordedUIRoot()) fx->transform().SetParent(root, true);
    if (ScoreEffect* effect = fx->gameObject().GetComponent<ScoreEffect>()) {
      effect->SetPosition(position);
      effect->SetNumber(addedScore);
      effect->Show();
    } else {
      fx->Show();
    }
  }
}

void ArcadeModeLevelManager::Explode() {
  // With no ball in play there is nothing to end, so a second explosion does not report another
  // game over. The effects take their positions from the balls and must be placed before
  // ReturnAllBalls.
  if (m_ActiveBalls.empty()) return;
  Transform* root = TransferThroughScene::GetRecordedUIRoot();
  for (const Ref<BallScript>& ref : m_ActiveBalls) {
    BallScript* ball = ref.get();
    if (!ball) continue;
    if (FXScript* fx = ExplosionFXPool::ProvideSingle()) {
      if (root) fx->transform().SetParent(root, true);
      fx->transform().SetLocalPosition(ball->transform().localPosition());
      fx->transform().SetLocalScale({1, 1, 1});
      fx->Show();
    }
    if (SoundManager* sound = Sound()) sound->PlayOneShot(_AudioClip_Bomb.get());
  }
  LevelLoader::ReturnAllBalls();
  m_ActiveBalls.clear();
  StopPlaying(true);
}

// The old best is read first, because both the event and the record test need the value from
// before SaveHighScore; a score equal to it is no record. Items still on the grid are left alone
// here and go back with the next GoBackToInitialState.
void ArcadeModeLevelManager::StopPlaying(bool bombDeath) {
  m_IsPlaying = false;
  const std::int32_t best = GetHighScore();
  // The event's values are made at Init and kept from round to round, so a round's end allocates nothing.
  EventParams& values = m_GameOverValues;
  values[0].value = score;
  values[1].value = best;
  values[2].value = best < score;
  values[3].value = bombDeath;
  values[4].value = fishCollected;
  Analytics::CustomEvent("gameOver", values);
  ShowMultiBall();
  if (UILabel* final = finalScoreText.get()) {
    m_Text.clear();
    mode_text::AppendNumber(m_Text, score);
    final->SetText(m_Text);
    final->gameObject().SetActive(true);
  }
  if (UIScript* ui = uiScript.get()) ui->ShowComplete();
  if (best < score) {
    SaveHighScore(score);
    if (UIScript* ui = uiScript.get()) ui->ShowHighScore();
  }
  m_Round.bomb = bombDeath;
  m_Round.ended = true;
  ++m_RoundsEnded;
}

// Call it after the number of balls has changed. Below two balls there is no bonus and the label
// is emptied; with 3 it reads "3x Ball Bonus!".
void ArcadeModeLevelManager::ShowMultiBall() {
  UILabel* label = multiBall.get();
  if (!label) return;
  const std::int32_t n = LevelLoader::GetActiveBallCount();
  if (n < 2) {
    label->SetText({});
    return;
  }
  m_Text.clear();
  mode_text::AppendNumber(m_Text, n);
  m_Text.append("x Ball Bonus!");
  label->SetText(m_Text);
}

std::int32_t ArcadeModeLevelManager::GetHighScore() const {
  // A negative or non-numeric stored best is no score a round can have made: warn and start from 0.
  return PlayerPrefs::GetIntInRange(PLAYERPREF_HIGHSCORE, 0, 0, INT32_MAX);
}

void ArcadeModeLevelManager::SaveHighScore(std::int32_t highScore) {
  if (UILabel* high = highScoreText.get()) {
    m_Text.assign("High Score: ");
    mode_text::AppendNumber(m_Text, highScore);
    high->SetText(m_Text);
  }
  PlayerPrefs::SetInt(PLAYERPREF_HIGHSCORE, highScore);
  PlayerPrefs::Save();
}

void ArcadeModeLevelManager::GoNextLevel() {
  // Stopping the earlier routine makes a repeated call restart the wait instead of loading two
  // levels.
  StopCoroutine(kNextLevelRoutine);
  StartCoroutine(kNextLevelRoutine, DoingGoNextLevel());
}

Routine ArcadeModeLevelManager::DoingGoNextLevel() {
  co_await _WaitForNextLevel.yield();
  LevelLoader::LoadNextLevel();
}

void ArcadeModeLevelManager::PlayTextAnimation() {
  StopCoroutine(kTextRoutine);
  StartCoroutine(kTextRoutine, DoingTextAnimation());
}

void ArcadeModeLevelManager::StopTextAnimation() { StopCoroutine(kTextRoutine); }

Routine ArcadeModeLevelManager::DoingTextAnimation() {
  const double start = Time::time();
  const double end = start + static_cast<double>(_TextAnimationDuration);
  for (;;) {
    const double t = Time::time();
    // The labels shrink from 1.2 to normal size as the curve goes from 0 to 1; a value of 0.5
    // gives 1.1. A duration of 0 skips the division, sets scale 1 and ends in the first pass.
    const float f =
        _TextAnimationDuration > 0
            ? _TextAnimationCurve.Evaluate(static_cast<float>((t - start) / _TextAnimationDuration))
            : 1.f;
    const float s = Lerp(1.2f, 1.f, f);
    for (UILabel* label : {_UI_Text_Score.get(), _UI_Text_Result.get()})
      if (label) label->transform().SetLocalScale({s, s, s});
    if (t >= end) co_return;
    co_await NextFrame{};
  }
}

// ------------------------------------------------------------------ items

void ArcadeModeLevelManager::GiveBackTile(ItemTile tile) {
  // The free list holds each tile at most once, whatever happens to the item that held it.
  if (std::find(m_AvailableTileIndice.begin(), m_AvailableTileIndice.end(), tile) ==
      m_AvailableTileIndice.end())
    m_AvailableTileIndice.push_back(tile);
}

void ArcadeModeLevelManager::ForgetItem(ArcadeItemScript* item) {
  std::erase_if(m_ObtainableItems, [item](const Ref<ArcadeItemScript>& r) { return !r || r.get() == item; });
}

// The pools are asked in turn, and the one that accepts the item tells its kind. -1 means that
// none took it.
std::int32_t ArcadeModeLevelManager::ReturnToItsPool(ArcadeItemScript* item) {
  if (ArcadeItemBasketBallPool::ReturnSingle(item)) return kBasket;
  if (ArcadeItemBombPool::ReturnSingle(item)) return kBomb;
  if (ArcadeItemFishPool::ReturnSingle(item)) return kFish;
  if (ArcadeItemFootBallPool::ReturnSingle(item)) return kFoot;
  if (ArcadeItemSizeDownPool::ReturnSingle(item)) return kSizeDown;
  if (ArcadeItemSizeUpPool::ReturnSingle(item)) return kSizeUp;
  if (ArcadeItemSoccerBallPool::ReturnSingle(item)) return kSoccer;
  return -1;
}

// The tile and the list entry are released whatever the pools answer, but a reward follows only
// when a pool took the item back. The collider is that of the ball that hit the item; it matters
// for the two size items, which change that ball.
void ArcadeModeLevelManager::ObtainItem(ArcadeItemScript* item, Collider2D* collider) {
  ArcadeModeLevelManager* m = instance.get();
  if (!m || !item) return;
  m->GiveBackTile(item->GetTileIndex());
  m->ForgetItem(item);
  const std::int32_t kind = ReturnToItsPool(item);
  if (kind < 0) return;
  ++m->m_Round.itemsCollected;
  switch (kind) {
    case kBasket:
      m->SpawnBallWithType(BallType::BASKETBALL);
      m->ShowMultiBall();
      break;
    case kBomb:
      m->SpawnBallWithType(BallType::BOMBBALL);
      break;
    case kFish:
      FishWallet::Deposit(1);
      ++m->fishCollected;
      m->RefreshGold();
      break;
    case kFoot:
      m->SpawnBallWithType(BallType::FOOTBALL);
      m->ShowMultiBall();
      break;
    case kSizeDown:
      m->ScaleDownBalls(collider);
      break;
    case kSizeUp:
      m->ScaleUpBalls(collider);
      break;
    case kSoccer:
      m->SpawnBallWithType(BallType::SOCCER);
      m->ShowMultiBall();
      break;
    default:
      break;
  }
}

void ArcadeModeLevelManager::Disappear(ArcadeItemScript* item) {
  ArcadeModeLevelManager* m = instance.get();
  if (!m || !item) return;
  m->GiveBackTile(item->GetTileIndex());
  m->ForgetItem(item);
  ReturnToItsPool(item);
}

void ArcadeModeLevelManager::ReturnAllItems() {
  ArcadeItemBasketBallPool::ReturnAll();
  ArcadeItemBombPool::ReturnAll();
  ArcadeItemFishPool::ReturnAll();
  ArcadeItemFootBallPool::ReturnAll();
  ArcadeItemSizeDownPool::ReturnAll();
  ArcadeItemSizeUpPool::ReturnAll();
  ArcadeItemSoccerBallPool::ReturnAll();
}

// Entries are indexed by Kind, and SpawnRandomItem relies on that. _Count is also the weight in
// the draw. A ball item is of use only if a ball can follow it, hence the smaller number: 3 free
// balls and 1 free item count as 1.
void ArcadeModeLevelManager::BuildCandidates(std::array<SpawnableItemInfo, 7>& out) const {
  out[kBasket] = {
      std::min(BasketBallPool::GetAvailableCount(), ArcadeItemBasketBallPool::GetAvailableCount()),
      &ArcadeItemBasketBallPool::ProvideSingle, Tutorial::BALL};
  out[kBomb] = {std::min(BombBallPool::GetAvailableCount(), ArcadeItemBombPool::GetAvailableCount()),
                &ArcadeItemBombPool::ProvideSingle, Tutorial::BOMB};
  out[kFish] = {ArcadeItemFishPool::GetAvailableCount(), &ArcadeItemFishPool::ProvideSingle,
                Tutorial::Invalid};
  out[kFoot] = {std::min(FootBallPool::GetAvailableCount(), ArcadeItemFootBallPool::GetAvailableCount()),
                &ArcadeItemFootBallPool::ProvideSingle, Tutorial::BALL};
  out[kSizeDown] = {ArcadeItemSizeDownPool::GetAvailableCount(), &ArcadeItemSizeDownPool::ProvideSingle,
                    Tutorial::SIZEDOWN};
  out[kSizeUp] = {ArcadeItemSizeUpPool::GetAvailableCount(), &ArcadeItemSizeUpPool::ProvideSingle,
                  Tutorial::SIZEUP};
  out[kSoccer] = {
      std::min(SoccerBallPool::GetAvailableCount(), ArcadeItemSoccerBallPool::GetAvailableCount()),
      &ArcadeItemSoccerBallPool::ProvideSingle, Tutorial::BALL};
}

void ArcadeModeLevelManager::SpawnRandomItem() {
  if (!m_IsPlaying || m_AvailableTileIndice.empty()) return;
  std::array<SpawnableItemInfo, 7> candidates;
  BuildCandidates(candidates);
  std::int32_t sum = 0;
  for (const SpawnableItemInfo& c : candidates) sum += std::max(0, c._Count);
  if (sum <= 0) return;
  std::int32_t r = Random::Range(0, sum);
  const std::size_t tileAt =
      static_cast<std::size_t>(Random::Range(0, static_cast<int>(m_AvailableTileIndice.size())));
  const ItemTile tile = m_AvailableTileIndice[tileAt];
  // The tile leaves the free list before an item is found, so the exit for a missing item below
  // must give it back or the grid would lose a place.
  m_AvailableTileIndice.erase(m_AvailableTileIndice.begin() + static_cast<std::ptrdiff_t>(tileAt));

  ArcadeItemScript* item = nullptr;
  std::int32_t chosen = -1;
  // A tutorial not yet done goes before the random draw. Just the first such type in this order is
  // tried, with its first candidate, so BALL asks the basketball item pool. If no item comes out,
  // the weighted draw below takes over, but the next spawn still waits for TUTORIAL_SPACING.
  for (Tutorial kind : {Tutorial::SIZEUP, Tutorial::SIZEDOWN, Tutorial::BALL, Tutorial::BOMB}) {
    if (!NeedToDoItemTutorial(kind)) continue;
    for (std::int32_t i = 0; i < kKindCount; ++i) {
      if (candidates[static_cast<std::size_t>(i)]._TutorialType != kind) continue;
      item = candidates[static_cast<std::size_t>(i)]._FuncSpawn();
      chosen = i;
      break;
    }
    m_NextItemEventTime = Time::time() + static_cast<double>(TUTORIAL_SPACING);
    break;
  }
  if (!item) {
    // Weighted pick: r is reduced by each count it passes. With counts 2, 0 and 3 and r = 3, the
    // first kind leaves r = 1, the empty one is skipped and the third is taken because 1 < 3.
    for (std::int32_t i = 0; i < kKindCount; ++i) {
      const SpawnableItemInfo& c = candidates[static_cast<std::size_t>(i)];
      if (c._Count <= 0) continue;
      if (r < c._Count) {
        item = c._FuncSpawn();
        chosen = i;
        break;
      }
      r -= c._Count;
    }
  }
  if (!item) {
    GiveBackTile(tile);  // nothing came out of the pool: the tile stays free
    return;
  }

  // Turns the tile into a position under the UI root. At 720 by 1280, w is 260, so 4 columns would
  // stand at x = -260, -130, 0 and 130. The rows share half the height from y = -100 up: 4 rows
  // give -100, 60, 220 and 380.
  const float w = DesignWidth() / 2 - 100;
  const float h = DesignHeight();
  if (Transform* root = TransferThroughScene::GetRecordedUIRoot()) item->transform().SetParent(root, true);
  item->transform().SetLocalPosition(
      {-w + static_cast<float>(tile.column) * 2 * w / static_cast<float>(_Tile_X_Count),
       -100 + static_cast<float>(tile.row) * (h / 2) / static_cast<float>(_Tile_Y_Count), 0});
  item->transform().SetLocalScale({1, 1, 1});
  item->Show();
  item->SetTileIndex(tile);
  m_ObtainableItems.emplace_back(item);
  ++m_Round.itemsSpawned;
  const Tutorial type = candidates[static_cast<std::size_t>(chosen)]._TutorialType;
  if (m_SpawnLog.size() < 16) m_SpawnLog.push_back({type, chosen, Time::time()});
  CheckItemTutorial(type, item);
}

// Changes only the ball that touched the item, found by its collider. The factor applies to the
// ball's current item scale, so pick-ups build on each other until _BallScale_Min or
// _BallScale_Max stops them. A collider of no active ball changes nothing.
void ArcadeModeLevelManager::ScaleBall(Collider2D* collider, float factor) {
  if (!collider) return;
  for (const Ref<BallScript>& ref : m_ActiveBalls) {
    BallScript* ball = ref.get();
    if (!ball || ball->collider2D.get() != collider) continue;
    const float next = std::clamp(ball->GetCurrentScaleByItem() * factor, _BallScale_Min, _BallScale_Max);
    ball->ScaleChangeByItem(next);
    return;
  }
}

void ArcadeModeLevelManager::ScaleUpBalls(Collider2D* collider) { ScaleBall(collider, _BallScale_Up_Factor); }
void ArcadeModeLevelManager::ScaleDownBalls(Collider2D* collider) {
  ScaleBall(collider, _BallScale_Down_Factor);
}

// ------------------------------------------------------------------ tutorials

bool ArcadeModeLevelManager::NeedToDoItemTutorial(ItemTutorialType type) const {
  // Only 1 marks a tutorial as done; 0 is "not yet"; anything else is warned about and shows it again.
  return PlayerPrefs::GetIntInRange(TutorialKey(type), 0, 0, 1) != 1;
}

// The tutorial is marked as done when it is reserved, not when it is shown, so the next item of
// that type does not reserve it again. The first fish passes through here too, with type Invalid;
// StartItemTutorial drops that entry because it has no panel.
void ArcadeModeLevelManager::CheckItemTutorial(ItemTutorialType type, ArcadeItemScript* item) {
  if (!NeedToDoItemTutorial(type)) return;
  PlayerPrefs::SetInt(TutorialKey(type), 1);
  m_ItemTutorialReserved.push_back({type, Ref<ArcadeItemScript>(item)});
}

void ArcadeModeLevelManager::NotifyItemSpawned() {
  ArcadeModeLevelManager* m = instance.get();
  if (m && !m->m_ItemTutorialReserved.empty()) m->StartItemTutorial();
}

GameObject* ArcadeModeLevelManager::TutorialPanel(ItemTutorialType type) const {
  switch (type) {
    case Tutorial::BALL:
      return _TutorialUI_Ball_Item.get();
    case Tutorial::SIZEUP:
      return _TutorialUI_SizeUp_Item.get();
    case Tutorial::SIZEDOWN:
      return _TutorialUI_SizeDown_Item.get();
    case Tutorial::BOMB:
      return _TutorialUI_Bomb_Item.get();
    default:
      return nullptr;
  }
}

void ArcadeModeLevelManager::StartItemTutorial() {
  if (m_ItemTutorialReserved.empty()) return;
  const ReservedTutorial& head = m_ItemTutorialReserved.front();
  GameObject* panel = TutorialPanel(head.type);
  // ReceiveItemTutorialEnd erases the front element, to which head refers, so head must not be
  // used after this call.
  if (!panel) {
    ReceiveItemTutorialEnd();
    return;
  }
  float itemY = 0;
  if (ArcadeItemScript* item = head.item.get()) {
    Vec3 p = item->transform().localPosition();
    itemY = p.y;
    p.z = -500;
    item->transform().SetLocalPosition(p);
  }
  // The ratio carries the item's height over to a screen of another size. The panel goes 300 below
  // an item above the centre and 300 above any other: with both heights at 1280, y = 220 gives -80
  // and y = -100 gives 200. A missing item counts as y = 0.
  const float a = itemY / (DesignHeight() / 2);
  const UIWidget* screen = _TutorialUI_Screen_RectTF.get();
  const float h = screen ? screen->size.y : DesignHeight();
  Vec3 p = panel->transform().localPosition();
  p.y = a > 0 ? a * h / 2 - 300 : a * h / 2 + 300;
  panel->transform().SetLocalPosition(p);
  panel->SetActive(true);
  // Game time stands still until ReceiveItemTutorialEnd or a reset restores the scale;
  // m_TutorialShown tells Deinit to do so if the scene goes first.
  Time::SetTimeScale(0);
  m_TutorialShown = true;
  CommFunc::SetActive(_TutorialUI_BlackCurtain, true);
  if (UIScript* ui = uiScript.get()) ui->HideOverlay();
}

void ArcadeModeLevelManager::ReceiveItemTutorialEnd() {
  if (m_ItemTutorialReserved.empty()) return;
  // This must be a copy, since the erase below would invalidate a reference. The item is then
  // moved back to z = 0, undoing the shift made by StartItemTutorial.
  ReservedTutorial head = m_ItemTutorialReserved.front();
  m_ItemTutorialReserved.erase(m_ItemTutorialReserved.begin());
  if (ArcadeItemScript* item = head.item.get()) {
    Vec3 p = item->transform().localPosition();
    p.z = 0;
    item->transform().SetLocalPosition(p);
  }
  if (UIScript* ui = uiScript.get()) ui->ShowOverlay();
  HideTutorialPanels();
  Time::SetTimeScale(1);
  m_TutorialShown = false;
  CommFunc::SetActive(_TutorialUI_BlackCurtain, false);
}

void ArcadeModeLevelManager::HideTutorialPanels() {
  CommFunc::SetActive(_TutorialUI_Ball_Item, false);
  CommFunc::SetActive(_TutorialUI_SizeUp_Item, false);
  CommFunc::SetActive(_TutorialUI_SizeDown_Item, false);
  CommFunc::SetActive(_TutorialUI_Bomb_Item, false);
}

// ------------------------------------------------------------------ helpers

float ArcadeModeLevelManager::DesignHeight() const {
  // The first UI root sets the design size. With none, the fixed height here and the fixed width
  // below keep the placement of items and panels working.
  const auto& roots = UIRoot::list();
  return roots.empty() ? 1280.f : static_cast<float>(roots.front()->manualHeight);
}

float ArcadeModeLevelManager::DesignWidth() const {
  const auto& roots = UIRoot::list();
  return roots.empty() ? 720.f : static_cast<float>(roots.front()->manualWidth);
}

void ArcadeModeLevelManager::RefreshGold() {
  if (UILabel* gold = _UI_Text_Gold.get()) {
    mode_text::FishCount(m_Text, FishWallet::_CurrentCount());
    gold->SetText(m_Text);
  }
}

}  // namespace juggle
