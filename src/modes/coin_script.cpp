/*
 * Flies a touched coin to its collector in a named coroutine, one step a frame. The trigger, the
 * routine and the reset share m_Flying: it is set as a flight starts, blocks further touches, and
 * is cleared on arrival, disabling or reset. A reset returns the coin to the local position
 * recorded once by Record.
 */
#include "modes/coin_script.h"

#include <algorithm>

#include "core/animation_curve.h"
#include "modes/coin_rotator.h"
#include "platform/engine/time.h"
#include "platform/physics/collider2d.h"

namespace juggle {
namespace {
constexpr const char* kFlyRoutine = "DoingFlyToCollector";
constexpr const char* kBallTag = "Ball";
}  // namespace

void CoinScript::Awake() { Record(); }

void CoinScript::Record() {
  // A coin of a bundle that was never shown is reset before its creation hook ran: it records itself then.
  if (m_Recorded) return;
  m_Recorded = true;
  if (Collider2D* c = gameObject().GetComponent<Collider2D>()) m_Collider = c;
  if (CoinRotator* r = gameObject().GetComponentInChildren<CoinRotator>(true)) m_Rotator = r;
  m_InitialPosition = transform().localPosition();
}

void CoinScript::OnDisable() { m_Flying = false; }

void CoinScript::OnTriggerEnter2D(Collider2D& other) {
  if (!m_Collector || !m_Collector->IsCollecting() || m_Flying) return;
  if (!other.gameObject().CompareTag(kBallTag)) return;
  if (Collider2D* c = m_Collider.get()) c->SetEnabled(false);
  FlyToCollector();
}

void CoinScript::FlyToCollector() {
  StopCoroutine(kFlyRoutine);
  // Set before the start, so a flight over in its first step cannot have its cleared flag
  // overwritten.
  m_Flying = true;
  StartCoroutine(kFlyRoutine, DoingFlyToCollector());
}

Routine CoinScript::DoingFlyToCollector() {
  CoinCollector* collector = m_Collector;
  GameObject* target = collector ? collector->CollectorTarget() : nullptr;
  const float duration = collector ? collector->CollectDuration() : 0.f;
  const AnimationCurve* curve = collector ? collector->CollectCurve() : nullptr;
  const Vec3 from = transform().position();
  // Read once: the coin does not follow a target that moves during the flight.
  const Vec3 to = target ? target->transform().position() : from;
  const double start = Time::time();
  const double end = start + static_cast<double>(duration);
  for (;;) {
    const double t = Time::time();
    // Zero duration counts as arrived, avoiding a division by zero. With duration 0.5, a step 0.25
    // s after the start gives f = 0.5, halfway when there is no curve.
    float f = duration > 0 ? static_cast<float>((t - start) / static_cast<double>(duration)) : 1.f;
    f = std::clamp(f, 0.f, 1.f);
    const float k = curve ? curve->Evaluate(f) : f;
    transform().SetPosition(from + (to - from) * k);
    if (t >= end) {
      // Hidden before it pays: the payment may end the round, whose reset shows the coin again.
      m_Flying = false;
      gameObject().SetActive(false);
      if (CoinCollector* c = m_Collector) c->OnCoinCollected();
      co_return;
    }
    co_await NextFrame{};
  }
}

void CoinScript::GoBackToInitialState() {
  Record();
  // Stopped before the coin is put back, or the next step would move it off again.
  StopCoroutine(kFlyRoutine);
  m_Flying = false;
  gameObject().SetActive(true);
  if (Collider2D* c = m_Collider.get()) c->SetEnabled(true);
  if (CoinRotator* r = m_Rotator.get()) r->GoBackToInitialState();
  transform().SetLocalPosition(m_InitialPosition);
}

}  // namespace juggle
