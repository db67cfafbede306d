// Parameter strings: parsing, and the lookup cache against a parse per lookup.
#include <benchmark/benchmark.h>

#include <string>

#include "common/Rt_Param.h"

namespace {

std::string MakeParameters(int pairs, const std::string& prefix = "Name") {
  std::string text;
  for (int i = 0; i < pairs; ++i) {
    if (i > 0) text += '|';
    text += prefix + std::to_string(i) + "=Value number " + std::to_string(i);
  }
  return text;
}

void BM_SetState_FromString(benchmark::State& state) {
  const std::string text = MakeParameters(static_cast<int>(state.range(0)));
  TParameterList list;
  for (auto _ : state) {
    list.SetState_FromString(text);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetState_FromString)->Arg(5)->Arg(50)->Arg(500);

// A handler reading several values of one command: the text is parsed once.
void BM_GetParameterValue_CacheHit(benchmark::State& state) {
  const std::string text = MakeParameters(10);
  std::string value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetParameterValue(text.c_str(), "Name7", value));
  }
}
BENCHMARK(BM_GetParameterValue_CacheHit);

// Two texts in turn: every lookup parses its text.
void BM_GetParameterValue_Alternating(benchmark::State& state) {
  const std::string texts[2] = {MakeParameters(10, "Name"), MakeParameters(10, "Other")};
  std::string value;
  size_t turn = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetParameterValue(texts[turn].c_str(), "Name7", value));
    turn ^= 1;
  }
}
BENCHMARK(BM_GetParameterValue_Alternating);

}  // namespace

BENCHMARK_MAIN();
