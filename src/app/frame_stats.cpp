#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace juggle {

void FrameStats::Add(double seconds) {
  if (!(seconds >= 0)) seconds = 0;  // NaN and negative durations count as zero
  if (m_Count == 0 || seconds < m_Min) m_Min = seconds;
  if (m_Count == 0 || seconds > m_Max) m_Max = seconds;
  ++m_Count;
  int bin = 0;
  if (seconds > LOWEST) {
    const double at = std::log10(seconds / LOWEST) * BINS_PER_DECADE;
    bin = std::min(static_cast<int>(m_Bins.size()) - 1, static_cast<int>(at));
  }
  ++m_Bins[static_cast<std::size_t>(bin)];
}

double FrameStats::Quantile(double q) const {
  if (m_Count == 0) return 0;
  q = std::clamp(q, 0.0, 1.0);
  if (q <= 0) return m_Min;
  if (q >= 1) return m_Max;
  // The rank of the sample asked for, counted from 1, as the nearest-rank definition has it.
  const auto rank =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(m_Count))));
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < m_Bins.size(); ++i) {
    seen += m_Bins[i];
    if (seen >= rank) {
      const double centre = LOWEST * std::pow(10.0, (static_cast<double>(i) + 0.5) / BINS_PER_DECADE);
      return std::clamp(centre, m_Min, m_Max);
    }
  }
  return m_Max;
}

}  // namespace juggle
