/*
 * Answers game frames with shoe boxes found by a ShoeDetector, on a worker thread where the build
 * has threads. OnFrame copies the texture into m_Incoming and swaps it into m_Pending under
 * m_Mutex; Run swaps that into m_Working, and Process detects and writes m_Text. Frames dropped or
 * unreadable while the worker runs are counted in m_Owed, and it sends their empty answers. The
 * detector, boxes and text belong to the worker while it runs, so the main thread touches them
 * only before starting it or after joining it.
 */
#include "plugins/webcam_vision.h"

#include <cmath>

#include <charconv>
#include <exception>
#include <filesystem>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/main_loop.h"
#include "plugins/model_file.h"

namespace juggle {
namespace {

void AppendNumber(std::string& out, float v, int decimals) {
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed, decimals);
  if (ec == std::errc())
    out.append(buffer, end);
  else
    out.push_back('0');
}

// The label as a JSON string body: quotes, backslashes and control characters escaped.
void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    // Unsigned, because a plain char may be signed: UTF-8 bytes from 0x80 up would then be
    // negative and be taken for control characters by the test against 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
}

std::string Joined(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::string_view WebcamVision::WarningOf(const ShoeDetector::Notes& notes) {
  // Darkness wins when both notes are set, since the result has room for one warning.
  if (notes.dark) return "dark";
  if (notes.noFloor) return "nofloor";
  return {};
}

void WebcamVision::WriteResult(std::span<const FootBox> boxes, std::string_view label, std::string& out,
                               bool calibrating, std::string_view warning) {
  // assign drops the previous frame's text. With no boxes the result is still a full object,
  // {"Recog":[]}, unlike the empty text that stands for no result.
  out.assign("{\"Recog\":[");
  bool first = true;
  for (const FootBox& b : boxes) {
    if (!first) out.push_back(',');
    first = false;
    out.append("{\"Category\":\"");
    AppendEscaped(out, label);
    out.append("\",\"ModelName\":\"");
    AppendEscaped(out, label);
    out.append("\",\"x\":");
    AppendNumber(out, b.x, 1);
    out.append(",\"y\":");
    AppendNumber(out, b.y, 1);
    out.append(",\"w\":");
    AppendNumber(out, b.w, 1);
    out.append(",\"h\":");
    AppendNumber(out, b.h, 1);
    out.append(",\"score\":");
    AppendNumber(out, b.score, 3);
    out.push_back('}');
  }
  out.push_back(']');
  if (calibrating) out.append(",\"Status\":\"calibrating\"");
  if (!warning.empty()) {
    out.append(",\"Warning\":\"");
    AppendEscaped(out, warning);
    out.push_back('"');
  }
  out.push_back('}');
}

void WebcamVision::WarningLimit::Warn(std::string_view line) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(m_Mutex);
  // With lines at 0, 0.3, 0.6 and 1.2 seconds, the first is written, two are held and the fourth
  // is written with a count of 2. Held lines show up only with a later warning.
  if (m_Any && now - m_Last < std::chrono::seconds(1)) {
    ++m_Held;
    return;
  }
  if (m_Held > 0)
    Debug::LogWarning(Format("{0} ({1} more like it in the last second)", line, m_Held));
  else
    Debug::LogWarning(line);
  m_Any = true;
  m_Last = now;
  m_Held = 0;
}

WebcamVision::WebcamVision() {
  m_Text.reserve(1024);
  m_WorkerLabel.reserve(64);
}

WebcamVision::~WebcamVision() { StopWorker(); }

// ------------------------------------------------------------ start and stop

void WebcamVision::OnInitVision(const InitParams& params) {
  // A second "InitVision" starts afresh: what is waiting is answered, the background is learned anew.
  StopWorker();

  ShoeDetectorSettings settings;
  if (params.deModel.empty()) {
    Debug::LogWarning(
        "The webcam vision back end was started without a detection model file: it uses its built-in "
        "detector settings");
  } else {
    const std::string path = Joined(params.dataPath, params.deModel);
    ModelFile file;
    if (ModelFile::Load(path, file))
      settings = ShoeDetectorSettings::FromModel(file);
    else
      Debug::LogWarning(
          Format("The webcam vision back end uses its built-in detector settings ('{0}' could "
                 "not be read)",
                 path));
  }
  std::string label(kDefaultLabel);
  if (!params.deLabel.empty()) {
    const std::string path = Joined(params.dataPath, params.deLabel);
    std::vector<std::string> labels;
    if (LoadLabels(path, labels) && !labels.empty())
      label = labels.front();
    else
      Debug::LogWarning(
          Format("The label file '{0}' gives no label: the webcam detector reports '{1}'; put the label on "
                 "its first line",
                 path, kDefaultLabel));
  }
  m_Settings = settings;
  m_Label = std::move(label);
  m_WarnedClassify = false;
  Debug::Log(Format(
      "Webcam vision: learning the empty floor for up to {0} frames (step out of view), then reporting up "
      "to {1} '{2}' boxes",
      m_Settings.calibrationFrames, m_Settings.maxBoxes, m_Label));
  StartWorker();
}

void WebcamVision::OnStopVision() {
  StopWorker();
  // Comes after the join, since the worker uses the detector until then. Dropping it makes the
  // next start build a new one instead of recalibrating this one.
  m_Detector.reset();
}

void WebcamVision::StartWorker() {
  // A start again with the same settings (AGAIN in the camera tutorial) keeps the detector, which learns the
  // floor anew but knows the old one: it waits while the player still stands in view.
  if (m_Detector && m_Detector->settings() == m_Settings) {
    m_Detector->Recalibrate();
    // Back to factor 1, to match m_WeightApplied below; Process then applies the current weight
    // again if it is not 0.5.
    m_Detector->SetSensitivity(1);
  } else {
    m_Detector = std::make_unique<ShoeDetector>(m_Settings);
  }
  m_WeightApplied = 0.5f;  // a fresh detector has the settings' own sensitivity
  m_WorkerLabel = m_Label;
  m_Boxes.clear();
  m_Boxes.reserve(static_cast<std::size_t>(m_Settings.maxBoxes));
  {
    std::lock_guard lock(m_Mutex);
    // Still true from the last StopWorker, which would make a new worker return at once. m_Owed
    // and m_HasPending need no reset, as Run returns only when both are clear.
    m_Stop = false;
  }
  // Without threads (the browser build) the detector runs on the main thread, right when a frame comes.
  m_Inline = !WorkerThreadsAvailable();
  if (!m_Inline) {
    m_Worker = std::thread([this] { Run(); });
    TrackThread(m_Worker);
  }
}

void WebcamVision::StopWorker() {
  if (m_Inline) {
    m_Inline = false;
    m_Detector.reset();
    return;
  }
  if (!m_Worker.joinable()) return;
  {
    std::lock_guard lock(m_Mutex);
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep.
    m_Stop = true;
  }
  m_Wake.notify_one();
  UntrackThread(m_Worker);
  m_Worker.join();
}

// ------------------------------------------------------------ frames (main thread)

void WebcamVision::AnswerEmpty() {
  // Without a worker nobody would collect the debt, so the answer goes out at once.
  if (m_Inline) {
    ++m_Answered;
    Answer(std::string_view());
    return;
  }
  {
    std::lock_guard lock(m_Mutex);
    ++m_Owed;
  }
  m_Wake.notify_one();
}

void WebcamVision::OnFrame(CommEnum::VisionMode mode, std::int32_t texture) {
  if (!running()) {
    // Not started (or stopped): nothing to detect with.
    ++m_Answered;  // counted before it is sent, so a reader that has the answer sees it counted
    Answer(std::string_view());
    return;
  }
  if (mode == CommEnum::VisionMode::CLASSIFY_MODE) {
    if (!m_WarnedClassify)
      Debug::LogWarning(
          "The webcam vision back end runs no classifier: frames sent for classification are answered "
          "without a result (use the detection mode)");
    m_WarnedClassify = true;
    AnswerEmpty();
    return;
  }
  const TextureHandle handle = texture;
  if (!Textures::IsValid(handle) || Textures::IsRenderTexture(handle)) {
    m_Warnings.Warn(
        Format("The webcam vision back end got texture {0}, which is not a live memory texture: "
               "the frame is answered without a result (the vision camera must send its "
               "detection texture)",
               texture));
    AnswerEmpty();
    return;
  }
  try {
    Picture& p = m_Incoming;
    p.width = Textures::Width(handle);
    p.height = Textures::Height(handle);
    p.format = Textures::Format(handle);
    const std::size_t bytes =
        static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * BytesPerPixel(p.format);
    // Grows at the first frame (and for a larger picture); never shrinks.
    if (p.data.size() * sizeof(float) < bytes) p.data.resize((bytes + sizeof(float) - 1) / sizeof(float));
    if (!Textures::CopyPixels(handle, p.data.data(), bytes)) {
      m_Warnings.Warn(
          Format("The webcam vision back end could not read the pixels of texture {0}: the frame is "
                 "answered without a result",
                 texture));
      AnswerEmpty();
      return;
    }
  } catch (const std::exception& e) {
    m_Warnings.Warn(
        Format("The webcam vision back end could not copy frame texture {0} ({1}): the frame is "
               "answered without a result",
               texture, e.what()));
    AnswerEmpty();
    return;
  }
  if (m_Inline) {
    // Swapping hands over the pixels without copying them and gives back a buffer to fill next
    // time.
    std::swap(m_Incoming, m_Working);
    Process();
    ++m_Answered;
    Answer(m_Text);
    return;
  }
  {
    std::lock_guard lock(m_Mutex);
    // If A still waits when B arrives, B takes its place, A's pixels land in m_Incoming to be
    // overwritten, and m_Owed rises by one for A.
    std::swap(m_Incoming, m_Pending);
    // A frame the worker has not taken yet gives way to the newer one; it still gets its answer.
    if (m_HasPending) ++m_Owed;
    m_HasPending = true;
  }
  m_Wake.notify_one();
}

// ------------------------------------------------------------ the worker

void WebcamVision::Run() {
  std::unique_lock lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [this] { return m_Stop || m_Owed > 0 || m_HasPending; });
    if (m_Stop && m_HasPending) {
      // Stopping: what still waits is answered without a result.
      m_HasPending = false;
      ++m_Owed;
    }
    while (m_Owed > 0) {
      --m_Owed;
      // Released while sending, so OnFrame can go on queueing; m_Owed was lowered first, so the
      // count is right for whoever takes the lock next.
      lock.unlock();
      ++m_Answered;
      Answer(std::string_view());
      lock.lock();
    }
    if (m_HasPending) {
      std::swap(m_Pending, m_Working);
      m_HasPending = false;
      lock.unlock();
      Process();
      ++m_Answered;
      Answer(m_Text);
      lock.lock();
      // Goes back round, because frames or a stop may have come during detection; the loop ends
      // only with nothing left to answer.
      continue;
    }
    if (m_Stop) return;
  }
}

void WebcamVision::OnSetWeight(float weight) { m_Weight.store(weight); }

void WebcamVision::Process() {
  // Cleared first, so each failing path below leaves the empty text that means no result.
  m_Text.clear();
  if (const float w = m_Weight.load(); w != m_WeightApplied) {
    m_WeightApplied = w;
    // Maps the weights 0, 0.5 and 1 to the factors 0.5, 1 and 2; equal steps in weight give equal
    // ratios.
    m_Detector->SetSensitivity(std::exp2((static_cast<double>(w) - 0.5) * 2));
  }
  try {
    const FootImage image{m_Working.data.data(), m_Working.width, m_Working.height, m_Working.format};
    const ShoeDetector::Status status = m_Detector->Detect(image, m_Boxes);
    // Also counts a frame whose status is Failed, but not one whose detection threw.
    ++m_Detected;
    if (status != ShoeDetector::Status::Failed)
      WriteResult(m_Boxes, m_WorkerLabel, m_Text, status == ShoeDetector::Status::Calibrating,
                  WarningOf(m_Detector->notes()));
    else
      m_Warnings.Warn(
          Format("The webcam detector could not use a {0} x {1} frame ({2}): it is answered without "
                 "a result",
                 m_Working.width, m_Working.height, m_Detector->lastError()));
  } catch (const std::exception& e) {
    // The exception may have come halfway through WriteResult, and a half-written object must not
    // be sent.
    m_Text.clear();
    m_Warnings.Warn(
        Format("The webcam detector failed on a frame ({0}): it is answered without a result", e.what()));
  }
}

}  // namespace juggle
