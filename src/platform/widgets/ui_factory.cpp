/*
 * Builds UI objects in code: each function creates a game object, adds and fills its main
 * component and returns a reference to that component. Buttons and sliders start from CreateSprite
 * and get their other parts as children, so those parts follow the object when it moves.
 */
#include "platform/widgets/ui_factory.h"

#include "platform/engine/camera.h"
#include "platform/widgets/ui_camera.h"

namespace juggle {

UIRoot& CreateUIRoot(std::string name, int manualWidth, int manualHeight, bool fitWidth, bool fitHeight) {
  GameObject& go = CreateGameObject(std::move(name));
  UIRoot& root = go.AddComponent<UIRoot>();
  root.manualWidth = manualWidth;
  root.manualHeight = manualHeight;
  root.fitWidth = fitWidth;
  root.fitHeight = fitHeight;
  // Refreshed only after the sizing fields are set, so that it works from the caller's values and
  // not the defaults.
  root.Refresh();
  GameObject& cam = CreateGameObject("UICamera", &go.transform());
  cam.SetTag("MainCamera");
  Camera& camera = cam.AddComponent<Camera>();
  camera.role = Camera::Role::Ui;
  camera.orthographicSize = 1.f;
  cam.AddComponent<UICamera>();
  return root;
}

UISprite& CreateSprite(Transform* parent, std::string name, std::string_view imageName, Vec2 size,
                       Vec3 position, Color color) {
  GameObject& go = CreateGameObject(std::move(name), parent);
  go.transform().SetLocalPosition(position);
  UISprite& s = go.AddComponent<UISprite>();
  // With an empty name no texture is set; the slider's parts are made this way and differ in size
  // and colour.
  if (!imageName.empty()) s.SetTexture(imageName);
  s.size = size;
  s.color = color;
  return s;
}

UILabel& CreateLabel(Transform* parent, std::string name, std::string_view text, int fontSize, Vec3 position,
                     Color color) {
  GameObject& go = CreateGameObject(std::move(name), parent);
  go.transform().SetLocalPosition(position);
  UILabel& l = go.AddComponent<UILabel>(text, fontSize);
  l.color = color;
  return l;
}

UIButton& CreateButton(Transform* parent, std::string name, std::string_view imageName, Vec2 size,
                       Vec3 position, std::string_view text, std::function<void()> onClick) {
  UISprite& sprite = CreateSprite(parent, std::move(name), imageName, size, position);
  GameObject& go = sprite.gameObject();
  // The handler becomes the button's clickHandler, which leaves the onClick event free for other
  // listeners; Click raises that event first.
  UIButton& b = go.AddComponent<UIButton>(std::move(onClick));
  if (!text.empty()) {
    // The font size follows the button's height, rounded down: a height of 50 gives 22. With an
    // empty text no label is made, and SetLabelText has no effect until one is added.
    UILabel& l = CreateLabel(&go.transform(), "Label", text, static_cast<int>(size.y * 0.45f), {});
    l.sortingOrder = sprite.sortingOrder;
  }
  return b;
}

UISlider& CreateSlider(Transform* parent, std::string name, Vec2 size, Vec3 position, float value) {
  UISprite& track = CreateSprite(parent, std::move(name), {}, size, position, Color{0.2f, 0.2f, 0.25f, 1});
  GameObject& go = track.gameObject();
  UISprite& fg = CreateSprite(&go.transform(), "Foreground", {}, size, {}, Color{0.35f, 0.75f, 1.f, 1});
  // The thumb is a square 1.4 times the track's height, so it sticks out above and below: a track
  // 20 high gets a thumb of 28.
  UISprite& thumb =
      CreateSprite(&go.transform(), "Thumb", {}, {size.y * 1.4f, size.y * 1.4f}, {}, Color::White());
  UISlider& s = go.AddComponent<UISlider>();
  // The parts and the size are assigned before SetValue and Refresh, so that both act on a
  // complete slider.
  s.background = &track;
  s.foreground = &fg;
  s.thumb = &thumb.gameObject();
  s.size = size;
  s.SetValue(value);
  s.Refresh();
  return s;
}

}  // namespace juggle
