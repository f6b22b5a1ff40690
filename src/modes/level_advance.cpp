#include "modes/level_advance.h"

#include "core/level_loader.h"
#include "platform/engine/routine.h"

namespace juggle::level_advance {
namespace {

Routine DoingGoNextLevel(WaitForSecondsExt& wait) {
  co_await wait.yield();
  LevelLoader::LoadNextLevel();
}

}  // namespace

void GoNextLevel(Behaviour& owner, WaitForSecondsExt& wait) {
  owner.StopCoroutine(kRoutineName);
  owner.StartCoroutine(kRoutineName, DoingGoNextLevel(wait));
}

}  // namespace juggle::level_advance
