#pragma once
// The foot on (or under) a foot mark, the object tagged "Detection" that the vision controller moves. When a
// ball reports a kick, the foot plays its kick sound, raises the level loader's score event with its own foot
// type, has the vision controller light the other foot's glows and shows a hit effect at the contact point.
#include "core/foot_contact.h"
#include "foundation/comm_enum.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "vision/foot_glow.h"

namespace juggle {

class AudioClip;

class FootScript : public FootGlow, public FootContact {
 public:
  CommEnum::FootType footType = CommEnum::FootType::INVALID;  // LEFT or RIGHT, set on the mark
  Ref<GameObject> glowObject;
  Ref<const AudioClip> kickClip;

  // Kick feedback and the score event. The normal points from the foot towards the ball.
  void OnHit(CommEnum::BallType ballType, Vec2 contactPoint, Vec2 contactNormal) override;
  // A bomb ball touched this foot: the level loader's explosion event (no kick, no feedback).
  void OnBombContact() override;
  void TurnOnGlow() override;
  void TurnOffGlow() override;

  // The start rotation (radians) of a hit effect for a contact normal: the signed angle from up to the
  // normal, positive towards +x, so the particles fly along the normal.
  static float HitRotation(Vec2 contactNormal);
};

}  // namespace juggle
