#pragma once
// Hands the procedural images and sounds to the engine, which loads textures and clips by name from them.
// Call once at start-up, before the first scene is built; calling it again is harmless.
namespace juggle::assets {

void RegisterWithEngine();

}  // namespace juggle::assets
