#pragma once
// The process's processor use: its CPU time over the wall time of the last full second, in percent of one
// core (two busy threads read about 200). Sample() may be called as often as wanted; the figure moves on once
// a second has passed since the previous one. Any thread, but one meter per caller.
#include <cstdint>

namespace juggle {

class CpuMeter {
 public:
  // The figure of the last full second (0 until one has passed).
  float Sample();
  float last() const { return m_Percent; }

 private:
  std::int64_t m_WallNs = -1;
  std::int64_t m_CpuNs = 0;
  float m_Percent = 0;
};

}  // namespace juggle
