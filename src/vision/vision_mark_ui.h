#pragma once
// A foot mark: the on-screen foot that the vision controller moves to each tracked detection. Its object
// (tagged "Detection") carries the foot's collider and its foot (a FootGlow), so balls bounce where the mark
// stands, and the ball reads the mark's velocity on contact.
//
// Set places the mark in UI units (the detection rectangle's centre, relative to the screen centre, y up,
// times _v2Ratio, at z 2000) and sizes it to the rectangle through the UI camera: local scale
// (l x 0.01, m x 0.01, mean of both), l and m being the rectangle's width and height in the parent's units,
// rounded to whole numbers (halves to even).
//
// The foot's velocity arrives in screen pixels per second and is kept in world units per second, capped at
// _maxSpeed, so that a kick does not depend on the window's size, and followed over
// _velocitySmoothingSeconds, so that a kick does not pass on the noise of single results. The mark's body
// moves at that velocity and closes what is left of the distance by moving its place over _catchUpSeconds, so
// a ball touching it sees the foot's own smooth velocity: neither the size of each frame's move nor the
// tracker's lag behind a foot that starts to move (which is longer at fewer results a second) adds to a kick.
//
// A box whose place, size or speed is not a number, or whose size is not above 0, is refused: the mark keeps
// its last good place, size and velocity, and the first refusal is logged as a warning.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/widgets/ui_label.h"
#include "vision/foot_glow.h"
#include "vision/vision_data.h"

namespace juggle {

class Rigidbody2D;

class VisionMarkUI : public Behaviour {
 public:
  static constexpr float MARK_Z = 2000.f;
  // Where a mark waits, far outside the view, until the vision controller shows it.
  static constexpr Vec3 PARKED_POSITION{10000, 1000, 0};

  // Shows the data's name; may be absent.
  Ref<UILabel> _lbName;
  // The mark's foot, whose glow the controller switches.
  Ref<FootGlow> footScript;
  // The last data the mark was placed at (its rect is turned into centre coordinates by Set).
  VisionData _data;
  // UI units per screen pixel in x and y, taken from the screen mapping at every placing (it follows a
  // resized window).
  Vec2 _v2Ratio{1, 1};
  // The foot's velocity in world units per second (y up), and its cap.
  Vec2 _worldVelocity;
  float _maxSpeed = 6.f;
  // How quickly the mark's body closes a gap to the mark, in seconds.
  float _catchUpSeconds = 0.03f;
  // Over how long (seconds, real time) the kept velocity follows the tracked one: a tracker's velocity
  // between two results carries their noise, which a kick would pass on to the ball. 0: at once.
  float _velocitySmoothingSeconds = 0.f;

  // Places and sizes the mark; does nothing without data or with a box that is not one.
  void Set(const VisionData* data);
  void Set(const VisionData& data) { Set(&data); }
  // The foot's velocity in world units per second, y pointing up.
  Vec2 GetVelocity() const { return _worldVelocity; }

  void OnEnable() override;

 private:
  void MapToScreen();
  // The mark's body, kept once found (looked up again while there is none, or once it is destroyed).
  Rigidbody2D* Body();
  Ref<Rigidbody2D> m_Body;
  // Logs the first box refused.
  void Refuse(const VisionData& data);
  bool m_WarnedBadData = false;
  // Keeps the capped velocity, followed over _velocitySmoothingSeconds, and hands it to the mark's body.
  void SetVelocity(Vec2 worldVelocity);

  bool m_HasSmoothed = false;
  double m_SmoothedAt = 0;
  Vec2 m_SmoothedFrom{};
  float m_SmoothedStep = 0;
};

}  // namespace juggle
