// Prints how long generating the procedural art and sound takes: the first (cold) GenerateAll, then each
// group and the whole set generated again, best of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/asset_library.h"
#include "assets/asset_set.h"
#include "support/alloc_counter.h"

namespace {

// Times the cold pass once, before main makes any other asset call, so later work cannot warm it.
// The image and sound totals are then read through the name lists and getters, outside all timing.
// BestOf finally repeats the generators, whose output is thrown away on each run.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <class Fn>
double BestOf(int runs, const Fn& fn) {
  // Larger than a real timing, so the first run replaces it; with zero runs it would be returned
  // as the result.
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    best = std::min(best, MillisecondsSince(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace juggle::assets;
  // atoi yields 0 for text such as "abc", and the clamp turns that into 1 run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  const std::uint64_t allocationsBefore = juggle::bench::AllocationCount();
  const auto coldStart = std::chrono::steady_clock::now();
  GenerateAll();
  const double cold = MillisecondsSince(coldStart);
  const std::uint64_t allocations = juggle::bench::AllocationCount() - allocationsBefore;

  std::size_t imageBytes = 0, soundSamples = 0;
  double soundSeconds = 0.0;
  for (const std::string& name : ImageNames()) imageBytes += GetImage(name)->rgba.size();
  for (const std::string& name : SoundNames()) {
    soundSamples += GetSound(name)->samples.size();
    soundSeconds += GetSound(name)->DurationSeconds();
  }
  std::printf("assets: %zu images (%.1f MB RGBA), %zu sounds (%.1f s, %zu samples)\n", ImageNames().size(),
              static_cast<double>(imageBytes) / (1024.0 * 1024.0), SoundNames().size(), soundSeconds,
              soundSamples);
  std::printf("GenerateAll cold: %.2f ms (%llu allocations)\n", cold,
              static_cast<unsigned long long>(allocations));

  std::printf("per group, best of %d:\n", runs);
  double sum = 0.0;
  for (const AssetGroup& group : AssetGroups()) {
    const double ms = BestOf(runs, [&] {
      // A new set for each run, so no run starts with earlier results; its destruction is timed
      // too.
      AssetSet set;
      group.generate(set);
    });
    sum += ms;
    // The length is passed explicitly, so the name needs no terminating zero.
    std::printf("  %-10.*s %8.2f ms\n", static_cast<int>(group.name.size()), group.name.data(), ms);
  }
  std::printf("  %-10s %8.2f ms\n", "sum", sum);
  const double whole = BestOf(runs, [] { (void)BuildAssetSet(); });
  std::printf("whole set again, best of %d: %.2f ms\n", runs, whole);
  // Only the cold time is judged, and the exit code stays 0 when the goal is missed.
  std::printf("goal: well under 100 ms cold -> %s\n", cold < 100.0 ? "met" : "NOT MET");
  return 0;
}
