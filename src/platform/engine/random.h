#pragma once
// The one seeded random generator of the game, so a run can be replayed.
#include <cstdint>

namespace juggle {

class Random {
 public:
  static void InitState(std::uint64_t seed);
  static std::uint64_t Seed();
  // Uniform float in [min, max].
  static float Range(float min, float max);
  // Uniform integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  // Uniform float in [0, 1].
  static float value();
  // Uniform integer in [0, n).
  static int Below(int n) { return Range(0, n); }
};

}  // namespace juggle
