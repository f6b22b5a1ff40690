#pragma once
// What the screen shows, written to a text file for tools that drive the game from outside (--ui-state
// FILE): the real-window click-through sends real X events at the buttons this file places. One line each:
//
//   frame N
//   scene NAME                      every loaded scene
//   button NAME X Y W H | LABEL     a visible, pressable button: centre and size in window pixels
//   slider NAME X Y W H VALUE | LABEL  a visible slider a press can reach: its track's centre and size,
//                                   its value from 0 to 1 and the caption shown with it
//   text TEXT                       a visible label (line breaks as spaces)
//
// The file is replaced whole (written beside it, then renamed) when its content changes, at most ten times
// a second of real time, and once more at the end of the run (AfterFrame(true)), so that a fast headless run
// leaves its last frame; a reader never sees half of it.
#include <chrono>
#include <string>

namespace juggle {

class UiStateFile {
 public:
  explicit UiStateFile(std::string path) : m_Path(std::move(path)) {}

  // The current content (without the frame line).
  static std::string Describe();

  // Writes the file when it changed; `last`: the run ends, write now whatever the time.
  void AfterFrame(bool last = false);

 private:
  std::string m_Path;
  std::string m_Last;
  std::chrono::steady_clock::time_point m_NextWrite{};
};

}  // namespace juggle
