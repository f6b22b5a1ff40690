#pragma once
// The floating "+N" of the arcade mode, on the objects of the score effect pool next to their FXScript:
// placed at the kick, it rises by _FlyUp over _PlayTime along _AniCurve and fades out a little before the
// motion ends. It does not hide itself; its FXScript takes it back when its lifetime has passed.
#include <cstdint>

#include "core/animation_curve.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"

namespace juggle {

class UILabel;

class ScoreEffect : public Behaviour {
 public:
  AnimationCurve _AniCurve;  // elapsed fraction 0..1 to motion fraction; a straight line by default
  float _PlayTime = 1.f;     // seconds
  float _FlyUp = 1.f;        // world units

  // Moves the object to the world point, with no rotation and local scale 1.
  void SetPosition(Vec3 worldPoint);
  // The label reads "+<number>".
  void SetNumber(std::int32_t number);
  // Activates the object and starts the pop-up again.
  void Show();
  void Hide();

  UILabel* label();

 private:
  Routine DoingPopUp();

  UILabel* m_LabelUI = nullptr;  // the label on the same object, found on first use
};

}  // namespace juggle
