#include "platform/camera/webcam_picture.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/main_loop.h"
#include "platform/engine/time.h"

namespace juggle {
namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct WebcamPicture::Impl {
  // A camera that fails this many reads in a row is taken as gone.
  static constexpr int kMaxFailedReads = 30;
  // A played picture that nobody takes for this long (game seconds) gives way to the next one anyway.
  static constexpr double kTakeTimeout = 1.0;
  // A played source starts on its own when nothing has taken its first picture for this long.
  static constexpr double kStartTimeout = 3.0;

  std::unique_ptr<PictureReader> reader;
  std::string name;
  bool mirror = true;
  bool loop = false;
  double fps = 30;
  int width = 0, height = 0;
  std::atomic<std::uint64_t> captured{0};
  std::uint64_t shown = 0;
  std::atomic<bool> running{true};

  // Camera: the capture thread's three buffers (filled, newest complete, shown).
  CameraPicture buffers[3];
  double times[3] = {0, 0, 0};
  int back = 0, ready = 1, front = 2;
  bool freshReady = false;
  std::uint64_t readyVersion = 0, frontVersion = 0;
  std::mutex mutex;
  std::atomic<bool> stop{false};
  std::thread thread;
  bool polled = false;  // no capture thread: Fetch reads the camera
  int failedPolls = 0;

  // File or folder, on the main thread.
  CameraPicture current;
  double currentTime = 0;
  std::uint64_t version = 0, taken = 0;
  bool anyTaken = false;
  double firstFetch = -1;  // game time of the first picture shown
  double start = -1;       // game time at which playing started
  double shownAt = 0;
  std::uint64_t index = 0;  // pictures read
  bool ended = false;

  // The slow read goes into the back buffer without the lock, so Fetch waits only for the swap.
  // stop is looked at between reads, so the destructor may have to wait for one read to finish.
  void Run() {
    int failed = 0;
    while (!stop.load()) {
      std::string error;
      const PictureReader::Result r = reader->Next(buffers[back], error);
      if (r != PictureReader::Result::Picture) {
        if (++failed >= kMaxFailedReads) {
          Debug::LogError(Format(
              "{0} stopped delivering pictures ({1}); the last picture stays on screen. Check the cable "
              "and that no other program uses it, then restart the game",
              name, error.empty() ? std::string("no picture") : error));
          running = false;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      failed = 0;
      times[back] = SteadySeconds();
      std::lock_guard lock(mutex);
      // If Fetch has not taken the previous ready picture, it becomes the back buffer and is
      // overwritten, so a slow caller gets the newest picture and no queue builds up.
      std::swap(back, ready);
      readyVersion = captured.fetch_add(1) + 1;
      freshReady = true;
    }
  }

  // The polled camera's step: a new picture when there is one (End: none yet). A camera that fails is gone.
  void Poll() {
    std::string error;
    const PictureReader::Result r = reader->Next(buffers[back], error);
    if (r == PictureReader::Result::End) return;
    if (r == PictureReader::Result::Failed) {
      if (++failedPolls < kMaxFailedReads && error.empty()) return;
      Debug::LogError(
          Format("{0} stopped delivering pictures ({1}); the game shows no camera picture. "
                 "Allow the camera again and reload the page",
                 name, error.empty() ? std::string("no picture") : error));
      running = false;
      return;
    }
    failedPolls = 0;
    times[back] = SteadySeconds();
    std::swap(back, ready);
    readyVersion = captured.fetch_add(1) + 1;
    freshReady = true;
  }

  // Reads the next picture of a file or folder into `current`; false at the end (or after a failure, which
  // is logged and skipped).
  bool ReadNext() {
    // Each picture of a folder may be refused once (it is skipped without a word after that), and one
    // rewind at the end.
    const std::size_t attempts = 3 + reader->count();
    for (std::size_t attempt = 0; attempt < attempts; ++attempt) {
      std::string error;
      const PictureReader::Result r = reader->Next(current, error);
      if (r == PictureReader::Result::Picture) {
        currentTime = SteadySeconds();
        ++index;
        captured.fetch_add(1);
        ++version;
        return true;
      }
      if (r == PictureReader::Result::End) {
        if (loop && reader->Rewind()) continue;
        return false;
      }
      Debug::LogWarning(Format("{0}: {1}; the picture is skipped", name, error));
    }
    return false;
  }
};

std::unique_ptr<WebcamPicture> WebcamPicture::Open(const CameraOptions& options) {
  std::string error;
  std::unique_ptr<PictureReader> reader = PictureReader::Open(options.source, options.wish, error);
  if (!reader) {
    Debug::LogError(Format("The camera picture could not be opened: {0}", error));
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->name = reader->name();
  impl->mirror = options.mirror;
  impl->loop = options.loop;
  impl->reader = std::move(reader);
  PictureReader& r = *impl->reader;
  if (r.kind() == PictureReader::Kind::Device) {
    // The first picture fixes the size.
    CameraPicture& first = impl->buffers[impl->back];
    std::string why;
    PictureReader::Result got = PictureReader::Result::Failed;
    for (int i = 0; i < Impl::kMaxFailedReads && got != PictureReader::Result::Picture; ++i)
      got = r.Next(first, why);
    if (got != PictureReader::Result::Picture) {
      Debug::LogError(
          Format("{0} opened but gave no picture ({1}): check that no other program uses it, or try "
                 "another one with --camera N",
                 impl->name, why));
      return nullptr;
    }
    impl->width = first.width;
    impl->height = first.height;
    impl->fps = r.fps();
    impl->times[impl->back] = SteadySeconds();
    std::swap(impl->back, impl->ready);
    impl->readyVersion = impl->captured.fetch_add(1) + 1;
    impl->freshReady = true;
    Debug::Log(Format("{0} opened: {1} x {2}{3}", impl->name, impl->width, impl->height,
                      impl->fps > 0 ? Format(" at {0} pictures a second", impl->fps) : std::string()));
    Impl* raw = impl.get();
    // Without threads (the browser build) the main thread asks the camera for a new picture at each frame.
    impl->polled = !WorkerThreadsAvailable();
    if (!impl->polled) impl->thread = std::thread([raw] { raw->Run(); });
  } else {
    impl->fps = options.fps > 0
                    ? options.fps
                    : (r.kind() == PictureReader::Kind::VideoFile && r.fps() > 0 ? r.fps() : 30.0);
    if (!impl->ReadNext()) {
      Debug::LogError(Format("The camera picture could not be opened: {0} gave no picture", impl->name));
      return nullptr;
    }
    impl->width = impl->current.width;
    impl->height = impl->current.height;
    Debug::Log(Format("{0} opened: {1} x {2}, played at {3} pictures a second{4}", impl->name, impl->width,
                      impl->height, impl->fps,
                      r.count() > 0 ? Format(" ({0} pictures)", static_cast<unsigned long long>(r.count()))
                                    : std::string()));
  }
  return std::unique_ptr<WebcamPicture>(new WebcamPicture(std::move(impl)));
}

std::unique_ptr<WebcamPicture> WebcamPicture::Open(int device, bool mirror) {
  if (device < 0) {
    Debug::LogError(Format(
        "Camera {0} could not be opened: camera numbers start at 0 (use --camera 0 for the first camera)",
        device));
    return nullptr;
  }
  CameraOptions o;
  o.source = std::to_string(device);
  o.mirror = mirror;
  return Open(o);
}

bool WebcamPicture::Available() { return PictureReader::VideoModuleAvailable(); }

WebcamPicture::WebcamPicture(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}

WebcamPicture::~WebcamPicture() {
  m_Impl->stop = true;
  if (m_Impl->thread.joinable()) m_Impl->thread.join();
}

bool WebcamPicture::Fetch(PictureView& out) {
  Impl& m = *m_Impl;
  if (m.reader->kind() == PictureReader::Kind::Device) {
    if (m.polled && m.running) m.Poll();
    if (m.polled && !m.running) return false;  // a camera that stopped shows no picture: "no camera"
    {
      std::lock_guard lock(m.mutex);
      if (m.freshReady) {
        std::swap(m.front, m.ready);
        m.frontVersion = m.readyVersion;
        m.freshReady = false;
        ++m.shown;
      }
    }
    if (m.frontVersion == 0) return false;
    const CameraPicture& p = m.buffers[m.front];
    out.rgba = p.rgba.data();
    out.width = p.width;
    out.height = p.height;
    out.version = m.frontVersion;
    out.captured = m.times[m.front];
  } else {
    const double now = Time::unscaledTime();
    if (m.firstFetch < 0) {
      m.firstFetch = now;
      m.shownAt = now;
      ++m.shown;
    }
    // Playing starts when the vision plug-in takes the first picture (it learns the empty floor from the
    // first ones), or after a while when nothing takes pictures.
    if (m.start < 0 && (m.anyTaken || now - m.firstFetch >= Impl::kStartTimeout)) m.start = now;
    // The next picture is due by the clock, and the shown one went to the plug-in (if one takes pictures).
    const double due = m.start < 0 ? now + 1 : m.start + static_cast<double>(m.index) / m.fps;
    const bool takenOrUnwatched = !m.anyTaken || m.taken >= m.version || now - m.shownAt > Impl::kTakeTimeout;
    if (!m.ended && now + 1e-9 >= due && takenOrUnwatched) {
      if (m.ReadNext()) {
        m.shownAt = now;
        ++m.shown;
      } else {
        m.ended = true;
        m.running = false;
        Debug::Log(Format("{0}: all {1} pictures shown; the last one stays", m.name,
                          static_cast<unsigned long long>(m.index)));
      }
    }
    out.rgba = m.current.rgba.data();
    out.width = m.current.width;
    out.height = m.current.height;
    out.version = m.version;
    out.captured = m.currentTime;
  }
  out.mirror = m.mirror;
  out.live = true;
  return true;
}

void WebcamPicture::OnTaken(std::uint64_t version) {
  // A polled camera (the browser's) starts its stream again when the vision plug-in takes its first picture,
  // so that the plug-in sees the floor the camera shows from then on (a browser's camera has been playing
  // since the page asked for it, which is before the game started).
  if (m_Impl->polled && !m_Impl->anyTaken) m_Impl->reader->Rewind();
  m_Impl->anyTaken = true;
  m_Impl->taken = std::max(m_Impl->taken, version);
}

PictureReader::Kind WebcamPicture::kind() const { return m_Impl->reader->kind(); }
const std::string& WebcamPicture::name() const { return m_Impl->name; }
int WebcamPicture::width() const { return m_Impl->width; }
int WebcamPicture::height() const { return m_Impl->height; }
double WebcamPicture::fps() const { return m_Impl->fps; }
std::uint64_t WebcamPicture::framesCaptured() const { return m_Impl->captured.load(); }
std::uint64_t WebcamPicture::picturesShown() const { return m_Impl->shown; }
bool WebcamPicture::running() const { return m_Impl->running.load(); }
bool WebcamPicture::lost() const {
  return m_Impl->polled && m_Impl->reader->kind() == PictureReader::Kind::Device && !m_Impl->running.load();
}

}  // namespace juggle
