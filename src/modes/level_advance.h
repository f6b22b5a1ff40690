#pragma once
// The level end shared by the block, bonus and arcade managers: wait the scene's delay, then load the next
// level. The routine is named "DoingGoNextLevel" on its owner, and a running one is restarted.
#include "foundation/wait_for_seconds_ext.h"
#include "platform/engine/game_object.h"

namespace juggle::level_advance {

inline constexpr const char* kRoutineName = "DoingGoNextLevel";

// Restarts the owner's "DoingGoNextLevel" routine. `wait` must live as long as the owner (a field of it).
void GoNextLevel(Behaviour& owner, WaitForSecondsExt& wait);

}  // namespace juggle::level_advance
