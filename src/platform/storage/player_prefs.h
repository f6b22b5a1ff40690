#pragma once
// The game's stored settings: a static front of the one open SettingsStore.
//
// The app opens the store on the data folder at start-up (PlayerPrefs::Open(ResolveDataDir(...))) and closes
// it at exit. With no store open (never opened, or the folder or file could not be opened) reads return the
// default and writes are ignored, with one warning line until the next Open or Close, so the game runs on its
// defaults. The typed behaviour is SettingsStore's (see settings_store.h). Main thread only.
//
// Writes that belong together go through one Batch: they are one transaction, so a kill or a failed write
// leaves all of them or none in the store.
//
//   PlayerPrefs::Batch batch;
//   PlayerPrefs::SetInt("coins", 20);
//   PlayerPrefs::SetInt("item_bought", 1);
//   if (!batch.Commit()) ...;  // neither is stored
//
// A batch that ends without Commit() (an early return) rolls its writes back in the store and runs the undo
// steps given to OnRollback, so that what is kept in memory (a cached count) goes back too. A batch opened
// inside another joins it: the outer one commits or rolls back all.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace juggle {

class SettingsStore;

class PlayerPrefs {
 public:
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Commits the writes since the batch began. False when any of them was not stored (no store open, a
    // read-only store, a full disk): then none is stored. A joined batch only checks its own writes; the
    // outer one commits. The undo steps are not run by a failed commit: the caller decides what stays in
    // memory.
    bool Commit();
    // An undo step for memory, run when the batch (or the batch it joined) ends without committing.
    void OnRollback(std::function<void()> undo);

   private:
    bool m_Outer = false;
    bool m_Done = false;
    bool m_Began = false;
  };

  // Closes the current store, then opens one on dataDir. False (with an error line) when it cannot be opened;
  // no store is open then. With readOnly the stored values are read but nothing is written (the file is not
  // created either).
  static bool Open(const std::filesystem::path& dataDir, bool readOnly = false);
  // Closes the current store; later writes are ignored.
  static void Close();
  // The open store, or null.
  static SettingsStore* Current();

  static int GetInt(std::string_view key, int defaultValue = 0);
  // True when the value is stored (committed, or part of the open batch).
  static bool SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static bool SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);

  // Checked reads: the stored value when it has the key's type (and lies in [lo, hi]); otherwise the default,
  // with one warning that names the key, the value found and the default used. An absent key gives the
  // default without a word. GetFloatInRange takes a whole number as well (it converts exactly) but no NaN.
  static int GetIntChecked(std::string_view key, int defaultValue);
  static int GetIntInRange(std::string_view key, int defaultValue, int lo, int hi);
  static float GetFloatInRange(std::string_view key, float defaultValue, float lo, float hi);
  // A stored number (float or whole) brought into [lo, hi]: below lo reads as lo, above hi as hi. Not a
  // number, or a value of another type, gives the default with one warning.
  static float GetFloatClamped(std::string_view key, float defaultValue, float lo, float hi);
  // One warning per key and value about a stored value that cannot be used (for checks the caller makes).
  static void WarnStoredValue(std::string_view key, std::string_view found, std::string_view expected,
                              std::string_view used);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Makes every write so far durable on disk. False when no store is open or the flush did not finish.
  static bool Save();
};

}  // namespace juggle
