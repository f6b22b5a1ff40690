#pragma once
// Scripted input for tests and demos (--input-script FILE): one step per line, run in order between frames.
//
//   click NAME          press and release the left button at the centre of the button whose object name or
//                       label text is NAME (screen pixels, through the same input path as the mouse)
//   key NAME            press and release a key ("escape", "return", "tab", "left", "home", "f12", ...)
//   set-slider NAME V   drag the slider whose object name or caption is NAME to the value V (0 to 1): press
//                       on its knob, move to V's place on the track, release (the mouse's input path)
//   wait SECONDS        let that much game time pass (the unscaled frame clock, so a pause does not stop it)
//   expect-scene NAME   a loaded scene of that name
//   expect-text TEXT    a visible label with that text (lines of a label joined by spaces also match)
//   screenshot FILE     write the next frame to a PNG
//   focus off|on        the window loses or gets back the focus (as the window system reports it)
//
// Blank lines and lines starting with '#' are skipped. click, set-slider, expect-scene and expect-text wait
// up to kSettleSeconds for what they look for (a scene load completes a frame later, a button appears after
// its animation); a step that still fails stops the run with exit status 1 and a line saying what was
// expected and what was found.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace juggle {

class RenderSystem;

struct ScriptStep {
  enum class Kind { Click, Key, Wait, SetSlider, ExpectScene, ExpectText, Screenshot, Focus };
  Kind kind = Kind::Wait;
  std::string argument;
  double seconds = 0;  // a wait's seconds; set-slider's value
  int line = 0;
};

class InputScript {
 public:
  static constexpr double kSettleSeconds = 3.0;

  // The largest script read: 1 MiB and 20000 lines.
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
  static constexpr std::size_t kMaxLines = 20000;
  // Reads the steps from a regular file of at most kMaxBytes and kMaxLines; nullopt with error set (one line,
  // control bytes escaped: "FILE:LINE: ...") when it cannot be read or a line is not a step.
  static std::optional<InputScript> Load(const std::string& path, std::string& error);
  static std::optional<InputScript> Parse(const std::string& text, const std::string& name,
                                          std::string& error);

  // Runs after each frame: acts on the current step and moves on when it is done.
  void AfterFrame(RenderSystem* render);
  // Every step ran and the frame after the last one was drawn (or a step failed).
  bool finished() const { return m_Finished; }
  // Every step has been started (the game may quit on the last one).
  bool reachedEnd() const { return m_Finished || m_Index >= m_Steps.size(); }
  // 0 when every step passed, 1 after a failed one.
  int exitCode() const { return m_ExitCode; }
  const std::string& failure() const { return m_Failure; }
  const std::vector<ScriptStep>& steps() const { return m_Steps; }

 private:
  void Fail(const ScriptStep& step, const std::string& expected, const std::string& found);
  void Next();
  bool Settled(double now);

  std::string m_Name;
  std::vector<ScriptStep> m_Steps;
  std::size_t m_Index = 0;
  bool m_Finished = false;
  int m_ExitCode = 0;
  std::string m_Failure;
  // The current step's progress.
  double m_StepStart = -1;
  int m_Phase = 0;
  Vec2 m_ClickAt;
};

}  // namespace juggle
