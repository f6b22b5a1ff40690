#pragma once
// Wall-clock frame times of a run, for the summary line (p50, p99).
#include <cstddef>
#include <vector>

namespace juggle {

class FrameStats {
 public:
  explicit FrameStats(std::size_t capacity = 1 << 20) { m_Samples.reserve(capacity); }
  void Add(double seconds) {
    if (m_Samples.size() < m_Samples.capacity()) m_Samples.push_back(seconds);
  }
  std::size_t Count() const { return m_Samples.size(); }
  // Quantile q in [0, 1] in seconds (0 when empty).
  double Quantile(double q) const;

 private:
  std::vector<double> m_Samples;
};

}  // namespace juggle
