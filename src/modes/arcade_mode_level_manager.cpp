/*
 * Runs the arcade round from its first ball to the game-over screen. StartGame resets everything
 * and puts a ball in play; Update then spawns items when their time comes and takes out fallen
 * balls, while kicks and explosions arrive as LevelLoader events and item events through the
 * listener methods. An empty ball list or an explosion leads to StopPlaying, which reports, shows
 * and stores the result. m_IsPlaying gates scoring, spawning and tutorials, and m_ActiveBalls
 * decides when the round is over. Fish, tutorial marks and a new best wait in memory for
 * FlushStoredState.
 */
#include "modes/arcade_mode_level_manager.h"

#include <algorithm>
#include <cstdint>

#include "core/ball_script.h"
#include "core/level_loader.h"
#include "core/pools.h"
#include "core/score_effect.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "foundation/comm_value.h"
#include "foundation/transfer_through_scene.h"
#include "modes/level_advance.h"
#include "modes/mode_text.h"
#include "platform/audio/audio_clip.h"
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

namespace {

// One name for starting and stopping, so that a stop reaches the animation started earlier.
constexpr const char* kTextRoutine = "DoingTextAnimation";

SoundManager* Sound() { return SoundManager::Instance(); }

}  // namespace

bool ArcadeModeLevelManager::IsPlaying() {
  ArcadeModeLevelManager* m = instance.get();
  return m && m->m_IsPlaying;
}

// ------------------------------------------------------------------ set-up

void ArcadeModeLevelManager::Init() {
  m_Text.reserve(48);
  m_GameOverValues.reserve(5);
  // StopPlaying fills these by index, 0 to 4, so the order here must match the assignments there.
  for (const char* name : {"score", "prevHighScore", "isHighScore", "bomb", "fishCollected"})
    m_GameOverValues.push_back({name, 0});
  m_SpawnLog.reserve(16);
  std::int32_t balls = 0;
  balls += SoccerBallPool::GetMaxCount() + FootBallPool::GetMaxCount() + BasketBallPool::GetMaxCount() +
           BombBallPool::GetMaxCount();
  // Room for each ball the four pools can give, and at least 4, so that adding balls during play
  // need not grow the list.
  m_ActiveBalls.reserve(static_cast<std::size_t>(std::max(balls, 4)));
  // What play keeps in memory is read once, here.
  m_Rules.LoadHighScore();
  m_Tutorials.Load();

  RefreshGold();
  // Each of the three registrations is undone in Deinit with the same arguments; a new one needs
  // its counterpart there.
  LevelLoader::RegisterRestartLevelEvent(this, &ArcadeModeLevelManager::GoBackToInitialState);
  LevelLoader::RegisterAddScoreEvent(this, &ArcadeModeLevelManager::AddScore);
  LevelLoader::RegisterExplodeEvent(this, &ArcadeModeLevelManager::Explode);
  m_Field.Reset(_Tile_X_Count, _Tile_Y_Count);
  if (UIScript* ui = uiScript.get()) ui->ShowStartScreen();
  ShowHighScoreText(GetHighScore());
}

void ArcadeModeLevelManager::Deinit() {
  LevelLoader::UnregisterRestartLevelEvent(this, &ArcadeModeLevelManager::GoBackToInitialState);
  LevelLoader::UnregisterAddScoreEvent(this, &ArcadeModeLevelManager::AddScore);
  LevelLoader::UnregisterExplodeEvent(this, &ArcadeModeLevelManager::Explode);
  // Leaving the scene (or the game) is a flush point; a paused tutorial must not outlive the scene.
  m_Tutorials.Clear(TutorialPanels());
  // The items belong to pools, not to this manager, so their pointer back to it is cleared before
  // it goes away.
  for (const Ref<ArcadeItemScript>& ref : m_Field.items())
    if (ArcadeItemScript* item = ref.get()) item->SetListener(nullptr);
  FlushStoredState();
}

void ArcadeModeLevelManager::FlushStoredState() {
  // The round's fish, the tutorials read and the best score are stored together or not at all: a kill
  // between two of them never leaves one stored without the others.
  PlayerPrefs::Batch batch;
  bool wrote = false;
  if (m_Effects.PendingFish() > 0) {
    m_Effects.FlushFish();  // the wallet writes its count through
    wrote = true;
  }
  // Flush stands on the left of the || on purpose: the other way round, it would be skipped
  // whenever fish had already been written.
  wrote = m_Tutorials.Flush() || wrote;
  if (m_HighScoreDirty) {
    m_Rules.WriteHighScore();
    m_HighScoreDirty = false;
    wrote = true;
  }
  // With nothing changed the batch is left uncommitted and the settings are not saved, so calling
  // this repeatedly costs little.
  if (!wrote) return;
  batch.Commit();
  PlayerPrefs::Save();
}

// ------------------------------------------------------------------ round

void ArcadeModeLevelManager::GoBackToInitialState() {
  StopAllCoroutines();
  LevelLoader::ReturnAllBalls();
  m_ActiveBalls.clear();
  m_IsPlaying = false;
  m_Rules.GoBackToInitialState();
  // The tutorial is cleared before the field, while a spotlighted item is still in place: its z
  // and draw order are put back before the field lets go of it.
  m_Tutorials.Clear(TutorialPanels());
  m_Field.Clear();
  FlushStoredState();
  RefreshGold();
}

void ArcadeModeLevelManager::StartGame() {
  GoBackToInitialState();
  m_Rules.BeginRound();
  CommFunc::SetActive(goldPanel, true);
  CommFunc::SetActive(finalScoreText, false);
  if (UIScript* ui = uiScript.get()) ui->StartGame();
  // Set only after the reset, which turns it off. If no ball can be provided, the list stays empty
  // and the next Update ends the round.
  m_IsPlaying = true;
  SpawnBall();
}

void ArcadeModeLevelManager::SpawnBall() { PutInPlay(LevelLoader::ProvideBallInCurrentLevel()); }

void ArcadeModeLevelManager::SpawnBallWithType(BallType ballType) {
  PutInPlay(LevelLoader::ProvideBallWithType(ballType));
}

void ArcadeModeLevelManager::PutInPlay(BallScript* ball) {
  if (!ball) return;  // the pool has none free: the round goes on with the balls it has
  // A pooled ball may still carry the size change of its last use, so it is set back to neutral
  // before its physics start.
  ball->_ScaleChangeByItem = BallScript::ScaleChangeEvent{BallScript::ScaleChangeMode::STAY, -1, -1, 1};
  ball->InitializePhysicsWithLocalPosition(BALL_START_POSITION);
  ball->Show();
  m_ActiveBalls.emplace_back(ball);
  m_Rules.NoteBallsInPlay(LevelLoader::GetActiveBallCount());
}

void ArcadeModeLevelManager::Update() {
  if (!m_IsPlaying) return;
  const double t = Time::time();
  if (t > m_NextItemEventTime) {
    // Drawn before the spawn because SpawnRandomItem may replace it. At t = 12 a draw of 7 sets
    // 19, but a forced tutorial item brings that down to 12 + 3 = 15.
    m_NextItemEventTime =
        t + static_cast<double>(Random::Range(_ItemEventMinDuration, _ItemEventMaxDuration));
    SpawnRandomItem();
  }
  for (Ref<BallScript>& ref : m_ActiveBalls) {
    BallScript* ball = ref.get();
    if (!ball) continue;
    // A ball that ReturnBall refuses stays in the list and is tried again in the next frame.
    if (ball->GetWorldPosition().y < CommValue::MIN_Y && LevelLoader::ReturnBall(ball)) {
      ref.Reset();
      ShowMultiBall();
    }
  }
  // Removal waits until the loop is over, as erasing inside it would disturb the iteration.
  // References to balls that no longer exist go here too, so they cannot keep a round alive.
  std::erase_if(m_ActiveBalls, [](const Ref<BallScript>& r) { return !r; });
  if (m_ActiveBalls.empty()) StopPlaying(false);
}

void ArcadeModeLevelManager::AddScore(BallType /*ballType*/, FootType footType, Vec3 position) {
  if (!m_IsPlaying) return;
  // The kick is counted before any display work, so a missing UI or an empty effect pool costs
  // only the picture, not the points.
  const std::int32_t added = m_Rules.Kick(footType, LevelLoader::GetActiveBallCount());
  if (UIScript* ui = uiScript.get()) {
    ui->UpdateArcadeText(0, "Score", m_Rules.score);
    ui->UpdateComboText(1, "Combo", m_Rules.combo);
  }
  if (FXScript* fx = ScoreFXPool::ProvideSingle()) {
    if (Transform* root = TransferThroughScene::GetRecordedUIRoot()) fx->transform().SetParent(root, true);
    if (ScoreEffect* effect = fx->gameObject().GetComponent<ScoreEffect>()) {
      effect->SetPosition(position);
      effect->SetNumber(added);
      effect->Show();
    } else {
      fx->Show();
    }
  }
}

void ArcadeModeLevelManager::Explode() {
  // The list is emptied below, so a second explode event after the first one finds nothing and
  // cannot end the round twice.
  if (m_ActiveBalls.empty()) return;
  Transform* root = TransferThroughScene::GetRecordedUIRoot();
  for (const Ref<BallScript>& ref : m_ActiveBalls) {
    BallScript* ball = ref.get();
    if (!ball) continue;
    if (FXScript* fx = ExplosionFXPool::ProvideSingle()) {
      if (root) fx->transform().SetParent(root, true);
      fx->transform().SetLocalPosition(ball->transform().localPosition());
      // The effect comes from a pool and has just changed its parent, so its scale is set outright
      // instead of relying on what it had.
      fx->transform().SetLocalScale({1, 1, 1});
      fx->Show();
    }
    if (SoundManager* sound = Sound()) sound->PlayOneShot(_AudioClip_Bomb.get());
  }
  // The balls go back only after the loop has read their positions for the effects.
  LevelLoader::ReturnAllBalls();
  m_ActiveBalls.clear();
  StopPlaying(true);
}

void ArcadeModeLevelManager::StopPlaying(bool bombDeath) {
  m_IsPlaying = false;
  // Taken before SaveHighScore below replaces the best, so that the event can report the previous
  // one next to the new score.
  const ArcadeRoundRules::RoundEnd end = m_Rules.EndRound(bombDeath);
  // The event's values are made at Init and kept from round to round, so a round's end allocates nothing.
  EventParams& values = m_GameOverValues;
  values[0].value = end.score;
  values[1].value = end.prevHighScore;
  values[2].value = end.isHighScore;
  values[3].value = bombDeath;
  values[4].value = m_Rules.fishCollected;
  Analytics::CustomEvent("gameOver", values);
  // No tutorial outside a running round; what is left on the field fades out.
  m_Tutorials.Clear(TutorialPanels());
  m_Field.FadeOutAll(ITEM_FADE_SECONDS);
  ShowMultiBall();
  if (UILabel* final = finalScoreText.get()) {
    m_Text.clear();
    mode_text::AppendNumber(m_Text, end.score);
    final->SetText(m_Text);
    final->gameObject().SetActive(true);
  }
  if (UIScript* ui = uiScript.get()) ui->ShowComplete();
  if (end.isHighScore) {
    SaveHighScore(end.score);
    if (UIScript* ui = uiScript.get()) ui->ShowHighScore();
  }
  // After a new best SaveHighScore has already flushed everything and this call finds nothing to
  // do; it is needed for rounds without one, whose fish and tutorial marks are still pending.
  FlushStoredState();
}

void ArcadeModeLevelManager::ShowMultiBall() {
  UILabel* label = multiBall.get();
  if (!label) return;
  const std::int32_t n = LevelLoader::GetActiveBallCount();
  // The bonus line starts at two balls: 3 balls give "3x Ball Bonus!", while 1 or 0 empties the
  // label.
  if (n < 2) {
    label->SetText({});
    return;
  }
  m_Text.clear();
  mode_text::AppendNumber(m_Text, n);
  m_Text.append("x Ball Bonus!");
  label->SetText(m_Text);
}

void ArcadeModeLevelManager::ShowHighScoreText(std::int32_t highScore) {
  if (UILabel* high = highScoreText.get()) {
    m_Text.assign("High Score: ");
    mode_text::AppendNumber(m_Text, highScore);
    high->SetText(m_Text);
  }
}

void ArcadeModeLevelManager::SaveHighScore(std::int32_t highScore) {
  ShowHighScoreText(highScore);
  m_Rules.SaveHighScore(highScore);
  // Must be set before the flush, which writes the best score only when this flag is up.
  m_HighScoreDirty = true;
  FlushStoredState();
}

void ArcadeModeLevelManager::GoNextLevel() { level_advance::GoNextLevel(*this, _WaitForNextLevel); }

void ArcadeModeLevelManager::PlayTextAnimation() {
  // A running animation is stopped first; otherwise two routines would set the scale of the same
  // labels in each frame.
  StopCoroutine(kTextRoutine);
  StartCoroutine(kTextRoutine, DoingTextAnimation());
}

void ArcadeModeLevelManager::StopTextAnimation() { StopCoroutine(kTextRoutine); }

// Shrinks both labels from 1.2 times their size to normal along the curve: a curve value of 0
// gives 1.2, 0.5 gives 1.1 and 1 gives 1. The scale is set before the end is tested, so the last
// step is applied as well. A duration of 0 skips the division, sets scale 1 and finishes at once.
// It follows game time and so halts during a tutorial's pause.
Routine ArcadeModeLevelManager::DoingTextAnimation() {
  const double start = Time::time();
  const double end = start + static_cast<double>(_TextAnimationDuration);
  for (;;) {
    const double t = Time::time();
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

void ArcadeModeLevelManager::ObtainItem(ArcadeItemScript* item, Collider2D* collider) {
  ArcadeModeLevelManager* m = instance.get();
  // An item the field does not hold is ignored, so a late or repeated report brings no second
  // effect.
  if (!m || !item || !m->m_Field.Holds(item)) return;
  // The waiting tutorial is dropped first, so it cannot open for an item that has just been
  // collected.
  m->m_Tutorials.ItemGone(*item);
  const ArcadeItemKind kind = m->m_Field.Collect(*item);
  if (kind == ArcadeItemKind::None) return;
  m->m_Rules.NoteItemCollected();
  const ArcadeItemEffects::ScaleLimits limits{m->_BallScale_Up_Factor, m->_BallScale_Down_Factor,
                                              m->_BallScale_Min, m->_BallScale_Max};
  m->m_Effects.Apply(kind, collider, *m, limits);
}

// The way out for an item that nobody collected: it leaves the tutorials and the field, but is not
// counted and has no effect.
void ArcadeModeLevelManager::Disappear(ArcadeItemScript* item) {
  ArcadeModeLevelManager* m = instance.get();
  if (!m || !item) return;
  m->m_Tutorials.ItemGone(*item);
  m->m_Field.Vanish(*item);
}

void ArcadeModeLevelManager::NotifyItemSpawned(ArcadeItemScript* item) {
  ArcadeModeLevelManager* m = instance.get();
  if (!m || !item || !m->m_IsPlaying) return;  // no tutorial outside a running round
  m->m_Tutorials.ItemAppeared(*item, m->TutorialPanels());
}

void ArcadeModeLevelManager::OnItemAppeared(ArcadeItemScript& item) { NotifyItemSpawned(&item); }
void ArcadeModeLevelManager::OnItemCollected(ArcadeItemScript& item, Collider2D& ball) {
  ObtainItem(&item, &ball);
}
void ArcadeModeLevelManager::OnItemGone(ArcadeItemScript& item) { Disappear(&item); }

void ArcadeModeLevelManager::FishCollected() {
  // Only the count in memory and the label change here; the wallet gets the fish at the next
  // flush.
  m_Rules.NoteFish();
  RefreshGold();
}

void ArcadeModeLevelManager::ReturnAllItems() { ArcadeItemField::ReturnAllItems(); }

void ArcadeModeLevelManager::SpawnRandomItem() {
  if (!m_IsPlaying) return;
  const ItemTutorialType forced = m_Tutorials.FirstNeeded();
  const ArcadeItemField::Spawned s =
      m_Field.Spawn(forced, this, TransferThroughScene::GetRecordedUIRoot(), DesignWidth(), DesignHeight());
  // Stands before the check for an item: when a tutorial item was asked for but none could be
  // placed, the next try comes after 3 seconds instead of the usual random wait.
  if (s.tutorialAsked) m_NextItemEventTime = Time::time() + static_cast<double>(TUTORIAL_SPACING);
  if (!s.item) return;
  // The order moves on only if the item placed really is of the forced kind; otherwise that kind
  // is asked for again next time.
  if (s.tutorialAsked && s.tutorial == forced) m_Tutorials.Introduced(forced);
  m_Rules.NoteItemSpawned();
  if (m_SpawnLog.size() < 16)
    m_SpawnLog.push_back({s.tutorial, static_cast<std::int32_t>(s.kind), Time::time()});
  m_Tutorials.CheckItemTutorial(s.tutorial, *s.item, TutorialPanels());
}

void ArcadeModeLevelManager::ScaleUpBalls(Collider2D* collider) {
  ArcadeItemEffects::ScaleBall(m_ActiveBalls, collider, _BallScale_Up_Factor, _BallScale_Min, _BallScale_Max);
}
void ArcadeModeLevelManager::ScaleDownBalls(Collider2D* collider) {
  ArcadeItemEffects::ScaleBall(m_ActiveBalls, collider, _BallScale_Down_Factor, _BallScale_Min,
                               _BallScale_Max);
}

// ------------------------------------------------------------------ tutorials

ArcadeItemTutorials::Panels ArcadeModeLevelManager::TutorialPanels() const {
  // Collected anew for each call, so a panel that has left the scene arrives as null, which the
  // tutorials check for.
  ArcadeItemTutorials::Panels p;
  p.curtain = _TutorialUI_BlackCurtain.get();
  p.ball = _TutorialUI_Ball_Item.get();
  p.sizeUp = _TutorialUI_SizeUp_Item.get();
  p.sizeDown = _TutorialUI_SizeDown_Item.get();
  p.bomb = _TutorialUI_Bomb_Item.get();
  p.screen = _TutorialUI_Screen_RectTF.get();
  p.hud = uiScript.get();
  p.designHeight = DesignHeight();
  return p;
}

void ArcadeModeLevelManager::ReceiveItemTutorialEnd() {
  m_Tutorials.ReceiveItemTutorialEnd(TutorialPanels());
}

// ------------------------------------------------------------------ helpers

float ArcadeModeLevelManager::DesignHeight() const {
  const auto& roots = UIRoot::list();
  // The first UI root sets the design size; without one the height falls back to 1280, and the
  // width below to 720.
  return roots.empty() ? 1280.f : static_cast<float>(roots.front()->manualHeight);
}

float ArcadeModeLevelManager::DesignWidth() const {
  const auto& roots = UIRoot::list();
  return roots.empty() ? 720.f : static_cast<float>(roots.front()->manualWidth);
}

void ArcadeModeLevelManager::RefreshGold() {
  if (UILabel* gold = _UI_Text_Gold.get()) {
    mode_text::FishCount(m_Text, m_Effects.ShownFish());
    gold->SetText(m_Text);
  }
}

}  // namespace juggle
