#include "platform/storage/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::filesystem::path HomeDir() {
  if (const char* home = NonEmptyEnv("HOME")) return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] != '\0')
    return pw->pw_dir;
  return {};
}

}  // namespace

std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& overrideDir) {
  if (overrideDir && !overrideDir->empty()) return *overrideDir;
  if (const char* dir = NonEmptyEnv("JUGGLE_DATA_DIR")) return dir;
  // A relative XDG_DATA_HOME is invalid and is ignored, as the base-directory convention asks.
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::filesystem::path(xdg) / "juggle";
  std::filesystem::path home = HomeDir();
  if (home.empty()) {
    Debug::LogError(
        "Data folder: no HOME is set and the user has no home folder; the game runs on default settings. "
        "Pass --data-dir or set JUGGLE_DATA_DIR to choose a folder.");
    return {};
  }
  return home / ".local" / "share" / "juggle";
}

bool EnsureDataDir(const std::filesystem::path& dir) {
  if (dir.empty()) {
    Debug::LogError("Data folder: no folder was given; pass --data-dir or set JUGGLE_DATA_DIR.");
    return false;
  }
  // Walk down from the root, creating each missing part with 0700; mkdir's mode is narrowed by the umask, so
  // each folder made here gets its mode set again.
  std::filesystem::path partial;
  for (const std::filesystem::path& part : dir) {
    if (part.empty()) continue;
    partial /= part;
    if (part == "/" || part == "." || part == "..") continue;
    if (mkdir(partial.c_str(), 0700) == 0) {
      if (chmod(partial.c_str(), 0700) != 0) {
        Debug::LogError(Format("Data folder: could not set mode 0700 on {0}: {1}; check the folder's owner.",
                               partial.string(), std::strerror(errno)));
        return false;
      }
      continue;
    }
    int err = errno;
    struct stat st {};
    if (stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    if (err == EEXIST) err = ENOTDIR;
    Debug::LogError(Format(
        "Data folder: could not create {0} ({1}: {2}); the game runs on default settings. Choose a writable "
        "folder with --data-dir or JUGGLE_DATA_DIR.",
        dir.string(), partial.string(), std::strerror(err)));
    return false;
  }
  return true;
}

}  // namespace juggle
