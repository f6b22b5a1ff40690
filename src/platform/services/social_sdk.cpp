/*
 * Keeps one process-wide record of SDK calls and mirrors each to the debug log. Init, ActivateApp
 * and LogAppEvent add to the record before they look at the initialised flag, so a call made too
 * early is still listed. Init settles the flag first and then hands control to the caller's
 * callback.
 */
#include "platform/services/social_sdk.h"

#include <charconv>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

struct SocialState {
  bool initialized = false;
  bool initFails = false;
  std::vector<SocialSdkCall> calls;
};

SocialState& State() {
  static SocialState s;
  return s;
}

}  // namespace

bool SocialSdk::IsInitialized() { return State().initialized; }

void SocialSdk::Init(std::function<void()> onInitComplete) {
  SocialState& s = State();
  s.calls.push_back({"Init", {}, std::nullopt, {}});
  // A simulated failure leaves the flag as it was, so an SDK initialised by an earlier Init stays
  // initialised.
  if (s.initFails) {
    Debug::Log("SocialSdk: Init (initialisation failed)");
  } else {
    s.initialized = true;
    Debug::Log("SocialSdk: Init (initialised)");
  }
  // Runs last, so a callback that checks IsInitialized sees the outcome of this Init.
  if (onInitComplete) onInitComplete();
}

void SocialSdk::ActivateApp() {
  SocialState& s = State();
  s.calls.push_back({"ActivateApp", {}, std::nullopt, {}});
  if (s.initialized)
    Debug::Log("SocialSdk: ActivateApp");
  else
    Debug::LogWarning(
        "SocialSdk: ActivateApp before the SDK was initialised; call Init first and activate in "
        "its completion callback.");
}

void SocialSdk::LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                            const EventParams& params) {
  SocialState& s = State();
  s.calls.push_back({"LogAppEvent", std::string(eventName), valueToSum, params});
  std::string line = Format("SocialSdk: LogAppEvent {0}", eventName);
  // Tests for presence, not for zero: a sum of 0 is still logged.
  if (valueToSum) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *valueToSum);
    line += " sum ";
    line.append(buf, ec == std::errc() ? end : buf);
  }
  if (!params.empty()) {
    line += ' ';
    line += DescribeParams(params);
  }
  // Like the real thing, an event before initialisation is kept, not refused.
  if (!s.initialized) line += " (SDK not initialised yet)";
  Debug::Log(line);
}

const std::vector<SocialSdkCall>& SocialSdk::Calls() { return State().calls; }

void SocialSdk::SetInitFails(bool fails) { State().initFails = fails; }

// Assigns over the same object, so a reference obtained from Calls stays valid and shows an empty
// list.
void SocialSdk::Reset() { State() = SocialState{}; }

}  // namespace juggle
