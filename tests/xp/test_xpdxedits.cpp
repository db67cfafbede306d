// The in-place editors of tree-list cells: the edit's defaults and Unicode text with the surrogate
// mend, Ctrl+Enter on a hidden button, the double click and the theme state; the in-place combo
// box's completion, the list-style search on the fake clock, closing by its own button, the list's
// automatic width and height, and the case rule it keeps.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "platform/gui/treelist/InplaceEdit.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/XPTreeList.h"
#include "xp/edits/XPDXCombo.h"
#include "xp/edits/XPDXEdits.h"

using namespace gui;

namespace {

// Shows the settings the in-place edit keeps protected.
class TDXEditProbe : public TXPDXEdit {
 public:
  using TXPDXEdit::TXPDXEdit;
  using TCustomXPDXEdit::BorderStyle;
};

// A form with a two-column tree of two rows, the second one outside ASCII. The form owns the tree.
// The clock is declared first, so it is destroyed last and the fake time outlasts the controls.
struct DXEditFixture : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPTreeList* tree = nullptr;
  int edited = 0;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 420, 260);
    tree = new TXPTreeList(&form);
    tree->SetParent(&form);
    tree->SetBounds(10, 10, 380, 200);
    tree->Options.Exclude(aoAutoWidth);
    for (int c = 0; c < 2; ++c) tree->CreateColumn()->Width = 170;
    tree->Add()->SetStrings(0, "alpha beta");
    tree->Add()->SetStrings(0, "\xCE\xB1\xCE\xB2\xCE\xB3 \xF0\x9D\x84\x9E");  // Greek and a character beyond the BMP
    tree->OnEditedAndChanged = [this](::TObject*, TdxTreeListNode*) { ++edited; };
    form.Show();
    test::PumpPending();
  }
  // Opens the editor the way a user would reach it: focused node, then focused column, then
  // EditCell, with the waiting messages handled before the editor is fetched. The result can be
  // null, so the tests assert it before use.
  TdxInplaceEdit* EditRow(int row) {
    tree->SetFocusedNode(tree->Items(row));
    tree->SetFocusedColumn(0);
    tree->EditCell();
    test::PumpPending();
    return tree->InplaceEditor();
  }
};

struct DXComboFixture : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPDXCombobox* combo = nullptr;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 500, 400);
    combo = new TXPDXCombobox(&form);
    combo->SetParent(&form);
    combo->SetBounds(20, 20, 150, 21);
    // The order of the items matters to the tests, because a search starts after the current item
    // and wraps round: "apple" is 0, "apricot" 1, "banana" 2 and "bar" 3.
    for (const char* item : {"apple", "apricot", "banana", "bar"}) combo->Items().Add(item);
    form.Show();
    test::PumpPending();
    combo->SetFocus();
    test::PumpPending();
  }
  void Type(const char* text) {
    test::TypeText(combo->Handle(), text);
    test::PumpPending();
  }
};

}  // namespace

TEST(DXEditDefaults, NewEditorHasNoBorderAndTheSize) {
  TDXEditProbe edit(nullptr);
  EXPECT_EQ(edit.Width(), 121);
  EXPECT_EQ(edit.Height(), 21);
  EXPECT_EQ(edit.BorderStyle(), TBorderStyle::bsNone);
  TXPDXCustomButtonEdit button(nullptr);
  EXPECT_EQ(button.Width(), 145);
  EXPECT_EQ(button.Button()->Width(), 19);
}

TEST_F(DXEditFixture, UnicodeCellsEditUnchangedAndSurrogatePairsJoin) {
  TdxInplaceEdit* editor = EditRow(1);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->EditingText(), tree->Items(1)->Strings(0));
  // Enter on untouched text closes the edit without counting as a change, so OnEditedAndChanged
  // must not fire and the counter stays 0.
  test::KeyClick(editor->Handle(), VK_RETURN);
  test::PumpPending();
  EXPECT_EQ(tree->Items(1)->Strings(0), "\xCE\xB1\xCE\xB2\xCE\xB3 \xF0\x9D\x84\x9E");
  EXPECT_EQ(edited, 0);
  // Typed as two character messages outside a composition: one character, inserted once. A lone
  // surrogate of either kind is dropped.
  editor = EditRow(0);
  ASSERT_NE(editor, nullptr);
  // 0xD834 and 0xDD1E join as 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E, which is F0 9D 84 9E in
  // UTF-8. The next two messages are a low half without a high one before it and a high half
  // followed by a plain letter.
  SendMessage(editor->Handle(), WM_CHAR, 0xD834, 0);
  SendMessage(editor->Handle(), WM_CHAR, 0xDD1E, 0);
  SendMessage(editor->Handle(), WM_CHAR, 0xDD1E, 0);
  SendMessage(editor->Handle(), WM_CHAR, 0xD834, 0);
  SendMessage(editor->Handle(), WM_CHAR, 'x', 0);
  // The old "alpha beta" is gone as well: the first character typed into a freshly opened editor
  // replaces the whole cell text.
  EXPECT_EQ(editor->EditingText(), "\xF0\x9D\x84\x9Ex");
  test::KeyClick(editor->Handle(), VK_RETURN);
  test::PumpPending();
  EXPECT_EQ(tree->Items(0)->Strings(0), "\xF0\x9D\x84\x9Ex");
  EXPECT_EQ(edited, 1);
}

TEST_F(DXEditFixture, DoubleClickSelectsAWordAndStaysInTheEditor) {
  int treeDoubleClicks = 0;
  tree->OnDblClick = [&](::TObject*) { ++treeDoubleClicks; };
  auto* editor = dynamic_cast<TCustomXPDXEdit*>(EditRow(0));
  ASSERT_NE(editor, nullptr);
  const TRect area = editor->GetEditRect();
  // The canvas must measure with the editor's own font, otherwise the computed point could fall in
  // another word.
  editor->Canvas().SetFont(editor->Font());
  // The width of "alpha be" leads to the middle of "beta", and half the height keeps the point on
  // the text line.
  const TPoint inLastWord{area.Left + editor->Canvas().TextWidth("alpha be"), (area.Top + area.Bottom) / 2};
  test::MouseClick(editor->Handle(), inLastWord);
  // The fake clock stands still between the two clicks, so they count as a double click. It has to
  // end in the editor: the tree's OnDblClick stays at 0 and the cell remains in edit mode.
  test::MouseClick(editor->Handle(), inLastWord);
  test::PumpPending();
  EXPECT_EQ(editor->SelText(), "beta");
  EXPECT_EQ(treeDoubleClicks, 0);
  EXPECT_TRUE(tree->IsEditing());
}

TEST_F(DXEditFixture, CtrlEnterClicksTheHiddenButtonAndReadOnlyIsTheThemeState) {
  auto* edit = new TXPDXCustomButtonEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(10, 220, 145, 21);
  int clicks = 0;
  edit->OnButtonClick = [&](::TObject*) { ++clicks; };
  // Hiding the button takes away only the mouse's way to it; Ctrl+Enter must still raise
  // OnButtonClick.
  edit->SetShowButton(false);
  test::PumpPending();
  edit->SetFocus();
  test::PumpPending();
  EXPECT_EQ(edit->GetThemeState(), teEditTextFocused);
  test::KeyClick(edit->Handle(), VK_RETURN, {ssCtrl});
  test::PumpPending();
  EXPECT_EQ(clicks, 1);
  TdxInplaceEditParams params;
  params.ReadOnly = true;
  params.Text = "fixed";
  edit->Prepare(params);
  // The edit was focused before and nothing has moved the focus, so this shows that read-only
  // outranks focused when the theme state is chosen.
  EXPECT_EQ(edit->GetThemeState(), teEditTextReadOnly);
}

TEST_F(DXComboFixture, TypingCompletesAndBackspaceKeepsTheTypedLetters) {
  Type("a");
  EXPECT_EQ(combo->Text(), "apple");
  // The completed rest is left selected, from the end of the typed part: 1 typed letter and 4 of
  // "apple" selected. The next key therefore overwrites the completion and extends the typed
  // prefix.
  EXPECT_EQ(combo->SelStart(), 1);
  EXPECT_EQ(combo->SelLength(), 4);
  Type("p");  // the search goes on after the current item
  EXPECT_EQ(combo->Text(), "apricot");
  Type("r");
  // The prefix is now "apr". The search runs past "banana", "bar" and "apple" and comes back to
  // "apricot" itself, so the current item is also a candidate, the last one.
  EXPECT_EQ(combo->Text(), "apricot");
  EXPECT_EQ(combo->SelStart(), 3);
  EXPECT_EQ(combo->SelLength(), 4);
  test::KeyClick(combo->Handle(), VK_BACK);
  test::PumpPending();
  // Backspace removes just the selected "icot" and must not complete again, or the user could
  // never get rid of a completion. "apr" is no item, so the index falls to -1.
  EXPECT_EQ(combo->Text(), "apr");
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(DXComboFixture, ListStyleSearchesTogetherWithin499Milliseconds) {
  combo->SetStyle(xpdx::csDropDownList);
  Type("b");
  EXPECT_EQ(combo->Text(), "banana");
  // One millisecond short of the limit, so "a" is added to "b". At 500 the earlier letters are
  // dropped; had they been kept, the search would be for "baa", which no item matches.
  clock.Advance(499);
  Type("a");
  EXPECT_EQ(combo->Text(), "bar");  // "ba", searched after the current item
  clock.Advance(500);
  Type("a");
  // The current item is "bar", the last one, so the new search wraps round to the start of the
  // list.
  EXPECT_EQ(combo->Text(), "apple");  // a new search for "a"
  combo->SetDroppedDown(false);
}

TEST_F(DXComboFixture, ItsButtonClosesTheOpenListWithoutReopening) {
  combo->SetDroppedDown(true);
  test::PumpPending();
  ASSERT_TRUE(combo->DroppedDown());
  // The button's bounds are in the combo's client coordinates, so its centre can be clicked
  // through the combo's own window handle.
  const TRect b = combo->Button()->BoundsRect();
  test::MouseClick(combo->Handle(), {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  test::PumpPending();
  // Pressing the button while the list is open could close the list and then open it again within
  // one click; the state is read after all messages are handled, when a reopened list would show.
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_FALSE(combo->PopupList()->Visible());
  EXPECT_FALSE(combo->Flag2);
}

TEST_F(DXComboFixture, ListWidthAndHeightRules) {
  // Narrower than the items, so that the width of the list comes from its contents and not from
  // the combo.
  combo->SetWidth(40);
  combo->SetDropDownCount(2);
  int widest = 0;
  for (int i = 0; i < combo->Items().Count(); ++i) widest = std::max(widest, combo->GetItemWidth(i));
  const int border = 2 * (GetSystemMetrics(SM_CXBORDER) + 2);
  // Opens the list, reads its width and closes it again. The width is worked out on opening, so
  // each call sees the items and the DropDownCount set just before it.
  auto openWidth = [&] {
    combo->SetDroppedDown(true);
    test::PumpPending();
    const int w = combo->PopupList()->Width();
    combo->SetDroppedDown(false);
    test::PumpPending();
    return w;
  };
  // Four items against a DropDownCount of 2 need a scroll bar, whose width is added. With a count
  // of 8 below, all four fit and that term drops out.
  EXPECT_EQ(openWidth(), widest + GetScrollBarSize() + border + 8);  // more items than DropDownCount
  combo->SetDropDownCount(8);
  EXPECT_EQ(openWidth(), widest + border + 8);
  combo->Items().Add(std::string(200, 'W'));
  // Two hundred wide letters go beyond the limit, so the content width stops at 400 and only the
  // fixed 8 is added.
  EXPECT_EQ(openWidth(), 400 + 8);
  combo->Items().Clear();
  combo->SetDroppedDown(true);
  test::PumpPending();
  // One row inside the list's frame (two system border heights, or the wider frame of the look).
  TRect window, client;
  GetWindowRect(combo->PopupList()->Handle(), window);
  GetClientRect(combo->PopupList()->Handle(), client);
  EXPECT_GE(window.Height() - client.Height(), 2 * GetSystemMetrics(SM_CYBORDER));
  // A list without items still opens, and at a height of one row instead of zero.
  EXPECT_EQ(client.Height(), combo->PopupList()->RowHeight());
  combo->SetDroppedDown(false);
}

TEST_F(DXComboFixture, CaseSensitiveReadsTrueYetLookupsIgnoreCaseUntilSetAgain) {
  combo->Items().Clear();
  combo->Items().Add("abc");
  combo->SetStyle(xpdx::csDropDownList);
  EXPECT_TRUE(combo->CaseSensitive());
  combo->SetText("ABC");
  // "ABC" finds "abc" although the property already reads true: the reading and the rule the
  // lookups use are not yet in step.
  EXPECT_EQ(combo->ItemIndex(), 0);
  // False goes first because the property already reads true; the second call is then a real
  // change of value, after which lookups follow the case.
  combo->SetCaseSensitive(false);
  combo->SetCaseSensitive(true);
  combo->SetText("ABC");
  EXPECT_EQ(combo->ItemIndex(), -1);
  // In the list style the text has to be one of the items, so a text that is not found leaves the
  // combo empty instead of being kept.
  EXPECT_EQ(combo->Text(), "");
}
