// The themed frame of mode 1: which caption parts show for the border icons and styles, the
// maximised window's restore button, the caption buttons' press protocol, a disabled button, the
// window region and when it is set, and mode 0 leaving the form alone.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/OwnFrame.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/forms/ThemeForm.h"

using namespace gui;
using namespace xpframe;

namespace {

// Puts the themed frame on a real window and works it with the messages Windows itself would send.
// The constructor turns the look on, and Themed then sets up the form, applies the theme, shows
// the window and finds the TThemeForm among the form's components. The tests ask that object for
// its parts and their screen positions, and pass these to HitTest, Press, MoveTo and Release. A
// last test outside the fixture turns the look off and checks that the form stays as it was.
struct TThemeFormTest : ::testing::Test {
  // Declared ahead of Form and so destroyed after it: the form is gone before the guard's
  // destructor runs.
  TLookSwitchGuard Guard;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);

  TThemeFormTest() {
    SetXPLookSwitch(true);
    InitColorScheme();
  }
  TThemeForm* Themed(TFormBorderStyle style, TBorderIcons icons, int width = 300, int height = 200) {
    Form->SetBorderStyle(style);
    Form->SetBorderIcons(icons);
    Form->SetBounds(100, 100, width, height);
    Form->SetCaption("Themed");
    ApplyXPFormTheme(Form.get());
    Form->Show();
    test::PumpPending();
    // The form owns the theme object, so the returned pointer is good only as long as the form. It
    // is null when no theme was attached, which the tests assert against first.
    for (int i = 0; i < Form->ComponentCount(); ++i)
      if (auto* theme = dynamic_cast<TThemeForm*>(Form->Components(i))) return theme;
    return nullptr;
  }
  static TPoint Centre(const TRect& r) { return {r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }
  LRESULT HitTest(TPoint screen) { return SendMessage(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y)); }
  void Press(TPoint screen) {
    // As with a real click, the message carries the hit-test code of the point, so the frame
    // learns which part was pressed.
    SendMessage(Form->Handle(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(HitTest(screen)), MAKELPARAM(screen.X, screen.Y));
  }
  void MoveTo(TPoint screen) {
    // After the press the moves and the release arrive as client messages, so the point is
    // converted. The caption lies above the client area, which makes y negative there; it survives
    // in the signed 16-bit halves of the parameter.
    const TPoint p = Form->ScreenToClient(screen);
    SendMessage(Form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
  }
  void Release(TPoint screen) {
    const TPoint p = Form->ScreenToClient(screen);
    SendMessage(Form->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
  }
};

constexpr TBorderIcons kAllIcons = biSystemMenu | biMinimize | biMaximize;

TEST_F(TThemeFormTest, ASizeableWindowShowsIconTitleAndThreeButtons_MaximisedTheRestoreButton) {
  TThemeForm* theme = Themed(TFormBorderStyle::bsSizeable, kAllIcons);
  ASSERT_NE(theme, nullptr);
  EXPECT_TRUE(WindowHasOwnFrame(Form->Handle()));
  EXPECT_TRUE(theme->ShowsIcon());
  EXPECT_TRUE(theme->ShowsMin());
  EXPECT_TRUE(theme->ShowsMax());
  EXPECT_TRUE(theme->ShowsClose());
  EXPECT_FALSE(theme->ShowsHelp());
  EXPECT_GT(theme->TitleRect().Width(), 0);
  EXPECT_EQ(HitTest(Centre(theme->CloseButtonRect())), HTCLOSE);
  EXPECT_EQ(HitTest(Centre(theme->MaxButtonRect())), HTMAXBUTTON);
  EXPECT_EQ(HitTest(Centre(theme->MinButtonRect())), HTMINBUTTON);
  EXPECT_EQ(HitTest(Centre(theme->IconRect())), HTSYSMENU);
  EXPECT_EQ(HitTest(Centre(theme->TitleRect())), HTCAPTION);
  // The caption band is drawn from the frame image: blue, not the form's colour.
  std::unique_ptr<TBitmap> image = test::GetWindowImage(Form->Handle());
  const TColor caption = test::PixelAt(*image, 150, 10);
  // A TColor holds blue in bits 16 to 23 and red in the lowest byte, so 0xE05500 would compare
  // 0xE0 with 0x00.
  EXPECT_GT((caption >> 16) & 0xFF, caption & 0xFF);

  SendMessage(Form->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  test::PumpPending();
  EXPECT_TRUE(IsZoomed(Form->Handle()));
  EXPECT_TRUE(theme->ShowsRestore());
  EXPECT_FALSE(theme->ShowsMax());
  // The restore button takes the place of maximise and keeps its hit-test code.
  EXPECT_EQ(HitTest(Centre(theme->MaxButtonRect())), HTMAXBUTTON);
}

TEST_F(TThemeFormTest, ADialogWithHelpShowsNoIconAndTheHelpButtonWhereMaximiseWouldBe) {
  TThemeForm* theme = Themed(TFormBorderStyle::bsDialog, biSystemMenu | biHelp);
  ASSERT_NE(theme, nullptr);
  EXPECT_FALSE(theme->ShowsIcon());
  EXPECT_FALSE(theme->ShowsMin());
  EXPECT_TRUE(theme->ShowsHelp());
  EXPECT_TRUE(theme->ShowsClose());
  const TRect close = theme->CloseButtonRect(), help = theme->HelpButtonRect();
  // With close starting at x = 270, help would end at 268.
  EXPECT_EQ(help.Right, close.Left - 2);  // one button space left of close
  EXPECT_EQ(help.Top, close.Top);
  EXPECT_EQ(HitTest(Centre(help)), HTHELP);
}

TEST_F(TThemeFormTest, TheCloseButtonFollowsThePointerWhilePressed_AndClosesOnlyOnItsRelease) {
  TThemeForm* theme = Themed(TFormBorderStyle::bsSizeable, kAllIcons);
  ASSERT_NE(theme, nullptr);
  const TPoint close = Centre(theme->CloseButtonRect());
  const TPoint off = Centre(theme->TitleRect());
  Press(close);
  EXPECT_EQ(theme->StateOf(xpframe::bkClose), bsPressed);
  MoveTo(off);
  EXPECT_EQ(theme->StateOf(xpframe::bkClose), bsNormal);
  MoveTo(close);
  EXPECT_EQ(theme->StateOf(xpframe::bkClose), bsPressed);
  MoveTo(off);
  Release(off);  // released off it: nothing
  test::PumpPending();
  EXPECT_TRUE(Form->Visible());

  Press(close);
  Release(close);
  // Checked before the queue is pumped: the button's state is reset within the release itself,
  // while the hidden form is only expected after pumping.
  EXPECT_EQ(theme->StateOf(xpframe::bkClose), bsNormal);  // the capture ended
  test::PumpPending();
  EXPECT_FALSE(Form->Visible());
}

TEST_F(TThemeFormTest, ADisabledMinimiseButtonDrawsDisabledAndDoesNothing) {
  // Minimise is left out but maximise is present; the minimise button is then still shown, only
  // disabled.
  TThemeForm* theme = Themed(TFormBorderStyle::bsSizeable, biSystemMenu | biMaximize);
  ASSERT_NE(theme, nullptr);
  ASSERT_TRUE(theme->ShowsMin());
  EXPECT_EQ(theme->StateOf(xpframe::bkMin), bsDisabled);
  const TPoint min = Centre(theme->MinButtonRect());
  Press(min);
  Release(min);
  test::PumpPending();
  EXPECT_FALSE(IsIconic(Form->Handle()));
  EXPECT_TRUE(Form->Visible());
}

TEST_F(TThemeFormTest, TheRegionLacksTwelvePixelsAtEachTopCorner_GrowingSetsItAtOnce) {
  ASSERT_NE(Themed(TFormBorderStyle::bsSizeable, kAllIcons, 192), nullptr);
  // The form ends up 200 wide although 192 was asked for. The mirrored probe at 199 - x relies on
  // this, since 199 is the last column.
  ASSERT_EQ(Form->Width(), 200);
  auto regionOf = [&] {
    // GetWindowRgn copies into a region that must already exist, and the caller has to delete the
    // result.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(Form->Handle(), rgn);
    return rgn;
  };
  HRGN rgn = regionOf();
  int missingLeft = 0, missingRight = 0;
  // Counts the points outside the region in an 8 x 6 block at each top corner; the right block is
  // read inwards from the edge.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      missingLeft += PtInRegion(rgn, x, y) ? 0 : 1;
      missingRight += PtInRegion(rgn, 199 - x, y) ? 0 : 1;
    }
  EXPECT_EQ(missingLeft, 12);
  EXPECT_EQ(missingRight, 12);
  DeleteObject(rgn);

  auto regionWidth = [&] {
    HRGN r = regionOf();
    TRect box;
    GetRgnBox(r, box);
    DeleteObject(r);
    return box.Width();
  };
  SetWindowPos(Form->Handle(), nullptr, 0, 0, 260, Form->Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(regionWidth(), 260);  // before any painting
  // Shrinking is put off, unlike growing: the region stays 260 wide around a window of 220 until
  // the frame is next painted.
  SetWindowPos(Form->Handle(), nullptr, 0, 0, 220, Form->Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(regionWidth(), 260);
  test::PumpPending();  // the next non-client paint
  EXPECT_EQ(regionWidth(), 220);
}

TEST(ThemeFormMode0, TheFormKeepsTheSystemFrame) {
  TLookSwitchGuard guard;
  SetXPLookSwitch(false);
  InitColorScheme();
  TForm form(nullptr);
  form.SetBounds(10, 10, 200, 100);
  ApplyXPFormTheme(&form);
  // Creates the window without showing it, which is enough to look at its frame.
  form.HandleNeeded();
  // In this mode no theme object is attached to the form at all.
  EXPECT_EQ(form.ComponentCount(), 0);
  EXPECT_FALSE(WindowHasOwnFrame(form.Handle()));
  EXPECT_EQ(form.BoundsRect(), Bounds(10, 10, 200, 100));
}

}  // namespace
