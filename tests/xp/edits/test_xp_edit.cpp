// The own-drawn edit in a window: keys and word moves, the mouse selection with AutoSelect, the
// input method's commit, the clipboard and password edits, the standard context menu, the text
// messages, the register of transparent edits, and the selection drawn in its colours.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gui/Clipbrd.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPLookAndFeel.h"
#include "xp/edits/XPEditResources.h"
#include "xp/edits/XPEdits.h"

using namespace gui;

namespace {

struct EditForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPEdit* edit = nullptr;
  TXPEdit* other = nullptr;
  int changes = 0;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 120);
    other = new TXPEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 60, 120, 21);
    edit = new TXPEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 200, 21);
    edit->OnChange = [this](::TObject*) { ++changes; };
    form.Show();
    other->SetFocus();
    test::PumpPending();
  }
  HWND H() { return edit->Handle(); }
  void Focus() {
    edit->SetFocus();
    test::PumpPending();
  }
  // The client x of the boundary before character i.
  int XOf(int i) { return edit->GetEditRect().Left + edit->Model().TextWidth(0, i); }
};

}  // namespace

TEST_F(EditForm, CtrlArrowsMoveByWordsAndShiftExtends) {
  edit->SetText("ab cd");
  Focus();
  edit->SetSelStart(4);
  test::KeyClick(H(), VK_LEFT, {ssCtrl});
  test::PumpPending();
  EXPECT_EQ(edit->Model().CaretPos(), 3);
  test::KeyClick(H(), VK_LEFT, {ssCtrl});
  test::PumpPending();
  EXPECT_EQ(edit->Model().CaretPos(), 0);
  test::KeyClick(H(), VK_END, {ssShift});
  test::PumpPending();
  EXPECT_EQ(edit->SelText(), "ab cd");
  test::KeyClick(H(), VK_HOME);
  test::KeyClick(H(), VK_DELETE);
  test::PumpPending();
  EXPECT_EQ(edit->Text(), "b cd");
  test::TypeText(H(), "x");
  test::KeyClick(H(), VK_BACK);
  test::KeyClick(H(), VK_BACK);  // nothing before the caret
  test::PumpPending();
  EXPECT_EQ(edit->Text(), "b cd");
}

TEST_F(EditForm, ClickWithAutoSelectSelectsAllButADragSelectsTheRange) {
  edit->SetText("hello world");
  ASSERT_FALSE(edit->Focused());
  const int y = 10;
  test::MouseClick(H(), {XOf(3), y});
  test::PumpPending();
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->SelLength(), 11);  // selected on release

  other->SetFocus();
  test::PumpPending();
  clock.Advance(1000);
  test::MousePress(H(), {XOf(1), y});
  test::MouseMove(H(), {XOf(5), y});
  test::MouseRelease(H(), {XOf(5), y});
  test::PumpPending();
  EXPECT_EQ(edit->SelText(), "ello");
}

TEST_F(EditForm, InputMethodCommitIsInsertedWholeWithOneChange) {
  Focus();
  changes = 0;
  test::CommitInputMethodText(H(), "a\xF0\x9F\x98\x80z");  // a character outside the BMP between two
  test::PumpPending();
  EXPECT_EQ(edit->Text(), "a\xF0\x9F\x98\x80z");
  EXPECT_EQ(edit->Model().Length(), 3);
  EXPECT_EQ(changes, 1);
}

TEST_F(EditForm, PasswordNeverReachesTheClipboard) {
  Clipboard().SetAsText("before");
  edit->SetText("secret");
  edit->SetPasswordChar(U'*');
  edit->SelectAll();
  EXPECT_EQ(edit->CopyToClipboard(), S_OK);
  EXPECT_EQ(Clipboard().AsText(), "before");
  EXPECT_EQ(edit->CutToClipboard(), S_OK);
  EXPECT_EQ(Clipboard().AsText(), "before");
  EXPECT_EQ(edit->Text(), "");

  char buffer[16] = {};
  edit->SetText("x");
  EXPECT_EQ(edit->Perform(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 1);
  EXPECT_STREQ(buffer, "x");  // WM_GETTEXT answers the text: messages stay in the process
}

TEST_F(EditForm, ReadOnlyContextMenuCutCopiesAndDeleteDoesNothing) {
  edit->SetText("keep this");
  edit->SetReadOnly(true);
  edit->SetSelStart(0);
  edit->SetSelLength(4);
  Clipboard().SetAsText("old");
  TPopupMenu* menu = edit->GetPopupMenu();
  ASSERT_EQ(menu, TXPEditResourceManager::StandardEditPopupMenu());
  ASSERT_EQ(menu->Items()->Count(), 8);
  const char* captions[] = {"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(menu->Items()->Items(i)->Caption(), captions[i]);
  EXPECT_FALSE(TXPEditResourceManager::MenuItemUndo()->Enabled);
  EXPECT_TRUE(TXPEditResourceManager::MenuItemCut()->Enabled);
  EXPECT_TRUE(TXPEditResourceManager::MenuItemDelete()->Enabled);
  EXPECT_TRUE(TXPEditResourceManager::MenuItemPaste()->Enabled);
  EXPECT_TRUE(TXPEditResourceManager::MenuItemSelectAll()->Enabled);

  TXPEditResourceManager::MenuItemCut()->Click();
  EXPECT_EQ(Clipboard().AsText(), "keep");
  EXPECT_EQ(edit->Text(), "keep this");
  TXPEditResourceManager::MenuItemDelete()->Click();
  EXPECT_EQ(edit->Text(), "keep this");

  // A menu bound to a component without the edit operations does nothing.
  menu->PopupComponent = &form;
  TXPEditResourceManager::MenuItemSelectAll()->Click();
  EXPECT_EQ(edit->SelLength(), 4);

  // A freed edit is forgotten by the menu it was bound to.
  edit->GetPopupMenu();
  delete edit;
  edit = nullptr;
  EXPECT_EQ(menu->PopupComponent, nullptr);
  TXPEditResourceManager::MenuItemSelectAll()->Click();
}

TEST_F(EditForm, TextMessagesAndValueProtocol) {
  edit->SetText("abc\xC3\xA9");  // "abcé": the last character takes two bytes
  char buffer[5] = {};
  // Four bytes fit besides the terminator, but that would split the last character.
  EXPECT_EQ(edit->Perform(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(edit->Perform(WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new")), 1);
  EXPECT_EQ(edit->Text(), "new");
  EXPECT_FALSE(edit->CanUndo());

  EXPECT_TRUE(edit->IsValueChanged());
  edit->StoreValue();
  EXPECT_FALSE(edit->IsValueChanged());
  Focus();
  test::TypeText(H(), "q");
  test::PumpPending();
  EXPECT_EQ(edit->Text(), "q");  // focusing selected all; typing replaced it
  EXPECT_TRUE(IsAnyValueChanged(&form));
}

TEST_F(EditForm, TransparentEditsShareOneHook) {
  const int before = TXPEditResourceManager::TransparentEditCount();
  edit->SetTransparent(true);
  other->SetTransparent(true);
  EXPECT_EQ(TXPEditResourceManager::TransparentEditCount(), before + 2);
  EXPECT_TRUE(TXPEditResourceManager::HookInstalled());
  edit->SetTransparent(false);
  delete other;  // destruction leaves the register
  other = nullptr;
  EXPECT_EQ(TXPEditResourceManager::TransparentEditCount(), before);
  if (before == 0) {
    EXPECT_FALSE(TXPEditResourceManager::HookInstalled());
  }
}

TEST_F(EditForm, SelectionIsDrawnInTheSelectionColours) {
  edit->SetText("WWWW");
  Focus();
  edit->SetSelStart(0);
  edit->SetSelLength(2);
  auto image = test::GetWindowImage(H());
  const int b = (edit->Width() - edit->ClientWidth()) / 2;  // the window's border
  const TPoint inside{XOf(1), edit->GetEditRect().Top + 2};
  const TPoint outside{edit->GetEditRect().Right - 3, edit->GetEditRect().Top + 2};
  EXPECT_EQ(test::PixelAt(*image, outside.X + b, outside.Y + b) & 0xFFFFFF, ColorToRGBValue(XPWindowColor) & 0xFFFFFF);
  int selectionPixels = 0;
  const COLORREF selection = ColorToRGBValue(XPSelectionColor) & 0xFFFFFF;
  for (int x = XOf(0); x < XOf(2); ++x)
    for (int y = inside.Y; y < inside.Y + 8; ++y) selectionPixels += (test::PixelAt(*image, x + b, y + b) & 0xFFFFFF) == selection;
  EXPECT_GT(selectionPixels, 10);
}

// A text given while the edit's window is not yet made (its page hidden) is shown from its start
// once the page shows.
TEST(EditOnAHiddenPage, ShowsItsTextFromTheStart) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 200, 60);
  auto* page = new TCustomControl(&form);
  page->SetParent(&form);
  page->SetBounds(0, 0, 200, 60);
  page->SetVisible(false);
  auto* edit = new TXPEdit(&form);
  edit->SetParent(page);
  edit->SetBounds(10, 10, 72, 21);
  form.Show();
  test::PumpPending();
  edit->SetText("255");
  page->SetVisible(true);
  test::PumpPending();
  EXPECT_EQ(edit->Model().FirstChar(), 0);
  EXPECT_EQ(edit->Model().CharPartialVisibleCount(), 3);
}
