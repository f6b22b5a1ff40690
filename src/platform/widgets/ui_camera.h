#pragma once
// The UI camera's input side, on the object of the camera with role Ui: each frame it sends the pointer's
// and the touches' presses, drags and releases to the top-most control under them (see ui_interactive.h).
// A release over the pressed control is a click. Static helpers convert between screen pixels (top-left
// origin) and world units and find what lies under a point.
#include <array>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/input/input.h"

namespace juggle {

class UIInteractive;
class UIWidget;

class UICamera : public Behaviour {
 public:
  bool useMouse = true;
  bool useTouch = true;

  static Vec3 ScreenToWorld(Vec2 screenPx, float z = 0);
  static Vec2 WorldToScreen(Vec3 world);
  // The top-most enabled control under the point (nullptr if none).
  static UIInteractive* InteractiveAt(Vec2 screenPx);
  // The top-most widget drawn in the last frame under the point (nullptr if none).
  static UIWidget* WidgetAt(Vec2 screenPx);
  // The object of the control under the pointer (nullptr if none).
  static GameObject* hoveredObject();

  void Update() override;
  void OnDisable() override;

 private:
  struct Press {
    bool active = false;
    int id = 0;  // finger id (touches)
    Ref<UIInteractive> target;
    Vec2 last;
  };
  void Down(Press& p, Vec2 at);
  void Drag(Press& p, Vec2 at);
  void Up(Press& p, Vec2 at, bool canceled);

  Press m_Mouse;
  std::array<Press, Input::kMaxTouches> m_Touches{};
};

}  // namespace juggle
