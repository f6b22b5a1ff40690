#pragma once
// The rules of a bonus level ("QMVBonusLevel", both bonus levels of the sequence): within _PlayDuration the
// player kicks one ball through coins, grouped in bundles shown one after another. A coin the ball touches
// flies to the collector and pays one fish on arrival. The round ends, and the level counts as completed,
// when the time is used up or the last coin of the last bundle has arrived. A lost ball comes back after
// _WaitForRespawningBall; the clock keeps running meanwhile, and there is no way to lose.
//
// The clock runs on the frame's scaled time step, so it stops while the time scale is 0. The time label reads
// the seconds left rounded up: 30 at the start, 0 in the frame the round ends.
#include <cstdint>
#include <string>
#include <vector>

#include "core/animation_curve.h"
#include "foundation/scene_singleton.h"
#include "foundation/wait_for_seconds_ext.h"
#include "modes/coin_script.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace juggle {

class AudioClip;
class BallScript;
class CoinBundle;
class UILabel;
class UIScript;

class BonusLevelManager : public SceneSingleton<BonusLevelManager>, private CoinCollector {
 public:
  static constexpr Vec3 BALL_START_POSITION{0, 941, 5000};  // local, under the UI root

  Ref<UIScript> uiScript;
  float _PlayDuration = 30.f;
  float _CoinCollectDuration = 1.f;
  WaitForSecondsExt _WaitForRespawningBall;
  WaitForSecondsExt _WaitForNextLevel;
  WaitForSecondsExt _WaitForNextCoinBundle;
  AnimationCurve _CoinCollectCurve;
  Ref<GameObject> goldPanel;
  Ref<GameObject> endPanel;
  Ref<UILabel> _UI_Text_Gold;
  Ref<UILabel> _UI_Label_LeftTime;
  Ref<GameObject> _UI_CoinCollector;
  Ref<const AudioClip> _AudioClip_Spawn;
  Ref<const AudioClip> _AudioClip_CoinColect;
  std::vector<Ref<CoinBundle>> _CoinBundles;
  Ref<BallScript> m_ActiveBall;
  float m_PlayTime = 0;
  std::int32_t m_CoinBundleIndex = 0;
  std::int32_t m_CoinBundleCount = 0;
  bool m_IsPlaying = false;

  // Class-level entry points; harmless without a bonus manager in the scene.
  static bool IsPlaying();
  static void CollectGold();
  static GameObject* GetCoinCollector();
  static float GetCoinCollectDuration();
  static const AnimationCurve* GetCoinCollectCurve();
  static void PlayCoinCollectAudioClip();

  // Start button.
  void StartGame();
  // Next button, after the round.
  void GoNextLevel();
  // Restart listener and the last step of StopPlaying.
  void GoBackToInitialState();
  void SpawnBall();
  void RespawnBall();
  void StopPlaying();
  void StartPlaying() { m_IsPlaying = true; }
  void ShowCurrentCoinBundle();
  void HideCurrentCoinBundle();
  CoinBundle* GetCurrentCoinBundle() const;
  void ShowNextCoinBundle();

  // For the run report: coins paid in the round running or ended last, all coins of the level, and whether
  // the last round has ended (until the next start).
  std::int32_t CoinsCollected() const { return m_CoinsCollected; }
  std::int32_t TotalCoins() const;
  bool HasRoundEnded() const { return m_RoundEnded; }

  void Update() override;

 protected:
  void Init() override;
  void Deinit() override;

 private:
  // The coins of its bundles fly to the collector and pay here.
  bool IsCollecting() const override { return m_IsPlaying; }
  GameObject* CollectorTarget() const override { return _UI_CoinCollector.get(); }
  float CollectDuration() const override { return _CoinCollectDuration; }
  const AnimationCurve* CollectCurve() const override { return &_CoinCollectCurve; }
  void OnCoinCollected() override {
    CollectGold();
    PlayCoinCollectAudioClip();
  }
  void RefreshGold();
  void RefreshTime();
  Routine DoingRespawnBall();
  Routine DoingShowNextCoinBundle();

  std::int32_t m_CoinsCollected = 0;
  bool m_RoundEnded = false;
  std::int64_t m_ShownSeconds = -1;
  std::string m_Text;
};

}  // namespace juggle
