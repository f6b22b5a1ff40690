#pragma once
// The endless arcade mode ("QMVArcadeModeLevel"). A round starts with one ball; kicks score by the round
// rules (arcade_round_rules.h); pick-up items appear on the item field (arcade_item_field.h) and are
// collected by the balls, with their effects (arcade_item_effects.h); the first item of each kind brings its
// tutorial (arcade_item_tutorials.h). The round ends when the last ball has left the view, or at once when a
// bomb ball touches a foot; the items left on the field then fade out. Its end is reported as the analytics
// event "gameOver" (score, prevHighScore, isHighScore, bomb, fishCollected, in that order).
//
// Play writes nothing to the stored settings: the fish, the tutorial marks and a new best are written at the
// flush points, in FlushStoredState (a round's end, the restart, leaving the scene; a stopped game leaves its
// scene before it closes the settings).
#include <cstdint>
#include <string>
#include <vector>

#include "core/animation_curve.h"
#include "foundation/comm_enum.h"
#include "foundation/scene_singleton.h"
#include "foundation/wait_for_seconds_ext.h"
#include "modes/arcade_item_effects.h"
#include "modes/arcade_item_field.h"
#include "modes/arcade_item_kinds.h"
#include "modes/arcade_item_script.h"
#include "modes/arcade_item_tutorials.h"
#include "modes/arcade_round_rules.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/services/event_params.h"

namespace juggle {

class AudioClip;
class BallScript;
class Collider2D;
class UILabel;
class UIScript;
class UIWidget;

class ArcadeModeLevelManager : public SceneSingleton<ArcadeModeLevelManager>,
                               private ArcadeItemListener,
                               private ArcadeItemEffects::Round {
 public:
  static constexpr Vec3 BALL_START_POSITION{0, 941, 5000};  // local, under the UI root
  static constexpr const char* PLAYERPREF_HIGHSCORE = ArcadeRoundRules::PLAYERPREF_HIGHSCORE;
  static constexpr float TUTORIAL_SPACING = 3.f;    // seconds between the forced tutorial items
  static constexpr float ITEM_FADE_SECONDS = 0.6f;  // the fade of the items left at a round's end

  using ItemTutorialType = juggle::ItemTutorialType;
  using SpawnableItemInfo = ArcadeItemField::SpawnableItemInfo;
  using RoundStats = ArcadeRoundRules::RoundStats;

  static const char* TutorialKey(ItemTutorialType type) { return juggle::TutorialKey(type); }
  static const char* KindName(std::int32_t kind) { return ArcadeItemKindName(kind); }

  Ref<UIScript> uiScript;
  Ref<UILabel> multiBall;
  Ref<UILabel> highScoreText;
  Ref<UILabel> finalScoreText;
  WaitForSecondsExt _WaitForNextLevel;
  float _TextAnimationDuration = 1.f;
  AnimationCurve _TextAnimationCurve;
  float _ItemEventMinDuration = 5.f;
  float _ItemEventMaxDuration = 10.f;
  std::int32_t _Tile_X_Count = 10;
  std::int32_t _Tile_Y_Count = 20;
  Ref<GameObject> goldPanel;
  Ref<UILabel> _UI_Text_Score;
  Ref<UILabel> _UI_Text_Result;
  Ref<UILabel> _UI_Text_Gold;
  float _BallScale_Up_Factor = 1.1f;
  float _BallScale_Down_Factor = 0.9f;
  float _BallScale_Max = 2.f;
  float _BallScale_Min = 0.5f;
  Ref<const AudioClip> _AudioClip_Bomb;
  Ref<GameObject> _TutorialUI_BlackCurtain;
  Ref<GameObject> _TutorialUI_Ball_Item;
  Ref<GameObject> _TutorialUI_SizeUp_Item;
  Ref<GameObject> _TutorialUI_SizeDown_Item;
  Ref<GameObject> _TutorialUI_Bomb_Item;
  Ref<UIWidget> _TutorialUI_Screen_RectTF;
  std::vector<Ref<BallScript>> m_ActiveBalls;
  bool m_IsPlaying = false;
  double m_NextItemEventTime = 0;

  static bool IsPlaying();

  // Start and retry button.
  void StartGame();
  // Restart listener; also the first step of StartGame.
  void GoBackToInitialState();
  void SpawnBall();
  void SpawnBallWithType(CommEnum::BallType ballType) override;
  // Score listener.
  void AddScore(CommEnum::BallType ballType, CommEnum::FootType footType, Vec3 position);
  // Explode listener: a bomb ball touched a foot.
  void Explode();
  void StopPlaying(bool bombDeath);
  void ShowMultiBall() override;
  std::int32_t GetHighScore() const { return m_Rules.GetHighScore(); }
  // Shows, keeps and writes a new best (with whatever else play kept, see FlushStoredState).
  void SaveHighScore(std::int32_t highScore);
  void GoNextLevel();
  void PlayTextAnimation();
  void StopTextAnimation();
  void StartPlaying() { m_IsPlaying = true; }
  // Writes what play kept in memory (fish, tutorial marks, a new best) and flushes the stored settings; does
  // nothing when nothing changed. The one place a round's end writes.
  void FlushStoredState();

  // Items.
  static void ObtainItem(ArcadeItemScript* item, Collider2D* collider);
  static void Disappear(ArcadeItemScript* item);
  static void NotifyItemSpawned(ArcadeItemScript* item);
  void SpawnRandomItem();
  void ReturnAllItems();
  void ScaleUpBalls(Collider2D* collider);
  void ScaleDownBalls(Collider2D* collider);
  bool NeedToDoItemTutorial(ItemTutorialType type) const { return m_Tutorials.NeedToDoItemTutorial(type); }
  // The close control of the tutorial panels.
  void ReceiveItemTutorialEnd();
  // Whether a tutorial panel is up (the game is paused).
  bool IsTutorialShown() const { return m_Tutorials.IsTutorialShown(); }

  // The pieces, for the run report and the tests.
  const ArcadeRoundRules& rules() const { return m_Rules; }
  ArcadeRoundRules& rules() { return m_Rules; }
  const ArcadeItemField& field() const { return m_Field; }
  const ArcadeItemTutorials& tutorials() const { return m_Tutorials; }
  const ArcadeItemEffects& effects() const { return m_Effects; }
  const RoundStats& roundStats() const { return m_Rules.roundStats(); }
  std::int32_t RoundsEnded() const { return m_Rules.RoundsEnded(); }
  // Every item spawned so far in the scene's life, as (kind, game time), the first 16 kept.
  struct SpawnRecord {
    ItemTutorialType tutorial = ItemTutorialType::Invalid;
    std::int32_t kind = -1;  // index in the kind order: basketball, bomb, fish, football, size down, size up,
                             // soccer
    double time = 0;
  };
  const std::vector<SpawnRecord>& spawnLog() const { return m_SpawnLog; }

  void Update() override;

 protected:
  void Init() override;
  void Deinit() override;

 private:
  // The item field's listener.
  void OnItemAppeared(ArcadeItemScript& item) override;
  void OnItemCollected(ArcadeItemScript& item, Collider2D& ball) override;
  void OnItemGone(ArcadeItemScript& item) override;
  // The item effects' round.
  void FishCollected() override;
  const std::vector<Ref<BallScript>>& Balls() const override { return m_ActiveBalls; }

  ArcadeItemTutorials::Panels TutorialPanels() const;
  void RefreshGold();
  void ShowHighScoreText(std::int32_t highScore);
  float DesignHeight() const;
  float DesignWidth() const;
  // A ball from a pool at the spawn point, neutral in size, into the round's list (nothing without a ball).
  void PutInPlay(BallScript* ball);
  Routine DoingTextAnimation();

  ArcadeRoundRules m_Rules;
  ArcadeItemField m_Field;
  ArcadeItemEffects m_Effects;
  ArcadeItemTutorials m_Tutorials;
  EventParams m_GameOverValues;
  std::vector<SpawnRecord> m_SpawnLog;
  bool m_HighScoreDirty = false;
  std::string m_Text;
};

}  // namespace juggle
