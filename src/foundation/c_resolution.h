#pragma once
// How the UI root fits the device screen, and the conversions between device pixels and UI units.
//
// At creation the single instance registers and chooses the side to keep: a screen relatively taller than
// the root's manual size (w/mW < h/mH) keeps the manual width, any other keeps the manual height. The view
// size (vW, vH) is then the UI size of the whole screen and the ratio r the UI units per device pixel:
//   taller:    vW = mW,        vH = h*mW/w,  r = mW/w
//   otherwise: vW = w*mH/h,    vH = mH,      r = mH/h
// UI positions are centred on the screen, y up. A second copy removes itself (the component only). When the
// screen changes size (a resized window, full screen) the fit is chosen again for the new size.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class UIRoot;

class CResolution : public Behaviour {
 public:
  Ref<UIRoot> m_UIRoot;                       // the UI root on this object, found at creation
  inline static Ref<CResolution> m_Instance;  // the registered copy (reads null once it is gone)
  Template m_preFabLoading;                   // the loading indicator, copied by showLoading
  Ref<GameObject> m_Loading;                  // the loading indicator shown now
  float m_fRatio = 1.f;                       // r: UI units per device pixel
  Vec2 m_vResolutionSize{0, 0};               // (vW, vH)
  bool m_bCylinder = true;
  struct {
    int x = 0, y = 0;
  } m_FittedSize;  // the screen size of the last fit

  Vec2 getViewSize() const { return m_vResolutionSize; }
  float getRatio() const { return m_fRatio; }
  // Device pixels (origin bottom left) to a centred UI position: (x*r - vW/2, y*r - vH/2, z*r).
  Vec3 getGamePos(Vec3 vPos) const;
  // A centred UI position to device pixels counted from the top left: (X, h - Y), X = (x + vW/2)/r,
  // Y = (y + vH/2)/r.
  Vec2 getDevicePos(Vec2 vValue) const;
  float getGameFloat(float fValue) const { return fValue * m_fRatio; }
  float getDeviceFloat(float fValue) const { return fValue / m_fRatio; }
  Vec2 getDeviceSize(Vec2 vValue) const { return {vValue.x / m_fRatio, vValue.y / m_fRatio}; }
  float getPosXFromLeft(float x) const { return x - m_vResolutionSize.x / 2.f; }
  float getPosYFromBottom(float y) const { return y - m_vResolutionSize.y / 2.f; }

  // Copies the loading indicator under this object and shows it (a second call replaces the copy shown);
  // hideLoading destroys it at once.
  void showLoading();
  void hideLoading();

  bool useCylinder() const { return m_bCylinder; }
  void SetUseCylinder(bool value) { m_bCylinder = value; }

  // Chooses the side to keep and works out the view size and the ratio for the screen's size now. Run at
  // creation and again whenever the screen changes size (a resized window, full screen), before the frame's
  // other updates read the mapping.
  void Refit();
  // Refits when the screen's size differs from the last fit's (readers that may run before this frame's
  // Update call it first).
  void FitIfResized();

  void Awake() override;
  void Update() override;
};

}  // namespace juggle
