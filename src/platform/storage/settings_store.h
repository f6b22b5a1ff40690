#pragma once
// The stored settings: integers, floats and texts by key, kept in "settings.db" (SQLite, WAL journal) in the
// player's data folder.
//
// Writes: every Set/Delete is its own committed transaction at once, so a crash or kill loses nothing that a
// call reported as written; Save() makes what is written durable against power loss as well (a full WAL
// checkpoint, which syncs the log and the database file). Writes that belong together (a payment and what it
// paid for) go between Begin() and Commit(): one SQLite transaction, so a kill, a full disk or a failed write
// leaves all of them or none. Once a write inside fails, the rest of the transaction is refused (SQLite may
// already have rolled it back, and a later write must not commit on its own) and Commit() rolls back.
//
// Types: each key remembers the type it was last written with, and a write of another type replaces it.
//   - GetInt of an int key gives its value; of a float or text key, or of an integer outside the 32-bit range
//     (written by another program), the default.
//   - GetFloat of a float key gives its value; of an int key, the int converted to float (exact up to 2^24),
//     so a value that was once stored as a whole number still reads; of a text key, the default.
//   - GetString of a text key gives its value; of a number key, the default.
//   - HasKey is true for a key of any type.
// A float NaN is kept as such (the database stores it as NULL and it reads back as NaN).
//
// Opening: a file that is not a SQLite database, or one without this store's application id, version and
// table layout, is moved aside to "settings.db.damaged-<time>" (with its -wal and -shm companions) with a
// warning naming both paths, and a fresh store is created in its place. A file that merely cannot be opened
// now (locked by another program, I/O error) is left alone: Open fails with an error line. A file written by
// a newer version of the store (a higher layout version) is opened read-only and left in place, with a
// warning that nothing will be saved; so is a file that cannot be written (no permission), with an error line
// that gives the reason. Writes to a read-only store fail (one warning) and change nothing.
//
// Files: a new database is created with mode 0600 (its -wal and -shm files take the same mode); a symbolic
// link in place of the database is refused (SQLITE_OPEN_NOFOLLOW), and SQLite refuses linked -wal and -shm
// files itself.
//
// Keys are data: they only ever reach SQLite as bound parameters of statements prepared at open, so repeated
// Get/Set calls allocate nothing beyond what SQLite does inside a step. Not thread-safe: use one store from
// one thread (the game's main thread).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace juggle {

class SettingsStore {
 public:
  static constexpr const char* FILE_NAME = "settings.db";

  enum class Mode { ReadWrite, ReadOnly };

  // Opens the store in dataDir, creating the folder (mode 0700) and the file when needed. Returns null, with
  // an error line that says what failed and what to do, when the store cannot be opened. ReadOnly opens an
  // existing file for reading only and creates nothing (no file: null, and the caller runs on defaults).
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dataDir,
                                             Mode mode = Mode::ReadWrite);

  // One stored value as it is in the file, for checks of type and range.
  struct Stored {
    enum class Kind { Absent, Int, Float, Text, Other } kind = Kind::Absent;
    long long i = 0;
    double f = 0;
    std::string text;
    // The value as the player would write it: 12, 0.5, 'abc'.
    std::string Describe() const;
  };
  Stored Lookup(std::string_view key) const;
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;

  // Each returns false, with an error line, when the write could not be committed.
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // One transaction over the writes until Commit() or Rollback(). False (with an error line) when it cannot
  // begin or one is already open; Commit() then fails and nothing written in between is kept. On a read-only
  // store Begin succeeds, and Commit() fails as the writes did.
  bool Begin();
  // Commits the writes since Begin(). False (with an error line) when any of them or the commit failed: then
  // none of them is stored.
  bool Commit();
  // Drops the writes since Begin().
  void Rollback();
  bool InTransaction() const { return m_InTransaction; }
  // Called after each commit that stored something (a single write or a transaction), for kill tests that
  // stop the process right there. Null: none.
  static void SetAfterCommit(void (*afterCommit)()) { s_AfterCommit = afterCommit; }

  // Makes every committed write durable. Returns false, with a warning, when the checkpoint could not finish
  // (another program reading the file holds it back); the writes are still committed.
  bool Save();

  // True when writes are refused (opened read-only, a newer game's file, or a file that cannot be written).
  bool ReadOnly() const { return m_ReadOnly; }
  const std::filesystem::path& DataDir() const { return m_DataDir; }
  const std::filesystem::path& FilePath() const { return m_FilePath; }

 private:
  SettingsStore(std::filesystem::path dataDir, std::filesystem::path filePath);
  bool Prepare();
  // Binds the key to parameter 1 of the statement; false (with an error line) when that fails.
  bool BindKey(sqlite3_stmt* stmt, std::string_view key) const;
  // Runs a write statement whose parameters are bound, then resets it.
  bool StepWrite(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
  void LogFailure(std::string_view what, std::string_view key) const;
  // A write that could not even be tried: inside a transaction, the transaction fails with it.
  bool Refuse() {
    m_TransactionFailed = m_TransactionFailed || m_InTransaction;
    return false;
  }

  std::filesystem::path m_DataDir;
  std::filesystem::path m_FilePath;
  // Refuses a write on a read-only store (with one warning); true when the write may go ahead.
  bool Writable(std::string_view key);

  bool m_ReadOnly = false;
  bool m_WarnedReadOnly = false;
  bool m_InTransaction = false;
  bool m_TransactionFailed = false;  // a write since Begin() failed or was refused
  inline static void (*s_AfterCommit)() = nullptr;
  sqlite3* m_Db = nullptr;
  sqlite3_stmt* m_Get = nullptr;
  sqlite3_stmt* m_Set = nullptr;
  sqlite3_stmt* m_Delete = nullptr;
  sqlite3_stmt* m_DeleteAll = nullptr;
};

}  // namespace juggle
