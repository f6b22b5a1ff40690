#pragma once
// Pieces of HUD the mode scenes share: the fish counter panel, extra lines below the score lines, and the
// colours of the kick levels' HUD.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_label.h"
#include "scenes/gameplay_scenes.h"

namespace juggle {

namespace mode_hud {

inline constexpr Color kInk{0.17f, 0.24f, 0.33f, 1};
inline constexpr Color kPanelColor{1, 0.97f, 0.88f, 1};

struct GoldPanel {
  GameObject* panel = nullptr;
  GameObject* icon = nullptr;  // the fish picture (the coins' collector)
  UILabel* count = nullptr;    // "x{0}"
};
// The fish counter at the left, its centre fromTopLeft UI units from the view's top left corner; room for a
// count of up to five characters ("x9999") beside the fish.
GoldPanel MakeGoldPanel(Transform* hud, Vec2 fromTopLeft);

// A centred outlined label anchored to the top of the view at fromTop UI units.
UILabel& TopLine(Transform* hud, const char* name, float fromTop, int fontSize);
// The same outlined label anchored to any side of the view, aligned as given.
UILabel& AnchoredLine(Transform* hud, const char* name, UIAnchor::Side side, Vec2 offset,
                      TextAlignment alignment, int fontSize);

// The "LEVEL" caption of the level sign has no place on the sign of a mode that shows a name instead.
void HideLevelCaption(const LevelFrame& frame);

}  // namespace mode_hud
}  // namespace juggle
