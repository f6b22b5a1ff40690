// A purchase is one transaction: whatever moment the game is killed at, the stored settings hold the payment,
// the bought skin and its equip together, or none of them.
//
// A writer (this test program, forked) buys skin after skin on a data folder of its own: each round resets
// the wallet to START_FISH with nothing bought (one transaction), then buys one skin through the shop's
// stored purchase. The test kills it at random moments and reads what is stored.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/fish_wallet.h"
#include "core/shoes_inventory.h"
#include "platform/engine/debug_log.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/settings_store.h"
#include "support/temp_dir.h"
#include "ui/shop_manager.h"

namespace juggle::ui_test {
namespace {

using CommEnum::ShoesType;

constexpr int START_FISH = 1000;
struct Product {
  ShoesType type;
  int price;
};
constexpr Product PRODUCTS[] = {
    {ShoesType::FISH, 100}, {ShoesType::PENGUIN, 100}, {ShoesType::SNOWBOOTS, 500}};

void ResetStore() {
  PlayerPrefs::Batch batch;
  PlayerPrefs::SetInt(FishWallet::PLAYERPREF_CURRENT, START_FISH);
  for (const Product& p : PRODUCTS) PlayerPrefs::DeleteKey(ShoesInventory::PurchasedKey(p.type));
  PlayerPrefs::SetInt(ShoesInventory::PLAYERPREF_CURRENT, CommEnum::ToInt(ShoesType::DEFAULT));
  if (!batch.Commit()) _exit(3);
  FishWallet::Unload();
  ShoesInventory::Unload();
}

int g_KillAtCommit = 0;  // the writer kills itself right after this commit of a purchase (0: never)
int g_Commits = 0;
void KillAfterCommit() {
  if (++g_Commits == g_KillAtCommit) raise(SIGKILL);
}

// The writer: buys forever, one byte on `fd` after each purchase; with killAtCommit, one purchase only, and
// it kills itself right after that commit of it.
[[noreturn]] void Writer(const std::filesystem::path& dir, int fd, int killAtCommit) {
  Debug::SetEcho(false);
  if (!PlayerPrefs::Open(dir)) _exit(2);
  FishWallet::Unload();
  ShoesInventory::Unload();
  for (unsigned round = 0;; ++round) {
    ResetStore();
    const Product& p = PRODUCTS[round % 3];
    if (killAtCommit > 0) {
      g_KillAtCommit = killAtCommit;
      SettingsStore::SetAfterCommit(KillAfterCommit);
    }
    if (!ShopManager::StorePurchase(p.type, p.price)) _exit(4);
    if (killAtCommit > 0) _exit(0);  // the purchase had fewer commits than that
    const char byte = 1;
    if (write(fd, &byte, 1) != 1) _exit(5);
  }
}

// What the store holds after the writer died.
struct Stored {
  int fish = 0;
  int bought = 0;  // how many skins are stored as bought
  int boughtPrice = 0;
  ShoesType equipped = ShoesType::DEFAULT;
  ShoesType boughtType = ShoesType::DEFAULT;
};

Stored Read(const std::filesystem::path& dir) {
  Stored s;
  EXPECT_TRUE(PlayerPrefs::Open(dir));
  s.fish = PlayerPrefs::GetInt(FishWallet::PLAYERPREF_CURRENT, 0);
  for (const Product& p : PRODUCTS)
    if (PlayerPrefs::GetInt(ShoesInventory::PurchasedKey(p.type), -1) > 0) {
      ++s.bought;
      s.boughtPrice = p.price;
      s.boughtType = p.type;
    }
  s.equipped = static_cast<ShoesType>(
      PlayerPrefs::GetInt(ShoesInventory::PLAYERPREF_CURRENT, CommEnum::ToInt(ShoesType::DEFAULT)));
  PlayerPrefs::Close();
  return s;
}

// Both halves or neither: a fresh folder, the reset state, or one skin bought, paid and worn.
bool Consistent(const Stored& s) {
  if (s.bought == 0) return (s.fish == START_FISH || s.fish == 0) && s.equipped == ShoesType::DEFAULT;
  return s.bought == 1 && s.fish == START_FISH - s.boughtPrice && s.equipped == s.boughtType;
}

std::string Describe(const Stored& s) {
  return "fish " + std::to_string(s.fish) + ", skins bought " + std::to_string(s.bought) + ", equipped " +
         CommEnum::ToString(s.equipped);
}

class ShopPurchaseKill : public ::testing::Test {
 protected:
  ~ShopPurchaseKill() override {
    PlayerPrefs::Close();
    FishWallet::Unload();
    ShoesInventory::Unload();
  }
  test::TempDir m_Dir{"juggle-purchase-kill"};
};

TEST_F(ShopPurchaseKill, AKillRightAfterEachCommitOfAPurchaseFindsAllOfItStored) {
  // A purchase made of separate commits (payment, skin, equip) would be caught after its first or second.
  for (int commit = 1; commit <= 3; ++commit) {
    SCOPED_TRACE("killed after commit " + std::to_string(commit));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) Writer(m_Dir.Path(), -1, commit);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    const Stored s = Read(m_Dir.Path());
    EXPECT_EQ(s.bought, 1) << Describe(s);  // whether killed or not, the purchase is all there
    EXPECT_TRUE(Consistent(s)) << Describe(s);
    if (commit == 1) {
      EXPECT_TRUE(killed) << "the purchase committed nothing";
    }
  }
}

TEST_F(ShopPurchaseKill, RandomKillsDuringPurchasesLoseAndDuplicateNothing) {
  constexpr int KILLS = 300;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  int lost = 0, duplicated = 0, unworn = 0, midPurchase = 0;
  for (int k = 0; k < KILLS; ++k) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Writer(m_Dir.Path(), fds[1], 0);
    }
    close(fds[1]);
    // Wait for a few purchases (0 to 5), then kill at a random moment within the next one or two.
    const int purchases = std::uniform_int_distribution<int>(0, 5)(rng);
    for (int got = 0; got < purchases;) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      char buf[64];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      got += static_cast<int>(n);
    }
    usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
    kill(pid, SIGKILL);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with status " << WEXITSTATUS(status);
    const Stored s = Read(m_Dir.Path());
    if (s.bought >= 1) ++midPurchase;
    if (!Consistent(s)) {
      // Lost: paid without the skin; duplicated: the skin without the payment; else bought but not worn.
      if (s.bought == 0 && s.fish < START_FISH && s.fish != 0)
        ++lost;
      else if (s.bought > 0 && s.fish > START_FISH - s.boughtPrice)
        ++duplicated;
      else
        ++unworn;
      ADD_FAILURE() << "kill " << k << ": " << Describe(s);
    }
  }
  std::printf(
      "purchase kills: %d, found with a skin bought %d, lost %d, duplicated %d, bought but not worn %d\n",
      KILLS, midPurchase, lost, duplicated, unworn);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(duplicated, 0);
  EXPECT_EQ(unworn, 0);
}

}  // namespace
}  // namespace juggle::ui_test
