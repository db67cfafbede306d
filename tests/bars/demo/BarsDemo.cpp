// The bar windows' demonstration: a form with a main menu bar of several titles, a docked toolbar
// on the top and one on the bottom (buttons with glyphs, a drop-down part, an edit and a combo), a
// floating toolbar with its shadow, and the first title's menu open with a second-level menu open
// from it. With --scene customize the manager customises instead, with the customising popup
// open over the bottom toolbar's Save button (its frame showing); with --scene hint the toolbars
// popup is open over the top dock and a bar hint stands under the Find button. It prints
// the colours of fixed points of the screen as the layer composed them ("check <name> <x> <y>
// <RRGGBB>"), then "ready", and runs until it is ended. With --once it exits after the checks.
#include <cstdio>
#include <cstring>
#include <string>

#include "preferences/BarHideFloating.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarHint.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopups.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBarWindowItems.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"
#include "bars/manager/XPItemControls.h"
#include "platform/gui/ExtCtrls.h"

using namespace gui;
using namespace xpbars;

namespace {

// Sixteen-pixel pictures drawn here: a page, a folder, a disk, scissors-like crossed lines, a
// magnifier, a bar chart; magenta is transparent.
void DrawGlyph(TCanvas& c, int kind) {
  c.Brush().SetColor(0xFF00FF);
  c.FillRect(::Rect(0, 0, 16, 16));
  c.Pen().SetColor(0x202020);
  switch (kind) {
    case 0:
      c.Brush().SetColor(0xFFFFFF);
      c.Rectangle(3, 1, 13, 15);
      c.MoveTo(5, 5);
      c.LineTo(11, 5);
      c.MoveTo(5, 8);
      c.LineTo(11, 8);
      break;
    case 1:
      c.Brush().SetColor(0x30C0F0);
      c.Rectangle(1, 4, 15, 14);
      c.Rectangle(1, 2, 7, 5);
      break;
    case 2:
      c.Brush().SetColor(0xA05020);
      c.Rectangle(1, 1, 15, 15);
      c.Brush().SetColor(0xFFFFFF);
      c.Rectangle(4, 2, 12, 7);
      break;
    case 3:
      c.Pen().SetColor(0x2020C0);
      c.MoveTo(2, 2);
      c.LineTo(14, 14);
      c.MoveTo(14, 2);
      c.LineTo(2, 14);
      break;
    case 4:
      c.Brush().SetColor(0xF0E0C0);
      c.Ellipse(1, 1, 11, 11);
      c.Pen().SetColor(0x404040);
      c.MoveTo(9, 9);
      c.LineTo(15, 15);
      break;
    default:
      c.Brush().SetColor(0x40A040);
      c.Rectangle(2, 8, 5, 15);
      c.Rectangle(6, 4, 9, 15);
      c.Rectangle(10, 1, 13, 15);
      break;
  }
}

TxpBar* AddBar(TxpBarManager* manager, const char* caption, TxpBarDockingStyle side, TPoint at) {
  TxpBar* bar = manager->Bars()->Add();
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

TxpBarButton* AddButton(TxpBarManager* manager, TdxBarItemLinks* links, const char* caption, int image,
                        bool beginGroup = false) {
  auto* b = new TxpBarButton(manager);
  b->SetCaption(caption);
  b->SetImageIndex(image);
  TdxBarItemLink* link = links->Add();
  link->SetItem(b);
  link->SetBeginGroup(beginGroup);
  return b;
}

TxpBarSubItem* AddSubItem(TxpBarManager* manager, TdxBarItemLinks* links, const char* caption) {
  auto* s = new TxpBarSubItem(manager);
  s->SetCaption(caption);
  links->Add()->SetItem(s);
  return s;
}

void Check(HDC screen, const std::string& name, TPoint at) {
  const COLORREF c = GetPixel(screen, at.X, at.Y);
  std::printf("check %s %d %d %02X%02X%02X\n", name.c_str(), at.X, at.Y, GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

int main(int argc, char** argv) {
  bool once = false;
  std::string scene = "menus";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0) once = true;
    if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) scene = argv[++i];
  }
  Application->Initialize();
  // As the system preferences set it by default: floating bars stay while the program is inactive.
  SetBarsHideFloatingPanels(false);

  TForm form(nullptr);
  form.SetCaption("Bars");
  form.SetBounds(60, 40, 700, 460);
  form.SetColor(0xE0E0E0);
  Application->CreateForm(&form);
  form.HandleNeeded();
  auto* manager = new TxpBarManager(&form);
  TImageList images(&form);
  images.SetSize(16, 16);
  for (int k = 0; k < 6; ++k) {
    TBitmap picture(16, 16, TPixelFormat::pf24bit);
    DrawGlyph(picture.Canvas(), k);
    images.AddMasked(&picture, 0xFF00FF);
  }
  manager->SetImages(&images);

  TxpBar* menu = AddBar(manager, "Menu", dsTop, {0, 0});
  menu->SetIsMainMenu(true);
  menu->SetWholeRow(true);
  TxpBarSubItem* file = AddSubItem(manager, menu->ItemLinks(), "&File");
  for (const char* title : {"&Edit", "&View", "&Tools", "&Help"}) {
    TxpBarSubItem* sub = AddSubItem(manager, menu->ItemLinks(), title);
    AddButton(manager, sub->ItemLinks(), "&Options...", -1);  // a menu without items is not shown
  }
  AddButton(manager, file->ItemLinks(), "&New", 0);
  AddButton(manager, file->ItemLinks(), "&Open...", 1);
  TxpBarButton* save = AddButton(manager, file->ItemLinks(), "&Save", 2);
  save->SetShortCut(0x4000 | 'S');
  TxpBarSubItem* recent = AddSubItem(manager, file->ItemLinks(), "&Recent");
  AddButton(manager, recent->ItemLinks(), "First document", -1);
  AddButton(manager, recent->ItemLinks(), "Second document", -1);
  TxpBarButton* grid = AddButton(manager, file->ItemLinks(), "Show &grid", -1, true);
  grid->SetButtonStyle(bsChecked);
  grid->SetDown(true);
  AddButton(manager, file->ItemLinks(), "E&xit", -1, true);

  TxpBar* standard = AddBar(manager, "Standard", dsBottom, {10, 0});
  AddButton(manager, standard->ItemLinks(), "New", 0);
  AddButton(manager, standard->ItemLinks(), "Open", 1);
  AddButton(manager, standard->ItemLinks(), "Save", 2);
  TxpBarButton* cut = AddButton(manager, standard->ItemLinks(), "Cut", 3, true);
  cut->SetButtonStyle(bsDropDown);
  TxpBarButton* find = AddButton(manager, standard->ItemLinks(), "Find", 4);
  find->SetPaintStyle(psCaptionGlyph);

  TxpBar* format = AddBar(manager, "Format", dsTop, {380, 30});
  auto* edit = new TxpBarEdit(manager);
  edit->SetCaption("Name");
  edit->SetShowCaption(true);
  edit->SetWidth(90);
  edit->SetText("Part 1");
  format->ItemLinks()->Add()->SetItem(edit);
  auto* combo = new TxpBarCombo(manager);
  combo->SetWidth(80);
  combo->Items().Add("Small");
  combo->Items().Add("Large");
  combo->SetItemIndex(1);
  TdxBarItemLink* comboLink = format->ItemLinks()->Add();
  comboLink->SetItem(combo);
  comboLink->SetBeginGroup(true);
  AddButton(manager, format->ItemLinks(), "Chart", 5, true);

  form.Show();
  Application->ProcessMessages();
  // Made after the form is up, so that its window starts above the form's.
  TxpBar* floating = manager->Bars()->Add();
  floating->SetCaption("Floating");
  floating->SetFloatLeft(470);
  floating->SetFloatTop(300);
  AddButton(manager, floating->ItemLinks(), "One", 0);
  AddButton(manager, floating->ItemLinks(), "Two", 2);
  AddButton(manager, floating->ItemLinks(), "Three", 5, true);
  AddButton(manager, floating->ItemLinks(), "Four", 4);
  floating->SetVisible(true);
  Application->ProcessMessages();
  if (floating->GetControl()) floating->GetControl()->UpdateShadow();
  Application->ProcessMessages();

  TdxBarItemLink* saveLink = standard->ItemLinks()->GetItem(2);
  TCustomdxBarControl* standardWindow = standard->GetControl();
  if (scene == "customize") {
    // A right click on Save while customising: its frame and the customising popup.
    manager->Customizing(true, false);
    Application->ProcessMessages();
    const TRect r = saveLink->ItemRect;
    SendMessage(standardWindow->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.Left + 4, r.Bottom - 4));
  } else if (scene == "hint") {
    // A right click on an empty place of the top dock (the toolbars popup) and the hint of Find.
    SendMessage(manager->Bars()->GetDockControl(dsTop)->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(120, 40));
    Application->ProcessMessages();
    const TRect r = find->GetLinks(0)->ItemRect;
    const TPoint under = standardWindow->ClientToScreen({r.Left + 6, r.Bottom + 4});
    BarHintWindow()->ActivateHint(under, "Find (Ctrl+F)", manager);
  } else {
    // The File menu with its Recent menu open, as the keyboard opens them.
    auto* menuWindow = dynamic_cast<TdxBarControl*>(menu->GetControl());
    menuWindow->BarGetFocus(file->GetLinks(0)->Control());
    SendMessage(menuWindow->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    Application->ProcessMessages();
    if (auto* fileMenu = dynamic_cast<TdxBarSubMenuControl*>(file->ItemLinks()->BarControl())) {
      fileMenu->SelectByKey(recent->GetLinks(0)->Control());
      SendMessage(fileMenu->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    }
  }
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  for (TCustomdxBarControl* c : LiveBarControls())
    if (auto* popup = dynamic_cast<TdxBarOwnLinksPopup*>(c)) {
      const TRect last = popup->OwnLinks()->GetItem(popup->OwnLinks()->Count() - 1)->ItemRect;
      Check(screen, "popup-row", popup->ClientToScreen({last.Right - 4, (last.Top + last.Bottom) / 2}));
    }
  if (TdxBarHintWindow* hint = BarHintWindow(); hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle()))
    Check(screen, "hint", hint->ClientToScreen({hint->ClientWidth() - 2, hint->ClientHeight() / 2}));
  Check(screen, "main-menu-bar", menu->GetControl()->ClientToScreen({menu->GetControl()->ClientRect().Right - 20, 10}));
  Check(screen, "toolbar-empty-end", standard->GetControl()->ClientToScreen({standard->GetControl()->ClientRect().Right - 1, 2}));
  Check(screen, "floating-bar", floating->GetControl()->ClientToScreen({1, 1}));
  if (auto* fileMenu = file->ItemLinks()->BarControl()) {
    const TRect exitRow = file->ItemLinks()->GetItem(file->ItemLinks()->Count() - 1)->ItemRect;
    Check(screen, "menu-row", fileMenu->ClientToScreen({exitRow.Right - 4, (exitRow.Top + exitRow.Bottom) / 2}));
  }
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
