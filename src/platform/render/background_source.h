#pragma once
// Where the scene camera's picture comes from (a plain colour, a webcam, or a picture made up elsewhere).
// The camera picture layer implements it; the render system uploads the newest picture into a texture and
// draws it aspect-filled behind everything.
#include <cstdint>

namespace juggle {

struct PictureView {
  const std::uint8_t* rgba = nullptr;  // 8-bit RGBA, top row first, width*4 bytes per row
  int width = 0, height = 0;
  std::uint64_t version = 0;  // changes whenever the pixels change
  bool mirror = false;        // draw mirrored left-right
};

class IBackgroundSource {
 public:
  virtual ~IBackgroundSource() = default;
  // Called on the main thread once per rendered frame. Returns false to draw the plain background colour.
  // The view stays valid until the next call.
  virtual bool Fetch(PictureView& out) = 0;
};

}  // namespace juggle
