#pragma once
// What the screen shows, written to a text file for tools that drive the game from outside (--ui-state
// FILE): the real-window click-through sends real X events at the buttons this file places. One line each:
//
//   frame N
//   scene NAME                      every loaded scene
//   button NAME X Y W H | LABEL     a visible, pressable button: centre and size in window pixels
//   text TEXT                       a visible label (line breaks as spaces)
//
// The file is replaced whole (written beside it, then renamed) when its content changes, at most ten times
// a second of real time, so a reader never sees half of it.
#include <chrono>
#include <string>

namespace juggle {

class UiStateFile {
 public:
  explicit UiStateFile(std::string path) : m_Path(std::move(path)) {}

  // The current content (without the frame line).
  static std::string Describe();

  void AfterFrame();

 private:
  std::string m_Path;
  std::string m_Last;
  std::chrono::steady_clock::time_point m_NextWrite{};
};

}  // namespace juggle
