#pragma once
// A wait set in the scene (the ball's trail, the mode managers' pauses) and the reusable wait object that a
// routine awaits:
//
//   WaitForSecondsExt _WaitForNextLevel;  // _Time set by the scene
//   ...
//   co_await _WaitForNextLevel.yield();
//
// The wait object is made from _Time the first time yield() is read; a later change of _Time does not reach
// it.
#include <optional>

#include "platform/engine/routine.h"

namespace juggle {

struct WaitForSecondsExt {
  float _Time = 0;  // seconds of scaled game time; the scene sets it

  const WaitForSeconds& yield() {
    if (!m_Yield) m_Yield = WaitForSeconds{_Time};
    return *m_Yield;
  }

 private:
  std::optional<WaitForSeconds> m_Yield;
};

}  // namespace juggle
