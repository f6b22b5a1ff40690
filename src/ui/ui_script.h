#pragma once
// The heads-up display of a level: the start screen (mascot, level sign, start and menu buttons), the camera
// tutorial that waits for both feet, the two score lines with the goal and the progress of the level, and the
// complete, high-score and fail screens. The level manager of the scene drives it; it decides nothing about
// the game itself.
//
// Each progress update writes one line and pulses it (scale 1.2 at once, back to 1 after 0.2 s); pulses are
// never cancelled or merged. A line reaching its target turns to winColor; only the goal text resets lines to
// white. Positions are 0 and 1; the scene gives at least two lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_hud.h"
#include "core/level.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace juggle {

class AudioClip;
class StatePlayer;
class UIButton;
class UILabel;

// What the HUD reads for the goal line of a block level; the block level's manager gives it.
class IBlockGoal {
 public:
  virtual ~IBlockGoal() = default;
  virtual int GetBlocks() const = 0;       // broken so far
  virtual int GetTotalBlocks() const = 0;  // all blocks of the level
};

class UIScript : public GameHud {
 public:
  static constexpr float PULSE_SCALE = 1.2f;
  static constexpr float PULSE_SECONDS = 0.2f;
  static constexpr float HI_DELAY = 1.0f;

  UIScript();
  // The HUD behind a game manager's reference, when it is this kind of HUD; else null.
  static UIScript* Of(const Ref<GameHud>& hud) { return dynamic_cast<UIScript*>(hud.get()); }

  Ref<UIButton> startButton;
  Ref<UIButton> nextButton;
  Ref<UIButton> menuButton;
  std::vector<Ref<UILabel>> scoreText;
  Ref<const AudioClip> winClip;
  Ref<const AudioClip> loseClip;
  Ref<GameObject> tutorialDisplay;
  Ref<GameObject> tutorialNextButton;
  Ref<UILabel> comboExplanation;
  Level currentLevel{-1, CommEnum::LevelType::INVALID, 0, 0, CommEnum::BallType::INVALID};
  Ref<GameObject> penguin;
  Ref<StatePlayer> animator;
  Ref<GameObject> levelSign;
  Ref<UILabel> completeText;
  Ref<UILabel> levelText;
  Color failColor;  // HSV (0, 0.6, 1)
  Color winColor;   // HSV (0.45, 0.6, 1)
  Color timeColor;  // HSV (0.55, 0.25, 0.9)

  // The block goal of the scene's block manager (null elsewhere); the manager sets and clears it.
  const IBlockGoal* blockGoal = nullptr;

  // Raised by the vision controller when both feet are first tracked; the tutorial consumes it. The flag is
  // the vision controller's own: the HUD reads and clears it.

  void ShowStartScreen() override;
  void StartGame() override;
  void ShowComplete() override;
  void ShowHighScore();
  void ShowLose() override;
  void UpdateScoreText(int position, const std::string& displayText, int current, int target) override;
  void UpdateComboLevelText(int position, const std::string& displayText, int current, int target) override;
  void UpdateArcadeText(int position, const std::string& displayText, int current);
  void UpdateComboText(int position, const std::string& displayText, int combo);
  void ShowOverlay();
  void HideOverlay();
  void HideScore();
  void GoToMenu();
  void LeaveTutorial();
  void PlayHi();

  // Hue, saturation and value in 0..1 to an opaque colour.
  static Color HSVToRGB(float h, float s, float v);

  void Awake() override;
  void Update() override;

 private:
  void ShowTutorial();
  void ShowGoalText();
  UILabel* Line(int position) const;
  void SetLine(int position, std::string_view text);
  void SetLineColor(int position, const Color& color);
  void Pulse(int position);
  Routine ResetScale(Ref<UILabel> line);
  void PlayState(const char* state);

  std::uint32_t m_PulseSerial = 0;
  std::string m_Text;  // the line being written (reused, so updates do not allocate)
};

}  // namespace juggle
