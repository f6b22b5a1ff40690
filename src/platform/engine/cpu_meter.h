#pragma once
// Processor use over the wall time of the last full window (one second by default), in percent of one core
// (two busy threads read about 200). Sample() may be called as often as wanted; the figure moves on once a
// window has passed since the previous one.
//
// Two kinds:
//   Scope::Process  the whole process's CPU time (every thread of the game, its libraries and its back ends);
//   Scope::Own      only what its owner says is its own: the threads it registers with TrackThread (their CPU
//                   clocks, read from outside), and the stretches of the calling thread between BeginCall and
//                   EndCall (the thread's CPU clock). A vision back end counts its worker threads and its
//                   calls on the main thread this way, not the game's drawing and physics.
// A meter is used by one thread (its owner's); the threads it tracks may be any.
#include <pthread.h>
#include <array>
#include <cstdint>
#include <ctime>

namespace juggle {

class CpuMeter {
 public:
  enum class Scope : std::uint8_t { Process, Own };
  static constexpr int kMaxThreads = 8;

  explicit CpuMeter(Scope scope = Scope::Process, double windowSeconds = 1.0);

  // The figure of the last full window (0 until one has passed).
  float Sample();
  float last() const { return m_Percent; }
  Scope scope() const { return m_Scope; }

  // Scope::Own: counts the thread's CPU time from now on; false when it cannot be read or kMaxThreads are
  // tracked. UntrackThread must be called before the thread is joined: what it used stays counted.
  bool TrackThread(pthread_t thread);
  void UntrackThread(pthread_t thread);
  // Scope::Own: the calling thread's CPU time between the two counts (calls may not nest).
  void BeginCall();
  void EndCall();

 private:
  // CPU nanoseconds of what this meter counts, up to now.
  std::int64_t CountedNs();

  struct Tracked {
    pthread_t thread{};
    clockid_t clock{};
    std::int64_t startNs = 0;  // its clock when tracking began
    std::int64_t lastNs = 0;   // its clock when last read
    bool used = false;
  };

  Scope m_Scope;
  std::int64_t m_WindowNs;
  std::int64_t m_WallNs = -1;
  std::int64_t m_CpuNs = 0;
  float m_Percent = 0;
  std::array<Tracked, kMaxThreads> m_Threads{};
  std::int64_t m_DoneNs = 0;        // of untracked threads and finished calls
  std::int64_t m_CallStartNs = -1;  // the calling thread's clock at BeginCall; -1: not in a call
};

}  // namespace juggle
