#include "core/fish_wallet.h"

#include <algorithm>
#include <cstdint>

#include "platform/storage/player_prefs.h"

namespace juggle {

void FishWallet::EnsureLoaded() {
  if (s_Initialized) return;
  s_Initialized = true;
  s_CurrentCount = PlayerPrefs::GetIntInRange(PLAYERPREF_CURRENT, 0, 0, INT32_MAX);
}

std::int32_t FishWallet::_CurrentCount() {
  EnsureLoaded();
  return s_CurrentCount;
}

void FishWallet::Deposit(std::int32_t count) {
  EnsureLoaded();
  // The count stays between 0 and the largest 32-bit number: a wallet that is full keeps what it holds.
  const std::int64_t sum = static_cast<std::int64_t>(s_CurrentCount) + count;
  s_CurrentCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX));
  PlayerPrefs::SetInt(PLAYERPREF_CURRENT, s_CurrentCount);
}

void FishWallet::Pay(std::int32_t count) {
  EnsureLoaded();
  // Paying the whole count is allowed: 5 out of 5 leaves 0.
  if (s_CurrentCount < count) return;
  s_CurrentCount -= count;
  PlayerPrefs::SetInt(PLAYERPREF_CURRENT, s_CurrentCount);
}

// Writes nothing, as each change was already handed to PlayerPrefs.
void FishWallet::Unload() {
  s_Initialized = false;
  s_CurrentCount = 0;
}

}  // namespace juggle
