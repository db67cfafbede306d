// The bar tests' ground: a form with its manager (the module reset after each test), bars whose
// windows answer fixed lengths, and a registered item control that counts what it hears.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"
#include "platform/gui/testing/GuiTesting.h"

namespace bartest {

// A bar window whose lengths are fixed: `Min` and `Full` along (frame excluded), `Across` across.
class TFixedBarControl : public xpbars::TdxBarControl {
 public:
  TFixedBarControl(xpbars::TxpBarManager* m, xpbars::TdxBarItemLinks* links, int minLen, int fullLen, int across)
      : TdxBarControl(m, links), Min(minLen), Full(fullLen), Across(across) {}
  int MinLength(::TxpBarDockingStyle) override { return Min; }
  int FullLength(::TxpBarDockingStyle) override { return Full; }
  int AcrossForLength(::TxpBarDockingStyle, int) override { return Across; }
  int Min, Full, Across;
};

// A bar that makes fixed windows.
class TFixedBar : public xpbars::TxpBar {
 public:
  TFixedBar(int minLen, int fullLen, int across) : Min(minLen), Full(fullLen), Across(across) {}
  xpbars::TCustomdxBarControl* CreateBarControl() override {
    return new TFixedBarControl(GetBarManager(), ItemLinks(), Min, Full, Across);
  }
  int Min, Full, Across;
};

// An item control that records the notifications it gets.
class TProbeControl : public xpbars::TdxBarItemControl {
 public:
  using TdxBarItemControl::TdxBarItemControl;
  void Refresh() override { ++Refreshes; }
  void CaptionChanged() override { ++Captions; }
  int Refreshes = 0, Captions = 0;
};
inline const xpbars::TdxBarItemControlClassInfo ProbeControlClass{
    "TProbeControl", [](xpbars::TdxBarItemLink* link) -> xpbars::TdxBarItemControl* { return new TProbeControl(link); }};

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = new gui::TForm(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Form->HandleNeeded();
    Manager = new xpbars::TxpBarManager(Form);
  }
  void TearDown() override {
    xpbars::ResetBarsModuleForTests();
    delete Form;
  }
  // A bar of fixed lengths on the collection.
  TFixedBar* AddFixedBar(int minLen, int fullLen, int across) {
    auto* bar = new TFixedBar(minLen, fullLen, across);
    bar->SetCollection(Manager->Bars());
    return bar;
  }
  // Shows the bar docked on the side at a point of the dock's client area.
  void Dock(xpbars::TxpBar* bar, ::TxpBarDockingStyle side, gui::TPoint at) {
    bar->SetDockingStyle(side);
    bar->SetDockedLeft(at.X);
    bar->SetDockedTop(at.Y);
    bar->SetVisible(true);
  }
  xpbars::TdxDockControl* DockOf(::TxpBarDockingStyle side) { return Manager->Bars()->GetDockControl(side); }
  gui::TForm* Form = nullptr;
  xpbars::TxpBarManager* Manager = nullptr;
};

}  // namespace bartest
