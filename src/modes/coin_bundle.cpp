/*
 * Passes the collector and resets down to its coins. The collector may be set before or after
 * Awake: whichever runs second hands it to the coins.
 */
#include "modes/coin_bundle.h"

#include "modes/coin_script.h"

namespace juggle {

void CoinBundle::Awake() {
  std::vector<CoinScript*> coins;
  gameObject().GetComponentsInChildren<CoinScript>(coins, true);
  m_Coins.clear();
  m_Coins.reserve(coins.size());
  for (CoinScript* c : coins) {
    c->SetCollector(m_Collector);
    m_Coins.emplace_back(c);
  }
  m_CollectableCount = static_cast<std::int32_t>(m_Coins.size());
}

void CoinBundle::SetCollector(CoinCollector* collector) {
  m_Collector = collector;
  for (const Ref<CoinScript>& c : m_Coins)
    if (CoinScript* coin = c.get()) coin->SetCollector(collector);
}

void CoinBundle::Appear() { gameObject().SetActive(true); }
void CoinBundle::Hide() { gameObject().SetActive(false); }

void CoinBundle::GoBackToInitialState() {
  // With no coins gathered, the bundle's visibility stays as it was.
  if (m_Coins.empty()) return;
  m_CollectableCount = static_cast<std::int32_t>(m_Coins.size());
  // Hidden first, since each coin's reset activates the coin itself.
  Hide();
  for (const Ref<CoinScript>& c : m_Coins)
    if (CoinScript* coin = c.get()) coin->GoBackToInitialState();
}

}  // namespace juggle
