/*
 * Sends the rendered picture to the vision plug-in, one frame at a time. Awake registers the
 * camera and gives the bridge its hooks, Start makes the two textures, and OnPostRender decides
 * after a render whether to send. A sent frame disarms the camera, gets its time stamp, and is
 * scaled in DoingCapture before HandToBridge passes it on. The camera sends again only after
 * _readyToSend is set once more, normally when the result has been taken in. The static members
 * reach the camera through s_Instance and cope with its absence.
 */
#include "vision/vision_camera.h"

#include <chrono>
#include <thread>

#include "platform/bridge/bridge.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/screen.h"
#include "platform/render/render_system.h"
#include "vision/native_manager.h"
#include "vision/result_path.h"
#include "vision/vision_errors.h"

namespace juggle {
namespace {

using CommEnum::VisionMode;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Null has two causes: without a manager it is returned silently, while a manager that throws
// NullReferenceError is logged first. Callers have to test the pointer.
INativeVision* VisionBridge() {
  NativeManager* manager = NativeManager::Instance();
  if (!manager) return nullptr;
  try {
    return manager->GetNativeInstance();
  } catch (const NullReferenceError& e) {
    Debug::LogError(
        Format("The vision camera cannot reach the vision bridge ({0}): no frame is sent. Check "
               "that the AOSManager object exists.",
               e.what()));
    return nullptr;
  }
}

}  // namespace

// ------------------------------------------------------------ class-level members

VisionMode VisionCamera::Mode() {
  const VisionCamera* self = s_Instance.get();
  return self ? self->_visionMode : VisionMode::INVALID;
}

// Later frames use the bridge call of the new mode, but the plug-in is not started again with that
// mode's model files.
void VisionCamera::SetMode(VisionMode mode) {
  if (VisionCamera* self = s_Instance.get()) self->_visionMode = mode;
}

float VisionCamera::DetectionWidth() {
  const VisionCamera* self = s_Instance.get();
  return self ? self->_detectionWidth : 0.f;
}

float VisionCamera::DetectionHeight() {
  const VisionCamera* self = s_Instance.get();
  return self ? self->_detectionHeight : 0.f;
}

bool VisionCamera::ReadyToSend() {
  const VisionCamera* self = s_Instance.get();
  return self && self->_readyToSend;
}

// Only sets the flag; the next frame goes out from a later OnPostRender, not from here.
JUGGLE_RESULT_PATH void VisionCamera::SetReadyToSend(bool ready) {
  if (VisionCamera* self = s_Instance.get()) self->_readyToSend = ready;
}

// Reads m_SendingClock, which OnPostRender sets before the hand-over, so a call made during the
// hand-over gets that frame's time. For a 224 x 400 detection size, a _ratio of 1 and a 1120 x
// 2000 screen, the detection ratio is 0.2 on both axes. If a screen side or _ratio is not
// positive, the stamp keeps its default ratio instead of dividing by zero.
FrameStamp VisionCamera::SendingFrame() {
  const VisionCamera* self = s_Instance.get();
  if (!self) return {};
  FrameStamp stamp;
  stamp.captureClock = self->m_SendingClock;
  const NativeManager* native = NativeManager::Instance();
  const float r = native ? native->_ratio : 1.f;
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  if (sw > 0 && sh > 0 && r > 0)
    stamp.detectionRatio = Vec2{self->_detectionWidth / (r * sw), self->_detectionHeight / (r * sh)};
  return stamp;
}

void VisionCamera::StartVision() {
  if (VisionCamera* self = s_Instance.get()) {
    self->_visionStart = true;
    self->_readyToSend = true;
  }
}

// Both flags are cleared because an answer still under way may set _readyToSend again;
// _visionStart then still keeps OnPostRender from sending.
void VisionCamera::StopVision() {
  if (VisionCamera* self = s_Instance.get()) {
    self->_readyToSend = false;
    self->_visionStart = false;
  }
}

// ------------------------------------------------------------ starting the plug-in

void VisionCamera::InitVision() {
  // Leaves _visionStart as it is, so this call alone does not start the flow of frames.
  if (INativeVision* bridge = VisionBridge())
    bridge->InitVision(CommEnum::ToInt(_visionMode), FLOAT_TEXTURE, _visionFilePath, "de_model.tflite",
                       "de_label.txt", "", "", std::nullopt, std::nullopt);
}

void VisionCamera::VisionStart() {
  _visionFilePath = Application::persistentDataPath();
  while (!_visionFilePath.empty() && _visionFilePath.back() == '/') _visionFilePath.pop_back();
  switch (_visionMode) {
    case VisionMode::CLASSIFY_MODE:
      VisionStart(_visionMode, _visionFilePath, "", "", "cl_model.tflite", "cl_label.txt", "", std::nullopt);
      break;
    case VisionMode::DETECT_MODE:
      VisionStart(_visionMode, _visionFilePath, "de_model.tflite", "de_label.txt", "", "", std::nullopt,
                  std::nullopt);
      break;
    case VisionMode::DETECT_TO_CLASSIFY_MODE:
      VisionStart(_visionMode, _visionFilePath, "de_model.tflite", "de_label.txt", "cl_model.tflite",
                  "cl_label.txt", "Bottle,Can,Cup,Donut,Footwear,Fries,Hamburger,Shark", std::nullopt);
      break;
    default:
      break;
  }
  _visionStart = true;
}

void VisionCamera::VisionStart(VisionMode mode, std::string_view data_path, std::string_view de_model,
                               std::string_view de_label, std::string_view cl_model,
                               std::string_view cl_label, std::optional<std::string_view> find_category,
                               std::optional<std::string_view> find_target) {
  if (INativeVision* bridge = VisionBridge())
    bridge->InitVision(CommEnum::ToInt(mode), FLOAT_TEXTURE, data_path, de_model, de_label, cl_model,
                       cl_label, find_category, find_target);
  _visionStart = true;
  _readyToSend = true;
}

// ------------------------------------------------------------ frames

void VisionCamera::Awake() {
  // The first camera keeps the registration; a later one does not replace it.
  if (!s_Instance) s_Instance = this;
  // The bridge reads the mode when it starts the plug-in and re-arms the camera after every result.
  NativeManager::cameraHooks.mode = &VisionCamera::Mode;
  // The hooks are static functions that look up s_Instance at each call, so a second camera
  // setting them again changes nothing.
  NativeManager::cameraHooks.setReadyToSend = &VisionCamera::SetReadyToSend;
  NativeManager::cameraHooks.frameStamp = &VisionCamera::SendingFrame;
}

void VisionCamera::Start() {
  const int width = Screen::width();
  const int height = Screen::height();
  if (_capturedRT == kNoTexture) _capturedRT = Textures::CreateRenderTexture(width, height);
  if (_texScreen_S == kNoTexture) {
    const int w = static_cast<int>(_detectionWidth);
    const int h = static_cast<int>(_detectionHeight);
    // The pixel format follows FLOAT_TEXTURE, which is also passed to the plug-in at its start.
    // Changing the flag after this point leaves the existing texture in its old format.
    _texScreen_S = Textures::Create(w, h, FLOAT_TEXTURE ? TextureFormat::RGBAFloat32 : TextureFormat::RGB8);
    if (_texScreen_S == kNoTexture)
      Debug::LogError(
          Format("The vision camera could not create its {0} x {1} detection texture: no frame is "
                 "sent. Check _detectionWidth and _detectionHeight.",
                 w, h));
  }
}

void VisionCamera::OnPostRender() {
  if (!_visionStart || _capturedRT == kNoTexture || !_readyToSend) return;
  // A camera's picture goes to the plug-in once: a drawn frame that shows no new picture is not sent.
  RenderSystem* render = RenderSystem::Current();
  const RenderSystem::DrawnPicture picture =
      render && render->drawingThisFrame() ? render->LastPicture() : RenderSystem::DrawnPicture{};
  if (picture.live) {
    // Returning here leaves _readyToSend set, so the next drawn frame tries again. If drawn frames
    // show picture versions 7, 7, 8, 8 and each answer is back in time, only the first 7 and the
    // first 8 are sent. Version 0 is never sent.
    if (picture.version == 0 || picture.version == m_LastSentVersion) return;
    m_LastSentVersion = picture.version;
    m_SentCapture = picture.captured;
    render->PictureTaken(picture.version);
  }
  // Must come before the hand-over: an answer delivered further down sets the flag again, and
  // clearing it afterwards would wipe that out and stop the flow of frames.
  _readyToSend = false;
  // The frame's stamp goes with it: a camera's picture was taken when the camera says; a drawn scene when it
  // was drawn, which is now.
  m_SendingClock = picture.live && picture.captured > 0 ? picture.captured : SteadySeconds();
  // A frame that was not drawn (a headless run whose back end does not look at pictures) is sent without
  // copying its pixels: the plug-in gets the frame, and nobody pays for a picture nobody reads.
  if (render && !render->drawingThisFrame()) {
    HandToBridge(_texScreen_S);
  } else {
    Textures::Blit(kNoTexture, _capturedRT);
    StartCoroutine(kCaptureRoutine, DoingCapture(_capturedRT, _texScreen_S));
  }
  if (render && !render->isHeadless()) TakeAnswerThisFrame();
}

void VisionCamera::TakeAnswerThisFrame() {
  // Written as a negation so that a wait time that is not a number also means no wait. If the flag
  // is already set, there is no answer left to wait for.
  if (!(_sameFrameWaitMs > 0) || _readyToSend) return;
  // The answer re-arms the camera (ReadyToSend) once the game has taken it in.
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::microseconds(static_cast<long long>(_sameFrameWaitMs * 1000));
  for (;;) {
    // Delivery comes before the deadline test, so an answer already pending is taken in even when
    // the time has just run out.
    if (juggle::Bridge::PendingCount() > 0) juggle::Bridge::DeliverPending();
    if (_readyToSend || !s_Instance || std::chrono::steady_clock::now() >= until) return;
    // The short sleep leaves the processor to the detector between checks; a 4 ms wait makes about
    // 40 rounds at most.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// Scales the picture through a temporary texture of the target's size, then reads that into the
// target. The hand-over comes before the routine's only suspension, so waiting for the next frame
// does not hold the picture back.
Routine VisionCamera::DoingCapture(TextureHandle source, TextureHandle target) {
  const int width = Textures::Width(target);
  const int height = Textures::Height(target);
  if (width > 0 && height > 0) {
    const TextureHandle scaled = Textures::GetTemporary(width, height);
    Textures::Blit(source, scaled);
    Textures::ReadInto(scaled, target);
    Textures::ReleaseTemporary(scaled);
  }
  HandToBridge(target);
  co_await NextFrame{};
}

void VisionCamera::HandToBridge(TextureHandle target) {
  if (_visionMode != VisionMode::DETECT_TO_CLASSIFY_MODE && _visionMode != VisionMode::CLASSIFY_MODE &&
      _visionMode != VisionMode::DETECT_MODE)
    return;
  INativeVision* bridge = VisionBridge();
  if (!bridge) return;
  // Counted after the mode and bridge checks, so frames that were dropped there are not included.
  ++m_FramesSent;
  switch (_visionMode) {
    case VisionMode::DETECT_TO_CLASSIFY_MODE:
      bridge->DetectToClassify(target);
      break;
    case VisionMode::CLASSIFY_MODE:
      bridge->Classify(target);
      break;
    // Only DETECT_MODE can get here, since the check at the top has turned away modes other than
    // these three.
    default:
      bridge->Detect(target);
      break;
  }
}

void VisionCamera::OnDestroy() {
  // Only the registered camera clears the registration; destroying a second one leaves the first
  // in service. The handles are reset below so that OnPostRender's test of _capturedRT fails from
  // then on.
  if (s_Instance == this) s_Instance.Reset();
  if (_capturedRT != kNoTexture) Textures::Destroy(_capturedRT);
  if (_texScreen_S != kNoTexture) Textures::Destroy(_texScreen_S);
  _capturedRT = _texScreen_S = kNoTexture;
}

}  // namespace juggle
