#pragma once
// What a ball tells the foot it touched (the foot mark's FootScript answers): a kick, with the ball's type
// and the contact, or the touch of a bomb ball. The ball looks it up on the touched object, so it needs to
// know nothing else of the feet.
#include "foundation/comm_enum.h"
#include "platform/engine/math.h"

namespace juggle {

class FootContact {
 public:
  // Kick feedback and the score event. The normal points from the foot towards the ball.
  virtual void OnHit(CommEnum::BallType ballType, Vec2 contactPoint, Vec2 contactNormal) = 0;
  // A bomb ball touched this foot: the explosion event (no kick, no feedback).
  virtual void OnBombContact() = 0;

 protected:
  ~FootContact() = default;
};

}  // namespace juggle
