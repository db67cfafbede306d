// The demonstration of the header panels and the colour dialog: a form with header panels
// (expanded with each button style, one collapsed, one in the horizontal layout, a striped one with
// an underline and a round border) beside the colour dialog, shown on its "Standard" page with a
// honeycomb cell selected and the custom colours filled ("--page=0" and "--page=2" show the other
// pages). "--look=0" draws the classic look, "--look=1" the library's own images and palette. It
// prints the colours of fixed points as the layer composed them ("check <name> <x> <y> <RRGGBB>"),
// then "ready", and runs until it is ended; with --once it exits after the checks.
#include <cstdio>
#include <cstring>
#include <memory>

#include "xp/controls/SelectColorDlg.h"
#include "xp/controls/XPPanelGroups.h"
#include "xp/forms/PageControl.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;
using namespace xppanels;

namespace {

TXPHeaderPanel* Panel(TWinControl* parent, const char* caption, int left, int top, int width, int height) {
  auto* p = new TXPHeaderPanel(parent);
  p->SetParent(parent);
  p->SetBounds(left, top, width, height);
  p->SetCaption(caption);
  p->SetColor(0xFFFFFF);
  p->SetTransparent(false);
  p->Header().SetBeginColor(0xFFFFFF);
  p->Header().SetEndColor(0xC89058);
  p->Border().SetStyle(xbsNormal);
  p->Border().SetColor(0xA06830);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  TDemoOptions options = StartDemo(argc, argv);
  int page = 1;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--page=", 7) == 0) page = argv[i][7] - '0';

  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(10, 10, 500, 560);
  form.SetColor(clBtnFace);

  TXPHeaderPanel* arrow = Panel(&form, "Arrow button, expanded", 16, 16, 220, 110);
  TXPHeaderPanel* chevron = Panel(&form, "Chevron button", 252, 16, 220, 110);
  chevron->Header().SetButtonStyle(hbsChevron);
  chevron->Header().SetStyle(hgsTopToBottom);
  TXPHeaderPanel* plus = Panel(&form, "Plus button, collapsed", 16, 142, 220, 110);
  plus->Header().SetButtonStyle(hbsPlus);
  plus->Header().SetButtonAlignment(xppanels::taLeftJustify);
  TXPHeaderPanel* striped = Panel(&form, "Striped, underlined", 252, 142, 220, 110);
  striped->Header().SetStyle(hgsStriped);
  striped->Header().SetOptions(kDefaultHeaderOptions | xhoDrawUnderline);
  striped->Border().SetStyle(xbsFull);
  striped->Border().SetShape(bshWinXP);
  striped->Border().SetRoundness(9);
  TXPHeaderPanel* horizontal = Panel(&form, "Horizontal", 16, 300, 160, 200);
  horizontal->SetOptions(hpoCanCollapse | hpoHorizontalLayout);
  TXPHeaderPanel* horizontalChevron = Panel(&form, "Sideways", 192, 300, 160, 200);
  horizontalChevron->SetOptions(hpoCanCollapse | hpoHorizontalLayout);
  horizontalChevron->Header().SetButtonStyle(hbsChevron);
  horizontalChevron->Header().SetButtonAlignment(xppanels::taLeftJustify);
  TXPHeaderPanel* disabled = Panel(&form, "Disabled", 368, 300, 116, 200);
  disabled->SetEnabled(false);
  form.Show();
  plus->SetCollapsed(true);

  // The dialog, shown without its modal loop so that the demonstration stays in its own loop.
  for (int i = 0; i < 16; ++i) xpcolors::SetCustomColor(i, GetClientGridColor(i * 14 + 3));
  std::unique_ptr<TNewChooseColorForm> dialog(TServerDialog::Create<TNewChooseColorForm>(nullptr));
  dialog->SetLeft(560);
  dialog->SetTop(60);
  for (int i = 0; i < 16; ++i) dialog->CustomPanels[static_cast<std::size_t>(i)]->SetColor(xpcolors::CustomColor(i));
  dialog->SetCurrentColor(0x3366CC);
  dialog->SetNewColor(0x3399FF);
  dialog->Pages->SetActivePageIndexValue(page);
  dialog->Show();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  TRect header, swatch;
  GetWindowRect(arrow->Handle(), header);
  GetWindowRect(dialog->NewSwatch->Handle(), swatch);
  PrintCheck(screen, "header-end", {header.Right - 30, header.Top + 9});
  PrintCheck(screen, "panel-body", {header.Left + 100, header.Top + 60});
  PrintCheck(screen, "new-swatch", {swatch.Left + 30, swatch.Top + 16});
  ReleaseDC(nullptr, screen);
  return FinishDemo(options);
}
