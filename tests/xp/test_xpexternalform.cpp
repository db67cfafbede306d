// The host of plug-in forms: attaching, detaching and switching forms, bounds, destruction,
// transparency through the private message, Tab passed to the dialog without looping, and Enter
// and Escape in hosted windows that are not controls of the class library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/xp/ExternalFormRecorder.h"
#include "xp/forms/ExternalFormHost.h"

using namespace gui;

namespace {

using TCalls = std::vector<std::string>;

// Hosted is a member of the fixture and so outlives the form: TearDown deletes the form, and the
// host it owns, while the hosted form can still take the calls made during destruction.
struct TExternalFormTest : ::testing::Test {
  TForm* Form = nullptr;
  TServerExternalFormComponent* Host = nullptr;
  TRecordingExternalForm Hosted;

  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(50, 50, 500, 400);
    // The form's colour differs from the one the transparency test gives the panel, so a pixel
    // tells which of the two was painted.
    Form->SetColor(0x3050C0);
    Host = new TServerExternalFormComponent(Form);
    Host->SetParent(Form);
    Host->SetBounds(20, 20, 200, 100);
    Form->Show();
    test::PumpPending();
  }
  void TearDown() override { delete Form; }
};

TEST_F(TExternalFormTest, AttachingDetachingAndTheSameFormAgain) {
  Host->SetExternalForm(&Hosted);
  EXPECT_EQ(Host->Text(), "Hosted");
  EXPECT_EQ(Hosted.Holder, static_cast<IExternalFormHolder*>(Host));
  // The panel had a window: the form hears of its end, then of the new one.
  EXPECT_EQ(Hosted.Calls, (TCalls{"ParentWindowDestroyed", "SetParentWindow(holder)", "ParentWindowCreated"}));
  HWND panel = nullptr;
  EXPECT_EQ(Hosted.Holder->GetParentWindow(panel), S_OK);
  EXPECT_EQ(panel, Host->Handle());

  Hosted.Calls.clear();
  Host->SetExternalForm(&Hosted);
  // Setting the form that is already attached is a no-op; otherwise the hosted form would lose its
  // parent window and get it back for nothing.
  EXPECT_TRUE(Hosted.Calls.empty());

  Host->SetExternalForm(nullptr);
  // Detaching ends with the lost window. The hosted form gets no SetParentWindow(nil) here, unlike
  // when the host itself is destroyed.
  EXPECT_EQ(Hosted.Calls, (TCalls{"ParentWindowDestroyed"}));
  EXPECT_EQ(Host->ExternalForm(), nullptr);
}

TEST_F(TExternalFormTest, ResizingGivesTheFormThePanelsSize_AndDestructionTellsItInOrder) {
  Host->SetExternalForm(&Hosted);
  Hosted.Calls.clear();
  Host->SetBounds(0, 0, 300, 200);
  EXPECT_EQ(Hosted.Calls, (TCalls{"SetBounds(0,0,300,200)"}));
  Hosted.Calls.clear();
  delete Host;
  Host = nullptr;
  // The order matters to a plug-in: it is hidden while its parent window still exists, then hears
  // that the window is gone, and last gives up its reference to the holder.
  EXPECT_EQ(Hosted.Calls, (TCalls{"Hide", "ParentWindowDestroyed", "SetParentWindow(nil)"}));
}

TEST_F(TExternalFormTest, AFailingStatusRaisesWhileHosting_ButNotWhileTheHostGoes) {
  // Failing names the one call that the recording form answers with an error status; the other
  // calls still succeed, so attaching goes through.
  Hosted.Failing = "SetBounds";
  Host->SetExternalForm(&Hosted);
  EXPECT_THROW(Host->SetBounds(0, 0, 10, 10), EOleError);
  Hosted.Failing = "Hide";
  // The same kind of error is swallowed during destruction, where an exception would leave the
  // destructor and break off the rest of the cleanup.
  EXPECT_NO_THROW(delete Host);
  Host = nullptr;
}

TEST_F(TExternalFormTest, SwitchingTellsTheNewFormAtOnceAndTheOldOneNothing) {
  Host->SetExternalForm(&Hosted);
  TRecordingExternalForm next;
  next.Caption = "Next";
  Hosted.Calls.clear();
  Host->SwitchExternalForm(&next);
  EXPECT_TRUE(Hosted.Calls.empty());
  // The panel keeps its window, so the new form is brought up to date in one go: holder, bounds,
  // existing window, then Show. The bounds start at 0,0 although the panel lies at 20,20, because
  // they are relative to the panel.
  EXPECT_EQ(next.Calls, (TCalls{"SetParentWindow(holder)", "SetBounds(0,0,200,100)", "ParentWindowCreated", "Show"}));
  EXPECT_EQ(Host->Text(), "Next");
  EXPECT_EQ(Host->ExternalForm(), &next);
  // "next" is local and dies at the end of the test, while the host lives until TearDown;
  // detaching keeps the host from calling a destroyed form.
  Host->SetExternalForm(nullptr);
}

TEST_F(TExternalFormTest, WithANonZeroWParamThePanelShowsItsParentsBackground) {
  Host->SetColor(0x20A020);
  const TPoint inside{100, 60};
  auto colourAt = [&] {
    // The image covers the whole form, so the panel's position is added to the point: 20 + 100 and
    // 20 + 60.
    std::unique_ptr<TBitmap> image = test::GetWindowImage(Form->Handle());
    return test::PixelAt(*image, Host->Left() + inside.X, Host->Top() + inside.Y) & 0xFFFFFF;
  };
  EXPECT_EQ(colourAt(), 0x20A020);
  EXPECT_EQ(SendMessage(Host->Handle(), WM_EXTERNALFORM_TRANSPARENT, 1, 0), 1);
  EXPECT_TRUE(Host->Transparent());
  Host->Invalidate();
  // The panel's own colour has not been changed, so seeing the form's colour here means that the
  // panel has stopped filling its background.
  EXPECT_EQ(colourAt(), 0x3050C0);
  SendMessage(Host->Handle(), WM_EXTERNALFORM_TRANSPARENT, 0, 0);
  Host->Invalidate();
  EXPECT_EQ(colourAt(), 0x20A020);
}

// The form counts the Tab dialog keys it gets and hands them back to the panel, as a plug-in's
// own dialog handling would.
class TBouncingForm : public TForm {
 public:
  using TForm::TForm;
  TWinControl* Back = nullptr;
  int Tabs = 0;
  void Dispatch(TMessage& msg) override {
    if (msg.Msg == CM_DIALOGKEY && msg.WParam == VK_TAB) {
      ++Tabs;
      // The limit of 5 keeps a host that loops from recursing without end: the test would then
      // fail with a count of 5 instead of overflowing the stack.
      if (Back && Tabs < 5) msg.Result = Back->Perform(CM_DIALOGKEY, msg.WParam, msg.LParam);
      return;
    }
    TForm::Dispatch(msg);
  }
};

TEST_F(TExternalFormTest, ATabComingBackWhileOneIsPassedOnGoesToTheFramework) {
  TBouncingForm form(nullptr);
  auto* host = new TExternalFormComponent(&form);
  host->SetParent(&form);
  form.Back = host;
  form.HandleNeeded();
  // The key goes from the panel to the form, which counts it and hands it back while the panel is
  // still inside its first call. The panel must notice this and not pass it to the form again, so
  // the count stays at 1.
  host->Perform(CM_DIALOGKEY, VK_TAB, 0);
  EXPECT_EQ(form.Tabs, 1);
}

// A hosted window that is not a control of the class library: an edit of the plug-in's own.
TEST_F(TExternalFormTest, EnterAndEscapeThatTheHostedWindowDoesNotWantPressTheDialogsButtons) {
  int ok = 0, cancel = 0;
  auto* okButton = new TButton(Form);
  okButton->SetParent(Form);
  okButton->SetBounds(300, 300, 75, 25);
  okButton->SetDefault(true);
  okButton->OnClick = [&](::TObject*) { ++ok; };
  auto* cancelButton = new TButton(Form);
  cancelButton->SetParent(Form);
  cancelButton->SetBounds(400, 300, 75, 25);
  cancelButton->Cancel = true;
  cancelButton->OnClick = [&](::TObject*) { ++cancel; };
  // A bare window with the default procedure: it does nothing with Enter and Escape itself, so
  // both keys are free for the dialog's buttons.
  HWND foreign = CreateWindowEx(0, "PluginEdit", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, Host->Handle(),
                                [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }, nullptr);
  ASSERT_NE(foreign, nullptr);
  Hosted.Window = foreign;
  // Switching, not SetExternalForm, because the latter ends the panel's window and makes a new
  // one, and destroying a window destroys its children, the foreign window among them.
  Host->SwitchExternalForm(&Hosted);
  SetFocus(foreign);
  test::KeyClick(foreign, VK_RETURN);
  test::PumpPending();
  EXPECT_EQ(ok, 1);
  test::KeyClick(foreign, VK_ESCAPE);
  test::PumpPending();
  EXPECT_EQ(cancel, 1);
  Host->SetExternalForm(nullptr);
  DestroyWindow(foreign);
}

}  // namespace
