#pragma once
// Every scene built into the game (the build data), and small helpers of the run modes.
namespace juggle {

// Registers the builders of all scenes with the scene manager of the current engine.
void RegisterScenes();
// Stores the level reached ("currentLevel") before a run starts.
void SetStoredLevel(int level);

}  // namespace juggle
