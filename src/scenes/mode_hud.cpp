/*
 * Builds the HUD pieces that mode scenes add to the shared level frame: a fish counter and
 * outlined text lines pinned to a screen edge. It can also hide the level sign's caption. The new
 * objects hang under the given HUD transform, and callers get plain pointers or references to
 * them.
 */
#include "scenes/mode_hud.h"

#include "platform/widgets/ui_anchor.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_sprite.h"
#include "scenes/tuning.h"
#include "ui/ui_script.h"

namespace juggle::mode_hud {

// Offsets are relative to the anchored panel object: the back spans x -53 to 197 and the fish -47
// to 23, so the count starting at 30 has 167 units to grow. The panel is returned active; a caller
// that wants it hidden must do that itself.
GoldPanel MakeGoldPanel(Transform* hud, Vec2 fromTopLeft) {
  GoldPanel g;
  GameObject& panel = CreateGameObject("GoldPanel", hud);
  panel.AddComponent<UIAnchor>(UIAnchor::Side::TopLeft, fromTopLeft);
  UISprite& back = CreateSprite(&panel.transform(), "Back", "panel", {250, 84}, {72, 0, 0}, kPanelColor);
  back.border = {36, 36, 36, 36};
  back.alpha = 0.85f;
  back.sortingOrder = 20;
  UISprite& fish = CreateSprite(&panel.transform(), "Fish", "fish", {70, 70}, {-12, 0, 0});
  fish.sortingOrder = 21;
  // The count starts right of the fish and grows to the right.
  UILabel& count = CreateLabel(&panel.transform(), "Count", "x0", 44, {30, 0, 0}, kInk);
  count.alignment = TextAlignment::Left;
  count.sortingOrder = 21;
  g.panel = &panel;
  g.icon = &fish.gameObject();
  g.count = &count;
  return g;
}

UILabel& TopLine(Transform* hud, const char* name, float fromTop, int fontSize) {
  return AnchoredLine(hud, name, UIAnchor::Side::Top, {0, fromTop}, TextAlignment::Center, fontSize);
}

UILabel& AnchoredLine(Transform* hud, const char* name, UIAnchor::Side side, Vec2 offset,
                      TextAlignment alignment, int fontSize) {
  UILabel& line = CreateLabel(hud, name, "", fontSize, {0, 0, 0}, Color::White());
  line.effect = TextEffect::Outline;
  line.effectColor = Color{0, 0, 0, 0.6f};
  line.effectDistance = 3;
  line.sortingOrder = 25;
  line.alignment = alignment;
  // The anchor decides the position, so the label is created at zero.
  line.gameObject().AddComponent<UIAnchor>(side, offset);
  return line;
}

// Only the caption goes; the sign stays active for its other children. A missing script, sign or
// caption is skipped silently, so the name must match the one BuildLevelFrame uses.
void HideLevelCaption(const LevelFrame& frame) {
  if (!frame.script) return;
  GameObject* sign = frame.script->levelSign.get();
  if (!sign) return;
  if (Transform* caption = sign->transform().Find("LevelCaption")) caption->gameObject().SetActive(false);
}

}  // namespace juggle::mode_hud
