#pragma once
// Running a test's engine frame by frame at the game's 60 frames a second.
#include <functional>

#include "platform/engine/engine.h"

namespace juggle::test {

// Runs n frames of 1/60 s.
inline void Frames(Engine& engine, int n) {
  for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
}

// Runs frames of 1/60 s until the condition holds (at most max frames); returns whether it did.
inline bool FramesUntil(Engine& engine, const std::function<bool()>& done, int max = 600) {
  for (int i = 0; i < max; ++i) {
    if (done()) return true;
    engine.Frame(1.0 / 60);
  }
  return done();
}

}  // namespace juggle::test
