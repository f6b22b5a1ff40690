#include "platform/storage/player_prefs.h"

#include <climits>
#include <cmath>
#include <memory>
#include <set>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/main_loop.h"
#include "platform/storage/settings_store.h"

namespace juggle {
namespace {

struct PrefsState {
  std::unique_ptr<SettingsStore> store;
  bool warned = false;
  // "key=value" of each stored value already reported, so a value read at every level start warns once.
  std::set<std::string, std::less<>> reported;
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

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& dataDir, bool readOnly) {
  PrefsState& s = State();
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
  if (wasOpen) PersistWrites();
  s.warned = false;
  s.reported.clear();
}

void PlayerPrefs::WarnStoredValue(std::string_view key, std::string_view found, std::string_view expected,
                                  std::string_view used) {
  PrefsState& s = State();
  std::string id = Format("{0}={1}", key, found);
  if (!s.reported.insert(std::move(id)).second) return;
  Debug::LogWarning(
      Format("Stored settings: \"{0}\" holds {1}, not {2}; using {3} instead.", key, found, expected, used));
}

int PlayerPrefs::GetIntChecked(std::string_view key, int defaultValue) {
  return GetIntInRange(key, defaultValue, INT_MIN, INT_MAX);
}

int PlayerPrefs::GetIntInRange(std::string_view key, int defaultValue, int lo, int hi) {
  SettingsStore* store = Current();
  if (store == nullptr) return defaultValue;
  const SettingsStore::Stored v = store->Lookup(key);
  if (v.kind == SettingsStore::Stored::Kind::Absent) return defaultValue;
  if (v.kind == SettingsStore::Stored::Kind::Int && v.i >= lo && v.i <= hi) return static_cast<int>(v.i);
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
  double value = std::nan("");
  if (v.kind == SettingsStore::Stored::Kind::Float) value = v.f;
  if (v.kind == SettingsStore::Stored::Kind::Int) value = static_cast<double>(v.i);
  if (value >= lo && value <= hi) return static_cast<float>(value);
  WarnStoredValue(key, v.Describe(), Format("a number from {0} to {1}", lo, hi),
                  Format("the default {0}", defaultValue));
  return defaultValue;
}

SettingsStore* PlayerPrefs::Current() { return State().store.get(); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  SettingsStore* store = Current();
  return store != nullptr ? store->GetInt(key, defaultValue) : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  if (SettingsStore* store = Writable(key)) store->SetInt(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  SettingsStore* store = Current();
  return store != nullptr ? store->GetFloat(key, defaultValue) : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  if (SettingsStore* store = Writable(key)) store->SetFloat(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  SettingsStore* store = Current();
  return store != nullptr ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  if (SettingsStore* store = Writable(key)) store->SetString(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  SettingsStore* store = Current();
  return store != nullptr && store->HasKey(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  if (SettingsStore* store = Writable(key)) store->DeleteKey(key);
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
