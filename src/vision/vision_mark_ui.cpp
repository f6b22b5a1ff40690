#include "vision/vision_mark_ui.h"

#include <cmath>
#include "platform/engine/time.h"
#include "platform/physics/rigidbody2d.h"

#include "foundation/c_resolution.h"
#include "platform/engine/camera.h"
#include "platform/engine/screen.h"

namespace juggle {
namespace {

Camera* UiCamera() { return Camera::FirstWithRole(Camera::Role::Ui); }

}  // namespace

void VisionMarkUI::OnEnable() {
  if (!transform().parent()) {
    if (Camera* camera = UiCamera(); camera && camera->transform().parent())
      transform().SetParent(camera->transform().parent(), true);
  }
  const CResolution* resolution = CResolution::m_Instance.get();
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  if (resolution && sw > 0 && sh > 0)
    _v2Ratio = Vec2{resolution->m_vResolutionSize.x / sw, resolution->m_vResolutionSize.y / sh};
}

void VisionMarkUI::Set(const VisionData* data) {
  if (!data) return;
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  _data.Set(data);
  if (UILabel* label = _lbName.get(); label && label->text != _data.name) label->SetText(_data.name);

  // The rectangle's centre relative to the screen centre, y up.
  Rect& r = _data.rect;
  r.x = r.x + (r.width - sw) * 0.5f;
  r.y = sh - r.y - sh * 0.5f - r.height * 0.5f;
  Transform& t = transform();
  t.SetLocalPosition(Vec3{r.x * _v2Ratio.x, r.y * _v2Ratio.y, MARK_Z});
  // While the game is paused (time scale 0) no physics step runs: the body is placed with the mark, so the
  // first step after the pause does not sweep it across all the way the foot went meanwhile, which would
  // kick a ball at many times the foot's speed.
  if (Time::timeScale() <= 0)
    if (Rigidbody2D* body = gameObject().GetComponent<Rigidbody2D>()) body->SetPosition(t.position().xy());

  Camera* camera = UiCamera();
  if (!camera) return;  // no UI camera: the mark keeps its size
  Vec3 a = camera->ScreenToWorldPoint(Vec3{r.x, r.y, 0});
  Vec3 b = camera->ScreenToWorldPoint(Vec3{r.x + r.width, r.y + r.height, 0});
  if (const Transform* parent = t.parent()) {
    a = parent->InverseTransformPoint(a);
    b = parent->InverseTransformPoint(b);
  }
  // Whole units, halves to even (the default rounding mode).
  const float l = std::nearbyint(std::fabs(a.x - b.x));
  const float m = std::nearbyint(std::fabs(a.y - b.y));
  t.SetLocalScale(Vec3{l * 0.01f, m * 0.01f, (l * 0.01f + m * 0.01f) * 0.5f});
}

}  // namespace juggle
