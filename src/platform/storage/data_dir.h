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

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace juggle {

// Narrows a data folder that others may read (group or other bits set) to 0700 when every entry in it is one
// of the engine's own files (stored settings and their journals, the event log, the lock, leftovers of those)
// or is named in alsoOurs; a folder that holds anything else is left as it is, with one warning. Returns
// true when the folder ends 0700 or was already private.
bool TightenDataDir(const std::filesystem::path& dir, const std::vector<std::string>& alsoOurs = {});

// An advisory lock on the data folder ("juggle.lock" in it), held for the life of the object, so two copies
// of the game never write into one folder at the same time. The lock file holds the owner's process id.
class DataDirLock {
 public:
  static constexpr const char* FILE_NAME = "juggle.lock";
  // Takes the lock. Null, with `error` naming the folder and, when known, the process id of the running copy
  // that holds it, when it cannot be taken.
  static std::unique_ptr<DataDirLock> Acquire(const std::filesystem::path& dir, std::string& error);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : m_Fd(fd) {}
  int m_Fd;
};

}  // namespace juggle
