/*
 * Collects the anchors below this object and lowers the enabled ones on the top edge. The height
 * is subtracted from the offset as it stands, so with a height above zero a second FixStart would
 * move them again.
 */
#include "ui/notch_fixer.h"

#include <vector>

#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_root.h"

namespace juggle {

void NotchFixer::Awake() { _root = GetComponent<UIRoot>(); }

void NotchFixer::FixStart() {
  std::vector<UIAnchor*> anchors;
  gameObject().GetComponentsInChildren<UIAnchor>(anchors, false);
  const float notch = IsNotchScreen() ? CalcNotchHeightofAreaOS() : 0.f;
  for (UIAnchor* anchor : anchors) {
    if (!anchor->enabled()) continue;
    switch (anchor->side) {
      case UIAnchor::Side::TopLeft:
      case UIAnchor::Side::Top:
      case UIAnchor::Side::TopRight:
        anchor->pixelOffset = Vec2{anchor->pixelOffset.x, anchor->pixelOffset.y - notch};
        break;
      default:
        break;
    }
  }
}

}  // namespace juggle
