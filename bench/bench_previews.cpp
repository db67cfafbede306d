// Preview images: the bilinear filter shrinking a 1000 x 1000 picture to 500 x 500, and saving and
// loading a preview file with images of the three sizes (500 x 500, 250 x 250, 150 x 150).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "common/RT_BitmapDIBits.h"
#include "common/RT_PreviewImage.h"

namespace {

// Alternates 8 x 8 blocks of one flat colour with blocks whose value climbs by 131 per column and
// 7 per row: (8, 0) gives 0x336699, (9, 9) gives 1242.
TBitmapDIBits Pattern(int width, int height) {
  TBitmapDIBits bits(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bits.Set_ARGBItem(x, y, static_cast<uint32_t>((x / 8 + y / 8) % 2 ? 0x336699 : x * 131 + y * 7));
  return bits;
}

void BM_ShrinkFilter(benchmark::State& state) {
  const TBitmapDIBits source = Pattern(1000, 1000);
  // Both bitmaps are made before the loop, so the time is that of Interpolate alone, writing into
  // the same target each pass.
  TBitmapDIBits target(500, 500);
  TBilinearFilter filter;
  for (auto _ : state) {
    filter.Interpolate(source, target);
    benchmark::DoNotOptimize(target.Pixels());
  }
}
BENCHMARK(BM_ShrinkFilter)->Unit(benchmark::kMillisecond);

std::string PreviewPath() {
  return (std::filesystem::temp_directory_path() / "zeb_bench_previews" / "Board.preview").string();
}

// One static object serves both file benchmarks. Each call builds the three patterns again, so
// call it outside the timed loop.
TPreviewImage& FilledPreview() {
  static TPreviewImage preview;
  preview.SetLargeImageDIBits(Pattern(500, 500));
  preview.SetMediumImageDIBits(Pattern(250, 250));
  preview.SetSmallImageDIBits(Pattern(150, 150));
  return preview;
}

void BM_SavePreviewFile(benchmark::State& state) {
  TPreviewImage& preview = FilledPreview();
  for (auto _ : state)
    if (!preview.SaveToFile(PreviewPath())) state.SkipWithError("the save failed");
}
BENCHMARK(BM_SavePreviewFile)->Unit(benchmark::kMillisecond);

void BM_LoadPreviewFile(benchmark::State& state) {
  // Saves its own file first, so this case also works when run alone; after a failed save the loop
  // runs no iterations.
  if (!FilledPreview().SaveToFile(PreviewPath())) state.SkipWithError("the save failed");
  TPreviewImage loaded;
  for (auto _ : state)
    if (!loaded.LoadFromFile(PreviewPath())) state.SkipWithError("the load failed");
}
BENCHMARK(BM_LoadPreviewFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
