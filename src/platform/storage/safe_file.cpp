/*
 * Reads whole files up to a size cap, replaces files through a temporary neighbour, and opens
 * descriptors that callers write to as they go. The functions share no state and report failure
 * through an error text plus false or -1. Where a file is read, appended to or written in place,
 * it is opened first and its type then taken from the descriptor, so the answer holds for that
 * very file even if the path is changed meanwhile. CheckOutputPath only looks and reserves
 * nothing, which is why CreateOutputFile tests the type again.
 */
#include "platform/storage/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/format.h"

namespace juggle {
namespace {

// The symbolic link answer can come only from a mode taken with lstat, since stat and fstat
// describe what a link leads to.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

// Owns one descriptor and closes it on every early return; a negative number means there is
// nothing to close. Copying is deleted because two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : m_Fd(fd) {}
  ~Fd() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_Fd; }
  // Gives up ownership: the destructor then does nothing and the caller must close the number.
  int release() {
    int fd = m_Fd;
    m_Fd = -1;
    return fd;
  }

 private:
  int m_Fd;
};

}  // namespace

// Uses a larger unit only when it divides evenly, so no size is rounded: 2097152 gives "2 MiB",
// 1572864 gives "1536 KiB" and 1536 stays "1536 bytes".
std::string DescribeSize(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return Format("{0} MiB", bytes >> 20);
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return Format("{0} KiB", bytes >> 10);
  return Format("{0} bytes", bytes);
}

// Also false when lstat fails, for example because nothing has that name.
bool IsSymlink(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                     std::string& error) {
  out.clear();
  // O_NONBLOCK: opening a named pipe with no writer must not wait; it is refused below anyway.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    error = Format("'{0}' could not be opened: {1}", path.string(), std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = Format("'{0}' could not be examined: {1}", path.string(), std::strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = Format("'{0}' is {1}, not a regular file", path.string(), KindOf(st.st_mode));
    return false;
  }
  const std::string capText = DescribeSize(maxBytes);
  // A file of exactly maxBytes passes.
  if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    error = Format("'{0}' is larger ({1}) than the {2} this file may hold", path.string(),
                   DescribeSize(static_cast<std::size_t>(st.st_size)), capText);
    return false;
  }
  // O_NONBLOCK was needed only for the open. F_SETFL replaces the whole set of status flags, so
  // the current ones are fetched first and just that bit is cleared.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  // The size seen is only a hint for the allocation; the loop reads until end of file, whatever
  // fstat reported.
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Format("'{0}' could not be read: {1}", path.string(), std::strerror(errno));
      out.clear();
      return false;
    }
    // End of file; an empty file therefore succeeds with an empty out.
    if (n == 0) break;
    // The file may grow while it is read: the cap holds for what is read, not only for the size seen first.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = Format("'{0}' is larger than the {1} this file may hold", path.string(), capText);
      out.clear();
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  // A missing target is fine, and so is a link: rename replaces the link itself and leaves the
  // file it leads to alone.
  struct stat target {};
  if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) {
    error = Format("'{0}' is {1}, not a regular file; nothing was written", path.string(),
                   KindOf(target.st_mode));
    return false;
  }
  std::filesystem::path tmp = path;
  tmp += ".part";
  // A leftover of an earlier run, or a link planted there: unlink removes the entry itself, never a target.
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
    error =
        Format("the old temporary file '{0}' could not be removed: {1}", tmp.string(), std::strerror(errno));
    return false;
  }
  // O_EXCL makes the open fail if something took the name again after the unlink.
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    error = Format("'{0}' could not be created: {1}", tmp.string(), std::strerror(errno));
    return false;
  }
  // The message is built before the call, so errno is read before unlink can change it.
  auto fail = [&](std::string why) {
    error = std::move(why);
    ::unlink(tmp.c_str());
    return false;
  };
  std::size_t done = 0;
  // A write may take fewer bytes than offered: if 6 of 10 are taken, the next round offers the
  // remaining 4. A result of 0 counts as an I/O error, so the loop cannot spin.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      return fail(Format("writing '{0}' failed: {1}", tmp.string(), std::strerror(n < 0 ? errno : EIO)));
    done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (::fsync(fd.get()) != 0)
    return fail(Format("syncing '{0}' failed: {1}", tmp.string(), std::strerror(errno)));
  // Released first, so the destructor does not close the same number again, even when this close
  // fails.
  if (::close(fd.release()) != 0)
    return fail(Format("closing '{0}' failed: {1}", tmp.string(), std::strerror(errno)));
  if (::rename(tmp.c_str(), path.c_str()) != 0)
    return fail(Format("'{0}' could not be renamed to '{1}': {2}", tmp.string(), path.string(),
                       std::strerror(errno)));
  return true;
}

bool CheckOutputPath(const std::filesystem::path& path, const std::filesystem::path& dataDir,
                     std::string& error) {
  // A path ending in a slash, such as "shots/", has no filename part.
  if (path.empty() || !path.has_filename()) {
    error = Format("'{0}' names no file", path.string());
    return false;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = Format("'{0}' is {1}; the game writes only regular files of its own there (choose another name)",
                   path.string(), KindOf(st.st_mode));
    return false;
  }
  // A bare name such as "shot.png" has an empty parent, which stands for the current folder.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
    error = Format("'{0}' cannot be written: its folder '{1}' {2}", path.string(), folder.string(),
                   errno == ENOENT ? "does not exist" : "is not a folder");
    return false;
  }
  // Device and inode identify a folder however its path is spelled, including through a link.
  struct stat data {};
  if (!dataDir.empty() && ::stat(dataDir.c_str(), &data) == 0 && data.st_dev == dir.st_dev &&
      data.st_ino == dir.st_ino) {
    error = Format(
        "'{0}' is in the game's data folder '{1}', which holds the game's own files; write it "
        "somewhere else",
        path.string(), dataDir.string());
    return false;
  }
  return true;
}

int CreateOutputFile(const std::filesystem::path& path, std::string& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error =
        Format("'{0}' is {1}, not a regular file; nothing was written", path.string(), KindOf(st.st_mode));
    return -1;
  }
  // O_NONBLOCK: a named pipe put there since the check is refused (ENXIO or below) rather than waited on.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
  if (fd.get() < 0) {
    error = Format("'{0}' could not be created: {1}", path.string(),
                   errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    return -1;
  }
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error =
        Format("'{0}' is {1}, not a regular file; nothing was written", path.string(), KindOf(st.st_mode));
    return -1;
  }
  // Emptied only now, not with O_TRUNC at the open, so nothing is truncated before its type is
  // known.
  if (::ftruncate(fd.get(), 0) != 0) {
    error = Format("'{0}' could not be emptied: {1}", path.string(), std::strerror(errno));
    return -1;
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd.release();
}

int OpenForAppend(const std::filesystem::path& path, std::string& error) {
  Fd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
               0600));
  if (fd.get() < 0) {
    // Saved at once, because building the message may change errno.
    const int err = errno;
    if (err == ELOOP)
      error = Format(
          "'{0}' is a symbolic link; the game does not write through links in its data folder (remove "
          "the link)",
          path.string());
    else
      error = Format("'{0}' could not be opened: {1}", path.string(), std::strerror(err));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = Format("'{0}' is {1}, not a regular file (remove it)", path.string(), KindOf(st.st_mode));
    return -1;
  }
  // Only O_NONBLOCK is cleared; O_APPEND stays, so each write by the caller still lands at the end
  // of the file.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd.release();
}

}  // namespace juggle
