#pragma once
// The plainest camera picture: none at all (the renderer's background colour shows), or one colour.
#include <cstdint>
#include <optional>

#include "platform/engine/math.h"
#include "platform/render/background_source.h"

namespace juggle {

class PlainBackground final : public IBackgroundSource {
 public:
  // No picture: Fetch returns false and the renderer draws its own background colour.
  PlainBackground() = default;
  // A one-pixel picture of the colour, which the renderer stretches over the screen.
  explicit PlainBackground(Color colour);

  bool Fetch(PictureView& out) override;

 private:
  std::optional<Color> m_Colour;
  std::uint8_t m_Pixel[4] = {0, 0, 0, 255};
};

}  // namespace juggle
