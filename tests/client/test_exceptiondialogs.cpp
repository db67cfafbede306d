// The error dialog and the send dialog offscreen: what they show, which answers they give back,
// Escape in the memos, and the memo control itself.
#include <gtest/gtest.h>

#include "api/Api.h"
#include "client/ExceptionDialogs.h"
#include "common/RT_ApiImports.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Memo.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "preferences/SystemPreferences.h"
#include "tests/client/RoutingTestSupport.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/edits/XPEdits.h"

namespace {

using namespace gui;

// The shown form of that name.
TCustomForm* ShownDialogForm(const std::string& name) {
  // The first match wins. With no such form on the screen the result is null, which DialogPart
  // passes on instead of failing.
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Name() == name) return Screen->Forms(i);
  return nullptr;
}

// Null comes back for a null form, an unknown component name and a component of another class
// alike, so one null check on the result covers all three.
template <class T>
T* DialogPart(TCustomForm* form, const char* name) {
  return form ? dynamic_cast<T*>(form->FindComponent(name)) : nullptr;
}

// Binds the options manager function before the test body and undoes it afterwards, so neither the
// binding nor a forced debug setting reaches the next test.
class ExceptionDialogsTest : public TRoutingTest {
 protected:
  ExceptionDialogsTest() { BindClientAPI_GetOptionsManager(&ClientAPI_GetOptionsManager); }
  ~ExceptionDialogsTest() override {
    BindClientAPI_GetOptionsManager(nullptr);
    // The error dialog test forces 1 or 0 here. The destructor runs after a failed assertion too,
    // so the reset to -1 is not skipped.
    ForceProgramDebugInformationForTesting(-1);
  }
};

// The call that shows the dialog returns only once it is closed. The work inside the dialog is
// therefore posted first and runs while the form is open.
TEST_F(ExceptionDialogsTest, EscapeInEitherMemoCancelsTheSendDialog) {
  for (const char* memoName : {"Memo_UserReport", "Memo_Report"}) {
    std::string report;
    PostCall([&] {
      TCustomForm* form = ShownDialogForm("SendBugReportForm");
      TMemo* memo = DialogPart<TMemo>(form, memoName);
      ASSERT_NE(memo, nullptr);
      // Read before the key is sent, since Escape closes the dialog. The check itself waits until
      // the call has returned.
      report = DialogPart<TMemo>(form, "Memo_Report")->Text();
      memo->SetFocus();
      test::KeyClick(memo->Handle(), VK_ESCAPE);
    });
    TBugReportAnswers answers;
    EXPECT_FALSE(ShowSendBugReportForm("frame 1\r\nframe 2", answers)) << memoName;
    EXPECT_EQ(report, "frame 1\r\nframe 2");
  }
}

TEST_F(ExceptionDialogsTest, OkTakesOnlyChangedFieldsAndStoresThem) {
  // One preference starts off and the other on, and only the first is ticked in the dialog. Both
  // answers being true then shows one value taken from the click and one from the stored
  // preference.
  GetSystemPreferences().BugReportIncludesSettings = false;
  GetSystemPreferences().BugReportIncludesScreenshot = true;
  PostCall([&] {
    TCustomForm* form = ShownDialogForm("SendBugReportForm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(DialogPart<TXPCheckBox>(form, "Check_IncludeSettings")->Text(), "Include " + GetProductName() + " preferences");
    EXPECT_FALSE(DialogPart<TXPCheckBox>(form, "Check_IncludeSettings")->GetChecked());
    auto* name = DialogPart<TCustomXPEdit>(form, "txtUserName");
    // As typing leaves it: the text and the edit's modified flag.
    name->SetText("Bob");
    name->SetModified(true);
    DialogPart<TXPCheckBox>(form, "Check_IncludeSettings")->SetChecked(true);
    DialogPart<TButton>(form, "Button2")->Click();
  });
  TBugReportAnswers answers;
  ASSERT_TRUE(ShowSendBugReportForm("report", answers));
  EXPECT_EQ(answers.Name, "Bob");
  // Fields nobody edited come back as empty strings.
  EXPECT_EQ(answers.Email, "");
  EXPECT_EQ(answers.Comments, "");
  EXPECT_TRUE(answers.IncludeSettings && answers.IncludeScreenshot);
  EXPECT_TRUE(GetSystemPreferences().BugReportIncludesSettings);
  // The stored name is the field's text next time, not modified.
  std::string shownName;
  PostCall([&] {
    TCustomForm* form = ShownDialogForm("SendBugReportForm");
    shownName = DialogPart<TCustomXPEdit>(form, "txtUserName")->Text();
    DialogPart<TButton>(form, "Button2")->Click();
  });
  TBugReportAnswers again;
  ASSERT_TRUE(ShowSendBugReportForm("report", again));
  EXPECT_EQ(shownName, "Bob");
  // The field showed "Bob", but its modified flag was not set this time, so the answer stays
  // empty.
  EXPECT_EQ(again.Name, "");
}

TEST_F(ExceptionDialogsTest, TheErrorDialogShowsTheInformationAndOffersSendingByDebugInformation) {
  for (const int debug : {1, 0}) {
    ForceProgramDebugInformationForTesting(debug);
    // Starts as the opposite of the expected value: for debug 1 it is false and true is expected.
    // A posted call that never ran would fail the check.
    bool sendShown = !debug;
    std::string information, caption;
    PostCall([&] {
      TCustomForm* form = ShownDialogForm("ExceptionIgnore");
      ASSERT_NE(form, nullptr);
      caption = form->Text();
      sendShown = DialogPart<TButton>(form, "Button_SendBugReport")->Visible();
      information = DialogPart<TMemo>(form, "Information")->Text();
      test::KeyClick(form->Handle(), VK_ESCAPE);
    });
    TExceptionIgnore dialog;
    // Execute answers true even though the dialog was closed with Escape.
    EXPECT_TRUE(dialog.Execute("Cannot open the file"));
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(sendShown, debug == 1);
    // The memo puts two line breaks before the message.
    EXPECT_EQ(information, "\r\n\r\nCannot open the file");
  }
}

TEST(MemoControl, TypingEditingAndReadOnly) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetBounds(4, 4, 280, 150);
  form.Show();
  memo->SetText("one\r\ntwo");
  EXPECT_EQ(memo->LineCount(), 2);
  // Text set by code does not count as a modification; typing below does.
  EXPECT_FALSE(memo->Modified());
  memo->SetFocus();
  test::PumpPending();
  ASSERT_TRUE(memo->Focused());
  memo->SetCaret(1, 3);
  test::TypeText(memo->Handle(), "!");
  test::PumpPending();
  test::KeyClick(memo->Handle(), VK_RETURN);
  test::PumpPending();
  test::TypeText(memo->Handle(), "\xc3\xa4");  // a character of two bytes
  test::PumpPending();
  // One Backspace has to remove both bytes. Were only the last one removed, a stray \xc3 would
  // stand before the "x" in the text compared below.
  test::KeyClick(memo->Handle(), VK_BACK);
  test::PumpPending();
  test::TypeText(memo->Handle(), "x");
  test::PumpPending();
  EXPECT_EQ(memo->Text(), "one\r\ntwo!\r\nx");
  EXPECT_TRUE(memo->Modified());
  // Read-only stops typed characters and Backspace, so the text stays as it was, while Ctrl+A
  // still selects all of it.
  memo->ReadOnly = true;
  test::TypeText(memo->Handle(), "y");
  test::PumpPending();
  test::KeyClick(memo->Handle(), VK_BACK);
  test::PumpPending();
  EXPECT_EQ(memo->Text(), "one\r\ntwo!\r\nx");
  test::KeyClick(memo->Handle(), 'A', {ssCtrl});
  test::PumpPending();
  EXPECT_EQ(memo->SelText(), memo->Text());
}

}  // namespace
