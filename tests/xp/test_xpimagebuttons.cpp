// The flat image buttons (bitmap and index choice, the menu-dropped state, the toggle, the greyed
// picture, the modal result, the grey scheme), the hover scroll box (its buttons, the timer steps
// and their limits) and the caption panel (the caption hit test, the tab and the grip lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/controls/XPButton.h"

using namespace gui;
using namespace xpbutton;

namespace {

// Resolves system colours to plain RGB, so that a colour constant can be compared with a pixel
// that was painted or converted.
TColor ImageButtonRgb(TColor c) { return static_cast<TColor>(ColorToRGBValue(c)); }

// A 24-bit bitmap of the size in one colour, with a magenta top-left pixel as its key.
std::unique_ptr<TBitmap> ImageButtonPicture(int w, int h, TColor color) {
  auto b = std::make_unique<TBitmap>(w, h, TPixelFormat::pf24bit);
  b->Canvas().Brush().SetColor(color);
  b->Canvas().FillRect(Rect(0, 0, w, h));
  // Set after the fill, which would otherwise paint over it.
  b->Canvas().SetPixel(0, 0, clFuchsia);
  return b;
}

// The form is shown before any control exists, so each control that Add creates lands in a visible
// window and its image can be read at once.
struct ImageButtonForm : ::testing::Test {
  TForm form{nullptr};

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 300);
    form.SetColor(clWhite);
    form.Font().SetHeight(-11);
    form.Show();
    test::PumpPending();
  }
  // The form is both owner and parent of the new control and frees it at the end of the test. The
  // bounds are in the form's client coordinates.
  template <class T>
  T* Add(const TRect& bounds) {
    auto* c = new T(&form);
    c->SetParent(&form);
    c->SetBoundsRect(bounds);
    test::PumpPending();
    return c;
  }
};

TEST_F(ImageButtonForm, OnlyBitmapShowsInEveryState) {
  auto* b = Add<TXPButton>(Bounds(10, 10, 30, 30));
  // The picture passed in is a temporary that dies with this statement, so the test compares with
  // the button's own Bitmap() and not with the picture it gave.
  b->SetBitmap(ImageButtonPicture(8, 8, clBlue).get());
  for (TXPButtonState s : {xbsNone, xbsHot, xbsPressed}) {
    b->SetState(s);
    for (bool down : {false, true}) {
      b->SetDown(down);
      EXPECT_EQ(b->CurrentBitmap(), &b->Bitmap()) << s << down;
    }
  }
}

TEST_F(ImageButtonForm, DarkAndLightBitmapsFollowTheColour) {
  auto* b = Add<TXPButton>(Bounds(10, 10, 30, 30));
  b->SetBitmap(ImageButtonPicture(8, 8, clBlue).get());
  b->SetDarkBitmap(ImageButtonPicture(8, 8, clYellow).get());
  b->SetLightBitmap(ImageButtonPicture(8, 8, clGreen).get());
  b->SetHotBitmap(ImageButtonPicture(8, 8, clRed).get());
  // Black picks the dark bitmap, also while pressed, and white the light one. The hot state goes
  // before the dark bitmap, and the middle grey 0x808080 is neither dark nor light, so the plain
  // bitmap is used.
  struct Case {
    TColor color;
    TXPButtonState state;
    TBitmap* expected;
  } cases[] = {
      {clBlack, xbsNone, &b->DarkBitmap()},     {clBlack, xbsPressed, &b->DarkBitmap()},
      {clBlack, xbsHot, &b->HotBitmap()},       {clWhite, xbsNone, &b->LightBitmap()},
      {0x808080, xbsNone, &b->Bitmap()},
  };
  for (const Case& c : cases) {
    b->SetColor(c.color);
    b->SetState(c.state);
    EXPECT_EQ(b->CurrentBitmap(), c.expected) << std::hex << c.color << " " << c.state;
  }
  // What is painted is the chosen bitmap: yellow in the middle on black.
  b->SetColor(clBlack);
  b->SetState(xbsNone);
  auto image = test::GetWindowImage(b->Handle());
  // A centred 8 x 8 picture in a 30 x 30 button covers 11 to 18 both ways, so (15, 15) lies inside
  // it and away from the key pixel at (11, 11).
  EXPECT_EQ(test::PixelAt(*image, 15, 15), ImageButtonRgb(clYellow));
}

TEST_F(ImageButtonForm, MenuDroppedHoldsUntilCleared) {
  auto* b = Add<TXPButton>(Bounds(10, 10, 30, 30));
  b->SetMenuDropped(true);
  EXPECT_EQ(b->State(), xbsMenuDropped);
  // Moving, pressing, releasing and leaving would each normally change the state. None of them may
  // do so while the menu is dropped; only SetMenuDropped(false) ends it.
  test::MouseMove(b->Handle(), {5, 5});
  test::MousePress(b->Handle(), {5, 5});
  test::MouseRelease(b->Handle(), {5, 5});
  b->Perform(CM_MOUSELEAVE, 0, 0);
  test::PumpPending();
  EXPECT_EQ(b->State(), xbsMenuDropped);
  b->SetMenuDropped(false);
  // Only leaving the dropped state is checked; which state follows is left open.
  EXPECT_NE(b->State(), xbsMenuDropped);
}

TEST_F(ImageButtonForm, CanBeDownTogglesPerClick) {
  auto* toggle = Add<TXPButton>(Bounds(10, 10, 30, 30));
  auto* plain = Add<TXPButton>(Bounds(50, 10, 30, 30));
  toggle->SetCanBeDown(true);
  int clicks = 0;
  toggle->OnClick = [&](::TObject*) { ++clicks; };
  // Each click flips the toggle: down, up, down. The plain button gets the same clicks and stays
  // up, because CanBeDown was not set for it.
  for (bool expected : {true, false, true}) {
    test::MouseClick(toggle->Handle(), {5, 5});
    test::MouseClick(plain->Handle(), {5, 5});
    test::PumpPending();
    EXPECT_EQ(toggle->Down(), expected);
    EXPECT_FALSE(plain->Down());
  }
  // OnClick fires on every click, also on the one that lets the button up again.
  EXPECT_EQ(clicks, 3);
}

TEST_F(ImageButtonForm, DisabledPictureIsLightGrey) {
  TBitmap picture(2, 1, TPixelFormat::pf24bit);
  picture.Canvas().SetPixel(0, 0, clFuchsia);
  picture.Canvas().SetPixel(1, 0, clRed);
  // The second argument is the colour to leave alone: pixel (0, 0) keeps its magenta and so can
  // still serve as the key, while the red one turns into 76 + 93 = 169.
  TXPButton::MakeDisabledImage(picture, clFuchsia);
  // Red: Y = 77 * 255 shr 8 = 76, raised by round(124 x 0.75) = 93.
  EXPECT_EQ(ImageButtonRgb(picture.Canvas().Pixel(1, 0)), static_cast<TColor>(RGB(169, 169, 169)));
  EXPECT_EQ(ImageButtonRgb(picture.Canvas().Pixel(0, 0)), ImageButtonRgb(clFuchsia));

  auto* b = Add<TXPButton>(Bounds(10, 10, 30, 30));
  b->SetBitmap(ImageButtonPicture(10, 10, clRed).get());
  b->SetEnabled(false);
  auto image = test::GetWindowImage(b->Handle());
  // The same grey as above, this time from the whole button: painting it disabled gives the result
  // of MakeDisabledImage. The centred 10 x 10 picture covers 10 to 19, so the pixel is inside it.
  EXPECT_EQ(test::PixelAt(*image, 15, 15), static_cast<TColor>(RGB(169, 169, 169)));
}

TEST_F(ImageButtonForm, ClickSetsTheFormsModalResult) {
  auto* b = Add<TXPButton>(Bounds(10, 10, 30, 30));
  b->SetModalResult(mrOk);
  b->Click();
  EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST_F(ImageButtonForm, EnterClicksTheActiveButtonEscapeTheCancelOne) {
  auto* ok = Add<TXPButton>(Bounds(10, 10, 60, 24));
  auto* cancel = Add<TXPButton>(Bounds(80, 10, 60, 24));
  ok->SetDefault(true);
  cancel->SetCancel(true);
  int okClicks = 0, cancelClicks = 0;
  ok->OnClick = [&](::TObject*) { ++okClicks; };
  cancel->OnClick = [&](::TObject*) { ++cancelClicks; };
  EXPECT_TRUE(ok->Active());
  // Perform returns 1 when the button took the key and 0 when it ignored it. Each button is asked
  // about both keys, so the two counters at 1 show that an ignored key clicks nothing.
  EXPECT_EQ(cancel->Perform(CM_DIALOGKEY, VK_RETURN, 0), 0);
  EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
  EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 0);
  EXPECT_EQ(cancel->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 1);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(cancelClicks, 1);
  // The focused button of this class answers Enter instead of the default one.
  cancel->SetFocus();
  // Focus moves the active role to the cancel button, although ok is still the one marked as
  // default.
  EXPECT_FALSE(ok->Active());
  EXPECT_TRUE(cancel->Active());
}

TEST_F(ImageButtonForm, DefaultColorsAreTheGreyScheme) {
  auto* b = Add<TXPButton>(Bounds(10, 10, 30, 30));
  b->ApplyDefaultColors();
  const COLORREF face = ColorToRGBValue(clBtnFace);
  auto channels = [](TColor c) {
    const COLORREF v = ColorToRGBValue(c);
    // Plain ints, so that subtracting from a small channel gives a negative number for std::max to
    // cut and does not wrap round.
    return std::array<int, 3>{GetRValue(v), GetGValue(v), GetBValue(v)};
  };
  const auto f = channels(face);
  const auto frame = channels(b->FrameColor()), color = channels(b->Color()), hot = channels(b->HotColor());
  const auto hotFrame = channels(b->HotFrameColor());
  // The hot colours build on the normal ones, not on the face. For a face channel of 240 the frame
  // is 210, the colour 250, the hot colour 255 (260 cut off) and the hot frame 195.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frame[i], std::max(0, f[i] - 30));
    EXPECT_EQ(color[i], std::min(255, f[i] + 10));
    EXPECT_EQ(hot[i], std::min(255, color[i] + 10));
    EXPECT_EQ(hotFrame[i], std::max(0, frame[i] - 15));
  }
  EXPECT_EQ(b->Font().Color(), cl3DDkShadow);
  EXPECT_EQ(b->DownColor(), clBtnFace);
}

TEST_F(ImageButtonForm, IndexButtonFallsBackAndForgetsAFreedList) {
  auto list = std::make_unique<TImageList>(nullptr);
  list->SetSize(8, 8);
  // The picture is twice as wide as an image of the list, so this one call adds two images, with
  // indexes 0 and 1.
  list->AddMasked(ImageButtonPicture(16, 8, clBlue).get(), clFuchsia);
  auto* b = Add<TXPButtonEx>(Bounds(10, 10, 30, 30));
  b->SetImages(list.get());
  b->SetBitmapIndex(1);
  b->SetHotBitmapIndex(5);  // outside the list: missing
  b->SetState(xbsHot);
  // The hot index 5 has no image, so the button falls back to its normal index 1. Index 0, set
  // next, is a real image and does not count as "none".
  EXPECT_EQ(b->CurrentIndex(), 1);
  b->SetHotBitmapIndex(0);
  EXPECT_EQ(b->CurrentIndex(), 0);
  // The list dies before the button. The button must drop its pointer then, and without a list
  // CurrentIndex is -1 although both indexes are still set.
  list.reset();
  EXPECT_EQ(b->Images(), nullptr);
  EXPECT_EQ(b->CurrentIndex(), -1);
}

// ---- Scroll box ----

struct ScrollBoxForm : ImageButtonForm {
  // Drives the hover timer: Advance lets the given milliseconds pass at once, so the steps can be
  // counted exactly.
  test::TFakeClock clock;
  TXPScrollBox* box = nullptr;
  TPanel* child = nullptr;

  void Build(int childHeight) {
    box = Add<TXPScrollBox>(Bounds(20, 40, 150, 100));
    child = new TPanel(&form);
    // The form owns the child, but the box is its parent, so scrolling the box moves it.
    child->SetParent(box);
    child->SetBounds(0, 0, 100, childHeight);
    // Called once the child has its height, because which buttons show depends on how far the
    // children reach below the client area.
    box->Realign();
    test::PumpPending();
  }
  // Sends the enter message directly, so the real mouse pointer plays no part. Scrolling then goes
  // on until CM_MOUSELEAVE.
  void Hover(TXPButton* button) { button->Perform(CM_MOUSEENTER, 0, 0); }
};

TEST_F(ScrollBoxForm, FittingChildrenShowNoButton) {
  Build(50);
  EXPECT_FALSE(box->TopButton()->Visible());
  EXPECT_FALSE(box->BottomButton()->Visible());
  // The buttons are children of the box's parent. Their bounds are therefore in the form's
  // coordinates, and they do not move with the scrolled content.
  EXPECT_EQ(box->TopButton()->Parent(), &form);
}

TEST_F(ScrollBoxForm, OneTickTowardsTheEndShowsTheTopButton) {
  Build(300);
  EXPECT_FALSE(box->TopButton()->Visible());
  ASSERT_TRUE(box->BottomButton()->Visible());
  // The buttons lie over the client area's top and bottom edges, in the parent's coordinates.
  TPoint origin{0, 0};
  // Converts the box's client origin to the form's coordinates, in which the buttons are placed.
  MapWindowPoints(box->Handle(), form.Handle(), &origin, 1);
  EXPECT_EQ(origin, (TPoint{20 + 2, 40 + 2}));  // inside the sunken edge
  EXPECT_EQ(box->BottomButton()->BoundsRect(),
            Bounds(origin.X, origin.Y + box->ClientHeight() - 11, box->ClientWidth(), 11));
  Hover(box->BottomButton());
  // With delay and delta as they come, 20 ms make exactly one step of one pixel. Position is the
  // offset of the content, so scrolling towards the end makes it negative.
  clock.Advance(20);
  EXPECT_EQ(box->Position(), -1);
  EXPECT_EQ(child->Top(), -1);
  EXPECT_TRUE(box->TopButton()->Visible());
  EXPECT_EQ(box->TopButton()->BoundsRect(), Bounds(origin.X, origin.Y, box->ClientWidth(), 11));
  box->BottomButton()->Perform(CM_MOUSELEAVE, 0, 0);
  // After the mouse has left, even time for several steps moves nothing.
  clock.Advance(100);
  EXPECT_EQ(box->Position(), -1);
}

TEST_F(ScrollBoxForm, ScrollDelaySetsTheStepInterval) {
  Build(300);
  box->SetScrollDelay(50);
  box->SetScrollDelta(3);
  Hover(box->BottomButton());
  // One millisecond short of the delay: entering the button does not scroll by itself, the first
  // step comes when a full delay has passed.
  clock.Advance(49);
  EXPECT_EQ(box->Position(), 0);
  clock.Advance(1);
  EXPECT_EQ(box->Position(), -3);
  clock.Advance(50);
  EXPECT_EQ(box->Position(), -6);
}

TEST_F(ScrollBoxForm, HoverScrollStopsAtBothEnds) {
  Build(110);
  box->SetScrollDelta(4);
  Hover(box->BottomButton());
  clock.Advance(200);
  // Not further than the child's bottom needs.
  EXPECT_EQ(box->Position(), box->ClientHeight() - 110);
  EXPECT_EQ(child->Top() + child->Height(), box->ClientHeight());
  EXPECT_FALSE(box->BottomButton()->Visible());
  // Ends the downward scrolling before the upward one starts, so that only one direction is
  // running.
  box->BottomButton()->Perform(CM_MOUSELEAVE, 0, 0);
  Hover(box->TopButton());
  clock.Advance(200);
  EXPECT_EQ(box->Position(), 0);
  EXPECT_EQ(child->Top(), 0);
  EXPECT_FALSE(box->TopButton()->Visible());
  box->Reset();
  EXPECT_EQ(box->Position(), 0);
}

// ---- Caption panel ----

struct CaptionPanelForm : ImageButtonForm {
  TXPPanel* panel = nullptr;
  int w = 0;
  void Build(TCaptionPos pos, const TRect& bounds) {
    panel = Add<TXPPanel>(bounds);
    panel->SetCaption("Layers");
    panel->SetCaptionPos(pos);
    panel->SetColor(0xE0E0E0);
    // Measured after the caption is set. The tests derive their positions from this width, so they
    // do not depend on how wide the font draws the text.
    w = panel->CaptionWidth();
  }
};

TEST_F(CaptionPanelForm, TopTabHitTest) {
  Build(cpTop, Bounds(10, 10, 200, 18));
  const int ch = panel->ClientHeight();
  // The tab is a trapezoid, wide at the bottom: its left side runs from (2, ClientHeight) to (9,
  // 2), its right side from (w + 17, 2) to (w + 24, ClientHeight). The points lie just inside and
  // just outside these corners.
  struct Case {
    int x, y;
    bool on;
  } cases[] = {
      {3, ch - 1, true},       {1, ch - 1, false},      // near (2, ClientHeight)
      {9, 2, true},            {8, 2, false},          {9, 1, false},  // near (9, 2)
      {w + 16, 2, true},       {w + 18, 2, false},     {w + 16, 1, false},  // near (w + 17, 2)
      {w + 23, ch - 1, true},  {w + 24, ch - 1, false},  // near (w + 24, ClientHeight)
      {w / 2 + 13, ch / 2, true}, {w + 40, ch / 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(panel->IsPointOnCaptionText(c.x, c.y), c.on) << c.x << "," << c.y;
  // Without the tab the hit area is a plain rectangle, from x = 2 up to and including w + 1.
  panel->SetShowTab(false);
  EXPECT_TRUE(panel->IsPointOnCaptionText(2, 2));
  EXPECT_TRUE(panel->IsPointOnCaptionText(w + 1, ch - 1));
  EXPECT_FALSE(panel->IsPointOnCaptionText(w + 2, 5));
  EXPECT_FALSE(panel->IsPointOnCaptionText(1, 5));
}

TEST_F(CaptionPanelForm, OtherEdgesHitTheirTab) {
  Build(cpLeft, Bounds(10, 10, 18, 200));
  // On the side edges the caption runs downwards, so y takes the part x has above. The tab reaches
  // from 2 to w + 24 along the edge, which puts its middle at w / 2 + 13.
  EXPECT_TRUE(panel->IsPointOnCaptionText(panel->ClientWidth() - 5, w / 2 + 13));
  EXPECT_FALSE(panel->IsPointOnCaptionText(panel->ClientWidth() - 5, w + 40));
  EXPECT_FALSE(panel->IsPointOnCaptionText(1, w / 2 + 13));
  // Build overwrites the pointer, and the form would keep the old panel at the same corner until
  // the end of the test.
  delete panel;
  Build(cpRight, Bounds(10, 10, 18, 200));
  EXPECT_TRUE(panel->IsPointOnCaptionText(5, w / 2 + 13));
  EXPECT_FALSE(panel->IsPointOnCaptionText(16, w / 2 + 13));
  delete panel;
  Build(cpBottom, Bounds(10, 10, 200, 18));
  EXPECT_TRUE(panel->IsPointOnCaptionText(w / 2 + 13, 5));
  EXPECT_FALSE(panel->IsPointOnCaptionText(w / 2 + 13, panel->ClientHeight() - 2));
}

TEST_F(CaptionPanelForm, TopTabAndGripLines) {
  Build(cpTop, Bounds(10, 10, 240, 18));
  panel->SetDrawLines(true);
  auto image = test::GetWindowImage(panel->Handle());
  const TColor grip = 0xA0A0A0;
  // Four lines on every other row, from x = w + 33 to 236, both included. The pixels one further
  // out on either side, and row 6 between two lines, must not have the grip colour.
  for (int y : {5, 7, 9, 11}) {
    EXPECT_EQ(test::PixelAt(*image, w + 33, y), grip) << y;
    EXPECT_EQ(test::PixelAt(*image, 236, y), grip) << y;
    EXPECT_NE(test::PixelAt(*image, w + 32, y), grip) << y;
    EXPECT_NE(test::PixelAt(*image, 237, y), grip) << y;
  }
  EXPECT_NE(test::PixelAt(*image, w + 33, 6), grip);
  // The tab: the black line along its top, white bands at its sides, the panel's colour beyond.
  EXPECT_EQ(test::PixelAt(*image, 12, 2), static_cast<TColor>(0));
  EXPECT_EQ(test::PixelAt(*image, 10, 10), static_cast<TColor>(0xFFFFFF));
  EXPECT_EQ(test::PixelAt(*image, w + 15, 10), static_cast<TColor>(0xFFFFFF));
  EXPECT_EQ(test::PixelAt(*image, w + 28, 14), static_cast<TColor>(0xE0E0E0));
  // The edge images' red background stays transparent.
  EXPECT_EQ(test::PixelAt(*image, 3, 3), static_cast<TColor>(0xE0E0E0));
  EXPECT_EQ(panel->HorzEdgeImages().Count(), 4);
  EXPECT_EQ(panel->VertEdgeImages().Width(), 14);
}

}  // namespace
