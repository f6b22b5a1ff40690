#include "platform/storage/player_prefs.h"

#include <memory>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/storage/settings_store.h"

namespace juggle {
namespace {

struct PrefsState {
  std::unique_ptr<SettingsStore> store;
  bool warned = false;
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

bool PlayerPrefs::Open(const std::filesystem::path& dataDir) {
  PrefsState& s = State();
  s.store.reset();
  s.warned = false;
  s.store = SettingsStore::Open(dataDir);
  return s.store != nullptr;
}

void PlayerPrefs::Close() {
  PrefsState& s = State();
  s.store.reset();
  s.warned = false;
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
  return store != nullptr && store->Save();
}

}  // namespace juggle
