#include "platform/widgets/ui_label.h"

#include <algorithm>
#include <cmath>

#include "platform/render/canvas.h"
#include "platform/widgets/ui_root.h"

namespace juggle {

UILabel::~UILabel() {
  if (m_Texture != kNoTexture) Textures::Destroy(m_Texture);
}

float UILabel::PixelsPerUnit(float worldPixelsPerUnit) const {
  // Rasterise for the root's scale; the label's own scale (and that of panels in between) only stretches
  // the picture, so pulses and swings do not render it again.
  float unitScale;
  if (const UIRoot* root = UIRoot::FindFor(gameObject())) {
    unitScale = root->scale();
  } else {
    // Without a root the parent's scale stands in, again leaving out the label's own.
    const Transform* parent = transform().parent();
    unitScale = parent ? std::fabs(parent->lossyScale().y) : 1.f;
  }
  // Kept above zero because printedSize divides by it.
  return std::max(1e-6f, unitScale * worldPixelsPerUnit);
}

void UILabel::Refresh() { Refresh(PixelsPerUnit(ScreenMapping::FromUiCamera().pixelsPerUnit)); }

void UILabel::Refresh(float ppu) {
  int pixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * ppu)));
  if (maxWidth > 0 && pixels == m_RenderedPixels + m_ShrunkBy && text == m_RenderedText) {
    pixels = m_RenderedPixels;  // the size this text was shrunk to already
  }
  const int effectPixels =
      effect == TextEffect::None ? 0 : std::max(1, static_cast<int>(std::lround(effectDistance * ppu)));
  const Color rgb{color.r, color.g, color.b, 1};
  if (pixels == m_RenderedPixels && rgb == m_RenderedColor && alignment == m_RenderedAlignment &&
      effect == m_RenderedEffect && effectPixels == m_RenderedEffectPixels &&
      effectColor == m_RenderedEffectColor && text == m_RenderedText && font == m_RenderedFont)
    return;
  m_RenderedText.assign(text);
  m_RenderedFont.assign(font);
  m_RenderedPixels = pixels;
  m_RenderedColor = rgb;
  m_RenderedAlignment = alignment;
  m_RenderedEffect = effect;
  m_RenderedEffectPixels = effectPixels;
  m_RenderedEffectColor = effectColor;
  m_TexPixelsPerUnit = ppu;
  m_HasText = false;
  if (text.empty()) return;
  TextStyle style;
  style.font = font;
  style.pixelSize = pixels;
  style.color = rgb;
  style.alignment = alignment;
  style.effect = effect;
  style.effectColor = effectColor;
  style.effectPixels = effectPixels;
  ++m_RenderCount;
  m_HasText = TextRenderer::Render(text, style, m_Texture, m_TexWidth, m_TexHeight);
  m_ShrunkBy = 0;
  const float widest = maxWidth * ppu;  // pixels
  if (m_HasText && maxWidth > 0 && static_cast<float>(m_TexWidth) > widest && pixels > 1) {
    // Too wide: once more at the size that fits (text width grows with the size, a little less than linearly
    // with the outline, so the width is checked again after).
    const int full = pixels;
    for (int tries = 0; tries < 4 && static_cast<float>(m_TexWidth) > widest && style.pixelSize > 1;
         ++tries) {
      const float shrink = widest / static_cast<float>(m_TexWidth);
      style.pixelSize =
          std::max(1, std::min(style.pixelSize - 1,
                               static_cast<int>(std::floor(static_cast<float>(style.pixelSize) * shrink))));
      ++m_RenderCount;
      m_HasText = TextRenderer::Render(text, style, m_Texture, m_TexWidth, m_TexHeight);
    }
    m_RenderedPixels = style.pixelSize;
    m_ShrunkBy = full - style.pixelSize;
  }
}

Vec2 UILabel::printedSize() const {
  if (!m_HasText) return {};
  return {static_cast<float>(m_TexWidth) / m_TexPixelsPerUnit,
          static_cast<float>(m_TexHeight) / m_TexPixelsPerUnit};
}

Rect UILabel::LocalRect() const {
  const Vec2 s = printedSize();
  // The alignment takes the place of pivot.x: a text 120 wide spans 0 to 120 for Left, -60 to 60
  // for Center and -120 to 0 for Right.
  const float px = alignment == TextAlignment::Left ? 0.f : (alignment == TextAlignment::Right ? 1.f : 0.5f);
  return {-px * s.x, -pivot.y * s.y, s.x, s.y};
}

void UILabel::Draw(Canvas& canvas, const Color& inheritedTint) {
  // Must come before LocalRect, which measures the texture.
  Refresh(PixelsPerUnit(canvas.mapping().pixelsPerUnit));
  if (!m_HasText) return;
  // The colour itself is in the texture; alpha and the tints are applied here.
  const Color c{inheritedTint.r * stateTint.r, inheritedTint.g * stateTint.g, inheritedTint.b * stateTint.b,
                color.a * alpha * inheritedTint.a * stateTint.a};
  canvas.DrawQuad(transform(), LocalRect(), m_Texture, Rect{}, c);
}

}  // namespace juggle
