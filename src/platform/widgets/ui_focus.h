#pragma once
// Keyboard use of a screen's controls: Tab or an arrow key moves a visible focus between the buttons and
// sliders a press could reach (interactable, focusable, on an active object and not covered by another
// control at their centre), Enter or Space clicks the focused button, and Escape runs onBack. On a focused
// slider the arrows along its track (Left/Right for a horizontal one) move it one step, Home and End to its
// ends, as a drag would; the other two arrows move the focus on.
//
// Tab goes to the next control in reading order (top to bottom, then left to right), wrapping around; an
// arrow goes to the nearest control within 45 degrees of its direction, or does nothing when there is none.
// The first key press focuses the control marked focusFirst, else the first in reading order; so does a panel
// that opens over the focused control while the keyboard is in use (Escape counts as keyboard use). The focus
// is drawn as a frame around the control, on top of everything, while the keyboard is in use; a mouse or
// touch press hides it until the next key.
//
// Put one on the UI root of each screen. While one is enabled, Escape no longer quits the program (the
// screen decides what back means). Main thread only.
#include <array>
#include <functional>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class UIInteractive;
class UISprite;

class UIFocus : public Behaviour {
 public:
  enum class Move { Next, Previous, Left, Right, Up, Down };

  Color frameColor{1, 0.84f, 0.2f, 1};
  float frameWidth = 8;     // local units of this object
  float framePadding = 10;  // around the button's rectangle
  int frameSortingOrder = 1000;
  std::function<void()> onBack;

  // The controls the focus can go to now, in reading order.
  static std::vector<UIInteractive*> Candidates();

  UIInteractive* focused() const { return m_Focused.get(); }
  bool frameShown() const { return m_Shown; }
  void Focus(UIInteractive* control);
  // Moves the focus (the first candidate when nothing is focused); false when it could not move.
  bool MoveFocus(Move move);
  // Clicks the focused button; false when no button is focused.
  bool Press();
  // Moves the focused slider by whole steps along its track (or to an end: steps beyond +-1000); false when
  // no slider is focused.
  bool StepSlider(int steps);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void OnBackPressed();
  void PlaceFrame();

  // An arrow key on the focused slider: true when it moved the slider (the focus then stays).
  bool SliderKey(Move move);

  Ref<UIInteractive> m_Focused;
  std::array<Ref<UISprite>, 4> m_Edges;
  bool m_Shown = false;
  bool m_BackPending = false;
  bool m_Listening = false;
};

}  // namespace juggle
