// The foundation's per-frame paths: reading one detection result text into a reused record (the detection
// pool does this once per camera frame), against a document parse of the same text; and lending and taking
// back pooled objects. Counters: allocations per call (goal for the pool: 0).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/comm_func.h"
#include "foundation/object_pool.h"
#include "platform/engine/engine.h"
#include "support/alloc_counter.h"
#include "vision/native_detect_data.h"

namespace {

using namespace juggle;

// Two boxes, about 200 bytes: a typical result.
const std::string kResult =
    R"({"Recog":[{"Category":"foot","ModelName":"shoe","x":20.5,"y":100.25,"w":50,"h":80,"score":0.91},)"
    R"({"Category":"foot","ModelName":"shoe","x":120,"y":110.75,"w":48.5,"h":82,"score":0.87}]})";

void BM_JsonPopulateResult(benchmark::State& state) {
  NativeDetectData result;
  CommFunc::JsonPopulate(kResult, result);  // lists and texts grow to size once
  std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    result.Recog.clear();  // the pool empties its list before each parse
    CommFunc::JsonPopulate(kResult, result);
    benchmark::DoNotOptimize(result);
  }
  state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JsonPopulateResult);

void BM_JsonDocumentParseResult(benchmark::State& state) {
  std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    nlohmann::json doc = nlohmann::json::parse(kResult, nullptr, false);
    benchmark::DoNotOptimize(doc);
  }
  state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JsonDocumentParseResult);

class Item : public Behaviour {};
class ItemPool : public ObjectPool<ItemPool, Item> {};

void BM_PoolLendAndReturn(benchmark::State& state) {
  Engine engine;
  engine.HoldHooks();
  auto& pool = CreateGameObject("ItemPool").AddComponent<ItemPool>();
  pool._MaxCount = 20;
  pool._Prefab = [](Scene&, Transform* parent) -> GameObject& {
    GameObject& go = CreateGameObject("Item", parent);
    go.AddComponent<Item>();
    return go;
  };
  engine.ReleaseHooks();
  std::vector<Item*> out;
  out.reserve(20);
  std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < 5; ++i) out.push_back(ItemPool::ProvideSingle());
    for (Item* item : out) ItemPool::ReturnSingle(item);
    out.clear();
    ItemPool::ProvideAll(out);
    ItemPool::ReturnAll();
    out.clear();
  }
  state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolLendAndReturn);

}  // namespace

BENCHMARK_MAIN();
