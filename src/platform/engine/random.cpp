/*
 * Draws every random number from one shared generator, so the same seed and the same sequence of
 * calls repeat the same results.
 */
#include "platform/engine/random.h"

#include <random>

namespace juggle {
namespace {
struct State {
  std::uint64_t seed = 1;
  std::mt19937_64 gen{1};
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Random::InitState(std::uint64_t seed) {
  S().seed = seed;
  S().gen.seed(seed);
}
std::uint64_t Random::Seed() { return S().seed; }

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  double u = static_cast<double>(S().gen() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
  return static_cast<float>(min + (max - min) * u);
}

int Random::Range(int min, int max) {
  // An empty range returns without drawing, so it does not advance the sequence.
  if (max <= min) return min;
  // Widened to 64 bits because max - min can exceed an int, as from -2000000000 to 2000000000.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(S().gen() % span));
}

float Random::value() { return Range(0.f, 1.f); }

}  // namespace juggle
