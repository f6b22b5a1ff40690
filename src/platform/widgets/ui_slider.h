#pragma once
// A slider: a value from 0 to 1 set by pressing and dragging along its track. The foreground sprite shows
// the value as its fill amount and the thumb moves to the value's place. Every change of the value (a drag or
// SetValue) raises onValueChanged and calls valueChangedHandler with the new value.
#include <cstdint>
#include <functional>

#include "platform/engine/event.h"
#include "platform/widgets/ui_interactive.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {

class UISlider : public UIInteractive {
 public:
  enum class Direction : std::uint8_t { Horizontal, Vertical };

  Ref<UISprite> background;  // the track: hit area and length; default: the sprite on this object
  Ref<UISprite> foreground;  // filled up to the value (its fill is set to match the direction)
  Ref<GameObject> thumb;     // moved along the track: a child of the slider, placed in its local units
  Direction direction = Direction::Horizontal;
  int numberOfSteps = 0;  // 0 or 1: continuous; n >= 2: n evenly spaced values from 0 to 1
  Vec2 size{400, 40};     // track size in local units when there is no background sprite
  Ref<UILabel> caption;   // the text shown with it ("MUSIC"), for tools and scripts that name it
  float keyStep = 0.1f;   // one key press of a continuous slider (a stepped one moves one of its steps)

  Event<float> onValueChanged;
  std::function<void(float)> valueChangedHandler;

  float value() const { return m_Value; }
  // Clamps (and snaps to the steps), and raises the change when the value differs.
  void SetValue(float value);
  // Moves the value by whole key steps (negative: towards 0), through SetValue.
  void Step(int steps);

  bool HitTest(Vec2 screenPx) const override;
  const UIWidget* HitWidget() const override;
  void OnPointerDown(Vec2 screenPx) override;
  void OnPointerDrag(Vec2 screenPx) override;

  // Brings the foreground and the thumb in line with the value (after they were assigned).
  void Refresh() { UpdateVisuals(); }

  void Awake() override;
  void Start() override { UpdateVisuals(); }

 private:
  Rect TrackRect() const;  // local units of this object
  float ValueAt(Vec2 screenPx) const;
  void UpdateVisuals();

  float m_Value = 0;
};

}  // namespace juggle
