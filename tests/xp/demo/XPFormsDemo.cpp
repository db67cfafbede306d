// The form bases' demonstration: a server dialog in the library's own frame (look mode 1) holding a
// page control of three pages with labels, speed buttons, up-down buttons and extended panels on
// them, and a second page control with its tabs at the bottom. It prints the colours of fixed
// points of the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then
// "ready", and runs until it is ended. With --once it exits after the checks.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "xp/XPExtPanels.h"
#include "xp/XPLabels.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPLookSwitch.h"
#include "xp/XPModule.h"
#include "xp/controls/XPExtCtrls.h"
#include "xp/forms/PageControl.h"
#include "xp/forms/ServerDialog.h"

using namespace gui;

namespace {

// Lays out a resizable dialog in its constructor, shows it and prints the pixel colours at chosen
// points. The Add helpers create the controls, and the dialog keeps pointers to those that main
// samples later. main sets the look switch, initializes the application and starts the control
// library, in that order, before it creates the dialog. The points passed to Check are screen
// coordinates, so offsets inside a control go through ClientToScreen first. Both ways out of main
// end the control library.
void Check(HDC screen, const std::string& name, TPoint at) {
  const COLORREF c = GetPixel(screen, at.X, at.Y);
  std::printf("check %s %d %d %02X%02X%02X\n", name.c_str(), at.X, at.Y, GetRValue(c), GetGValue(c), GetBValue(c));
}

TXPLabel* AddLabel(TWinControl* parent, const char* caption, int left, int top) {
  auto* label = new TXPLabel(parent);
  label->SetParent(parent);
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(caption);
  return label;
}

TXPSpeedButton* AddSpeedButton(TWinControl* parent, const char* caption, int left, int top) {
  auto* button = new TXPSpeedButton(parent);
  button->SetParent(parent);
  button->SetBounds(left, top, 90, 26);
  button->SetCaption(caption);
  return button;
}

// The sheet is owned by the page control's owner, here the dialog, and joins the pages through
// SetPageControl. The order of the calls decides the index by which a sheet is found later.
TWinXPTabSheet* AddSheet(TWinXPPageControl* pages, const char* caption) {
  auto* sheet = new TWinXPTabSheet(pages->Owner());
  sheet->SetCaption(caption);
  sheet->SetPageControl(pages);
  return sheet;
}

// The dialog of the demonstration, laid out in its design.
class TDemoDialog : public TServerDialogEx {
 public:
  explicit TDemoDialog(TComponent* owner) : TServerDialogEx(owner) {
    SetName("DemoDialog");
    SetCaption("Server dialog with pages");
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    SetBounds(0, 0, 560, 380);
    Font().SetHeight(-12);
    Pages = new TWinXPPageControl(this);
    Pages->SetParent(this);
    Pages->SetBounds(10, 10, 530, 230);
    General = AddSheet(Pages, "&General");
    Buttons = AddSheet(Pages, "&Buttons");
    AddSheet(Pages, "&Panels and arrows");
    // The speed button and the arrows that main samples sit on this page, so it has to be the one
    // showing.
    Pages->SetActivePage(General);
    AddLabel(General, "A plain label on the first page", 12, 12);
    TXPLabel* link = AddLabel(General, "A link label", 12, 36);
    link->SetLinkStyle(xlsNavigate);
    link->Font().SetColor(clHotLight);
    link->Font().SetStyle(fsUnderline);
    TXPLabel* smooth = AddLabel(General, "A smooth label", 12, 60);
    smooth->SetSmoothDraw(true);
    Standard = AddSpeedButton(General, "Standard", 12, 100);
    TXPSpeedButton* down = AddSpeedButton(General, "Down", 112, 100);
    down->SetGroupIndex(1);
    down->SetDown(true);
    AddSpeedButton(General, "Disabled", 212, 100)->SetEnabled(false);
    Arrows = new TXPUpDown(General);
    Arrows->SetParent(General);
    Arrows->SetBounds(320, 104, 32, 16);
    Panel = new TXPExtPanel(General);
    Panel->SetParent(General);
    Panel->SetKind(epkGradient);
    Panel->SetGradientStyle(gsTopToBottom);
    Panel->SetBeginColor(clWindow);
    Panel->SetEndColor(0xE0C8B0);
    Panel->SetBounds(12, 140, 490, 40);

    Bottom = new TWinXPPageControl(this);
    Bottom->SetParent(this);
    Bottom->SetTabPosition(TWinXPTabPosition::tpBottom);
    // Starts 10 pixels below the upper page control, which ends at 10 + 230 = 240.
    Bottom->SetBounds(10, 250, 530, 90);
    AddSheet(Bottom, "Output");
    AddSheet(Bottom, "Messages");
    // The pointers of the two lower sheets are not kept; index 0 is "Output", the first one added.
    AddLabel(Bottom->Pages(0), "Tabs at the bottom", 12, 10);
  }
  std::string ClassName() const override { return "TDemoDialog"; }
  // These pointers don't own anything: the dialog owns the page controls and their sheets, and
  // General owns the button, the arrows and the panel.
  TWinXPPageControl* Pages;
  TWinXPPageControl* Bottom;
  TWinXPTabSheet* General;
  TWinXPTabSheet* Buttons;
  TXPSpeedButton* Standard;
  TXPUpDown* Arrows;
  TXPExtPanel* Panel;
};

}  // namespace

int main(int argc, char** argv) {
  bool once = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--once") == 0) once = true;
  SetXPLookSwitch(true);
  Application->Initialize();
  StartControlLibrary();
  // Created without an owner, so the --once path below deletes it itself.
  TDemoDialog* dialog = TServerDialog::Create<TDemoDialog>(nullptr);
  Application->CreateForm(dialog);
  dialog->Show();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  TRect window;
  GetWindowRect(dialog->Handle(), window);
  // The caption is outside the client area, so this point is worked out from the window rectangle:
  // halfway across and 8 pixels below the top edge.
  Check(screen, "frame-caption", {window.Left + window.Width() / 2, window.Top + 8});
  Check(screen, "form-face", dialog->ClientToScreen({545, 360}));
  // The tab's rectangle is asked for instead of using fixed numbers; the sample is taken at its
  // middle, 4 pixels above its lower edge.
  const TRect tab = dialog->Pages->TabRect(0);
  Check(screen, "current-tab", dialog->Pages->ClientToScreen({tab.Left + tab.Width() / 2, tab.Bottom - 4}));
  Check(screen, "page-pane", dialog->Pages->ClientToScreen({520, 220}));
  Check(screen, "standard-button-face", dialog->Standard->ClientToScreen({4, 20}));
  Check(screen, "up-down-face", dialog->Arrows->ClientToScreen({3, 3}));
  ReleaseDC(nullptr, screen);
  // Output to a pipe is buffered, so without the flush a waiting reader might not see the checks
  // while the message loop runs.
  std::fflush(stdout);
  if (once) {
    // The dialog goes first, while the library its controls belong to is still running.
    delete dialog;
    EndControlLibrary();
    return 0;
  }
  TTimer ready(nullptr);
  ready.SetInterval(700);
  // The handler switches its own timer off, so "ready" is printed once, about 700 ms into the
  // message loop. Capturing the timer by reference works because it stays on main's stack while
  // Run is active.
  ready.SetOnTimer([&ready](::TObject*) {
    ready.SetEnabled(false);
    std::printf("ready\n");
    std::fflush(stdout);
  });
  Application->Run();
  EndControlLibrary();
  return 0;
}
