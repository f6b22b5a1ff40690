#pragma once
// The glow of a foot mark's foot, as the vision controller sees it: after a kick the controller lights the
// other foot's glows. The foot itself (its kick, its score) belongs to the game above the vision layer and
// implements this.
#include "platform/engine/game_object.h"

namespace juggle {

class FootGlow : public Behaviour {
 public:
  virtual void TurnOnGlow() = 0;
  virtual void TurnOffGlow() = 0;
};

}  // namespace juggle
