#include "platform/storage/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/sqlite_memory.h"

namespace juggle {
namespace {

// Written into the database header so that a file of another program is recognised as such ("JUGL").
constexpr int APPLICATION_ID = 0x4A55474C;
// The layout of the settings table; a file with another number was written by another version of the game.
constexpr int SCHEMA_VERSION = 1;
constexpr int BUSY_TIMEOUT_MS = 1000;

// The type column of the settings table.
enum ValueType : int { TYPE_INT = 1, TYPE_FLOAT = 2, TYPE_TEXT = 3 };

constexpr const char* CREATE_TABLE =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

enum class CheckResult { Ok, Damaged, Failed, Newer };

struct Check {
  CheckResult result = CheckResult::Ok;
  std::string reason;
};

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Check FromError(sqlite3* db, int rc, std::string_view step) {
  std::string reason = Format("{0}: {1}", step, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  // SQLite's "disk I/O error" hides the reason the system gave (a full disk, a file-size limit).
  if (const int err = db != nullptr ? sqlite3_system_errno(db) : 0; err != 0 && (rc & 0xff) == SQLITE_IOERR)
    reason += Format(" ({0})", std::strerror(err));
  return {IsDamage(rc) ? CheckResult::Damaged : CheckResult::Failed, std::move(reason)};
}

// Runs a statement and collects the first column of every row as text.
int Query(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  rows.clear();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* db, const char* sql, long long& value) {
  std::vector<std::string> rows;
  int rc = Query(db, sql, rows);
  value = rc == SQLITE_OK && !rows.empty() ? std::atoll(rows[0].c_str()) : 0;
  return rc;
}

// Checks the open file inside one transaction (a write transaction when it may be written) and lays out a new
// (empty) file. A file of a newer layout is reported as such before its table is looked at.
Check CheckAndLayOut(sqlite3* db, bool writable) {
  int rc = sqlite3_exec(db, writable ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FromError(db, rc, "reading the file");
  auto fail = [db](Check c) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return c;
  };
  std::vector<std::string> rows;
  if ((rc = Query(db, "PRAGMA quick_check", rows)) != SQLITE_OK) return fail(FromError(db, rc, "checking"));
  if (rows.empty() || rows[0] != "ok")
    return fail(
        {CheckResult::Damaged, "integrity check: " + (rows.empty() ? std::string("no result") : rows[0])});

  long long appId = 0, version = 0, objects = 0;
  if ((rc = QueryInt(db, "PRAGMA application_id", appId)) != SQLITE_OK ||
      (rc = QueryInt(db, "PRAGMA user_version", version)) != SQLITE_OK ||
      (rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK)
    return fail(FromError(db, rc, "reading the header"));

  if (appId == 0 && version == 0 && objects == 0) {
    if (!writable) return fail({CheckResult::Failed, "the file holds no settings yet"});
    // A new or empty file: give it our header and table.
    std::string header = Format("PRAGMA application_id = {0}; PRAGMA user_version = {1}; {2}", APPLICATION_ID,
                                SCHEMA_VERSION, CREATE_TABLE);
    if ((rc = sqlite3_exec(db, header.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
      return fail(FromError(db, rc, "laying out a new file"));
  } else if (appId != APPLICATION_ID) {
    return fail(
        {CheckResult::Damaged, Format("not a settings file of this game (application id {0})", appId)});
  } else if (version > SCHEMA_VERSION) {
    return fail({CheckResult::Newer, Format("{0}", version)});
  } else if (version < 1) {
    return fail({CheckResult::Damaged, Format("unknown settings layout version {0}", version)});
  } else if (writable) {
    if ((rc = sqlite3_exec(db, CREATE_TABLE, nullptr, nullptr, nullptr)) != SQLITE_OK)
      return fail(FromError(db, rc, "creating the settings table"));
  }

  if ((rc = Query(db, "SELECT name || ':' || pk FROM pragma_table_info('settings') ORDER BY cid", rows)) !=
      SQLITE_OK)
    return fail(FromError(db, rc, "reading the table layout"));
  if (rows != std::vector<std::string>{"key:1", "type:0", "value:0"})
    return fail({CheckResult::Damaged, "the settings table has an unknown layout"});

  if ((rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(FromError(db, rc, "committing the layout"));
  return {};
}

// The reason a file cannot be written, as the system gives it.
std::string WhyNotWritable(const std::filesystem::path& file) {
  if (::access(file.c_str(), W_OK) != 0) return std::strerror(errno);
  if (::access(file.parent_path().c_str(), W_OK) != 0)
    return Format("its folder cannot be written: {0}", std::strerror(errno));
  return "the file system is read-only";
}

// How a file was opened.
struct Opened {
  sqlite3* db = nullptr;
  bool readOnly = false;
  std::string readOnlyReason;  // why a file asked for read-write could only be read
  bool newer = false;          // written by a newer version of the game
  long long newerVersion = 0;
};

// Opens the file and checks that it is our settings file; on success out.db holds the connection (in WAL mode
// when it may be written).
// "file:" and the path with every byte outside a few safe ones percent-encoded, for SQLite's URI names.
std::string FileUri(const std::filesystem::path& file, bool immutable) {
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
  return uri;
}

// immutable: a read-only open that takes no locks and makes no -wal or -shm file (SQLite's immutable
// open), for a file that no running game writes (no -wal beside it) or one on a read-only mount.
Check OpenChecked(const std::filesystem::path& file, bool wantWrite, Opened& out, bool immutable = false) {
  out = Opened{};
  sqlite3* db = nullptr;
  const int flags =
      (wantWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) |
      SQLITE_OPEN_NOFOLLOW;
  const std::string name = wantWrite ? file.string() : FileUri(file, immutable);
  // SQLite's memory comes from our pool from the first open on, so writes during play make no heap call.
  SqliteMemory::Install();
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    Check c = FromError(db, rc, "opening");
    sqlite3_close_v2(db);
    return c;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
  // SQLite falls back to reading when the file may not be written; that is reported, not hidden.
  bool writable = wantWrite;
  if (wantWrite && sqlite3_db_readonly(db, "main") == 1) {
    writable = false;
    out.readOnly = true;
    out.readOnlyReason = WhyNotWritable(file);
  }
  out.readOnly = !writable;
  // Until the file has passed the checks, closing must not delete a WAL beside it: a damaged file is set
  // aside together with its WAL.
  int persistWal = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);

  // The checks run before the journal mode is touched, so a file of another program is left as it was.
  Check c = CheckAndLayOut(db, writable);
  if (c.result == CheckResult::Newer && !writable) {
    // Read only, it can still serve the values it holds, if its table reads as ours.
    out.newer = true;
    out.newerVersion = std::atoll(c.reason.c_str());
    c = {};
  }
  if (c.result == CheckResult::Ok && writable) {
    std::vector<std::string> mode;
    rc = Query(db, "PRAGMA journal_mode = WAL", mode);
    if (rc != SQLITE_OK) {
      c = FromError(db, rc, "switching to the WAL journal");
    } else if (mode.empty() || mode[0] != "wal") {
      Debug::LogWarning(Format(
          "Stored settings: {0} could not use the WAL journal (mode is {1}); writes still commit at once but "
          "are slower. Keep the data folder on a local disk.",
          file.string(), mode.empty() ? std::string("unknown") : mode[0]));
    }
    if (c.result == CheckResult::Ok) {
      rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) c = FromError(db, rc, "setting the sync mode");
    }
    // A read and an (empty) write transaction through the WAL, so a journal that cannot be written (a full
    // disk, a file-size limit) is found now, at start, and not at the first level end.
    if (c.result == CheckResult::Ok) {
      rc = sqlite3_exec(db, "SELECT count(*) FROM settings; BEGIN IMMEDIATE; COMMIT", nullptr, nullptr,
                        nullptr);
      if (rc != SQLITE_OK) {
        c = FromError(db, rc, "trying the journal");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
    }
  }
  if (c.result != CheckResult::Ok) {
    sqlite3_close_v2(db);
    return c;
  }
  persistWal = 0;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
  out.db = db;
  return c;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path r = p;
  r += std::string(suffix);
  return r;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Moves the file and its -wal and -shm companions aside. A stale WAL must not stay beside a fresh file, where
// SQLite would replay it.
bool SetAside(const std::filesystem::path& file, std::string_view reason) {
  std::string stamp = TimeStamp();
  std::filesystem::path target = WithSuffix(file, ".damaged-" + stamp);
  std::error_code ec;
  for (int n = 2;
       std::filesystem::exists(target, ec) || std::filesystem::exists(WithSuffix(target, "-wal"), ec); ++n)
    target = WithSuffix(file, Format(".damaged-{0}-{1}", stamp, n));

  bool hadMain = std::filesystem::exists(file, ec);
  if (hadMain) {
    std::filesystem::rename(file, target, ec);
    if (ec) {
      Debug::LogError(
          Format("Stored settings: {0} is damaged or not a settings file of this game ({1}) and could not be "
                 "moved to "
                 "{2}: {3}; the game runs on default settings. Move or delete the file by hand.",
                 file.string(), reason, target.string(), ec.message()));
      return false;
    }
  }
  for (const char* companion : {"-wal", "-shm"}) {
    std::filesystem::path from = WithSuffix(file, companion);
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, WithSuffix(target, companion), ec);
    if (ec) {
      Debug::LogError(
          Format("Stored settings: could not move {0} to {1}: {2}; the game runs on default settings. Move "
                 "or delete "
                 "the file by hand.",
                 from.string(), WithSuffix(target, companion).string(), ec.message()));
      return false;
    }
  }
  if (hadMain) {
    Debug::LogWarning(
        Format("Stored settings: {0} is damaged or not a settings file of this game ({1}); moved it to {2} "
               "and started "
               "with fresh settings.",
               file.string(), reason, target.string()));
  } else {
    Debug::LogWarning(Format(
        "Stored settings: found journal files without {0}; moved them to {1}-wal/-shm and started with fresh "
        "settings.",
        file.string(), target.string()));
  }
  return true;
}

// A read-only open that leaves the folder as it is: without a -wal beside the file (no game writes it now) an
// immutable open; with one, a plain read-only open that reads the journal too, and, should that fail (a
// read-only mount, no -shm), the immutable open of the file alone, with a warning.
Check OpenReadOnly(const std::filesystem::path& file, Opened& out) {
  std::error_code ec;
  if (!std::filesystem::exists(WithSuffix(file, "-wal"), ec)) return OpenChecked(file, false, out, true);
  Check c = OpenChecked(file, false, out, false);
  if (c.result != CheckResult::Failed) return c;
  Check fallback = OpenChecked(file, false, out, true);
  if (fallback.result == CheckResult::Ok || fallback.result == CheckResult::Newer)
    Debug::LogWarning(
        Format("Stored settings: {0} is read without its journal ({1}); the latest changes of a game that "
               "is running on the same folder may not be seen.",
               file.string(), c.reason));
  return fallback;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& dataDir, Mode mode) {
  const bool wantWrite = mode == Mode::ReadWrite;
  if (wantWrite && !EnsureDataDir(dataDir)) return nullptr;
  std::filesystem::path file = dataDir / FILE_NAME;

  // The database is never opened through a link planted in the data folder, nor as a pipe or device.
  struct stat st {};
  bool created = false;
  if (::lstat(file.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) {
      Debug::LogError(Format(
          "Stored settings: {0} is {1}; the game does not open its settings through it and runs on default "
          "settings, keeping nothing. Remove it (the game then makes a new settings file).",
          file.string(), S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file"));
      return nullptr;
    }
  } else if (errno != ENOENT) {
    Debug::LogError(
        Format("Stored settings: {0} could not be examined: {1}; the game runs on default settings.",
               file.string(), std::strerror(errno)));
    return nullptr;
  } else if (!wantWrite) {
    Debug::Log(Format("Stored settings: {0} does not exist yet; reading defaults.", file.string()));
    return nullptr;
  } else {
    std::error_code ec;
    if (std::filesystem::exists(WithSuffix(file, "-wal"), ec) ||
        std::filesystem::exists(WithSuffix(file, "-shm"), ec)) {
      if (!SetAside(file, "journal without its database")) return nullptr;
    }
    // Made here, so that it is the game's own file with mode 0600 whatever the umask; SQLite gives its
    // journal files the same mode.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      Debug::LogError(
          Format("Stored settings: {0} could not be created: {1}; the game runs on default settings "
                 "and keeps nothing. Choose a writable folder with --data-dir.",
                 file.string(), std::strerror(errno)));
      return nullptr;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    created = true;
  }
  if (wantWrite && !created && (st.st_mode & 077) != 0 && st.st_uid == ::getuid())
    ::chmod(file.c_str(), 0600);

  Opened opened;
  std::error_code existsError;
  const bool hadWal = std::filesystem::exists(WithSuffix(file, "-wal"), existsError);
  const bool hadShm = std::filesystem::exists(WithSuffix(file, "-shm"), existsError);
  Check c = wantWrite ? OpenChecked(file, true, opened) : OpenReadOnly(file, opened);
  if (c.result == CheckResult::Damaged && wantWrite) {
    if (!SetAside(file, c.reason)) return nullptr;
    created = true;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    c = OpenChecked(file, wantWrite, opened);
  }
  if (c.result == CheckResult::Newer) {
    // A newer game's file is kept as it is: it holds the player's progress. The journal files the attempt to
    // write made (empty: it was rolled back) go again, so the read-only open leaves the folder as it was.
    if (!hadWal) ::unlink(WithSuffix(file, "-wal").c_str());
    if (!hadShm) ::unlink(WithSuffix(file, "-shm").c_str());
    c = OpenReadOnly(file, opened);
  }
  if (c.result != CheckResult::Ok) {
    if (created) {
      // Nothing of the player's is lost: the file (and any journal) was made by this attempt.
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink(WithSuffix(file, suffix).c_str());
    }
    if (wantWrite)
      Debug::LogError(Format(
          "Stored settings: could not open {0} ({1}); the game runs on default settings and keeps "
          "nothing. Check that the data folder is writable, that the disk is not full and that no other "
          "copy of the game holds the file.",
          file.string(), c.reason));
    else
      Debug::LogWarning(
          Format("Stored settings: could not read {0} ({1}); the game runs on default settings.",
                 file.string(), c.reason));
    return nullptr;
  }

  std::unique_ptr<SettingsStore> store(new SettingsStore(dataDir, file));
  store->m_Db = opened.db;
  store->m_ReadOnly = opened.readOnly;
  if (!store->Prepare()) return nullptr;
  if (opened.newer) {
    Debug::LogWarning(
        Format("Stored settings: {0} was written by a newer version of the game (settings layout {1}; this "
               "one knows "
               "{2}). It is opened read-only and left as it is: progress made now will not be saved. Update "
               "the game "
               "to keep playing with your progress.",
               file.string(), opened.newerVersion, SCHEMA_VERSION));
  } else if (wantWrite && opened.readOnly) {
    Debug::LogError(Format(
        "Stored settings: {0} cannot be written ({1}); the game starts with the progress stored so far but "
        "saves nothing new. Make the file and its folder writable, or choose another --data-dir.",
        file.string(), opened.readOnlyReason));
  }
  store->m_WarnedReadOnly = opened.newer || (wantWrite && opened.readOnly) || !wantWrite;
  return store;
}

SettingsStore::SettingsStore(std::filesystem::path dataDir, std::filesystem::path filePath)
    : m_DataDir(std::move(dataDir)), m_FilePath(std::move(filePath)) {}

SettingsStore::~SettingsStore() {
  Rollback();
  for (sqlite3_stmt* stmt : {m_Get, m_Set, m_Delete, m_DeleteAll}) sqlite3_finalize(stmt);
  // Closing the last connection checkpoints the WAL into the database file.
  if (m_Db != nullptr && sqlite3_close(m_Db) != SQLITE_OK) {
    Debug::LogWarning(
        Format("Stored settings: closing {0} failed: {1}; the writes are committed all the same.",
               m_FilePath.string(), sqlite3_errmsg(m_Db)));
    sqlite3_close_v2(m_Db);
  }
}

bool SettingsStore::Prepare() {
  struct Item {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  const Item items[] = {
      {&m_Get, "SELECT type, value FROM settings WHERE key = ?1"},
      {&m_Set,
       "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&m_Delete, "DELETE FROM settings WHERE key = ?1"},
      {&m_DeleteAll, "DELETE FROM settings"},
  };
  for (const Item& item : items) {
    if (sqlite3_prepare_v3(m_Db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.stmt, nullptr) != SQLITE_OK) {
      Debug::LogError(
          Format("Stored settings: could not {0} {1}: {2}; the game runs on default settings{3}.",
                 m_ReadOnly ? "read the settings of" : "prepare a statement on", m_FilePath.string(),
                 sqlite3_errmsg(m_Db),
                 m_ReadOnly ? " and leaves the file as it is" : ". Report this with the file attached"));
      return false;
    }
    if (m_ReadOnly) break;  // only the read statement is needed
  }
  return true;
}

bool SettingsStore::BindKey(sqlite3_stmt* stmt, std::string_view key) const {
  // An empty view may have no data pointer, which SQLite would bind as NULL rather than as the empty key.
  const char* data = key.data() != nullptr ? key.data() : "";
  if (key.size() > static_cast<std::size_t>(INT_MAX) ||
      sqlite3_bind_text(stmt, 1, data, static_cast<int>(key.size()), SQLITE_STATIC) != SQLITE_OK) {
    Debug::LogError(
        Format("Stored settings: a key of {0} bytes could not be used; use a shorter key.", key.size()));
    return false;
  }
  return true;
}

void SettingsStore::LogFailure(std::string_view what, std::string_view key) const {
  int rc = sqlite3_extended_errcode(m_Db);
  const char* todo = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED
                         ? "close any other copy of the game that uses the same data folder"
                         : "check that the disk is not full and that the data folder is writable";
  Debug::LogError(Format("Stored settings: could not {0} \"{1}\" in {2}: {3}; {4}.", what, key,
                         m_FilePath.string(), sqlite3_errmsg(m_Db), todo));
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  if (!BindKey(m_Get, key)) return defaultValue;
  int result = defaultValue;
  int rc = sqlite3_step(m_Get);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_int(m_Get, 0) == TYPE_INT && sqlite3_column_type(m_Get, 1) == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(m_Get, 1);
      if (v >= INT_MIN && v <= INT_MAX) result = static_cast<int>(v);
    }
  } else if (rc != SQLITE_DONE) {
    LogFailure("read", key);
  }
  sqlite3_reset(m_Get);
  sqlite3_clear_bindings(m_Get);
  return result;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  if (!BindKey(m_Get, key)) return defaultValue;
  float result = defaultValue;
  int rc = sqlite3_step(m_Get);
  if (rc == SQLITE_ROW) {
    int type = sqlite3_column_int(m_Get, 0);
    int column = sqlite3_column_type(m_Get, 1);
    if (type == TYPE_FLOAT && column == SQLITE_FLOAT) {
      result = static_cast<float>(sqlite3_column_double(m_Get, 1));
    } else if (type == TYPE_FLOAT && column == SQLITE_NULL) {
      result = std::numeric_limits<float>::quiet_NaN();
    } else if (type == TYPE_INT && column == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(m_Get, 1);
      if (v >= INT_MIN && v <= INT_MAX) result = static_cast<float>(v);
    }
  } else if (rc != SQLITE_DONE) {
    LogFailure("read", key);
  }
  sqlite3_reset(m_Get);
  sqlite3_clear_bindings(m_Get);
  return result;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string result(defaultValue);
  if (!BindKey(m_Get, key)) return result;
  int rc = sqlite3_step(m_Get);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_int(m_Get, 0) == TYPE_TEXT && sqlite3_column_type(m_Get, 1) == SQLITE_TEXT) {
      const unsigned char* text = sqlite3_column_text(m_Get, 1);
      int size = sqlite3_column_bytes(m_Get, 1);
      result.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    }
  } else if (rc != SQLITE_DONE) {
    LogFailure("read", key);
  }
  sqlite3_reset(m_Get);
  sqlite3_clear_bindings(m_Get);
  return result;
}

bool SettingsStore::HasKey(std::string_view key) const {
  if (!BindKey(m_Get, key)) return false;
  int rc = sqlite3_step(m_Get);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("read", key);
  sqlite3_reset(m_Get);
  sqlite3_clear_bindings(m_Get);
  return rc == SQLITE_ROW;
}

bool SettingsStore::StepWrite(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  if (m_InTransaction && m_TransactionFailed) {
    // An earlier write of the transaction failed: this one must not be committed on its own.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return false;
  }
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) LogFailure(what, key);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (m_InTransaction) {
    if (rc != SQLITE_DONE) m_TransactionFailed = true;
    return rc == SQLITE_DONE;
  }
  if (rc == SQLITE_DONE && s_AfterCommit != nullptr) s_AfterCommit();
  return rc == SQLITE_DONE;
}

bool SettingsStore::Begin() {
  if (m_InTransaction) {
    Debug::LogError(Format("Stored settings: a transaction on {0} is already open; report this as a bug.",
                           m_FilePath.string()));
    m_TransactionFailed = true;
    return false;
  }
  m_InTransaction = true;
  m_TransactionFailed = false;
  if (m_ReadOnly) return true;  // each write is refused (one warning) and Commit() reports it
  const int rc = sqlite3_exec(m_Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    LogFailure("begin a transaction for", "several keys");
    m_TransactionFailed = true;
    return false;
  }
  return true;
}

bool SettingsStore::Commit() {
  if (!m_InTransaction) return false;
  if (m_ReadOnly || m_TransactionFailed) {
    Rollback();
    return false;
  }
  const int rc = sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    LogFailure("commit the changes of", "several keys");
    Rollback();
    return false;
  }
  m_InTransaction = false;
  if (s_AfterCommit != nullptr) s_AfterCommit();
  return true;
}

void SettingsStore::Rollback() {
  if (!m_InTransaction) return;
  m_InTransaction = false;
  m_TransactionFailed = false;
  // SQLite rolls a transaction back by itself after some failures (a full disk); then there is none to end.
  if (!m_ReadOnly && sqlite3_get_autocommit(m_Db) == 0)
    sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SettingsStore::SetInt(std::string_view key, int value) {
  if (!Writable(key)) return false;
  if (!BindKey(m_Set, key)) return Refuse();
  sqlite3_bind_int(m_Set, 2, TYPE_INT);
  sqlite3_bind_int(m_Set, 3, value);
  return StepWrite(m_Set, "write", key);
}

bool SettingsStore::SetFloat(std::string_view key, float value) {
  if (!Writable(key)) return false;
  if (!BindKey(m_Set, key)) return Refuse();
  sqlite3_bind_int(m_Set, 2, TYPE_FLOAT);
  sqlite3_bind_double(m_Set, 3, static_cast<double>(value));
  return StepWrite(m_Set, "write", key);
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  if (!Writable(key)) return false;
  if (!BindKey(m_Set, key)) return Refuse();
  sqlite3_bind_int(m_Set, 2, TYPE_TEXT);
  const char* data = value.data() != nullptr ? value.data() : "";
  if (value.size() > static_cast<std::size_t>(INT_MAX) ||
      sqlite3_bind_text(m_Set, 3, data, static_cast<int>(value.size()), SQLITE_STATIC) != SQLITE_OK) {
    sqlite3_clear_bindings(m_Set);
    Debug::LogError(
        Format("Stored settings: the text for \"{0}\" ({1} bytes) could not be stored; keep it shorter.", key,
               value.size()));
    return Refuse();
  }
  return StepWrite(m_Set, "write", key);
}

bool SettingsStore::DeleteKey(std::string_view key) {
  if (!Writable(key)) return false;
  if (!BindKey(m_Delete, key)) return Refuse();
  return StepWrite(m_Delete, "delete", key);
}

bool SettingsStore::DeleteAll() {
  if (!Writable("all keys")) return false;
  return StepWrite(m_DeleteAll, "delete", "all keys");
}

bool SettingsStore::Writable(std::string_view key) {
  if (!m_ReadOnly) return true;
  m_TransactionFailed = m_TransactionFailed || m_InTransaction;
  if (!m_WarnedReadOnly) {
    m_WarnedReadOnly = true;
    Debug::LogWarning(
        Format("Stored settings: {0} is open read-only; \"{1}\" and later changes are not saved.",
               m_FilePath.string(), key));
  }
  return false;
}

SettingsStore::Stored SettingsStore::Lookup(std::string_view key) const {
  Stored out;
  if (!BindKey(m_Get, key)) return out;
  int rc = sqlite3_step(m_Get);
  if (rc == SQLITE_ROW) {
    const int type = sqlite3_column_int(m_Get, 0);
    const int column = sqlite3_column_type(m_Get, 1);
    out.kind = Stored::Kind::Other;
    if (column == SQLITE_INTEGER) out.i = sqlite3_column_int64(m_Get, 1);
    if (column == SQLITE_FLOAT) out.f = sqlite3_column_double(m_Get, 1);
    if (column == SQLITE_TEXT || column == SQLITE_BLOB) {
      const unsigned char* text = sqlite3_column_text(m_Get, 1);
      out.text.assign(text != nullptr ? reinterpret_cast<const char*>(text) : "",
                      static_cast<std::size_t>(sqlite3_column_bytes(m_Get, 1)));
    }
    if (type == TYPE_INT && column == SQLITE_INTEGER) out.kind = Stored::Kind::Int;
    if (type == TYPE_FLOAT && column == SQLITE_FLOAT) out.kind = Stored::Kind::Float;
    if (type == TYPE_FLOAT && column == SQLITE_NULL) {
      out.kind = Stored::Kind::Float;
      out.f = std::numeric_limits<double>::quiet_NaN();
    }
    if (type == TYPE_TEXT && column == SQLITE_TEXT) out.kind = Stored::Kind::Text;
  } else if (rc != SQLITE_DONE) {
    LogFailure("read", key);
  }
  sqlite3_reset(m_Get);
  sqlite3_clear_bindings(m_Get);
  return out;
}

std::string SettingsStore::Stored::Describe() const {
  switch (kind) {
    case Kind::Absent:
      return "nothing";
    case Kind::Int:
      return Format("{0}", i);
    case Kind::Float:
      return Format("{0}", f);
    case Kind::Text:
      return Format("'{0}' (a text)", text.size() > 40 ? text.substr(0, 40) + "..." : text);
    case Kind::Other:
      break;
  }
  return "a value of an unknown type";
}

namespace {
// Said once: SQLite asked for more than its pool holds, so some of its memory now comes from the system heap
// (play goes on; only the promise of no heap call in play is broken).
void WarnIfSqliteMemoryOverflowed() {
  static bool warned = false;
  if (warned) return;
  const SqliteMemoryStats s = SqliteMemory::Stats();
  if (!s.installed || s.fallbackCalls == 0) return;
  warned = true;
  Debug::LogWarning(Format(
      "Stored settings: SQLite needed more memory than its pool of {0} KiB holds (or a block above {1} "
      "KiB); {2} requests so far went to the system heap. Nothing is lost; if this shows in a normal "
      "game, raise SqliteMemory::POOL_BYTES.",
      s.poolBytes >> 10, SqliteMemory::MAX_BLOCK >> 10, s.fallbackCalls));
}
}  // namespace

bool SettingsStore::Save() {
  if (m_ReadOnly) return true;        // nothing was written that could be flushed
  if (m_InTransaction) return false;  // flushed once the transaction is committed
  // A full checkpoint syncs the WAL, copies it into the database file and syncs that, so everything committed
  // so far survives a power loss too.
  int logFrames = 0;
  int copied = 0;
  int rc = sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_FULL, &logFrames, &copied);
  WarnIfSqliteMemoryOverflowed();
  if (rc == SQLITE_OK) return true;
  Debug::LogWarning(
      Format("Stored settings: flushing {0} to disk did not finish ({1}); the writes are committed and are "
             "flushed at "
             "the next save or at exit. Close any other program that has the file open.",
             m_FilePath.string(), sqlite3_errmsg(m_Db)));
  return false;
}

}  // namespace juggle
