#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/debug_log.h"
#include "platform/storage/settings_store.h"
#include "platform/storage/sqlite_memory.h"
#include "support/temp_dir.h"

namespace juggle {
namespace {

// One round end of the arcade: a batch of writes, its commit and the flush.
void RoundEnd(SettingsStore& store, int round) {
  ASSERT_TRUE(store.Begin());
  ASSERT_TRUE(store.SetInt("FISH_WALLET_CURRENT", 100 + round));
  ASSERT_TRUE(store.SetInt("highScore", 1000 * round));
  ASSERT_TRUE(store.SetInt("ItemTutorialType_BALL_Complete", 1));
  ASSERT_TRUE(store.Commit());
  ASSERT_TRUE(store.Save());
}

TEST(StorageSqliteMemoryTest, RoundEndWritesReuseThePoolAndOversizedBlocksFallBackToMalloc) {
  // Under ctest each test runs in a process of its own, so the pool goes in before SQLite starts; run with
  // the other tests of this program in one process, an earlier test may have started SQLite first.
  if (!SqliteMemory::Install()) GTEST_SKIP() << "SQLite was started before this test; run it on its own";
  test::TempDir dir{"juggle-sqlite-memory"};
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(dir.Path());
  ASSERT_NE(store, nullptr);
  SqliteMemoryStats s = SqliteMemory::Stats();
  EXPECT_TRUE(s.installed);
  EXPECT_EQ(s.poolBytes, SqliteMemory::POOL_BYTES);
  EXPECT_GT(s.inUseBytes, 0u);

  // After a few rounds every block a round needs has been carved once; later rounds only reuse them.
  for (int round = 0; round < 5; ++round) RoundEnd(*store, round);
  const std::size_t carved = SqliteMemory::Stats().carvedBytes;
  for (int round = 5; round < 200; ++round) RoundEnd(*store, round);
  s = SqliteMemory::Stats();
  EXPECT_EQ(s.carvedBytes, carved);
  EXPECT_EQ(s.fallbackCalls, 0u);
  EXPECT_EQ(store->GetInt("highScore"), 199000);

  // A value larger than the largest block goes through malloc, reads back whole and is said once in the log.
  std::string big(300000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  LogCapture cap;
  ASSERT_TRUE(store->SetString("big", big));
  EXPECT_EQ(store->GetString("big"), big);
  EXPECT_GT(SqliteMemory::Stats().fallbackCalls, 0u);
  ASSERT_TRUE(store->Save());
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(cap.Count(LogLevel::Warning, "SQLite needed more memory than its pool"), 1);

  // Closing the store gives its memory back to the pool; reopening finds the values.
  store.reset();
  EXPECT_LT(SqliteMemory::Stats().inUseBytes, s.inUseBytes);
  store = SettingsStore::Open(dir.Path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetString("big"), big);
  EXPECT_EQ(store->GetInt("FISH_WALLET_CURRENT"), 299);
}

}  // namespace
}  // namespace juggle
