#pragma once
// Antialiased text into textures (SDL2_ttf, the DejaVu fonts of the package fonts-dejavu-core).
//
// Fonts are looked up at run time in the usual font folders (JUGGLE_FONT_DIR first, when set). A missing font
// is reported once with an error line naming the package, and text then draws nothing.
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/render/texture.h"

namespace juggle {

enum class TextAlignment : std::uint8_t { Left, Center, Right };
enum class TextEffect : std::uint8_t { None, Shadow, Outline };

struct TextStyle {
  std::string_view font = "DejaVuSans-Bold.ttf";
  int pixelSize = 32;
  Color color = Color::White();
  TextAlignment alignment = TextAlignment::Center;  // of the lines of a text with line breaks
  TextEffect effect = TextEffect::None;
  Color effectColor = Color::Black();
  int effectPixels = 2;  // outline width, or shadow offset (right and down)
};

class TextRenderer {
 public:
  // Renders text ("\n" breaks lines) into an RGBA8 texture: the given one is reused (resized as needed) or,
  // when it is kNoTexture, a new one is created. Returns false, leaving the texture unchanged, for an empty
  // text or a missing font.
  static bool Render(std::string_view text, const TextStyle& style, TextureHandle& texture, int& width,
                     int& height);
  // The full path of the font file, "" (with one error line) when it is not installed. The reference stays
  // valid for the whole process.
  static const std::string& FindFont(std::string_view fileName);
};

}  // namespace juggle
