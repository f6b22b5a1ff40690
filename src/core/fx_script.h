#pragma once
// The timer of a pooled effect (hit, score, explosion, broken block): each showing lasts _LifeTime seconds of
// game time, then the effect goes back to the effect pool that lent it.
#include "foundation/pooled_item.h"
#include "platform/engine/game_object.h"

namespace juggle {

class FXScript : public Behaviour, public PooledItem {
 public:
  float _LifeTime = 5.f;  // seconds
  double m_EndTime = 0;   // game time at which the effect expires

  // Activates the effect's object.
  void Show();

  void OnEnable() override;
  void Update() override;
};

}  // namespace juggle
