/*
 * Keeps the attribution SDK's settings and call records in one process-wide state, logs what it is
 * told, and finds the developer key in the environment or a settings file. A caller fetches the
 * key with DevKeyFromSettings, then hands it to SetDevKey and again to Start; each setter stores
 * its value and adds a record to the shared call list. The accessors read that same state and
 * Reset replaces it whole. Paths that end without a key meet in WarnOff. Nothing here locks the
 * state.
 */
#include "platform/services/attribution_sdk.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/safe_file.h"
#include "platform/storage/settings_store.h"

namespace juggle {
namespace {

// A settings file larger than this is not one of ours.
constexpr std::uintmax_t SETTINGS_FILE_MAX = 64 * 1024;

struct AttributionState {
  std::string devKey;
  std::string appId;
  std::string callbackObject;
  bool isDebug = false;
  bool started = false;
  bool offWarned = false;  // "attribution stays off" is said once a run, not at every menu start
  std::vector<AttributionSdkCall> calls;
};

// Built on the first call, so it does not depend on the order in which other static objects are
// initialised.
AttributionState& State() {
  static AttributionState s;
  return s;
}

// The one warning of a run that attribution is off (no key, or a settings file that gives none).
void WarnOff(const std::string& message) {
  // All causes share this flag: after a warning about a missing file, a later one about malformed
  // JSON is dropped too, until Reset.
  if (State().offWarned) return;
  State().offWarned = true;
  Debug::LogWarning(message);
}

// Gives "(8 characters)" for a key of 8 bytes; used wherever the key itself would otherwise reach
// the log or the recorded calls.
std::string KeyLength(std::string_view key) { return Format("({0} characters)", key.size()); }

void WarnNoKey(const std::filesystem::path& file) {
  WarnOff(
      Format("AttributionSdk: no developer key is set, so install attribution stays off. Set the environment "
             "variable "
             "{0} or write {{\"devKey\": \"...\"}} to {1}.",
             AttributionSdk::DEV_KEY_ENV, file.string()));
}

}  // namespace

void AttributionSdk::SetDevKey(std::string_view devKey) {
  AttributionState& s = State();
  s.devKey.assign(devKey);
  s.calls.push_back({"SetDevKey", KeyLength(devKey)});
  if (devKey.empty())
    WarnOff(
        Format("AttributionSdk: developer key set to an empty text; attribution stays off. Set {0} "
               "or the \"devKey\" of {1} in the data folder.",
               DEV_KEY_ENV, SETTINGS_FILE));
  else
    Debug::Log(Format("AttributionSdk: developer key set {0}", KeyLength(devKey)));
}

void AttributionSdk::SetIsDebug(bool isDebug) {
  AttributionState& s = State();
  s.isDebug = isDebug;
  s.calls.push_back({"SetIsDebug", isDebug ? "true" : "false"});
  Debug::Log(Format("AttributionSdk: debug logging {0}", isDebug ? "on" : "off"));
}

void AttributionSdk::SetAppId(std::string_view appId) {
  AttributionState& s = State();
  s.appId.assign(appId);
  s.calls.push_back({"SetAppId", std::string(appId)});
  Debug::Log(Format("AttributionSdk: application id {0}", appId));
}

void AttributionSdk::Start(std::string_view devKey, std::string_view callbackObjectName) {
  AttributionState& s = State();
  // Has to run before the assignment below, which overwrites the key it compares with. A first
  // Start without an earlier SetDevKey finds an empty stored key and gives no warning.
  if (!s.devKey.empty() && devKey != s.devKey)
    Debug::LogWarning(
        "AttributionSdk: the developer key passed to Start differs from the one set before; the one passed "
        "to "
        "Start is used. Pass the same key to both.");
  s.devKey.assign(devKey);
  s.callbackObject.assign(callbackObjectName);
  s.calls.push_back({"Start", std::string(callbackObjectName)});
  if (devKey.empty()) {
    WarnOff(
        Format("AttributionSdk: started without a developer key; attribution stays off. Set {0} or "
               "the \"devKey\" of {1} in the data folder.",
               DEV_KEY_ENV, SETTINGS_FILE));
  } else {
    Debug::Log(Format("AttributionSdk: {0} (key {1}, callbacks to {2})",
                      s.started ? "started again" : "started", KeyLength(devKey), callbackObjectName));
  }
  // Set even when the key is empty, and only after the log line above, so a first Start logs
  // "started" and a second one "started again".
  s.started = true;
}

bool AttributionSdk::IsStarted() { return State().started; }
bool AttributionSdk::IsDebug() { return State().isDebug; }
const std::string& AttributionSdk::AppId() { return State().appId; }
const std::string& AttributionSdk::CallbackObjectName() { return State().callbackObject; }
std::size_t AttributionSdk::DevKeyLength() { return State().devKey.size(); }
bool AttributionSdk::DevKeyEquals(std::string_view devKey) { return State().devKey == devKey; }
const std::vector<AttributionSdkCall>& AttributionSdk::Calls() { return State().calls; }
// Also rearms the warning in WarnOff. References handed out by AppId or Calls stay valid but now
// see empty contents.
void AttributionSdk::Reset() { State() = AttributionState{}; }

std::string AttributionSdk::DevKeyFromSettings(const std::filesystem::path& dataDir) {
  // A variable set to an empty text counts as unset, so the file is still tried.
  if (const char* env = std::getenv(DEV_KEY_ENV); env != nullptr && env[0] != '\0') return env;

  std::filesystem::path file = dataDir / SETTINGS_FILE;
  std::error_code ec;
  // With an error code exists does not throw, and a path that cannot be examined counts as absent.
  // Without the test for an empty dataDir the file would be looked up in the working directory.
  if (dataDir.empty() || !std::filesystem::exists(file, ec)) {
    WarnNoKey(file);
    return {};
  }
  // Messages about the file never quote its content: it holds the key.
  std::string text, why;
  if (!ReadRegularFile(file, SETTINGS_FILE_MAX, text, why)) {
    WarnOff(
        Format("AttributionSdk: {0}; attribution stays off. Make it a small readable JSON file "
               "{{\"devKey\": \"...\"}} or set {1}.",
               why, DEV_KEY_ENV));
    return {};
  }
  // The last argument turns exceptions off: broken JSON comes back as a discarded value, tested
  // next.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    WarnOff(
        Format("AttributionSdk: {0} is not a JSON object; attribution stays off. Write {{\"devKey\": "
               "\"...\"}} to it "
               "or set {1}.",
               file.string(), DEV_KEY_ENV));
    return {};
  }
  auto it = j.find("devKey");
  // The order matters: get_ref throws on a value that is not a string, so the type is tested
  // first. Both {"devKey": 5} and {"devKey": ""} end here.
  if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    WarnOff(Format(
        "AttributionSdk: {0} has no \"devKey\" text; attribution stays off. Write {{\"devKey\": \"...\"}} to "
        "it or set {1}.",
        file.string(), DEV_KEY_ENV));
    return {};
  }
  return it->get<std::string>();
}

std::string AttributionSdk::DevKeyFromSettings() {
  if (const SettingsStore* store = PlayerPrefs::Current()) return DevKeyFromSettings(store->DataDir());
  // Checked before ResolveDataDir, which writes an error line when it finds no folder; a key from
  // the environment needs no folder. The open-store path above leaves this check to the other
  // overload.
  if (const char* env = std::getenv(DEV_KEY_ENV); env != nullptr && env[0] != '\0') return env;
  return DevKeyFromSettings(ResolveDataDir());
}

}  // namespace juggle
