#pragma once
// One coin of a bonus level: a trigger that the ball flies through. While a round is playing, the first touch
// of a ball switches the trigger off and sends the coin to the collector point; on arrival, one
// _CoinCollectDuration later, it pays one fish (its collector, the bonus manager) and hides itself. Hiding
// the coin or its bundle ends the flight, so a coin still in the air when the round ends pays nothing.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace juggle {

class AnimationCurve;
class Collider2D;
class CoinRotator;

// Where a coin flies and who it pays: the bonus level's manager, handed down through the bundle.
class CoinCollector {
 public:
  // Whether a touch collects a coin now (a round is playing).
  virtual bool IsCollecting() const = 0;
  virtual GameObject* CollectorTarget() const = 0;
  virtual float CollectDuration() const = 0;
  virtual const AnimationCurve* CollectCurve() const = 0;
  // A coin reached the collector (it has hidden itself).
  virtual void OnCoinCollected() = 0;

 protected:
  ~CoinCollector() = default;
};

class CoinScript : public Behaviour {
 public:
  Ref<Collider2D> m_Collider;
  Ref<CoinRotator> m_Rotator;
  // Where the coin rests, kept as the local position under its bundle (the UI root may be rescaled with the
  // window, which would move a stored world point off the coin's place).
  Vec3 m_InitialPosition{0, 0, 0};

  void FlyToCollector();
  // Shown, trigger on, spin reset, back at its resting place.
  void GoBackToInitialState();
  // Whether the coin is on its way to the collector.
  bool IsFlying() const { return m_Flying; }
  void SetCollector(CoinCollector* collector) { m_Collector = collector; }

  void Awake() override;
  void OnDisable() override;
  void OnTriggerEnter2D(Collider2D& other) override;

 private:
  void Record();
  Routine DoingFlyToCollector();
  CoinCollector* m_Collector = nullptr;
  bool m_Flying = false;
  bool m_Recorded = false;
};

}  // namespace juggle
