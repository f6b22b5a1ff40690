/*
 * Turns key presses into focus changes, clicks and slider steps, and draws a four-sided frame
 * around the focused control. Update reads the input and changes m_Focused and m_Shown; LateUpdate
 * then places the frame from those two. The list of candidates is rebuilt whenever it is needed,
 * so panels opening or closing need no notification. Reachable decides throughout whether a
 * control may be focused, pressed, stepped or framed.
 */
#include "platform/widgets/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/input/input.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_camera.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_interactive.h"
#include "platform/widgets/ui_slider.h"
#include "platform/widgets/ui_sprite.h"
#include "platform/widgets/ui_widget.h"

namespace juggle {
namespace {

// A control without a hit widget gets an empty rectangle, which Reachable rejects.
Rect ControlRect(const UIInteractive& c) {
  const UIWidget* w = c.HitWidget();
  return w ? w->ScreenRect() : Rect{};
}

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Cheap tests come first, the hit test last. That one asks which control is top-most at the centre
// point, so a control covered there by another is refused even though it is enabled itself.
bool Reachable(UIInteractive& c) {
  if (c.IsDestroying() || !c.isActiveAndEnabled() || !c.focusable) return false;
  if (const auto* b = dynamic_cast<const UIButton*>(&c); b && !b->interactable()) return false;
  if (!dynamic_cast<const UIButton*>(&c) && !dynamic_cast<const UISlider*>(&c)) return false;
  const Rect r = ControlRect(c);
  if (r.width <= 0 || r.height <= 0) return false;
  return UICamera::InteractiveAt(Centre(r)) == &c;
}

// Where the focus goes first: the control marked focusFirst, else the first in reading order.
UIInteractive* FirstOf(const std::vector<UIInteractive*>& all) {
  // The list arrives in reading order, so if several controls are marked the earliest wins.
  for (UIInteractive* c : all)
    if (c->focusFirst) return c;
  return all.empty() ? nullptr : all.front();
}

}  // namespace

std::vector<UIInteractive*> UIFocus::Candidates() {
  std::vector<UIInteractive*> out;
  for (UIInteractive* c : UIInteractive::All())
    if (Reachable(*c)) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](UIInteractive* a, UIInteractive* b) {
    const Vec2 ca = Centre(ControlRect(*a)), cb = Centre(ControlRect(*b));
    // Controls whose centres lie within a few pixels of the same height form one row.
    if (std::fabs(ca.y - cb.y) > 8) return ca.y < cb.y;
    return ca.x < cb.x;
  });
  return out;
}

void UIFocus::Awake() {
  // The edges are children of this object, which is why PlaceFrame works in its local space. They
  // start inactive and stay so until there is a focus to show.
  for (std::size_t i = 0; i < m_Edges.size(); ++i) {
    UISprite& edge = CreateSprite(&transform(), "FocusEdge", {}, {1, 1}, {}, frameColor);
    edge.sortingOrder = frameSortingOrder;
    edge.gameObject().SetActive(false);
    m_Edges[i] = &edge;
  }
}

void UIFocus::OnEnable() {
  // m_Listening pairs each AddListener with one RemoveListener, however often the two hooks run.
  if (!m_Listening) Input::backPressed().AddListener(this, &UIFocus::OnBackPressed);
  m_Listening = true;
}

// m_Focused is kept, so keyboard use after enabling again resumes from the same control if it is
// still reachable.
void UIFocus::OnDisable() {
  if (m_Listening) Input::backPressed().RemoveListener(this, &UIFocus::OnBackPressed);
  m_Listening = false;
  m_Shown = false;
  for (auto& e : m_Edges)
    if (UISprite* s = e.get()) s->gameObject().SetActive(false);
}

// Only notes the press; onBack runs from the next Update, at a fixed point before the other keys
// are read. Several presses before then run it once.
void UIFocus::OnBackPressed() { m_BackPending = true; }

void UIFocus::Focus(UIInteractive* control) {
  m_Focused = control;
  m_Shown = control != nullptr;
}

bool UIFocus::MoveFocus(Move move) {
  const std::vector<UIInteractive*> all = Candidates();
  if (all.empty()) {
    Focus(nullptr);
    return false;
  }
  UIInteractive* current = m_Focused.get();
  const auto at = std::find(all.begin(), all.end(), current);
  // No focus, or a focus that is no longer reachable, is not in the list: whatever the direction,
  // the move then goes to the first control.
  if (at == all.end()) {
    Focus(FirstOf(all));
    return true;
  }
  const std::size_t index = static_cast<std::size_t>(at - all.begin());
  if (move == Move::Next || move == Move::Previous) {
    const std::size_t n = all.size();
    // The index is unsigned, so n is added before subtracting: from index 0 of 3, Previous gives
    // (0 + 3 - 1) % 3 = 2.
    Focus(all[move == Move::Next ? (index + 1) % n : (index + n - 1) % n]);
    return true;
  }
  // The nearest control in the arrow's direction, favouring those straight ahead.
  const Vec2 from = Centre(ControlRect(*current));
  UIInteractive* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (UIInteractive* c : all) {
    if (c == current) continue;
    const Vec2 to = Centre(ControlRect(*c));
    const float dx = to.x - from.x, dy = to.y - from.y;  // screen pixels, y down
    // Distance along the arrow and offset across it; ahead is negative for controls behind.
    float ahead = 0, side = 0;
    switch (move) {
      case Move::Left:
        ahead = -dx, side = dy;
        break;
      case Move::Right:
        ahead = dx, side = dy;
        break;
      case Move::Up:
        ahead = -dy, side = dx;
        break;
      default:
        ahead = dy, side = dx;
        break;
    }
    if (ahead <= 1 || std::fabs(side) > ahead) continue;  // within 45 degrees of the arrow
    // Sideways offset counts double. For Right, a control at dx 100, dy 40 scores 180 and loses to
    // one at dx 150, dy 0, which scores 150.
    const float score = ahead + 2 * std::fabs(side);
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  // Nothing lies that way: the focus stays, but the key still brings its frame back.
  if (!best) {
    m_Shown = true;
    return false;
  }
  Focus(best);
  return true;
}

bool UIFocus::Press() {
  auto* b = dynamic_cast<UIButton*>(m_Focused.get());
  if (!b || !Reachable(*b)) return false;
  m_Shown = true;
  b->Click();
  return true;
}

bool UIFocus::StepSlider(int steps) {
  auto* slider = dynamic_cast<UISlider*>(m_Focused.get());
  if (!slider || !Reachable(*slider)) return false;
  m_Shown = true;
  // Home and End arrive here as -1000 and 1000 and set the value directly to 0 or 1.
  if (steps >= 1000)
    slider->SetValue(1);
  else if (steps <= -1000)
    slider->SetValue(0);
  else
    slider->Step(steps);
  return true;
}

// False hands the arrow back to Update, which moves the focus instead. At the end of the track the
// step still counts as handled, so the focus does not jump off the slider.
bool UIFocus::SliderKey(Move move) {
  const auto* slider = dynamic_cast<const UISlider*>(m_Focused.get());
  if (!slider) return false;
  const bool horizontal = slider->direction == UISlider::Direction::Horizontal;
  switch (move) {
    case Move::Left:
      return horizontal && StepSlider(-1);
    case Move::Right:
      return horizontal && StepSlider(1);
    case Move::Down:
      return !horizontal && StepSlider(-1);
    case Move::Up:
      return !horizontal && StepSlider(1);
    default:
      return false;
  }
}

void UIFocus::Update() {
  if (m_BackPending) {
    // Cleared before the callback, so a press is handled once.
    m_BackPending = false;
    if (onBack) onBack();
    m_Shown = true;  // Escape is keyboard use: a panel it opened gets the focus below
  }
  // Comes after the Escape handling, so a pointer press in the same frame hides the frame.
  if (Input::GetMouseButtonDown(0) || Input::touchCount() > 0) m_Shown = false;
  // A panel opened (or closed) over the focused control while the keyboard is in use: the focus moves to the
  // panel's first control rather than staying on one a press cannot reach.
  if (m_Shown) {
    UIInteractive* c = m_Focused.get();
    if (!c || !Reachable(*c)) {
      const std::vector<UIInteractive*> all = Candidates();
      // Assigned directly rather than through Focus, which would clear m_Shown on null. With
      // nothing reachable the search thus repeats each frame until a control appears.
      m_Focused = FirstOf(all);
    }
  }
  if (Input::GetKeyDown(KeyCode::Tab)) MoveFocus(Move::Next);
  constexpr std::pair<KeyCode, Move> arrows[] = {{KeyCode::Left, Move::Left},
                                                 {KeyCode::Right, Move::Right},
                                                 {KeyCode::Up, Move::Up},
                                                 {KeyCode::Down, Move::Down}};
  for (const auto& [key, move] : arrows)
    if (Input::GetKeyDown(key) && !SliderKey(move)) MoveFocus(move);
  if (Input::GetKeyDown(KeyCode::Home)) StepSlider(-1000);
  if (Input::GetKeyDown(KeyCode::End)) StepSlider(1000);
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space)) {
    UIInteractive* c = m_Focused.get();
    // With no reachable focus, Enter or Space only picks the first control; it takes a second
    // press to click it.
    if (!c || !Reachable(*c)) {
      MoveFocus(Move::Next);
    } else {
      Press();
    }
  }
}

void UIFocus::LateUpdate() { PlaceFrame(); }

void UIFocus::PlaceFrame() {
  UIInteractive* b = m_Focused.get();
  const bool show = m_Shown && b && Reachable(*b);
  if (!show) {
    for (auto& e : m_Edges)
      if (UISprite* s = e.get(); s && s->gameObject().activeSelf()) s->gameObject().SetActive(false);
    return;
  }
  const Rect r = ControlRect(*b);
  const Vec2 a = ScreenToLocal(transform(), {r.x, r.y});
  const Vec2 c = ScreenToLocal(transform(), {r.x + r.width, r.y + r.height});
  // Screen y runs down, so the converted corners may swap order; min and max sort them before the
  // padding is added.
  const float left = std::min(a.x, c.x) - framePadding, right = std::max(a.x, c.x) + framePadding;
  const float bottom = std::min(a.y, c.y) - framePadding, top = std::max(a.y, c.y) + framePadding;
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  const float w = right - left, h = top - bottom;
  const Vec3 pos[4] = {{left, cy, 0}, {right, cy, 0}, {cx, top, 0}, {cx, bottom, 0}};
  // Each strip is centred on its side and lengthened by frameWidth so the corners close. With w
  // 200, h 100 and frameWidth 8, the sides are 8 by 108 and the top and bottom 208 by 8.
  const Vec2 size[4] = {{frameWidth, h + frameWidth},
                        {frameWidth, h + frameWidth},
                        {w + frameWidth, frameWidth},
                        {w + frameWidth, frameWidth}};
  for (std::size_t i = 0; i < 4; ++i) {
    UISprite* s = m_Edges[i].get();
    if (!s) continue;
    s->transform().SetLocalPosition(pos[i]);
    s->size = size[i];
    s->color = frameColor;
    if (!s->gameObject().activeSelf()) s->gameObject().SetActive(true);
  }
}

}  // namespace juggle
