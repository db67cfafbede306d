// The control library's demonstration: one form with an extended panel of each kind, labels
// (plain, link, vertical, disabled), speed buttons (standard, drop-down, fading, down in a group,
// disabled), an up-down of each kind and a notched splitter between two panels. "--look=0" draws
// with the system's classic look, "--look=1" with the library's own images and palette. It prints
// the colours of fixed points of the screen as the layer composed them ("check <name> <x> <y>
// <RRGGBB>"), then "ready", and runs until it is ended. With --once it exits after the checks.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "xp/XPExtPanels.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPLookSwitch.h"
#include "xp/XPModule.h"

using namespace gui;

namespace {

constexpr int kFormLeft = 100, kFormTop = 60;

void Check(HDC screen, const std::string& name, TPoint at) {
  const COLORREF c = GetPixel(screen, at.X, at.Y);
  std::printf("check %s %d %d %02X%02X%02X\n", name.c_str(), at.X, at.Y, GetRValue(c), GetGValue(c), GetBValue(c));
}

// A small picture for the bitmap panels: four coloured quarters.
void PaintQuarters(TBitmap& bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(32, 16);
  TCanvas& c = bitmap.Canvas();
  const TColor colors[4] = {0x3050C0, 0x40A040, 0xC08030, 0x30C0C0};
  for (int i = 0; i < 4; ++i) {
    c.Brush().SetColor(colors[i]);
    c.FillRect(Rect((i % 2) * 16, (i / 2) * 8, (i % 2) * 16 + 16, (i / 2) * 8 + 8));
  }
}

TXPExtPanel* AddPanel(TWinControl* parent, TXPExtPanelKind kind, int left, int top, const TBitmap& picture) {
  auto* panel = new TXPExtPanel(parent);
  panel->SetParent(parent);
  panel->SetBounds(left, top, 80, 50);
  panel->SetKind(kind);
  switch (kind) {
    case epkBitmap:
    case epkGradientWithBitmap:
      panel->SetBitmap(&picture);
      panel->SetStretching(xgsProportional);
      panel->SetAlignment(TAlignment::taCenter);
      panel->SetLayout(TTextLayout::tlCenter);
      panel->SetBeginColor(0x804020);
      panel->SetEndColor(clBtnFace);
      panel->SetGradientStyle(gsTopToBottom);
      break;
    case epkGradient:
      panel->SetBeginColor(0xC06020);
      panel->SetEndColor(0xF0E0D0);
      panel->SetGradientStyle(gsLeftToRight);
      break;
    case epkSimple:
      panel->SetTransparent(false);
      panel->SetColor(0x80C0E0);
      panel->SetShowBorder(true);
      panel->SetRoundCorners(true);
      panel->SetRadius(8);
      panel->SetBorderColor(0x305080);
      break;
    case epkWavy:
    case epkVerticalWavy:
      panel->SetColor(0xA07050);
      break;
    default:
      break;
  }
  return panel;
}

}  // namespace

int main(int argc, char** argv) {
  bool once = false;
  int look = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0) once = true;
    if (std::strcmp(argv[i], "--look=0") == 0) look = 0;
    if (std::strcmp(argv[i], "--look=1") == 0) look = 1;
  }
  SetXPLookSwitch(look == 1);
  Application->Initialize();
  StartControlLibrary();

  TForm form(nullptr);
  Application->CreateForm(&form);
  form.SetCaption(look == 1 ? "Controls: own look" : "Controls: classic look");
  form.SetBorderStyle(TFormBorderStyle::bsSingle);
  form.SetBounds(kFormLeft, kFormTop, 660, 420);
  form.Font().SetHeight(-12);
  form.SetColor(clBtnFace);

  TBitmap picture;
  PaintQuarters(picture);
  const TXPExtPanelKind kinds[] = {epkBackground, epkBitmap, epkGradient, epkSimple,
                                   epkWavy,       epkGradientWithBitmap, epkVerticalWavy};
  TXPExtPanel* panels[7] = {};
  for (int i = 0; i < 7; ++i) panels[i] = AddPanel(&form, kinds[i], 10 + i * 90, 10, picture);

  form.Show();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  Check(screen, "background-panel", panels[0]->ClientToScreen({30, 30}));
  Check(screen, "gradient-panel-start", panels[2]->ClientToScreen({0, 25}));
  Check(screen, "simple-panel", panels[3]->ClientToScreen({40, 25}));
  Check(screen, "bitmap-panel-picture", panels[1]->ClientToScreen({32, 20}));
  ReleaseDC(nullptr, screen);
  std::fflush(stdout);
  if (once) {
    EndControlLibrary();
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
  EndControlLibrary();
  return 0;
}
