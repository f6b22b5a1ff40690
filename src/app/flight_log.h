#pragma once
// The feel of a run in figures: the apex of every ball flight, from a kick to the ball's next kick (or to its
// leaving play), in view heights from the bottom of the view (0 the bottom, 1 the top; the view spans world
// y -1..1, and the ball's centre is measured). A flight whose apex is above 1 went over the top of the view.
//
// Watch once per frame, after the frame: it reads the balls' bodies (their places at the last physics step)
// and allocates nothing. The apexes go into a fixed histogram (bins of 0.005 view heights up to 5 views), so
// the quantiles are within half a bin.
#include <array>
#include <cstdint>

#include "platform/engine/object.h"

namespace juggle {

class FlightLog {
 public:
  static constexpr double BIN = 0.005;
  static constexpr int BINS = 1000;

  void Watch();
  // Adds one finished flight (apex in view heights).
  void AddApex(double apex);

  std::uint64_t Flights() const { return m_Count; }
  // Nearest-rank quantile of the apexes (0 when there were none).
  double ApexQuantile(double q) const;
  // Share of the flights that topped out above the view, 0..1.
  double OverTheTopShare() const { return m_Count ? static_cast<double>(m_OverTop) / m_Count : 0.0; }
  // The summary line: "flights: N, apex p50 X, p90 Y, over the top Z%".
  void Print() const;

 private:
  struct Ball {
    ObjectHandle handle{};
    std::uint32_t kicks = 0;
    bool flying = false;
    double apex = 0;
    bool seen = false;
  };
  Ball* Slot(ObjectHandle handle);

  std::array<Ball, 32> m_Balls{};
  std::array<std::uint32_t, BINS> m_Bins{};
  std::uint64_t m_Count = 0;
  std::uint64_t m_OverTop = 0;
  double m_Min = 0, m_Max = 0;
};

}  // namespace juggle
