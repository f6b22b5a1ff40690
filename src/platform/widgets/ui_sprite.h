#pragma once
// A textured (or plain) rectangle of the UI: image by name or handle, tint and alpha, optional 9-slice
// border and fill amount.
#include <cstdint>
#include <string_view>

#include "platform/render/texture.h"
#include "platform/widgets/ui_widget.h"

namespace juggle {

class UISprite : public UIWidget {
 public:
  enum class Fill : std::uint8_t { None, Horizontal, Vertical };

  UISprite() = default;
  explicit UISprite(std::string_view imageName, Vec2 size_ = {100, 100}) : UIWidget() {
    size = size_;
    SetTexture(imageName);
  }

  TextureHandle texture = kNoTexture;  // kNoTexture: a plain rectangle of the colour

  // 9-slice: the border of the image, in texture pixels (left, right, top, bottom), kept unscaled at
  // borderScale UI units per texture pixel while the middle stretches. All zero: no slicing.
  struct Border {
    float left = 0, right = 0, top = 0, bottom = 0;
  } border;
  float borderScale = 1.f;

  // Shows only a part of the sprite: Horizontal from the left (right when inverted), Vertical from the bottom
  // (top when inverted).
  Fill fill = Fill::None;
  float fillAmount = 1.f;
  bool invertFill = false;
  bool flipX = false, flipY = false;

  void SetTexture(std::string_view imageName) { texture = Textures::FromImage(imageName); }
  void SetTexture(TextureHandle handle) { texture = handle; }
  // Sets size to the texture's size in pixels times unitsPerPixel.
  void MakePixelPerfect(float unitsPerPixel = 1.f);

  void Draw(Canvas& canvas, const Color& inheritedTint) override;
};

}  // namespace juggle
