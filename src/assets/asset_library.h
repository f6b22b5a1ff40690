#pragma once
// The game's procedural art and sound, generated in memory on first use. No asset files are read.
//
// Assets are made in groups (the balls, the shoes, each piece of music, ...), each once. The images are quick
// to draw and every screen shows several groups of them: the first image asked for draws them all, side by
// side on several threads. Sounds are made a group at a time, when one of the group is first asked for, so a
// run pays only for the music it plays.
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_types.h"

namespace juggle::assets {

// The image or sound of that name, or nullptr for an unknown name; generates what is not made yet (other
// threads asking for the same meanwhile wait). Pointers stay valid for the whole process.
const Image* GetImage(std::string_view name);
const Sound* GetSound(std::string_view name);
// Whether a sound of that name exists, without generating it.
bool HasSound(std::string_view name);

// Every name, sorted; nothing is generated for them.
std::vector<std::string> ImageNames();
std::vector<std::string> SoundNames();

// Generates and caches every group not made yet, side by side on several threads (thread-safe).
void GenerateAll();

}  // namespace juggle::assets
