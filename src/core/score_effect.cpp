/*
 * Places a label at a world point, writes a signed number into it and runs a routine that lifts
 * and fades it. The routine takes its starting height from the transform, so SetPosition belongs
 * before Show. The label is looked up once and shared by SetNumber and the routine.
 */
#include "core/score_effect.h"

#include <cstdio>

#include "platform/engine/time.h"
#include "platform/widgets/ui_label.h"

namespace juggle {

namespace {
constexpr const char* kPopUpRoutine = "DoingPopUp";
}

UILabel* ScoreEffect::label() {
  if (!m_LabelUI) m_LabelUI = GetComponent<UILabel>();
  // Falls back to a label on a child; when neither search finds one, the next call searches again.
  if (!m_LabelUI) m_LabelUI = gameObject().GetComponentInChildren<UILabel>(true);
  return m_LabelUI;
}

void ScoreEffect::SetPosition(Vec3 worldPoint) {
  transform().SetPosition(worldPoint);
  transform().SetRotation(Quat::Identity());
  transform().SetLocalScale({1, 1, 1});
}

void ScoreEffect::SetNumber(std::int32_t number) {
  UILabel* l = label();
  if (!l) return;
  // Formatted in place: a pop-up per kick must not reach the heap.
  char text[16];
  std::snprintf(text, sizeof text, "+%d", static_cast<int>(number));
  l->SetText(text);
}

void ScoreEffect::Show() {
  gameObject().SetActive(true);
  // Stopping the earlier run first keeps two routines from moving the same transform.
  StopCoroutine(kPopUpRoutine);
  StartCoroutine(kPopUpRoutine, DoingPopUp());
}

void ScoreEffect::Hide() { gameObject().SetActive(false); }

Routine ScoreEffect::DoingPopUp() {
  UILabel* text = label();
  // A play time of zero would divide by zero below, so position and alpha stay as they are.
  if (_PlayTime <= 0) co_return;
  const double start = Time::time();
  const double end = start + static_cast<double>(_PlayTime);
  const Vec3 from = transform().position();
  const Vec3 to = from + Vec3{0, _FlyUp, 0};
  for (;;) {
    const double now = Time::time();
    const float f = _AniCurve.Evaluate(static_cast<float>((now - start) / (end - start)));
    transform().SetPosition(Vec3::Lerp(from, to, Clamp01(f)));
    // At f = 0.5 the alpha is 0.475; it reaches 0 at about f = 0.952.
    if (text) text->alpha = Lerp(1.f, 0.f, Clamp01(f * 1.05f));
    // Tested after the step is applied, so the final position is drawn before the routine ends.
    if (now >= end) co_return;
    co_await NextFrame{};
  }
}

}  // namespace juggle
