#include "plugins/pointer_vision.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/widgets/ui_camera.h"
#include "plugins/play_view.h"

namespace juggle {
namespace {
PointerVision* g_Current = nullptr;
constexpr float kHalfW = 0.12f, kHalfH = 0.14f;
// Where the feet stand before the player moves them: far enough apart that a ball (0.17 across) dropped
// between them falls through rather than resting on both shoes.
constexpr float kRestX = 0.3f;
}  // namespace

PointerVision::PointerVision() {
  m_Text.reserve(512);
  g_Current = this;
}

PointerVision::~PointerVision() {
  // A newer instance may have registered itself since; only the registered one clears the pointer.
  if (g_Current == this) g_Current = nullptr;
}

PointerVision* PointerVision::Current() { return g_Current; }

void PointerVision::Place() {
  IPlayView* view = PlayView::Get();
  if (!view) return;
  m_GroundY = -1.f + kHalfH + 0.16f;
  const float x = std::max(0.f, std::min(kRestX, view->HalfWidth() - kHalfW));
  for (int i = 0; i < 2; ++i) {
    m_Feet[static_cast<std::size_t>(i)].halfSize = {kHalfW, kHalfH};
    m_Feet[static_cast<std::size_t>(i)].center = {i == 0 ? -x : x, m_GroundY};
  }
  m_Placed = true;
}

void PointerVision::Tick(float dt) {
  IPlayView* view = PlayView::Get();
  if (!view) return;
  if (!m_Placed) Place();
  const float half = view->HalfWidth();
  std::array<bool, 2> held{};
  std::array<Vec2, 2> target{};
  // Mouse: button 0 (left) drags the left foot, button 1 (right) the right foot. A press that lands on a
  // widget (a button, a slider) belongs to the widget until it is released: it moves no foot.
  for (int i = 0; i < 2; ++i) {
    auto& onWidget = m_PressOnWidget[static_cast<std::size_t>(i)];
    if (Input::GetMouseButtonDown(i)) onWidget = UICamera::InteractiveAt(Input::pointerPosition()) != nullptr;
    if (!Input::GetMouseButton(i)) onWidget = false;
    if (Input::GetMouseButton(i) && !onWidget) {
      held[static_cast<std::size_t>(i)] = true;
      target[static_cast<std::size_t>(i)] = view->ScreenToWorld(Input::pointerPosition());
    }
  }
  // Touch: each finger keeps the foot it took when it came down.
  for (int t = 0; t < Input::touchCount(); ++t) {
    Touch touch = Input::GetTouch(t);
    Vec2 w = view->ScreenToWorld(touch.position);
    int foot = -1;
    for (int i = 0; i < 2; ++i)
      if (m_Finger[static_cast<std::size_t>(i)] == touch.fingerId) foot = i;
    const auto widgetFinger = std::find(m_WidgetFingers.begin(), m_WidgetFingers.end(), touch.fingerId);
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      if (foot >= 0) m_Finger[static_cast<std::size_t>(foot)] = -1;
      if (widgetFinger != m_WidgetFingers.end()) *widgetFinger = -1;
      continue;
    }
    if (widgetFinger != m_WidgetFingers.end()) continue;  // the widget's finger
    if (foot < 0 && touch.phase == TouchPhase::Began && UICamera::InteractiveAt(touch.position)) {
      const auto free = std::find(m_WidgetFingers.begin(), m_WidgetFingers.end(), -1);
      if (free != m_WidgetFingers.end()) *free = touch.fingerId;
      continue;
    }
    if (foot < 0) {
      // The free foot nearer to the finger.
      float best = 1e9f;
      for (int i = 0; i < 2; ++i) {
        if (m_Finger[static_cast<std::size_t>(i)] >= 0) continue;
        float d = Vec2::Distance(w, m_Feet[static_cast<std::size_t>(i)].center);
        if (d < best) {
          best = d;
          foot = i;
        }
      }
      if (foot < 0) continue;
      m_Finger[static_cast<std::size_t>(foot)] = touch.fingerId;
    }
    held[static_cast<std::size_t>(foot)] = true;
    target[static_cast<std::size_t>(foot)] = w;
  }
  for (int i = 0; i < 2; ++i) {
    SimFoot& f = m_Feet[static_cast<std::size_t>(i)];
    if (held[static_cast<std::size_t>(i)]) {
      f.center = {std::clamp(target[static_cast<std::size_t>(i)].x, -half + kHalfW, half - kHalfW),
                  std::clamp(target[static_cast<std::size_t>(i)].y, m_GroundY, 0.2f)};
      m_FallSpeed[static_cast<std::size_t>(i)] = 0;
    } else if (f.center.y > m_GroundY) {
      // A released foot drops back to the ground.
      m_FallSpeed[static_cast<std::size_t>(i)] += 12.f * dt;
      f.center.y = std::max(m_GroundY, f.center.y - m_FallSpeed[static_cast<std::size_t>(i)] * dt);
    }
    m_Held[static_cast<std::size_t>(i)] = held[static_cast<std::size_t>(i)];
  }
  SimFeet::ShowInPicture(m_Feet.data(), "default");
}

void PointerVision::OnFrame(CommEnum::VisionMode /*mode*/, std::int32_t /*texture*/) {
  const Vec2 none[2] = {};
  if (PlayView::Get())
    SimFeet::WriteResult(m_Feet.data(), none, m_Text);
  else
    m_Text.clear();
  Answer(m_Text);
}

}  // namespace juggle
