#pragma once
// The vision back end that finds the feet in the picture the game sends (--vision webcam; with --camera N
// that picture is the webcam's). It reads the detector's settings from the detection model file and the
// reported label from the detection label file at "InitVision", and runs a ShoeDetector on a thread of its
// own (a later "InitVision" starts a fresh detector, which learns the empty floor again: recalibration):
//
//   main thread   "Detection"/"DetectToClassify": the frame texture's pixels are copied into a reused buffer
//                 and handed over (a frame that is still waiting when the next one comes is answered without
//                 a result, so that the detector always works on the newest one);
//   worker        detects, writes the result text ({"Recog":[...]}, boxes in detection-picture pixels,
//                 best first, with "Status":"calibrating" while the floor is learned and "Warning":"dark"
//                 or "nofloor" when the picture says so) and answers;
//   no threads    (a build without them, as the browser's) the worker's part runs on the main thread, at
//                 once for each frame.
//
// Every frame is answered exactly once: an empty text before "InitVision", after
// "StopVision", for "Classification" (no classifier runs here) and for a frame
// that could not be read or detected (with a warning at most once a second). "StopVision" and the destructor
// answer what is still waiting and join the worker; a later "InitVision" starts afresh.
//
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "plugins/shoe_detector.h"
#include "plugins/vision_plugin.h"

namespace juggle {

class WebcamVision final : public VisionPlugin {
 public:
  // The label used when the label file gives none.
  static constexpr std::string_view kDefaultLabel = "Footwear";

  static bool Available() { return true; }

  WebcamVision();
  ~WebcamVision() override;
  WebcamVision(const WebcamVision&) = delete;
  WebcamVision& operator=(const WebcamVision&) = delete;

  // Writes the result text for the boxes: {"Recog":[{"Category":label,"ModelName":label,"x":..,"y":..,
  // "w":..,"h":..,"score":..},...]}. Reuses out's capacity.
  // With calibrating, "Status":"calibrating" follows the boxes; a warning ("dark", "nofloor") follows as
  // "Warning".
  static void WriteResult(std::span<const FootBox> boxes, std::string_view label, std::string& out,
                          bool calibrating = false, std::string_view warning = {});
  // The warning of the detector's notes: "dark", "nofloor" or empty.
  static std::string_view WarningOf(const ShoeDetector::Notes& notes);

  // Frames answered so far, and of those the ones the detector looked at (any thread).
  std::uint64_t framesAnswered() const { return m_Answered.load(); }
  std::uint64_t framesDetected() const { return m_Detected.load(); }
  // Whether the worker runs (between "InitVision" and "StopVision"). Main thread.
  bool running() const { return m_Inline || m_Worker.joinable(); }
  // The settings and label read at the last "InitVision". Main thread.
  const ShoeDetectorSettings& settings() const { return m_Settings; }
  const std::string& label() const { return m_Label; }

 protected:
  void OnInitVision(const InitParams& params) override;
  void OnFrame(CommEnum::VisionMode mode, std::int32_t texture) override;
  void OnStopVision() override;
  // The weight trades the detector's sensitivity: 0.5 keeps the model file's threshold, 1 halves it (more of
  // the picture counts as foreground), 0 doubles it. Applied by the worker before its next picture.
  void OnSetWeight(float weight) override;

 private:
  struct Picture {
    std::vector<float> data;  // floats, so that float pixels are aligned; byte formats use it as bytes
    int width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBAFloat32;
  };
  // At most one warning line a second; the lines held back are counted in the next one. Any thread.
  class WarningLimit {
   public:
    void Warn(std::string_view line);

   private:
    std::mutex m_Mutex;
    std::chrono::steady_clock::time_point m_Last{};
    bool m_Any = false;
    int m_Held = 0;
  };

  void StartWorker();
  void StopWorker();
  void AnswerEmpty();
  void Run();
  void Process();

  ShoeDetectorSettings m_Settings;
  std::string m_Label{kDefaultLabel};
  bool m_WarnedClassify = false;
  Picture m_Incoming;  // main thread: filled from the texture
  WarningLimit m_Warnings;

  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  Picture m_Pending;  // handed over, waiting for the worker
  bool m_HasPending = false;
  std::uint64_t m_Owed = 0;  // frames to answer with an empty text, before the pending one
  bool m_Stop = false;

  // The worker's own.
  std::unique_ptr<ShoeDetector> m_Detector;
  Picture m_Working;
  std::vector<FootBox> m_Boxes;
  std::string m_Text;
  std::string m_WorkerLabel;

  std::atomic<std::uint64_t> m_Answered{0}, m_Detected{0};
  std::atomic<float> m_Weight{0.5f};
  float m_WeightApplied = 0.5f;  // worker
  std::thread m_Worker;
  bool m_Inline = false;  // no threads in this build: frames are detected as they come, on the main thread
};

}  // namespace juggle
