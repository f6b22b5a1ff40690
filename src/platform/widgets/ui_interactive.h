#pragma once
// Base of the widgets that take pointer and touch input (buttons, sliders). The UI camera (ui_camera.h)
// finds the top-most one under a press and sends it the press, the drags and the release.
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace juggle {

class UIWidget;

class UIInteractive : public Behaviour {
 public:
  // Whether the keyboard focus may rest on it (a full-screen curtain that only blocks presses sets false).
  bool focusable = true;
  // The control the keyboard focus goes to first on its screen or panel (the safe answer of a question).
  bool focusFirst = false;

  // Whether a screen point (pixels, top-left origin) hits this control.
  virtual bool HitTest(Vec2 screenPx) const = 0;
  // The widget whose draw order ranks this control among others under the same point (nullptr: lowest).
  virtual const UIWidget* HitWidget() const = 0;

  virtual void OnPointerDown(Vec2 /*screenPx*/) {}
  virtual void OnPointerDrag(Vec2 /*screenPx*/) {}
  // over: whether the release happened over this control (a click).
  virtual void OnPointerUp(Vec2 /*screenPx*/, bool /*over*/) {}

  // Enabled controls of active objects, in the order they were enabled.
  static const std::vector<UIInteractive*>& All();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace juggle
