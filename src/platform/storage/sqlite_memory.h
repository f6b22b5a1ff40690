#pragma once
// SQLite's memory, taken from a pool of our own so that stored-settings writes during play (round ends,
// level ends) make no heap call: one block of POOL_BYTES is reserved when the first database is opened,
// carved into blocks of a few dozen sizes as SQLite asks for them, and freed blocks are kept for the next
// request of their size. Requests larger than the largest block, and any request once the pool is used up,
// go to the system heap (malloc) and are counted; SettingsStore says so in the log, once.
#include <cstddef>
#include <cstdint>

namespace juggle {

struct SqliteMemoryStats {
  bool installed = false;           // SQLite takes its memory from the pool
  std::size_t poolBytes = 0;        // the pool's size
  std::size_t carvedBytes = 0;      // how much of it has been handed out at least once
  std::size_t inUseBytes = 0;       // what SQLite holds from the pool now
  std::uint64_t fallbackCalls = 0;  // requests served by malloc instead
};

class SqliteMemory {
 public:
  static constexpr std::size_t POOL_BYTES = std::size_t{8} << 20;
  // The largest block the pool hands out. SQLite's largest requests in a normal game are the checkpoint's
  // working memory (about 85 KiB); pages, parser and statement buffers are a few KiB.
  static constexpr std::size_t MAX_BLOCK = std::size_t{128} << 10;

  // Hands SQLite the pool's allocator. Must run before anything else initialises SQLite in this process;
  // afterwards (or a second time) it changes nothing. True when the pool is in use.
  static bool Install();
  static SqliteMemoryStats Stats();
};

}  // namespace juggle
