#pragma once
// The player's data folder: stored settings, the analytics event log and the services' settings files.
#include <filesystem>
#include <optional>

namespace juggle {

// Picks the data folder: the override (the command line's --data-dir) when given, else the environment
// variable JUGGLE_DATA_DIR, else $XDG_DATA_HOME/juggle (an absolute XDG_DATA_HOME only), else
// ~/.local/share/juggle. Empty values count as unset. Returns an empty path, with an error line, when none of
// them can be found (no HOME and no password entry). Creates nothing.
std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& overrideDir = std::nullopt);

// Creates the folder and any missing parents with mode 0700 (an existing folder keeps its mode). Returns
// false, with an error line naming the folder and the reason, when it cannot be created or is not a folder.
bool EnsureDataDir(const std::filesystem::path& dir);

}  // namespace juggle
