// The demonstration of the grouping and strip controls: a group box with a check box, a radio
// group in two columns, an icon with alpha, a tab set with its arrows, image buttons in their
// states (normal, hot, pressed, down, menu dropped, default, disabled), a hover scroll box with its
// arrow buttons, caption panels on all four sides (one without tab, one with grip lines) and
// progress bars of each kind. "--look=0" draws the classic look, "--look=1" the library's own
// images and palette. It prints the colours of fixed points as the layer composed them ("check
// <name> <x> <y> <RRGGBB>"), then "ready", and runs until it is ended; with --once it exits after
// the checks.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/RT_MemoryStream.h"
#include "platform/gui/ExtCtrls.h"
#include "xp/XPIcon.h"
#include "xp/XPLabels.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPButton.h"
#include "xp/controls/XPGroupBoxes.h"
#include "xp/controls/XPProgress.h"
#include "xp/controls/XPTabSet.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;
using namespace xpbutton;

namespace {

constexpr int kFormLeft = 30, kFormTop = 20;

template <class T>
T* Put(TWinControl* parent, int left, int top, int width, int height) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A 32 x 32 icon file: a blue disc whose edge fades out, on a clear background.
std::vector<uint8_t> DiscIcon() {
  constexpr int n = 32;
  std::vector<uint8_t> image;
  Put32(image, 40);
  Put32(image, n);
  Put32(image, 2 * n);
  Put16(image, 1);
  Put16(image, 32);
  for (int i = 0; i < 6; ++i) Put32(image, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double dx = x - 15.5, dy = y - 15.5, d = dx * dx + dy * dy;
      const uint32_t alpha = d < 144 ? 255 : d < 225 ? static_cast<uint32_t>(255 * (225 - d) / 81) : 0;
      Put32(image, alpha << 24 | 0x2060D0);
    }
  image.insert(image.end(), static_cast<std::size_t>(4 * n), 0);  // the mask rows
  std::vector<uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, 1);
  file.insert(file.end(), {n, n, 0, 0});
  Put16(file, 1);
  Put16(file, 32);
  Put32(file, static_cast<uint32_t>(image.size()));
  Put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

// A 12 x 12 glyph: a dark cross on the magenta key colour.
void PaintCross(TBitmap& glyph) {
  glyph.SetPixelFormat(TPixelFormat::pf24bit);
  glyph.SetSize(12, 12);
  TCanvas& c = glyph.Canvas();
  c.Brush().SetColor(clFuchsia);
  c.FillRect(Rect(0, 0, 12, 12));
  c.Pen().SetColor(0x303030);
  c.Pen().SetWidth(2);
  c.MoveTo(2, 2);
  c.LineTo(10, 10);
  c.MoveTo(10, 2);
  c.LineTo(2, 10);
}

TXPLabel* Title(TWinControl* parent, const char* text, int left, int top) {
  auto* label = new TXPLabel(parent);
  label->SetParent(parent);
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(text);
  return label;
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);

  TForm form(nullptr);
  Application->CreateForm(&form);
  form.SetCaption(options.Look == 1 ? "Groups and strips: own look" : "Groups and strips: classic look");
  form.SetBorderStyle(TFormBorderStyle::bsSingle);
  form.SetBounds(kFormLeft, kFormTop, 900, 640);
  form.Font().SetHeight(-12);
  form.SetColor(clBtnFace);

  // Group box, radio group and icon.
  auto* group = Put<TXPGroupBox>(&form, 16, 12, 200, 90);
  group->SetCaption("&Placement");
  auto* check = Put<TXPCheckBox>(group, 12, 26, 160, 17);
  check->SetCaption("Snap to grid");
  check->SetState(cbChecked);
  auto* radio = Put<TXPRadioGroup>(&form, 232, 12, 240, 90);
  radio->SetCaption("Units");
  radio->SetColumns(2);
  for (const char* s : {"Millimetres", "Mils", "Inches"}) radio->Items().Add(s);
  radio->SetItemIndex(1);
  auto* icon = new TXPIcon(&form);
  icon->SetParent(&form);
  {
    TMemoryStream stream;
    stream.SetBytes(DiscIcon());
    icon->LoadFromStream(stream);
  }
  icon->SetBounds(492, 40, 0, 0);

  // Tab set, narrow enough for its arrows.
  Title(&form, "Tab set", 560, 12);
  auto* tabs = Put<TXpNiceTabSet>(&form, 560, 32, 300, 21);
  tabs->SetOptions(tabs->Options() | tsoHotTrack | tsoEmphasizeActiveFont);
  for (const char* s : {"Projects", "Files", "Messages", "Libraries", "Navigator", "Inspector"}) tabs->Tabs().Add(s);
  tabs->SetTabIndex(1);
  auto* wide = Put<TXpNiceTabSet>(&form, 560, 64, 300, 21);
  for (const char* s : {"Top", "Bottom", "Mechanical"}) wide->Tabs().Add(s);
  wide->SetTabIndex(0);
  wide->SetWidth(301);
  tabs->SetWidth(301);

  // Image buttons in their states.
  Title(&form, "Image buttons", 16, 116);
  TBitmap cross;
  PaintCross(cross);
  const char* states[] = {"Normal", "Hot", "Pressed", "Down", "Menu", "Default", "Disabled"};
  std::vector<TXPButton*> buttons;
  for (int i = 0; i < 7; ++i) {
    auto* b = Put<TXPButton>(&form, 16 + i * 84, 136, 78, 26);
    b->SetBitmap(&cross);
    b->SetCaption(states[i]);
    buttons.push_back(b);
  }
  buttons[1]->SetState(xbsHot);
  buttons[2]->SetState(xbsPressed);
  buttons[3]->SetDown(true);
  buttons[4]->SetMenuDropped(true);
  buttons[5]->SetDefault(true);
  buttons[6]->SetEnabled(false);
  auto* grey = Put<TXPButton>(&form, 16 + 7 * 84, 136, 26, 26);
  grey->SetBitmap(&cross);
  grey->ApplyDefaultColors();

  // A scroll box whose content is taller than it is, scrolled a little so both arrows show.
  Title(&form, "Scroll box", 16, 180);
  auto* box = Put<TXPScrollBox>(&form, 16, 200, 200, 150);
  for (int i = 0; i < 8; ++i) {
    auto* row = Put<TXPLabel>(box, 8, 8 + i * 24, 0, 0);
    row->SetCaption(("Component " + std::to_string(i + 1)).c_str());
  }
  box->SetPosition(-20);
  box->Realign();

  // Caption panels on all four sides.
  Title(&form, "Caption panels", 240, 180);
  auto* top = Put<TXPPanel>(&form, 240, 200, 260, 18);
  top->SetCaption("Top");
  top->SetDrawLines(true);
  auto* bottom = Put<TXPPanel>(&form, 240, 226, 260, 18);
  bottom->SetCaption("Bottom");
  bottom->SetCaptionPos(cpBottom);
  auto* plain = Put<TXPPanel>(&form, 240, 252, 260, 18);
  plain->SetCaption("Without tab");
  plain->SetShowTab(false);
  plain->SetDrawLines(true);
  auto* left = Put<TXPPanel>(&form, 520, 200, 18, 150);
  left->SetCaption("Left");
  left->SetCaptionPos(cpLeft);
  left->SetDrawLines(true);
  auto* right = Put<TXPPanel>(&form, 550, 200, 18, 150);
  right->SetCaption("Right");
  right->SetCaptionPos(cpRight);
  for (TXPPanel* p : {top, bottom, plain, left, right}) p->SetColor(0xF0F0F0);

  // Progress bars of each kind.
  Title(&form, "Progress bars", 16, 370);
  auto* chunks = Put<TXPProgressBar>(&form, 16, 390, 200, 17);
  chunks->SetPosition(40);
  auto* smooth = Put<TXPProgressBar>(&form, 16, 414, 200, 17);
  smooth->SetSmooth(true);
  smooth->SetPosition(65);
  auto* custom = Put<TXPProgressBar>(&form, 16, 438, 200, 17);
  custom->SetLookAndFeel(xlfCustom);
  custom->SetBarColor(0x3080E0);
  custom->SetBackgroundColor(0xF8F0E8);
  custom->SetFrameColor(0x806040);
  custom->SetPosition(80);
  auto* disabled = Put<TXPProgressBar>(&form, 16, 462, 200, 17);
  disabled->SetPosition(50);
  disabled->SetEnabled(false);
  auto* vertical = Put<TXPProgressBar>(&form, 240, 390, 17, 120);
  vertical->SetOrientation(pbVertical);
  vertical->SetBounds(240, 390, 17, 120);
  vertical->SetPosition(70);

  form.Show();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  PrintCheck(screen, "group-frame", group->ClientToScreen({0, 60}));
  PrintCheck(screen, "tab-strip", tabs->ClientToScreen({tabs->Width() - 3, tabs->Height() - 2}));
  PrintCheck(screen, "caption-tab", top->ClientToScreen({10, 10}));
  PrintCheck(screen, "grip-line", top->ClientToScreen({top->CaptionWidth() + 40, 5}));
  PrintCheck(screen, "button-face", buttons[0]->ClientToScreen({buttons[0]->Width() - 4, 4}));
  ReleaseDC(nullptr, screen);
  return FinishDemo(options);
}
