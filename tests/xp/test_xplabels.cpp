// The label: its caption flags, the glyph's place beside the caption (computed and painted), the
// disabled look, the orientation's exchange of width and height, the automatic sizing with a glyph
// and scaling, the hint window that reveals a truncated caption, the links, hot tracking and the
// glyph taken from an action's image list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "common/RT_OSError.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPImageLists.h"
#include "xp/XPLabelHint.h"
#include "xp/XPLabels.h"

using namespace gui;

namespace {

constexpr TColor kGreen = 0x00A000;  // RGB(0, 160, 0)
const TColor kBack = RGBColor(40, 90, 160);

// A glyph of one colour whose bottom-left pixel (the transparent colour of a bitmap glyph) is
// fuchsia.
std::unique_ptr<TPicture> SolidGlyph(int width, int height, TColor color) {
  // The fuchsia pixel is set after the fill, which would otherwise paint over it. Row height - 1
  // is the bottom one, so (0, height - 1) is the bottom-left corner.
  auto picture = std::make_unique<TPicture>();
  TBitmap& bitmap = picture->Bitmap();
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(width, height);
  bitmap.Canvas().Brush().SetColor(color);
  bitmap.Canvas().FillRect(Rect(0, 0, width, height));
  bitmap.Canvas().SetPixel(0, height - 1, clFuchsia);
  return picture;
}

// Resolves a system colour such as clBtnShadow to its RGB value and drops the top byte, so the
// result can be compared with a pixel masked by 0xFFFFFF.
TColor Rgb(TColor c) { return static_cast<TColor>(ColorToRGBValue(c) & 0xFFFFFF); }

// The form has no border, so its client coordinates, its window image and the mouse positions
// share one origin, and a label at (10, 10) is found at pixel (10, 10).
struct TLabelFixture : ::testing::Test {
  TForm form{nullptr};
  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(100, 100, 320, 220);
    form.SetColor(kBack);
  }
  // A label of fixed bounds (AutoSize off) on the form.
  TXPLabel* NewLabel(std::string_view caption, const TRect& bounds) {
    // A new label sizes itself, so AutoSize goes off before the bounds and the caption are set;
    // otherwise the label would replace the given size. The form is the owner as well as the
    // parent.
    auto* l = new TXPLabel(&form);
    l->SetAutoSize(false);
    l->SetParent(&form);
    l->SetBoundsRect(bounds);
    l->SetCaption(caption);
    return l;
  }
  // Takes the picture of the whole form, so expected rectangles have to be in form coordinates.
  // The form must be visible for this, hence the Show on each call.
  std::unique_ptr<TBitmap> Image() {
    form.Show();
    return test::GetWindowImage(form.Handle());
  }
  // Pumps the queue so that the enter and leave handling a move sets off has run before the test
  // looks at the label.
  void MoveTo(TPoint p) {
    test::MouseMove(form.Handle(), p);
    test::PumpPending();
  }
};

// The box of the pixels inside `area` whose colour (red in the low byte) passes `keep`.
template <class F>
TRect PixelBounds(TBitmap& image, const TRect& area, F keep) {
  // The box starts inside out, so the first matching pixel sets all four sides and an area without
  // a match gives an empty rectangle. Right and Bottom are exclusive: a single match at (5, 7)
  // gives (5, 7, 6, 8).
  TRect r{area.Right, area.Bottom, area.Left - 1, area.Top - 1};
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (keep(test::PixelAt(image, x, y) & 0xFFFFFF)) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

// The box of the pixels of exactly `color`.
TRect ColorBounds(TBitmap& image, const TRect& area, TColor color) {
  return PixelBounds(image, area, [&](TColor c) { return c == color; });
}

// The box of the pixels of none of the colours.
TRect InkBounds(TBitmap& image, const TRect& area, std::initializer_list<TColor> except) {
  return PixelBounds(image, area, [&](TColor c) { return std::find(except.begin(), except.end(), c) == except.end(); });
}

bool Contains(const TRect& outer, const TRect& inner) {
  // Shared edges count as inside. The inside-out box PixelBounds returns for no match would pass
  // too, so callers check for an empty box first.
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

}  // namespace

// Each row changes a few inputs against its neighbours. The sunken flag needs a disabled label:
// row one has sunken set but is enabled and gets no flags, row three is disabled with sunken off
// and gets just the multiline flag. In the last row smooth drawing is asked for, but its flag is
// left out, and the clockwise orientation sets its own flag on top of dcfVertical.
TEST(XPLabelFlags, FollowTheLabelsState) {
  const struct {
    bool enabled, sunken, accel;
    TXPTextOrientation orientation;
    bool smooth, wrap;
    TXPDrawCaptionFlags expected;
  } cases[] = {
      {true, true, true, xtoDefault, false, false, {}},
      {false, true, true, xtoDefault, false, false, {dcfSunkenDisabled}},
      {false, false, true, xtoDefault, false, true, {dcfMultiline}},
      {true, true, false, xtoVertical, true, false, {dcfNoPrefix, dcfSmoothText, dcfCustomUnderline, dcfVertical}},
      // A disabled label always draws with the system's text drawing.
      {false, true, true, xtoVerticalClockwise, true, false, {dcfSunkenDisabled, dcfVertical, dcfVertClockwise}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LabelCaptionFlags(c.enabled, c.sunken, c.accel, c.orientation, c.smooth, c.wrap), c.expected)
        << c.expected.Bits();
}

// The label has neither owner nor parent, so these are the plain constructor values with nothing
// inherited from a form.
TEST(XPLabel, NewLabelState) {
  TXPLabel label(nullptr);
  EXPECT_TRUE(label.Transparent());
  EXPECT_TRUE(label.AutoSize());
  EXPECT_TRUE(label.SunkenDisabled());
  EXPECT_FALSE(label.SmoothDraw());
  EXPECT_FALSE(label.RevealCaptionInHint());
  EXPECT_EQ(label.GlyphLayout(), xglLeft);
  EXPECT_EQ(label.LinkStyle(), xlsCustom);
  EXPECT_EQ(label.Orientation(), xtoDefault);
  EXPECT_TRUE(label.LinkAddress().empty());
  // A glyph that was not set may have no graphic at all or an empty one; both count as no glyph.
  EXPECT_TRUE(label.Glyph().Graphic() == nullptr || label.Glyph().Graphic()->Empty());
  EXPECT_NE(label.ControlStyle & csDisplayDragImage, 0u);
  EXPECT_EQ(label.ScaleMultiplier(), 1);
  EXPECT_EQ(label.ScaleDivisor(), 1);
  EXPECT_FALSE(label.HotTrack().TrackFontColor);
  // The caption and the Unicode text are two ways to the same string, so setting one must show in
  // the other.
  label.SetUnicodeText("Grüße");
  EXPECT_EQ(label.Caption(), "Grüße");
  EXPECT_EQ(label.UnicodeText(), "Grüße");
}

TEST(XPLabelGlyph, PlacementByGlyphLayoutOrientationAndLayout) {
  // An 81 x 51 rectangle and a 10 x 20 glyph: across the text 31 (horizontal) or 71 (vertical)
  // pixels are spare, so centring truncates.
  const TRect r = Rect(0, 0, 81, 51);
  const TSize g{10, 20};
  using L = TTextLayout;
  // The text keeps 3 pixels from the glyph: 10 + 3 = 13 horizontally, 51 - 20 - 3 = 28 when the
  // glyph is at the bottom. xglLeft means the start of the caption, which is the bottom for
  // xtoVertical and the top for xtoVerticalClockwise. The layout then works across the text, and
  // for clockwise text it counts from the right: tlCenter gives 81 - 71 / 2 - 10 = 36, where
  // xtoVertical gives 35.
  const struct {
    TXPGlyphLayout glyph;
    TXPTextOrientation orientation;
    L layout;
    TRect glyphRect, textRect;
  } cases[] = {
      {xglLeft, xtoDefault, L::tlTop, Rect(0, 0, 10, 20), Rect(13, 0, 81, 51)},
      {xglLeft, xtoDefault, L::tlCenter, Rect(0, 15, 10, 35), Rect(13, 0, 81, 51)},
      {xglLeft, xtoDefault, L::tlBottom, Rect(0, 31, 10, 51), Rect(13, 0, 81, 51)},
      {xglLeft, xtoVertical, L::tlTop, Rect(0, 31, 10, 51), Rect(0, 0, 81, 28)},
      {xglLeft, xtoVertical, L::tlCenter, Rect(35, 31, 45, 51), Rect(0, 0, 81, 28)},
      {xglLeft, xtoVertical, L::tlBottom, Rect(71, 31, 81, 51), Rect(0, 0, 81, 28)},
      {xglLeft, xtoVerticalClockwise, L::tlTop, Rect(71, 0, 81, 20), Rect(0, 23, 81, 51)},
      {xglLeft, xtoVerticalClockwise, L::tlCenter, Rect(36, 0, 46, 20), Rect(0, 23, 81, 51)},
      {xglLeft, xtoVerticalClockwise, L::tlBottom, Rect(0, 0, 10, 20), Rect(0, 23, 81, 51)},
      {xglRight, xtoDefault, L::tlTop, Rect(71, 0, 81, 20), Rect(0, 0, 68, 51)},
      {xglRight, xtoDefault, L::tlCenter, Rect(71, 15, 81, 35), Rect(0, 0, 68, 51)},
      {xglRight, xtoDefault, L::tlBottom, Rect(71, 31, 81, 51), Rect(0, 0, 68, 51)},
      {xglRight, xtoVertical, L::tlTop, Rect(0, 0, 10, 20), Rect(0, 23, 81, 51)},
      {xglRight, xtoVertical, L::tlCenter, Rect(35, 0, 45, 20), Rect(0, 23, 81, 51)},
      {xglRight, xtoVertical, L::tlBottom, Rect(71, 0, 81, 20), Rect(0, 23, 81, 51)},
      {xglRight, xtoVerticalClockwise, L::tlTop, Rect(71, 31, 81, 51), Rect(0, 0, 81, 28)},
      {xglRight, xtoVerticalClockwise, L::tlCenter, Rect(36, 31, 46, 51), Rect(0, 0, 81, 28)},
      {xglRight, xtoVerticalClockwise, L::tlBottom, Rect(0, 31, 10, 51), Rect(0, 0, 81, 28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.glyph << " " << c.orientation << " " << static_cast<int>(c.layout));
    const TLabelGlyphPlacement p = PlaceLabelGlyph(r, g, c.glyph, c.orientation, c.layout);
    EXPECT_EQ(p.GlyphRect, c.glyphRect);
    EXPECT_EQ(p.TextRect, c.textRect);
  }
}

TEST_F(TLabelFixture, TheGlyphIsPaintedInItsPlaceAndTheCaptionBesideIt) {
  const struct {
    TXPGlyphLayout glyph;
    TXPTextOrientation orientation;
    TTextLayout layout;
  } cases[] = {
      {xglRight, xtoDefault, TTextLayout::tlBottom},
      {xglLeft, xtoVertical, TTextLayout::tlCenter},
      {xglLeft, xtoVerticalClockwise, TTextLayout::tlTop},
  };
  auto glyph = SolidGlyph(10, 20, kGreen);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.glyph << " " << c.orientation);
    const TRect bounds = Bounds(20, 20, 120, 90);
    // SetOrientation exchanges width and height for the vertical cases, so the bounds are set a
    // second time after it to get back to 120 x 90.
    TXPLabel* l = NewLabel("Wide", bounds);
    l->SetOrientation(c.orientation);
    l->SetBoundsRect(bounds);
    l->SetLayout(c.layout);
    l->SetGlyphLayout(c.glyph);
    l->SetGlyph(glyph.get());
    l->Font().SetColor(clBlack);
    auto image = Image();
    // The placement is computed in the label's own coordinates, from (0, 0), and then moved by the
    // label's position of (20, 20) to match the form's image.
    const TLabelGlyphPlacement p =
        PlaceLabelGlyph(Rect(0, 0, 120, 90), {10, 20}, c.glyph, c.orientation, c.layout);
    TRect expectedGlyph = p.GlyphRect, text = p.TextRect;
    expectedGlyph.Offset(20, 20);
    text.Offset(20, 20);
    // The box still equals the full glyph rectangle although one corner pixel is transparent,
    // because the other pixels of the left column and the bottom row reach the same edges.
    EXPECT_EQ(ColorBounds(*image, bounds, Rgb(kGreen)), expectedGlyph);
    // The glyph's transparent colour shows the background.
    EXPECT_EQ(test::PixelAt(*image, expectedGlyph.Left, expectedGlyph.Bottom - 1) & 0xFFFFFF, Rgb(kBack));
    const TRect ink = InkBounds(*image, bounds, {Rgb(kBack), Rgb(kGreen)});
    // Without this check a caption that was not painted at all would pass the next one, since
    // Contains accepts the inside-out box of an empty search.
    ASSERT_FALSE(ink.IsEmpty());
    // One pixel of slack on each side allows for glyph shapes and smoothing that reach slightly
    // past the text rectangle.
    EXPECT_TRUE(Contains(Rect(text.Left - 1, text.Top - 1, text.Right + 1, text.Bottom + 1), ink));
    // The next case puts its label at the same place, so this one has to be gone or both would be
    // in the image.
    delete l;
  }
}

TEST_F(TLabelFixture, ADisabledLabelDrawsItsCaptionSunkenAndItsGlyphGrey) {
  const TColor glyphColor = RGBColor(200, 40, 40);
  auto glyph = SolidGlyph(16, 16, glyphColor);
  const TRect bounds = Bounds(10, 10, 150, 40);
  TXPLabel* l = NewLabel("IL IL", bounds);
  l->Font().SetStyle(fsBold);
  l->Font().SetSize(14);
  // Red appears nowhere else in the label, so its absence later proves that the disabled caption
  // does not use the font's colour.
  l->Font().SetColor(clRed);
  l->SetGlyph(glyph.get());
  const TColor highlight = Rgb(clBtnHighlight), shadow = Rgb(clBtnShadow);
  // The glyph is 16 x 16 in the label's top left corner, so (8, 8) is its middle, well away from
  // the transparent corner pixel.
  const TPoint glyphCentre{bounds.Left + 8, bounds.Top + 8};
  // Counts the pixels in the highlight colour that have a shadow pixel one up and one to the left,
  // the mark of a caption drawn twice with an offset of one. The loops start one pixel in, so that
  // neighbour stays inside the label.
  auto countSunken = [&](TBitmap& image) {
    int n = 0;
    for (int y = bounds.Top + 1; y < bounds.Bottom; ++y)
      for (int x = bounds.Left + 1; x < bounds.Right; ++x)
        n += (test::PixelAt(image, x, y) & 0xFFFFFF) == highlight &&
             (test::PixelAt(image, x - 1, y - 1) & 0xFFFFFF) == shadow;
    return n;
  };

  auto enabled = Image();
  // The enabled label is the baseline: a count of zero shows that the pattern does not come from
  // the background or the glyph.
  EXPECT_EQ(countSunken(*enabled), 0);
  EXPECT_EQ(test::PixelAt(*enabled, glyphCentre.X, glyphCentre.Y) & 0xFFFFFF, Rgb(glyphColor));

  l->SetEnabled(false);
  auto disabled = Image();
  EXPECT_GT(countSunken(*disabled), 20);
  EXPECT_TRUE(ColorBounds(*disabled, bounds, Rgb(clRed)).IsEmpty());
  const uint8_t grey = RGBLuminance(200, 40, 40);
  EXPECT_EQ(test::PixelAt(*disabled, glyphCentre.X, glyphCentre.Y) & 0xFFFFFF, RGBColor(grey, grey, grey));
  // Fifteen rows down in the first column is the glyph's transparent corner; it has to stay
  // see-through in the grey version as well.
  EXPECT_EQ(test::PixelAt(*disabled, bounds.Left, bounds.Top + 15) & 0xFFFFFF, Rgb(kBack));

  // Without SunkenDisabled the caption is flat in the face colour and the glyph takes the lighter
  // disabled look.
  l->SetSunkenDisabled(false);
  auto flat = Image();
  EXPECT_EQ(countSunken(*flat), 0);
  // The search starts after the glyph and its gap, 16 + 3 = 19 pixels in, so the match must come
  // from the caption.
  EXPECT_FALSE(ColorBounds(*flat, Rect(bounds.Left + 19, bounds.Top, bounds.Right, bounds.Bottom), Rgb(clBtnFace)).IsEmpty());
  // The lighter look keeps three fifths of the grey's distance from white. A grey of 100 would
  // give 255 - 155 * 3 / 5 = 255 - 93 = 162.
  const uint8_t light = static_cast<uint8_t>(255 - (255 - grey) * 3 / 5);
  EXPECT_EQ(test::PixelAt(*flat, glyphCentre.X, glyphCentre.Y) & 0xFFFFFF, RGBColor(light, light, light));
}

TEST_F(TLabelFixture, OrientationBetweenHorizontalAndVerticalExchangesWidthAndHeight) {
  TXPLabel* l = NewLabel("Text", Bounds(10, 10, 100, 20));
  l->SetOrientation(xtoVertical);
  // The top left corner stays where it was; just 100 x 20 becomes 20 x 100.
  EXPECT_EQ(l->BoundsRect(), Bounds(10, 10, 20, 100));
  l->SetOrientation(xtoVerticalClockwise);  // still vertical
  EXPECT_EQ(l->BoundsRect(), Bounds(10, 10, 20, 100));
  l->SetOrientation(xtoDefault);
  EXPECT_EQ(l->BoundsRect(), Bounds(10, 10, 100, 20));
  // While loading the stored bounds already fit the orientation.
  l->BeginLoading();
  // An exchange here would turn bounds that were stored for the vertical label back to horizontal
  // ones, so the size has to be the same after Loaded.
  l->SetOrientation(xtoVertical);
  l->Loaded();
  EXPECT_EQ(l->BoundsRect(), Bounds(10, 10, 100, 20));
  // A label that sizes itself takes the vertical caption's size.
  TXPLabel* a = NewLabel("Some text", Bounds(10, 60, 10, 10));
  a->SetAutoSize(true);
  // AutoSize has already replaced the 10 x 10 given above, so these are the horizontal caption's
  // measured sizes, and the vertical label must show them exchanged.
  const int w = a->Width(), h = a->Height();
  a->SetOrientation(xtoVertical);
  EXPECT_EQ(a->Width(), h);
  EXPECT_EQ(a->Height(), w);
}

TEST_F(TLabelFixture, AutomaticSizingMakesRoomForTheScaledGlyph) {
  TXPLabel* l = NewLabel("Caption", Bounds(10, 10, 10, 10));
  l->SetAutoSize(true);
  const int w = l->Width(), h = l->Height();
  auto flat = SolidGlyph(16, 4, kGreen);
  l->SetGlyph(flat.get());
  // The glyph adds its width and the gap of 3 along the text. Its height of 4 is less than the
  // caption's, so the label's height stays.
  EXPECT_EQ(l->Width(), w + 16 + 3);
  EXPECT_EQ(l->Height(), h);
  auto tall = SolidGlyph(6, 40, kGreen);
  l->SetGlyph(tall.get());
  EXPECT_EQ(l->Width(), w + 6 + 3);
  // Across the text the larger of the two counts, and here that is the glyph.
  EXPECT_EQ(l->Height(), 40);
  l->SetOrientation(xtoVertical);
  // The glyph itself is not turned: its width of 6 now competes with the line height, and its
  // height of 40 is added along the text with the gap.
  EXPECT_EQ(l->Width(), std::max(h, 6));
  EXPECT_EQ(l->Height(), w + 40 + 3);

  // CalculateAutoSize answers what the label takes.
  EXPECT_EQ(TXPCustomLabel::CalculateAutoSize("Caption", 0, l->Font(), false, false, TEllipsisPosition::epNone,
                                              xtoVertical, true, true, &l->Glyph(), 1, 1),
            (TSize{l->Width(), l->Height()}));
  // Scaled glyphs: the factors multiply, in lowest terms.
  const TSize plain = TXPCustomLabel::CalculateAutoSize("Caption", 0, l->Font(), false, false, TEllipsisPosition::epNone,
                                                        xtoDefault, true, true, flat.get(), 1, 1);
  // A factor of 4/2 doubles the 16 pixel glyph to 32, which adds 16. The caption and the gap are
  // not scaled here, or the difference would be larger.
  const TSize doubled = TXPCustomLabel::CalculateAutoSize("Caption", 0, l->Font(), false, false,
                                                          TEllipsisPosition::epNone, xtoDefault, true, true, flat.get(), 4, 2);
  EXPECT_EQ(doubled.cx, plain.cx + 16);
  // 3/2 times 4/3 is 12/6, which is kept reduced as 2/1.
  l->ChangeScale(3, 2);
  l->ChangeScale(4, 3);
  EXPECT_EQ(l->ScaleMultiplier(), 2);
  EXPECT_EQ(l->ScaleDivisor(), 1);
  l->SetOrientation(xtoDefault);
  l->SetGlyph(flat.get());
  // Both widths are taken after the scaling, so the difference is the glyph's part alone, whatever
  // the scaling did to the caption: 16 * 2 = 32 pixels and the unscaled gap of 3. Setting a null
  // glyph removes both.
  const int scaledW = l->Width();
  l->SetGlyph(nullptr);
  EXPECT_EQ(l->Width(), scaledW - 32 - 3);
}

TEST_F(TLabelFixture, TheRevealHintShowsOnlyForATruncatedCaptionUntilTheMouseLeaves) {
  TXPLabel* fits = NewLabel("Hi", Bounds(10, 10, 100, 20));
  fits->SetRevealCaptionInHint(true);
  TXPLabel* cut = NewLabel("A caption much wider than its label", Bounds(10, 50, 40, 20));
  cut->SetRevealCaptionInHint(true);
  TXPLabel* off = NewLabel("Another caption wider than its label", Bounds(10, 90, 40, 20));
  form.Show();
  // The mouse starts at a point outside all three labels, so that each later move really enters
  // the label it is aimed at.
  MoveTo({250, 200});

  MoveTo({15, 15});
  EXPECT_EQ(fits->RevealHintWindow(), nullptr);
  MoveTo({15, 95});
  // This caption is truncated as well, but the label was not asked to reveal it.
  EXPECT_EQ(off->RevealHintWindow(), nullptr);

  MoveTo({15, 55});
  TLabelHintWindow* hint = cut->RevealHintWindow();
  // The pointer is used from here on, so a missing hint has to end the test.
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->IsHintShowing());
  EXPECT_EQ(hint->Label(), cut);
  EXPECT_EQ(hint->BorderWidth(), 2);
  EXPECT_EQ(hint->Text(), cut->Caption());
  TRect window;
  GetWindowRect(hint->Handle(), window);
  // The form's screen position, plus the label's position in it, less one pixel. The form has no
  // border that would add to this.
  EXPECT_EQ(window.Left, 100 + 10 - 1);
  EXPECT_EQ(window.Top, 100 + 50 - 1);
  // Wider than the label's 40 pixels plus a border of 2 on both sides, so the hint has grown to
  // the caption and does not just cover the label.
  EXPECT_GT(window.Width(), 40 + 4);
  // The hint shows the caption in the label's font colour.
  auto shot = test::GetWindowImage(hint->Handle());
  // Leaves out the one pixel frame, whose colour would otherwise count as ink.
  const TRect inside = Rect(1, 1, shot->Width() - 1, shot->Height() - 1);
  EXPECT_EQ(test::PixelAt(*shot, 1, 1) & 0xFFFFFF, Rgb(clInfoBk));
  EXPECT_EQ(test::PixelAt(*shot, 0, 0) & 0xFFFFFF, Rgb(clWindowFrame));  // the hint's border
  const TRect ink = InkBounds(*shot, inside, {Rgb(clInfoBk)});
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.Left, 1 + 2);  // inset by the border width

  // The hint lets the mouse through: moving on over the label keeps it.
  MoveTo({30, 60});
  // The same pointer means the hint was not closed and opened again during the move.
  EXPECT_EQ(cut->RevealHintWindow(), hint);
  MoveTo({250, 200});
  EXPECT_EQ(cut->RevealHintWindow(), nullptr);
}

// Records the addresses passed to the navigation routine. The routines are set for all labels and
// not for one, so each test starts with the plain one installed and the new-window one not.
struct TLinkFixture : TLabelFixture {
  std::vector<std::string> navigated, inNewWindow;
  void SetUp() override {
    TLabelFixture::SetUp();
    SetLabelNavigateRoutine([this](const std::string& a) {
      navigated.push_back(a);
      return true;
    });
  }
  void TearDown() override {
    // The installed functions hold a pointer to this fixture, so they must be removed before it is
    // destroyed.
    SetLabelNavigateRoutine({});
    SetLabelNavigateInNewWindowRoutine({});
  }
};

TEST_F(TLinkFixture, AnEmptyAddressNavigatesNowhereEvenForACustomLink) {
  TXPLabel* l = NewLabel("Link", Bounds(10, 10, 60, 20));
  int clicks = 0;
  l->OnClick = [&](::TObject*) { ++clicks; };
  for (TXPLinkStyle style : {xlsCustom, xlsNavigate, xlsNavigateInNewWindow, xlsOpenExternally}) {
    l->SetLinkStyle(style);
    // NavigateLink is called directly and not through a click, so a count above zero could come
    // only from the link itself.
    l->NavigateLink();
  }
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(navigated.empty());
  // With an address a custom link fires OnClick.
  l->SetLinkStyle(xlsCustom);
  l->SetLinkAddress("somewhere");
  l->NavigateLink();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(navigated.empty());
}

TEST_F(TLinkFixture, AClickNavigatesThroughTheInstalledRoutine) {
  TXPLabel* l = NewLabel("Link", Bounds(10, 10, 60, 20));
  l->SetLinkAddress("proto://site/page?x=1");
  int clicks = 0;
  l->OnClick = [&](::TObject*) { ++clicks; };
  form.Show();
  test::PumpPending();

  test::MouseClick(form.Handle(), {20, 15});  // xlsCustom: the click alone
  test::PumpPending();
  // One mouse click gives one OnClick. NavigateLink fires OnClick for a custom link too, so the
  // click must not take both ways, or the count would be 2.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(navigated.empty());

  l->SetLinkStyle(xlsNavigate);
  test::MouseClick(form.Handle(), {20, 15});
  test::PumpPending();
  // OnClick still fires when the link also navigates.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(navigated, (std::vector<std::string>{"proto://site/page?x=1"}));

  // No new-window routine installed: nothing; once installed it gets the address.
  l->SetLinkStyle(xlsNavigateInNewWindow);
  l->Click();
  // The size is still 1, which shows that a missing new-window routine does not fall back on the
  // plain one.
  EXPECT_EQ(navigated.size(), 1u);
  SetLabelNavigateInNewWindowRoutine([this](const std::string& a) {
    inNewWindow.push_back(a);
    return true;
  });
  l->Click();
  EXPECT_EQ(inNewWindow, (std::vector<std::string>{"proto://site/page?x=1"}));
  SetLabelNavigateRoutine({});
  l->SetLinkStyle(xlsNavigate);
  l->Click();  // no routine: nothing
  EXPECT_EQ(navigated.size(), 1u);
}

// Puts a small script named xdg-open first on the PATH, which writes down what it was given, and
// compares that with the address.
TEST(XPLabelLinks, OpenExternallyHandsTheAddressToTheOpenerAsOneArgument) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/xplabel-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern, bin = folder / "bin", empty = folder / "empty", out = folder / "args";
  fs::create_directories(bin);
  fs::create_directories(empty);
  {
    // The inner block closes the file before the script is run, so that its text is fully written
    // and it is no longer open for writing.
    std::ofstream script(bin / "xdg-open");
    // Writes the number of arguments and then each one on its own line. The output goes to a .part
    // file that is renamed at the end, so once the waiting loop sees the file, it is complete.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << ".part'\nmv '" << out.string()
           << ".part' '" << out.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // A copy is needed because the pointer from getenv may become invalid once setenv changes the
  // variable. An unset PATH is taken as empty.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Puts the PATH back on every way out of the test, including a failed ASSERT or an exception. It
  // refers to oldPath, which is declared before it and therefore outlives it.
  struct TRestorePath {
    const std::string& path;
    ~TRestorePath() { setenv("PATH", path.c_str(), 1); }
  } restore{oldPath};
  // What the opener was given when `open` ran (empty when it was not started).
  auto argumentsAfter = [&](const std::function<void()>& open) {
    // Removes the result of the previous run, which would otherwise end the wait at once and be
    // read as the new one.
    fs::remove(out);
    open();
    // The opener is a separate process, so its result may come later than the call returns. The
    // wait ends as soon as the file is there, or after 500 * 10 ms = 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  auto argumentsFor = [&](const std::string& address) {
    return argumentsAfter([&] { OpenAddressExternally(address); });
  };
  // The old PATH stays behind the script's folder because the script itself needs mv.
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  // The leading 1 is the argument count. Spaces, the semicolon, the pipe and $(y) arrive
  // unchanged, which they would not if a shell had read the address.
  EXPECT_EQ(argumentsFor("https://example.invalid/a b;touch x|$(y)"), "1\nhttps://example.invalid/a b;touch x|$(y)\n");
  // An address that starts with a dash would be read as an option by the opener, so it is passed
  // as a path in the current folder.
  EXPECT_EQ(argumentsFor("-help"), "1\n./-help\n");
  TXPLabel label(nullptr);
  label.SetLinkStyle(xlsOpenExternally);
  label.SetLinkAddress("/some/file.txt");
  EXPECT_EQ(argumentsAfter([&] { label.Click(); }), "1\n/some/file.txt\n");

  // The PATH now holds just an empty folder, so no opener can be found, not even one installed on
  // the system.
  setenv("PATH", empty.string().c_str(), 1);
  try {
    OpenAddressExternally("https://example.invalid/");
    ADD_FAILURE() << "no error without an opener";
  } catch (const EOSError& e) {
    // The message has to name the address that could not be opened.
    EXPECT_NE(std::string(e.what()).find("https://example.invalid/"), std::string::npos) << e.what();
  }
  EXPECT_THROW(OpenAddressExternally(""), Exception);
  fs::remove_all(folder);
}

TEST_F(TLabelFixture, HotTrackingSwitchesFontAndCursorAndRestoresTheLabelsOwn) {
  form.Font().SetColor(clBlack);
  TXPLabel* inherits = NewLabel("Parent font", Bounds(10, 10, 80, 20));
  TXPLabel* own = NewLabel("Own colour", Bounds(10, 40, 80, 20));
  // Giving the label a colour of its own ends its use of the parent's font, which the assertions
  // below confirm before the tracking starts.
  own->Font().SetColor(clGreen);
  own->SetCursor(crIBeam);
  for (TXPLabel* l : {inherits, own}) {
    l->HotTrack().TrackFontColor = true;
    l->HotTrack().HotFontColor = clRed;
    l->HotTrack().TrackFontStyle = true;
    l->HotTrack().TrackCursor = true;
  }
  ASSERT_TRUE(inherits->ParentFont());
  ASSERT_FALSE(own->ParentFont());

  // One label follows the form's font and the other has its own colour and cursor. Restoring
  // differs between them: the first must also get its ParentFont back.
  const struct {
    TXPLabel* label;
    TColor color;
    TCursor cursor;
    bool parentFont;
  } cases[] = {{inherits, clBlack, crDefault, true}, {own, clGreen, crIBeam, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label->Caption());
    // The messages are sent straight to the label, so neither a visible form nor a real mouse
    // position is needed.
    c.label->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(c.label->Font().Color(), clRed);
    EXPECT_EQ(c.label->Font().Style(), fsUnderline);
    EXPECT_EQ(c.label->Cursor(), crHandPoint);
    c.label->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(c.label->Font().Color(), c.color);
    EXPECT_EQ(c.label->Font().Style(), 0);
    EXPECT_EQ(c.label->Cursor(), c.cursor);
    // Setting the hot colour changes the label's font, which by itself would cut it off from the
    // parent's; leaving has to undo that as well as the colour.
    EXPECT_EQ(c.label->ParentFont(), c.parentFont);
  }
  // The parent's font still reaches the label that follows it.
  form.Font().SetColor(clNavy);
  // The colour changed after the tracking, so this shows a live connection to the parent and not
  // just a restored flag.
  EXPECT_EQ(inherits->Font().Color(), clNavy);
  // A disabled label does not track.
  own->SetEnabled(false);
  own->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(own->Font().Color(), clGreen);
  EXPECT_EQ(own->Cursor(), crIBeam);
  // A leave without a tracked enter before it, as happens with a disabled label.
  own->Perform(CM_MOUSELEAVE, 0, 0);
}

TEST_F(TLabelFixture, AnActionsImageBecomesTheGlyph) {
  auto* images = new TImageList(&form);
  images->SetSize(12, 10);
  TBitmap picture(12, 10, TPixelFormat::pf32bit);
  picture.Canvas().Brush().SetColor(clWhite);
  picture.Canvas().FillRect(Rect(0, 0, 12, 10));
  picture.Canvas().Brush().SetColor(clBlue);
  picture.Canvas().FillRect(Rect(3, 3, 9, 7));
  // White is the mask colour, so the image becomes a blue box of 6 x 4 pixels with a transparent
  // margin of 3 around it.
  images->AddMasked(&picture, clWhite);
  auto* list = new TActionList(&form);
  list->SetImages(images);
  auto* action = new TAction(&form);
  action->SetActionList(list);
  action->SetCaption("From the action");

  TXPLabel* l = NewLabel("", Bounds(10, 10, 80, 20));
  // The list holds one image, so 0 is the only valid index.
  action->SetImageIndex(5);  // outside the list: no glyph
  l->SetAction(action);
  EXPECT_EQ(l->Caption(), "From the action");
  EXPECT_TRUE(l->Glyph().Graphic() == nullptr || l->Glyph().Graphic()->Empty());

  // The label is not given the action again: the change has to reach it through the link made by
  // SetAction.
  action->SetImageIndex(0);
  ASSERT_NE(l->Glyph().Graphic(), nullptr);
  TBitmap& glyph = l->Glyph().Bitmap();
  EXPECT_EQ(glyph.Width(), 12);
  EXPECT_EQ(glyph.Height(), 10);
  // The corner lies in the transparent margin. The glyph fills such places with fuchsia and uses
  // that as its transparent colour, while (5, 5) lies in the blue box.
  EXPECT_EQ(test::PixelAt(glyph, 0, 0) & 0xFFFFFF, Rgb(clFuchsia));
  EXPECT_EQ(test::PixelAt(glyph, 5, 5) & 0xFFFFFF, Rgb(clBlue));
  EXPECT_TRUE(glyph.Transparent());
  TBitmap& disabled = l->GlyphDisabled().Bitmap();
  // A pixel is grey when its three colour bytes are equal, so the lowest is compared with each of
  // the other two. The exact shade is left open.
  const TColor grey = test::PixelAt(disabled, 5, 5) & 0xFFFFFF;
  EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
  EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
}
