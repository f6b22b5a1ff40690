#pragma once
// Moves the simulated players' feet once per frame (the autoplay brain and the pointer feet), before physics.
#include "platform/engine/engine.h"

namespace juggle {

class SimPlayerSystem final : public EngineSystem {
 public:
  void BeginFrame() override;
};

}  // namespace juggle
