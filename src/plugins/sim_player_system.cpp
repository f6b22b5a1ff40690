/*
 * Hands the frame's clock to whichever simulated players currently exist, autoplay first, then
 * pointer, then replay; one whose Current() is null is skipped.
 */
#include "plugins/sim_player_system.h"

#include "plugins/autoplay_vision.h"
#include "plugins/pointer_vision.h"
#include "plugins/replay_vision.h"

namespace juggle {

void SimPlayerSystem::BeginFrame() {
  // Time has already advanced for this frame.
  if (AutoplayVision* a = AutoplayVision::Current())
    a->Tick(Time::time(), Time::deltaTime(), Time::unscaledTime());
  if (PointerVision* p = PointerVision::Current()) p->Tick(Time::deltaTime());
  if (ReplayVision* r = ReplayVision::Current()) r->Tick(Time::time(), Time::unscaledTime());
}

}  // namespace juggle
