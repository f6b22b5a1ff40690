// Careful reading and writing: special files refused without blocking, size caps stated, planted links never
// followed, failed writes leaving the earlier file whole.
#include "platform/storage/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/engine/debug_log.h"
#include "platform/services/analytics.h"
#include "support/temp_dir.h"

namespace juggle {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class SafeFileTest : public ::testing::Test {
 protected:
  TempDir m_Dir{"juggle-safe-file"};
  // Only builds a path and creates nothing, so it serves for names that must not exist as well.
  fs::path P(const char* name) const { return m_Dir.Path() / name; }
};

TEST_F(SafeFileTest, OnlyRegularFilesAreReadAndOpeningNeverWaits) {
  WriteFile(P("ok.txt"), "line 1\nline 2\n");
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);  // no writer: a plain open would block for good
  fs::create_directory(P("folder"));
  // Each refusal must name both the path and the reason. /dev/zero never reaches an end, so
  // reading it until end of file would not finish.
  const struct {
    fs::path path;
    const char* error;
  } cases[] = {{P("fifo"), "is a named pipe, not a regular file"},
               {P("folder"), "is a folder, not a regular file"},
               {"/dev/zero", "is a character device, not a regular file"},
               {P("missing"), "could not be opened: No such file or directory"}};
  std::string out, error;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // The limit is 1 MiB, the same as for ok.txt below, which is read whole; the refusals here
    // come from the kind of file, not from its size.
    EXPECT_FALSE(ReadRegularFile(c.path, 1 << 20, out, error));
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  ASSERT_TRUE(ReadRegularFile(P("ok.txt"), 1 << 20, out, error)) << error;
  EXPECT_EQ(out, "line 1\nline 2\n");
}

TEST_F(SafeFileTest, TheSizeCapIsStatedAndASparseGiantIsNotRead) {
  WriteFile(P("small"), std::string(1024, 'x'));
  std::string out, error;
  // The cap is inclusive: 1024 bytes pass a limit of 1024 and are refused at 1023.
  EXPECT_TRUE(ReadRegularFile(P("small"), 1024, out, error));
  EXPECT_FALSE(ReadRegularFile(P("small"), 1023, out, error));
  EXPECT_NE(error.find("than the 1023 bytes this file may hold"), std::string::npos) << error;
  // 3 GiB of holes: refused from its size alone, without reading a byte.
  {
    const int fd = ::open(P("huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate sets the length without writing data. 3LL << 30 is 3,221,225,472 bytes, or 3072
    // MiB; the LL is needed because the value doesn't fit a 32-bit int.
    ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);
    ::close(fd);
  }
  EXPECT_FALSE(ReadRegularFile(P("huge"), 64u << 20, out, error));
  EXPECT_NE(error.find("larger (3072 MiB) than the 64 MiB"), std::string::npos) << error;
  // The first read filled this string with 1024 bytes, so a refused read must not leave old
  // contents behind for the caller.
  EXPECT_TRUE(out.empty());
}

TEST_F(SafeFileTest, ReplacingNeverFollowsAPlantedLinkAndLeavesNoTemporaryFile) {
  WriteFile(P("victim"), "precious");
  WriteFile(P("model"), "old copy");
  // model.part is the name the temporary file gets. If the writer opened it through this link, the
  // new copy would land in victim.
  fs::create_symlink(P("victim"), P("model.part"));
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(P("model"), "new copy", error)) << error;
  EXPECT_EQ(ReadFile(P("victim")), "precious");
  EXPECT_EQ(ReadFile(P("model")), "new copy");
  // symlink_status looks at the name itself, so a leftover link would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("model.part"))));
  struct stat st {};
  ASSERT_EQ(stat(P("model").c_str(), &st), 0);
  // The mask drops the file type bits. The replacement is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link in place of the target itself is replaced by the new file, its target left alone.
  fs::remove(P("model"));
  fs::create_symlink(P("victim"), P("model"));
  ASSERT_TRUE(WriteFileReplacing(P("model"), "newer copy", error)) << error;
  EXPECT_FALSE(fs::is_symlink(P("model")));
  EXPECT_EQ(ReadFile(P("victim")), "precious");
}

TEST_F(SafeFileTest, AFailedWriteKeepsTheEarlierFileAndRemovesTheTemporaryOne) {
  WriteFile(P("model"), "earlier copy");
  // The size limit and the ignored signal apply to a whole process, so they are set in a child and
  // end with it; the other tests keep writing normally.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills a process that writes past its limit. When it is ignored, the write
    // fails with "File too large" instead, and that is the error path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool failed = !WriteFileReplacing(P("model"), "a copy longer than four bytes", error);
    // The child reports through its exit code, since a failed expectation in it would not reach
    // the parent. _exit ends it on the spot; returning would run the fixture's teardown and the
    // remaining tests a second time.
    _exit(failed && error.find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(P("model")), "earlier copy");
  EXPECT_FALSE(fs::exists(P("model.part")));
}

TEST_F(SafeFileTest, TheEventLogRefusesALinkAndAnythingButAFile) {
  WriteFile(P("victim"), "precious\n");
  fs::create_directory(P("linked"));
  fs::create_symlink(P("victim"), P("linked") / Analytics::FILE_NAME);
  LogCapture cap;
  EXPECT_FALSE(Analytics::Open(P("linked")));
  // Sent although opening failed: the event must not reach victim through the link, nor add a
  // second error line.
  Analytics::CustomEvent("levelComplete0");
  Analytics::Close();
  EXPECT_EQ(ReadFile(P("victim")), "precious\n");
  EXPECT_EQ(cap.Count(LogLevel::Error, "is a symbolic link"), 1);

  fs::create_directory(P("piped"));
  ASSERT_EQ(mkfifo((P("piped") / Analytics::FILE_NAME).c_str(), 0600), 0);
  EXPECT_FALSE(Analytics::Open(P("piped")));  // and it does not wait for a reader
  EXPECT_EQ(cap.Count(LogLevel::Error, "not a regular file"), 1);
}

// Side outputs the player names: only regular files of their own, never in the data folder, never through a
// link, never into a pipe or device (and no wait on a pipe without a reader).
TEST_F(SafeFileTest, SideOutputsAreRegularFilesOutsideTheDataFolder) {
  const fs::path data = P("data");
  fs::create_directory(data);
  WriteFile(data / "settings.db", "precious");
  WriteFile(P("target"), "precious");
  fs::create_symlink(P("target"), P("link"));
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
  fs::create_directory(P("folder"));
  WriteFile(P("old.txt"), "old contents");
  // A path is accepted by CheckOutputPath or refused with a message containing the reason.
  struct Case {
    fs::path path;
    bool accepted;
    const char* reason;
  };
  const Case cases[] = {
      {P("new.png"), true, ""},
      {P("old.txt"), true, ""},
      {P("link"), false, "is a symbolic link"},
      {P("fifo"), false, "is a named pipe"},
      {P("folder"), false, "is a folder"},
      {"/dev/full", false, "is a character device"},
      {P("missing/shot.png"), false, "does not exist"},
      {data / "settings.db", false, "in the game's data folder"},
      {data / "new.png", false, "in the game's data folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string error;
    EXPECT_EQ(CheckOutputPath(c.path, data, error), c.accepted);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Written anyway (a path that changed after the check): special files and links are still refused.
    const int fd = CreateOutputFile(c.path, error);
    // The two paths in the data folder are not listed: CreateOutputFile isn't told where that
    // folder is and opens them. That rule rests on CheckOutputPath alone, so callers have to run
    // the check first.
    const bool special = c.path == P("link") || c.path == P("fifo") || c.path == P("folder") ||
                         c.path == "/dev/full" || c.path == P("missing/shot.png");
    EXPECT_EQ(fd < 0, special) << error;
    // The descriptor belongs to the caller, who has to close it.
    if (fd >= 0) ::close(fd);
  }
  EXPECT_EQ(ReadFile(P("target")), "precious");
  // Opening an existing file for output empties it: old.txt had 12 bytes and nothing has been
  // written since.
  EXPECT_TRUE(fs::is_empty(P("old.txt")) || fs::file_size(P("old.txt")) == 0);
  std::string error;
  // A link at the target is replaced, but a pipe is refused and must still be a pipe afterwards,
  // not a regular file renamed over it.
  EXPECT_FALSE(WriteFileReplacing(P("fifo"), "x", error));
  EXPECT_NE(error.find("is a named pipe"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_fifo(P("fifo")));
}

}  // namespace
}  // namespace juggle
