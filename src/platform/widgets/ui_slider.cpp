/*
 * Turns presses, drags and key steps into a value from 0 to 1. All of them end in SetValue, which
 * stores the value, updates the fill and thumb, then notifies the listeners. Pointer positions and
 * the thumb share one track rectangle, so the thumb lands under the pointer unless clamped or
 * snapped.
 */
#include "platform/widgets/ui_slider.h"

#include <cmath>

namespace juggle {

void UISlider::Awake() {
  if (!background) background = GetComponent<UISprite>();
  UpdateVisuals();
}

Rect UISlider::TrackRect() const {
  // A background on another object measures in that object's units, so size is used instead.
  if (const UISprite* bg = background.get(); bg && &bg->gameObject() == &gameObject()) return bg->LocalRect();
  return {-size.x / 2, -size.y / 2, size.x, size.y};
}

void UISlider::SetValue(float v) {
  v = Clamp01(std::isfinite(v) ? v : 0.f);
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    // With 5 steps, 0.3 becomes round(1.2) / 4 = 0.25.
    v = std::round(v * steps) / steps;
  }
  // Compared after snapping, so a drag within one step notifies nobody.
  if (v == m_Value) return;
  m_Value = v;
  UpdateVisuals();
  onValueChanged.Invoke(v);
  if (valueChangedHandler) valueChangedHandler(v);
}

void UISlider::Step(int steps) {
  if (steps == 0) return;
  const float step = numberOfSteps > 1 ? 1.f / static_cast<float>(numberOfSteps - 1) : keyStep;
  // Written negated so that a NaN keyStep is rejected too.
  if (!(step > 0)) return;
  // From the grid point at or beyond the value in the step's direction, so that a value between two
  // points moves to the next one and ten steps from 0 land on 1 exactly.
  const float at = m_Value / step;
  // With step 0.1, 0.25 goes up to 0.3 or down to 0.2. The tolerance keeps a quotient like 2.99999
  // from counting as below 3, which would leave the value in place.
  const float from = steps > 0 ? std::floor(at + 1e-4f) : std::ceil(at - 1e-4f);
  SetValue((from + static_cast<float>(steps)) * step);
}

bool UISlider::HitTest(Vec2 screenPx) const {
  if (const UISprite* bg = background.get(); bg && &bg->gameObject() != &gameObject())
    return bg->ContainsScreenPoint(screenPx);
  const Rect r = TrackRect();
  const Vec2 p = ScreenToLocal(transform(), screenPx);
  return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

const UIWidget* UISlider::HitWidget() const { return background.get(); }

float UISlider::ValueAt(Vec2 screenPx) const {
  const Rect r = TrackRect();
  const Vec2 p = ScreenToLocal(transform(), screenPx);
  // May fall outside 0 to 1 when dragged past an end; SetValue clamps it.
  if (direction == Direction::Horizontal) return r.width > 0 ? (p.x - r.xMin()) / r.width : 0.f;
  return r.height > 0 ? (p.y - r.yMin()) / r.height : 0.f;
}

void UISlider::OnPointerDown(Vec2 screenPx) { SetValue(ValueAt(screenPx)); }
void UISlider::OnPointerDrag(Vec2 screenPx) { SetValue(ValueAt(screenPx)); }

void UISlider::UpdateVisuals() {
  if (UISprite* fg = foreground.get()) {
    fg->fill = direction == Direction::Horizontal ? UISprite::Fill::Horizontal : UISprite::Fill::Vertical;
    fg->fillAmount = m_Value;
  }
  if (GameObject* o = thumb.get()) {
    Transform* t = &o->transform();
    const Rect r = TrackRect();
    // Only the coordinate along the track changes; the others stay as placed.
    Vec3 p = t->localPosition();
    if (direction == Direction::Horizontal)
      p.x = r.xMin() + m_Value * r.width;
    else
      p.y = r.yMin() + m_Value * r.height;
    t->SetLocalPosition(p);
  }
}

}  // namespace juggle
