#pragma once
// Durations of a run (wall-clock frame times, result latencies) for the summary line (p50, p99).
//
// The samples go into a fixed histogram with logarithmic bins (64 per decade from 100 ns to 100 s), so the
// memory is the same after a minute or a day of play and Add allocates nothing. A quantile is the geometric
// centre of its bin, within 2 % of the true sample; the smallest and largest samples are kept exactly.
#include <array>
#include <cstddef>
#include <cstdint>

namespace juggle {

class FrameStats {
 public:
  static constexpr int BINS_PER_DECADE = 64;
  static constexpr int DECADES = 9;
  static constexpr double LOWEST = 1e-7;  // seconds; shorter samples count in the first bin

  void Add(double seconds);
  std::uint64_t Count() const { return m_Count; }
  // Quantile q in [0, 1] in seconds (0 when empty); q = 0 and q = 1 give the exact extremes.
  double Quantile(double q) const;
  double Min() const { return m_Count ? m_Min : 0; }
  double Max() const { return m_Count ? m_Max : 0; }

 private:
  std::array<std::uint64_t, BINS_PER_DECADE * DECADES> m_Bins{};
  std::uint64_t m_Count = 0;
  double m_Min = 0;
  double m_Max = 0;
};

}  // namespace juggle
