#include "app/flight_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ball_script.h"
#include "platform/engine/engine.h"
#include "platform/physics/rigidbody2d.h"

namespace juggle {

FlightLog::Ball* FlightLog::Slot(ObjectHandle handle) {
  // An empty slot first; else one of a ball that is not flying (it starts afresh when it comes back).
  Ball* free = nullptr;
  for (Ball& b : m_Balls) {
    if (b.handle == handle) return &b;
    if (b.handle.index == 0 && (!free || free->handle.index != 0)) free = &b;
    if (!free && !b.flying && !b.seen) free = &b;
  }
  if (!free) return nullptr;
  *free = Ball{};
  free->handle = handle;
  free->kicks = UINT32_MAX;  // first sight: its kicks so far are not flights of this log
  return free;
}

void FlightLog::Watch() {
  Engine* e = Engine::Current();
  if (!e) return;
  for (Ball& b : m_Balls) b.seen = false;
  for (const auto& o : e->Objects()) {
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    BallScript* ball = o->GetComponent<BallScript>();
    if (!ball || !ball->IsShown()) continue;
    const Rigidbody2D* rb = ball->rb2D.get();
    if (!rb) continue;
    Ball* slot = Slot(ball->Handle());
    if (!slot) continue;
    slot->seen = true;
    const double height = (static_cast<double>(rb->position().y) + 1.0) * 0.5;
    if (slot->kicks == UINT32_MAX) {
      slot->kicks = ball->kickCount;
    } else if (ball->kickCount != slot->kicks) {
      // A kick ends the flight before it and starts the next one.
      if (slot->flying) AddApex(slot->apex);
      slot->kicks = ball->kickCount;
      slot->flying = true;
      slot->apex = height;
    } else if (slot->flying) {
      slot->apex = std::max(slot->apex, height);
    }
  }
  // A ball that left play (hidden, returned to its pool) ends its flight.
  for (Ball& b : m_Balls)
    if (!b.seen && b.flying) {
      AddApex(b.apex);
      b.flying = false;
    }
}

void FlightLog::AddApex(double apex) {
  if (!std::isfinite(apex)) return;
  if (m_Count == 0 || apex < m_Min) m_Min = apex;
  if (m_Count == 0 || apex > m_Max) m_Max = apex;
  ++m_Count;
  if (apex > 1.0) ++m_OverTop;
  const int bin = std::clamp(static_cast<int>(std::floor(apex / BIN)), 0, BINS - 1);
  ++m_Bins[static_cast<std::size_t>(bin)];
}

double FlightLog::ApexQuantile(double q) const {
  if (m_Count == 0) return 0;
  q = std::clamp(q, 0.0, 1.0);
  if (q <= 0) return m_Min;
  if (q >= 1) return m_Max;
  const auto rank =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(m_Count))));
  std::uint64_t seen = 0;
  for (int i = 0; i < BINS; ++i) {
    seen += m_Bins[static_cast<std::size_t>(i)];
    if (seen >= rank) return std::clamp((i + 0.5) * BIN, m_Min, m_Max);
  }
  return m_Max;
}

void FlightLog::Print() const {
  std::printf("flights: %llu, apex p50 %.2f, p90 %.2f, over the top %.1f%%\n",
              static_cast<unsigned long long>(m_Count), ApexQuantile(0.5), ApexQuantile(0.9),
              OverTheTopShare() * 100.0);
}

}  // namespace juggle
