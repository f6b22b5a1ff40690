#pragma once
// The vision camera, on the scene camera whose picture shows the player. After that camera has rendered a
// frame, and only while ReadyToSend is set, it copies the picture, scales it to the detection size and hands
// the scaled texture (by its handle) to the vision bridge: Detect, Classify or DetectToClassify by Mode.
// ReadyToSend is cleared when a frame is captured and set again when its result has come back, so one frame
// at a time is with the plug-in and frames go at the plug-in's pace. When the picture is a camera's, a frame
// is sent only when the camera has a new picture: never the same picture twice.
//
// The class-level members work on the registered camera (the first one created; a second one stays
// unregistered): without one the getters answer INVALID, 0 or false and the others do nothing.
#include <optional>
#include <string>
#include <string_view>

#include "foundation/comm_enum.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/render/texture.h"
#include "vision/vision_result.h"

namespace juggle {

class VisionCamera : public Behaviour {
 public:
  static constexpr std::string_view kCaptureRoutine = "DoingCapture";

  // The registered camera.
  inline static Ref<VisionCamera> s_Instance;

  // Copy of the full rendered picture (screen size); created at the first frame.
  TextureHandle _capturedRT = kNoTexture;
  // The frame sent to the plug-in (detection size, no mipmaps); created at the first frame.
  TextureHandle _texScreen_S = kNoTexture;
  bool _visionStart = false;
  bool _readyToSend = true;
  CommEnum::VisionMode _visionMode = CommEnum::VisionMode::DETECT_MODE;
  float _detectionWidth = 224;
  float _detectionHeight = 400;
  // 32-bit float RGBA when set, 8-bit RGB when clear; also passed to the plug-in.
  bool FLOAT_TEXTURE = true;
  // Data folder given to the plug-in by VisionStart().
  std::string _visionFilePath;
  // In a window: how long (milliseconds) the camera waits for the answer to the frame it just sent, so that a
  // back end that answers within that time (a detector on a thread of its own takes one or two) has its
  // result taken into the trackers and drawn in this same frame rather than the next. 0: never wait. Headless
  // runs never wait: their results reach the game at frames that depend only on the input.
  float _sameFrameWaitMs = 4;

  static CommEnum::VisionMode Mode();
  static void SetMode(CommEnum::VisionMode mode);
  static float DetectionWidth();
  static float DetectionHeight();
  static bool ReadyToSend();
  static void SetReadyToSend(bool ready);
  // What the registered camera knows of the frame it is handing to the bridge now: the picture's capture time
  // and the detection ratio (detection size over the scaled screen size). Empty without a camera.
  static FrameStamp SendingFrame();
  // Arms the frame flow: frames on, ReadyToSend set.
  static void StartVision();
  static void StopVision();

  // Starts the plug-in with the detection model in the current mode.
  void InitVision();
  // Starts the plug-in with the files of the current mode, from the persistent data folder, and sends frames.
  void VisionStart();
  void VisionStart(CommEnum::VisionMode mode, std::string_view data_path, std::string_view de_model,
                   std::string_view de_label, std::string_view cl_model, std::string_view cl_label,
                   std::optional<std::string_view> find_category,
                   std::optional<std::string_view> find_target);

  // Frames handed to the bridge since creation (for tools and tests).
  std::uint64_t framesSent() const { return m_FramesSent; }
  // Steady-clock seconds at which the camera took the picture last sent (0: not a camera's picture).
  double sentCaptureTime() const { return m_SentCapture; }

  void Awake() override;
  void Start() override;
  void OnPostRender() override;
  void OnDestroy() override;

 private:
  Routine DoingCapture(TextureHandle source, TextureHandle target);
  void HandToBridge(TextureHandle target);
  // Waits up to _sameFrameWaitMs for the answer to the frame just sent and delivers it (windowed runs only).
  void TakeAnswerThisFrame();

  std::uint64_t m_FramesSent = 0;
  std::uint64_t m_LastSentVersion = 0;  // of a camera's picture
  double m_SentCapture = 0;
  double m_SendingClock = 0;  // steady-clock seconds of the picture being sent
};

}  // namespace juggle
