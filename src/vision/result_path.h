#pragma once
// The code a vision result runs through, from the bridge's SetJsonData to both foot trackers corrected and
// the marks placed again, is hot code (platform/engine/hot_code.h): JUGGLE_RESULT_PATH on each function's
// definition keeps it together with the engine's functions the path calls, and the detection pool asks for
// all of it (PrefetchResultPath) first thing when a result arrives.
#include "platform/engine/hot_code.h"

#define JUGGLE_RESULT_PATH JUGGLE_HOT_CODE

namespace juggle {

inline void PrefetchResultPath() { HotCode::Prefetch(); }

}  // namespace juggle
