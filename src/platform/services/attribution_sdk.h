#pragma once
// The install-attribution SDK: a local stand-in that records every call and writes it to the debug log.
//
// The menu gives it the developer key, switches its debug logging on, sets the application id and starts it
// with the name of the object that receives its callbacks. The developer key is a secret of the build: it is
// read from a setting (DevKeyFromSettings), never written in the code, and never written to the debug log,
// the event log or the recorded calls (they show only its length). Nothing leaves the machine. Main thread
// only.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace juggle {

struct AttributionSdkCall {
  std::string method;    // "SetDevKey", "SetIsDebug", "SetAppId" or "Start"
  std::string argument;  // SetDevKey: "(N characters)", never the key; Start: the callback object's name
};

class AttributionSdk {
 public:
  static constexpr const char* DEV_KEY_ENV = "JUGGLE_ATTRIBUTION_DEV_KEY";
  static constexpr const char* SETTINGS_FILE = "attribution.json";

  static void SetDevKey(std::string_view devKey);
  static void SetIsDebug(bool isDebug);
  static void SetAppId(std::string_view appId);
  // Starts the SDK with the developer key and the name of the scene object that receives its callbacks.
  static void Start(std::string_view devKey, std::string_view callbackObjectName);

  static bool IsStarted();
  static bool IsDebug();
  static const std::string& AppId();
  static const std::string& CallbackObjectName();
  static std::size_t DevKeyLength();
  // Whether the key in use equals the given one (so tests can check it without the key being shown).
  static bool DevKeyEquals(std::string_view devKey);

  // Every call so far, oldest first.
  static const std::vector<AttributionSdkCall>& Calls();
  // Back to the state at process start.
  static void Reset();

  // The developer key: the environment variable JUGGLE_ATTRIBUTION_DEV_KEY when set and not empty, else the
  // "devKey" text of "attribution.json" in dataDir ({"devKey": "..."}). Empty, with a warning that says how
  // to set it, when neither has one. That attribution is off is said once a run (until Reset), however often
  // the menu starts the SDK.
  static std::string DevKeyFromSettings(const std::filesystem::path& dataDir);
  // The same, in the data folder of the open stored settings (or the default data folder when none is open).
  static std::string DevKeyFromSettings();
};

}  // namespace juggle
