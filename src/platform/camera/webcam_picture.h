#pragma once
// The live camera picture behind the scene: a camera, a video file or a folder of numbered pictures
// (--camera N|FILE|DIR), read through PictureReader.
//
//   camera       a thread of its own captures; the newest picture is handed to the main thread under a lock
//                through three buffers, so nothing is allocated per picture;
//   file/folder  played on the main thread at `fps` pictures a second of the game's unscaled clock (a video
//                file's own rate unless fps is given), from the moment the vision plug-in takes the first
//                picture (or 3 s after it was first shown, when nothing takes pictures); each picture is
//                shown until the plug-in has taken it (so that no picture is skipped when the detector is
//                slower than the file), then the last one stays; with `loop` it starts again.
//
// Pictures are 8-bit RGBA; the renderer fills the screen with them keeping their aspect, mirrored left-right
// when asked (a camera that faces the player reads like a mirror). Each new picture has a new version and
// the steady-clock time of its capture, so that the vision camera sends each once and the run can report the
// time from capture to the foot mark.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/camera/picture_reader.h"
#include "platform/render/background_source.h"

namespace juggle {

struct CameraOptions {
  std::string source;  // "0" (a camera number), a video file or a folder of pictures
  double fps = 0;      // pictures a second for a folder (0: 30) or a file (0: its own rate, else 30)
  bool mirror = true;
  bool loop = false;  // files and folders start again at their end
  CameraWish wish;    // a camera's mode
};

class WebcamPicture final : public IBackgroundSource {
 public:
  // Opens the source and reads its first picture. nullptr, with an error line saying which source, why and
  // what to try, when it cannot.
  static std::unique_ptr<WebcamPicture> Open(const CameraOptions& options);
  // Camera number `device` (--camera N).
  static std::unique_ptr<WebcamPicture> Open(int device, bool mirror = true);
  // Whether cameras and video files can be opened (the video input module loads); folders always play.
  static bool Available();

  ~WebcamPicture() override;
  WebcamPicture(const WebcamPicture&) = delete;
  WebcamPicture& operator=(const WebcamPicture&) = delete;

  bool Fetch(PictureView& out) override;
  void OnTaken(std::uint64_t version) override;

  PictureReader::Kind kind() const;
  const std::string& name() const;
  int width() const;
  int height() const;
  double fps() const;
  // Pictures captured (camera) or read (file, folder) so far.
  std::uint64_t framesCaptured() const;
  // Pictures the renderer was given, each counted once.
  std::uint64_t picturesShown() const;
  // False once the source stopped delivering (a camera unplugged; a file or folder played to its end).
  bool running() const;
  // True once a camera stopped delivering and shows no picture any more (the browser's camera: a stream that
  // ended, a track stopped or muted, pictures that stopped coming): the feet cannot be seen, so the game
  // plays on without the camera. A desktop camera that stops keeps its last picture on screen and is not
  // reported here.
  bool lost() const;

  struct Impl;

 private:
  explicit WebcamPicture(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_Impl;
};

}  // namespace juggle
