#include "vision/vision_mark_ui.h"

#include <algorithm>
#include <cmath>

#include "foundation/c_resolution.h"
#include "platform/engine/camera.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/physics/rigidbody2d.h"
#include "vision/result_path.h"

namespace juggle {
namespace {

// The UI camera, looked up once a frame: the walk over the engine's objects is the same for every mark placed
// in the frame. Looked up again in a new frame, under another engine, or once the kept camera is gone,
// destroyed, switched off or given another role.
struct UiCameraCache {
  Ref<Camera> camera;
  const Engine* engine = nullptr;
  std::uint64_t frame = 0;
  bool valid = false;
};
UiCameraCache s_UiCamera;

JUGGLE_RESULT_PATH Camera* UiCamera() {
  const Engine* engine = Engine::Current();
  const std::uint64_t frame = Time::frameCount();
  if (s_UiCamera.valid && s_UiCamera.engine == engine && s_UiCamera.frame == frame) {
    Camera* kept = s_UiCamera.camera.get();
    if (kept && !kept->IsDestroying() && !kept->gameObject().IsDestroying() &&
        kept->gameObject().activeInHierarchy() && kept->enabled() && kept->role == Camera::Role::Ui)
      return kept;
  }
  Camera* camera = Camera::FirstWithRole(Camera::Role::Ui);
  s_UiCamera = UiCameraCache{camera, engine, frame, true};
  return camera;
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void VisionMarkUI::OnEnable() {
  // A mark shown again starts from the foot's velocity as it is then.
  m_HasSmoothed = false;
  if (!transform().parent()) {
    if (Camera* camera = UiCamera(); camera && camera->transform().parent())
      transform().SetParent(camera->transform().parent(), true);
  }
  MapToScreen();
}

JUGGLE_RESULT_PATH void VisionMarkUI::MapToScreen() {
  CResolution* resolution = CResolution::m_Instance.get();
  if (resolution) resolution->FitIfResized();
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  if (resolution && sw > 0 && sh > 0)
    _v2Ratio = Vec2{resolution->m_vResolutionSize.x / sw, resolution->m_vResolutionSize.y / sh};
}

JUGGLE_RESULT_PATH void VisionMarkUI::SetVelocity(Vec2 worldVelocity) {
  const float speed = worldVelocity.Length();
  if (!(speed <= _maxSpeed)) worldVelocity = speed > 0 ? worldVelocity * (_maxSpeed / speed) : Vec2{};
  // The foot's velocity followed over _velocitySmoothingSeconds (an exponential blend by real time, so alike
  // at any frame rate). Several calls in one frame all blend from the frame's starting value.
  const double now = Time::unscaledTime();
  if (!m_HasSmoothed || !(_velocitySmoothingSeconds > 0)) {
    m_HasSmoothed = true;
    m_SmoothedAt = now;
    m_SmoothedFrom = worldVelocity;
    m_SmoothedStep = 0;
    _worldVelocity = worldVelocity;
  } else {
    if (now != m_SmoothedAt) {
      m_SmoothedStep = static_cast<float>(now - m_SmoothedAt);
      m_SmoothedAt = now;
      m_SmoothedFrom = _worldVelocity;
    }
    const float a = 1.f - std::exp(-std::max(0.f, m_SmoothedStep) / _velocitySmoothingSeconds);
    _worldVelocity = m_SmoothedFrom + (worldVelocity - m_SmoothedFrom) * a;
  }
  if (Rigidbody2D* body = Body(); body && body->isKinematic())
    body->SetDrive(_worldVelocity, _maxSpeed * 1.5f, _catchUpSeconds);
}

JUGGLE_RESULT_PATH Rigidbody2D* VisionMarkUI::Body() {
  Rigidbody2D* body = m_Body.get();
  if (!body || body->IsDestroying()) {
    body = GetComponent<Rigidbody2D>();
    m_Body = body;
  }
  return body;
}

void VisionMarkUI::Refuse(const VisionData& data) {
  if (m_WarnedBadData) return;
  m_WarnedBadData = true;
  Debug::LogWarning(
      Format("The foot mark '{0}' was given the box ({1}, {2}, {3} x {4}) at the speed ({5}, {6}) "
             "and stayed where it was; a box needs a place and a speed that are numbers and a size "
             "above 0",
             gameObject().name(), data.rect.x, data.rect.y, data.rect.width, data.rect.height,
             data.velocity.x, data.velocity.y));
}

JUGGLE_RESULT_PATH void VisionMarkUI::Set(const VisionData* data) {
  if (!data) return;
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  MapToScreen();  // the window may have been resized since the last placing
  {
    const Rect& in = data->rect;
    if (!Finite(in.x) || !Finite(in.y) || !Finite(in.width) || !Finite(in.height) || !(in.width > 0) ||
        !(in.height > 0) || !Finite(data->velocity)) {
      Refuse(*data);
      return;
    }
  }
  _data.Set(data);
  if (UILabel* label = _lbName.get(); label && label->text != _data.name) label->SetText(_data.name);

  // The rectangle's centre relative to the screen centre, y up.
  Rect& r = _data.rect;
  r.x = r.x + (r.width - sw) * 0.5f;
  r.y = sh - r.y - sh * 0.5f - r.height * 0.5f;
  Transform& t = transform();
  const Vec3 place{r.x * _v2Ratio.x, r.y * _v2Ratio.y, MARK_Z};
  if (!Finite(place)) {
    // A screen mapping that is not a number yet: the mark stays where it was.
    Refuse(_data);
    return;
  }
  t.SetLocalPosition(place);
  // While the game is paused (time scale 0) no physics step runs: the body is placed with the mark, so the
  // first step after the pause does not sweep it across all the way the foot went meanwhile, which would
  // kick a ball at many times the foot's speed.
  if (Time::timeScale() <= 0)
    if (Rigidbody2D* body = Body()) body->SetPosition(t.position().xy());

  Camera* camera = UiCamera();
  if (!camera) {
    // No UI camera: the mark keeps its size, and the velocity stays in UI units per second.
    SetVelocity(Vec2{_data.velocity.x * _v2Ratio.x, _data.velocity.y * _v2Ratio.y});
    return;
  }
  // The camera's mapping taken once for the four points (the mark's own body does not move the camera).
  const Camera::ScreenMapping toWorld = camera->ScreenToWorldMapping();
  {
    // World units per screen pixel, from the UI camera.
    const Vec3 o = toWorld.ToWorld(Vec3{0, 0, 0});
    const Vec3 e = toWorld.ToWorld(Vec3{100, 100, 0});
    const float kx = std::fabs(e.x - o.x) * 0.01f, ky = std::fabs(e.y - o.y) * 0.01f;
    SetVelocity(Vec2{_data.velocity.x * kx, _data.velocity.y * ky});
  }
  Vec3 a = toWorld.ToWorld(Vec3{r.x, r.y, 0});
  Vec3 b = toWorld.ToWorld(Vec3{r.x + r.width, r.y + r.height, 0});
  if (const Transform* parent = t.parent()) {
    a = parent->InverseTransformPoint(a);
    b = parent->InverseTransformPoint(b);
  }
  // Whole units, halves to even (the default rounding mode).
  const float l = std::nearbyint(std::fabs(a.x - b.x));
  const float m = std::nearbyint(std::fabs(a.y - b.y));
  // A box smaller than one unit (or a camera that maps it to no number) keeps the mark's last size.
  if (!Finite(l) || !Finite(m) || !(l > 0) || !(m > 0)) return;
  t.SetLocalScale(Vec3{l * 0.01f, m * 0.01f, (l * 0.01f + m * 0.01f) * 0.5f});
}

}  // namespace juggle
