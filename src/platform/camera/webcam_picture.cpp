#include "platform/camera/webcam_picture.h"

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

#ifdef JUGGLE_HAVE_OPENCV
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#endif

namespace juggle {

#ifdef JUGGLE_HAVE_OPENCV

struct WebcamPicture::Impl {
  // A camera that fails this many reads in a row is taken as gone.
  static constexpr int kMaxFailedReads = 30;

  int device = 0;
  bool mirror = true;
  int width = 0, height = 0;
  cv::VideoCapture capture;
  cv::Mat frame;    // what the camera gave (capture thread)
  cv::Mat resized;  // the frame at the buffers' size, when the camera changes size on the way
  std::vector<std::uint8_t> buffers[3];
  // Indices into buffers: the one being filled, the newest complete one, the one the main thread shows.
  int back = 0, ready = 1, front = 2;
  bool freshReady = false;
  std::uint64_t readyVersion = 0, frontVersion = 0;
  std::mutex mutex;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{true};
  std::atomic<std::uint64_t> captured{0};
  std::thread thread;

  // Converts `frame` into buffers[back] (capture thread, or Open before the thread starts).
  bool Convert() {
    if (frame.empty()) return false;
    const cv::Mat* src = &frame;
    if (frame.cols != width || frame.rows != height) {
      cv::resize(frame, resized, cv::Size(width, height), 0, 0, cv::INTER_AREA);
      src = &resized;
    }
    cv::Mat dst(height, width, CV_8UC4, buffers[back].data());
    switch (src->channels()) {
      case 1:
        cv::cvtColor(*src, dst, cv::COLOR_GRAY2RGBA);
        break;
      case 3:
        cv::cvtColor(*src, dst, cv::COLOR_BGR2RGBA);
        break;
      case 4:
        cv::cvtColor(*src, dst, cv::COLOR_BGRA2RGBA);
        break;
      default:
        return false;
    }
    // cvtColor writes into the buffer as long as size and type match; it never reallocates `dst` here.
    return dst.data == buffers[back].data();
  }

  void Publish() {
    std::lock_guard lock(mutex);
    std::swap(back, ready);
    readyVersion = captured.fetch_add(1) + 1;
    freshReady = true;
  }

  void Run() {
    int failed = 0;
    while (!stop.load()) {
      if (!capture.read(frame) || !Convert()) {
        if (++failed >= kMaxFailedReads) {
          Debug::LogError(
              Format("Camera {0} stopped delivering pictures (unplugged or taken by another program); "
                     "the last picture stays on screen. Restart the game to try again",
                     device));
          running = false;
          return;
        }
        continue;
      }
      failed = 0;
      Publish();
    }
  }
};

std::unique_ptr<WebcamPicture> WebcamPicture::Open(int device, bool mirror) {
  if (device < 0) {
    Debug::LogError(
        Format("Camera {0} could not be opened: camera numbers start at 0 (use --camera 0 for the "
               "first camera)",
               device));
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->device = device;
  impl->mirror = mirror;
  bool opened = false;
  try {
    opened = impl->capture.open(device) && impl->capture.isOpened();
  } catch (const cv::Exception& e) {
    Debug::LogError(Format("Camera {0} could not be opened: {1}", device, e.what()));
    return nullptr;
  }
  if (!opened) {
    Debug::LogError(
        Format("Camera {0} could not be opened: check that a webcam is connected and not in use by "
               "another program, or pick another one with --camera N",
               device));
    return nullptr;
  }
  // The first picture fixes the size of the buffers.
  bool first = false;
  for (int i = 0; i < Impl::kMaxFailedReads && !first; ++i)
    first = impl->capture.read(impl->frame) && !impl->frame.empty();
  if (!first) {
    Debug::LogError(
        Format("Camera {0} opened but gave no picture: check that it is not in use by another "
               "program, or pick another one with --camera N",
               device));
    return nullptr;
  }
  impl->width = impl->frame.cols;
  impl->height = impl->frame.rows;
  for (auto& b : impl->buffers) b.assign(static_cast<std::size_t>(impl->width) * impl->height * 4, 0);
  if (!impl->Convert()) {
    Debug::LogError(
        Format("Camera {0} gives pictures of an unsupported format ({1} channels); pick another one "
               "with --camera N",
               device, impl->frame.channels()));
    return nullptr;
  }
  impl->Publish();
  Debug::Log(Format("Camera {0} opened: {1} x {2}", device, impl->width, impl->height));
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->Run(); });
  return std::unique_ptr<WebcamPicture>(new WebcamPicture(std::move(impl)));
}

bool WebcamPicture::Available() { return true; }

WebcamPicture::WebcamPicture(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}

WebcamPicture::~WebcamPicture() {
  m_Impl->stop = true;
  if (m_Impl->thread.joinable()) m_Impl->thread.join();
  m_Impl->capture.release();
}

bool WebcamPicture::Fetch(PictureView& out) {
  Impl& m = *m_Impl;
  {
    std::lock_guard lock(m.mutex);
    if (m.freshReady) {
      std::swap(m.front, m.ready);
      m.frontVersion = m.readyVersion;
      m.freshReady = false;
    }
  }
  if (m.frontVersion == 0) return false;
  out.rgba = m.buffers[m.front].data();
  out.width = m.width;
  out.height = m.height;
  out.version = m.frontVersion;
  out.mirror = m.mirror;
  return true;
}

int WebcamPicture::device() const { return m_Impl->device; }
int WebcamPicture::width() const { return m_Impl->width; }
int WebcamPicture::height() const { return m_Impl->height; }
std::uint64_t WebcamPicture::framesCaptured() const { return m_Impl->captured.load(); }
bool WebcamPicture::running() const { return m_Impl->running.load(); }

#else  // no OpenCV

struct WebcamPicture::Impl {};

std::unique_ptr<WebcamPicture> WebcamPicture::Open(int device, bool /*mirror*/) {
  Debug::LogError(
      Format("Camera {0} could not be opened: this build has no webcam support (OpenCV was not found "
             "when it was configured; install the OpenCV core, imgproc, video and videoio development "
             "packages and configure again)",
             device));
  return nullptr;
}

bool WebcamPicture::Available() { return false; }
WebcamPicture::WebcamPicture(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
WebcamPicture::~WebcamPicture() = default;
bool WebcamPicture::Fetch(PictureView&) { return false; }
int WebcamPicture::device() const { return -1; }
int WebcamPicture::width() const { return 0; }
int WebcamPicture::height() const { return 0; }
std::uint64_t WebcamPicture::framesCaptured() const { return 0; }
bool WebcamPicture::running() const { return false; }

#endif

}  // namespace juggle
