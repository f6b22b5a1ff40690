/*
 * Turns physics contacts into kicks, pushes, sounds and scale changes of a ball. Collision hooks
 * sort contacts by tag; a counted kick records a timed squash, which Update later combines with
 * the item scale on top of the base scale taken in OnEnable. Two flags, canCollide and
 * canCollide2, gate kicks and resting pushes separately, and each is reopened by a delayed call to
 * a method registered by name in Awake. Trigger hooks and OnDisable keep the ball's finder icon in
 * step with where the ball is.
 */
#include "core/ball_script.h"

#include <algorithm>
#include <cmath>

#include "core/ball_finder.h"
#include "core/foot_contact.h"
#include "core/sound_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/engine/time.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/collision2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/widgets/particle_effect.h"
#include "vision/vision_mark_ui.h"

namespace juggle {

using CommEnum::BallType;

namespace {

constexpr const char* kFootTag = "Detection";
constexpr const char* kWallTag = "Wall";
constexpr const char* kTrailRoutine = "DoingPlayTrailEffect";

// The foot mark of a touched foot: on the touched object, or above it when the collider sits on a child.
VisionMarkUI* FindMark(GameObject& foot) {
  if (VisionMarkUI* mark = foot.GetComponent<VisionMarkUI>()) return mark;
  return foot.GetComponentInParent<VisionMarkUI>();
}

}  // namespace

float BallScript::ScaleChangeEvent::GetCurrentValue(float t) const {
  switch (_Mode) {
    case ScaleChangeMode::STAY:
      return _ScaleFactor;
    case ScaleChangeMode::INCREASING:
    case ScaleChangeMode::DECREASING: {
      // Both ends belong to the interval. A decreasing change from 10 to 12 with factor 1.5 gives
      // 1.5 at 10, 1.25 at 11 and 1 at 12.
      if (t < _StartTime || t > _EndTime) return 1.f;
      const float span = _EndTime - _StartTime;
      // An interval of zero length counts as complete, which also avoids dividing by zero.
      const float f = span > 0 ? (t - _StartTime) / span : 1.f;
      return _Mode == ScaleChangeMode::INCREASING ? Lerp(1.f, _ScaleFactor, f) : Lerp(_ScaleFactor, 1.f, f);
    }
    default:
      return 1.f;
  }
}

void BallScript::InitializePhysicsWithLocalPosition(Vec3 localPosition) {
  // Clears the motion left from earlier use, so a pooled ball starts at rest at its new place.
  if (Rigidbody2D* rb = rb2D.get()) {
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
  }
  transform().SetLocalPosition(localPosition);
}

void BallScript::Show() { gameObject().SetActive(true); }
void BallScript::Hide() { gameObject().SetActive(false); }
bool BallScript::IsShown() const { return gameObject().activeSelf(); }

void BallScript::DisableCollider() {
  if (Collider2D* c = collider2D.get()) c->SetEnabled(false);
}
void BallScript::EnableCollider() {
  if (Collider2D* c = collider2D.get()) c->SetEnabled(true);
}

Vec3 BallScript::GetWorldPosition() const {
  if (Rigidbody2D* rb = rb2D.get()) return Vec3(rb->position());
  const Vec3 p = transform().position();
  return {p.x, p.y, 0};
}

void BallScript::ScaleChangeByItem(float factor) {
  // STAY ignores the times, so -1 is only a filler. A new factor replaces the previous one; they
  // do not multiply.
  _ScaleChangeByItem = ScaleChangeEvent{ScaleChangeMode::STAY, -1, -1, factor};
}

void BallScript::Awake() {
  _initRotation = transform().localRotation();
  if (ParticleEffect* trail = trailEffect.get()) _initialTrailSize = trail->startSizeMultiplier;
  // These names must match the strings passed to Invoke, or the guards would stay closed after the
  // first kick or push.
  RegisterMethod("ResetCollision", [this](const std::string&) { ResetCollision(); });
  RegisterMethod("ResetCollision2", [this](const std::string&) { ResetCollision2(); });
}

void BallScript::OnEnable() {
  _initialScale = transform().localScale();
  // A kick turns the ball to the identity rotation, so each showing restores the one read in
  // Awake.
  transform().SetLocalRotation(_initRotation);
  StopTrail();
}

void BallScript::OnDisable() {
  // A ball hidden in the middle of a kick's squash goes back to its base scale, so the next showing does
  // not take the widened scale as its base.
  _ScaleChangeByKick = ScaleChangeEvent::None;
  transform().SetLocalScale(_initialScale);
  // A ball hidden or taken back while inside a "Wall" region gets no exit hook: free its icon here.
  BallFinder::UnregisterBall(&transform());
}

void BallScript::Update() {
  const float t = static_cast<float>(Time::time());
  const float item = _ScaleChangeByItem.GetCurrentValue(t);
  const float kick = _ScaleChangeByKick.GetCurrentValue(t);
  // Computed from the base scale every frame, so factors never accumulate; a scale set elsewhere
  // while the ball is shown is overwritten. The kick widens x only: base 15000, item 2 and kick
  // 1.25 give x 37500, y and z 30000.
  transform().SetLocalScale({_initialScale.x * item * kick, _initialScale.y * item, _initialScale.z * item});
  if (ParticleEffect* trail = trailEffect.get()) trail->startSizeMultiplier = item * _initialTrailSize;
}

void BallScript::OnCollisionEnter2D(const Collision2D& collision) {
  if (!collision.gameObject) return;
  if (collision.gameObject->CompareTag(kFootTag)) {
    OnFootContact(collision);
  } else if (collision.gameObject->CompareTag(kWallTag)) {
    OnWallContact();
  }
}

void BallScript::OnFootContact(const Collision2D& collision) {
  // Comes before the guard and the speed test, so neither holds back a bomb.
  if (ballType == BallType::BOMBBALL) {
    // The foot raises the explosion, as it raises the score of a kick.
    if (FootContact* footScript = collision.gameObject->GetComponentInChildren<FootContact>())
      footScript->OnBombContact();
    return;
  }
  if (!canCollide) return;
  Rigidbody2D* rb = rb2D.get();
  if (!rb) return;
  const Vec2 v = rb->velocity();
  // Either axis is enough and both limits are strict: (0.3, 1.4) and (-1.5, 0) count, (1.0, 1.0)
  // does not.
  if (!(v.y > KICK_MIN_VELOCITY_Y || std::fabs(v.x) > KICK_MIN_VELOCITY_X)) return;

  const float t = static_cast<float>(Time::time());
  _ScaleChangeByKick = ScaleChangeEvent{ScaleChangeMode::DECREASING, t, t + timeTakenDuringLerp, KICK_SQUASH};
  transform().SetLocalRotation(Quat::Identity());

  if (trailEffect) {
    // Ends a wait still running from an earlier kick, which would otherwise stop the new trail too
    // soon.
    StopCoroutine(kTrailRoutine);
    StartCoroutine(kTrailRoutine, DoingPlayTrailEffect());
  }

  GameObject& foot = *collision.gameObject;
  Vec2 point = GetWorldPosition().xy();
  Vec2 normal{0, 1};
  if (collision.contactCount > 0) {
    const ContactPoint2D& contact = collision.GetContact(0);
    point = contact.point;
    normal = contact.normal;
  }
  if (FootContact* footScript = foot.GetComponentInChildren<FootContact>())
    footScript->OnHit(ballType, point, normal);

  const Vec2 footVelocity = [&] {
    VisionMarkUI* mark = FindMark(foot);
    return mark ? mark->GetVelocity() : Vec2{};
  }();
  // A foot moving down adds no vertical force, so it cannot drag the ball along. With bounceThrust
  // 1, foot velocity (2, 3) gives force (1, 3), and (2, -3) gives (1, 0).
  rb->AddForce({footVelocity.x * bounceThrust * 0.5f, std::max(0.f, footVelocity.y) * bounceThrust},
               ForceMode2D::Force);

  // Closed only once a kick has counted; a touch that was too slow leaves the next one free to
  // count.
  canCollide = false;
  Invoke("ResetCollision", COLLISION_GUARD);
  pitchCount = 0;
  ++kickCount;
}

void BallScript::OnWallContact() {
  // The first hit after a kick plays at 1.2, the third at 1.2 + 0.12 * 2 = 1.44.
  if (SoundManager* sound = SoundManager::Instance())
    sound->PlayPitchedClip(wallClip.get(),
                           WALL_PITCH_BASE + WALL_PITCH_STEP * static_cast<float>(pitchCount));
  ++pitchCount;
}

void BallScript::OnCollisionStay2D(const Collision2D& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag(kFootTag)) return;
  if (!canCollide2) return;
  VisionMarkUI* mark = FindMark(*collision.gameObject);
  if (!mark) return;
  const Vec2 v = mark->GetVelocity();
  if (!(v.y > restPushMinSpeed)) return;
  // At a foot speed of 2 the push is min(5 * 2, 20) + 20 = 30 with the default settings; from 4
  // upwards it stays at 40.
  if (Rigidbody2D* rb = rb2D.get())
    rb->AddForce({0, std::min(restPushPerSpeed * v.y, restPushMax) + restPushBase}, ForceMode2D::Force);
  canCollide2 = false;
  Invoke("ResetCollision2", COLLISION_GUARD);
}

void BallScript::OnTriggerEnter2D(Collider2D& other) {
  if (other.CompareTag(kWallTag)) BallFinder::RegisterBall(&transform(), iconColor);
}

void BallScript::OnTriggerExit2D(Collider2D& other) {
  if (other.CompareTag(kWallTag)) BallFinder::UnregisterBall(&transform());
}

void BallScript::StopTrail() {
  StopCoroutine(kTrailRoutine);
  if (ParticleEffect* trail = trailEffect.get()) trail->Stop();
}

Routine BallScript::DoingPlayTrailEffect() {
  if (ParticleEffect* trail = trailEffect.get()) trail->Play();
  co_await waitForTrailEffect.yield();
  // Looked up again because the effect may have gone during the wait.
  if (ParticleEffect* trail = trailEffect.get()) trail->Stop();
}

}  // namespace juggle
