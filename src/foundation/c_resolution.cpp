/*
 * Keeps the scale between device pixels and centred UI units in step with the screen, and manages
 * one loading indicator. Awake takes the first fit; Update then compares the screen with the last
 * fitted size and refits on a difference. Both position conversions read the ratio and view size
 * that Refit writes, so a fit must come first.
 */
#include "foundation/c_resolution.h"

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/screen.h"
#include "platform/widgets/ui_root.h"

namespace juggle {

void CResolution::Awake() {
  // A duplicate leaves before it looks up a UIRoot, so it never alters the fit.
  if (m_Instance && m_Instance.get() != this) {
    Destroy(this);
    return;
  }
  m_Instance = this;

  const int width = Screen::width();
  const int height = Screen::height();
  UIRoot* root = GetComponent<UIRoot>();
  m_UIRoot = root;
  if (!root) {
    Debug::LogWarning(
        Format("CResolution on '{0}' found no UIRoot on its object; the view size stays (0, 0) and the ratio "
               "1. Add the "
               "UIRoot to the same object.",
               gameObject().name()));
    return;
  }

  Refit();
  Debug::Log(Format("view size : {0}", m_vResolutionSize));
  Debug::Log(Format("UIRoot size : {0}, {1}", root->manualWidth, root->manualHeight));
  Debug::Log(Format("real view size : {0}, {1}", width, height));
}

void CResolution::Refit() {
  UIRoot* root = m_UIRoot.get();
  if (!root) return;
  const int width = Screen::width();
  const int height = Screen::height();
  // Recorded before the size check, so a window minimised to 0 x 0 does not refit every frame,
  // while its return to a real size still does.
  m_FittedSize = {width, height};
  if (width <= 0 || height <= 0) return;  // a minimised window: keep the last fit
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float mw = static_cast<float>(root->manualWidth);
  const float mh = static_cast<float>(root->manualHeight);
  // With a manual size of 800 x 600, a 400 x 600 screen gives 0.5 < 1: the width stays, the view
  // is 800 x 1200 and the ratio 2. Equal quotients take the other branch, with the same numbers
  // either way.
  if (w / mw < h / mh) {
    // The screen is relatively taller than the manual size: the manual width stays.
    root->fitWidth = true;
    root->fitHeight = false;
    m_vResolutionSize = {mw, h * mw / w};
    m_fRatio = mw / w;
  } else {
    root->fitWidth = false;
    root->fitHeight = true;
    m_vResolutionSize = {w * mh / h, mh};
    m_fRatio = mh / h;
  }
  root->Refresh();
}

void CResolution::FitIfResized() {
  if (m_FittedSize.x != Screen::width() || m_FittedSize.y != Screen::height()) Refit();
}

void CResolution::Update() { FitIfResized(); }

Vec3 CResolution::getGamePos(Vec3 vPos) const {
  return {vPos.x * m_fRatio - m_vResolutionSize.x / 2.f, vPos.y * m_fRatio - m_vResolutionSize.y / 2.f,
          vPos.z * m_fRatio};
}

// Not the exact inverse of getGamePos, since y is flipped: at ratio 2, view 800 x 1200 and screen
// height 600, getGamePos turns (100, 150) into (-200, -300), and this returns (100, 450).
Vec2 CResolution::getDevicePos(Vec2 vValue) const {
  const float x = (vValue.x + m_vResolutionSize.x / 2.f) / m_fRatio;
  const float y = (vValue.y + m_vResolutionSize.y / 2.f) / m_fRatio;
  return {x, static_cast<float>(Screen::height()) - y};
}

void CResolution::showLoading() {
  if (!m_preFabLoading) {
    Debug::LogWarning(Format(
        "CResolution on '{0}' has no loading indicator template to show; set m_preFabLoading in the scene.",
        gameObject().name()));
    return;
  }
  // A copy still shown would stay on the screen for good once m_Loading forgets it: only one is shown.
  hideLoading();
  GameObject& loading = Instantiate(m_preFabLoading, &transform());
  m_Loading = &loading;
  loading.SetActive(true);
}

// With no copy left to destroy, this only clears the reference.
void CResolution::hideLoading() {
  if (GameObject* loading = m_Loading.get()) DestroyImmediate(loading);
  m_Loading.Reset();
}

}  // namespace juggle
