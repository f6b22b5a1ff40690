// The video input module: OpenCV's VideoCapture behind the plain calls of video_module_api.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/camera/video_module/video_module_api.h"

struct JuggleVideo {
  cv::VideoCapture capture;
  cv::Mat frame;
  bool file = false;
  std::string path;  // of a video file, for starting it again
  int width = 0, height = 0;
  double fps = 0;
};

namespace {
void SetError(char* error, int size, const char* text) {
  if (error && size > 0) std::snprintf(error, static_cast<std::size_t>(size), "%s", text);
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int juggle_video_version(void) { return JUGGLE_VIDEO_MODULE_VERSION; }

__attribute__((visibility("default"))) JuggleVideo* juggle_video_open(const char* path, int device, int width,
                                                                      int height, double fps, char* error,
                                                                      int errorSize) {
  // OpenCV's own warnings repeat what the game's error lines say; more with OPENCV_LOG_LEVEL.
  if (!std::getenv("OPENCV_LOG_LEVEL")) cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
  auto* v = new (std::nothrow) JuggleVideo;
  if (!v) {
    SetError(error, errorSize, "out of memory");
    return nullptr;
  }
  try {
    bool opened = false;
    if (path && *path) {
      v->file = true;
      v->path = path;
      // FFmpeg decodes the video files; naming it keeps OpenCV from probing the other back ends (GStreamer,
      // FireWire), which are slow to give up and leak memory on the way.
      opened = v->capture.open(path, cv::CAP_FFMPEG);
    } else {
      // Webcams on Linux are Video4Linux devices; naming the back end keeps OpenCV from probing the others.
      opened = v->capture.open(device, cv::CAP_V4L2);
      if (opened) {
        if (width > 0) v->capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
        if (height > 0) v->capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
        if (fps > 0) v->capture.set(cv::CAP_PROP_FPS, fps);
      }
    }
    if (!opened || !v->capture.isOpened()) {
      SetError(error, errorSize,
               path && *path ? "no video decoder could open it (is it a video file?)"
                             : "the device could not be opened (not connected, no permission on /dev/video*, "
                               "or in use by another program)");
      delete v;
      return nullptr;
    }
    // The first picture fixes the size.
    if (!v->capture.read(v->frame) || v->frame.empty()) {
      SetError(error, errorSize, "it opened but gave no picture");
      delete v;
      return nullptr;
    }
    v->width = v->frame.cols;
    v->height = v->frame.rows;
    v->fps = v->capture.get(cv::CAP_PROP_FPS);
    if (!(v->fps > 0 && v->fps < 1000)) v->fps = 0;
  } catch (const std::exception& e) {
    SetError(error, errorSize, e.what());
    delete v;
    return nullptr;
  }
  return v;
}

__attribute__((visibility("default"))) void juggle_video_info(JuggleVideo* v, int* width, int* height,
                                                              double* fps) {
  if (width) *width = v ? v->width : 0;
  if (height) *height = v ? v->height : 0;
  if (fps) *fps = v ? v->fps : 0;
}

__attribute__((visibility("default"))) int juggle_video_read(JuggleVideo* v, unsigned char* rgba,
                                                             long capacity, char* error, int errorSize) {
  if (!v || !rgba) return -1;
  try {
    // The picture read at opening is handed out first.
    if (v->frame.empty() && (!v->capture.read(v->frame) || v->frame.empty())) {
      if (v->file) return 0;
      SetError(error, errorSize, "the camera gave no picture");
      return -1;
    }
    if (capacity < static_cast<long>(v->width) * v->height * 4) {
      SetError(error, errorSize, "the picture buffer is too small");
      return -1;
    }
    cv::Mat src = v->frame;
    cv::Mat resized;
    if (src.cols != v->width || src.rows != v->height) {
      cv::resize(src, resized, cv::Size(v->width, v->height), 0, 0, cv::INTER_AREA);
      src = resized;
    }
    cv::Mat dst(v->height, v->width, CV_8UC4, rgba);
    switch (src.channels()) {
      case 1:
        cv::cvtColor(src, dst, cv::COLOR_GRAY2RGBA);
        break;
      case 3:
        cv::cvtColor(src, dst, cv::COLOR_BGR2RGBA);
        break;
      case 4:
        cv::cvtColor(src, dst, cv::COLOR_BGRA2RGBA);
        break;
      default:
        SetError(error, errorSize, "the pictures have an unsupported number of channels");
        return -1;
    }
    v->frame.release();
    return dst.data == rgba ? 1 : -1;
  } catch (const std::exception& e) {
    SetError(error, errorSize, e.what());
    return -1;
  }
}

__attribute__((visibility("default"))) int juggle_video_rewind(JuggleVideo* v) {
  if (!v || !v->file) return 0;
  try {
    // Opened again rather than sought: not every stream can seek (a stream of pictures cannot).
    v->capture.release();
    v->frame.release();
    return v->capture.open(v->path, cv::CAP_FFMPEG) && v->capture.isOpened() ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

__attribute__((visibility("default"))) void juggle_video_close(JuggleVideo* v) {
  if (!v) return;
  try {
    v->capture.release();
  } catch (const std::exception&) {
  }
  delete v;
}

}  // extern "C"
