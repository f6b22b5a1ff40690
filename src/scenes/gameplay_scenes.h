#pragma once
// The gameplay base scene "Game" (level loader, UI root, pools, vision controller and camera, sound player)
// and the kick-level scene "QMVDefault" (the kick-level manager, its HUD, walls and the finder's regions).
namespace juggle {

class Transform;
class UIButton;
class UIScript;

void RegisterGameScene();
void RegisterKickLevelScene();
void RegisterBonusLevelScene();
void RegisterBlockLevelScene();
void RegisterArcadeLevelScene();

// What every level scene shares: the "UI Root" that joins the gameplay scene's, the side walls, the finder
// region above the view, the finder line and the HUD (score lines, level sign, mascot, start, next and menu
// buttons, camera tutorial). The menu and tutorial buttons are bound; start and next are the scene's to bind.
struct LevelFrame {
  Transform* ui = nullptr;   // the level's UI root
  Transform* hud = nullptr;  // the HUD object
  UIScript* script = nullptr;
  UIButton* start = nullptr;
  UIButton* next = nullptr;
  UIButton* menu = nullptr;
};
LevelFrame BuildLevelFrame();

}  // namespace juggle
