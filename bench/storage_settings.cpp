// Figures of the stored settings: cost of a read, a committed write and a durable flush, and the C++ heap
// allocations per call (SQLite's own allocations go through malloc and are not counted here).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/debug_log.h"
#include "platform/services/analytics.h"
#include "platform/storage/settings_store.h"
#include "support/alloc_counter.h"

namespace {

namespace fs = std::filesystem;

// Gives each benchmark a store of its own in a new temporary directory, so nothing written by one
// run is found by another.
struct TempStore {
  TempStore() {
    std::string pattern = (fs::temp_directory_path() / "juggle-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so pattern has to be a writable
    // string; dir takes it only on success.
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
    store = juggle::SettingsStore::Open(dir);
  }
  ~TempStore() {
    // The store is released before its directory is deleted, since members would otherwise be
    // destroyed only after this body. The error_code overload reports a failed removal without
    // throwing from the destructor.
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::unique_ptr<juggle::SettingsStore> store;
};

// The counter covers the whole process, so callers read before after their setup and just ahead of
// the loop. For example, 3000 allocations over 1000 iterations are reported as 3.
void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/op"] =
      benchmark::Counter(static_cast<double>(juggle::bench::AllocationCount() - before) /
                         static_cast<double>(state.iterations()));
}

void BM_GetInt(benchmark::State& state) {
  TempStore t;
  t.store->SetInt("currentLevel", 3);
  std::uint64_t before = juggle::bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(t.store->GetInt("currentLevel"));
  ReportAllocations(state, before);
}
BENCHMARK(BM_GetInt);

void BM_GetFloatAbsent(benchmark::State& state) {
  TempStore t;
  std::uint64_t before = juggle::bench::AllocationCount();
  // This benchmark stores nothing first, so it times a read that falls back on the default.
  for (auto _ : state) benchmark::DoNotOptimize(t.store->GetFloat("SettingsManager_MusicVolume", 1.0f));
  ReportAllocations(state, before);
}
BENCHMARK(BM_GetFloatAbsent);

void BM_SetInt(benchmark::State& state) {
  TempStore t;
  int v = 0;
  std::uint64_t before = juggle::bench::AllocationCount();
  // The value rises with each call, so no write repeats the one already stored.
  for (auto _ : state) t.store->SetInt("FISH_WALLET_CURRENT", ++v);
  ReportAllocations(state, before);
}
BENCHMARK(BM_SetInt);

void BM_SetIntThenSave(benchmark::State& state) {
  TempStore t;
  int v = 0;
  std::uint64_t before = juggle::bench::AllocationCount();
  for (auto _ : state) {
    t.store->SetInt("currentLevel", ++v);
    // Flushing inside the loop makes the gap to BM_SetInt the price of the flush.
    t.store->Save();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_SetIntThenSave);

void BM_OpenStore(benchmark::State& state) {
  TempStore t;
  // The fixture's own store is closed first, so each pass opens the directory with no other store
  // holding it. The returned temporary dies within the statement, so closing is timed too.
  t.store.reset();
  for (auto _ : state) benchmark::DoNotOptimize(juggle::SettingsStore::Open(t.dir));
}
BENCHMARK(BM_OpenStore);

void BM_AnalyticsEvent(benchmark::State& state) {
  TempStore t;
  juggle::Debug::SetEcho(false);
  juggle::Analytics::Open(t.dir);
  // Built once outside the loop, so the timing leaves out making the parameters.
  const juggle::EventParams values = {
      {"score", 12}, {"prevHighScore", 9}, {"isHighScore", true}, {"bomb", false}, {"fishCollected", 3}};
  for (auto _ : state) juggle::Analytics::CustomEvent("gameOver", values);
  juggle::Analytics::Close();
  juggle::Analytics::ClearRecorded();
  juggle::Debug::SetEcho(true);
}
BENCHMARK(BM_AnalyticsEvent);

}  // namespace

BENCHMARK_MAIN();
