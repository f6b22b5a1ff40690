#include "platform/storage/sqlite_memory.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/engine/memory_poison.h"

namespace juggle {
namespace {

// Every block starts with a header of 16 bytes (so the memory after it keeps malloc's alignment): its size
// class, or FALLBACK for a block that malloc gave.
constexpr std::size_t HEADER = 16;
constexpr std::uint32_t FALLBACK = 0xFFFFFFFFu;

struct Header {
  std::uint32_t sizeClass;
  std::uint32_t unused;
  union {
    std::uint64_t size;       // in use: usable bytes after the header
    unsigned char* nextFree;  // on a free list: the next free block of its class
  };
};
static_assert(sizeof(Header) <= HEADER);

// Block sizes: steps of 16 up to 128, then four steps per power of two up to MAX_BLOCK.
constexpr std::size_t CLASS_COUNT = 8 + 4 * 10;
constexpr std::array<std::size_t, CLASS_COUNT> MakeClasses() {
  std::array<std::size_t, CLASS_COUNT> sizes{};
  std::size_t i = 0;
  for (std::size_t s = 16; s <= 128; s += 16) sizes[i++] = s;
  for (std::size_t base = 128; i < CLASS_COUNT; base *= 2)
    for (std::size_t step = 1; step <= 4 && i < CLASS_COUNT; ++step) sizes[i++] = base + base / 4 * step;
  return sizes;
}
constexpr std::array<std::size_t, CLASS_COUNT> CLASS_SIZES = MakeClasses();
static_assert(CLASS_SIZES[CLASS_COUNT - 1] == SqliteMemory::MAX_BLOCK);

struct Pool {
  std::mutex mutex;
  unsigned char* begin = nullptr;
  unsigned char* next = nullptr;  // where the next new block is carved
  unsigned char* end = nullptr;
  std::array<unsigned char*, CLASS_COUNT> free{};  // the first free block (its header) of each class
  std::size_t inUse = 0;
  std::uint64_t fallbacks = 0;
  bool installed = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

// The smallest class that holds n bytes, or CLASS_COUNT when none does.
std::size_t ClassFor(std::size_t n) {
  if (n <= 128) return n == 0 ? 0 : (n - 1) / 16;
  std::size_t lo = 8, hi = CLASS_COUNT;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (CLASS_SIZES[mid] >= n)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - HEADER); }

void* FromSystem(Pool& pool, std::size_t n) {
  ++pool.fallbacks;
  auto* raw = static_cast<unsigned char*>(std::malloc(HEADER + n));
  if (raw == nullptr) return nullptr;
  *reinterpret_cast<Header*>(raw) = Header{FALLBACK, 0, {n}};
  return raw + HEADER;
}

void* Malloc(int bytes) {
  if (bytes <= 0) return nullptr;
  const auto n = static_cast<std::size_t>(bytes);
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  const std::size_t c = ClassFor(n);
  if (c == CLASS_COUNT) return FromSystem(pool, n);
  unsigned char* block = pool.free[c];
  if (block != nullptr) {
    pool.free[c] = reinterpret_cast<Header*>(block)->nextFree;
  } else if (static_cast<std::size_t>(pool.end - pool.next) >= HEADER + CLASS_SIZES[c]) {
    block = pool.next;
    pool.next += HEADER + CLASS_SIZES[c];
  } else {
    return FromSystem(pool, n);
  }
  UnpoisonMemory(block, HEADER + CLASS_SIZES[c]);
  auto* h = reinterpret_cast<Header*>(block);
  h->sizeClass = static_cast<std::uint32_t>(c);
  h->unused = 0;
  h->size = CLASS_SIZES[c];
  pool.inUse += CLASS_SIZES[c];
  return block + HEADER;
}

void Free(void* p) {
  if (p == nullptr) return;
  Header* h = HeaderOf(p);
  if (h->sizeClass == FALLBACK) {
    std::free(h);
    return;
  }
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  pool.inUse -= CLASS_SIZES[h->sizeClass];
  PoisonMemory(p, CLASS_SIZES[h->sizeClass]);
  h->nextFree = pool.free[h->sizeClass];
  pool.free[h->sizeClass] = reinterpret_cast<unsigned char*>(h);
}

int Size(void* p) { return p == nullptr ? 0 : static_cast<int>(HeaderOf(p)->size); }

void* Realloc(void* p, int bytes) {
  if (p == nullptr) return Malloc(bytes);
  if (bytes <= 0) {
    Free(p);
    return nullptr;
  }
  const int old = Size(p);
  if (bytes <= old) return p;  // the block already holds it
  void* q = Malloc(bytes);
  if (q == nullptr) return nullptr;  // SQLite keeps the old block on failure
  std::memcpy(q, p, static_cast<std::size_t>(old));
  Free(p);
  return q;
}

int Roundup(int bytes) {
  if (bytes <= 0) return bytes;
  const std::size_t c = ClassFor(static_cast<std::size_t>(bytes));
  if (c < CLASS_COUNT) return static_cast<int>(CLASS_SIZES[c]);
  return (bytes + 7) & ~7;
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

}  // namespace

bool SqliteMemory::Install() {
  Pool& pool = ThePool();
  static const bool installed = [&pool] {
    auto* arena = static_cast<unsigned char*>(std::malloc(POOL_BYTES));
    if (arena == nullptr) return false;
    static const sqlite3_mem_methods methods = {&Malloc,  &Free, &Realloc,  &Size,
                                                &Roundup, &Init, &Shutdown, nullptr};
    {
      std::lock_guard lock(pool.mutex);
      pool.begin = pool.next = arena;
      pool.end = arena + POOL_BYTES;
      PoisonMemory(arena, POOL_BYTES);
    }
    // Refused (SQLITE_MISUSE) once SQLite is initialised: it then keeps the system heap.
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK) {
      std::lock_guard lock(pool.mutex);
      pool.begin = pool.next = pool.end = nullptr;
      UnpoisonMemory(arena, POOL_BYTES);
      std::free(arena);
      return false;
    }
    pool.installed = true;
    return true;
  }();
  return installed;
}

SqliteMemoryStats SqliteMemory::Stats() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  SqliteMemoryStats s;
  s.installed = pool.installed;
  s.poolBytes = static_cast<std::size_t>(pool.end - pool.begin);
  s.carvedBytes = static_cast<std::size_t>(pool.next - pool.begin);
  s.inUseBytes = pool.inUse;
  s.fallbackCalls = pool.fallbacks;
  return s;
}

}  // namespace juggle
