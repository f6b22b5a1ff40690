/*
 * Turns the kind of a collected item into calls on the round, and holds collected fish back from
 * the wallet. Apply has one branch per kind, with the size kinds going on to ScaleBall, which
 * finds the ball by its collider. The fish count lives in m_PendingFish between Apply and
 * FlushFish, and ShownFish adds it to the wallet's count in the meantime.
 */
#include "modes/arcade_item_effects.h"

#include <algorithm>
#include <climits>

#include "core/ball_script.h"
#include "core/fish_wallet.h"
#include "platform/physics/collider2d.h"

namespace juggle {

using CommEnum::BallType;

void ArcadeItemEffects::Apply(ArcadeItemKind kind, Collider2D* collider, Round& round,
                              const ScaleLimits& limits) {
  switch (kind) {
    case ArcadeItemKind::Basket:
      round.SpawnBallWithType(BallType::BASKETBALL);
      round.ShowMultiBall();
      break;
    case ArcadeItemKind::Bomb:
      round.SpawnBallWithType(BallType::BOMBBALL);
      break;
    case ArcadeItemKind::Fish:
      // Counted before FishCollected, so a round that reads ShownFish in that call sees the new
      // fish.
      if (m_PendingFish < INT_MAX) ++m_PendingFish;
      round.FishCollected();
      break;
    case ArcadeItemKind::Foot:
      round.SpawnBallWithType(BallType::FOOTBALL);
      round.ShowMultiBall();
      break;
    case ArcadeItemKind::SizeDown:
      ScaleBall(round.Balls(), collider, limits.down, limits.min, limits.max);
      break;
    case ArcadeItemKind::SizeUp:
      ScaleBall(round.Balls(), collider, limits.up, limits.min, limits.max);
      break;
    case ArcadeItemKind::Soccer:
      round.SpawnBallWithType(BallType::SOCCER);
      round.ShowMultiBall();
      break;
    default:
      break;
  }
}

void ArcadeItemEffects::ScaleBall(const std::vector<Ref<BallScript>>& balls, Collider2D* collider,
                                  float factor, float min, float max) {
  if (!collider) return;
  for (const Ref<BallScript>& ref : balls) {
    BallScript* ball = ref.get();
    if (!ball || ball->collider2D.get() != collider) continue;
    // With the default limits a factor of 1.9 times 1.1 gives 2.09 and is cut to 2, and 0.5 times
    // 0.9 stays at 0.5.
    ball->ScaleChangeByItem(std::clamp(ball->GetCurrentScaleByItem() * factor, min, max));
    return;
  }
}

std::int32_t ArcadeItemEffects::ShownFish() const {
  // Added in 64 bits, since the sum of two 32-bit counts could overflow.
  const std::int64_t shown = static_cast<std::int64_t>(FishWallet::_CurrentCount()) + m_PendingFish;
  return static_cast<std::int32_t>(std::min<std::int64_t>(shown, INT_MAX));
}

void ArcadeItemEffects::FlushFish() {
  if (m_PendingFish <= 0) return;
  FishWallet::Deposit(m_PendingFish);
  m_PendingFish = 0;
}

}  // namespace juggle
