// Writing and reading a layout file of 50 tools layouts, each with a form and its open-documents
// tree, a few bars and 20 panel frames whose split section trees hold panels and active pages. The
// write and the read are measured separately; "layout" is the time per tools layout.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gui/layout/TLTFile.h"
#include "platform/Screen.h"

namespace {

// Each layout below gets 20 frames, so a file holds 50 * 20 = 1000 panel frames.
constexpr int kToolsLayouts = 50;
constexpr int kFrames = 20;

// The two monitors are fixed here, so the layouts are saved and loaded against the same screen
// state whatever display the machine has. Both benchmarks must call this before they touch a
// layout file.
void InstallDisplay() {
  SetScreenStateSource([] {
    TScreenState state;
    state.Monitors = {{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true},
                      {Rect(1920, 0, 3840, 1080), Rect(1920, 0, 3840, 1040), false}};
    return state;
  });
}

// Fills this section, then splits it and fills both halves until depth reaches 0. Depth 2 gives 1
// + 2 + 4 = 7 sections with 3 panels each, 21 panels per frame and 21,000 per file. The growing
// prefix keeps view names distinct within a frame.
void FillSection(TPanelFrameSectionLayout& section, int depth, const std::string& prefix) {
  for (int p = 0; p < 3; ++p) section.AddPanelLayout(std::make_unique<TPanelLayout>())->ViewName = prefix + "P" + std::to_string(p);
  section.SetActivePageByKind("SCH", prefix + "P1");
  section.SetActivePageByKind("PCB", prefix + "P2");
  if (depth == 0) return;
  section.SplitRatio = 40;
  section.FSplitType = depth % 2 ? eSTHorizontal : eSTVertical;
  // SubNode1 and SubNode2 are dereferenced right after this, so the split has to come first.
  section.Split(true);
  FillSection(*section.SubNode1, depth - 1, prefix + "a");
  FillSection(*section.SubNode2, depth - 1, prefix + "b");
}

// Only the leaves receive documents: depth 2 ends in 4 leaves of 4 documents, 16 for each tools
// layout.
void FillDocs(TFractalOpenDocsLayout& node, int depth, const std::string& prefix) {
  if (depth == 0) {
    for (int d = 0; d < 4; ++d)
      node.AddDocument("/home/ann/boards/" + prefix + std::to_string(d) + ".SchSheet", "SheetEditor", "zoom=1");
    return;
  }
  node.Split(400, eSTHorizontal);
  FillDocs(*node.SubNode1, depth - 1, prefix + "a");
  FillDocs(*node.SubNode2, depth - 1, prefix + "b");
}

std::unique_ptr<TWorkspaceLayout> BigLayout() {
  auto layout = std::make_unique<TWorkspaceLayout>();
  for (int t = 0; t < kToolsLayouts; ++t) {
    TToolsLayout& tools = *layout->AddNewLayout(std::make_unique<TToolsLayout>());
    const std::string kind = "K" + std::to_string(t);
    tools.FormLayout.DoHandleKind(kind);
    tools.FormLayout.IsOpen = true;
    tools.FormLayout.NormalRect = Rect(40 + t, 40, 1200 + t, 900);
    FillDocs(*tools.FormLayout.TopDocumentNode, 2, kind);
    for (int b = 0; b < 4; ++b) {
      TBarLayout* bar = tools.GetOrCreateBarLayoutByName("Bar" + std::to_string(b), kind);
      // The first three bars start at 0, 260 and 520, which leaves a gap of 10 beside their width
      // of 250; the fourth stands far off at 1500.
      bar->DockOffset = b == 3 ? 1500 : b * 260;
      bar->FloatWidth = 250;
    }
    for (int f = 0; f < kFrames; ++f) {
      TPanelFrameLayout* frame = tools.AddPanelFrameLayout(std::make_unique<TPanelFrameLayout>(nullptr));
      // Frames 0, 3, 6 and so on up to 18 float, 7 of the 20, and the other 13 are docked.
      frame->State = f % 3 == 0 ? ePSFloating : ePSDocked;
      frame->DockSite = static_cast<TDockSite>(f % 4);
      frame->FloatLeft = 100 + f * 10;
      FillSection(*frame->TopSection, 2, kind + "F" + std::to_string(f));
    }
  }
  return layout;
}

// Both benchmarks use this one path, and each removes the file when it is done.
std::string FilePath() { return (std::filesystem::temp_directory_path() / "zeb-bench-layout.TLT").string(); }

void BM_WriteLayoutFile(benchmark::State& state) {
  InstallDisplay();
  const auto layout = BigLayout();
  const std::string path = FilePath();
  for (auto _ : state) {
    std::string error;
    if (!SaveWorkspaceLayoutToFile(*layout, path, true, true, &error)) state.SkipWithError(error.c_str());
  }
  // The inverted rate is elapsed time divided by iterations * 50, so an iteration of 100 ms shows
  // as 2 ms per layout.
  state.counters["layout"] = benchmark::Counter(kToolsLayouts, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteLayoutFile)->Unit(benchmark::kMillisecond);

void BM_ReadLayoutFile(benchmark::State& state) {
  InstallDisplay();
  const std::string path = FilePath();
  SaveWorkspaceLayoutToFile(*BigLayout(), path, true, true);
  for (auto _ : state) {
    // A fresh object per iteration keeps loads from piling up; its construction and destruction
    // are part of the measured time.
    TWorkspaceLayout layout;
    LoadWorkspaceLayoutFromFile(layout, path);
    if (layout.ToolsLayoutCount() != kToolsLayouts) state.SkipWithError("the file did not read back");
    benchmark::DoNotOptimize(layout);
  }
  state.counters["layout"] = benchmark::Counter(kToolsLayouts, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadLayoutFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
