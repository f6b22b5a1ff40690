/*
 * Builds the common parts of the menu screens on top of the widget factory, then adjusts colours,
 * font sizes and drawing order on what the factory returns. A screen starts with ScreenRoot and
 * hangs the other parts below its transform; AddFocus takes that same root.
 */
#include "scenes/screen_kit.h"

#include "foundation/c_resolution.h"
#include "platform/engine/camera.h"
#include "platform/widgets/ui_factory.h"
#include "platform/widgets/ui_focus.h"

namespace juggle::kit {

UIRoot& ScreenRoot(Color background) {
  UIRoot& root = CreateUIRoot("UI Root", 720, 1280, false, true);
  root.gameObject().AddComponent<CResolution>();
  if (Camera* camera = root.GetComponentInChildren<Camera>()) camera->backgroundColor = background;
  // Far larger than the 720 x 1280 root, so views of other proportions are covered too; order -20
  // keeps it behind the rest.
  UISprite& back = CreateSprite(&root.transform(), "Background", {}, {4000, 4000}, {0, 0, 0}, background);
  back.sortingOrder = -20;
  return root;
}

UIButton& Button(Transform* parent, const char* name, std::string_view text, Vec2 size, Vec3 position,
                 Color tint, int fontSize, int sortingOrder) {
  UIButton& b = CreateButton(parent, name, "button", size, position, text);
  if (UISprite* s = b.gameObject().GetComponent<UISprite>()) {
    s->color = tint;
    s->sortingOrder = sortingOrder;
  }
  if (UILabel* l = b.label()) {
    l->color = kInk;
    l->fontSize = fontSize;
    // One step above the button's own sprite, so a caller stacking widgets must count two orders
    // for each button.
    l->sortingOrder = sortingOrder + 1;
  }
  return b;
}

UISprite& Panel(Transform* parent, const char* name, Vec2 size, Vec3 position, int sortingOrder,
                Color color) {
  UISprite& p = CreateSprite(parent, name, "panel_solid", size, position, color);
  p.border = {48, 48, 48, 48};
  p.sortingOrder = sortingOrder;
  return p;
}

UILabel& Text(Transform* parent, const char* name, std::string_view text, int fontSize, Vec3 position,
              Color color, int sortingOrder) {
  UILabel& l = CreateLabel(parent, name, text, fontSize, position, color);
  l.sortingOrder = sortingOrder;
  return l;
}

GameObject& ModalLayer(Transform* parent, const char* name, int sortingOrder) {
  GameObject& layer = CreateGameObject(name, parent);
  UIButton& curtain = CreateButton(&layer.transform(), "Curtain", {}, {4000, 4000}, {0, 0, 0});
  curtain.focusable = false;
  // The press effects are neutralised, so the curtain does not shrink or change tint when it is
  // pressed.
  curtain.pressedScale = 1;
  curtain.pressedColor = Color::White();
  if (UISprite* s = curtain.gameObject().GetComponent<UISprite>()) {
    s->color = Color{0, 0, 0, 0.55f};
    s->sortingOrder = sortingOrder;
  }
  // The layer starts hidden. Content added to it needs an order above sortingOrder, or the curtain
  // covers it.
  layer.SetActive(false);
  return layer;
}

void AddFocus(UIRoot& root, std::function<void()> onBack) {
  root.gameObject().AddComponent<UIFocus>().onBack = std::move(onBack);
}

}  // namespace juggle::kit
