#pragma once
// Spins a coin's picture about an axis given in world space (the vertical by default). The 2D renderer draws
// only turns about z, and a turn about the vertical drawn that way would flip the picture upside down past a
// quarter turn; so the spin is kept here (rotation()) and shown as the picture's width, the screen-plane
// length of its own x axis: the coin is seen edge-on twice a turn.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace juggle {

class CoinRotator : public Behaviour {
 public:
  float _AngularSpeed = 200.f;  // degrees per second
  Vec3 _Axis{0, 1, 0};          // world space
  Quat m_InitialiRotation;      // world rotation at creation
  Vec3 m_WorldAxis{0, 0, 0};    // _Axis in the object's own frame

  void GoBackToInitialState();
  // The coin's spun world rotation.
  Quat rotation() const { return m_Rotation; }

  void Awake() override;
  void Update() override;

  // The rotation by angle degrees about a unit axis.
  static Quat AngleAxis(float degrees, Vec3 axis);

 private:
  void ApplyWidth();
  Vec3 m_BaseScale{1, 1, 1};
  Quat m_Rotation;
};

}  // namespace juggle
