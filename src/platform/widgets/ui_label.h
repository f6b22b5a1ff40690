#pragma once
// A text label of the UI: antialiased text in a colour, with an optional outline or shadow.
//
// The text is rasterised into a texture at the screen's resolution (fontSize UI units of its root, in screen
// pixels), so it stays sharp at any window size. The texture is rendered again only when the text, font
// size, colour, effect or screen scale change; alpha, the inherited tint and the object's own scale (a pulse)
// are applied when drawing, so animating them costs nothing.
#include <string>
#include <string_view>

#include "platform/render/text_renderer.h"
#include "platform/render/texture.h"
#include "platform/widgets/ui_widget.h"

namespace juggle {

class UILabel : public UIWidget {
 public:
  UILabel() = default;
  explicit UILabel(std::string_view text_, int fontSize_ = 40) : text(text_), fontSize(fontSize_) {}
  ~UILabel() override;

  std::string text;
  int fontSize = 40;  // UI units
  // Where the text sits: Left puts its left edge at the object's position, Right its right edge, Center its
  // middle; lines of a multi-line text are aligned the same way. pivot.y places it vertically.
  TextAlignment alignment = TextAlignment::Center;
  TextEffect effect = TextEffect::None;
  Color effectColor = Color::Black();
  float effectDistance = 2.f;  // UI units: outline width or shadow offset
  std::string font = "DejaVuSans-Bold.ttf";
  // The widest the text may print, in UI units (0: no limit): a longer text is drawn at a smaller size, so
  // that a large number still fits its place.
  float maxWidth = 0;

  void SetText(std::string_view value) {
    if (text != value) text.assign(value);
  }
  const std::string& GetText() const { return text; }

  // Renders the texture now if something changed (drawing does this by itself).
  void Refresh();
  // Size of the rendered text in UI units (zero for an empty text).
  Vec2 printedSize() const;
  // How many times the text was rasterised (to check that unchanged labels are not).
  int renderCount() const { return m_RenderCount; }
  TextureHandle texture() const { return m_Texture; }

  Rect LocalRect() const override;
  void Draw(Canvas& canvas, const Color& inheritedTint) override;

 private:
  float PixelsPerUnit(float worldPixelsPerUnit) const;
  void Refresh(float pixelsPerUnit);

  TextureHandle m_Texture = kNoTexture;
  int m_TexWidth = 0, m_TexHeight = 0;
  float m_TexPixelsPerUnit = 1.f;
  bool m_HasText = false;
  int m_RenderCount = 0;
  // What the texture shows.
  std::string m_RenderedText;
  std::string m_RenderedFont;
  int m_RenderedPixels = -1;
  int m_ShrunkBy = 0;  // how many pixels below the font size the text was drawn to fit maxWidth
  Color m_RenderedColor{-1, -1, -1, -1};
  Color m_RenderedEffectColor{-1, -1, -1, -1};
  TextAlignment m_RenderedAlignment = TextAlignment::Center;
  TextEffect m_RenderedEffect = TextEffect::None;
  int m_RenderedEffectPixels = -1;
};

}  // namespace juggle
