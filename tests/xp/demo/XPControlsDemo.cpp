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
#include "xp/XPLabels.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPLookSwitch.h"
#include "xp/XPModule.h"
#include "xp/controls/XPExtCtrls.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;

namespace {

// Builds one fixed-size form in main, shows it, lets it paint and then reads back pixels from the
// screen. The Add helpers do what controls of one sort have in common: they create the control
// with its parent as owner, place it and return a plain pointer, on which main sets whatever makes
// that control different. The sampled points are written as offsets inside the controls, so a
// change to a size, position or order here can move a check onto another colour. Sampling has to
// come after Show and ProcessMessages.
constexpr int kFormLeft = 100, kFormTop = 60;

// A small picture for the bitmap panels: four coloured quarters.
void PaintQuarters(TBitmap& bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(32, 16);
  TCanvas& c = bitmap.Canvas();
  const TColor colors[4] = {0x3050C0, 0x40A040, 0xC08030, 0x30C0C0};
  for (int i = 0; i < 4; ++i) {
    c.Brush().SetColor(colors[i]);
    // The remainder picks the column and the quotient the row: i = 3 gives column 1 and row 1, so
    // Rect(16, 8, 32, 16), the bottom right quarter.
    c.FillRect(Rect((i % 2) * 16, (i / 2) * 8, (i % 2) * 16 + 16, (i / 2) * 8 + 8));
  }
}

// Every panel gets the same 80 x 50 size, which the sample points in main rely on. The picture is
// handed on by address, and only for the two bitmap kinds.
TXPExtPanel* AddPanel(TWinControl* parent, TXPExtPanelKind kind, int left, int top, const TBitmap& picture) {
  auto* panel = new TXPExtPanel(parent);
  panel->SetParent(parent);
  panel->SetBounds(left, top, 80, 50);
  panel->SetKind(kind);
  switch (kind) {
    // Both bitmap kinds share these settings, so the gradient colours and style are set on
    // epkBitmap as well.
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
    // epkBackground ends up here and keeps the settings its constructor gave it.
    default:
      break;
  }
  return panel;
}

// A 16 x 16 glyph: a filled circle on the transparent key colour.
void PaintGlyph(TBitmap& glyph, TColor color) {
  glyph.SetPixelFormat(TPixelFormat::pf24bit);
  glyph.SetSize(16, 16);
  TCanvas& c = glyph.Canvas();
  // The key colour has to fill the whole square before the circle is drawn over it, so that just
  // the area around the circle keeps that colour.
  c.Brush().SetColor(clFuchsia);
  c.FillRect(Rect(0, 0, 16, 16));
  c.Brush().SetColor(color);
  // The pen takes the brush's colour, otherwise the ellipse would get an outline of another
  // colour.
  c.Pen().SetColor(color);
  c.Ellipse(2, 2, 14, 14);
}

TXPLabel* AddLabel(TWinControl* parent, const char* caption, int left, int top) {
  auto* label = new TXPLabel(parent);
  label->SetParent(parent);
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(caption);
  return label;
}

// The 90 x 26 size fits main's grid: columns 100 apart and rows 36 apart both leave a gap of 10
// pixels.
TXPSpeedButton* AddSpeedButton(TWinControl* parent, const char* caption, int left, int top, const TBitmap& glyph) {
  auto* button = new TXPSpeedButton(parent);
  button->SetParent(parent);
  button->SetBounds(left, top, 90, 26);
  button->SetCaption(caption);
  button->SetGlyph(&glyph);
  return button;
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  // In main the value does nothing more than choose the form's caption.
  const int look = options.Look;

  // The form has no owner and lives on main's stack, so it is destroyed when main returns; the
  // controls created below name it, or a control inside it, as their owner.
  TForm form(nullptr);
  Application->CreateForm(&form);
  form.SetCaption(look == 1 ? "Controls: own look" : "Controls: classic look");
  form.SetBorderStyle(TFormBorderStyle::bsSingle);
  form.SetBounds(kFormLeft, kFormTop, 660, 420);
  form.Font().SetHeight(-12);
  form.SetColor(clBtnFace);

  TBitmap picture;
  PaintQuarters(picture);
  // The order matters beyond the layout: the checks address panels by index, with 0 as background,
  // 1 as bitmap, 2 as gradient and 3 as simple.
  const TXPExtPanelKind kinds[] = {epkBackground, epkBitmap, epkGradient, epkSimple,
                                   epkWavy,       epkGradientWithBitmap, epkVerticalWavy};
  TXPExtPanel* panels[7] = {};
  // A step of 90 leaves 10 pixels between panels; the seventh starts at 550 and ends at 630,
  // inside the form's width of 660.
  for (int i = 0; i < 7; ++i) panels[i] = AddPanel(&form, kinds[i], 10 + i * 90, 10, picture);

  // Labels: plain, a link, vertical, disabled with a glyph.
  TBitmap glyph, blueGlyph;
  PaintGlyph(glyph, 0x2080E0);
  // Colour values hold blue in the highest byte: 0xC06020 is blue C0, green 60, red 20, the
  // reverse of the RRGGBB order in the printed checks.
  PaintGlyph(blueGlyph, 0xC06020);
  // The label takes its glyph as a TPicture, while the speed buttons take the bitmap itself, hence
  // this wrapper around the same glyph.
  TPicture glyphPicture;
  glyphPicture.SetGraphic(&glyph);
  AddLabel(&form, "Plain label", 10, 80);
  TXPLabel* link = AddLabel(&form, "A link label", 10, 104);
  link->SetLinkStyle(xlsNavigate);
  link->SetLinkAddress("https://example.org/");
  link->Font().SetColor(clHotLight);
  link->Font().SetStyle(fsUnderline);
  TXPLabel* smooth = AddLabel(&form, "Smooth label", 10, 128);
  smooth->SetSmoothDraw(true);
  TXPLabel* disabled = AddLabel(&form, "Disabled label", 10, 152);
  disabled->SetGlyph(&glyphPicture);
  disabled->SetEnabled(false);
  TXPLabel* vertical = AddLabel(&form, "Vertical", 150, 80);
  vertical->SetOrientation(xtoVertical);

  // Speed buttons: standard, drop-down, fading, two in a group (one down), disabled.
  TPopupMenu menu(&form);
  auto* item = new TMenuItem(&menu);
  item->SetCaption("Menu item");
  menu.Items()->Add(item);
  const int buttonsTop = 80;
  TXPSpeedButton* standard = AddSpeedButton(&form, "Standard", 200, buttonsTop, glyph);
  TXPSpeedButton* dropDown = AddSpeedButton(&form, "Drop", 300, buttonsTop, glyph);
  dropDown->SetStyle(xssDropDown);
  dropDown->SetDropdownMenu(&menu);
  TXPSpeedButton* fading = AddSpeedButton(&form, "Fading", 400, buttonsTop, blueGlyph);
  fading->SetKind(xskFading);
  TXPSpeedButton* groupA = AddSpeedButton(&form, "Down", 200, buttonsTop + 36, glyph);
  TXPSpeedButton* groupB = AddSpeedButton(&form, "Up", 300, buttonsTop + 36, glyph);
  // Both buttons join group 1 before one is put down, so the down state is set on a group that is
  // already complete.
  groupA->SetGroupIndex(1);
  groupB->SetGroupIndex(1);
  groupA->SetDown(true);
  TXPSpeedButton* off = AddSpeedButton(&form, "Disabled", 400, buttonsTop + 36, glyph);
  off->SetEnabled(false);

  // Up-downs: horizontal, vertical, flat.
  auto* horizontal = new TXPUpDown(&form);
  horizontal->SetParent(&form);
  horizontal->SetLeft(520);
  horizontal->SetTop(buttonsTop);
  auto* verticalUpDown = new TXPUpDown(&form);
  verticalUpDown->SetParent(&form);
  verticalUpDown->SetKind(udkVertical);
  verticalUpDown->SetLeft(570);
  verticalUpDown->SetTop(buttonsTop);
  auto* flat = new TXPUpDown(&form);
  flat->SetParent(&form);
  flat->SetFlat(true);
  flat->SetLeft(600);
  flat->SetTop(buttonsTop);

  // Two panels with a notched splitter between them.
  auto* area = new TPanel(&form);
  area->SetParent(&form);
  area->SetCaption("");
  area->SetBounds(10, 200, 640, 180);
  auto* left = new TXPExtPanel(area);
  left->SetParent(area);
  left->SetKind(epkSimple);
  left->SetTransparent(false);
  left->SetColor(clWindow);
  left->SetAlign(TAlign::alLeft);
  left->SetWidth(220);
  auto* splitter = new TXPSplitter(area);
  splitter->SetParent(area);
  splitter->SetAlign(TAlign::alLeft);
  // Controls aligned to the left are ordered by their left edge. 230 lies beyond the left panel's
  // width of 220, so the splitter docks to the right of that panel and not before it.
  splitter->SetLeft(230);
  splitter->SetWidth(9);
  splitter->SetDrawNotch(true);
  splitter->SetTransparent(false);
  splitter->SetBeveled(true);
  auto* right = new TXPExtPanel(area);
  right->SetParent(area);
  right->SetKind(epkGradient);
  right->SetGradientStyle(gsTopToBottom);
  right->SetBeginColor(clWindow);
  right->SetEndColor(0xE0C8B0);
  // Takes whatever width the left panel and the splitter leave over.
  right->SetAlign(TAlign::alClient);

  form.Show();
  // Handles the waiting paint messages; without this the pixels below could be read before the
  // controls are drawn.
  Application->ProcessMessages();

  // A null window gives the device context of the whole screen, which is why each point is
  // converted to screen coordinates first.
  HDC screen = GetDC(nullptr);
  PrintCheck(screen, "background-panel", panels[0]->ClientToScreen({30, 30}));
  PrintCheck(screen, "gradient-panel-start", panels[2]->ClientToScreen({0, 25}));
  PrintCheck(screen, "simple-panel", panels[3]->ClientToScreen({40, 25}));
  // The point is left of and above the panel's centre (40, 25), so with a centred picture it falls
  // in the top left quarter, the first of the four colours.
  PrintCheck(screen, "bitmap-panel-picture", panels[1]->ClientToScreen({32, 20}));
  PrintCheck(screen, "standard-button-face", standard->ClientToScreen({4, 20}));
  // Uses the same offset as the standard button, so the two lines can be compared for the effect
  // of the down state alone.
  PrintCheck(screen, "down-button-face", groupA->ClientToScreen({4, 20}));
  PrintCheck(screen, "up-down-face", horizontal->ClientToScreen({3, 3}));
  // Takes the notch to be 36 pixels high and centred: a splitter 180 high gives 72. With a width
  // of 9 the sample is at (4, 73). This must stay in step with how the splitter places its notch.
  const int notchY = (splitter->Height() - 9 * 4) / 2;
  PrintCheck(screen, "splitter-notch", splitter->ClientToScreen({(splitter->Width() - 3) / 2 + 1, notchY + 1}));
  ReleaseDC(nullptr, screen);
  return FinishDemo(options);
}
