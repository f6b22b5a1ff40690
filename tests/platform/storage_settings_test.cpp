/*
 * Checks how game settings persist on disk: typed values in an SQLite file, setting aside damaged
 * files, read-only access, file modes, folder locking, batches and survival of kills. The fixture
 * gives each test its own temporary folder, where tests use SettingsStore directly or through the
 * process-wide PlayerPrefs, then inspect the raw files and the captured log lines. Conditions that
 * would disturb the test process, such as size limits, a held lock or SIGKILL, are put on child
 * processes that answer through pipes or exit codes. The kill test runs this same program again as
 * its writer, steered by two environment variables.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/settings_store.h"
#include "support/temp_dir.h"

extern char** environ;

namespace juggle {
namespace {

namespace fs = std::filesystem;

// Started with these variables set, this test program is the writer of the kill test: it opens the store in
// the folder, writes increasing values to "counter" and reports each committed one through the pipe, until it
// is killed. It runs before main, so no test of this program runs in that process.
constexpr const char* WRITER_DIR_ENV = "JUGGLE_STORAGE_WRITER_DIR";
// Number of the pipe's write end as decimal text. The descriptor stays open across execve under
// the same number, so the text is all the writer needs to find it.
constexpr const char* WRITER_FD_ENV = "JUGGLE_STORAGE_WRITER_FD";

// The initializer runs during static initialization. In a normal run it returns false at once; in
// the writer process the loop has no normal way out, so main is not reached and the process ends
// by signal or by _exit. The codes 3, 4 and 5 tell a failed open, a failed write and a failed Save
// apart in the parent's status message.
[[maybe_unused]] const bool g_IsWriter = [] {
  const char* dir = std::getenv(WRITER_DIR_ENV);
  const char* fdText = std::getenv(WRITER_FD_ENV);
  if (dir == nullptr || fdText == nullptr) return false;
  Debug::SetEcho(false);
  int fd = std::atoi(fdText);
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(dir);
  if (store == nullptr) _exit(3);
  // Counting goes on from the stored value, so the numbers run on across restarts: with 37 in the
  // store, the first write is 38. The parent depends on this when it expects each report to be one
  // more than the last.
  for (int v = store->GetInt("counter", 0) + 1;; ++v) {
    if (!store->SetInt("counter", v)) _exit(4);
    // Checkpoints now and then, so that some kills land inside one.
    if (v % 64 == 0 && !store->Save()) _exit(5);
    // The report comes after the commit, so a kill between the two leaves the store one ahead of
    // the parent, not behind it. An int is far below the size up to which pipe writes are atomic,
    // so a kill cannot leave half a number in the pipe.
    if (write(fd, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(0);
  }
}();

using test::EnvGuard;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr const char* TEMP_PREFIX = "juggle-storage";

// Runs SQL on a file with a plain connection, as another program would.
void RunSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failing ASSERT here returns from this helper alone; the calling test records the failure but
  // carries on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // On success err stays null, and sqlite3_free accepts null.
  sqlite3_free(err);
  sqlite3_close(db);
}

// Lists the files in the folder that the store has set aside, recognised by ".damaged-" in the
// name. A journal moved along with its database counts as an entry of its own, so one incident can
// give several, in no fixed order.
std::vector<fs::path> Aside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos)
      found.push_back(entry.path());
  return found;
}

// gtest builds a new fixture object for each test, so every test starts with a folder of its own.
class StorageSettingsTest : public ::testing::Test {
 protected:
  // PlayerPrefs is state of the whole process and would otherwise carry an open store into the
  // next test. TearDown runs before the fixture's members are destroyed, so the store is closed
  // while m_Dir still exists.
  void TearDown() override { PlayerPrefs::Close(); }

  std::unique_ptr<SettingsStore> OpenStore() { return SettingsStore::Open(m_Dir.Path()); }
  fs::path DbFile() const { return m_Dir.Path() / SettingsStore::FILE_NAME; }

  TempDir m_Dir{TEMP_PREFIX};
};

TEST_F(StorageSettingsTest, RoundTripsIntsFloatsAndTextsAndServesDefaults) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("currentLevel"), 0);
  EXPECT_EQ(store->GetInt("ItemTutorialType_BALL_Complete", -1), -1);
  EXPECT_EQ(store->GetFloat("SettingsManager_MusicVolume", 1.0f), 1.0f);
  EXPECT_EQ(store->GetString("name", "none"), "none");

  // The default of 7 passed to the reads below is not among these values, so a read that fell back
  // to its default would be noticed. The same holds for the 7.0f in the float loop.
  const int ints[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
  for (int v : ints) {
    ASSERT_TRUE(store->SetInt("i", v));
    EXPECT_EQ(store->GetInt("i", 7), v);
  }
  // Values with no exact decimal form, a tiny one, the largest finite one and infinity must all
  // come back equal, which rules out storage that rounds a float.
  const float floats[] = {
      0.0f, 0.1f, -3.5f, 1e-30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
  for (float v : floats) {
    ASSERT_TRUE(store->SetFloat("f", v));
    EXPECT_EQ(store->GetFloat("f", 7.0f), v);
  }
  // NaN is unequal to itself, so an equality check could not pass; isnan also fails if the default
  // 7.0f is returned.
  ASSERT_TRUE(store->SetFloat("f", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(std::isnan(store->GetFloat("f", 7.0f)));
  // The embedded zero byte needs the explicit length 3, or the literal would end after "a". The
  // empty text must come back as empty and not as "default": a stored empty value is different
  // from an absent key.
  for (std::string v : {std::string(), std::string("x"), std::string("a\0b", 3), std::string("füße ⚽")}) {
    ASSERT_TRUE(store->SetString("s", v));
    EXPECT_EQ(store->GetString("s", "default"), v);
  }
}

TEST_F(StorageSettingsTest, ReadsOfAnotherTypeFollowTheHeaderRules) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("whole", 3);
  store->SetFloat("volume", 0.5f);
  store->SetString("text", "12");

  EXPECT_EQ(store->GetFloat("whole", -1.0f), 3.0f);  // an int reads as float
  EXPECT_EQ(store->GetInt("volume", -1), -1);        // a float is not silently truncated
  EXPECT_EQ(store->GetInt("text", -1), -1);
  EXPECT_EQ(store->GetFloat("text", -1.0f), -1.0f);
  EXPECT_EQ(store->GetString("whole", "d"), "d");

  // A write of another type replaces the key's type.
  store->SetInt("volume", 2);
  EXPECT_EQ(store->GetInt("volume", -1), 2);
  store->SetFloat("whole", 0.25f);
  EXPECT_EQ(store->GetInt("whole", -1), -1);
  EXPECT_EQ(store->GetFloat("whole", -1.0f), 0.25f);

  // An integer outside 32 bits, written by someone else, is not wrapped around.
  store.reset();
  // 4294967297 is 2^32 + 1, so cutting it to 32 bits would give a plausible 1. The value goes in
  // by plain SQL because SetInt takes an int and could not write it.
  RunSql(DbFile(), "INSERT INTO settings (key, type, value) VALUES ('big', 1, 4294967297)");
  store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("big", -1), -1);
  // The row is still there even though GetInt answers with the default, so HasKey being true does
  // not promise a readable value of the wanted type.
  EXPECT_TRUE(store->HasKey("big"));
}

TEST_F(StorageSettingsTest, HasKeyDeleteKeyAndDeleteAll) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->HasKey("a"));
  store->SetInt("a", 1);
  store->SetFloat("b", 2.0f);
  store->SetString("c", "3");
  EXPECT_TRUE(store->HasKey("a"));
  EXPECT_TRUE(store->HasKey("b"));
  EXPECT_TRUE(store->HasKey("c"));

  EXPECT_TRUE(store->DeleteKey("a"));
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("a", -1), -1);
  EXPECT_TRUE(store->DeleteKey("a"));  // deleting an absent key is not an error
  EXPECT_TRUE(store->HasKey("b"));

  EXPECT_TRUE(store->DeleteAll());
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("c"));
  store->SetInt("a", 5);  // the table is still there
  EXPECT_EQ(store->GetInt("a"), 5);
}

// Each key gets its own number, index plus 100, so the eleven keys hold 100 to 110. A key that was
// cut short, treated as SQL or mixed up with another would read back the wrong number.
TEST_F(StorageSettingsTest, KeysAreDataNeverSql) {
  const std::vector<std::string> keys = {
      "it's",
      "a;b",
      "'; DROP TABLE x; --",
      "'); DROP TABLE settings; --",
      "\"quoted\"",
      "x' OR '1'='1",
      "%",
      "_",
      "",
      "SHOES_INVENTORY_PURCHANSED_FISH",
      "ключ ⚽",
  };
  {
    // This block closes the first store before the second opens, so the later checks read from the
    // file and not from anything kept in memory.
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i)
      ASSERT_TRUE(store->SetInt(keys[i], static_cast<int>(i) + 100));
    for (std::size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i) + 100);
    // Deleting one key that looks like a pattern or a condition leaves every other key alone.
    ASSERT_TRUE(store->DeleteKey("%"));
    ASSERT_TRUE(store->DeleteKey("x' OR '1'='1"));
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // With LIKE in place of equality, deleting "%" would have emptied the table; pasted into SQL
    // text, the OR key would have matched every row. Just these two keys may fall back to -1.
    bool deleted = keys[i] == "%" || keys[i] == "x' OR '1'='1";
    EXPECT_EQ(store->GetInt(keys[i], -1), deleted ? -1 : static_cast<int>(i) + 100) << keys[i];
  }
}

TEST_F(StorageSettingsTest, ReopenKeepsValuesAndSaveWritesTheDatabaseFile) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("currentLevel", 4);
    store->SetFloat("SettingsManager_SFXVolume", 0.3f);
    // Keep the connection open (so the WAL is not folded in at close) and copy only the database file: what
    // Save made durable must be in it.
    ASSERT_TRUE(store->Save());
    TempDir copy{TEMP_PREFIX};
    fs::copy_file(DbFile(), copy.Path() / SettingsStore::FILE_NAME);
    auto copied = SettingsStore::Open(copy.Path());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetInt("currentLevel"), 4);
    store->SetInt("highScore", 99);  // committed, not yet saved
  }
  // Capturing starts after the first store has closed, so the zero lines expected below concern
  // the reopening alone: a healthy file opens without a word.
  LogCapture cap;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("currentLevel"), 4);
  EXPECT_EQ(store->GetFloat("SettingsManager_SFXVolume"), 0.3f);
  EXPECT_EQ(store->GetInt("highScore"), 99);
  EXPECT_EQ(cap.Lines().size(), 0u);
  EXPECT_TRUE(Aside(m_Dir.Path()).empty());
}

// One way a settings file can be unusable. The maker is a plain function pointer, so the lambdas
// in the table cannot capture and get the database path as their argument.
struct DamageCase {
  const char* name;
  // Writes the file (and companions) into the folder.
  void (*make)(const fs::path& db);
  const char* reason;  // a fragment of the warning
};

const DamageCase DAMAGE_CASES[] = {
    {"random bytes",
     [](const fs::path& db) {
       // The fixed seed gives the same bytes in every run, so the refusal and its reason stay the
       // same too.
       std::mt19937 rng(7);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(rng());
       WriteFile(db, bytes);
     },
     "file is not a database"},
    {"random bytes with a stale WAL",
     [](const fs::path& db) {
       // The journal companions go beside the bad database so that the test can check they are
       // moved along with it; left in place, they would lie next to the fresh database under its
       // own name.
       WriteFile(db, std::string(4096, 'x'));
       WriteFile(fs::path(db.string() + "-wal"), std::string(4096, 'w'));
       WriteFile(fs::path(db.string() + "-shm"), std::string(32768, '\0'));
     },
     "file is not a database"},
    {"a database of another program",
     [](const fs::path& db) { RunSql(db, "CREATE TABLE x (a, b); INSERT INTO x VALUES (1, 2);"); },
     "application id 0"},
    {"our id but no layout version",
     [](const fs::path& db) {
       RunSql(db,
              "PRAGMA application_id = 1247102796; PRAGMA user_version = 0; CREATE TABLE settings (k, v);");
     },
     "version 0"},
    {"our id but another table layout",
     [](const fs::path& db) {
       // Id and version both match here, so the check has to get as far as the table's columns
       // before it can refuse the file.
       RunSql(db,
              "PRAGMA application_id = 1247102796; PRAGMA user_version = 1; CREATE TABLE settings (k, v);");
     },
     "unknown layout"},
    {"a truncated database",
     [](const fs::path& db) {
       // The 2000 rows of 100 random bytes make at least 200,000 bytes, of which the resize keeps
       // 3 * 4096 + 100 = 12,388. The header at the start survives with a matching id and version,
       // so the damage shows up in the pages behind it.
       RunSql(db,
              "PRAGMA application_id = 1247102796; PRAGMA user_version = 1; CREATE TABLE filler (a);"
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
              "INSERT INTO filler SELECT randomblob(100) FROM n;");
       fs::resize_file(db, 3 * 4096 + 100);
     },
     "malformed"},
};

TEST_F(StorageSettingsTest, DamagedOrForeignFileIsSetAsideAndDefaultsServed) {
  for (const DamageCase& c : DAMAGE_CASES) {
    SCOPED_TRACE(c.name);
    TempDir dir{TEMP_PREFIX};
    fs::path db = dir.Path() / SettingsStore::FILE_NAME;
    c.make(db);
    // Noted before Open, because the fresh store makes a journal of its own under the same name.
    bool hadWal = fs::exists(db.string() + "-wal");
    // Keeps the bytes as they were before the store touched the file, for the comparison with the
    // copy set aside.
    std::string original = ReadFile(db);

    LogCapture cap;
    auto store = SettingsStore::Open(dir.Path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("currentLevel"), 0);
    EXPECT_FALSE(store->HasKey("a"));

    std::vector<fs::path> aside = Aside(dir.Path());
    ASSERT_FALSE(aside.empty());
    // The listing may hold the database together with its -wal and -shm files in any order, so the
    // loop picks the entry that is neither.
    fs::path moved;
    for (const fs::path& p : aside)
      if (p.string().find("-wal") == std::string::npos && p.string().find("-shm") == std::string::npos)
        moved = p;
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(ReadFile(moved), original);  // set aside untouched, not rewritten
    // A journal that was there must follow the database under the new name, as SQLite finds it by
    // adding "-wal" to the database's name; where there was none, none may appear.
    EXPECT_EQ(fs::exists(moved.string() + "-wal"), hadWal);
    // The old path, the new path and the reason must each turn up in exactly one warning, so that
    // a player can find the old file and learn why it was moved.
    EXPECT_EQ(cap.Count(LogLevel::Warning, db.string()), 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, moved.string()), 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, c.reason), 1);
    EXPECT_EQ(cap.Errors(), 0);

    // The fresh store works and is kept.
    ASSERT_TRUE(store->SetInt("currentLevel", 2));
    // Closed before reopening, so the second Open meets the finished replacement file. It must
    // accept that file: the number of files set aside stays the same.
    store.reset();
    store = SettingsStore::Open(dir.Path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("currentLevel"), 2);
    EXPECT_EQ(Aside(dir.Path()).size(), aside.size());
  }
}

TEST_F(StorageSettingsTest, EmptyFileIsANewStoreAndStrayJournalIsSetAside) {
  // SQLite treats a file of zero bytes as a database with nothing in it yet, so this case must not
  // count as damage or log anything.
  WriteFile(DbFile(), "");
  {
    LogCapture cap;
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->SetInt("a", 1));
    EXPECT_EQ(cap.Lines().size(), 0u);
  }
  fs::remove(DbFile());
  // A journal with no database beside it would be taken as belonging to the new database of that
  // name, so it is moved away first with its content kept.
  WriteFile(DbFile().string() + "-wal", std::string(100, 'w'));
  LogCapture cap;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(cap.Count(LogLevel::Warning, "journal files without"), 1);
  ASSERT_EQ(Aside(m_Dir.Path()).size(), 1u);
  EXPECT_EQ(ReadFile(Aside(m_Dir.Path())[0]), std::string(100, 'w'));
}

TEST_F(StorageSettingsTest, FileLockedByAnotherProgramIsLeftAlone) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("currentLevel", 6);
  }
  // A busy file is not a damaged one. While this connection holds its transaction, Open has to
  // fail with an error and move nothing, or a lock held for a moment would cost the player the
  // settings.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DbFile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture cap;
    auto store = OpenStore();
    EXPECT_EQ(store, nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error, "could not open"), 1);
    EXPECT_TRUE(Aside(m_Dir.Path()).empty());
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // With the lock released the same file opens and still holds 6, so the refused attempt changed
  // nothing.
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("currentLevel"), 6);
}

TEST_F(StorageSettingsTest, NewerGamesFileIsReadButLeftAsItIs) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("currentLevel", 5);
  }
  // Layout 2 is one above the 1 that this store accepts as its own.
  RunSql(DbFile(), "PRAGMA user_version = 2");
  const std::string before = ReadFile(DbFile());
  LogCapture cap;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->ReadOnly());
  EXPECT_EQ(store->GetInt("currentLevel"), 5);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "newer version of the game (settings layout 2"), 1);
  EXPECT_TRUE(cap.Contains("will not be saved"));
  EXPECT_FALSE(store->SetInt("currentLevel", 6));
  EXPECT_FALSE(store->DeleteAll());
  // Save reports success here although the writes before it were refused, so its result does not
  // tell whether a value was stored.
  EXPECT_TRUE(store->Save());
  // Closing comes before the comparison so that anything written at close would be caught as well.
  store.reset();
  EXPECT_EQ(ReadFile(DbFile()), before);
  EXPECT_TRUE(Aside(m_Dir.Path()).empty());
  EXPECT_EQ(cap.Errors(), 0);
}

TEST_F(StorageSettingsTest, ReadOnlyModeReadsAndWritesNothing) {
  {
    LogCapture cap;
    // Read-only mode must not create the database. A missing file gives a null store without an
    // error line, so callers have to check the pointer.
    EXPECT_EQ(SettingsStore::Open(m_Dir.Path(), SettingsStore::Mode::ReadOnly), nullptr);  // no file yet
    EXPECT_EQ(cap.Errors(), 0);
    EXPECT_FALSE(fs::exists(DbFile()));
  }
  // The temporary store is destroyed at the end of this statement. As the last connection it folds
  // the journal into the database and removes it, so the bytes read next are complete.
  OpenStore()->SetInt("FISH_WALLET_CURRENT", 40);
  const std::string before = ReadFile(DbFile());
  auto store = SettingsStore::Open(m_Dir.Path(), SettingsStore::Mode::ReadOnly);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("FISH_WALLET_CURRENT"), 40);
  EXPECT_FALSE(store->SetInt("FISH_WALLET_CURRENT", 41));
  // No journal files are made beside it (the folder may be a read-only mount).
  EXPECT_FALSE(fs::exists(DbFile().string() + "-wal"));
  EXPECT_FALSE(fs::exists(DbFile().string() + "-shm"));
  store.reset();
  EXPECT_EQ(ReadFile(DbFile()), before);

  // Beside a running writer (its journal is there) the reader sees the writer's latest value.
  auto writer = OpenStore();
  // The writer stays open, so 42 may still be in the journal alone. A reader that looked at the
  // database file and ignored the journal would return 40.
  ASSERT_TRUE(writer->SetInt("FISH_WALLET_CURRENT", 42));
  ASSERT_TRUE(fs::exists(DbFile().string() + "-wal"));
  store = SettingsStore::Open(m_Dir.Path(), SettingsStore::Mode::ReadOnly);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("FISH_WALLET_CURRENT"), 42);
}

TEST_F(StorageSettingsTest, PlantedLinksAreRefusedAndTheirTargetsUntouched) {
  // A link in place of the database, to an empty file (which SQLite would happily fill) and to nothing.
  const fs::path target = m_Dir.Path() / "target";
  for (bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling link" : "link to an empty file");
    TempDir dir{TEMP_PREFIX};
    // remove does nothing when the file is absent, so the first round passes here too; the second
    // round needs the target gone for its link to dangle.
    fs::remove(target);
    if (!dangling) WriteFile(target, "");
    fs::create_symlink(target, dir.Path() / SettingsStore::FILE_NAME);
    LogCapture cap;
    EXPECT_EQ(SettingsStore::Open(dir.Path()), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error, "is a symbolic link"), 1);
    // In the dangling case the target must still be missing: opening through the link would have
    // created a file at a place of the link's choosing.
    EXPECT_EQ(fs::exists(target), !dangling);
    if (!dangling) {
      EXPECT_EQ(fs::file_size(target), 0u);
    }
  }
}

TEST_F(StorageSettingsTest, NewFilesAreTheOwnersOnlyWhateverTheUmask) {
  // A mask of 0 takes no bits away, so the modes seen below are those the store asks for itself.
  // The mask belongs to the whole process and is put back afterwards.
  const mode_t oldMask = umask(0);
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    // Checked while the store is open, since the -wal and -shm files go away when the last
    // connection closes.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      struct stat st {};
      ASSERT_EQ(stat((DbFile().string() + suffix).c_str(), &st), 0) << suffix;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
  }
  umask(oldMask);
  // A file left readable by others by an earlier version is narrowed at open.
  chmod(DbFile().c_str(), 0644);
  // The store is opened and dropped in one statement; the narrowed mode has to stay on the file
  // after it is closed.
  ASSERT_NE(OpenStore(), nullptr);
  struct stat st {};
  stat(DbFile().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StorageSettingsTest, FailedCreationLeavesNoFilesBehind) {
  // Under a file-size limit of 0 nothing can be written: the store is refused with the reason, and the empty
  // database and journal that the attempt made are removed. The child process ignores SIGXFSZ as the game
  // does.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with
    // an error that the store can handle. The limit is set in the child because a lowered hard
    // limit cannot be raised again without privileges.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
    LogCapture cap;
    const bool refused = SettingsStore::Open(m_Dir.Path()) == nullptr;
    const bool said = cap.Count(LogLevel::Error, "could not open") == 1;
    // Test failures recorded in the child would be lost with its memory, so the outcome travels as
    // the exit code. _exit also skips destructors, which keeps the child from cleaning up the
    // fixture that the parent still uses.
    _exit(refused && said ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_empty(m_Dir.Path()));
}

// Two pipes set the order: "ready" tells the parent that the child holds the lock, "done" tells
// the child that it may end. Without them the parent might try before the lock is taken or after
// it is gone.
TEST_F(StorageSettingsTest, OneCopyOfTheGameHoldsTheFolderAndTheOtherIsToldWhichOne) {
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    auto lock = DataDirLock::Acquire(m_Dir.Path(), error);
    // The byte carries the result: 1 for a lock held, 0 for none. The parent stops the test on
    // anything but 1.
    char c = lock ? 1 : 0;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    if (read(done[0], &c, 1) < 0) _exit(1);  // hold the lock until the parent has tried
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 1);
  std::string error;
  EXPECT_EQ(DataDirLock::Acquire(m_Dir.Path(), error), nullptr);
  // The message must name the holder's process id, which the parent knows from fork, so a player
  // can find the copy that is running.
  EXPECT_NE(error.find("in use by another copy of the game (process " + std::to_string(child) + ")"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("--read-only-data"), std::string::npos);
  c = 0;
  ASSERT_EQ(write(done[1], &c, 1), 1);
  int status = 0;
  // Waiting for the child's end matters: its _exit runs no destructors, so the lock goes away with
  // the process, and trying earlier could still find the folder taken.
  waitpid(child, &status, 0);
  // Once the first copy has ended, the folder is free again.
  EXPECT_NE(DataDirLock::Acquire(m_Dir.Path(), error), nullptr);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(StorageSettingsTest, SharedFolderIsNarrowedOnlyWhenItHoldsNothingButTheGamesFiles) {
  fs::path own = m_Dir.Path() / "own";
  fs::create_directory(own);
  chmod(own.c_str(), 0755);
  WriteFile(own / "settings.db", "");
  WriteFile(own / "de_model.tflite", "");
  // The second argument names further files that count as the game's own. settings.db is accepted
  // without being listed.
  EXPECT_TRUE(TightenDataDir(own, {"de_model.tflite"}));
  struct stat st {};
  stat(own.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  fs::path shared = m_Dir.Path() / "shared";
  fs::create_directory(shared);
  chmod(shared.c_str(), 0755);
  // One unknown file is enough to leave the folder at 0755, because narrowing it could shut out
  // others who use it. The warning names the file that prevented it.
  WriteFile(shared / "notes.txt", "the player's own file");
  LogCapture cap;
  EXPECT_FALSE(TightenDataDir(shared));
  stat(shared.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "notes.txt"), 1);
}

TEST_F(StorageSettingsTest, CheckedReadsWarnOnceNamingKeyValueAndDefault) {
  ASSERT_TRUE(PlayerPrefs::Open(m_Dir.Path()));
  PlayerPrefs::SetString("currentLevel", "three");
  PlayerPrefs::SetInt("count", -4);
  PlayerPrefs::SetFloat("volume", 1.5f);
  PlayerPrefs::SetInt("whole", 1);
  // A 64-bit whole number written by another program.
  RunSql(DbFile(), "INSERT INTO settings VALUES ('big', 1, 9999999999)");
  // Six reads are repeated three times. Four keys have an unusable value; "whole" is acceptable as
  // a float and "absent" is simply missing, so both stay silent. Warning once per key gives 4
  // lines, where warning on each read would give 12.
  LogCapture cap;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PlayerPrefs::GetIntChecked("currentLevel", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetIntInRange("count", 7, 0, 100), 7);
    EXPECT_EQ(PlayerPrefs::GetFloatInRange("volume", 1.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetFloatInRange("whole", 0.5f, 0.0f, 1.0f), 1.0f);  // a whole number is a number
    EXPECT_EQ(PlayerPrefs::GetIntInRange("absent", 3, 0, 5), 3);
    EXPECT_EQ(PlayerPrefs::GetIntChecked("big", 2), 2);
  }
  ASSERT_EQ(cap.Lines().size(), 4u);
  // A whole number too big for an int gets its own wording with the limits of int; calling it "not
  // a whole number" would mislead.
  EXPECT_EQ(cap.Count(LogLevel::Warning,
                      "\"big\" holds 9999999999, a whole number out of range (the game keeps -2147483648 to "
                      "2147483647); using the default 2"),
            1);
  EXPECT_EQ(cap.Count(LogLevel::Warning,
                      "\"currentLevel\" holds 'three' (a text), not a whole number; using the default 0"),
            1);
  EXPECT_EQ(cap.Count(LogLevel::Warning,
                      "\"count\" holds -4, not a whole number from 0 to 100; using the default 7"),
            1);
  EXPECT_EQ(
      cap.Count(LogLevel::Warning, "\"volume\" holds 1.5, not a number from 0 to 1; using the default 1"), 1);
}

TEST_F(StorageSettingsTest, DataFolderIsCreatedWithParentsAndMode0700) {
  fs::path nested = m_Dir.Path() / "a" / "b" / "juggle";
  // The mask 0277 would turn a requested 0700 into 0500, and without owner write permission "b"
  // could not be made inside "a". The modes therefore have to be set explicitly, parent by parent.
  mode_t oldMask = umask(0277);  // even a mask that would leave the folders unwritable
  bool created = EnsureDataDir(nested);
  umask(oldMask);
  ASSERT_TRUE(created);
  for (const fs::path& p : {m_Dir.Path() / "a", m_Dir.Path() / "a" / "b", nested}) {
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  auto store = SettingsStore::Open(nested);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->SetInt("a", 1));

  // An existing folder keeps its mode.
  fs::path shared = m_Dir.Path() / "shared";
  fs::create_directory(shared);
  chmod(shared.c_str(), 0755);
  // EnsureDataDir leaves the mode of a folder it did not make alone; narrowing an existing one is
  // the job of TightenDataDir.
  ASSERT_TRUE(EnsureDataDir(shared));
  struct stat st {};
  stat(shared.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(StorageSettingsTest, UncreatableFolderLeavesPlayerPrefsOnDefaults) {
  // A regular file stands where a parent folder is needed, so creating the folder fails whatever
  // rights the test runs with.
  WriteFile(m_Dir.Path() / "file", "x");
  fs::path bad = m_Dir.Path() / "file" / "juggle";
  LogCapture cap;
  EXPECT_FALSE(PlayerPrefs::Open(bad));
  EXPECT_EQ(PlayerPrefs::Current(), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, bad.string()), 1);

  // With no store open, writes are dropped and not held in memory, so the reads below return their
  // defaults. Two writes and a Save together bring a single warning about the missing store.
  PlayerPrefs::SetInt("currentLevel", 5);
  PlayerPrefs::SetFloat("SettingsManager_MusicVolume", 0.2f);
  EXPECT_EQ(PlayerPrefs::GetInt("currentLevel"), 0);
  EXPECT_EQ(PlayerPrefs::GetFloat("SettingsManager_MusicVolume", 1.0f), 1.0f);
  EXPECT_FALSE(PlayerPrefs::HasKey("currentLevel"));
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(cap.Count(LogLevel::Warning, "no settings store is open"), 1);
}

TEST_F(StorageSettingsTest, PlayerPrefsRoutesToTheOpenStore) {
  ASSERT_TRUE(PlayerPrefs::Open(m_Dir.Path()));
  ASSERT_NE(PlayerPrefs::Current(), nullptr);
  EXPECT_EQ(PlayerPrefs::Current()->DataDir(), m_Dir.Path());
  PlayerPrefs::SetInt("FISH_WALLET_CURRENT", 30);
  PlayerPrefs::SetFloat("SettingsManager_MusicVolume", 0.75f);
  PlayerPrefs::SetString("note", "hello");
  EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT"), 30);
  EXPECT_EQ(PlayerPrefs::GetFloat("SettingsManager_MusicVolume", 1.0f), 0.75f);
  EXPECT_EQ(PlayerPrefs::GetString("note"), "hello");
  EXPECT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::DeleteKey("note");
  EXPECT_FALSE(PlayerPrefs::HasKey("note"));

  PlayerPrefs::Close();
  LogCapture cap;
  PlayerPrefs::SetInt("FISH_WALLET_CURRENT", 31);
  PlayerPrefs::SetInt("FISH_WALLET_CURRENT", 32);
  EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT"), 0);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "FISH_WALLET_CURRENT"), 1);  // once, not per write

  ASSERT_TRUE(PlayerPrefs::Open(m_Dir.Path()));
  // 30 is the last value written before Close. The 31 and 32 set while no store was open were not
  // queued for the next one.
  EXPECT_EQ(PlayerPrefs::GetInt("FISH_WALLET_CURRENT"), 30);
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("FISH_WALLET_CURRENT"));
}

TEST(StorageDataDirTest, ResolvesOverrideThenEnvironmentThenXdgThenHome) {
  struct Case {
    // The word override is special only in certain places of a declaration, so it is a legal field
    // name.
    std::optional<fs::path> override;
    const char* dataDir;
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  // The override and JUGGLE_DATA_DIR are taken as they stand, relative or not, while "juggle" is
  // added below the XDG folder: "/xdg" becomes "/xdg/juggle". A relative XDG path is passed over,
  // so "relative/xdg" ends up under HOME in .local/share.
  const Case cases[] = {
      {fs::path("game-data"), "env-dir", "/xdg", "/home/p", "game-data"},
      {std::nullopt, "env-dir", "/xdg", "/home/p", "env-dir"},
      {fs::path(), "env-dir", "/xdg", "/home/p", "env-dir"},  // an empty override counts as none
      {std::nullopt, "", "/xdg", "/home/p", "/xdg/juggle"},   // so does an empty variable
      {std::nullopt, nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/juggle"},
      {std::nullopt, nullptr, nullptr, "/home/p", "/home/p/.local/share/juggle"},
  };
  for (const Case& c : cases) {
    EnvGuard a("JUGGLE_DATA_DIR", c.dataDir);
    EnvGuard b("XDG_DATA_HOME", c.xdg);
    EnvGuard h("HOME", c.home);
    EXPECT_EQ(ResolveDataDir(c.override), c.expected);
  }
}

// A child process writes increasing values and is killed with SIGKILL at random moments; every time the store
// must open clean and hold the last value the child reported as committed (or the one after it, committed but
// not yet reported).
TEST_F(StorageSettingsTest, SurvivesKillDuringWrites) {
  constexpr int ROUNDS = 20;
  // Each run kills at other moments. The seed is part of the failure trace, so the same random
  // choices can be made again, though process timing still varies.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);

  // The value in the store after the last round, from which the next writer counts on.
  int previous = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The environment is built before the fork, so the child has nothing to allocate and goes
    // straight to execve.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back(std::string(WRITER_DIR_ENV) + "=" + m_Dir.Path().string());
    env.push_back(std::string(WRITER_FD_ENV) + "=" + std::to_string(fds[1]));
    std::vector<char*> envp;
    // envp points into the strings in env, so env must not change from here until the child has
    // called execve.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "storage-writer";
    char* argv[] = {name, nullptr};

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      // This link names the running program itself. The new process finds the two variables set
      // and becomes the writer; 127 is returned if it could not be started.
      execve("/proc/self/exe", argv, envp.data());
      _exit(127);
    }
    // As long as the parent holds a write end, read cannot report the end of the pipe after the
    // writer's death, and the loop would sit out its ten-second timeout.
    close(fds[1]);

    // The kill comes after 1 to 400 reports. The writer saves at each multiple of 64, so long
    // rounds pass several checkpoints and short ones may pass none.
    const int target = std::uniform_int_distribution<int>(1, 400)(rng);
    int received = 0;
    int last = previous;
    bool killed = false;
    std::string pending;
    for (;;) {
      pollfd p{fds[0], POLLIN, 0};
      int ready = poll(&p, 1, 10000);
      if (ready <= 0) break;  // the writer hangs; it is killed below and the test fails
      char buf[4096];
      ssize_t n = read(fds[0], buf, sizeof buf);
      // Zero means that the writer is gone and the pipe is empty. The loop goes on after the kill
      // until then, so that the last reports still in the pipe are counted.
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
      // A read may return any number of bytes: from 10 bytes two ints are taken and the other 2
      // wait in pending for the next read.
      while (pending.size() >= sizeof(int)) {
        int v;
        std::memcpy(&v, pending.data(), sizeof v);
        pending.erase(0, sizeof v);
        EXPECT_EQ(v, last + 1);
        last = v;
        ++received;
      }
      if (!killed && received >= target) {
        // A pause of up to 2 ms moves the kill away from the moment of a report, so it can land
        // anywhere in a write or a checkpoint while the writer carries on.
        usleep(std::uniform_int_distribution<unsigned>(0, 2000)(rng));
        kill(pid, SIGKILL);
        killed = true;
      }
    }
    // A writer that hung or ended early is killed too, or waitpid could block for good; the
    // assertion on killed then fails the round.
    if (!killed) kill(pid, SIGKILL);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(killed) << "the writer stopped reporting after " << received << " values";
    // Death by SIGKILL is the one accepted end. An exit code from the writer means that its store
    // failed before the kill arrived.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;

    LogCapture cap;
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    int stored = store->GetInt("counter", -1);
    // If the last report was 120, the store must hold 120 or 121. Less means that a committed
    // value was lost; more would mean commits that were not reported in order.
    EXPECT_GE(stored, last);
    EXPECT_LE(stored, last + 1);
    EXPECT_EQ(cap.Lines().size(), 0u);
    EXPECT_TRUE(Aside(m_Dir.Path()).empty());
    // The stored value is taken, not the last reported one, because the next writer starts from
    // what is in the store.
    previous = stored;
  }
  EXPECT_GT(previous, ROUNDS);
}

// Writes that belong together: one batch is one transaction.
TEST_F(StorageSettingsTest, ABatchStoresAllItsWritesOrNoneAndUndoesMemoryWhenDropped) {
  ASSERT_TRUE(PlayerPrefs::Open(m_Dir.Path()));
  PlayerPrefs::SetInt("coins", 10);
  {
    PlayerPrefs::Batch batch;
    EXPECT_TRUE(PlayerPrefs::SetInt("coins", 5));
    {
      PlayerPrefs::Batch inner;  // joins the outer batch
      EXPECT_TRUE(PlayerPrefs::SetInt("bought", 1));
      EXPECT_TRUE(inner.Commit());
    }
    // Another connection (a reader) sees nothing of it before the commit.
    auto other = SettingsStore::Open(m_Dir.Path(), SettingsStore::Mode::ReadOnly);
    ASSERT_NE(other, nullptr);
    // The inner Commit has already returned true, yet the reader still sees 10: an inner batch
    // does not end the transaction, the outer one does.
    EXPECT_EQ(other->GetInt("coins"), 10);
    EXPECT_FALSE(other->HasKey("bought"));
    other.reset();
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
  EXPECT_EQ(PlayerPrefs::GetInt("bought"), 1);

  // Dropped without its commit: the store and the memory go back.
  int cached = 5;
  {
    PlayerPrefs::Batch batch;
    // The callback reads the store again, so it must run after the store has gone back; run
    // earlier, it would read the 0 just written. It is called as the batch is destroyed, which is
    // why cached is declared outside the block.
    batch.OnRollback([&cached] { cached = PlayerPrefs::GetInt("coins"); });
    PlayerPrefs::SetInt("coins", 0);
    PlayerPrefs::DeleteKey("bought");
    cached = 0;
  }
  EXPECT_EQ(cached, 5);
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
  EXPECT_EQ(PlayerPrefs::GetInt("bought"), 1);

  // An inner batch that gives up takes the outer one with it.
  {
    // The inner batch ends without a commit, so the outer Commit must return false and the 1
    // written before it is undone as well. Callers cannot rescue the outer batch after that.
    PlayerPrefs::Batch batch;
    PlayerPrefs::SetInt("coins", 1);
    { PlayerPrefs::Batch inner; }
    EXPECT_FALSE(batch.Commit());
  }
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);

  // Read-only, or no store: the batch reports that nothing was stored.
  PlayerPrefs::Close();
  // The second argument opens the store read-only.
  ASSERT_TRUE(PlayerPrefs::Open(m_Dir.Path(), true));
  {
    PlayerPrefs::Batch batch;
    EXPECT_FALSE(PlayerPrefs::SetInt("coins", 2));
    EXPECT_FALSE(batch.Commit());
  }
  PlayerPrefs::Close();
  {
    PlayerPrefs::Batch batch;
    PlayerPrefs::SetInt("coins", 2);
    EXPECT_FALSE(batch.Commit());
  }
  ASSERT_TRUE(PlayerPrefs::Open(m_Dir.Path()));
  // Neither the 1 from the abandoned batch nor the refused 2s have reached the file.
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
}

TEST_F(StorageSettingsTest, ABatchThatHitsAFullDiskStoresNoneOfItsWrites) {
  // The first writes fit in the journal's pages, the big text does not: none of the batch may be kept, and
  // no write after the failure may commit on its own.
  {
    // The store is closed before the fork because an SQLite connection must not be carried into a
    // child process; the child opens its own.
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetInt("coins", 10));
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    auto store = SettingsStore::Open(m_Dir.Path());
    if (!store) _exit(2);
    struct stat st {};
    stat((DbFile().string() + "-wal").c_str(), &st);
    // Leaves room for 4096 bytes beyond the journal's present size. The text of 1 << 20 =
    // 1,048,576 bytes cannot fit, while a single small write has a chance to.
    rlimit limit{static_cast<rlim_t>(st.st_size) + 4096, static_cast<rlim_t>(st.st_size) + 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    LogCapture cap;
    if (!store->Begin()) _exit(3);
    // The results of the three writes are ignored on purpose: Commit alone has to report that the
    // batch failed.
    store->SetInt("coins", 5);
    store->SetString("big", std::string(1 << 20, 'x'));
    store->SetInt("bought", 1);
    const bool committed = store->Commit();
    // Exit code 4 means that Commit claimed success, 2 and 3 that the test did not get as far as
    // the batch.
    _exit(committed ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("coins"), 10);
  EXPECT_FALSE(store->HasKey("big"));
  // "bought" is small and was written after the failure. Finding it here would mean that the
  // failed transaction had ended early and this write had committed by itself.
  EXPECT_FALSE(store->HasKey("bought"));
}

}  // namespace
}  // namespace juggle
