// The 1024-bucket map behind the command resources: building it, then case-insensitive lookups.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/RT_StrUtils.h"
#include "base/RT_Text.h"

namespace {

constexpr int kKeys = 10000;

std::vector<std::string> Keys(const std::string& prefix) {
  std::vector<std::string> keys;
  keys.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i) keys.push_back(prefix + std::to_string(i) + "_Command");
  return keys;
}

// Sixteen static objects serve as values for all the keys, so index 17 gives the same object as
// index 1. Being static, they outlive every map that points to them.
TObject* ObjectFor(size_t i) {
  static TObject objects[16];
  return &objects[i % 16];
}

void Fill(THashStringList& map, const std::vector<std::string>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) map.AddValue(keys[i], ObjectFor(i));
}

void BM_HashStringList_Build(benchmark::State& state) {
  const std::vector<std::string> keys = Keys("Resource");
  for (auto _ : state) {
    // The map is made inside the loop, so its construction and destruction are timed along with
    // the insertions, while the keys are prepared beforehand.
    THashStringList map(false);
    Fill(map, keys);
    benchmark::DoNotOptimize(map.Count());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_HashStringList_Build);

// Looks the keys up in turn in a map of the standard keys.
void LookUp(benchmark::State& state, const std::vector<std::string>& lookups) {
  THashStringList map(false);
  Fill(map, Keys("Resource"));
  size_t i = 0;
  TObject* value = nullptr;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.GetValue(lookups[i], value));
    // Wraps from the last key to the first, so any number of iterations is served. The list must
    // not be empty, since its size is the divisor.
    i = (i + 1) % lookups.size();
  }
}

void BM_HashStringList_Hit(benchmark::State& state) {
  std::vector<std::string> lookups = Keys("Resource");
  for (std::string& key : lookups) key = AsciiUpperCase(key);  // found through the case rule
  LookUp(state, lookups);
}
BENCHMARK(BM_HashStringList_Hit);

// No stored key begins with "Absent" in any case, so each search fails.
void BM_HashStringList_Miss(benchmark::State& state) { LookUp(state, Keys("Absent")); }
BENCHMARK(BM_HashStringList_Miss);

}  // namespace

BENCHMARK_MAIN();
