#pragma once
// Where the UI anchored to the top of the screen would move below a screen notch. This platform has no
// notch: the check answers false, the notch height is 0 and FixStart leaves every anchor where it is.
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class UIRoot;

class NotchFixer : public Behaviour {
 public:
  Ref<UIRoot> _root;  // the UI root on this object, kept at creation

  static bool IsNotchScreen() { return false; }
  // The notch height in UI units.
  static float CalcNotchHeightofAreaOS() { return 0.f; }
  // Moves the active top-left, top and top-right anchors on this object and below it down by the notch
  // height (nothing here); anchors on other sides are not touched.
  void FixStart();

  void Awake() override;
};

}  // namespace juggle
