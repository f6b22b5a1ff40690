/*
 * Carries one pick-up from appearing to leaving, in two named coroutines. Show runs the spawn
 * routine, or skips it when _SpawnTime is not above 0; either way the manager is notified and the
 * life routine starts. The item leaves when a ball enters its trigger or its life runs out, and
 * both paths hand it to the manager, which returns it to its pool. A _LifeTime of 0 or less means
 * it does not expire.
 */
#include "modes/arcade_item_script.h"

#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "modes/arcade_mode_level_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/engine/time.h"
#include "platform/physics/collider2d.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {
namespace {
constexpr const char* kSpawnRoutine = "DoingSpawn";
constexpr const char* kLifeRoutine = "DoingPlayLifeTime";
constexpr const char* kBallTag = "Ball";
constexpr float kHiddenAlpha = 0.01f;
}  // namespace

void ArcadeItemScript::Show() {
  gameObject().SetActive(true);
  if (_SpawnTime > 0) {
    StopCoroutine(kSpawnRoutine);
    StartCoroutine(kSpawnRoutine, DoingSpawn());
    return;
  }
  m_IsSpawning = false;
  ArcadeModeLevelManager::NotifyItemSpawned();
  StartLife();
}

void ArcadeItemScript::Hide() { gameObject().SetActive(false); }

void ArcadeItemScript::StartLife() {
  StopCoroutine(kLifeRoutine);
  StartCoroutine(kLifeRoutine, DoingPlayLifeTime());
}

Routine ArcadeItemScript::DoingSpawn() {
  CommFunc::SetActive(_SpawnAni, true);
  m_IsSpawning = true;
  for (const Ref<GameObject>& o : _Others) CommFunc::SetActive(o, false);
  const double end = Time::time() + static_cast<double>(_SpawnTime);
  while (Time::time() < end) co_await NextFrame{};
  CommFunc::SetActive(_SpawnAni, false);
  m_IsSpawning = false;
  for (const Ref<GameObject>& o : _Others) CommFunc::SetActive(o, true);
  ArcadeModeLevelManager::NotifyItemSpawned();
  StartLife();
}

Routine ArcadeItemScript::DoingPlayLifeTime() {
  if (_LifeTime <= 0) co_return;
  const double start = Time::time();
  const double end = start + static_cast<double>(_LifeTime);
  bool visible = true;
  double lastToggle = -1;
  // An earlier life may have ended in the hidden half of a blink.
  if (UISprite* sprite = _SpriteUI.get()) sprite->alpha = 1.f;
  for (;;) {
    const double t = Time::time();
    const float f = _BlinkCurve.Evaluate(static_cast<float>((t - start) / (end - start)));
    if (f < 1.f) {
      // The lower the curve value, the shorter the interval: with the default cycles, 0.5 gives
      // 0.1 + 0.4 * 0.5 = 0.3 seconds between toggles. At 1 or above nothing toggles.
      const double interval = static_cast<double>(_BlinkCycleMin + (_BlinkCycleMax - _BlinkCycleMin) * f);
      if (t >= lastToggle + interval) {
        if (UISprite* sprite = _SpriteUI.get()) sprite->alpha = visible ? kHiddenAlpha : 1.f;
        visible = !visible;
        lastToggle = t;
      }
    }
    if (t >= end) {
      if (SoundManager* sound = SoundManager::Instance()) sound->PlayItemDisappear();
      // This returns the item to its pool, so the routine ends right after it.
      ArcadeModeLevelManager::Disappear(this);
      co_return;
    }
    co_await NextFrame{};
  }
}

void ArcadeItemScript::OnTriggerEnter2D(Collider2D& other) {
  if (m_IsSpawning || !other.gameObject().CompareTag(kBallTag)) return;
  Hide();
  ArcadeModeLevelManager::ObtainItem(this, &other);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayOneShot(_CollectClip.get());
}

}  // namespace juggle
