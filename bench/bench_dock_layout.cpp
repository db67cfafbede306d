// Recalculating a top dock that holds 40 bars whose windows answer the lengths of 30 buttons each:
// rows, squeezing and placement; and again after one bar moved to another row.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"

namespace {

constexpr int kBars = 40;
constexpr int kButtons = 30;

class TButtonsBarControl : public xpbars::TdxBarControl {
 public:
  using TdxBarControl::TdxBarControl;
  // The minimum is one button and the full length thirty, so a bar may shrink to a thirtieth of
  // its full length. That gap is what gives the layout something to squeeze when four bars ask for
  // the same row.
  int MinLength(::TxpBarDockingStyle) override { return BarManager()->ButtonWidth(); }
  int FullLength(::TxpBarDockingStyle) override { return kButtons * BarManager()->ButtonWidth(); }
  int AcrossForLength(::TxpBarDockingStyle, int) override { return BarManager()->ButtonHeight(); }
};

class TButtonsBar : public xpbars::TxpBar {
 public:
  xpbars::TCustomdxBarControl* CreateBarControl() override { return new TButtonsBarControl(GetBarManager(), ItemLinks()); }
};

struct TDockFixture {
  TDockFixture() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The platform plug-in is chosen while the application initializes, so the environment
    // variable has to be set before this call. The 0 passed to setenv leaves a value the caller
    // has already exported in force.
    gui::Application->Initialize();
    Form = new gui::TForm(nullptr);
    Form->SetBounds(0, 0, 1600, 900);
    Form->HandleNeeded();
    Manager = new xpbars::TxpBarManager(Form);
    for (int i = 0; i < kBars; ++i) {
      auto* bar = new TButtonsBar();
      bar->SetCollection(Manager->Bars());
      bar->SetDockingStyle(dsTop);
      // Four bars ask for each row, 300 apart, and rows are 26 apart: bar 5 asks for left 300 and
      // top 26, bar 39 for left 900 and top 234.
      bar->SetDockedLeft((i % 4) * 300);
      bar->SetDockedTop((i / 4) * 26);
      bar->SetVisible(true);
      Bars.push_back(bar);
    }
    Dock = Manager->Bars()->GetDockControl(dsTop);
  }
  ~TDockFixture() {
    xpbars::ResetBarsModuleForTests();
    delete Form;
  }
  gui::TForm* Form;
  xpbars::TxpBarManager* Manager;
  xpbars::TdxDockControl* Dock;
  std::vector<xpbars::TxpBar*> Bars;
};

TDockFixture& Fixture() {
  // Built on the first call and shared by both benchmarks, so the second one starts from the
  // layout the first left behind.
  static TDockFixture fixture;
  return fixture;
}

void BM_RecalculateTopDock(benchmark::State& state) {
  TDockFixture& f = Fixture();
  for (auto _ : state) {
    f.Dock->Recalculate();
    benchmark::DoNotOptimize(f.Dock->Height());
  }
  state.counters["rows"] = f.Dock->GetRowCount();
}
BENCHMARK(BM_RecalculateTopDock);

void BM_MoveOneBarToAnotherRow(benchmark::State& state) {
  TDockFixture& f = Fixture();
  xpbars::TCustomdxBarControl* moving = f.Bars[5]->GetControl();
  bool down = true;
  for (auto _ : state) {
    // The target alternates between y = 26 * 7 + 2 = 184 and y = 2, so successive iterations ask
    // for different rows instead of repeating a move already made.
    const gui::TPoint target = f.Dock->ClientToScreen({100, down ? 26 * 7 + 2 : 2});
    f.Dock->MoveBarControl(moving, target);
    down = !down;
    benchmark::DoNotOptimize(f.Dock->GetRowCount());
  }
}
BENCHMARK(BM_MoveOneBarToAnotherRow);

}  // namespace

BENCHMARK_MAIN();
