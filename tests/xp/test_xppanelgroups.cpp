// The collapsible header panel: defaults, the switch and its events, focus and tab order, the
// animations on the fake clock, the header's size, the border and the non-client layout, the
// collapse button, the region and the automatic caption colour.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPImageLists.h"
#include "xp/controls/XPPanelGroups.h"

using namespace gui;
using namespace xppanels;

namespace {

// The panel holds one tab stop and the form holds a second one beside it, so focus has somewhere
// to go when the panel collapses. The form is not shown here: each test that needs a window calls
// Show, after any options it wants in place first. The clock is declared before the form and
// therefore outlives it.
struct THeaderPanelForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPHeaderPanel* panel = nullptr;
  TCustomControl* inner = nullptr;
  TCustomControl* after = nullptr;
  THeaderPanelForm() {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 500, 400);
    panel = new TXPHeaderPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 200, 150);
    inner = new TCustomControl(&form);
    inner->SetParent(panel);
    inner->SetBounds(5, 5, 50, 20);
    inner->TabStop = true;
    after = new TCustomControl(&form);
    after->SetParent(&form);
    after->SetBounds(300, 10, 50, 20);
    after->TabStop = true;
  }
  // A click in the panel's window coordinates (the header lies outside its client area).
  // A window point of the panel in its client coordinates.
  TPoint ClientPoint(TPoint p) {
    // The window rectangle gives the panel's screen origin, so the point goes from window to
    // screen to client coordinates. With an 18 pixel header on top and no border, window y 9
    // becomes client y -9.
    TRect wr;
    GetWindowRect(panel->Handle(), wr);
    TPoint screen{p.X + wr.Left, p.Y + wr.Top};
    ScreenToClient(panel->Handle(), screen);
    return screen;
  }
  void ClickWindowPoint(TPoint p) {
    // The tests that measure elapsed time count this second as part of each click.
    clock.Advance(1000);  // not a double click
    test::MouseClick(panel->Handle(), ClientPoint(p));
    test::PumpPending();
  }
  void DoubleClickWindowPoint(TPoint p) {
    clock.Advance(1000);
    // Converted once, before the first click, so both clicks go to the same client point even if
    // the first one changes the layout. The clock does not move between them, which makes them a
    // double click.
    const TPoint c = ClientPoint(p);
    test::MouseClick(panel->Handle(), c);
    test::PumpPending();
    test::MouseClick(panel->Handle(), c);
    test::PumpPending();
  }
  TPoint ButtonCentre() {
    const TRect b = panel->ButtonRect();
    return {b.Left + b.Width() / 2, b.Top + b.Height() / 2};
  }
};

TEST(THeaderPanelDefaults, ANewPanel) {
  TXPHeaderPanel panel(nullptr);
  EXPECT_EQ(panel.Width(), 200);
  EXPECT_EQ(panel.Height(), 100);
  EXPECT_EQ(panel.Kind(), epkSimple);
  EXPECT_FALSE(panel.ShowBorder());
  EXPECT_FALSE(panel.UseDefaultColor());
  EXPECT_FALSE(panel.TabStop);
  EXPECT_TRUE(panel.Transparent());
  EXPECT_FALSE(panel.Collapsed());
  EXPECT_EQ(panel.Options(), hpoCanCollapse);
  EXPECT_EQ(panel.Header().Size(), 18u);
  EXPECT_EQ(panel.Header().Options(), kDefaultHeaderOptions);
  EXPECT_EQ(panel.Border().Style(), xppanels::xbsNone);
  EXPECT_EQ(panel.Animation().Interval(), 10);
  EXPECT_NE(panel.ControlStyle & csOpaque, 0u);
  // Before the window exists the client area is the size less the header.
  EXPECT_EQ(panel.ClientRect(), Rect(0, 0, 200, 82));
}

// 25/10 = 2.5 goes down to 2, while 30/20 = 1.5 and 70/20 = 3.5 go up to 2 and 4. Rounding halves
// up would give 3 for the first. Zero steps give an interval of 0 instead of a division by zero.
TEST(THeaderPanelDefaults, TheAnimationIntervalRoundsHalvesToEven) {
  TXPHeaderPanel panel(nullptr);
  const struct {
    unsigned time, steps;
    int interval;
  } cases[] = {{200, 20, 10}, {25, 10, 2}, {30, 20, 2}, {70, 20, 4}, {10, 0, 0}};
  for (const auto& c : cases) {
    panel.Animation().SetTime(c.time);
    panel.Animation().SetSteps(c.steps);
    EXPECT_EQ(panel.Animation().Interval(), c.interval) << c.time << "/" << c.steps;
  }
}

TEST_F(THeaderPanelForm, CollapsingNeedsTheOptionAndClearingItExpands) {
  form.Show();
  test::PumpPending();
  std::vector<std::string> events;
  panel->OnCollapsing = [&](::TObject*) { events.push_back("collapsing"); };
  panel->OnCollapsed = [&](::TObject*) { events.push_back("collapsed"); };
  panel->OnExpanding = [&](::TObject*) { events.push_back("expanding"); };
  panel->OnExpanded = [&](::TObject*) { events.push_back("expanded"); };
  // With no options set, the request to collapse is dropped silently: neither the state changes
  // nor an event fires.
  panel->SetOptions(0);
  panel->SetCollapsed(true);
  EXPECT_FALSE(panel->Collapsed());
  EXPECT_TRUE(events.empty());

  panel->SetOptions(hpoCanCollapse);
  panel->SetCollapsed(true);
  EXPECT_TRUE(panel->Collapsed());
  // Collapsed, the panel is just its 18 pixel header, which leaves no client height.
  EXPECT_EQ(panel->Height(), 18);
  EXPECT_EQ(panel->ClientHeight(), 0);
  // Taking the option away from a collapsed panel expands it, with the usual events, and brings
  // back the height of 150 it had before.
  panel->SetOptions(0);
  EXPECT_FALSE(panel->Collapsed());
  EXPECT_EQ(panel->Height(), 150);
  EXPECT_EQ(events, (std::vector<std::string>{"collapsing", "collapsed", "expanding", "expanded"}));
}

TEST_F(THeaderPanelForm, CollapsingMovesTheFocusOnAndHidesTheChildrenFromTheTabOrder) {
  form.Show();
  test::PumpPending();
  inner->SetFocus();
  ASSERT_TRUE(inner->Focused());
  panel->SetCollapsed(true);
  // The focused child disappears with the collapse, so the focus must move to the next control
  // outside the panel.
  EXPECT_TRUE(after->Focused());
  std::vector<TWinControl*> order;
  form.GetTabOrderList(order);
  EXPECT_EQ(std::count(order.begin(), order.end(), inner), 0);
  panel->SetCollapsed(false);
  // Emptied so that entries of the first list cannot be counted in the second.
  order.clear();
  form.GetTabOrderList(order);
  EXPECT_EQ(std::count(order.begin(), order.end(), inner), 1);
}

TEST_F(THeaderPanelForm, TheHorizontalLayoutCollapsesTheWidth) {
  panel->SetOptions(hpoCanCollapse | hpoHorizontalLayout);
  form.Show();
  test::PumpPending();
  // The header now takes its 18 pixels from the width: 200 - 18 = 182, with the full height of 150
  // left.
  EXPECT_EQ(panel->ClientRect(), Rect(0, 0, 182, 150));
  panel->SetCollapsed(true);
  EXPECT_EQ(panel->ClientWidth(), 0);
  EXPECT_EQ(panel->Width(), 18);
  EXPECT_EQ(panel->Height(), 150);
  panel->SetCollapsed(false);
  EXPECT_EQ(panel->Width(), 200);
}

TEST_F(THeaderPanelForm, OnlyUserTogglesAnimate) {
  form.Show();
  test::PumpPending();
  panel->Animation().SetKind(xakFocusRects);
  uint64_t start = clock.NowMs();
  // Changes made from code must take no time on the fake clock, even with an animation kind set.
  panel->SetCollapsed(true);
  panel->SetCollapsed(false);
  EXPECT_EQ(clock.NowMs(), start);
  // A click on the button: 20 steps with 5 ms each, the leading then the trailing edge.
  start = clock.NowMs();
  ClickWindowPoint(ButtonCentre());
  EXPECT_TRUE(panel->Collapsed());
  // 1000 ms come from the click helper and 2 edges x 20 steps x 5 ms = 200 ms from the animation.
  EXPECT_EQ(clock.NowMs() - start, 1000u + 2 * 20 * 5);
}

TEST_F(THeaderPanelForm, SlidingRunsOverTheAnimationTime) {
  form.Show();
  test::PumpPending();
  panel->Animation().SetKind(xakSliding);
  const uint64_t start = clock.NowMs();
  ClickWindowPoint(ButtonCentre());
  EXPECT_TRUE(panel->Collapsed());
  EXPECT_EQ(clock.NowMs() - start, 1000u + 200u);
  EXPECT_TRUE(IsWindowVisible(panel->Handle()));
  ClickWindowPoint(ButtonCentre());
  EXPECT_FALSE(panel->Collapsed());
  // Both toggles are measured from the same start: two clicks of 1000 ms and two slides of 200 ms.
  EXPECT_EQ(clock.NowMs() - start, 2000u + 400u);
  EXPECT_TRUE(IsWindowVisible(panel->Handle()));
  // GetWindowRgn copies into a region that must already exist, so an empty one is created first.
  // It returns ERROR_REGION when the window has no region of its own.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(panel->Handle(), rgn), ERROR_REGION);  // the slide gave the region back
  DeleteObject(rgn);
}

TEST_F(THeaderPanelForm, ButtonClicksAndHeaderDoubleClicks) {
  form.Show();
  test::PumpPending();
  ClickWindowPoint(ButtonCentre());
  EXPECT_TRUE(panel->Collapsed());
  ClickWindowPoint(ButtonCentre());
  EXPECT_FALSE(panel->Collapsed());
  // Without hpoDblClickCollapsing a double click on the header does nothing. The same click is
  // repeated below with the option set.
  DoubleClickWindowPoint({40, 9});  // on the header, away from the button
  EXPECT_FALSE(panel->Collapsed());
  panel->SetOptions(hpoCanCollapse | hpoDblClickCollapsing);
  DoubleClickWindowPoint({40, 9});
  EXPECT_TRUE(panel->Collapsed());
}

TEST_F(THeaderPanelForm, TheButtonsImageIndexAndPlace) {
  form.Show();
  test::PumpPending();
  const TRect plain = panel->ButtonRect();
  // The glyph holds four images side by side, so one button is a quarter of its width.
  const int w = panel->ButtonGlyph().Width() / 4, h = panel->ButtonGlyph().Height();
  // The button stands one pixel from the right edge of the 200 pixel panel and is centred in the
  // 18 pixel header.
  EXPECT_EQ(plain, Bounds(200 - w - 1, (18 - h) / 2, w, h));
  // The indexes checked here fit one pattern: 2 for an expanded panel, plus 1 while the button is
  // hot. Expanded gives 2, expanded and hot 3, collapsed and hot 1.
  EXPECT_EQ(panel->ButtonImageIndex(), 2);
  clock.Advance(100);
  test::MouseMove(panel->Handle(), ClientPoint(ButtonCentre()));
  test::PumpPending();
  EXPECT_TRUE(panel->ButtonHot());
  EXPECT_EQ(panel->ButtonImageIndex(), 3);
  // The mouse has not moved, so the button stays hot through the collapse.
  panel->SetCollapsed(true);
  EXPECT_EQ(panel->ButtonImageIndex(), 1);
  panel->SetEnabled(false);
  // Disabling clears the hot state, which takes the collapsed panel's index from 1 to 0.
  EXPECT_FALSE(panel->ButtonHot());
  EXPECT_EQ(panel->ButtonImageIndex(), 0);

  // A valid full border moves the button in by its width on both axes.
  panel->SetEnabled(true);
  panel->SetCollapsed(false);
  panel->Border().SetStyle(xbsFull);
  panel->Border().SetWidth(2);
  EXPECT_EQ(panel->ButtonRect(), Bounds(plain.Left - 2, plain.Top + 2, w, h));
  panel->Header().SetButtonAlignment(taLeftJustify);
  // On the left the same one pixel margin applies, plus the border's 2, so the button starts at x
  // = 3.
  EXPECT_EQ(panel->ButtonRect(), Bounds(1 + 2, (18 - h) / 2 + 2, w, h));
}

TEST_F(THeaderPanelForm, TheButtonStylesLoadTheirImages) {
  // The widths cover four cells: 4 x 8 = 32 for the chevrons and 4 x 9 = 36 for the plus. The
  // chevron keeps its size in the horizontal layout.
  const struct {
    TXPHeaderButtonStyle style;
    TXPHeaderPanelOptions options;
    int width, height;
  } cases[] = {{hbsChevron, hpoCanCollapse, 32, 8},
               {hbsChevron, hpoCanCollapse | hpoHorizontalLayout, 32, 8},
               {hbsPlus, hpoCanCollapse, 36, 9}};
  for (const auto& c : cases) {
    panel->SetOptions(c.options);
    panel->Header().SetButtonStyle(c.style);
    EXPECT_EQ(panel->ButtonGlyph().Width(), c.width);
    EXPECT_EQ(panel->ButtonGlyph().Height(), c.height);
    // Going back to the arrow makes each round start with a real change of style and leaves the
    // arrow glyph in place for the checks after the loop.
    panel->Header().SetButtonStyle(hbsArrow);
  }
  // The arrow images are drawn: four cells on the header's end colour.
  EXPECT_EQ(panel->ButtonGlyph().Width() % 4, 0);
  // The bottom left pixel belongs to the background. clBtnFace is a system colour, so it is
  // resolved to RGB before it can equal a pixel.
  EXPECT_EQ(test::PixelAt(panel->ButtonGlyph(), 0, panel->ButtonGlyph().Height() - 1),
            static_cast<TColor>(ColorToRGBValue(clBtnFace)));
}

TEST_F(THeaderPanelForm, HeaderAutoSizeFollowsGlyphAndCaption) {
  panel->SetCaption("");
  panel->Header().SetSize(30);
  // Switching auto-size off and on again makes the header measure itself. With no caption and no
  // glyph, the 30 falls back to 18.
  panel->Header().SetOptions(kDefaultHeaderOptions & ~xhoAutoSize);
  panel->Header().SetOptions(kDefaultHeaderOptions);
  EXPECT_EQ(panel->Header().Size(), 18u);
  TBitmap glyph(24, 24);
  TPicture picture;
  picture.SetGraphic(&glyph);
  panel->Header().SetGlyph(&picture);
  EXPECT_TRUE(panel->Header().IsGlyphValid());
  // The glyph's height plus two: 24 + 2 = 26, which is above the 18 of an empty header.
  EXPECT_EQ(panel->Header().Size(), 26u);
  EXPECT_TRUE(panel->Header().Glyph().Graphic()->Transparent());
  panel->Header().SetOptions(kDefaultHeaderOptions & ~xhoGlyphTransparent);
  EXPECT_FALSE(panel->Header().Glyph().Graphic()->Transparent());
}

TEST_F(THeaderPanelForm, ANormalBorderWithoutTheExpandedHeader) {
  panel->Border().SetStyle(xbsNormal);
  panel->Border().SetWidth(3);
  panel->Border().SetColor(clRed);
  panel->Header().SetOptions(kDefaultHeaderOptions & ~xhoVisibleExpanded);
  panel->SetColor(clWhite);
  panel->SetTransparent(false);
  form.Show();
  test::PumpPending();
  EXPECT_FALSE(panel->Header().IsShown());
  EXPECT_TRUE(panel->Border().IsFull());
  // With the header hidden, the border runs round all four sides and takes 2 x 3 pixels from each
  // dimension: 200 - 6 = 194 and 150 - 6 = 144.
  EXPECT_EQ(panel->ClientRect(), Rect(0, 0, 194, 144));
  auto image = test::GetWindowImage(panel->Handle());
  // One point on each side, the second pixel in from the edge and so well within a border 3 wide.
  for (auto [x, y] : {std::pair{1, 75}, std::pair{198, 75}, std::pair{100, 1}, std::pair{100, 148}})
    EXPECT_EQ(test::PixelAt(*image, x, y), clRed) << x << "," << y;
  // Clearing xhoVisibleExpanded hides the header only while the panel is expanded. Collapsed, the
  // header is back and the border no longer counts as full.
  panel->SetCollapsed(true);
  EXPECT_TRUE(panel->Header().IsShown());
  EXPECT_FALSE(panel->Border().IsFull());
  EXPECT_EQ(panel->Height(), 18);
  image = test::GetWindowImage(panel->Handle());
  EXPECT_NE(test::PixelAt(*image, 100, 1), clRed);  // the header, no border
  EXPECT_NE(test::PixelAt(*image, 1, 9), clRed);
}

TEST_F(THeaderPanelForm, TheRegionFollowsTheShape) {
  form.Show();
  test::PumpPending();
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(panel->Handle(), rgn), ERROR_REGION);
  panel->Border().SetShape(bshRoundRect);
  panel->Border().SetRoundness(12);
  // Any result other than ERROR_REGION means that the window has a region and that rgn now holds a
  // copy of it.
  ASSERT_NE(GetWindowRgn(panel->Handle(), rgn), ERROR_REGION);
  // The extra pixel each way is needed because CreateRoundRectRgn leaves out the right and bottom
  // edges. The roundness of 12 serves as both width and height of the corner ellipse.
  HRGN expected = CreateRoundRectRgn(0, 0, 201, 151, 12, 12);
  EXPECT_TRUE(EqualRgn(rgn, expected));
  panel->Border().SetShape(bshWinXP);
  ASSERT_NE(GetWindowRgn(panel->Handle(), rgn), ERROR_REGION);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));      // the header's corner is round
  EXPECT_TRUE(PtInRegion(rgn, 0, 149));     // the far corners are square
  EXPECT_TRUE(PtInRegion(rgn, 199, 149));
  panel->Border().SetShape(bshRectangle);
  // Going back to the rectangle must remove the window's region, not set a rectangular one.
  EXPECT_EQ(GetWindowRgn(panel->Handle(), rgn), ERROR_REGION);
  DeleteObject(expected);
  DeleteObject(rgn);
}

TEST_F(THeaderPanelForm, TheAutomaticCaptionColourAndTheGreyButton) {
  panel->Header().SetEndColor(0x3060C0);
  uint8_t h, s, l;
  // Only the hue is taken from the header's end colour. Saturation 123 and lightness 106 are
  // fixed, so the caption keeps the header's tint whatever its brightness.
  ColorToHSL(0x3060C0, h, s, l);
  EXPECT_EQ(panel->AutoCaptionColor(), HSLToColor(h, 123, 106));
  panel->SetEnabled(false);
  // Disabling drops the saturation to 0, which gives a grey of the same lightness.
  EXPECT_EQ(panel->AutoCaptionColor(), HSLToColor(h, 0, 106));

  // A disabled panel draws its button in grey.
  panel->Header().SetButtonStyle(hbsPlus);
  form.Show();
  test::PumpPending();
  auto image = test::GetWindowImage(panel->Handle());
  const TRect b = panel->ButtonRect();
  bool sawGrey = false;
  for (int y = b.Top; y < b.Bottom; ++y)
    for (int x = b.Left; x < b.Right; ++x) {
      const TColor c = test::PixelAt(*image, x, y);
      // Grey means equal red, green and blue. The end colour set above has unequal channels, so
      // any of it left in the button would fail here.
      EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << x << "," << y;
      // Set for every pixel visited, so the check after the loop proves that the button rectangle
      // was not empty and the grey test really ran.
      sawGrey = true;
    }
  EXPECT_TRUE(sawGrey);
}

}  // namespace
