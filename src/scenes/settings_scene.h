#pragma once
// The settings screen "Settings": the music and effects volume sliders, and the way back to the menu.
namespace juggle {

// Adds the "Settings" scene to the build data.
void RegisterSettingsScene();

}  // namespace juggle
