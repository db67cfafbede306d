// Forms: placement, the close protocol, Release, modal results from buttons, and the greyed draw
// of image lists.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

TEST(Forms, ScreenCentreUsesTheWorkArea) {
  test::TMonitorOverride o({{Rect(0, 0, 1024, 768), Rect(0, 40, 1024, 768), true, 96}});
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 200, 100);
  form.Position = TPosition::poScreenCenter;
  form.Show();
  EXPECT_EQ(form.BoundsRect(), Bounds(412, 354, 200, 100));
  TRect r;
  GetWindowRect(form.Handle(), r);
  EXPECT_EQ(r, Bounds(412, 354, 200, 100));
}

TEST(Forms, CloseAsksAndActsAsTheHandlersSay) {
  bool destroyed = false;
  auto* form = new TForm(nullptr);
  form->OnDestroy = [&](::TObject*) { destroyed = true; };
  bool allow = false;
  form->OnCloseQuery = [&](::TObject*, bool& can) { can = allow; };
  form->Show();
  form->Close();
  EXPECT_TRUE(form->Visible());  // refused
  allow = true;
  form->OnClose = [](::TObject*, TCloseAction& a) { a = TCloseAction::caHide; };
  form->Close();
  EXPECT_FALSE(form->Visible());
  form->Show();
  form->OnClose = [](::TObject*, TCloseAction& a) { a = TCloseAction::caFree; };
  // The window manager's close request takes the same path.
  PostMessage(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  test::PumpPending();
  EXPECT_TRUE(destroyed);  // released once the queue had been handled
}

TEST(Forms, ButtonsEndModalLoopsWithTheirResult) {
  TForm dialog(nullptr);
  dialog.SetBorderStyle(TFormBorderStyle::bsDialog);
  dialog.SetBounds(50, 50, 200, 100);
  auto* ok = new TButton(&dialog);
  ok->SetBounds(10, 10, 75, 25);
  ok->ModalResult = mrOk;
  ok->SetParent(&dialog);
  dialog.OnShow = [&](::TObject*) { PostMessage(dialog.Handle(), WM_USER + 1, 0, 0); };
  bool clicked = false;
  Application->OnMessage = [&](TMsg& msg, bool&) {
    if (msg.message == WM_USER + 1 && !clicked) {
      clicked = true;
      test::MouseClick(ok->Handle(), {5, 5});
    }
  };
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  Application->OnMessage = nullptr;
  EXPECT_FALSE(dialog.Visible());
}

TEST(ImageListsDraw, GreyedImagesAreGrey) {
  TImageList list(nullptr);
  list.SetSize(2, 2);
  TBitmap b(2, 2, TPixelFormat::pf24bit);
  b.Canvas().Brush().SetColor(clRed);
  b.Canvas().FillRect(Rect(0, 0, 2, 2));
  list.Add(&b, nullptr);
  TBitmap t(2, 2, TPixelFormat::pf32bit);
  list.Draw(t.Canvas(), 0, 0, 0, false);
  const TColor c = t.Canvas().Pixel(1, 1);
  EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
  EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
  list.Draw(t.Canvas(), 0, 0, 0, true);
  EXPECT_EQ(t.Canvas().Pixel(1, 1), clRed);
}
