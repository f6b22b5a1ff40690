#include "platform/engine/routine.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/time.h"

namespace juggle {
namespace {

// Coroutine frames are recycled by size class (64-byte steps up to 4 KiB).
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 64;

struct FramePool {
  std::vector<void*> free[kClasses];
  std::size_t made[kClasses] = {};  // frames of each class taken from the heap
  ~FramePool() {
    for (auto& list : free)
      for (void* p : list) std::free(p);
  }
};

FramePool& Pool() {
  static FramePool pool;
  return pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kClassSize - 1) / kClassSize; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    auto& list = Pool().free[c];
    if (!list.empty()) {
      void* p = list.back();
      list.pop_back();
      return p;
    }
    // The free list gets room for every frame of its class as the frame is made, so that giving frames back
    // never allocates.
    if (list.capacity() < ++Pool().made[c]) list.reserve(Pool().made[c] * 2);
    if (void* p = std::malloc(c * kClassSize)) return p;
    --Pool().made[c];
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    auto& list = Pool().free[c];
    list.push_back(p);
    return;
  }
  std::free(p);
}

std::size_t Routine::PooledFrames() {
  std::size_t n = 0;
  for (auto& list : Pool().free) n += list.size();
  return n;
}

void Routine::promise_type::unhandled_exception() noexcept {
  Debug::LogError("A routine raised an exception and was ended");
  done = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  h.promise().done = true;
  if (Handle parent = h.promise().parent) return parent;  // the waiting routine goes on at once
  return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (m_Handle) DestroyChain(m_Handle);
    m_Handle = o.m_Handle;
    o.m_Handle = {};
  }
  return *this;
}

Routine::~Routine() {
  if (m_Handle) DestroyChain(m_Handle);
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  child.promise().parent = parent;
  parent.promise().child = child;
  parent.promise().wait = Wait::Child;
  return child;  // start the child now
}

void Routine::ChildAwaiter::await_resume() noexcept {
  if (!child) return;
  if (Handle parent = child.promise().parent) {
    parent.promise().child = {};
    parent.promise().wait = Wait::None;
  }
  child.destroy();
  child = {};
}

Routine::Handle Routine::Innermost(Handle h) {
  while (h && h.promise().child) h = h.promise().child;
  return h;
}

bool Routine::Ready(Handle h, double scaledTime, double unscaledTime, std::uint64_t frame) {
  Handle in = Innermost(h);
  if (!in || in.done()) return true;
  const promise_type& p = in.promise();
  if (frame <= p.frame && p.wait != Wait::None) return false;  // never twice in the frame it suspended
  switch (p.wait) {
    case Wait::None:
    case Wait::Frame:
      return true;
    case Wait::ScaledSeconds:
      return scaledTime + 1e-6 >=
             p.until;  // float seconds vs double time: a tolerance keeps 0.1 s at 6 frames
    case Wait::UnscaledSeconds:
      return unscaledTime + 1e-6 >= p.until;
    case Wait::Child:
      return false;
  }
  return true;
}

bool Routine::Step(Handle h) {
  Handle in = Innermost(h);
  if (in && !in.done()) {
    in.promise().wait = Wait::None;
    in.resume();
  }
  return !h || h.done();
}

void Routine::DestroyChain(Handle h) {
  // Children first: each child is owned by the routine waiting for it.
  Handle in = h;
  while (in) {
    Handle child = in.promise().child;
    in.promise().child = {};
    in.destroy();
    in = child;
  }
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Routine::Wait::ScaledSeconds;
  p.until = Time::time() + seconds;
  p.frame = Time::frameCount();
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Routine::Wait::UnscaledSeconds;
  p.until = Time::unscaledTime() + seconds;
  p.frame = Time::frameCount();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Routine::Wait::Frame;
  p.frame = Time::frameCount();
}

}  // namespace juggle
