#pragma once
// The fish count, the game's currency. Loaded from the stored settings ("FISH_WALLET_CURRENT", default 0) on
// first use and written through on every change (no flush). Main thread only.
#include <cstdint>

namespace juggle {

class FishWallet {
 public:
  static constexpr const char* PLAYERPREF_CURRENT = "FISH_WALLET_CURRENT";

  // The fish count.
  static std::int32_t _CurrentCount();
  // Adds count and stores the result; the count saturates at 2147483647 (and never goes below 0).
  static void Deposit(std::int32_t count);
  // Takes count away if the wallet holds at least that many; otherwise nothing changes. Callers check
  // _CurrentCount first.
  static void Pay(std::int32_t count);

  // Forgets the loaded count, so the next use reads the stored settings again (after another data folder was
  // opened).
  static void Unload();

 private:
  static void EnsureLoaded();

  inline static bool s_Initialized = false;
  inline static std::int32_t s_CurrentCount = 0;
};

}  // namespace juggle
