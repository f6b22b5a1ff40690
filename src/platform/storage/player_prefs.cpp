/*
 * Gives the game keyed access to one process-wide settings store, with defaults when none is open,
 * checked reads and nested batches of writes. Reads go through Current and fall back silently
 * without a store; writes go through Writable, which warns once, and the single-key ones report
 * their result to NoteWrite so that a failure spoils the open batch. Only the outermost batch
 * begins and ends the store's transaction; inner ones just join it. Open must come before anything
 * can be kept, and Open and Close both destroy the current store. Nothing here locks the shared
 * state.
 */
#include "platform/storage/player_prefs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/main_loop.h"
#include "platform/storage/settings_store.h"

namespace juggle {
namespace {

// A stored number as a double (a whole number converts exactly); NaN for any other kind.
double AsNumber(const SettingsStore::Stored& v) {
  if (v.kind == SettingsStore::Stored::Kind::Float) return v.f;
  if (v.kind == SettingsStore::Stored::Kind::Int) return static_cast<double>(v.i);
  return std::nan("");
}

struct PrefsState {
  std::unique_ptr<SettingsStore> store;
  bool warned = false;
  // "key=value" of each stored value already reported, so a value read at every level start warns once.
  std::set<std::string, std::less<>> reported;
  // The open batch: how deep, whether a write in it failed, and its undo steps.
  int batchDepth = 0;
  bool batchFailed = false;
  // Run last to first when the outermost batch is destroyed without Commit.
  std::vector<std::function<void()>> undo;
};

PrefsState& State() {
  static PrefsState s;
  return s;
}

// The store to write to; null, with one warning until the next Open or Close, when none is open.
SettingsStore* Writable(std::string_view what) {
  PrefsState& s = State();
  if (s.store == nullptr && !s.warned) {
    s.warned = true;
    Debug::LogWarning(Format(
        "Stored settings: no settings store is open, so changes are not kept (first one ignored: {0}). Start "
        "the game with a writable --data-dir (or JUGGLE_DATA_DIR) to keep progress.",
        what));
  }
  return s.store.get();
}

// Remembers a failed write of the open batch.
bool NoteWrite(bool ok) {
  PrefsState& s = State();
  // Outside a batch a failure is only returned; remembering it there would have no batch to spoil.
  if (!ok && s.batchDepth > 0) s.batchFailed = true;
  return ok;
}

void RunUndo(PrefsState& s) {
  // The list is moved out first, so steps run from a local copy and cannot disturb the loop by
  // adding to the shared one. Empty functions are skipped because calling one throws.
  std::vector<std::function<void()>> undo = std::move(s.undo);
  s.undo.clear();
  for (auto it = undo.rbegin(); it != undo.rend(); ++it)
    if (*it) (*it)();
}

}  // namespace

PlayerPrefs::Batch::Batch() {
  PrefsState& s = State();
  // Read before the depth goes up: depth 0 means no batch is open, so this one owns the
  // transaction.
  m_Outer = s.batchDepth == 0;
  ++s.batchDepth;
  if (m_Outer) {
    s.batchFailed = false;
    s.undo.clear();
    m_Began = s.store != nullptr && s.store->Begin();
    // Without a transaction the batch counts as failed from the start, so its Commit returns
    // false.
    if (!m_Began) s.batchFailed = true;
  }
}

bool PlayerPrefs::Batch::Commit() {
  PrefsState& s = State();
  if (m_Done) return false;
  // Marks the batch finished, so the destructor does nothing and a second Commit returns false.
  m_Done = true;
  --s.batchDepth;
  // An inner batch stores nothing itself; it only tells whether the whole batch is still good.
  // Example: a refused SetInt at depth 2 makes the inner Commit return false, and the outer one
  // then rolls back.
  if (!m_Outer) return !s.batchFailed;
  bool ok = !s.batchFailed;
  if (s.store != nullptr && s.store->InTransaction()) {
    // A write refused here (or a joined batch that gave up) drops the whole transaction.
    if (ok)
      ok = s.store->Commit();
    else
      s.store->Rollback();
  }
  s.batchFailed = false;
  s.undo.clear();
  return ok && m_Began;
}

PlayerPrefs::Batch::~Batch() {
  if (m_Done) return;
  PrefsState& s = State();
  --s.batchDepth;
  s.batchFailed = true;  // a joined batch that gives up takes the outer one with it
  if (!m_Outer) return;
  if (s.store != nullptr) s.store->Rollback();
  s.batchFailed = false;
  // Runs after the store has rolled back and with the depth at 0, so a write made by an undo step
  // is not counted against any batch. This is a destructor: a step that throws would end the
  // program.
  RunUndo(s);
}

void PlayerPrefs::Batch::OnRollback(std::function<void()> undo) {
  if (!m_Done) State().undo.push_back(std::move(undo));
}

bool PlayerPrefs::Open(const std::filesystem::path& dataDir, bool readOnly) {
  PrefsState& s = State();
  // The old store is destroyed before the new one opens, so two are never open at once. Pointers
  // obtained from Current are dead from here on.
  s.store.reset();
  s.warned = readOnly;  // a read-only run was chosen by the player: no warning at each write
  s.reported.clear();
  s.store =
      SettingsStore::Open(dataDir, readOnly ? SettingsStore::Mode::ReadOnly : SettingsStore::Mode::ReadWrite);
  return s.store != nullptr;
}

void PlayerPrefs::Close() {
  PrefsState& s = State();
  const bool wasOpen = s.store != nullptr;
  s.store.reset();
  // Comes after the store is destroyed, so the files are copied as it left them.
  if (wasOpen) PersistWrites();
  s.warned = false;
  s.reported.clear();
}

void PlayerPrefs::WarnStoredValue(std::string_view key, std::string_view found, std::string_view expected,
                                  std::string_view used) {
  PrefsState& s = State();
  std::string id = Format("{0}={1}", key, found);
  // A second insert of the same text fails and ends the call. The value is part of the id, so
  // another bad value under the same key warns again.
  if (!s.reported.insert(std::move(id)).second) return;
  Debug::LogWarning(
      Format("Stored settings: \"{0}\" holds {1}, not {2}; using {3} instead.", key, found, expected, used));
}

int PlayerPrefs::GetIntChecked(std::string_view key, int defaultValue) {
  return GetIntInRange(key, defaultValue, INT_MIN, INT_MAX);
}

// Both bounds are included. An absent key gives the default silently, a stored value that does not
// fit gives it with a warning; the default itself is not checked against the range.
int PlayerPrefs::GetIntInRange(std::string_view key, int defaultValue, int lo, int hi) {
  SettingsStore* store = Current();
  if (store == nullptr) return defaultValue;
  const SettingsStore::Stored v = store->Lookup(key);
  if (v.kind == SettingsStore::Stored::Kind::Absent) return defaultValue;
  // The bounds are ints, so a value that passes them cannot be cut by the cast.
  if (v.kind == SettingsStore::Stored::Kind::Int && v.i >= lo && v.i <= hi) return static_cast<int>(v.i);
  // Takes 3000000000 whatever the bounds are; 12 with bounds 0 to 10 fits an int and goes on to
  // the range message below.
  if (v.kind == SettingsStore::Stored::Kind::Int && (v.i < INT_MIN || v.i > INT_MAX)) {
    // A whole number all the same, written by another program, that does not fit the game's 32 bits.
    PrefsState& s = State();
    if (s.reported.insert(Format("{0}={1}", key, v.i)).second)
      Debug::LogWarning(
          Format("Stored settings: \"{0}\" holds {1}, a whole number out of range (the game keeps "
                 "{2} to {3}); using the default {4} instead.",
                 key, v.i, INT_MIN, INT_MAX, defaultValue));
    return defaultValue;
  }
  // Bounds 0 and INT_MAX read "a whole number of at least 0"; 1 and 5 read "a whole number from 1
  // to 5".
  const std::string expected = lo == INT_MIN && hi == INT_MAX ? std::string("a whole number")
                               : hi == INT_MAX                ? Format("a whole number of at least {0}", lo)
                                               : Format("a whole number from {0} to {1}", lo, hi);
  WarnStoredValue(key, v.Describe(), expected, Format("the default {0}", defaultValue));
  return defaultValue;
}

float PlayerPrefs::GetFloatInRange(std::string_view key, float defaultValue, float lo, float hi) {
  SettingsStore* store = Current();
  if (store == nullptr) return defaultValue;
  const SettingsStore::Stored v = store->Lookup(key);
  if (v.kind == SettingsStore::Stored::Kind::Absent) return defaultValue;
  const double value = AsNumber(v);
  // A stored whole number is accepted as well. NaN, which AsNumber gives for other kinds, fails
  // both comparisons and so reaches the warning.
  if (value >= lo && value <= hi) return static_cast<float>(value);
  WarnStoredValue(key, v.Describe(), Format("a number from {0} to {1}", lo, hi),
                  Format("the default {0}", defaultValue));
  return defaultValue;
}

float PlayerPrefs::GetFloatClamped(std::string_view key, float defaultValue, float lo, float hi) {
  SettingsStore* store = Current();
  if (store == nullptr) return defaultValue;
  const SettingsStore::Stored v = store->Lookup(key);
  if (v.kind == SettingsStore::Stored::Kind::Absent) return defaultValue;
  const double value = AsNumber(v);
  // Tested before the clamp, since NaN compares false with both bounds and could not be brought
  // into range.
  if (std::isnan(value)) {
    WarnStoredValue(key, v.Describe(), "a number", Format("the default {0}", defaultValue));
    return defaultValue;
  }
  // An out-of-range number is pulled to the nearer bound without a warning: 1.5 with bounds 0 to 1
  // gives 1. std::clamp requires lo not to exceed hi.
  return static_cast<float>(std::clamp(value, static_cast<double>(lo), static_cast<double>(hi)));
}

// The state keeps ownership; the pointer is null when no store is open.
SettingsStore* PlayerPrefs::Current() { return State().store.get(); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  SettingsStore* store = Current();
  return store != nullptr ? store->GetInt(key, defaultValue) : defaultValue;
}

bool PlayerPrefs::SetInt(std::string_view key, int value) {
  SettingsStore* store = Writable(key);
  // Without a store the call is skipped and counts as a failed write.
  return NoteWrite(store != nullptr && store->SetInt(key, value));
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  SettingsStore* store = Current();
  return store != nullptr ? store->GetFloat(key, defaultValue) : defaultValue;
}

bool PlayerPrefs::SetFloat(std::string_view key, float value) {
  SettingsStore* store = Writable(key);
  return NoteWrite(store != nullptr && store->SetFloat(key, value));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  SettingsStore* store = Current();
  return store != nullptr ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  SettingsStore* store = Writable(key);
  return NoteWrite(store != nullptr && store->SetString(key, value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  SettingsStore* store = Current();
  return store != nullptr && store->HasKey(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  SettingsStore* store = Writable(key);
  // The caller gets no result, so a failure shows only through the open batch.
  NoteWrite(store != nullptr && store->DeleteKey(key));
}

void PlayerPrefs::DeleteAll() {
  if (SettingsStore* store = Writable("DeleteAll")) store->DeleteAll();
}

bool PlayerPrefs::Save() {
  SettingsStore* store = Writable("Save");
  const bool saved = store != nullptr && store->Save();
  // In a browser the files live in memory until they are copied to the page's lasting storage.
  if (saved) PersistWrites();
  return saved;
}

}  // namespace juggle
