#include "plugins/null_vision.h"

namespace juggle {

void NullVision::OnFrame(CommEnum::VisionMode /*mode*/, std::int32_t /*texture*/) {
  ++m_Answered;
  Answer(std::string());
}

}  // namespace juggle
