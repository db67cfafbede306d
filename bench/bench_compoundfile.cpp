// The compound-file engine writing 10,000 streams into one file in one commit, and reading them
// all back, measured separately: streams of 4096 bytes (at the cut-off, so in regular sectors) and
// of 4095 bytes (in the mini stream). "stream" is the time per stream.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CompoundFile.h"

namespace {

constexpr int kStreams = 10000;
constexpr uint32_t kChild = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

std::string FilePath(int64_t size) {
  return (std::filesystem::temp_directory_path() / ("zeb-bench-compound-" + std::to_string(size) + ".cf")).string();
}

std::string Name(int i) { return "Stream" + std::to_string(i); }

void WriteFile(const std::string& path, int64_t size) {
  const std::vector<char> content(static_cast<size_t>(size), 'c');
  auto root = TCompoundStorage::CreateFile(path, STGM_CREATE | STGM_TRANSACTED | kChild);
  for (int i = 0; i < kStreams; ++i) root->CreateStream(Name(i), kChild)->Write(content.data(), content.size());
  root->Commit();
}

void Counters(benchmark::State& state) {
  state.counters["stream"] =
      benchmark::Counter(kStreams, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteStreams(benchmark::State& state) {
  const std::string path = FilePath(state.range(0));
  for (auto _ : state) WriteFile(path, state.range(0));
  Counters(state);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteStreams)->Arg(4096)->Arg(4095)->Unit(benchmark::kMillisecond);

void BM_ReadStreams(benchmark::State& state) {
  const std::string path = FilePath(state.range(0));
  WriteFile(path, state.range(0));
  std::vector<char> buffer(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto root = TCompoundStorage::OpenFile(path, STGM_SHARE_DENY_WRITE | STGM_READ);
    uint64_t total = 0;
    for (int i = 0; i < kStreams; ++i)
      total += root->OpenStream(Name(i), STGM_SHARE_EXCLUSIVE | STGM_READ)->Read(buffer.data(), buffer.size());
    if (total != static_cast<uint64_t>(kStreams) * buffer.size()) state.SkipWithError("a stream read back short");
    benchmark::DoNotOptimize(buffer.data());
  }
  Counters(state);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadStreams)->Arg(4096)->Arg(4095)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
