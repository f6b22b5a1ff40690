#pragma once
// The screen size in pixels (the window, or the offscreen target of a headless run) and its safe area.
#include "platform/engine/math.h"

namespace juggle {

class Screen {
 public:
  static int width();
  static int height();
  static Rect safeArea();  // device pixels (origin bottom left); the whole screen unless a notch is simulated
  static void SetSize(int width, int height);
  static void SetSafeArea(Rect area);
  static float dpi();
};

}  // namespace juggle
