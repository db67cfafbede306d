// The demonstration of the combo boxes, history and button edits and the split button: an editable
// combo box with its list open, pick-only combo boxes with a chosen item and with the placeholder
// text, one with the second button, a history edit, a button edit, and a split button whose popup
// container is open. "--look=0" draws the classic look, "--look=1" the library's own images and
// palette. It prints the colours of fixed points as the layer composed them ("check <name> <x> <y>
// <RRGGBB>"), then "ready", and runs until it is ended; with --once it exits after the checks.
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "xp/XPLabels.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPCombo.h"
#include "xp/controls/XPExtEdits.h"
#include "xp/controls/XPLists.h"
#include "xp/controls/XPSplitButton.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;

namespace {

constexpr int kFormLeft = 40, kFormTop = 20;

void Label(TWinControl* parent, const char* caption, int left, int top) {
  auto* label = new TXPLabel(parent);
  label->SetParent(parent);
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(caption);
}

template <class T>
T* Place(TWinControl* parent, int left, int top, int width, int height) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// The demonstration keeps no history in the user's registry.
class TDemoHistoryEdit : public TXPHistoryEdit {
 public:
  using TXPHistoryEdit::TXPHistoryEdit;
  // The window goes while this class still answers, so that the last save is this one too.
  ~TDemoHistoryEdit() override { DestroyHandle(); }
  void SaveHistory() override {}
  void LoadHistory() override {}
};

void AddItems(TXPCustomComboBox* combo) {
  const char* items[] = {"Top layer", "Bottom layer", "Mechanical 1", "Keep-out layer", "Drill guide",
                         "Top overlay", "Bottom overlay", "Multi-layer", "Top paste", "Bottom paste"};
  for (const char* item : items) combo->Items().Add(item);
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  const int look = options.Look;

  TForm form(nullptr);
  Application->CreateForm(&form);
  form.SetCaption(look == 1 ? "Combo boxes and split button: own look" : "Combo boxes and split button: classic look");
  form.SetBorderStyle(TFormBorderStyle::bsSingle);
  form.SetBounds(kFormLeft, kFormTop, 640, 420);
  form.Font().SetHeight(-12);
  form.SetColor(clBtnFace);

  Label(&form, "Editable", 10, 24);
  auto* open = Place<TXPComboBox>(&form, 130, 20, 170, 21);
  AddItems(open);
  open->SetItemIndex(2);

  Label(&form, "Pick only", 10, 224);
  auto* pick = Place<TXPComboBox>(&form, 130, 220, 170, 21);
  AddItems(pick);
  pick->SetStyle(csDropDownList);
  pick->SetItemIndex(4);

  Label(&form, "Placeholder", 10, 264);
  auto* none = Place<TXPComboBox>(&form, 130, 260, 170, 21);
  AddItems(none);
  none->SetStyle(csDropDownList);
  none->NoItemText = "(choose a layer)";
  none->SetItemIndex(-1);

  Label(&form, "Two buttons", 10, 304);
  auto* two = Place<TXPComboBox>(&form, 130, 300, 170, 21);
  AddItems(two);
  two->SetShowButton2(true);

  Label(&form, "History", 330, 24);
  auto* history = Place<TDemoHistoryEdit>(&form, 420, 20, 190, 21);
  history->SetName("DemoHistory");
  for (const char* text : {"resistor", "capacitor 100n", "connector"}) {
    history->SetText(text);
    history->AddToHistory();
  }

  Label(&form, "Button edit", 330, 64);
  auto* buttonEdit = Place<TXPButtonEdit>(&form, 420, 60, 190, 21);
  buttonEdit->SetText("/home/ann/boards/main");

  Label(&form, "Split button", 330, 104);
  auto* split = Place<TXPSplitButton>(&form, 420, 100, 110, 25);
  split->SetCaption("&Save");
  auto* choices = new TXPListBox(&form);
  choices->SetBounds(0, 0, 150, 80);
  for (const char* item : {"Save all", "Save as copy", "Save to archive"}) choices->Items().Add(item);
  choices->SetItemIndex(0);
  split->SetPopupControl(choices);

  form.Show();
  Application->ProcessMessages();

  // The split button's container, opened as a press on the arrow part opens it.
  const TRect arrow = split->ArrowRect();
  const LPARAM at = MAKELPARAM((arrow.Left + arrow.Right) / 2, split->Height() / 2);
  split->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  split->Perform(WM_LBUTTONUP, 0, at);
  Application->ProcessMessages();
  // The editable combo box's list beside it: both pop-ups at once for the picture, so the list is
  // shown under its combo box without taking the focus from the container.
  TRect window;
  GetWindowRect(open->Handle(), window);
  open->PopupListBox()->Popup(window.Left, window.Bottom);
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  TXPPopupListBox* list = open->PopupListBox();
  PrintCheck(screen, "combo-list-row", list->ClientToScreen({list->ClientWidth() / 2, list->RowHeight() / 2}));
  PrintCheck(screen, "pick-combo-edit", pick->ClientToScreen({6, pick->Height() - 4}));
  if (TPopupContainer* holder = split->PopupHolder())
    PrintCheck(screen, "split-container", holder->ClientToScreen({holder->ClientWidth() - 2, holder->ClientHeight() - 2}));
  ReleaseDC(nullptr, screen);
  return FinishDemo(options);
}
