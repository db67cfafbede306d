// The bar model's demonstration: a form with bars on all four docks (plain bar windows of fixed
// lengths, three rows on the top dock, two bars squeezed into one of them) and a floating bar with
// its shadow. It prints the colours of fixed points of the screen as the layer composed them
// ("check <name> <x> <y> <RRGGBB>"), then "ready", and runs until it is ended. With --once it exits
// after the checks.
#include <cstdio>
#include <cstring>
#include <string>

#include "bars/BarHideFloating.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"
#include "platform/gui/ExtCtrls.h"

using namespace gui;
using namespace xpbars;

namespace {

class TDemoBarControl : public TdxBarControl {
 public:
  TDemoBarControl(TxpBarManager* m, TdxBarItemLinks* links, int full) : TdxBarControl(m, links), FFull(full) {}
  int MinLength(::TxpBarDockingStyle) override { return 40; }
  int FullLength(::TxpBarDockingStyle) override { return FFull; }
  int AcrossForLength(::TxpBarDockingStyle, int) override { return 22; }

 private:
  int FFull;
};

class TDemoBar : public TxpBar {
 public:
  explicit TDemoBar(int full) : FFull(full) {}
  TCustomdxBarControl* CreateBarControl() override { return new TDemoBarControl(GetBarManager(), ItemLinks(), FFull); }

 private:
  int FFull;
};

TxpBar* AddBar(TxpBarManager* manager, const char* caption, int full, TxpBarDockingStyle side, TPoint at) {
  auto* bar = new TDemoBar(full);
  bar->SetCollection(manager->Bars());
  bar->SetCaption(caption);
  if (side == dsNone) {
    bar->SetFloatLeft(at.X);
    bar->SetFloatTop(at.Y);
  } else {
    bar->SetDockingStyle(side);
    bar->SetDockedLeft(at.X);
    bar->SetDockedTop(at.Y);
  }
  bar->SetVisible(true);
  return bar;
}

void Check(HDC screen, const std::string& name, TPoint at) {
  const COLORREF c = GetPixel(screen, at.X, at.Y);
  std::printf("check %s %d %d %02X%02X%02X\n", name.c_str(), at.X, at.Y, GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

int main(int argc, char** argv) {
  bool once = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--once") == 0) once = true;
  Application->Initialize();
  // As the system preferences set it by default: floating bars stay while the program is inactive.
  SetBarsHideFloatingPanels(false);

  TForm form(nullptr);
  form.SetCaption("Bars");
  form.SetBounds(100, 60, 640, 420);
  form.SetColor(0xE0E0E0);
  Application->CreateForm(&form);
  form.HandleNeeded();
  auto* manager = new TxpBarManager(&form);

  TxpBar* menu = AddBar(manager, "Menu", 600, dsTop, {0, 0});
  menu->SetIsMainMenu(true);
  menu->SetWholeRow(true);
  TxpBar* standard = AddBar(manager, "Standard", 300, dsTop, {0, 30});
  AddBar(manager, "Formatting", 260, dsTop, {310, 30});
  AddBar(manager, "Drawing", 400, dsTop, {0, 60});
  AddBar(manager, "Wide", 400, dsTop, {200, 60});  // squeezed beside Drawing
  TxpBar* left = AddBar(manager, "Tools", 200, dsLeft, {0, 0});
  TxpBar* right = AddBar(manager, "Panels", 160, dsRight, {0, 20});
  TxpBar* bottom = AddBar(manager, "Status", 300, dsBottom, {20, 0});
  form.Show();
  Application->ProcessMessages();
  // Made after the form is up, so that its window starts above the form's.
  TxpBar* floating = AddBar(manager, "Floating", 180, dsNone, {420, 300});
  Application->ProcessMessages();
  if (floating->GetControl()) floating->GetControl()->UpdateShadow();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  Check(screen, "main-menu-bar", menu->GetControl()->ClientToScreen({200, 10}));
  Check(screen, "top-dock-second-row", standard->GetControl()->ClientToScreen({100, 10}));
  Check(screen, "left-dock-bar", left->GetControl()->ClientToScreen({10, 100}));
  Check(screen, "right-dock-bar", right->GetControl()->ClientToScreen({10, 80}));
  Check(screen, "bottom-dock-bar", bottom->GetControl()->ClientToScreen({150, 10}));
  Check(screen, "floating-bar", floating->GetControl()->ClientToScreen({90, 20}));
  ReleaseDC(nullptr, screen);
  std::fflush(stdout);
  if (once) {
    ResetBarsModuleForTests();
    return 0;
  }

  TTimer ready(nullptr);
  ready.SetInterval(700);
  ready.SetOnTimer([&ready](::TObject*) {
    ready.SetEnabled(false);
    std::printf("ready\n");
    std::fflush(stdout);
  });
  Application->Run();
  ResetBarsModuleForTests();
  return 0;
}
