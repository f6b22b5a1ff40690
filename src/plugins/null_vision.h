#pragma once
// The vision back end that sees nothing: every frame, from the first (before "InitVision" too), is answered
// with an empty text. The answer is queued at once and reaches the game at the start of the next frame.
#include "plugins/vision_plugin.h"

namespace juggle {

class NullVision final : public VisionPlugin {
 public:
  std::uint64_t framesAnswered() const { return m_Answered; }

 protected:
  void OnFrame(CommEnum::VisionMode mode, std::int32_t texture) override;

 private:
  std::uint64_t m_Answered = 0;
};

}  // namespace juggle
