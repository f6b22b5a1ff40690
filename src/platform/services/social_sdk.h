#pragma once
// The social-network SDK: a local stand-in that records every call and writes it to the debug log.
//
// The menu starts it at every start (Init with a completion callback, or ActivateApp when it is already
// initialised); the game logs its app events through LogAppEvent. Nothing leaves the machine. Main thread
// only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/event_params.h"

namespace juggle {

struct SocialSdkCall {
  std::string method;               // "Init", "ActivateApp" or "LogAppEvent"
  std::string eventName;            // LogAppEvent only
  std::optional<float> valueToSum;  // LogAppEvent only
  EventParams params;               // LogAppEvent only
};

class SocialSdk {
 public:
  static bool IsInitialized();
  // Initialises the SDK and runs onInitComplete at once (when given). After a simulated failure
  // (SetInitFails) the callback still runs but IsInitialized stays false.
  static void Init(std::function<void()> onInitComplete);
  // Reports that the app was opened. Before initialisation the call is recorded and a warning written.
  static void ActivateApp();
  // Logs an app event with an optional value to sum and named parameters (also before initialisation).
  static void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum = std::nullopt,
                          const EventParams& params = {});

  // Every call so far, oldest first.
  static const std::vector<SocialSdkCall>& Calls();
  // Makes the next Init calls fail (for tests of the failure path).
  static void SetInitFails(bool fails);
  // Back to the state at process start: not initialised, no calls, Init succeeds.
  static void Reset();
};

}  // namespace juggle
