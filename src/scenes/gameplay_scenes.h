#pragma once
// The gameplay base scene "Game" (level loader, UI root, pools, vision controller and camera, sound player)
// and the kick-level scene "QMVDefault" (the kick-level manager, its HUD, walls and the finder's regions).
namespace juggle {

void RegisterGameScene();
void RegisterKickLevelScene();

}  // namespace juggle
