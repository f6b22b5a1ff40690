#pragma once
// Pauses play while the window has lost the focus: the time scale goes to 0 and the pause panel is shown;
// when the focus comes back the panel hides and the time scale returns to what it was (an item tutorial's
// own pause stays a pause). Leaving the scene while paused restores the time scale too.
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace juggle {

class PauseOnFocusLoss : public Behaviour {
 public:
  Ref<GameObject> pausePanel;

  bool paused() const { return m_Paused; }
  void Pause();
  void Resume();

  void Awake() override;
  void OnApplicationFocus(bool focused) override;
  void OnDisable() override;

 private:
  bool m_Paused = false;
  float m_ScaleBefore = 1;
};

}  // namespace juggle
