/*
 * Draws a sprite as one quad, or as nine when it has a border. Draw works out the local rectangle
 * and the matching part of the texture, crops both by the fill amount, and then chooses between
 * the single quad, nine pieces snapped to screen pixels and nine pieces in local space.
 */
#include "platform/widgets/ui_sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/render/canvas.h"

namespace juggle {

void UISprite::MakePixelPerfect(float unitsPerPixel) {
  // Without a texture there is nothing to measure, so size stays as it was.
  if (texture == kNoTexture) return;
  size = {static_cast<float>(Textures::Width(texture)) * unitsPerPixel,
          static_cast<float>(Textures::Height(texture)) * unitsPerPixel};
}

void UISprite::Draw(Canvas& canvas, const Color& inheritedTint) {
  const Color c = FinalColor(inheritedTint);
  if (c.a <= 0) return;
  Rect local = LocalRect();
  const float tw = texture != kNoTexture ? static_cast<float>(Textures::Width(texture)) : 1.f;
  const float th = texture != kNoTexture ? static_cast<float>(Textures::Height(texture)) : 1.f;
  Rect tex{0, 0, tw, th};

  const float amount = Clamp01(fillAmount);
  if (fill != Fill::None && amount < 1.f) {
    if (amount <= 0) return;
    if (fill == Fill::Horizontal) {
      // Rectangle and texture are cut by the same fraction, so the image is cropped and not
      // squeezed. A width of 200 at 0.25 leaves 50; inverted, it starts 150 further right.
      const float w = local.width * amount, t = tex.width * amount;
      if (invertFill) {
        local.x += local.width - w;
        tex.x += tex.width - t;
      }
      local.width = w;
      tex.width = t;
    } else {
      const float h = local.height * amount, t = tex.height * amount;
      // Local y grows up, texture rows grow down: the bottom of the sprite is the end of the texture.
      if (invertFill)
        local.y += local.height - h;
      else
        tex.y += tex.height - t;
      local.height = h;
      tex.height = t;
    }
  }

  const bool sliced =
      texture != kNoTexture && (border.left > 0 || border.right > 0 || border.top > 0 || border.bottom > 0);
  // A partly or fully filled sprite ignores its border and is drawn as one stretched quad.
  if (!sliced || fill != Fill::None) {
    canvas.DrawQuad(transform(), local, texture, texture != kNoTexture ? tex : Rect{}, c, flipX, flipY);
    return;
  }
  // Nine pieces: the corners keep their size, the edges stretch along one axis, the middle along both.
  const float bl = border.left * borderScale, br = border.right * borderScale;
  const float bt = border.top * borderScale, bb = border.bottom * borderScale;
  // Shrinks the borders when both do not fit: two of 20 in a width of 30 give 0.75, so 15 each and
  // no middle. The small minimum avoids dividing by zero without borders.
  const float sx = std::min(1.f, local.width / std::max(1e-6f, bl + br));
  const float sy = std::min(1.f, local.height / std::max(1e-6f, bt + bb));
  const float xs[4] = {local.xMin(), local.xMin() + bl * sx, local.xMax() - br * sx, local.xMax()};
  const float ys[4] = {local.yMax(), local.yMax() - bt * sy, local.yMin() + bb * sy,
                       local.yMin()};  // top down
  // Texture cuts stay in texture pixels; borderScale and the shrinking apply only to the drawn
  // size.
  const float us[4] = {0, border.left, tw - border.right, tw};
  const float vs[4] = {0, border.top, th - border.bottom, th};
  const Vec3 scale = transform().lossyScale();
  // Snapping to pixels works only for an axis-aligned, unmirrored sprite, because the screen quads
  // below are drawn without rotation or flips.
  const bool upright = std::fabs(transform().rotation().AngleZDegrees()) < 1e-3f && scale.x > 0 &&
                       scale.y > 0 && !flipX && !flipY;
  if (upright) {
    // The piece boundaries on whole screen pixels, each rounded once, so neighbouring pieces meet without a
    // seam wherever the sprite's edges fall.
    const ScreenMapping& m = canvas.mapping();
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
      // x depends only on the column and y only on the row here, so four points along each axis
      // are enough for all nine pieces.
      px[i] = std::round(m.WorldToScreen(transform().TransformPoint({xs[i], ys[0], 0})).x);
      py[i] = std::round(m.WorldToScreen(transform().TransformPoint({xs[0], ys[i], 0})).y);
    }
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const Rect piece{px[col], py[row], px[col + 1] - px[col], py[row + 1] - py[row]};
        const Rect texels{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
        // Drops the empty pieces of a side without a border, or of a middle squeezed to nothing.
        if (piece.width <= 0 || piece.height <= 0 || texels.width <= 0 || texels.height <= 0) continue;
        canvas.DrawScreenQuad(piece, texture, texels, c, 0, false, false);
      }
    return;
  }
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // ys runs from top to bottom while local y grows up, so the piece's lower edge is ys[row +
      // 1] and the height comes out positive.
      const Rect piece{xs[col], ys[row + 1], xs[col + 1] - xs[col], ys[row] - ys[row + 1]};
      const Rect texels{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
      if (piece.width <= 0 || piece.height <= 0 || texels.width <= 0 || texels.height <= 0) continue;
      canvas.DrawQuad(transform(), piece, texture, texels, c, flipX, flipY);
    }
}

}  // namespace juggle
