/*
 * Turns pointer down and up calls into clicks, and keeps the sprite's tint and the object's scale
 * in step with m_Interactable and m_Pressed. Release is the one way out of the pressed state, so a
 * pointer up, SetInteractable(false) and OnDisable all restore the scale in the same manner.
 */
#include "platform/widgets/ui_button.h"

#include <cmath>

namespace juggle {

void UIButton::Awake() {
  if (!target) target = GetComponent<UISprite>();
  UpdateLook();
}

void UIButton::OnDisable() {
  Release();
  UIInteractive::OnDisable();
}

UISprite* UIButton::Target() const {
  if (UISprite* s = target.get()) return s;
  return GetComponent<UISprite>();
}

void UIButton::SetInteractable(bool value) {
  if (m_Interactable == value) return;
  m_Interactable = value;
  if (!value) Release();
  // Release refreshes the look only if the button was pressed, so the tint is updated here for the
  // other cases.
  UpdateLook();
}

void UIButton::UpdateLook() {
  if (UISprite* s = Target())
    s->stateTint = !m_Interactable ? disabledColor : (m_Pressed ? pressedColor : Color::White());
}

void UIButton::Release() {
  if (!m_Pressed) return;
  m_Pressed = false;
  transform().SetLocalScale(m_RestScale);
  UpdateLook();
}

UILabel* UIButton::label() const { return GetComponentInChildren<UILabel>(true); }

void UIButton::SetLabelText(std::string_view text) {
  if (UILabel* l = label()) l->SetText(text);
}

void UIButton::Click() {
  onClick.Invoke();
  if (clickHandler) clickHandler();
}

bool UIButton::HitTest(Vec2 screenPx) const {
  if (hitSize.x > 0 && hitSize.y > 0) {
    const Vec2 p = ScreenToLocal(transform(), screenPx);
    return std::fabs(p.x) <= hitSize.x / 2 && std::fabs(p.y) <= hitSize.y / 2;
  }
  const UISprite* s = Target();
  return s && s->ContainsScreenPoint(screenPx);
}

const UIWidget* UIButton::HitWidget() const { return Target(); }

void UIButton::OnPointerDown(Vec2) {
  // Ignoring a second press also protects m_RestScale, which would otherwise capture the already
  // reduced scale.
  if (!m_Interactable || m_Pressed) return;
  m_Pressed = true;
  m_RestScale = transform().localScale();
  transform().SetLocalScale(m_RestScale * pressedScale);
  UpdateLook();
}

void UIButton::OnPointerUp(Vec2, bool over) {
  if (!m_Pressed) return;
  // Released before the click, so the handlers find the button unpressed and at its rest scale.
  Release();
  if (over && m_Interactable) Click();
}

}  // namespace juggle
