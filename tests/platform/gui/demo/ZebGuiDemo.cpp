// The windowing layer's demonstration: a form with a panel, a label, a paint box drawn with the
// layer's primitives, OK and Cancel buttons, and a translucent layered popup over the panel. It
// prints the colours of fixed points of the screen as the layer composed them ("check <name> <x>
// <y> <RRGGBB>"), then "ready", and runs until it is ended or a button closes it. With --once it
// exits after the checks.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/Rt_UtilDraw.h"
#include "platform/gui/ExtCtrls.h"
#include "xp/XPGraphics.h"

using namespace gui;

namespace {

constexpr int kFormLeft = 100, kFormTop = 80;

class TPopup : public TForm {
 public:
  using TForm::TForm;

 protected:
  void CreateParams(TCreateParams& p) override {
    TForm::CreateParams(p);
    p.ExStyle |= WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
  }
  void Paint() override {
    Canvas().Brush().SetColor(Color());
    Canvas().FillRect(ClientRect());
    Canvas().Font().SetHeight(-12);
    DrawTextInRect(Canvas(), ClientRect(), clInfoText, 2, "Layered popup");
  }
};

void Check(HDC screen, const char* name, int x, int y) {
  const COLORREF c = GetPixel(screen, x, y);
  std::printf("check %s %d %d %02X%02X%02X\n", name, x, y, GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

int main(int argc, char** argv) {
  const bool once = argc > 1 && std::strcmp(argv[1], "--once") == 0;
  Application->Initialize();

  TForm form(nullptr);
  Application->CreateForm(&form);
  form.SetCaption("Demonstration");
  form.SetBorderStyle(TFormBorderStyle::bsSingle);
  form.SetBounds(kFormLeft, kFormTop, 420, 240);
  form.Font().SetHeight(-12);

  auto* panel = new TPanel(&form);
  panel->SetBounds(10, 10, 400, 60);
  panel->SetCaption("");
  panel->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetParent(panel);
  label->Font().SetHeight(-16);
  label->Font().SetStyle(fsBold);
  label->SetBounds(12, 18, 0, 0);
  label->SetCaption("Demonstration label");  // the label sizes itself to its caption

  auto* box = new TPaintBox(&form);
  box->SetBounds(10, 80, 400, 100);
  box->SetParent(&form);
  box->OnPaint = [box](::TObject*) {
    TCanvas& c = box->Canvas();
    DrawGradientRect(c.Handle(), Rect(0, 0, 200, 100), clRed, clBlue, true);
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(200, 0, 400, 100));
    DrawDiagonalHatch(c, Rect(210, 10, 290, 90), clGreen);
    DrawGripDots(c, 20, 100, 5, true);
    c.Font().SetHeight(-12);
    DrawTextInRect(c, Rect(300, 0, 400, 100), clBlack, 2, ShortenPathToWidth("C:\\boards\\main\\top.BrdDoc", c, 96));
  };

  auto* ok = new TButton(&form);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->ModalResult = mrOk;
  ok->SetBounds(250, 200, 75, 25);
  ok->SetParent(&form);
  ok->OnClick = [](::TObject*) { Application->Terminate(); };
  auto* cancel = new TButton(&form);
  cancel->SetCaption("Cancel");
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  cancel->SetBounds(335, 200, 75, 25);
  cancel->SetParent(&form);
  cancel->OnClick = [](::TObject*) { Application->Terminate(); };

  TPopup popup(nullptr);
  popup.SetBorderStyle(TFormBorderStyle::bsNone);
  popup.SetColor(clInfoBk);
  popup.SetBounds(300, 100, 160, 60);
  SetLayeredWindowAttributes(popup.Handle(), 0, 160, LWA_ALPHA);

  form.Show();
  Application->ProcessMessages();
  // Where nothing composites, the popup shows its blend over the screen taken when it is shown:
  // under X it is shown once the form has been painted there.
  if (once) popup.Show();
  Application->ProcessMessages();

  // The label's ink: its darkest pixel.
  HDC screen = GetDC(nullptr);
  const TPoint labelOrigin = label->ClientToScreen({0, 0});
  int inkX = labelOrigin.X, inkY = labelOrigin.Y, darkest = 3 * 255 + 1;
  for (int y = 0; y < label->Height(); ++y)
    for (int x = 0; x < label->Width(); ++x) {
      const COLORREF c = GetPixel(screen, labelOrigin.X + x, labelOrigin.Y + y);
      const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
      if (sum < darkest) {
        darkest = sum;
        inkX = labelOrigin.X + x;
        inkY = labelOrigin.Y + y;
      }
    }
  const TPoint panelAt = panel->ClientToScreen({390, 50});
  const TPoint gradientAt = box->ClientToScreen({0, 50});
  const TPoint buttonAt = ok->ClientToScreen({6, 6});
  Check(screen, "panel-face", panelAt.X, panelAt.Y);
  Check(screen, "gradient-start", gradientAt.X, gradientAt.Y);
  Check(screen, "button-face", buttonAt.X, buttonAt.Y);
  Check(screen, "label-ink", inkX, inkY);
  Check(screen, "popup-over-panel", 310, 110);
  ReleaseDC(nullptr, screen);
  if (once) return 0;

  // Ready once the native windows had a moment to be shown and exposed.
  TTimer ready(nullptr);
  ready.SetInterval(700);
  ready.SetOnTimer([&ready, &popup](::TObject*) {
    if (!popup.Visible()) {
      popup.Show();
      return;
    }
    ready.SetEnabled(false);
    std::printf("ready\n");
    std::fflush(stdout);
  });
  std::fflush(stdout);
  Application->Run();
  return 0;
}
