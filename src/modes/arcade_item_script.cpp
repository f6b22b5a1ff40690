/*
 * Runs the life of an arcade item as named routines. Show starts DoingSpawn, or skips it without a
 * spawn time, and then StartLife starts DoingPlayLifeTime, which blinks the sprite until time is
 * up; FadeOut stops both and runs DoingFadeOut instead. The end is reported to the listener, as
 * OnItemCollected after a ball's touch or OnItemGone after life or fade, and taking the item off
 * the field is left to it.
 */
#include "modes/arcade_item_script.h"

#include <algorithm>

#include "core/sound_manager.h"
#include "foundation/comm_func.h"
#include "platform/audio/audio_clip.h"
#include "platform/engine/time.h"
#include "platform/physics/collider2d.h"
#include "platform/widgets/ui_sprite.h"

namespace juggle {
namespace {
constexpr const char* kSpawnRoutine = "DoingSpawn";
constexpr const char* kLifeRoutine = "DoingPlayLifeTime";
constexpr const char* kFadeRoutine = "DoingFadeOut";
constexpr const char* kBallTag = "Ball";
// The alpha of the dark half of a blink, and the least alpha a fade starts from.
constexpr float kHiddenAlpha = 0.01f;
}  // namespace

void ArcadeItemScript::Show() {
  m_IsFading = false;
  SetSpotlight(false);
  gameObject().SetActive(true);
  if (_SpawnTime > 0) {
    StopCoroutine(kSpawnRoutine);
    StartCoroutine(kSpawnRoutine, DoingSpawn());
    return;
  }
  m_IsSpawning = false;
  if (m_Listener) m_Listener->OnItemAppeared(*this);
  StartLife();
}

void ArcadeItemScript::Hide() { gameObject().SetActive(false); }

void ArcadeItemScript::StartLife() {
  StopCoroutine(kLifeRoutine);
  StartCoroutine(kLifeRoutine, DoingPlayLifeTime());
}

void ArcadeItemScript::SetSpotlight(bool on) {
  UISprite* sprite = _SpriteUI.get();
  if (!sprite) return;
  if (on) {
    // INT_MIN means that no order is saved. A second call with on keeps the first saved order,
    // where saving again would store the spotlight's own order as the one to restore.
    if (m_RestSortingOrder == INT_MIN) m_RestSortingOrder = sprite->sortingOrder;
    sprite->sortingOrder = spotlightSortingOrder;
  } else if (m_RestSortingOrder != INT_MIN) {
    sprite->sortingOrder = m_RestSortingOrder;
    m_RestSortingOrder = INT_MIN;
  }
}

void ArcadeItemScript::FadeOut(float seconds) {
  // A repeated call leaves the running fade and its timing alone.
  if (!gameObject().activeInHierarchy() || m_IsFading) return;
  StopCoroutine(kSpawnRoutine);
  StopCoroutine(kLifeRoutine);
  m_IsFading = true;
  m_IsSpawning = false;
  SetSpotlight(false);
  CommFunc::SetActive(_SpawnAni, false);
  // DoingSpawn hides these and shows them at its end; when it is stopped midway, they have to be
  // shown here.
  for (const Ref<GameObject>& o : _Others) CommFunc::SetActive(o, true);
  StopCoroutine(kFadeRoutine);
  StartCoroutine(kFadeRoutine, DoingFadeOut(seconds));
}

Routine ArcadeItemScript::DoingFadeOut(float seconds) {
  UISprite* sprite = _SpriteUI.get();
  const float from = sprite ? std::max(sprite->alpha, kHiddenAlpha) : 1.f;
  if (sprite) sprite->alpha = from;
  const double start = Time::time();
  const double end = start + static_cast<double>(std::max(seconds, 0.f));
  // At least one frame, so the field that asked for the fade never hears of its end while asking.
  double t = start;
  do {
    co_await NextFrame{};
    t = Time::time();
    // A fade of 0 seconds takes f = 1 and avoids dividing by zero. From alpha 0.5 over 2 seconds,
    // the alpha after 1 second is 0.25.
    const float f = end > start ? static_cast<float>(std::clamp((t - start) / (end - start), 0.0, 1.0)) : 1.f;
    if (UISprite* s = _SpriteUI.get()) s->alpha = from * (1.f - f);
  } while (t < end);
  m_IsFading = false;
  if (m_Listener) m_Listener->OnItemGone(*this);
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
  if (m_Listener) m_Listener->OnItemAppeared(*this);
  StartLife();
}

Routine ArcadeItemScript::DoingPlayLifeTime() {
  // Without a life time the item stays until it is collected or faded, and the division by the
  // duration below is never reached.
  if (_LifeTime <= 0) co_return;
  const double start = Time::time();
  const double end = start + static_cast<double>(_LifeTime);
  bool visible = true;
  double lastToggle = -1;
  if (UISprite* sprite = _SpriteUI.get()) sprite->alpha = 1.f;
  for (;;) {
    const double t = Time::time();
    const float f = _BlinkCurve.Evaluate(static_cast<float>((t - start) / (end - start)));
    if (f < 1.f) {
      // The curve value sets the pace: with cycles from 0.1 to 0.5, a value of 0.5 toggles about
      // every 0.3 seconds. At 1 or above the sprite keeps its current alpha.
      const double interval = static_cast<double>(_BlinkCycleMin + (_BlinkCycleMax - _BlinkCycleMin) * f);
      if (t >= lastToggle + interval) {
        if (UISprite* sprite = _SpriteUI.get()) sprite->alpha = visible ? kHiddenAlpha : 1.f;
        visible = !visible;
        lastToggle = t;
      }
    }
    if (t >= end) {
      if (SoundManager* sound = SoundManager::Instance()) sound->PlayItemDisappear();
      if (m_Listener) m_Listener->OnItemGone(*this);
      co_return;
    }
    co_await NextFrame{};
  }
}

void ArcadeItemScript::OnTriggerEnter2D(Collider2D& other) {
  if (m_IsSpawning || m_IsFading || !other.gameObject().CompareTag(kBallTag)) return;
  // Hidden before the listener is called, so that whatever the listener does with the item is not
  // undone afterwards.
  Hide();
  if (m_Listener) m_Listener->OnItemCollected(*this, other);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayOneShot(_CollectClip.get());
}

}  // namespace juggle
