#pragma once
// The look shared by the menu screens (menu, shop, developer screen): colours, the styled button, panels, a
// full-screen curtain that blocks what lies below a modal panel, and the keyboard focus on the UI root.
#include <functional>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/widgets/ui_button.h"
#include "platform/widgets/ui_label.h"
#include "platform/widgets/ui_root.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle::kit {

inline constexpr Color kInk{0.17f, 0.24f, 0.33f, 1};
inline constexpr Color kPaper{1, 0.97f, 0.88f, 1};
inline constexpr Color kGrass{0.2f, 0.55f, 0.32f, 1};
inline constexpr Color kGrassLight{0.3f, 0.66f, 0.4f, 1};
inline constexpr Color kGreenButton{0.55f, 0.95f, 0.55f, 1};
inline constexpr Color kBlueButton{0.55f, 0.85f, 1, 1};
inline constexpr Color kYellowButton{1, 0.9f, 0.6f, 1};
inline constexpr Color kRedButton{1, 0.6f, 0.55f, 1};

// The UI root of a menu screen, with the camera's background colour and a full-screen background.
UIRoot& ScreenRoot(Color background);
// A rounded button with a dark label of fontSize.
UIButton& Button(Transform* parent, const char* name, std::string_view text, Vec2 size, Vec3 position,
                 Color tint, int fontSize, int sortingOrder = 10);
// A paper panel (9-sliced).
UISprite& Panel(Transform* parent, const char* name, Vec2 size, Vec3 position, int sortingOrder,
                Color color = kPaper);
UILabel& Text(Transform* parent, const char* name, std::string_view text, int fontSize, Vec3 position,
              Color color, int sortingOrder);
// A modal layer: an inactive object under parent holding a dark full-screen curtain (a button that takes the
// presses meant for what lies below and cannot be focused) at sortingOrder.
GameObject& ModalLayer(Transform* parent, const char* name, int sortingOrder);
// The keyboard focus on the root, with what Escape does on this screen.
void AddFocus(UIRoot& root, std::function<void()> onBack);

}  // namespace juggle::kit
