#pragma once
// A group of coins of a bonus level, shown one bundle after another. It gathers the coins below it (inactive
// ones included) once, at its creation, and counts those not yet paid out.
#include <cstdint>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class CoinCollector;
class CoinScript;

class CoinBundle : public Behaviour {
 public:
  std::vector<Ref<CoinScript>> m_Coins;
  std::int32_t m_CollectableCount = 0;

  void Appear();
  void Hide();
  void DecreaseCoin() { --m_CollectableCount; }
  std::int32_t GetCollectableCount() const { return m_CollectableCount; }
  std::int32_t GetTotalCount() const { return static_cast<std::int32_t>(m_Coins.size()); }
  // All coins back in place and collectable; the bundle hidden.
  void GoBackToInitialState();
  // Who its coins fly to and pay, also for coins gathered later.
  void SetCollector(CoinCollector* collector);

  void Awake() override;

 private:
  CoinCollector* m_Collector = nullptr;
};

}  // namespace juggle
