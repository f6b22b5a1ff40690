/*
 * Moves a keyboard focus among the enabled buttons and marks it with four bar sprites. Update
 * reads the keys, changes m_Focused through MoveFocus or clicks through Press, and LateUpdate then
 * fits the frame to wherever the button stands after that. The candidates are collected afresh on
 * each move, so nothing here has to track buttons that appear, vanish or get covered. m_Focused
 * holds the button and m_Shown whether its frame is wanted; a pointer press clears only m_Shown,
 * so the next key carries on from the same button.
 */
#include "platform/widgets/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/input/input.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_camera.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_interactive.h"
#include "platform/widgets/ui_sprite.h"
#include "platform/widgets/ui_widget.h"

namespace juggle {
namespace {

// In screen pixels. A button without a hit widget gives an empty rectangle, which Reachable turns
// down.
Rect ButtonRect(const UIButton& b) {
  const UIWidget* w = b.HitWidget();
  return w ? w->ScreenRect() : Rect{};
}

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Asks the UI camera which control a press at the button's centre would hit, so a button whose
// centre is covered is out, while one covered only at an edge still counts.
bool Reachable(UIButton& b) {
  if (b.IsDestroying() || !b.isActiveAndEnabled() || !b.interactable() || !b.focusable) return false;
  const Rect r = ButtonRect(b);
  if (r.width <= 0 || r.height <= 0) return false;
  return UICamera::InteractiveAt(Centre(r)) == &b;
}

}  // namespace

std::vector<UIButton*> UIFocus::Candidates() {
  std::vector<UIButton*> out;
  for (UIInteractive* c : UIInteractive::All())
    if (auto* b = dynamic_cast<UIButton*>(c); b && Reachable(*b)) out.push_back(b);
  std::stable_sort(out.begin(), out.end(), [](UIButton* a, UIButton* b) {
    const Vec2 ca = Centre(ButtonRect(*a)), cb = Centre(ButtonRect(*b));
    // Buttons whose centres lie within a few pixels of the same height form one row.
    if (std::fabs(ca.y - cb.y) > 8) return ca.y < cb.y;
    return ca.x < cb.x;
  });
  return out;
}

void UIFocus::Awake() {
  for (std::size_t i = 0; i < m_Edges.size(); ++i) {
    // The bars start as hidden 1 x 1 rectangles; PlaceFrame gives them their place and size. As
    // children of this object they are laid out in its local units.
    UISprite& edge = CreateSprite(&transform(), "FocusEdge", {}, {1, 1}, {}, frameColor);
    edge.sortingOrder = frameSortingOrder;
    edge.gameObject().SetActive(false);
    m_Edges[i] = &edge;
  }
}

void UIFocus::OnEnable() {
  // m_Listening pairs each AddListener with one RemoveListener, however often the enable and
  // disable calls come.
  if (!m_Listening) Input::backPressed().AddListener(this, &UIFocus::OnBackPressed);
  m_Listening = true;
}

// m_Focused is kept, so after enabling again the keys go on from the same button if it is still a
// candidate.
void UIFocus::OnDisable() {
  if (m_Listening) Input::backPressed().RemoveListener(this, &UIFocus::OnBackPressed);
  m_Listening = false;
  m_Shown = false;
  for (auto& e : m_Edges)
    if (UISprite* s = e.get()) s->gameObject().SetActive(false);
}

// Only notes the press; Update runs onBack, outside the event's dispatch. Several presses before
// one Update count as one.
void UIFocus::OnBackPressed() { m_BackPending = true; }

void UIFocus::Focus(UIButton* button) {
  m_Focused = button;
  m_Shown = button != nullptr;
}

bool UIFocus::MoveFocus(Move move) {
  const std::vector<UIButton*> all = Candidates();
  if (all.empty()) {
    Focus(nullptr);
    return false;
  }
  UIButton* current = m_Focused.get();
  const auto at = std::find(all.begin(), all.end(), current);
  // Nothing is focused yet, or the focused button can no longer be reached: start at the first
  // candidate, whatever the direction.
  if (at == all.end()) {
    Focus(all.front());
    return true;
  }
  const std::size_t index = static_cast<std::size_t>(at - all.begin());
  if (move == Move::Next || move == Move::Previous) {
    const std::size_t n = all.size();
    // Adding n before subtracting keeps the unsigned index from going below zero: with n = 3,
    // Previous from 0 gives (0 + 2) % 3 = 2, and Next from 2 gives 0.
    Focus(all[move == Move::Next ? (index + 1) % n : (index + n - 1) % n]);
    return true;
  }
  // The nearest button in the arrow's direction, favouring those straight ahead.
  const Vec2 from = Centre(ButtonRect(*current));
  UIButton* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (UIButton* b : all) {
    if (b == current) continue;
    const Vec2 to = Centre(ButtonRect(*b));
    const float dx = to.x - from.x, dy = to.y - from.y;  // screen pixels, y down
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
    // Sideways distance counts double: a button 100 ahead and 40 aside scores 180 and loses to one
    // 150 straight ahead, which scores 150.
    const float score = ahead + 2 * std::fabs(side);
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (!best) {
    // The focus stays where it is, but the key still brings a hidden frame back.
    m_Shown = true;
    return false;
  }
  Focus(best);
  return true;
}

bool UIFocus::Press() {
  UIButton* b = m_Focused.get();
  // Checked again because the button may have been disabled or covered since it got the focus.
  if (!b || !Reachable(*b)) return false;
  // Set before the click, so that a click handler which disables this object or clears the focus
  // has the last word.
  m_Shown = true;
  b->Click();
  return true;
}

void UIFocus::Update() {
  if (m_BackPending) {
    m_BackPending = false;
    if (onBack) onBack();
  }
  // Comes before the keys, so a key pressed in the same frame shows the frame again.
  if (Input::GetMouseButtonDown(0) || Input::touchCount() > 0) m_Shown = false;
  if (Input::GetKeyDown(KeyCode::Tab)) MoveFocus(Move::Next);
  if (Input::GetKeyDown(KeyCode::Left)) MoveFocus(Move::Left);
  if (Input::GetKeyDown(KeyCode::Right)) MoveFocus(Move::Right);
  if (Input::GetKeyDown(KeyCode::Up)) MoveFocus(Move::Up);
  if (Input::GetKeyDown(KeyCode::Down)) MoveFocus(Move::Down);
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space)) {
    UIButton* b = m_Focused.get();
    // With no usable focus, Enter or Space only picks the first candidate; it takes a second press
    // to click it.
    if (!b || !Reachable(*b)) {
      MoveFocus(Move::Next);
    } else {
      Press();
    }
  }
}

void UIFocus::LateUpdate() { PlaceFrame(); }

void UIFocus::PlaceFrame() {
  UIButton* b = m_Focused.get();
  // Hiding an unreachable button's frame leaves m_Shown alone, so the frame returns once the
  // button can be reached again.
  const bool show = m_Shown && b && Reachable(*b);
  if (!show) {
    for (auto& e : m_Edges)
      if (UISprite* s = e.get(); s && s->gameObject().activeSelf()) s->gameObject().SetActive(false);
    return;
  }
  const Rect r = ButtonRect(*b);
  const Vec2 a = ScreenToLocal(transform(), {r.x, r.y});
  const Vec2 c = ScreenToLocal(transform(), {r.x + r.width, r.y + r.height});
  // Screen y runs down and local y up, so the converted corners are sorted with min and max before
  // the padding goes on.
  const float left = std::min(a.x, c.x) - framePadding, right = std::max(a.x, c.x) + framePadding;
  const float bottom = std::min(a.y, c.y) - framePadding, top = std::max(a.y, c.y) + framePadding;
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  const float w = right - left, h = top - bottom;
  const Vec3 pos[4] = {{left, cy, 0}, {right, cy, 0}, {cx, top, 0}, {cx, bottom, 0}};
  // Same order as pos: left, right, top, bottom. The extra frameWidth fills the corners: with
  // padding 10 and width 8, a 200 x 80 button gets sides of 8 x 108 and a top and bottom of 228 x
  // 8.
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
