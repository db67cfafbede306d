// Forms: placement, the close protocol, Release, modal results from buttons, size limits, scrolling
// their controls, and the greyed draw of image lists.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/OwnFrame.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

// The work area starts at 40, below the monitor's top, so the vertical centre is 40 + (728 - 100)
// / 2 = 354; centring on the whole monitor would give 334. Horizontally both give (1024 - 200) / 2
// = 412.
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

// Under a frame the window system draws, a form's client area starts inside the frame: a form's
// client origin is what the window system answers, not the window's corner.
TEST(Forms, AFormsControlsMapToTheScreenThroughItsClientArea) {
  TForm form(nullptr);
  form.SetBounds(100, 80, 300, 200);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 20, 50, 40);
  form.Show();
  test::PumpPending();
  TPoint client{0, 0};
  ClientToScreen(form.Handle(), client);
  EXPECT_EQ(form.ClientOrigin(), client);
  EXPECT_EQ(panel->ClientToScreen(TPoint{0, 0}), (TPoint{client.X + 10, client.Y + 20}));
}

TEST(Forms, CloseAsksAndActsAsTheHandlersSay) {
  bool destroyed = false;
  // On the heap because caFree makes the form delete itself; after the last pump the test looks at
  // the local flag, not at the form.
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
  // ShowModal does not return until the dialog ends, so the click has to be made from inside its
  // loop. The message posted here while the dialog shows is picked up by that loop.
  dialog.OnShow = [&](::TObject*) { PostMessage(dialog.Handle(), WM_USER + 1, 0, 0); };
  bool clicked = false;
  Application->OnMessage = [&](TMsg& msg, bool&) {
    if (msg.message == WM_USER + 1 && !clicked) {
      clicked = true;
      test::MouseClick(ok->Handle(), {5, 5});
    }
  };
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  // The handler refers to locals of this test while Application outlives them, so it is taken off
  // before they go out of scope.
  Application->OnMessage = nullptr;
  EXPECT_FALSE(dialog.Visible());
}

TEST(Forms, SizesStayWithinTheConstraintsAndTheWindowManagerIsToldTheLimits) {
  TForm form(nullptr);
  // The four limits are minimum width, minimum height, maximum width and maximum height; zero
  // means no limit. That is why a height of 2000 stays while a width of 900 becomes 600.
  form.SetConstraints({380, 125, 600, 0});
  const struct {
    int W, H, WantW, WantH;
  } sizes[] = {{100, 50, 380, 125}, {402, 160, 402, 160}, {900, 2000, 600, 2000}};
  for (const auto& z : sizes) {
    form.SetBounds(10, 10, z.W, z.H);
    EXPECT_EQ(form.Width(), z.WantW) << z.W;
    EXPECT_EQ(form.Height(), z.WantH) << z.H;
  }
  form.Show();
  form.SetBounds(10, 10, 200, 90);
  TRect r;
  GetWindowRect(form.Handle(), r);
  EXPECT_EQ(r.Width(), 380) << "with a window too";
  EXPECT_EQ(r.Height(), 125);
  TMinMaxInfo info{};
  SendMessage(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize, (TPoint{380, 125}));
  EXPECT_EQ(info.ptMaxTrackSize.X, 600);
  form.SetConstraints({500, 0, 0, 0});
  EXPECT_EQ(form.Width(), 500) << "new limits apply at once";
}

TEST(Forms, AnAutoScrollFormScrollsItsControlsUnderATrackingVerticalBar) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 200, 100);
  auto panelAt = [&](int top, int height) {
    auto* p = new TPanel(&form);
    p->SetParent(&form);
    p->SetBounds(10, top, 50, height);
    return p;
  };
  TPanel* top = panelAt(10, 20);
  TPanel* low = panelAt(260, 40);  // reaches 300, three client heights
  form.Show();
  auto vscroll = [&](int code, int thumb = 0) {
    SendMessage(form.Handle(), WM_VSCROLL, static_cast<WPARAM>(MAKELPARAM(code, thumb)), 0);
  };
  EXPECT_FALSE(GetWindowLong(form.Handle(), GWL_STYLE) & WS_VSCROLL) << "off by default";
  vscroll(SB_LINEDOWN);
  EXPECT_EQ(top->Top(), 10);

  form.SetAutoScroll(true);
  ASSERT_TRUE(GetWindowLong(form.Handle(), GWL_STYLE) & WS_VSCROLL);
  TScrollInfo si;
  si.fMask = SIF_ALL;
  GetScrollInfo(form.Handle(), SB_VERT, si);
  // nMax is the last pixel of the content, so a height of 300 gives 299. With a page of 100 the
  // furthest scroll position is 299 - 100 + 1 = 200.
  EXPECT_EQ(si.nMax, 299);
  EXPECT_EQ(si.nPage, 100u);
  // The steps build on each other: a line of 8 leads from 0 to 8, a page of 100 to 108, and the
  // drag without tracking leaves it there. Moves past the end are held at 200.
  const struct {
    const char* What;
    int Code, Thumb;
    bool Tracking;
    int Position;
  } steps[] = {{"an arrow", SB_LINEDOWN, 0, false, 8},      {"a page", SB_PAGEDOWN, 0, false, 108},
               {"a drag without tracking", SB_THUMBTRACK, 30, false, 108},
               {"a drag with tracking", SB_THUMBTRACK, 30, true, 30},
               {"let go", SB_THUMBPOSITION, 50, false, 50}, {"the end", SB_BOTTOM, 0, false, 200},
               {"past the end", SB_LINEDOWN, 0, false, 200}, {"the top", SB_TOP, 0, false, 0}};
  for (const auto& step : steps) {
    form.VertScrollBar.Tracking = step.Tracking;
    vscroll(step.Code, step.Thumb);
    EXPECT_EQ(form.VertScrollPosition(), step.Position) << step.What;
    // Scrolling moves the controls themselves, so Top is the unscrolled place less the position:
    // at 108 the upper panel stands at -98 and the lower one at 152.
    EXPECT_EQ(top->Top(), 10 - step.Position) << step.What;
    EXPECT_EQ(low->Top(), 260 - step.Position) << step.What;
    EXPECT_EQ(GetScrollPos(form.Handle(), SB_VERT), step.Position) << step.What;
  }
  // Scrolled down, the controls shrink back into the client area: the bar goes, the controls
  // come back to their places.
  vscroll(SB_BOTTOM);
  low->SetBounds(10, low->Top(), 50, 10);
  // At position 200 a Top of -150 means place 50 in the content. With a height of 10 the content
  // then reaches 60, which fits into 100, so the range update sets the position to 0 and moves the
  // controls down by 200.
  low->SetTop(50 - 200);
  form.UpdateScrollRange();
  EXPECT_EQ(form.VertScrollPosition(), 0);
  EXPECT_EQ(top->Top(), 10);
  EXPECT_EQ(low->Top(), 50);
  EXPECT_FALSE(GetWindowLong(form.Handle(), GWL_STYLE) & WS_VSCROLL);
}

TEST(ImageListsDraw, GreyedImagesAreGrey) {
  TImageList list(nullptr);
  list.SetSize(2, 2);
  TBitmap b(2, 2, TPixelFormat::pf24bit);
  // Pure red has unequal channels, so equal ones after the greyed draw must come from the
  // conversion.
  b.Canvas().Brush().SetColor(clRed);
  b.Canvas().FillRect(Rect(0, 0, 2, 2));
  list.Add(&b, nullptr);
  TBitmap t(2, 2, TPixelFormat::pf32bit);
  list.Draw(t.Canvas(), 0, 0, 0, false);
  const TColor c = t.Canvas().Pixel(1, 1);
  EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
  EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
  // Drawing enabled over the grey pixels must give plain red, which shows that the greyed draw
  // left the stored image alone.
  list.Draw(t.Canvas(), 0, 0, 0, true);
  EXPECT_EQ(t.Canvas().Pixel(1, 1), clRed);
}
