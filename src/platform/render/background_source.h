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
  bool live = false;          // a camera's picture: each new one is looked at once by the vision camera
  double captured = 0;        // steady-clock seconds when the camera took it (live pictures)
  // What changed since the version dirtyBase: only the pixels in [x0, x1) x [y0, y1). A source that does not
  // know leaves dirtyBase at 0, and the whole picture is taken.
  std::uint64_t dirtyBase = 0;
  int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;
};

class IBackgroundSource {
 public:
  virtual ~IBackgroundSource() = default;
  // Called on the main thread once per rendered frame. Returns false to draw the plain background colour.
  // The view stays valid until the next call.
  virtual bool Fetch(PictureView& out) = 0;
  // The picture of this version was handed to the vision plug-in (main thread). A camera that plays a file
  // waits for it before it shows the next picture.
  virtual void OnTaken(std::uint64_t /*version*/) {}
};

}  // namespace juggle
