/*
 * Turns a text of one-step lines into a checked list of steps, then plays the list against the
 * running game with injected keys, pointer moves and focus changes. Load reads and limits the file
 * and hands its text to Parse, which refuses the whole script at the first bad line. AfterFrame
 * then runs between frames: it finds controls and texts by name, acts or checks, and moves on
 * through Next or ends the run through Fail. The step index, the step's start time, its phase and
 * the last pointer position carry a step across frames, so a press and its release land in
 * different frames.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/input/input.h"
#include "platform/input/key_code.h"
#include "platform/render/render_system.h"
#include "platform/storage/safe_file.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_camera.h"
#include "platform/widgets/ui_interactive.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_slider.h"

namespace juggle {
namespace {

// The carriage return is in the set because the lines are split at the newline alone, so a file
// with CRLF endings would otherwise keep it in the argument. Text of blanks alone gives an empty
// string.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The text with its line breaks as spaces.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

// An object already marked for destruction counts as gone, even while it is still in the lists.
bool Visible(const GameObject& o) { return !o.IsDestroying() && o.activeInHierarchy(); }

// A button without a hit widget gives the point (0, 0).
Vec2 Centre(const UIButton& b) {
  const UIWidget* w = b.HitWidget();
  const Rect r = w ? w->ScreenRect() : Rect{};
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Whether a press at the button's centre reaches it (it is not under an open panel).
bool Reachable(UIButton& b) { return UICamera::InteractiveAt(Centre(b)) == &b; }

// The button of that object name or label text; one that a press can reach comes first.
UIButton* FindButton(const std::string& name) {
  // A covered match is kept as a fallback, so the caller can report "under another control"
  // instead of "not found".
  UIButton* first = nullptr;
  for (UIInteractive* c : UIInteractive::All()) {
    auto* b = dynamic_cast<UIButton*>(c);
    if (!b || !Visible(b->gameObject()) || !b->isActiveAndEnabled()) continue;
    const UILabel* l = b->label();
    // A script line cannot hold a line break, so a two-line label is also compared with its breaks
    // as spaces: "Play" over "again" answers to "Play again".
    const bool named =
        b->gameObject().name() == name || (l && (l->GetText() == name || OneLine(l->GetText()) == name));
    if (!named) continue;
    if (Reachable(*b)) return b;
    if (!first) first = b;
  }
  return first;
}

// The track of a slider in screen pixels.
Rect TrackRect(const UISlider& s) {
  const UIWidget* w = s.HitWidget();
  return w ? w->ScreenRect() : Rect{};
}

// A track without size, or a slider without a hit widget, counts as out of reach. This also keeps
// the later press from landing on a meaningless point.
bool Reachable(UISlider& s) {
  const Rect r = TrackRect(s);
  return r.width > 0 && r.height > 0 &&
         UICamera::InteractiveAt({r.x + r.width / 2, r.y + r.height / 2}) == &s;
}

// Where on the track a press sets the value (a horizontal track grows to the right, a vertical one up).
Vec2 TrackPoint(const UISlider& s, float value) {
  // A horizontal track at x 100, 200 wide, puts 0.25 at x 150. A vertical one at y 50, 200 high,
  // puts it at y 200, because y is counted from the top.
  const Rect r = TrackRect(s);
  if (s.direction == UISlider::Direction::Horizontal) return {r.x + value * r.width, r.y + r.height / 2};
  return {r.x + r.width / 2, r.y + (1 - value) * r.height};
}

// The slider of that object name or caption text; one that a press can reach comes first.
UISlider* FindSlider(const std::string& name) {
  UISlider* first = nullptr;
  for (UIInteractive* c : UIInteractive::All()) {
    auto* s = dynamic_cast<UISlider*>(c);
    if (!s || !Visible(s->gameObject()) || !s->isActiveAndEnabled()) continue;
    const UILabel* l = s->caption.get();
    const bool named =
        s->gameObject().name() == name || (l && (l->GetText() == name || OneLine(l->GetText()) == name));
    if (!named) continue;
    if (Reachable(*s)) return s;
    if (!first) first = s;
  }
  return first;
}

std::string VisibleSliders() {
  std::string out;
  for (UIInteractive* c : UIInteractive::All()) {
    auto* s = dynamic_cast<UISlider*>(c);
    if (!s || !Visible(s->gameObject())) continue;
    if (!out.empty()) out += ", ";
    out += s->gameObject().name();
    if (const UILabel* l = s->caption.get(); l && !l->GetText().empty())
      out += " (" + OneLine(l->GetText()) + ")";
  }
  return out.empty() ? "no sliders" : out;
}

// Used for the failure message. Buttons that are not focusable are left out here, although
// FindButton still accepts them by name.
std::string VisibleButtons() {
  std::string out;
  for (UIInteractive* c : UIInteractive::All()) {
    auto* b = dynamic_cast<UIButton*>(c);
    if (!b || !Visible(b->gameObject()) || !b->focusable) continue;
    if (!out.empty()) out += ", ";
    out += b->gameObject().name();
    if (UILabel* l = b->label(); l && !l->GetText().empty()) out += " (" + OneLine(l->GetText()) + ")";
  }
  return out.empty() ? "no buttons" : out;
}

// Texts in the order of the engine's objects, empty without an engine. The pointers belong to the
// objects' components, so use them before the next frame and do not keep them.
std::vector<UILabel*> VisibleLabels() {
  std::vector<UILabel*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  for (const auto& o : e->Objects()) {
    if (!Visible(*o)) continue;
    for (const auto& c : o->components())
      if (auto* l = dynamic_cast<UILabel*>(c.get());
          l && l->enabled() && !l->GetText().empty() && l->alpha > 0)
        out.push_back(l);
  }
  return out;
}

// The text with every control byte (and DEL) written as \xNN, so a binary line cannot drive the terminal.
std::string EscapeControlBytes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below; the cast
    // keeps UTF-8 text unescaped.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      // The high half of the byte comes first: 0x1B becomes \x1b.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string LoadedScenes() {
  std::string out;
  for (int i = 0; i < SceneManager::sceneCount(); ++i) {
    if (Scene* s = SceneManager::GetSceneAt(i)) {
      if (!out.empty()) out += ", ";
      out += s->name();
    }
  }
  return out.empty() ? "no scene" : out;
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  // Read as the replays are: a regular file only (a pipe, a device or a folder is refused without waiting),
  // at most kMaxBytes and kMaxLines; whatever of it reaches a message has its control bytes escaped.
  std::string text;
  if (!ReadRegularFile(path, kMaxBytes, text, error)) {
    error = EscapeControlBytes("cannot read the input script: " + error);
    return std::nullopt;
  }
  // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2, an empty text
  // gives 0.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                     (!text.empty() && text.back() != '\n' ? 1 : 0);
  if (lines > kMaxLines) {
    error = EscapeControlBytes(Format("{0}: {1} lines, more than the {2} an input script may hold; split it",
                                      path, lines, kMaxLines));
    return std::nullopt;
  }
  std::optional<InputScript> script = Parse(text, path, error);
  // Parse quotes the script's own words in its messages and leaves them raw, so they are escaped
  // here.
  if (!script) error = EscapeControlBytes(error);
  return script;
}

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& name,
                                              std::string& error) {
  InputScript script;
  script.m_Name = name;
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // file.
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find_first_of(" \t");
    // Without a blank, space is npos and the whole line is the word. Blanks inside the argument
    // stay: "click Play again" gives "click" and "Play again".
    const std::string word = line.substr(0, space);
    const std::string arg = space == std::string::npos ? std::string() : Trim(line.substr(space));
    ScriptStep step;
    step.line = number;
    step.argument = arg;
    auto bad = [&](const std::string& why) {
      error = name + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    if (word == "click") {
      step.kind = ScriptStep::Kind::Click;
    } else if (word == "key") {
      step.kind = ScriptStep::Kind::Key;
      // An unknown name is refused here, before any step has run, so AfterFrame uses the lookup
      // without checking it again.
      if (KeyFromName(arg) == KeyCode::None)
        return bad("unknown key '" + arg + "' (for example: escape, return, tab)");
    } else if (word == "wait") {
      step.kind = ScriptStep::Kind::Wait;
      char* end = nullptr;
      step.seconds = std::strtod(arg.c_str(), &end);
      // The end check refuses trailing text such as "2s". The negated comparison also catches NaN,
      // which strtod accepts and which would pass a plain "less than 0" test.
      if (arg.empty() || !end || *end != '\0' || !(step.seconds >= 0) || step.seconds > 3600)
        return bad("wait needs a number of seconds from 0 to 3600, got '" + arg + "'");
    } else if (word == "set-slider") {
      // NAME VALUE: the name may hold spaces (a caption), the value is the last word.
      step.kind = ScriptStep::Kind::SetSlider;
      // "Music volume 0.5" splits at its last blank into the name "Music volume" and the value
      // 0.5. A single word leaves the value empty and is refused.
      const std::size_t last = arg.find_last_of(" \t");
      const std::string value = last == std::string::npos ? std::string() : arg.substr(last + 1);
      char* end = nullptr;
      step.seconds = std::strtod(value.c_str(), &end);
      if (value.empty() || !end || *end != '\0' || !(step.seconds >= 0 && step.seconds <= 1))
        return bad("set-slider needs a slider's name and a value from 0 to 1, got '" + arg + "'");
      step.argument = Trim(arg.substr(0, last));
    } else if (word == "expect-scene") {
      step.kind = ScriptStep::Kind::ExpectScene;
    } else if (word == "expect-text") {
      step.kind = ScriptStep::Kind::ExpectText;
    } else if (word == "screenshot") {
      step.kind = ScriptStep::Kind::Screenshot;
    } else if (word == "focus") {
      step.kind = ScriptStep::Kind::Focus;
      if (arg != "on" && arg != "off") return bad("focus needs on or off, got '" + arg + "'");
    } else {
      return bad("unknown step '" + word +
                 "' (known: click, key, wait, set-slider, expect-scene, expect-text, screenshot, focus)");
    }
    if (step.kind != ScriptStep::Kind::Wait && arg.empty()) return bad(word + " needs a value");
    script.m_Steps.push_back(std::move(step));
  }
  // A text with no steps is valid; such a script finishes at the first AfterFrame.
  return script;
}

// Ends the script at its first failure: the exit code becomes 1 and the remaining steps are not
// run.
void InputScript::Fail(const ScriptStep& step, const std::string& expected, const std::string& found) {
  m_Failure = EscapeControlBytes(m_Name + ":" + std::to_string(step.line) + ": expected " + expected +
                                 ", found " + found);
  std::fprintf(stderr, "input script: %s\n", m_Failure.c_str());
  m_ExitCode = 1;
  m_Finished = true;
}

// The start time of -1 means "not begun"; AfterFrame fills it in when it first reaches the step.
void InputScript::Next() {
  ++m_Index;
  m_StepStart = -1;
  m_Phase = 0;
}

// Until this turns true, a step whose target is missing returns and looks again after the next
// frame, which gives a scene or panel time to appear.
bool InputScript::Settled(double now) { return now - m_StepStart >= kSettleSeconds; }

// In the switch, a return lets the game run a frame before the script goes on, while a break goes
// straight to the next step.
void InputScript::AfterFrame(RenderSystem* render) {
  if (m_Finished) return;
  // Unscaled time, so waits and settling do not depend on the game's time scale.
  const double now = Time::unscaledTime();
  // Steps that complete at once run back to back within one frame gap; input and waits end the gap.
  for (int guard = 0; guard < 64 && !m_Finished; ++guard) {
    if (m_Index >= m_Steps.size()) {
      m_Finished = true;
      return;
    }
    const ScriptStep& step = m_Steps[m_Index];
    if (m_StepStart < 0) m_StepStart = now;
    switch (step.kind) {
      case ScriptStep::Kind::Wait:
        // The small slack lets a sum of frame times that falls just short of the wait through
        // rounding still count, instead of costing one more frame. A wait of 0 passes at once.
        if (now - m_StepStart + 1e-9 < step.seconds) return;
        Next();
        break;
      case ScriptStep::Kind::Key: {
        const KeyCode key = KeyFromName(step.argument);
        // Press now, release after the next frame, so that one whole frame sees the key held.
        if (m_Phase == 0) {
          Input::InjectKey(key, true);
          m_Phase = 1;
          return;
        }
        Input::InjectKey(key, false);
        Next();
        return;
      }
      case ScriptStep::Kind::Click: {
        // Looked up anew after every frame, since the button found at the press may be gone by the
        // release.
        UIButton* b = FindButton(step.argument);
        if (m_Phase == 0) {
          if (!b || !b->interactable() || !Reachable(*b)) {
            if (!Settled(now)) return;
            Fail(step, "a button \"" + step.argument + "\"" + (b ? " that a press can reach" : ""),
                 !b ? VisibleButtons() : (b->interactable() ? "it under another control" : "it locked"));
            return;
          }
          const Vec2 at = Centre(*b);
          Input::InjectPointerMove(at);
          Input::InjectPointerButton(0, true, at);
          m_Phase = 1;
          // The release goes to this stored point, even when the button has moved or vanished
          // meanwhile.
          m_ClickAt = at;
          return;
        }
        Input::InjectPointerButton(0, false, m_ClickAt);
        Next();
        return;
      }
      case ScriptStep::Kind::SetSlider: {
        // As a player drags it: press on the knob, move to the value's place, release there.
        UISlider* s = FindSlider(step.argument);
        // For this kind of step the seconds field holds the slider's target value.
        const float value = static_cast<float>(step.seconds);
        if (m_Phase == 0) {
          if (!s || !Reachable(*s)) {
            if (!Settled(now)) return;
            Fail(step, "a slider \"" + step.argument + "\"" + (s ? " that a press can reach" : ""),
                 !s ? VisibleSliders() : "it under another control");
            return;
          }
          m_ClickAt = TrackPoint(*s, s->value());
          Input::InjectPointerMove(m_ClickAt);
          Input::InjectPointerButton(0, true, m_ClickAt);
          m_Phase = 1;
          return;
        }
        if (m_Phase == 1) {
          // The track is measured again in case it moved; with the slider gone, the pointer stays
          // where it pressed.
          if (s) m_ClickAt = TrackPoint(*s, value);
          Input::InjectPointerMove(m_ClickAt);
          m_Phase = 2;
          return;
        }
        // Released even when the slider is gone, or the pointer button would stay held for later
        // steps. The value check below is then skipped.
        Input::InjectPointerButton(0, false, m_ClickAt);
        if (s) {
          // A stepped slider snaps to its nearest step; a continuous one lands within a pixel of the value.
          const Rect r = TrackRect(*s);
          const float length = s->direction == UISlider::Direction::Horizontal ? r.width : r.height;
          // On a 300 pixel track this is 0.005. With 5 steps, half a step is 0.5 / 4 = 0.125, and
          // the larger one counts: a target of 0.3 that snaps to 0.25 passes.
          float tolerance = length > 0 ? 1.5f / length : 1.f;
          if (s->numberOfSteps > 1)
            tolerance = std::max(tolerance, 0.5f / static_cast<float>(s->numberOfSteps - 1));
          if (std::fabs(s->value() - value) > tolerance + 1e-4f) {
            char found[64];
            std::snprintf(found, sizeof found, "it at %.3f", static_cast<double>(s->value()));
            Fail(step, "the slider \"" + step.argument + "\" at " + std::to_string(value), found);
            return;
          }
        }
        Next();
        return;
      }
      case ScriptStep::Kind::ExpectScene:
        if (!SceneManager::IsLoaded(step.argument)) {
          if (!Settled(now)) return;
          Fail(step, "scene \"" + step.argument + "\"", LoadedScenes());
          return;
        }
        Next();
        break;
      case ScriptStep::Kind::ExpectText: {
        bool seen = false;
        // One list serves both the search and the failure message, so the message shows exactly
        // the texts that were compared.
        const std::vector<UILabel*> labels = VisibleLabels();
        for (UILabel* l : labels)
          if (l->GetText() == step.argument || OneLine(l->GetText()) == step.argument) seen = true;
        if (!seen) {
          if (!Settled(now)) return;
          std::string found;
          for (UILabel* l : labels) {
            // Tested before a text is added, so the list may run past 300 characters by its last
            // entry.
            if (found.size() > 300) {
              found += ", ...";
              break;
            }
            found += (found.empty() ? "\"" : ", \"") + OneLine(l->GetText()) + "\"";
          }
          Fail(step, "a visible text \"" + step.argument + "\"", found.empty() ? "no text" : found);
          return;
        }
        Next();
        break;
      }
      case ScriptStep::Kind::Focus:
        Input::InjectFocus(step.argument == "on");
        Next();
        // Returning gives the game a frame with the new focus before the next step.
        return;
      case ScriptStep::Kind::Screenshot:
        // Asked for the coming frame, and the return below lets that frame run before later steps
        // change the screen. Without a renderer the step passes and no picture is requested.
        if (render) render->RequestScreenshot(step.argument, Time::frameCount() + 1);
        Next();
        return;
    }
  }
}

}  // namespace juggle
