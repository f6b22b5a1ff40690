#pragma once
// A button: pressed and released over its sprite (pointer or touch) it raises onClick and calls
// clickHandler, once per click. While pressed its sprite is multiplied by pressedColor and the button scaled
// by pressedScale; while not interactable the sprite is multiplied by disabledColor (greyed) and presses are
// ignored (the button still hides what lies below it). The colours go into the sprite's stateTint, so the
// sprite's own colour stays the scene's.
#include <functional>
#include <string_view>

#include "platform/engine/event.h"
#include "platform/widgets/ui_interactive.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {

class UIButton : public UIInteractive {
 public:
  UIButton() = default;
  explicit UIButton(std::function<void()> handler) : clickHandler(std::move(handler)) {}

  Ref<UISprite> target;  // the sprite that is hit and coloured; default: the sprite on this object
  Vec2 hitSize;          // a hit area of its own (local units, centred); zero: the target's rectangle
  Color pressedColor{0.85f, 0.85f, 0.85f, 1};
  Color disabledColor{0.5f, 0.5f, 0.5f, 1};
  float pressedScale = 0.95f;

  Event<> onClick;
  std::function<void()> clickHandler;

  bool interactable() const { return m_Interactable; }
  void SetInteractable(bool value);
  bool isPressed() const { return m_Pressed; }

  // The first label on this object or below it (the button's text).
  UILabel* label() const;
  void SetLabelText(std::string_view text);

  // Runs the click (onClick then clickHandler), as a tap would.
  void Click();

  bool HitTest(Vec2 screenPx) const override;
  const UIWidget* HitWidget() const override;
  void OnPointerDown(Vec2 screenPx) override;
  void OnPointerUp(Vec2 screenPx, bool over) override;

  void Awake() override;
  void OnDisable() override;

 private:
  UISprite* Target() const;
  void UpdateLook();
  void Release();

  bool m_Interactable = true;
  bool m_Pressed = false;
  Vec3 m_RestScale{1, 1, 1};
};

}  // namespace juggle
