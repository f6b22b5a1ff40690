#pragma once
// Keys the game and the engine react to, independent of the window system. Names are lower case:
// "escape", "f11", "space", "return", "a", "0", "left".
#include <string_view>

namespace juggle {

enum class KeyCode : int {
  None = 0,
  Escape,
  Return,
  Space,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Home,
  End,
  Count
};

// "escape", "f12", "a", ...; "" for None or an unknown value.
std::string_view KeyName(KeyCode key);
// The key of that name (letter case ignored); None when unknown.
KeyCode KeyFromName(std::string_view name);

}  // namespace juggle
