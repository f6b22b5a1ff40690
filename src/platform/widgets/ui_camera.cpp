/*
 * Hit-tests the UI and routes mouse and touch input to its controls. A Press remembers the control
 * on which the mouse button or a finger went down, and later moves and the release go to that
 * control even when the pointer has left it. Down fills the Press, Drag and Up act only while it
 * is active, and Up empties it.
 */
#include "platform/widgets/ui_camera.h"

#include "platform/engine/engine.h"
#include "platform/render/canvas.h"
#include "platform/widgets/ui_interactive.h"
#include "platform/widgets/ui_widget.h"

namespace juggle {

Vec3 UICamera::ScreenToWorld(Vec2 screenPx, float z) {
  return ScreenMapping::FromUiCamera().ScreenToWorld(screenPx, z);
}

Vec2 UICamera::WorldToScreen(Vec3 world) { return ScreenMapping::FromUiCamera().WorldToScreen(world); }

UIInteractive* UICamera::InteractiveAt(Vec2 screenPx) {
  UIInteractive* best = nullptr;
  int bestOrder = 0, bestIndex = 0;
  const auto& all = UIInteractive::All();
  for (std::size_t i = 0; i < all.size(); ++i) {
    UIInteractive* c = all[i];
    if (c->IsDestroying() || !c->isActiveAndEnabled() || !c->HitTest(screenPx)) continue;
    // Ranked by the draw order of the last frame (what is drawn on top is hit first); controls that were not
    // drawn rank by sorting order, then by the order they were enabled.
    const UIWidget* w = c->HitWidget();
    const int drawn = w ? w->lastDrawIndex() : -1;
    const int order = w ? w->sortingOrder : 0;
    // A control drawn at 7 beats one drawn at 5, and both beat one with a negative index. Between
    // two controls at -1 sortingOrder decides, and >= lets the later one win a tie.
    const bool better = !best || (drawn != bestIndex ? drawn > bestIndex : drawn < 0 && order >= bestOrder);
    if (better) {
      best = c;
      bestIndex = drawn;
      bestOrder = order;
    }
  }
  return best;
}

UIWidget* UICamera::WidgetAt(Vec2 screenPx) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  UIWidget* best = nullptr;
  // Starting at -1 leaves out widgets with a negative index. The index is compared before the
  // point test, so widgets that cannot win skip that test.
  int bestIndex = -1;
  for (const auto& o : e->Objects()) {
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      auto* w = dynamic_cast<UIWidget*>(c.get());
      if (!w || w->lastDrawIndex() <= bestIndex || !w->ContainsScreenPoint(screenPx)) continue;
      best = w;
      bestIndex = w->lastDrawIndex();
    }
  }
  return best;
}

GameObject* UICamera::hoveredObject() {
  UIInteractive* c = InteractiveAt(Input::pointerPosition());
  return c ? &c->gameObject() : nullptr;
}

void UICamera::Down(Press& p, Vec2 at) {
  p.active = true;
  p.last = at;
  p.target = InteractiveAt(at);
  if (UIInteractive* t = p.target.get()) t->OnPointerDown(at);
}

void UICamera::Drag(Press& p, Vec2 at) {
  // A pointer that is held still sends no drag calls.
  if (!p.active || (at.x == p.last.x && at.y == p.last.y)) return;
  p.last = at;
  if (UIInteractive* t = p.target.get(); t && t->isActiveAndEnabled()) t->OnPointerDrag(at);
}

void UICamera::Up(Press& p, Vec2 at, bool canceled) {
  if (!p.active) return;
  p.active = false;
  UIInteractive* t = p.target.get();
  // The control is read before the reference is emptied, and the press is closed before
  // OnPointerUp, which may run click handlers.
  p.target.Reset();
  // A control disabled during the press gets no OnPointerUp; UIButton drops its pressed look in
  // its own OnDisable.
  if (!t || !t->isActiveAndEnabled()) return;
  // The control's own hit test is not enough: another control may lie on top at the release point,
  // and then the release must not count as a click.
  const bool over = !canceled && t->HitTest(at) && InteractiveAt(at) == t;
  t->OnPointerUp(at, over);
}

void UICamera::Update() {
  if (useMouse) {
    const Vec2 at = Input::pointerPosition();
    // Down, drag and up are checked in this order so that a press and release reported in the same
    // frame still reach the control as a pair.
    if (Input::GetMouseButtonDown(0)) Down(m_Mouse, at);
    if (Input::GetMouseButton(0)) Drag(m_Mouse, at);
    if (Input::GetMouseButtonUp(0)) Up(m_Mouse, at, false);
  }
  if (!useTouch) return;
  // Ends first (a slot may be reused by a new finger in the same frame), then begins and moves.
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) continue;
    for (Press& p : m_Touches)
      if (p.active && p.id == t.fingerId) Up(p, t.position, t.phase == TouchPhase::Canceled);
  }
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    if (t.phase == TouchPhase::Began) {
      // The finger takes the first free slot, and its later phases find that slot by finger id.
      // When all slots are busy the touch is ignored.
      for (Press& p : m_Touches)
        if (!p.active) {
          p.id = t.fingerId;
          Down(p, t.position);
          break;
        }
    } else if (t.phase == TouchPhase::Moved) {
      for (Press& p : m_Touches)
        if (p.active && p.id == t.fingerId) Drag(p, t.position);
    }
  }
}

void UICamera::OnDisable() {
  m_Mouse.active = false;
  m_Mouse.target.Reset();
  for (Press& p : m_Touches) {
    p.active = false;
    p.target.Reset();
  }
}

}  // namespace juggle
