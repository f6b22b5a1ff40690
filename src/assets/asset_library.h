#pragma once
// The game's procedural art and sound, generated in memory on first use. No asset files are read.
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_types.h"

namespace juggle::assets {

// The image or sound of that name, or nullptr for an unknown name. The first call generates everything.
// Pointers stay valid for the whole process.
const Image* GetImage(std::string_view name);
const Sound* GetSound(std::string_view name);

// Every name, sorted.
std::vector<std::string> ImageNames();
std::vector<std::string> SoundNames();

// Generates and caches all assets (once, thread-safe). The Get functions call it lazily.
void GenerateAll();

}  // namespace juggle::assets
