#include "modes/level_advance.h"

#include "core/level_loader.h"
#include "platform/engine/routine.h"

namespace juggle::level_advance {
namespace {

// clang 14 cannot emit the function sanitizer's check on a coroutine that is not a member function (the
// fuzzing build stops with "Cannot represent a difference across sections"); the check is left out here.
#if defined(__clang__)
#define JUGGLE_NO_FUNCTION_SANITIZER __attribute__((no_sanitize("function")))
#else
#define JUGGLE_NO_FUNCTION_SANITIZER
#endif

JUGGLE_NO_FUNCTION_SANITIZER Routine DoingGoNextLevel(WaitForSecondsExt& wait) {
  co_await wait.yield();
  LevelLoader::LoadNextLevel();
}

}  // namespace

void GoNextLevel(Behaviour& owner, WaitForSecondsExt& wait) {
  owner.StopCoroutine(kRoutineName);
  owner.StartCoroutine(kRoutineName, DoingGoNextLevel(wait));
}

}  // namespace juggle::level_advance
