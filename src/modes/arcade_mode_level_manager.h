#pragma once
// The endless arcade mode ("QMVArcadeModeLevel"). A round starts with one ball; every kick scores combo x
// balls in play (bombs do not count), the combo growing by one with each kick of the other foot and falling
// back to 1 with the same foot. Pick-up items appear on free tiles of a grid over the upper half of the view
// and are collected by the balls: more balls, a bomb ball, a fish, a bigger or smaller ball. The round ends
// when the last ball has left the view, or at once when a bomb ball touches a foot. Its end is reported as
// the analytics event "gameOver" (score, prevHighScore, isHighScore, bomb, fishCollected, in that order), and
// a better score is stored under "highScore" and flushed at once (an equal score is no new best).
//
// Items: one pool per kind. A spawn draws a kind with a weight of how many of it may appear now (a ball item
// only while its ball pool has a ball left too), then a free tile at random. The first item of each kind a
// player meets brings its tutorial: the game pauses (time scale 0) behind a curtain with a panel next to the
// item until the player closes it; the first one of each kind is forced, three seconds apart, in the order
// size-up, size-down, ball, bomb. A tutorial is stored as done ("ItemTutorialType_<kind>_Complete" = 1) when
// its item spawns.
//
// Invariant of the grid: a tile is either in the free list (once) or held by exactly one item on the field.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/animation_curve.h"
#include "foundation/comm_enum.h"
#include "foundation/scene_singleton.h"
#include "foundation/wait_for_seconds_ext.h"
#include "modes/arcade_item_script.h"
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

class ArcadeModeLevelManager : public SceneSingleton<ArcadeModeLevelManager> {
 public:
  static constexpr Vec3 BALL_START_POSITION{0, 941, 5000};  // local, under the UI root
  static constexpr const char* PLAYERPREF_HIGHSCORE = "highScore";
  static constexpr float TUTORIAL_SPACING = 3.f;  // seconds between the forced tutorial items

  enum class ItemTutorialType : std::int32_t { Invalid = -1, BALL = 0, SIZEUP = 1, SIZEDOWN = 2, BOMB = 3 };

  struct SpawnableItemInfo {
    std::int32_t _Count = 0;
    ArcadeItemScript* (*_FuncSpawn)() = nullptr;
    ItemTutorialType _TutorialType = ItemTutorialType::Invalid;
  };

  // The stored key of a tutorial kind: "ItemTutorialType_" + its name + "_Complete".
  static const char* TutorialKey(ItemTutorialType type);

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
  CommEnum::FootType m_PrevFootType = CommEnum::FootType::INVALID;
  std::int32_t combo = 1;
  std::int32_t score = 0;
  std::int32_t addedScore = 0;
  std::int32_t fishCollected = 0;
  double m_NextItemEventTime = 0;
  std::vector<Ref<ArcadeItemScript>> m_ObtainableItems;
  std::vector<ItemTile> m_AvailableTileIndice;
  struct ReservedTutorial {
    ItemTutorialType type = ItemTutorialType::Invalid;
    Ref<ArcadeItemScript> item;
  };
  std::vector<ReservedTutorial> m_ItemTutorialReserved;  // first in, first out

  static bool IsPlaying();

  // Start and retry button.
  void StartGame();
  // Restart listener; also the first step of StartGame.
  void GoBackToInitialState();
  void SpawnBall();
  void SpawnBallWithType(CommEnum::BallType ballType);
  // Score listener.
  void AddScore(CommEnum::BallType ballType, CommEnum::FootType footType, Vec3 position);
  // Explode listener: a bomb ball touched a foot.
  void Explode();
  void StopPlaying(bool bombDeath);
  void ShowMultiBall();
  std::int32_t GetHighScore() const;
  void SaveHighScore(std::int32_t highScore);
  void GoNextLevel();
  void PlayTextAnimation();
  void StopTextAnimation();
  void StartPlaying() { m_IsPlaying = true; }

  // Items.
  static void ObtainItem(ArcadeItemScript* item, Collider2D* collider);
  static void Disappear(ArcadeItemScript* item);
  static void NotifyItemSpawned();
  void SpawnRandomItem();
  void ReturnAllItems();
  void ScaleUpBalls(Collider2D* collider);
  void ScaleDownBalls(Collider2D* collider);
  bool NeedToDoItemTutorial(ItemTutorialType type) const;
  void CheckItemTutorial(ItemTutorialType type, ArcadeItemScript* item);
  void StartItemTutorial();
  // The close control of the tutorial panels.
  void ReceiveItemTutorialEnd();
  // Whether a tutorial panel is up (the game is paused).
  bool IsTutorialShown() const { return m_TutorialShown; }

  // Figures of the round running or ended last, for the run report.
  struct RoundStats {
    std::int32_t bestCombo = 0;
    std::int32_t mostBalls = 0;
    std::int32_t itemsCollected = 0;
    std::int32_t itemsSpawned = 0;
    bool bomb = false;
    bool ended = false;
  };
  const RoundStats& roundStats() const { return m_Round; }
  std::int32_t RoundsEnded() const { return m_RoundsEnded; }
  // Every item spawned so far in the scene's life, as (kind, game time), the first 16 kept.
  struct SpawnRecord {
    ItemTutorialType tutorial = ItemTutorialType::Invalid;
    std::int32_t kind = -1;  // index in the kind order: basketball, bomb, fish, football, size down, size up,
                             // soccer
    double time = 0;
  };
  const std::vector<SpawnRecord>& spawnLog() const { return m_SpawnLog; }
  // Name of a kind by its index in that order.
  static const char* KindName(std::int32_t kind);

  void Update() override;

 protected:
  void Init() override;
  void Deinit() override;

 private:
  void GiveBackTile(ItemTile tile);
  void ForgetItem(ArcadeItemScript* item);
  static std::int32_t ReturnToItsPool(ArcadeItemScript* item);
  void BuildCandidates(std::array<SpawnableItemInfo, 7>& out) const;
  void RefreshGold();
  void HideTutorialPanels();
  GameObject* TutorialPanel(ItemTutorialType type) const;
  float DesignHeight() const;
  float DesignWidth() const;
  // A ball from a pool at the spawn point, neutral in size, into the round's list (nothing without a ball).
  void PutInPlay(BallScript* ball);
  void ScaleBall(Collider2D* collider, float factor);
  Routine DoingGoNextLevel();
  Routine DoingTextAnimation();

  RoundStats m_Round;
  EventParams m_GameOverValues;
  std::int32_t m_RoundsEnded = 0;
  std::vector<SpawnRecord> m_SpawnLog;
  bool m_TutorialShown = false;
  std::string m_Text;
};

}  // namespace juggle
