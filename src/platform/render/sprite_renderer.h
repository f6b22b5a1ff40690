#pragma once
// A textured quad on a world object (balls, foot marks): its size is in the object's local units, so the
// transform's world scale sizes it, and it turns with the transform's z rotation.
#include <string_view>

#include "platform/render/drawable.h"
#include "platform/render/texture.h"

namespace juggle {

class SpriteRenderer : public Drawable {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::string_view imageName) { SetTexture(imageName); }

  TextureHandle texture = kNoTexture;  // kNoTexture: a plain quad of the colour
  Color color = Color::White();
  float alpha = 1.f;
  Vec2 size{1, 1};         // local units
  Vec2 pivot{0.5f, 0.5f};  // the point of the quad at the object's position: (0, 0) bottom left
  bool flipX = false, flipY = false;

  // Uses the image of that name from the asset library (shared; not destroyed with the sprite).
  void SetTexture(std::string_view imageName) { texture = Textures::FromImage(imageName); }
  void SetTexture(TextureHandle handle) { texture = handle; }

  Rect LocalRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
  void Draw(Canvas& canvas, const Color& inheritedTint) override;
};

}  // namespace juggle
