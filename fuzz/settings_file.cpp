// The stored settings file as a damaged disk, another program or a hostile user may leave it: the input's
// bytes become settings.db (and, when the first byte is odd, its second half a -wal file beside it), and the
// store opens the folder as the game does at start-up. Whatever the bytes, opening must not crash or hang;
// a store that opens must answer every read, and one that may be written must keep what is written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/debug_log.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/settings_store.h"

namespace {

namespace fs = std::filesystem;

fs::path g_Dir;

void Write(const fs::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Clear() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_Dir, ec)) fs::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  juggle::Debug::SetEcho(false);
  std::string pattern = (fs::temp_directory_path() / "juggle-fuzz-settings-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_Dir = pattern;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_Dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Clear();
  const fs::path db = g_Dir / juggle::SettingsStore::FILE_NAME;
  if (size > 0 && (data[0] & 1) != 0) {
    const std::size_t half = size / 2;
    Write(db, data, half);
    Write(fs::path(db.string() + "-wal"), data + half, size - half);
  } else {
    Write(db, data, size);
  }

  for (auto mode : {juggle::SettingsStore::Mode::ReadOnly, juggle::SettingsStore::Mode::ReadWrite}) {
    std::unique_ptr<juggle::SettingsStore> store = juggle::SettingsStore::Open(g_Dir, mode);
    if (!store) continue;
    for (const char* key : {"currentLevel", "FISH_WALLET_CURRENT", "SHOES_INVENTORY_CURRENT",
                            "SettingsManager_MusicVolume", ""}) {
      (void)store->GetInt(key, -1);
      (void)store->GetFloat(key, -1.0f);
      (void)store->GetString(key, "d");
      (void)store->HasKey(key);
      (void)store->Lookup(key).Describe();
    }
    if (!store->ReadOnly()) {
      if (!store->SetInt("currentLevel", 3) || store->GetInt("currentLevel", -1) != 3) std::abort();
      if (!store->Save()) std::abort();
    } else if (store->SetInt("currentLevel", 3)) {
      std::abort();  // a read-only store must refuse writes
    }
  }

  // The game's checked reads, through the same front the game uses.
  if (juggle::PlayerPrefs::Open(g_Dir)) {
    (void)juggle::PlayerPrefs::GetIntInRange("currentLevel", 0, 0, 8);
    (void)juggle::PlayerPrefs::GetFloatInRange("SettingsManager_SFXVolume", 1.0f, 0.0f, 1.0f);
  }
  juggle::PlayerPrefs::Close();
  return 0;
}
