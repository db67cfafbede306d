// Modal loops and the framework's message dialog: answers by key, the other windows disabled while
// it runs, showing-changed hooks that see it and may keep it hidden, its layout and the windowed
// message boxes.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/gui/MessageDialog.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// Installs a showing-changed hook for the test's lifetime.
struct TScopedHook {
  explicit TScopedHook(TShowingChangedHook hook) { AddShowingChangedHook(this, std::move(hook)); }
  ~TScopedHook() { RemoveShowingChangedHook(this); }
};

}  // namespace

TEST(ModalLoops, MessageDlgAnswersByKeyWithTheOtherWindowsDisabled) {
  TForm main(nullptr);
  main.SetBounds(50, 50, 300, 200);
  main.Show();
  test::PumpPending();
  ASSERT_EQ(GetActiveWindow(), main.Handle());
  const struct {
    int key;
    int answer;
  } cases[] = {{VK_ESCAPE, mrNo}, {VK_RETURN, mrYes}};
  for (const auto& c : cases) {
    std::vector<std::string> seen;
    bool mainEnabledMeanwhile = true;
    TScopedHook hook([&](TCustomForm& form) {
      if (!form.Showing()) return false;
      seen.push_back(form.ClassName());
      PostCall([&, h = form.Handle(), key = c.key] {
        mainEnabledMeanwhile = IsWindowEnabled(main.Handle());
        test::KeyClick(h, key);
      });
      return false;  // the layer shows it
    });
    EXPECT_EQ(MessageDlg("Proceed?", TMsgDlgKind::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), c.answer);
    EXPECT_EQ(seen, std::vector<std::string>{"TMessageForm"});
    EXPECT_FALSE(mainEnabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(main.Handle()));
    EXPECT_EQ(GetActiveWindow(), main.Handle());  // the window active before is active again
  }
}

TEST(ModalLoops, AShowingChangedHookCanKeepTheDialogHidden) {
  bool visible = true;
  TScopedHook hook([&](TCustomForm& form) {
    if (form.ClassName() != "TMessageForm") return false;
    if (form.Showing())
      PostCall([&, f = &form] {
        visible = IsWindowVisible(f->Handle());
        f->SetModalResult(mrIgnore);
      });
    return true;  // taken over: never shown
  });
  EXPECT_EQ(MessageDlg("Quietly", TMsgDlgKind::mtWarning, {TMsgDlgBtn::mbOK}), mrIgnore);
  EXPECT_FALSE(visible);
}

TEST(ModalLoops, QuitEndsTheDialogAndIsPostedAgain) {
  TScopedHook hook([&](TCustomForm& form) {
    if (form.Showing()) PostQuitMessage(4);
    return false;
  });
  EXPECT_EQ(MessageDlg("Going", TMsgDlgKind::mtInformation, {TMsgDlgBtn::mbOK}), mrCancel);
  TMsg msg;
  ASSERT_TRUE(PeekMessage(msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 4u);
  Application->ResetTerminated();
}

// The end of the modal loops (a termination request) ends the dialog it came in and the one around
// it, each as its cancel, and every dialog shown before the main loop's next step; after that
// step dialogs answer as usual.
TEST(ModalLoops, TheEndOfTheModalLoopsCancelsEveryDialogUntilTheMainLoopRuns) {
  int inner = mrNone;
  TScopedHook hook([&](TCustomForm& form) {
    if (!form.Showing() || form.Caption() != "Confirm") return false;
    PostCall([&] {
      TScopedHook innerHook([](TCustomForm& f) {
        if (f.Showing()) PostCall([] { Application->EndModalLoops(); });
        return false;
      });
      inner = MessageDlg("Inner", TMsgDlgKind::mtWarning, {TMsgDlgBtn::mbOK});
    });
    return false;
  });
  EXPECT_EQ(MessageDlg("Outer?", TMsgDlgKind::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), mrCancel);
  EXPECT_EQ(inner, mrCancel);
  EXPECT_TRUE(Application->ModalLoopsEnding());
  EXPECT_EQ(MessageDlg("Later", TMsgDlgKind::mtInformation, {TMsgDlgBtn::mbOK}), mrCancel);

  // One step of the main loop, then a quit that ends it.
  PostQuitMessage(0);
  Application->Run();
  Application->ResetTerminated();
  EXPECT_FALSE(Application->ModalLoopsEnding());
  TScopedHook answer([](TCustomForm& form) {
    if (form.Showing()) PostCall([h = form.Handle()] { test::KeyClick(h, VK_RETURN); });
    return false;
  });
  EXPECT_EQ(MessageDlg("Again", TMsgDlgKind::mtInformation, {TMsgDlgBtn::mbOK}), mrOk);
}

// Where no screen shows the windows (and no test watches them), a modal form is never shown: its
// caption goes to standard error and it answers Cancel at once.
TEST(ModalLoops, AModalFormNoOneCanSeeAnswersCancel) {
  SetWindowsWatched(false);
  SetScreenless(true);
  bool shown = false;
  TScopedHook hook([&](TCustomForm& form) {
    shown = shown || form.Showing();
    return false;
  });
  TForm form(nullptr);
  form.SetCaption("Options");
  ::testing::internal::CaptureStderr();
  const int result = form.ShowModal();
  const std::string err = ::testing::internal::GetCapturedStderr();
  SetWindowsWatched(true);
  EXPECT_EQ(result, mrCancel);
  EXPECT_FALSE(shown);
  EXPECT_EQ(err.rfind("Options: TForm", 0), 0u) << err;
}

TEST(MessageDialog, ControlsButtonsAndLayout) {
  const std::string message = "A message long enough to be wrapped over more than one line of the dialog, "
                              "since it runs on and on and on and on and on and on and on and on and on.";
  std::unique_ptr<TMessageForm> form =
      CreateMessageDialog(message, TMsgDlgKind::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
  EXPECT_EQ(form->Caption(), "Warning");
  auto* image = dynamic_cast<TImage*>(form->FindComponent("Image"));
  auto* label = dynamic_cast<TLabel*>(form->FindComponent("Message"));
  auto* yes = dynamic_cast<TButton*>(form->FindComponent("Yes"));
  auto* no = dynamic_cast<TButton*>(form->FindComponent("No"));
  auto* cancel = dynamic_cast<TButton*>(form->FindComponent("Cancel"));
  ASSERT_TRUE(image && label && yes && no && cancel);
  EXPECT_TRUE(label->WordWrap());
  EXPECT_EQ(label->Caption(), message);
  EXPECT_TRUE(yes->Default());  // no OK: Yes
  EXPECT_TRUE(cancel->Cancel);  // Cancel before No
  EXPECT_FALSE(no->Cancel);
  EXPECT_EQ(yes->Caption(), "&Yes");
  EXPECT_EQ(cancel->ModalResult, mrCancel);
  EXPECT_EQ(form->ActiveControl, yes);

  // Dialog units of the message font: the label right of the icon, the buttons centred below.
  const TMessageTextMetrics m = MeasureMessageText(form->Font(), message);
  ASSERT_GT(m.Message.cy, m.TextHeight);  // wrapped
  const int avg = m.LetterExtent / 52;
  const auto h = [&](int u) { return (u * avg * 2 + 4) / 8; };
  const auto v = [&](int u) { return (u * m.TextHeight * 2 + 8) / 16; };
  EXPECT_EQ(image->BoundsRect(), Bounds(h(8), v(8), 32, 32));
  EXPECT_EQ(label->BoundsRect(), Bounds(h(8) + 32 + h(10), v(8), m.Message.cx, m.Message.cy));
  const int group = 3 * h(50) + 2 * h(4);
  EXPECT_EQ(form->ClientWidth(), std::max(m.Message.cx + h(10) + 32, group) + 2 * h(8));
  EXPECT_EQ(form->ClientHeight(), std::max(m.Message.cy, 32) + v(14) + v(10) + 2 * v(8));
  EXPECT_EQ(yes->BoundsRect(), Bounds((form->ClientWidth() - group) / 2, v(8) + std::max(m.Message.cy, 32) + v(10), h(50), v(14)));
  EXPECT_EQ(no->Left(), yes->Left() + h(50) + h(4));
  EXPECT_EQ(form->Left(), Screen->Width() / 2 - form->Width() / 2);

  // A custom dialog has no image and its label starts at the margin.
  std::unique_ptr<TMessageForm> custom = CreateMessageDialog("Plain", TMsgDlgKind::mtCustom, {});
  EXPECT_EQ(custom->FindComponent("Image"), nullptr);
  EXPECT_EQ(dynamic_cast<TLabel*>(custom->FindComponent("Message"))->Left(), h(8));
}

TEST(MessageDialog, RuntimeBoxesShowAsWindowsOutsideTestMode) {
  InstallMessageBoxWindows();
  std::string caption;
  TScopedHook hook([&](TCustomForm& form) {
    if (!form.Showing()) return false;
    caption = form.Caption();
    PostCall([h = form.Handle()] { test::KeyClick(h, VK_RETURN); });
    return false;
  });
  EXPECT_TRUE(ShowConfirmNoYes("Save?"));
  EXPECT_EQ(caption, "Confirm");
  EXPECT_EQ(ShowMessageDialog({"Ask", "Go on?", TMsgDlgType::Confirmation, TMsgDlgButtons::OKCancel, true}), mrOk);
  EXPECT_EQ(caption, "Ask");
  SetMessageBoxBackEnd({});
}
