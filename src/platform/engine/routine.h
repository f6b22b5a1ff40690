#pragma once
// Step-wise routines: C++20 coroutines owned by a behaviour.
//
//   Routine DoingBlink() {
//     for (;;) {
//       co_await WaitForSeconds{0.5f};   // scaled game time
//       co_await NextFrame{};
//     }
//   }
//   StartCoroutine("DoingBlink", DoingBlink());
//
// A routine may wait for another routine: name it first, then await it (`Routine r = Child(); co_await r;`).
// g++ 12 destroys a temporary with a non-trivial destructor created inside a co_await expression twice and
// rejects co_await inside a braced list: keep awaiters trivially destructible (these all are) and name any
// other temporary before the co_await.
#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace juggle {

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class Wait : std::uint8_t { None, ScaledSeconds, UnscaledSeconds, Frame, Child };

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    Wait wait = Wait::None;
    double until = 0;         // time to wait for (scaled or unscaled seconds)
    std::uint64_t frame = 0;  // frame in which the routine suspended
    Handle child{};           // routine this one waits for
    Handle parent{};          // routine waiting for this one
    bool done = false;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    // Frames come from a recycling pool carved from large chunks, so that neither restarting routines nor
    // more of them alive at once than before reaches the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };

  Routine() = default;
  explicit Routine(Handle h) : m_Handle(h) {}
  Routine(Routine&& o) noexcept : m_Handle(o.m_Handle) { o.m_Handle = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(m_Handle); }
  Handle Release() {
    Handle h = m_Handle;
    m_Handle = {};
    return h;
  }

  // Awaiting a named routine runs it as a child until it finishes.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept;
  };
  ChildAwaiter operator co_await() & noexcept { return ChildAwaiter{Release()}; }

  // The innermost routine of a chain (the one that is actually waiting).
  static Handle Innermost(Handle h);
  // Whether the innermost routine of h may resume now.
  static bool Ready(Handle h, double scaledTime, double unscaledTime, std::uint64_t frame);
  // Resumes the innermost routine of h once. Returns true when the whole chain has finished.
  static bool Step(Handle h);
  // Destroys a chain (the outer routine owns its children).
  static void DestroyChain(Handle h);

  // Size of the frame pool's free lists (for tests and benchmarks).
  static std::size_t PooledFrames();
  // Chunks of frame memory the pool has taken from the heap so far.
  static std::size_t FramePoolChunks();

 private:
  Handle m_Handle;
};

// Waits the given seconds of scaled game time (time scale 0 freezes it). Always waits at least one frame.
struct WaitForSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits the given seconds of unscaled time.
struct WaitForSecondsRealtime {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace juggle
