/*
 * Picks, creates, narrows and locks the folder that holds the player's files. ResolveDataDir only
 * works out a path, EnsureDataDir makes its missing parts, and TightenDataDir takes group and
 * other access away when it knows each entry. DataDirLock::Acquire creates its file inside the
 * folder, so the folder must exist by then. Failures come back as an empty path, false or null,
 * which leaves the caller to decide how to go on.
 */
#include "platform/storage/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

// The returned pointer belongs to the environment and may go stale when a variable changes, so
// callers copy it into a path at once.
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
  // "/a/b" gives the parts "/", "a" and "b", so partial grows from "/" to "/a" to "/a/b". A
  // trailing slash gives an empty last part, which is skipped.
  for (const std::filesystem::path& part : dir) {
    if (part.empty()) continue;
    partial /= part;
    if (part == "/" || part == "." || part == "..") continue;
    // Creating first and asking later means a folder that another process makes in between is no
    // error: the stat below accepts it.
    if (mkdir(partial.c_str(), 0700) == 0) {
      if (chmod(partial.c_str(), 0700) != 0) {
        Debug::LogError(Format("Data folder: could not set mode 0700 on {0}: {1}; check the folder's owner.",
                               partial.string(), std::strerror(errno)));
        return false;
      }
      continue;
    }
    // Saved now because stat may overwrite errno.
    int err = errno;
    struct stat st {};
    // stat follows links, so a link to a folder passes as a folder, whatever mkdir reported.
    if (stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // The name is taken by something other than a folder, or by a link that leads nowhere; "File
    // exists" would mislead, so the message says that it is not a directory.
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

#include <dirent.h>
#include <fcntl.h>

namespace juggle {
namespace {

// The built-in names match as prefixes, so "settings.db-wal" counts. Names in alsoOurs must match
// in full, or with the ".part" ending that WriteFileReplacing gives its temporary files.
bool IsEngineFile(std::string_view name, const std::vector<std::string>& alsoOurs) {
  static constexpr std::string_view OWN[] = {"settings.db", "events.jsonl", "attribution.json",
                                             DataDirLock::FILE_NAME};
  auto startsWithOneOf = [&](std::string_view prefixList) { return name.rfind(prefixList, 0) == 0; };
  for (std::string_view own : OWN)
    if (startsWithOneOf(own)) return true;  // with its -wal, -shm, -journal, .damaged-... and .part
  for (const std::string& ours : alsoOurs)
    if (name == ours || name == ours + ".part") return true;
  return name.rfind("screenshot_", 0) == 0;
}

}  // namespace

bool TightenDataDir(const std::filesystem::path& dir, const std::vector<std::string>& alsoOurs) {
  struct stat st {};
  // lstat does not follow a link, so a data folder reached through a link in its last part is
  // refused without a warning.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // 077 masks the group and other bits: 0700 leaves nothing and is done, 0750 leaves 050 and goes
  // on.
  if ((st.st_mode & 077) == 0) return true;
  if (st.st_uid != ::getuid()) return false;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  std::string foreign;
  // One unknown name settles the matter, and a subfolder counts like a file, because only names
  // are compared.
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!IsEngineFile(name, alsoOurs)) {
      foreign = std::string(name);
      break;
    }
  }
  ::closedir(d);
  char modeText[8];
  std::snprintf(modeText, sizeof modeText, "%04o", static_cast<unsigned>(st.st_mode & 0777));
  if (!foreign.empty()) {
    Debug::LogWarning(Format(
        "Data folder: {0} can be read by other users (mode {1}) and holds files that are not the game's "
        "('{2}'), so its mode is left as it is. Give the game a folder of its own with --data-dir.",
        dir.string(), modeText, foreign));
    return false;
  }
  if (::chmod(dir.c_str(), 0700) != 0) {
    Debug::LogWarning(
        Format("Data folder: could not set mode 0700 on {0}: {1}.", dir.string(), std::strerror(errno)));
    return false;
  }
  return true;
}

std::unique_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dir, std::string& error) {
  const std::filesystem::path file = dir / FILE_NAME;
  // Write access is needed for a write lock. The file is not truncated here, so a failed attempt
  // leaves the running copy's process id readable.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    error = Format("the data folder {0} could not be locked ({1}: {2})", dir.string(), file.string(),
                   std::strerror(errno));
    return nullptr;
  }
  // The zeroed start and length make the lock cover the whole file.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_SETLK fails at once instead of waiting. The lock belongs to the process and is lost when the
  // process closes any descriptor of this file, so no other code may open and close it meanwhile.
  if (::fcntl(fd, F_SETLK, &lock) != 0) {
    const int err = errno;
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    // F_GETLK describes the lock in the way. F_UNLCK means the holder let go between the two
    // calls, and the general message with the first error is used.
    if ((err == EAGAIN || err == EACCES) && ::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK)
      error = Format(
          "the data folder {0} is in use by another copy of the game (process {1}); close that one first, or "
          "start this one with --read-only-data to play without storing anything",
          dir.string(), static_cast<long>(holder.l_pid));
    else
      error = Format("the data folder {0} could not be locked ({1}: {2})", dir.string(), file.string(),
                     std::strerror(err));
    ::close(fd);
    return nullptr;
  }
  // For a person looking at the folder; the lock itself is what counts.
  const std::string pid = Format("{0}\n", static_cast<long>(::getpid()));
  // Emptied first because a shorter text would leave a tail: "99\n" written over "12345\n" gives
  // "99\n45\n".
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds without the text.
  }
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

// Closing the descriptor frees the lock. The file stays: if it were removed, two copies could each
// lock a different file of the same name.
DataDirLock::~DataDirLock() {
  if (m_Fd >= 0) ::close(m_Fd);
}

}  // namespace juggle
