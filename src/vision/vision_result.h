#pragma once
// One result of the vision plug-in, carried whole from the bridge that receives it to the trackers that use
// it: the text, where its frame came from (the capture stamps), and how its boxes map to screen pixels.
//
// FrameStamp is what the vision camera knows about a frame when it hands it to the bridge; the bridge keeps
// it while the frame is with the plug-in (one at a time) and puts it on the frame's result.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/engine/math.h"

namespace juggle {

struct FrameStamp {
  // Steady-clock seconds at which the camera took the picture (for a picture that is not a camera's: when
  // the vision camera captured the drawn frame); 0 when not known.
  double captureClock = 0;
  // Detection-picture pixels per scaled screen pixel, x and y; nullopt when the sender does not know it.
  std::optional<Vec2> detectionRatio;
};

struct VisionResult {
  // The plug-in's text (empty: no result). Valid only during the call that hands the record on.
  std::string_view text;
  // The game time its frame was captured at; NaN when not known.
  double captureTime = std::numeric_limits<double>::quiet_NaN();
  FrameStamp frame;
  // Its index among the results the bridge received (from 0).
  std::uint64_t index = 0;
};

}  // namespace juggle
