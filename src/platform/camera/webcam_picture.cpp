#include "platform/camera/webcam_picture.h"

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

#ifdef JUGGLE_HAVE_OPENCV
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#endif

namespace juggle {

#ifdef JUGGLE_HAVE_OPENCV

namespace {
// OpenCV's own warnings (a camera that is not there, the end of a picture sequence) would repeat what our
// error lines say; keep its errors unless the user asked for more with OPENCV_LOG_LEVEL.
void QuietOpenCv() {
  if (!std::getenv("OPENCV_LOG_LEVEL")) cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
}
}  // namespace

struct WebcamPicture::Impl {
  // A camera that fails this many reads in a row is taken as gone.
  static constexpr int kMaxFailedReads = 30;

  int device = -1;   // -1: a video file
  std::string name;  // "Camera 0" or "Video file 'clip.y4m'", for log lines
  bool mirror = true;
  double framePeriod = 0;  // seconds per frame of a video file (a camera paces itself)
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

  bool Read() {
    if (capture.read(frame) && !frame.empty()) return true;
    if (device >= 0) return false;
    // A video file starts again at its end.
    capture.set(cv::CAP_PROP_POS_FRAMES, 0);
    return capture.read(frame) && !frame.empty();
  }

  // Converts `frame` into buffers[back] (capture thread, or Start before the thread starts).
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
    auto next = std::chrono::steady_clock::now();
    while (!stop.load()) {
      if (framePeriod > 0) {
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(framePeriod));
        std::this_thread::sleep_until(next);
      }
      if (!Read() || !Convert()) {
        if (++failed >= kMaxFailedReads) {
          Debug::LogError(
              Format("{0} stopped delivering pictures (unplugged or taken by another program); the "
                     "last picture stays on screen. Restart the game to try again",
                     name));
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
  QuietOpenCv();
  auto impl = std::make_unique<Impl>();
  impl->device = device;
  impl->name = Format("Camera {0}", device);
  impl->mirror = mirror;
  bool opened = false;
  try {
    // Webcams on Linux are Video4Linux devices; naming the back end keeps OpenCV from probing the others
    // (FireWire, GStreamer), which are slow to give up and leak memory on the way.
    opened = impl->capture.open(device, cv::CAP_V4L2) && impl->capture.isOpened();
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
  return Start(std::move(impl));
}

std::unique_ptr<WebcamPicture> WebcamPicture::OpenFile(const std::string& path, bool mirror) {
  QuietOpenCv();
  auto impl = std::make_unique<Impl>();
  impl->name = Format("Video file '{0}'", path);
  impl->mirror = mirror;
  bool opened = false, sequence = false;
  try {
    // A numbered picture sequence is read picture by picture; anything else goes to the video decoders.
    sequence = path.find('%') != std::string::npos;
    opened = impl->capture.open(path, sequence ? cv::CAP_IMAGES : cv::CAP_ANY) && impl->capture.isOpened();
  } catch (const cv::Exception& e) {
    Debug::LogError(Format("Video file '{0}' could not be played: {1}", path, e.what()));
    return nullptr;
  }
  if (!opened) {
    Debug::LogError(
        Format("Video file '{0}' could not be played: check the path and that it is a video", path));
    return nullptr;
  }
  // A picture sequence has no frame rate of its own.
  const double fps = sequence ? 30.0 : impl->capture.get(cv::CAP_PROP_FPS);
  impl->framePeriod = 1.0 / (fps > 0 && fps < 1000 ? fps : 30.0);
  return Start(std::move(impl));
}

std::unique_ptr<WebcamPicture> WebcamPicture::Start(std::unique_ptr<Impl> impl) {
  // The first picture fixes the size of the buffers.
  bool first = false;
  for (int i = 0; i < Impl::kMaxFailedReads && !first; ++i) first = impl->Read();
  if (!first) {
    Debug::LogError(
        Format("{0} opened but gave no picture: check that it is not in use by another program, or "
               "pick another one with --camera N",
               impl->name));
    return nullptr;
  }
  impl->width = impl->frame.cols;
  impl->height = impl->frame.rows;
  for (auto& b : impl->buffers) b.assign(static_cast<std::size_t>(impl->width) * impl->height * 4, 0);
  if (!impl->Convert()) {
    Debug::LogError(
        Format("{0} gives pictures of an unsupported format ({1} channels); pick another one with "
               "--camera N",
               impl->name, impl->frame.channels()));
    return nullptr;
  }
  impl->Publish();
  Debug::Log(Format("{0} opened: {1} x {2}", impl->name, impl->width, impl->height));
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

std::unique_ptr<WebcamPicture> WebcamPicture::OpenFile(const std::string& path, bool /*mirror*/) {
  Debug::LogError(
      Format("Video file '{0}' could not be played: this build has no video support (OpenCV was not "
             "found when it was configured)",
             path));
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
