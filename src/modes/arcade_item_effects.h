#pragma once
// What a collected arcade item does: a ball item puts a ball of its type into play (and, but for the bomb,
// refreshes the multi-ball text), a fish item adds a fish, a size item makes the ball that collected it
// bigger or smaller, within limits. The fish are kept here until the next flush point (the round's end,
// leaving the scene), so that play itself writes nothing to the stored settings.
#include <cstdint>
#include <vector>

#include "foundation/comm_enum.h"
#include "modes/arcade_item_kinds.h"
#include "platform/engine/object.h"

namespace juggle {

class BallScript;
class Collider2D;

class ArcadeItemEffects {
 public:
  // The round an effect acts on.
  class Round {
   public:
    virtual void SpawnBallWithType(CommEnum::BallType type) = 0;
    virtual void ShowMultiBall() = 0;
    // A fish was collected (the count shown changes).
    virtual void FishCollected() = 0;
    virtual const std::vector<Ref<BallScript>>& Balls() const = 0;

   protected:
    ~Round() = default;
  };
  struct ScaleLimits {
    float up = 1.1f;
    float down = 0.9f;
    float min = 0.5f;
    float max = 2.f;
  };

  void Apply(ArcadeItemKind kind, Collider2D* collider, Round& round, const ScaleLimits& limits);
  // The first ball of `balls` with this collider takes its current item factor times `factor`, clamped to
  // [min, max]; no ball with it: nothing changes.
  static void ScaleBall(const std::vector<Ref<BallScript>>& balls, Collider2D* collider, float factor,
                        float min, float max);

  // Fish collected and not yet put into the wallet.
  std::int32_t PendingFish() const { return m_PendingFish; }
  // The wallet's count with the pending fish, as the player sees it.
  std::int32_t ShownFish() const;
  // Puts the pending fish into the wallet (one write); nothing to do without any.
  void FlushFish();

 private:
  std::int32_t m_PendingFish = 0;
};

}  // namespace juggle
