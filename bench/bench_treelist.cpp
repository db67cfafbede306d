// The host's tree list at size: 100,000 rows of 5 columns built inside one update lock, sorted by
// one column, scrolled by a page, and every cell selected and copied to the clipboard as text (the
// picture is left out at that size).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui/Clipbrd.h"
#include "platform/gui/Forms.h"
#include "xp/controls/XPTreeList.h"

namespace {

constexpr int kTreeRows = 100000;
constexpr int kTreeColumns = 5;

struct TTreeBenchFixture {
  TTreeBenchFixture() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::Application->Initialize();
    Form = std::make_unique<gui::TForm>(nullptr);
    Form->SetBounds(0, 0, 800, 600);
    Tree = new TXPTreeList(Form.get());
    Tree->SetParent(Form.get());
    Tree->SetBounds(0, 0, 780, 580);
    for (int c = 0; c < kTreeColumns; ++c) Tree->CreateColumn()->Caption = "Column " + std::to_string(c);
    Form->HandleNeeded();
  }
  void Build() {
    Tree->ClearNodes();
    Tree->BeginUpdate();
    for (int i = 0; i < kTreeRows; ++i) {
      gui::TdxTreeListNode* n = Tree->Add();
      // Scrambled numbers, so that the sort has work to do.
      const int key = static_cast<int>((static_cast<long long>(i) * 7919) % kTreeRows);
      for (int c = 0; c < kTreeColumns; ++c) n->SetStrings(c, "Item" + std::to_string(key) + "." + std::to_string(c));
    }
    Tree->EndUpdate();
  }
  std::unique_ptr<gui::TForm> Form;
  TXPTreeList* Tree;
};

// Kept to the end of the process: the windowing layer's own state goes before static objects do.
TTreeBenchFixture& Fixture() {
  static auto* fixture = new TTreeBenchFixture;
  return *fixture;
}

void BM_TreeList_Build(benchmark::State& state) {
  for (auto _ : state) Fixture().Build();
  state.SetItemsProcessed(state.iterations() * kTreeRows);
}
BENCHMARK(BM_TreeList_Build)->Unit(benchmark::kMillisecond);

void BM_TreeList_SortOneColumn(benchmark::State& state) {
  TTreeBenchFixture& f = Fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.Build();
    f.Tree->Columns(1)->SortOrder = gui::TdxSortOrder::soAscending;
    state.ResumeTiming();
    f.Tree->Sort();
    state.PauseTiming();
    f.Tree->Columns(1)->SortOrder = gui::TdxSortOrder::soNone;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeList_SortOneColumn)->Unit(benchmark::kMillisecond);

void BM_TreeList_ScrollOnePage(benchmark::State& state) {
  TTreeBenchFixture& f = Fixture();
  f.Build();
  for (auto _ : state) {
    f.Tree->Perform(gui::WM_VSCROLL, gui::SB_PAGEDOWN, 0);
    if (f.Tree->TopIndex() > kTreeRows - 100) f.Tree->SetTopIndex(0);
    f.Tree->Repaint();
  }
}
BENCHMARK(BM_TreeList_ScrollOnePage)->Unit(benchmark::kMicrosecond);

void BM_TreeList_SelectAllAndCopy(benchmark::State& state) {
  TTreeBenchFixture& f = Fixture();
  f.Build();
  for (auto _ : state) {
    f.Tree->SelectAll();
    benchmark::DoNotOptimize(f.Tree->CopyToClipboard());
  }
}
BENCHMARK(BM_TreeList_SelectAllAndCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
