#pragma once
// The main menu "Splash": starts the social-network and install-attribution SDKs at every start of the menu,
// locks the arcade button until the level numbered 3 is reached and the levels button once the sequence is
// finished, shows the warning panel before play and starts play or opens another menu screen.
//
// Buttons are bound in the scene: a level or arcade button calls ShowWarning("Game") or
// ShowWarning("Game,1"), the warning panel's confirm button StartGame, the shop and settings buttons
// LoadMenuScreen with the screen's scene name.
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace juggle {

class UIButton;
class UILabel;

class MenuScript : public Behaviour {
 public:
  static constexpr const char* APP_ID = "com.tavlin.zentrovika";
  // The menu locks the arcade mode while the level reached is numbered this or lower.
  static constexpr int ARCADE_LOCKED_UP_TO = 2;

  Ref<GameObject> warning;
  std::string levelName;
  std::string parameter;
  Ref<UIButton> arcadeButton;
  Ref<UIButton> levelButton;
  Ref<UILabel> arcadeLockedText;
  Ref<UILabel> levelLockedText;
  Color disabledColor{0.51f, 0.29f, 0.28f, 1};
  // The panel that asks before quitting (Escape in the menu).
  Ref<GameObject> quitPanel;
  // The name of the object that receives the attribution SDK's callbacks (this one's, when empty).
  std::string attributionCallbackObject;

  // Prepares a start of play: "scene" or "scene, parameter" (pieces trimmed; further pieces ignored).
  void ShowWarning(std::string_view inputName);
  // Hides the warning panel again (its cancel button).
  void HideWarning();
  void StartGame();
  void LoadMenuScreen(std::string_view menuName);
  // Back (Escape): closes the open panel, else asks before quitting.
  void OnBack();
  void ConfirmQuit();
  void CancelQuit();
  void InitSocialSDK();
  void OnSocialSDKInitialized();

  // Whether the buttons were locked at the start of the menu.
  bool arcadeLocked() const { return m_ArcadeLocked; }
  bool levelLocked() const { return m_LevelLocked; }

  void Start() override;

 private:
  void Lock(UIButton* button, UILabel* lockedText);

  bool m_ArcadeLocked = false;
  bool m_LevelLocked = false;
};

// The title's swing: scale towards (x * xScale, y * yScale, z * zScale) and height towards y * yPos and back,
// timeTakenDuringLerp seconds each way, without end.
class MenuTitle : public Behaviour {
 public:
  bool _isLerping = false;
  float xScale = 1.04f;
  float yScale = 0.95f;
  float zScale = 0.95f;
  float yPos = 0.9f;
  Vec3 _startSize, _endSize, _startPos, _endPos;
  float _timeStartedLerping = 0;
  float timeTakenDuringLerp = 0.45f;

  void Start() override;
  void FixedUpdate() override;

 private:
  void StartLerping(Vec3 startSize, Vec3 endSize, Vec3 startPos, Vec3 endPos);
};

// The ball's swing: scale towards (x * 1.2, y * 0.9, z * 0.9) and back.
class MenuBall : public Behaviour {
 public:
  static constexpr float X_SCALE = 1.2f;
  static constexpr float YZ_SCALE = 0.9f;

  bool _isLerping = false;
  Vec3 _startSize, _endSize;
  float _timeStartedLerping = 0;
  float timeTakenDuringLerp = 0.45f;

  void Start() override;
  void FixedUpdate() override;

 private:
  void StartLerping(Vec3 startSize, Vec3 endSize);
};

// The clamped blend of two points at t.
Vec3 LerpClamped(Vec3 a, Vec3 b, float t);

}  // namespace juggle
