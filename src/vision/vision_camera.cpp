/*
 * Runs the loop that sends rendered frames to the vision bridge, one at a time. The class-level
 * functions go through the registered instance, so other code can arm or stop the loop without
 * holding a camera. After a render, OnPostRender decides whether a frame may go, clears
 * _readyToSend, and then either hands the texture over directly or starts the capture routine,
 * which scales, reads back and hands over. The loop then rests until _readyToSend is set again,
 * which the hooks stored in Awake make possible from the bridge's side.
 */
#include "vision/vision_camera.h"

#include "vision/vision_latency.h"

#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/screen.h"
#include "platform/render/render_system.h"
#include "vision/native_manager.h"
#include "vision/vision_errors.h"

namespace juggle {
namespace {

using CommEnum::VisionMode;

// Looks the bridge up anew at each call and turns a NullReferenceError into a log line and null,
// so callers need a single null check for both a missing manager and an unreachable bridge.
INativeVision* Bridge() {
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

void VisionCamera::SetReadyToSend(bool ready) {
  if (VisionCamera* self = s_Instance.get()) self->_readyToSend = ready;
}

void VisionCamera::StartVision() {
  if (VisionCamera* self = s_Instance.get()) {
    // Both flags are needed: _visionStart opens the loop, and _readyToSend lets the first frame
    // go, as no earlier result is there to set it.
    self->_visionStart = true;
    self->_readyToSend = true;
  }
}

void VisionCamera::StopVision() {
  if (VisionCamera* self = s_Instance.get()) {
    self->_readyToSend = false;
    self->_visionStart = false;
  }
}

// ------------------------------------------------------------ starting the plug-in

void VisionCamera::InitVision() {
  // Names the detection model files whatever the mode is, and sets neither flag, so frames flow
  // only if _visionStart gets set elsewhere. The data path is passed as it stands; VisionStart()
  // is what fills it.
  if (INativeVision* bridge = Bridge())
    bridge->InitVision(CommEnum::ToInt(_visionMode), FLOAT_TEXTURE, _visionFilePath, "de_model.tflite",
                       "de_label.txt", "", "", std::nullopt, std::nullopt);
}

void VisionCamera::VisionStart() {
  // Trailing slashes are cut off, so "/data/app//" becomes "/data/app".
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

// HandToBridge picks its call by _visionMode, not by the mode given here, so a caller has to keep
// the two equal.
void VisionCamera::VisionStart(VisionMode mode, std::string_view data_path, std::string_view de_model,
                               std::string_view de_label, std::string_view cl_model,
                               std::string_view cl_label, std::optional<std::string_view> find_category,
                               std::optional<std::string_view> find_target) {
  if (INativeVision* bridge = Bridge())
    bridge->InitVision(CommEnum::ToInt(mode), FLOAT_TEXTURE, data_path, de_model, de_label, cl_model,
                       cl_label, find_category, find_target);
  _visionStart = true;
  _readyToSend = true;
}

// ------------------------------------------------------------ frames

void VisionCamera::Awake() {
  if (!s_Instance) s_Instance = this;
  // The bridge reads the mode when it starts the plug-in and re-arms the camera after every result.
  NativeManager::cameraHooks.mode = &VisionCamera::Mode;
  // Both hooks are static members that look the instance up at each call, so they stay callable
  // after this camera is gone.
  NativeManager::cameraHooks.setReadyToSend = &VisionCamera::SetReadyToSend;
}

void VisionCamera::Start() {
  const int width = Screen::width();
  const int height = Screen::height();
  // A handle that is already set is kept. The screen size is read once, here.
  if (_capturedRT == kNoTexture) _capturedRT = Textures::CreateRenderTexture(width, height);
  if (_texScreen_S == kNoTexture) {
    // The sizes are floats cut to whole pixels; the defaults give 224 x 400.
    const int w = static_cast<int>(_detectionWidth);
    const int h = static_cast<int>(_detectionHeight);
    _texScreen_S = Textures::Create(w, h, FLOAT_TEXTURE ? TextureFormat::RGBAFloat32 : TextureFormat::RGB8);
    if (_texScreen_S == kNoTexture)
      Debug::LogError(
          Format("The vision camera could not create its {0} x {1} detection texture: no frame is "
                 "sent. Check _detectionWidth and _detectionHeight.",
                 w, h));
  }
}

void VisionCamera::OnPostRender() {
  // The marks placed in this frame are on the screen now.
  VisionLatency::FrameShown();
  if (!_visionStart || _capturedRT == kNoTexture || !_readyToSend) return;
  // A camera's picture goes to the plug-in once: a drawn frame that shows no new picture is not sent.
  RenderSystem* render = RenderSystem::Current();
  const RenderSystem::DrawnPicture picture =
      render && render->drawingThisFrame() ? render->LastPicture() : RenderSystem::DrawnPicture{};
  if (picture.live) {
    // Returning here leaves _readyToSend set, so the next rendered frame tries again. With picture
    // versions 7, 7, 8 the second frame is skipped and the third may go.
    if (picture.version == 0 || picture.version == m_LastSentVersion) return;
    m_LastSentVersion = picture.version;
    m_SentCapture = picture.captured;
    render->PictureTaken(picture.version);
  }
  // Cleared before the hand-over: a result that came back during that call would set the flag, and
  // clearing it afterwards would stall the loop.
  _readyToSend = false;
  VisionLatency::FrameCaptured();
  // A frame that was not drawn (a headless run whose back end does not look at pictures) is sent without
  // copying its pixels: the plug-in gets the frame, and nobody pays for a picture nobody reads.
  if (render && !render->drawingThisFrame()) {
    HandToBridge(_texScreen_S);
    return;
  }
  // The copy is made now, inside the render callback, so the routine works on this frame's picture
  // and not on what the screen shows later.
  Textures::Blit(kNoTexture, _capturedRT);
  StartCoroutine(kCaptureRoutine, DoingCapture(_capturedRT, _texScreen_S));
}

// Scales into a temporary texture first and reads back from that, so only detection-size pixels
// are read and not the full screen. The hand-over comes after the read, because the bridge gets
// just the handle and has to find this frame's pixels behind it.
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
  // The co_await is also what makes this function a coroutine; without one the body would have to
  // build and return a Routine itself.
  co_await NextFrame{};
}

void VisionCamera::HandToBridge(TextureHandle target) {
  if (_visionMode != VisionMode::DETECT_TO_CLASSIFY_MODE && _visionMode != VisionMode::CLASSIFY_MODE &&
      _visionMode != VisionMode::DETECT_MODE)
    return;
  INativeVision* bridge = Bridge();
  if (!bridge) return;
  // Counted after the mode and bridge checks, so the number covers only frames that lead to a
  // bridge call.
  ++m_FramesSent;
  switch (_visionMode) {
    case VisionMode::DETECT_TO_CLASSIFY_MODE:
      bridge->DetectToClassify(target);
      break;
    case VisionMode::CLASSIFY_MODE:
      bridge->Classify(target);
      break;
    // The check at the top let three modes through, so only DETECT_MODE can arrive here.
    default:
      bridge->Detect(target);
      break;
  }
}

void VisionCamera::OnDestroy() {
  // Destroying an unregistered second camera leaves the registration of the first in place.
  if (s_Instance == this) s_Instance.Reset();
  if (_capturedRT != kNoTexture) Textures::Destroy(_capturedRT);
  if (_texScreen_S != kNoTexture) Textures::Destroy(_texScreen_S);
  // With the handles reset, OnPostRender stops at its kNoTexture test and nothing is destroyed
  // twice.
  _capturedRT = _texScreen_S = kNoTexture;
}

}  // namespace juggle
