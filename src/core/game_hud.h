#pragma once
// What the kick-level rules ask of the HUD: the screens at start, play, loss and win, and the score lines.
// The HUD lives above the rules and implements this; the game manager holds it by weak reference.
#include <string>

#include "platform/engine/game_object.h"

namespace juggle {

class GameHud : public Behaviour {
 public:
  virtual void ShowStartScreen() = 0;
  virtual void StartGame() = 0;
  virtual void ShowComplete() = 0;
  virtual void ShowLose() = 0;
  virtual void UpdateScoreText(int position, const std::string& displayText, int current, int target) = 0;
  virtual void UpdateComboLevelText(int position, const std::string& displayText, int current,
                                    int target) = 0;
};

}  // namespace juggle
