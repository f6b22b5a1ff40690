#pragma once
// The root of a UI: lays the UI out for a manual size (manualWidth x manualHeight UI units) and scales its
// transform so that the screen spans 2 world units vertically (scale = 2 / visible height).
//
// Which side is kept:
//   fitWidth only   – the visible width is manualWidth, the height follows the screen's aspect;
//   fitHeight only  – the visible height is manualHeight, the width follows;
//   both            – the whole manual rectangle stays visible (the side that fits is kept);
//   neither         – like fitHeight.
// UI units have their origin at the screen centre, y up: the visible UI spans x from -vW/2 to vW/2 and y from
// -vH/2 to vH/2. The root recomputes from Screen each frame (and whenever Refresh is called), so a resized
// window re-lays the UI out.
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace juggle {

class UIRoot : public Behaviour {
 public:
  int manualWidth = 720;
  int manualHeight = 1280;
  bool fitWidth = false;
  bool fitHeight = true;

  // Visible size in UI units (vW x vH), as of the last Refresh.
  Vec2 visibleSize() const { return m_VisibleSize; }
  float visibleWidth() const { return m_VisibleSize.x; }
  float visibleHeight() const { return m_VisibleSize.y; }
  // The transform's scale: world units per UI unit (2 / vH).
  float scale() const { return m_Scale; }
  // UI units per screen pixel.
  float unitsPerPixel() const;

  // Recomputes the visible size and the scale from the screen size and the settings.
  virtual void Refresh();

  // The root that an object belongs to (on it or above it); nullptr if none.
  static UIRoot* FindFor(const GameObject& object);
  // Live roots, in the order they were enabled.
  static const std::vector<UIRoot*>& list();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Vec2 m_VisibleSize{720, 1280};
  float m_Scale = 2.f / 1280.f;
};

}  // namespace juggle
