#pragma once
// The menu screens: the main menu "Splash", the shoe shop "Shop" and the vision developer screen
// "VisionDev".
namespace juggle {

void RegisterMenuScene();
void RegisterShopScene();
void RegisterVisionDevScene();

}  // namespace juggle
