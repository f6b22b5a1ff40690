#pragma once
// The rules of the kick levels (NO_KICKS, NO_COMBOS, NO_COMBO_KICKS) in the "QMVDefault" scene: one ball,
// kicks counted from the level loader's score event, the combo of alternating feet, the win check after each
// kick, the lost ball below CommValue::MIN_Y, and the HUD driven at each step.
//
// A combo is a run of kicks with alternating feet: a kick with the other foot than the last one lengthens it
// by one, a kick with the same foot starts it again at 1.
//
// A level ends at most once per attempt: after EndLevel the ball stays in play for a second, and the kicks in
// that second (and any until the next reset or start) count for nothing, so progress is saved once.
// StartGame and NextLevel are the HUD's start and next buttons.
#include <cstdint>

#include "core/game_hud.h"
#include "core/level.h"
#include "foundation/comm_enum.h"
#include "foundation/scene_singleton.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class AudioClip;
class BallScript;

class GameManager : public SceneSingleton<GameManager> {
 public:
  static constexpr Vec3 BALL_START_POSITION{0, 941, 5000};  // local, under the UI root
  static constexpr float DESTROY_BALL_DELAY = 1.0f;

  CommEnum::FootType prevFootType = CommEnum::FootType::INVALID;
  Ref<const AudioClip> startClip;
  Ref<GameObject> arcadeUnlockedText;
  std::int32_t kicks = 0;
  std::int32_t combo = 1;
  std::int32_t maxCombo = 1;
  bool targetComboReached = false;
  Level currentLevel{-1, CommEnum::LevelType::INVALID, 0, 0, CommEnum::BallType::INVALID};
  Ref<BallScript> activeBall;
  Ref<GameHud> uiScript;  // the HUD of the scene

  // Restart listener: back to the state before start, with the loader's current level and a new ball.
  void GoBackToInitialState();
  // Start button.
  void StartGame();
  // Puts the ball at its start point and shows it.
  void SpawnBall();
  // Score listener: counts one kick.
  void AddScore(CommEnum::BallType ballType, CommEnum::FootType footType, Vec3 position);
  void CheckWin();
  // The level is won: saved once, the ball goes away a second later.
  void EndLevel();
  void DestroyBall();
  // Next button.
  void NextLevel();
  void ResetCounts();

  std::int32_t GetKicks() const { return kicks; }
  std::int32_t GetMaxCombo() const { return maxCombo; }
  const Level& GetCurrentLevel() const { return currentLevel; }
  // Whether the level has ended in this attempt (score events are ignored until the next reset or start).
  bool HasLevelEnded() const { return m_LevelEnded; }

  void Update() override;

 protected:
  void Init() override;
  void Deinit() override;

 private:
  void ResetState();
  void ProvideBall();

  bool m_LevelEnded = false;
};

}  // namespace juggle
