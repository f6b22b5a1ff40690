#pragma once
// The live picture of a webcam. A thread of its own captures frames; the newest one is handed to the main
// thread under a lock, through three buffers reserved when the camera opens, so nothing is allocated per
// frame. Pictures are converted to RGBA; the renderer fills the screen with them keeping their aspect,
// mirrored left-right when asked (a camera that faces the player reads like a mirror).
//
// Needs OpenCV at build time. A build without it still has this class: Open then fails with a line saying so.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/background_source.h"

namespace juggle {

class WebcamPicture final : public IBackgroundSource {
 public:
  // Opens camera number `device` (0 is the first; --camera N) and waits for its first picture. Returns
  // nullptr, with an error line saying what to do, when the camera cannot be opened, gives no picture, or the
  // build has no webcam support.
  static std::unique_ptr<WebcamPicture> Open(int device, bool mirror = true);
  // Plays a video file in place of a camera, looping at the file's frame rate (tests, demos without a
  // camera). nullptr, with an error line, when the file cannot be played.
  static std::unique_ptr<WebcamPicture> OpenFile(const std::string& path, bool mirror = false);
  // Whether this build can capture from a webcam at all.
  static bool Available();

  ~WebcamPicture() override;
  WebcamPicture(const WebcamPicture&) = delete;
  WebcamPicture& operator=(const WebcamPicture&) = delete;

  // The newest captured picture (main thread). False until the first picture has arrived.
  bool Fetch(PictureView& out) override;

  // The camera number; -1 for a video file.
  int device() const;
  int width() const;
  int height() const;
  // Pictures captured so far.
  std::uint64_t framesCaptured() const;
  // False once the camera stopped delivering (unplugged); the last picture stays on screen.
  bool running() const;

  struct Impl;

 private:
  explicit WebcamPicture(std::unique_ptr<Impl> impl);
  static std::unique_ptr<WebcamPicture> Start(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_Impl;
};

}  // namespace juggle
