#pragma once
// Short-hands for building UI in scene builders: each creates a named object under a parent, adds the
// components and returns the main one. Positions and sizes are in UI units of the parent.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_root.h"
#include "platform/widgets/ui_slider.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {

// A root object with a UIRoot and, as its child "UICamera", the UI camera (Camera with role Ui, tag
// "MainCamera", and the UICamera input component).
UIRoot& CreateUIRoot(std::string name = "UI Root", int manualWidth = 720, int manualHeight = 1280,
                     bool fitWidth = false, bool fitHeight = true);

// A sprite (empty image name: a plain rectangle of the colour).
UISprite& CreateSprite(Transform* parent, std::string name, std::string_view imageName, Vec2 size,
                       Vec3 position, Color color = Color::White());

UILabel& CreateLabel(Transform* parent, std::string name, std::string_view text, int fontSize, Vec3 position,
                     Color color = Color::White());

// A button: sprite on the object, child label "Label" with the text (none when text is empty).
UIButton& CreateButton(Transform* parent, std::string name, std::string_view imageName, Vec2 size,
                       Vec3 position, std::string_view text = {}, std::function<void()> onClick = {});

// A horizontal slider: track sprite on the object, child "Foreground" (filled sprite) and child "Thumb".
UISlider& CreateSlider(Transform* parent, std::string name, Vec2 size, Vec3 position, float value = 0);

}  // namespace juggle
