// The demonstration of the edits and buttons: one dialog with an edit, a password edit, a number
// edit, a spin edit, a button edit, push buttons (default, bit-button kinds, shield), check boxes
// in three states, radio buttons, both scroll bars and a list box with check boxes, each in four columns: normal, hot (told
// CM_MOUSEENTER), focused (the column's edit holds the focus, the others show their focused
// drawing where they have one) and disabled. "--look=0" draws the classic look, "--look=1" the
// library's own images and palette. It prints the colours of fixed points as the layer composed
// them ("check <name> <x> <y> <RRGGBB>"), then "ready", and runs until it is ended; with --once
// it exits after the checks.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/TextInput.h"
#include "xp/XPLabels.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPLookSwitch.h"
#include "xp/XPModule.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPLists.h"
#include "xp/controls/XPScrolls.h"
#include "xp/edits/XPSpinEdits.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;

namespace {

constexpr int kFormLeft = 40, kFormTop = 20;
constexpr int kColumnWidth = 190, kFirstColumn = 110, kRowHeight = 34;
const char* const kColumns[4] = {"Normal", "Hot", "Focused", "Disabled"};

template <class T>
T* Place(TWinControl* parent, int column, int row, int width, int height) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(kFirstColumn + column * kColumnWidth, 40 + row * kRowHeight, width, height);
  return c;
}

void Label(TWinControl* parent, const char* caption, int left, int top) {
  auto* label = new TXPLabel(parent);
  label->SetParent(parent);
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(caption);
}

// The state of a column: hot through CM_MOUSEENTER, disabled through Enabled.
void ApplyState(TControl* control, int column) {
  if (column == 1) control->Perform(CM_MOUSEENTER, 0, 0);
  if (column == 3) control->SetEnabled(false);
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  const int look = options.Look;

  TForm form(nullptr);
  Application->CreateForm(&form);
  form.SetCaption(look == 1 ? "Edits and buttons: own look" : "Edits and buttons: classic look");
  form.SetBorderStyle(TFormBorderStyle::bsSingle);
  form.SetBounds(kFormLeft, kFormTop, kFirstColumn + 4 * kColumnWidth + 10, 600);
  form.Font().SetHeight(-12);
  form.SetColor(clBtnFace);

  const char* rows[] = {"Edit", "Password", "Number", "Spin edit", "Button edit", "Push buttons", "Bit buttons",
                        "Check boxes", "Radio buttons", "Scroll bars"};
  for (int r = 0; r < 10; ++r) Label(&form, rows[r], 10, 44 + r * kRowHeight);
  Label(&form, "List box", 10, 44 + 13 * kRowHeight);
  for (int c = 0; c < 4; ++c) Label(&form, kColumns[c], kFirstColumn + c * kColumnWidth, 14);

  std::vector<TCustomXPEdit*> focusable;
  TXPEdit* firstEdit = nullptr;
  TWinXPCustomButton* firstButton = nullptr;
  TXPCheckBox* firstCheck = nullptr;
  TCustomXPScrollBar* firstBar = nullptr;
  for (int c = 0; c < 4; ++c) {
    auto* edit = Place<TXPEdit>(&form, c, 0, 170, 21);
    edit->SetText("Some text to edit");
    if (c == 2) {
      edit->SetSelStart(5);
      edit->SetSelLength(4);
    }
    auto* password = Place<TXPEdit>(&form, c, 1, 170, 21);
    password->SetText("secret");
    password->SetPasswordChar(U'*');
    auto* number = Place<TXPEdit>(&form, c, 2, 170, 21);
    number->SetNumberType(ntFloat);
    number->SetNumberPrecision(2);
    number->SetNumberValue(1234.5);
    auto* spin = Place<TXPSpinEdit>(&form, c, 3, 170, 21);
    spin->SetMinValue(0);
    spin->SetMaxValue(100);
    spin->SetValue(42);
    auto* buttonEdit = Place<TXPButtonEdit>(&form, c, 4, 170, 21);
    buttonEdit->SetText("C:\\Projects\\board");

    auto* push = Place<TXPBitBtn>(&form, c, 5, 80, 25);
    push->SetCaption("&Default");
    push->SetDefault(c == 0);
    auto* shield = Place<TXPBitBtn>(&form, c, 5, 85, 25);
    shield->SetLeft(shield->Left() + 86);
    shield->SetCaption("Shield");
    shield->Perform(BCM_SETSHIELD, 0, 1);
    const TBitBtnKind kinds[3] = {bkOK, bkCancel, bkHelp};
    TXPBitBtn* kindButtons[3];
    // Widths that fit "OK", "Cancel" and "Help" with their glyphs inside one column.
    const int widths[3] = {50, 72, 60};
    for (int k = 0, offset = 0; k < 3; offset += widths[k] + 1, ++k) {
      kindButtons[k] = Place<TXPBitBtn>(&form, c, 6, widths[k], 25);
      kindButtons[k]->SetLeft(kindButtons[k]->Left() + offset);
      kindButtons[k]->SetKind(kinds[k]);
      kindButtons[k]->SetDefault(false);
    }
    const TCheckBoxState states[3] = {cbUnchecked, cbChecked, cbGrayed};
    TXPCheckBox* checks[3];
    for (int k = 0; k < 3; ++k) {
      checks[k] = Place<TXPCheckBox>(&form, c, 7, 56, 17);
      checks[k]->SetLeft(checks[k]->Left() + k * 58);
      checks[k]->AllowGrayed = true;
      checks[k]->SetCaption(k == 0 ? "Off" : k == 1 ? "On" : "Mixed");
      checks[k]->SetState(states[k]);
    }
    auto* panel = new TPanel(&form);  // each column's radio group
    panel->SetParent(&form);
    panel->SetBevelOuter(TPanelBevel::bvNone);
    panel->SetCaption("");
    panel->SetBounds(kFirstColumn + c * kColumnWidth, 40 + 8 * kRowHeight, 180, 20);
    TXPRadioButton* radios[2];
    for (int k = 0; k < 2; ++k) {
      radios[k] = new TXPRadioButton(panel);
      radios[k]->SetParent(panel);
      radios[k]->SetBounds(k * 80, 1, 76, 17);
      radios[k]->SetCaption(k == 0 ? "First" : "Second");
    }
    radios[1]->SetChecked(true);
    auto* horizontal = Place<TCustomXPScrollBar>(&form, c, 9, 140, 17);
    horizontal->SetPageSize(20);
    horizontal->SetPosition(30);
    auto* vertical = Place<TCustomXPScrollBar>(&form, c, 9, 17, 90);
    vertical->SetKind(sbVertical);
    vertical->SetBounds(vertical->Left() + 150, vertical->Top(), 17, 90);
    vertical->SetPageSize(30);
    vertical->SetPosition(50);

    auto* list = Place<TXPListBox>(&form, c, 13, 170, 90);
    list->SetUseCheckBoxes(true);
    list->AllowGrayed = true;
    const char* items[] = {"Board outline", "Copper layers", "Drill table", "Silkscreen", "Solder mask", "Paste"};
    for (const char* item : items) list->Items().Add(item);
    list->SetChecked(1, true);
    list->SetState(2, cbGrayed);
    list->SetItemIndex(1);

    TControl* all[] = {list, edit,      password,  number,    spin,      buttonEdit, push,      shield,
                       kindButtons[0], kindButtons[1], kindButtons[2], checks[0], checks[1], checks[2],
                       radios[0], radios[1], horizontal, vertical};
    for (TControl* control : all) ApplyState(control, c);
    if (c == 2) focusable.push_back(edit);
    if (c == 0) {
      firstEdit = edit;
      firstButton = push;
      firstCheck = checks[1];
      firstBar = horizontal;
    }
  }

  form.Show();
  Application->ProcessMessages();
  if (!focusable.empty()) focusable.front()->SetFocus();
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  PrintCheck(screen, "edit-background", firstEdit->ClientToScreen({firstEdit->Width() - 12, 10}));
  PrintCheck(screen, "push-button-face", firstButton->ClientToScreen({6, firstButton->Height() / 2}));
  PrintCheck(screen, "check-box", firstCheck->ClientToScreen({6, firstCheck->Height() / 2}));
  PrintCheck(screen, "scroll-shaft", firstBar->ClientToScreen({firstBar->BtnSize() + 2, 8}));
  ReleaseDC(nullptr, screen);
  return FinishDemo(options);
}
