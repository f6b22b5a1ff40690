#pragma once
// Moves the simulated players' feet once per frame (the autoplay brain and the pointer feet), before physics,
// and lets the replay back end answer what is due. Added before the plug-in bridge, so that what they answer
// reaches the game in the same frame: the frame an answer arrives at depends on the game time only.
#include "platform/engine/engine.h"

namespace juggle {

class SimPlayerSystem final : public EngineSystem {
 public:
  void BeginFrame() override;
};

}  // namespace juggle
