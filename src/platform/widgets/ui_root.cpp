/*
 * Fits the UI to the screen: Awake, OnEnable and every Update recompute the visible size and, from
 * its height, the transform's scale. Enabled roots are also kept in one shared list until they are
 * disabled.
 */
#include "platform/widgets/ui_root.h"

#include <algorithm>

#include "platform/engine/screen.h"

namespace juggle {
namespace {
std::vector<UIRoot*>& Roots() {
  // Built on first use, so it exists however early a root registers.
  static std::vector<UIRoot*> roots;
  return roots;
}
}  // namespace

float UIRoot::unitsPerPixel() const { return m_VisibleSize.y / static_cast<float>(Screen::height()); }

void UIRoot::Refresh() {
  if (Screen::width() <= 0 || Screen::height() <= 0) return;  // a minimised window: keep the last layout
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  const float mw = static_cast<float>(std::max(1, manualWidth));
  const float mh = static_cast<float>(std::max(1, manualHeight));
  bool keepWidth = fitWidth && !fitHeight;
  // For 720 x 1280 on a 1000 x 2000 screen, 1.39 < 1.56 keeps the width: 720 x 1440 units are
  // visible.
  if (fitWidth && fitHeight) keepWidth = w / mw < h / mh;  // the screen is relatively taller: keep the width
  if (keepWidth)
    m_VisibleSize = {mw, h * mw / w};
  else
    m_VisibleSize = {w * mh / h, mh};
  m_Scale = 2.f / m_VisibleSize.y;
  transform().SetLocalScale({m_Scale, m_Scale, m_Scale});
}

UIRoot* UIRoot::FindFor(const GameObject& object) { return object.GetComponentInParent<UIRoot>(); }

const std::vector<UIRoot*>& UIRoot::list() { return Roots(); }

void UIRoot::Awake() { Refresh(); }

void UIRoot::OnEnable() {
  Roots().push_back(this);
  Refresh();
}

void UIRoot::OnDisable() { std::erase(Roots(), this); }

void UIRoot::Update() { Refresh(); }

}  // namespace juggle
