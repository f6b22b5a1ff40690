/*
 * Turns a ball's contact into its consequences: a kick leads to a sound, a score event, glows and
 * a pooled hit effect, while a bomb raises the explosion event alone. The score goes out before an
 * effect is borrowed, so an exhausted pool costs only the visual. Sound and vision are skipped
 * when their instances are absent.
 */
#include "core/foot_script.h"

#include <cmath>

#include "core/fx_script.h"
#include "core/level_loader.h"
#include "core/pools.h"
#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "foundation/transfer_through_scene.h"
#include "platform/audio/audio_clip.h"
#include "platform/widgets/particle_effect.h"
#include "vision/vision_ctrl.h"

namespace juggle {

// A normal of (1, 0) gives acos(0) = 90 degrees with a positive sign, about 1.571 radians; (-1, 0)
// gives about -1.571.
float FootScript::HitRotation(Vec2 n) {
  const float length = n.Length();
  // A normal this short has no usable direction, and dividing by its length could yield NaN.
  if (length <= 1e-9f) return 0;
  // Unsigned angle between up (0, 1) and the normal, in degrees.
  const float cosine = Clamp(n.y / length, -1.f, 1.f);
  const float degrees = std::acos(cosine) * kRad2Deg;
  const float sign = n.x >= 0 ? 1.f : -1.f;
  return sign * degrees * 0.017453292f;
}

void FootScript::OnBombContact() { LevelLoader::ExplodeEvent(); }

void FootScript::OnHit(CommEnum::BallType ballType, Vec2 contactPoint, Vec2 contactNormal) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayClip(kickClip.get());
  LevelLoader::AddScoreEvent(ballType, footType, Vec3{contactPoint.x, contactPoint.y, 0});
  if (VisionCtrl* vision = VisionCtrl::Instance()) vision->TurnOnGlows(footType);

  FXScript* fx = HitFXPool::ProvideSingle();
  if (!fx) return;  // all hit effects are showing: the kick counts all the same
  if (Transform* root = TransferThroughScene::GetRecordedUIRoot()) fx->transform().SetParent(root, true);
  fx->transform().SetPosition({contactPoint.x, contactPoint.y, 0});
  if (ParticleEffect* particles = fx->gameObject().GetComponentInChildren<ParticleEffect>(true))
    particles->startRotation = Vec3{0, 0, HitRotation(contactNormal)};
  fx->Show();
}

void FootScript::TurnOnGlow() { CommFunc::SetActive(glowObject, true); }
void FootScript::TurnOffGlow() { CommFunc::SetActive(glowObject, false); }

}  // namespace juggle
