#include "platform/camera/browser_camera.h"

#include <chrono>

#include <cstdint>

#ifdef __EMSCRIPTEN__
extern "C" {
// The page's side (src/platform/web/juggle_lib.js).
int juggle_camera_state();
void juggle_camera_error(char* buffer, int size);
int juggle_camera_frames();
int juggle_camera_width();
int juggle_camera_height();
double juggle_camera_fps();
int juggle_camera_copy(std::uint8_t* pointer, int width, int height);
int juggle_camera_restart();
void juggle_camera_lost(const char* reason);
}
#endif

namespace juggle {

#ifdef __EMSCRIPTEN__
namespace {

// A camera whose pictures stop coming for this long is taken as gone ("no camera"), not as a still floor.
constexpr double kSilenceSeconds = 1.5;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class BrowserCameraReader final : public PictureReader {
 public:
  BrowserCameraReader(int width, int height, double fps) {
    m_Kind = Kind::Device;
    m_Name = "the browser's camera";
    m_Width = width;
    m_Height = height;
    m_Fps = fps;
    m_LastNew = SteadySeconds();
  }

  Result Next(CameraPicture& out, std::string& error) override {
    const int shown = juggle_camera_frames();
    if (shown < 0) {
      error = "the camera was stopped or unplugged";
      return Lost(error);
    }
    if (shown == m_Seen) {
      if (SteadySeconds() - m_LastNew > kSilenceSeconds) {
        error = "no new camera picture for more than a second";
        return Lost(error);
      }
      error.clear();
      return Result::End;  // nothing new yet: the caller keeps the picture it has
    }
    const int w = juggle_camera_width();
    const int h = juggle_camera_height();
    if (w <= 0 || h <= 0) {
      error = "the camera has no picture size yet";
      return Lost(error);
    }
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (out.rgba.size() != bytes) out.rgba.resize(bytes);  // at the first picture (and a new camera mode)
    if (!juggle_camera_copy(out.rgba.data(), w, h)) {
      error = "the camera picture could not be read";
      return Lost(error);
    }
    m_Seen = shown;
    m_LastNew = SteadySeconds();
    out.width = w;
    out.height = h;
    out.name.clear();
    m_Width = w;
    m_Height = h;
    return Result::Picture;
  }

  // A live camera cannot go back: its stream is opened again, and the pictures from then on follow.
  bool Rewind() override {
    m_LastNew = SteadySeconds();
    return juggle_camera_restart() != 0;
  }

 private:
  // A camera that stops is given up by the game: the page tells the player once (the picture it showed is
  // gone, so the game plays on without it).
  Result Lost(const std::string& reason) {
    if (!m_Told && m_Seen >= 0) juggle_camera_lost(reason.c_str());
    m_Told = true;
    return Result::Failed;
  }

  bool m_Told = false;
  int m_Seen = -1;
  double m_LastNew = 0;
};

}  // namespace

std::unique_ptr<PictureReader> OpenBrowserCamera(std::string& error) {
  // The page asked for the camera before the game started and left the outcome for us.
  if (juggle_camera_state() != 3) {
    char reason[512] = {};
    juggle_camera_error(reason, static_cast<int>(sizeof reason));
    error = std::string("the browser's camera could not be opened: ") + reason;
    return nullptr;
  }
  return std::make_unique<BrowserCameraReader>(juggle_camera_width(), juggle_camera_height(),
                                               juggle_camera_fps());
}

#else

std::unique_ptr<PictureReader> OpenBrowserCamera(std::string& error) {
  error = "the browser's camera exists only in the browser build";
  return nullptr;
}

#endif

}  // namespace juggle
