#pragma once
// The input of one frame: pointer (mouse) buttons and position, touches, keys and the window focus.
//
// Events arrive through the Inject functions: the render system's window-event pump feeds them, and tests and
// the simulated player call them directly. They are queued and take effect at the start of the next engine
// frame (BeginFrame), so a press injected between two frames is seen as "down" for exactly one frame.
//
// Positions are screen pixels: origin at the top-left corner, y down. pointerDevicePosition() gives the same
// point in device pixels (origin bottom left, y up), the convention of the cameras' screen points.
//
// Main thread only.
#include <cstdint>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/input/key_code.h"

namespace juggle {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels
  Vec2 deltaPosition;  // movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle
  static constexpr int kMaxTouches = 10;

  // Pointer (mouse). Held while the button is down; Down/Up only in the frame it changed.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 pointerPosition();
  static Vec2 pointerDevicePosition();
  static Vec2 pointerDelta();

  // Touches of this frame; an ended touch is reported once with phase Ended, then dropped.
  static int touchCount();
  static Touch GetTouch(int index);

  // Keys, by code or by name ("escape", "f11", "space", "a").
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);

  // Raised when Escape (the back key) goes down. The app decides what back does.
  static Event<>& backPressed();

  // Feeding. The events are applied, in order, by the next BeginFrame.
  static void InjectPointerMove(Vec2 screenPx);
  static void InjectPointerButton(int button, bool down, Vec2 screenPx);
  static void InjectTouch(int fingerId, TouchPhase phase, Vec2 screenPx);
  static void InjectKey(KeyCode key, bool down);
  // Window focus: applied by BeginFrame with a log line, Application::SetFocused and the behaviours'
  // OnApplicationFocus hooks.
  static void InjectFocus(bool focused);

  // Starts a frame: clears the one-frame states, then applies the queued events. Call it once per frame (the
  // render system or InputSystem does).
  static void BeginFrame();
  // Forgets every state and queued event (a new engine, a test).
  static void Reset();
};

// Drives Input::BeginFrame for an engine without a render system (tests, tools). The render system does the
// same after it pumped the window events; do not add both.
class InputSystem : public EngineSystem {
 public:
  void BeginFrame() override { Input::BeginFrame(); }
};

}  // namespace juggle
