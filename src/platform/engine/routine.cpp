#include "platform/engine/routine.h"

#include <cstdlib>
#include <new>

#include "platform/engine/debug_log.h"
#include "platform/engine/memory_poison.h"
#include "platform/engine/time.h"

namespace juggle {
namespace {

// Coroutine frames are recycled by size class (64-byte steps up to 4 KiB). They are carved from chunks of
// 256 KiB, the first taken at the first routine, so that a level whose routines reach a new number of frames
// of some size alive at once still reaches no heap: a pooled object started for the first time mid-round
// takes its frames from the chunk. A freed frame goes on its class's free list, linked through the frame
// itself, so giving frames back never allocates either. Frames of 4 KiB or more come from the heap.
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
constexpr std::size_t kMostChunks = 64;

struct FreeFrame {
  FreeFrame* next;
};

// Plain data with no destructor: routines destroyed during the program's exit still find their pool. The
// chunks stay reachable from here until the process ends.
struct FramePool {
  FreeFrame* free[kClasses];
  std::size_t freeCount[kClasses];
  char* chunks[kMostChunks];
  std::size_t chunkCount;
  char* carve;       // next uncarved byte of the newest chunk
  std::size_t left;  // bytes left in it
};
constinit FramePool g_Pool{};

std::size_t ClassOf(std::size_t size) { return (size + kClassSize - 1) / kClassSize; }

void* Carve(std::size_t bytes) {
  if (g_Pool.left < bytes) {
    if (g_Pool.chunkCount == kMostChunks) return std::malloc(bytes);
    auto* chunk = static_cast<char*>(std::malloc(kChunkBytes));
    if (!chunk) return nullptr;
    PoisonMemory(chunk, kChunkBytes);
    g_Pool.chunks[g_Pool.chunkCount++] = chunk;
    g_Pool.carve = chunk;
    g_Pool.left = kChunkBytes;
  }
  void* p = g_Pool.carve;
  g_Pool.carve += bytes;
  g_Pool.left -= bytes;
  UnpoisonMemory(p, bytes);
  return p;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    if (FreeFrame* f = g_Pool.free[c]) {
      UnpoisonMemory(f, c * kClassSize);
      g_Pool.free[c] = f->next;
      --g_Pool.freeCount[c];
      return f;
    }
    if (void* p = Carve(c * kClassSize)) return p;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    // A frame from the heap (once all chunks are taken) is kept as well: classes are whole 64-byte steps.
    auto* f = static_cast<FreeFrame*>(p);
    f->next = g_Pool.free[c];
    g_Pool.free[c] = f;
    ++g_Pool.freeCount[c];
    PoisonMemory(p, c * kClassSize);
    return;
  }
  std::free(p);
}

std::size_t Routine::PooledFrames() {
  std::size_t n = 0;
  for (std::size_t count : g_Pool.freeCount) n += count;
  return n;
}

std::size_t Routine::FramePoolChunks() { return g_Pool.chunkCount; }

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
