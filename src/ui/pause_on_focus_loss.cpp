/*
 * Switches the time scale and the panel together, with m_Paused making repeated calls harmless.
 */
#include "ui/pause_on_focus_loss.h"

#include "foundation/comm_func.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"

namespace juggle {

void PauseOnFocusLoss::Awake() { CommFunc::SetActive(pausePanel, false); }

void PauseOnFocusLoss::OnApplicationFocus(bool focused) {
  if (focused)
    Resume();
  else
    Pause();
}

void PauseOnFocusLoss::Pause() {
  // A second Pause must stop here: it would store the scale of 0 in m_ScaleBefore, and Resume
  // would then leave the game standing still.
  if (m_Paused) return;
  m_Paused = true;
  m_ScaleBefore = Time::timeScale();
  Time::SetTimeScale(0);
  CommFunc::SetActive(pausePanel, true);
  Debug::Log("Paused: the window lost the focus");
}

void PauseOnFocusLoss::Resume() {
  if (!m_Paused) return;
  m_Paused = false;
  Time::SetTimeScale(m_ScaleBefore);
  CommFunc::SetActive(pausePanel, false);
  Debug::Log("Resumed");
}

void PauseOnFocusLoss::OnDisable() { Resume(); }

}  // namespace juggle
