/*
 * Draws the sprite as a single canvas quad whose tint combines its own colour, the inherited tint
 * and alpha.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/render/canvas.h"

namespace juggle {

void SpriteRenderer::Draw(Canvas& canvas, const Color& inheritedTint) {
  Color c = Multiply(color, inheritedTint);
  c.a *= alpha;
  canvas.DrawQuad(transform(), LocalRect(), texture, Rect{}, c, flipX, flipY);
}

}  // namespace juggle
