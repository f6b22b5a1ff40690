#pragma once
// Mouse and touch play: each held pointer drags one foot (the left mouse button the left foot, the right
// button the right foot; on a touch screen each finger one foot, the first finger down the one nearer to it).
// A released foot drops back to the ground line. A press or a finger that comes down on a widget belongs to
// the widget and moves no foot. Both feet are reported as a detector would, so combos come
// from alternating feet.
#include <array>
#include <cstdint>
#include <string>

#include "platform/input/input.h"
#include "plugins/sim_feet.h"
#include "plugins/vision_plugin.h"

namespace juggle {

class PointerVision final : public VisionPlugin {
 public:
  PointerVision();
  ~PointerVision() override;
  static PointerVision* Current();

  // Once per frame, after input was read: moves the feet.
  void Tick(float dt);
  Vec2 Foot(int i) const { return m_Feet[static_cast<std::size_t>(i)].center; }
  bool Held(int i) const { return m_Held[static_cast<std::size_t>(i)]; }

 protected:
  void OnFrame(CommEnum::VisionMode mode, std::int32_t texture) override;

 private:
  void Place();
  std::array<SimFoot, 2> m_Feet{};
  std::array<bool, 2> m_Held{};
  std::array<int, 2> m_Finger{{-1, -1}};
  std::array<bool, 2> m_PressOnWidget{};  // a mouse button held since a press on a widget
  std::array<int, Input::kMaxTouches> m_WidgetFingers = NoFingers();  // fingers that came down on a widget
  static std::array<int, Input::kMaxTouches> NoFingers() {
    std::array<int, Input::kMaxTouches> a;
    a.fill(-1);
    return a;
  }
  std::array<float, 2> m_FallSpeed{};
  bool m_Placed = false;
  float m_GroundY = -0.7f;
  std::string m_Text;
};

}  // namespace juggle
