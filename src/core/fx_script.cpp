/*
 * Each activation stamps a new expiry in game time, and Update returns the effect once that has
 * passed.
 */
#include "core/fx_script.h"

#include "platform/engine/time.h"

namespace juggle {

void FXScript::Show() { gameObject().SetActive(true); }

void FXScript::OnEnable() { m_EndTime = Time::time() + static_cast<double>(_LifeTime); }

void FXScript::Update() {
  if (Time::time() > m_EndTime) ReturnToPool();
}

}  // namespace juggle
