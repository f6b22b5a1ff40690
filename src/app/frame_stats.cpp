#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace juggle {

double FrameStats::Quantile(double q) const {
  if (m_Samples.empty()) return 0;
  std::vector<double> s = m_Samples;
  std::size_t k =
      static_cast<std::size_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(s.size())));
  k = k == 0 ? 0 : k - 1;
  std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(k), s.end());
  return s[k];
}

}  // namespace juggle
