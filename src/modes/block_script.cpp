/*
 * Turns ball contacts into lost hits and, at the last one, into a break. The break is reported
 * first, then the block hides and a pooled effect takes its place, position, rotation and tint.
 * Resetting restores the hits and shows the block again, which makes the same object usable in the
 * next attempt.
 */
#include "modes/block_script.h"

#include "core/pools.h"
#include "core/sound_manager.h"
#include "modes/block_broken_effect.h"
#include "platform/audio/audio_clip.h"
#include "platform/physics/collision2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/drawable.h"

namespace juggle {
namespace {
constexpr const char* kBallTag = "Ball";
}

void BlockScript::Awake() { m_CurrentHP = _HealthPoint; }

void BlockScript::GoBackToInitialState() {
  m_CurrentHP = _HealthPoint;
  gameObject().SetActive(true);
}

void BlockScript::OnCollisionEnter2D(const Collision2D& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag(kBallTag)) return;
  if (m_CurrentHP <= 0) return;  // broken already this step
  // Limits downward speed only, and on hits that do not break the block too. With a limit of 300,
  // a vertical speed of -500 becomes -300, while -200 or an upward speed stays as it is.
  if (_MaxReboundSpeed >= 0 && collision.rigidbody) {
    Vec2 v = collision.rigidbody->velocity();
    if (v.y < -_MaxReboundSpeed) {
      v.y = -_MaxReboundSpeed;
      collision.rigidbody->SetVelocity(v);
    }
  }
  --m_CurrentHP;
  if (m_CurrentHP > 0) return;
  Break(collision);
}

void BlockScript::Break(const Collision2D& collision) {
  if (m_BreakListener) m_BreakListener->OnBlockBroken(*this);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayOneShot(breakClip.get());
  gameObject().SetActive(false);

  FXScript* fx = BlockBrokenFXPool::ProvideSingle();
  if (!fx) return;  // the block still counts, without pieces
  Transform& t = fx->transform();
  // The effect goes under the block's parent, not the block itself, which is now inactive and
  // would keep its children hidden.
  t.SetParent(transform().parent(), true);
  t.SetPosition(transform().position());
  t.SetRotation(transform().rotation());
  t.SetLocalScale({1, 1, 1});
  Vec2 ballPoint = transform().position().xy();
  if (collision.rigidbody)
    ballPoint = collision.rigidbody->position();
  else if (collision.gameObject)
    ballPoint = collision.gameObject->transform().position().xy();
  // The pieces take the block's own tint.
  if (Tint* pieces = fx->gameObject().GetComponent<Tint>()) pieces->color = InheritedTint(gameObject());
  // The ball's point and impact speed must be set before Show, because showing the effect is what
  // throws the pieces.
  if (BlockBrokenEffect* effect = fx->gameObject().GetComponent<BlockBrokenEffect>())
    effect->SetParameters(ballPoint, collision.relativeVelocity.Length());
  fx->Show();
}

}  // namespace juggle
