// Gradient, blend and animation primitives.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPGraphics.h"

using namespace gui;

namespace {

// A 32-bit bitmap filled with one colour, which the tests draw into through its DC and read back
// pixel by pixel. A known background makes untouched pixels recognisable.
struct TTarget {
  TBitmap bitmap;
  explicit TTarget(int w, int h, TColor fill = clWhite) : bitmap(w, h, TPixelFormat::pf32bit) {
    bitmap.Canvas().Brush().SetColor(fill);
    bitmap.Canvas().FillRect(Rect(0, 0, w, h));
  }
  HDC DC() { return bitmap.Canvas().Handle(); }
  // GetPixel gives a COLORREF, which has the same byte order as a plain RGB TColor, so results
  // compare directly with constants such as clRed. System colours would have to be resolved first.
  TColor At(int x, int y) { return static_cast<TColor>(GetPixel(DC(), x, y)); }
};

// Runs a gradient with each routine pair and gives the pixels.
template <class F>
void WithEachPair(F f) {
  // The choice of routines is shared by the whole process, so the value found here is put back
  // after both runs.
  const bool keep = UsesGradientFillRoutines();
  for (bool fill : {false, true}) {
    UseGradientFillRoutines(fill);
    f(fill);
  }
  UseGradientFillRoutines(keep);
}

}  // namespace

TEST(Gradients, BothPairsShareEdgeColoursAndOnePixelIsTheStart) {
  const TColor start = RGBColor(10, 200, 30), end = RGBColor(250, 0, 130);
  // Indexed by the bool that WithEachPair passes: 0 for the run without the fill routines, 1 for
  // the run with them. Each run adds six colours, three per direction.
  std::vector<TColor> edges[2];
  WithEachPair([&](bool fill) {
    for (bool horizontal : {true, false}) {
      TTarget t(17, 9);
      TImgLibManager::DrawGradient(t.DC(), Rect(0, 0, 17, 9), start, end, horizontal);
      edges[fill].push_back(t.At(0, 0));
      edges[fill].push_back(t.At(16, 8));
      // The third sample is the corner where only the gradient's own direction has reached its
      // end: the top right when horizontal, the bottom left when vertical.
      edges[fill].push_back(horizontal ? t.At(16, 0) : t.At(0, 8));
    }
    TTarget one(1, 5);
    // With a width of one pixel there is no room for a transition. The result has to be the start
    // colour over the full height, without a division by zero or a jump to the end colour.
    DrawGradientRect(one.DC(), Rect(0, 0, 1, 5), start, end, true);
    EXPECT_EQ(one.At(0, 0), start) << fill;
    EXPECT_EQ(one.At(0, 4), start) << fill;
  });
  EXPECT_EQ(edges[0], edges[1]);
  EXPECT_EQ(edges[0][0], start);
  // The end colour must be met exactly at the last pixel, 16 of 17, and not one position past it.
  EXPECT_EQ(edges[0][1], end);
}

TEST(Gradients, FourCornerGradientPutsEachCornerColour) {
  // Compares blue, green and red separately with a tolerance of 40 levels. Over 9 pixels, white to
  // black moves about 255 / 9 = 28 levels per pixel, so a corner may be off by one step but not by
  // two.
  auto near = [](TColor a, TColor b) {
    for (int k = 0; k < 24; k += 8)
      if (std::abs(((a >> k) & 0xFF) - ((b >> k) & 0xFF)) > 40) return false;
    return true;
  };
  WithEachPair([&](bool fill) {
    TTarget t(9, 9);
    // The last four numbers are the corner weights: 0 gives the first colour and 1 the second. Two
    // opposite corners are thus white and the other two black.
    TImgLibManager::DrawBiGradient(t.DC(), Rect(0, 0, 9, 9), clWhite, clBlack, 0, 1, 1, 0);
    const TColor corners[4] = {t.At(0, 0), t.At(8, 0), t.At(0, 8), t.At(8, 8)};
    const TColor expected[4] = {clWhite, clBlack, clBlack, clWhite};
    for (int i = 0; i < 4; ++i) {
      if (fill) EXPECT_TRUE(near(corners[i], expected[i])) << i;
      else EXPECT_EQ(corners[i], expected[i]) << i;
    }
  });
}

TEST(Blits, ColourKeyedBlitsKeepTheDestinationUnderTheKey) {
  TTarget src(4, 4, clRed);
  // Pure green is the same value as clLime, the key of the blits below, so this one pixel must not
  // be copied.
  SetPixel(src.DC(), 1, 1, RGB(0, 255, 0));
  TTarget dst(4, 4, clBlue);
  TransparentBlit(dst.DC(), 0, 0, src.DC(), 0, 0, 4, 4, clLime);
  EXPECT_EQ(dst.At(0, 0), clRed);
  EXPECT_EQ(dst.At(1, 1), clBlue);
  TTarget big(8, 8, clBlue);
  // Each source pixel becomes a 2 x 2 block, so the keyed pixel 1, 1 covers 2 to 3 in both
  // directions. Pixel 4, 4 comes from source pixel 2, 2 and is red again.
  TransparentStretchBlit(big.DC(), 0, 0, 8, 8, src.DC(), Rect(0, 0, 4, 4), clLime);
  EXPECT_EQ(big.At(0, 0), clRed);
  EXPECT_EQ(big.At(2, 2), clBlue);
  EXPECT_EQ(big.At(3, 3), clBlue);
  EXPECT_EQ(big.At(4, 4), clRed);
}

TEST(Blits, NinePatchAtSourceSizeReproducesTheSource) {
  // The colour depends on the position, up to 11 * 20 = 220 in red and 9 * 25 = 225 in green, so
  // no two pixels are alike and a shift by one pixel is noticed.
  TBitmap source(12, 10, TPixelFormat::pf32bit);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) source.Canvas().SetPixel(x, y, RGBColor(static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 25), 7));
  source.Canvas().Refresh();
  TTarget dst(12, 10, clBlack);
  // The second rectangle marks the stretchable middle. It leaves margins of 3 at the left, 2 at
  // the top, 12 - 9 = 3 at the right and 10 - 7 = 3 at the bottom.
  DrawNinePatchBitmap(Rect(0, 0, 12, 10), Rect(3, 2, 9, 7), Rect(0, 0, 12, 10), false, &source, dst.DC());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(dst.At(x, y), source.Canvas().Pixel(x, y)) << x << "," << y;
  // Wider: the corners stay, the middle stretches.
  TTarget wide(30, 10, clBlack);
  // Only the middle grows, from 6 to 30 - 3 - 3 = 24 columns. The last target pixel 29, 9 must
  // therefore still be the last source pixel 11, 9.
  DrawNinePatchBitmap(Rect(0, 0, 30, 10), Rect(3, 2, 9, 7), Rect(0, 0, 12, 10), false, &source, wide.DC());
  EXPECT_EQ(wide.At(29, 9), source.Canvas().Pixel(11, 9));
  EXPECT_EQ(wide.At(0, 0), source.Canvas().Pixel(0, 0));
}

TEST(Blits, CentredBitmapAndAlphaBlend) {
  TBitmap glyph(2, 2, TPixelFormat::pf32bit);
  glyph.Canvas().Brush().SetColor(clRed);
  glyph.Canvas().FillRect(Rect(0, 0, 2, 2));
  glyph.Canvas().Refresh();
  TTarget dst(6, 6);
  DrawCenteredBitmap(Rect(0, 0, 6, 6), Rect(0, 0, 2, 2), dst.DC(), false, &glyph);
  // The glyph starts at (6 - 2) / 2 = 2, so 2, 2 is its first pixel and 1, 2 lies just left of it.
  EXPECT_EQ(dst.At(2, 2), clRed);
  EXPECT_EQ(dst.At(1, 2), clWhite);
  // Half-transparent premultiplied white over black.
  TBitmap half(1, 1, TPixelFormat::pf32bit);
  *static_cast<uint32_t*>(half.ScanLine(0)) = 0x80808080u;
  TTarget black(1, 1, clBlack);
  AlphaBlendBitmap(black.DC(), 0, 0, 1, 1, half.Canvas().Handle(), 0, 0);
  // Premultiplied colours are added as they are: 128 plus the black background's share of 0.
  // Multiplying by the alpha again would give about 64.
  EXPECT_EQ(black.At(0, 0), RGBColor(128, 128, 128));
}

TEST(Ornaments, GripDotsAndHatching) {
  TTarget t(3, 4, clBlack);
  // One dot is a dark 2 x 2 square at 0, 0 with a white one a pixel further right and down. The
  // mixed colour is expected only at 1, 1, where the two overlap, and 2, 0 belongs to neither.
  DrawGripDots(t.bitmap.Canvas(), 3, 4, 1, true);
  t.bitmap.Canvas().Refresh();
  const TColor dark = RGBColor(32, 64, 64), mid = RGBColor(96, 128, 128);
  EXPECT_EQ(t.At(0, 0), dark);
  EXPECT_EQ(t.At(1, 0), dark);
  EXPECT_EQ(t.At(0, 1), dark);
  EXPECT_EQ(t.At(1, 1), mid);
  EXPECT_EQ(t.At(2, 1), clWhite);
  EXPECT_EQ(t.At(1, 2), clWhite);
  EXPECT_EQ(t.At(2, 2), clWhite);
  EXPECT_EQ(t.At(2, 0), clBlack);

  TTarget h(16, 16);
  // Taken after the target has made its own bitmap and brush, so a difference at the end can come
  // only from the hatch calls.
  const int live = GetLiveGdiObjectCount();
  // Solid and clear are not hatch patterns, so both calls must leave the white area alone instead
  // of filling it.
  DrawHatchRect(h.DC(), Rect(0, 0, 16, 16), TBrushStyle::bsSolid, clRed);
  DrawHatchRect(h.DC(), Rect(0, 0, 16, 16), TBrushStyle::bsClear, clRed);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(h.At(x, y), clWhite);
  DrawHatchRect(h.DC(), Rect(0, 0, 16, 16), TBrushStyle::bsCross, clRed);
  int red = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) red += h.At(x, y) == clRed;
  // Only asks that something was drawn, because where the lines of the pattern fall is left open.
  EXPECT_GT(red, 0);
  EXPECT_EQ(GetBkMode(h.DC()), OPAQUE);  // the DC as it was
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
}

TEST(Capture, ControlImageThroughPrintIsCutToTheClientArea) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 100, 80);
  auto* panel = new TPanel(&form);
  panel->SetBounds(5, 5, 50, 40);
  panel->SetBorderStyle(TBorderStyle::bsSingle);  // a client edge of 2 pixels
  panel->SetBevelOuter(TPanelBevel::bvNone);
  panel->SetColor(clLime);
  panel->SetParent(&form);
  form.Show();
  TBitmap image;
  CaptureControlImage(panel, &image);  // the canvases make their pens, brushes and fonts once
  image.Canvas().Refresh();
  const int live = GetLiveGdiObjectCount();
  CaptureControlImage(panel, &image);
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
  // The edge takes 2 pixels on each side: 50 - 4 = 46 and 40 - 4 = 36. The first pixel of the
  // image is then already the panel's own colour.
  EXPECT_EQ(image.Width(), 46);
  EXPECT_EQ(image.Height(), 36);
  EXPECT_EQ(image.Canvas().Pixel(0, 0), clLime);
}

TEST(Animations, RunOnTheScreenDcWithTheClock) {
  // Time moves only when the code under test sleeps, so the sums below are exact and the test does
  // not really wait.
  test::TFakeClock clock;
  const uint64_t start = clock.NowMs();
  AnimateFocusRects(Rect(10, 10, 50, 30), dirRight, 4, 10);
  // Each step sleeps 10 ms, which gives 2 * 4 * 10 = 80.
  EXPECT_EQ(clock.NowMs() - start, 80u);  // two passes of four steps
  TBitmap b(10, 10, TPixelFormat::pf32bit);
  AnimateFadeBitmap(&b, false, Rect(0, 0, 10, 10), 5, 3, Rect(20, 20, 30, 30));
  // The fade adds 3 steps of 5 ms to the 80 from before.
  EXPECT_EQ(clock.NowMs() - start, 95u);
  b.Canvas().Refresh();
  const int live = GetLiveGdiObjectCount();  // the bitmap's own handle and canvas are made now
  AnimateFadeBitmap(&b, true, Rect(0, 0, 10, 10), 5, 3, Rect(20, 20, 30, 30));
  b.Canvas().Refresh();
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
}

// A clock that looks at the screen whenever the code under test sleeps.
class TWatchingClock final : public TLayerClock {
 public:
  // Installs itself for as long as it exists, so declaring one is enough, and leaving the scope
  // takes it out again.
  TWatchingClock() { InstallLayerClock(this); }
  ~TWatchingClock() override { InstallLayerClock(nullptr); }
  uint64_t NowMs() override { return FNow; }
  // Sleeping is the moment when a step is finished and visible, so a look at pixel 60, 60 here
  // gives one entry in seen per step.
  void SleepMs(DWORD ms) override {
    FNow += ms;
    std::unique_ptr<TBitmap> b = test::ComposeScreen(Bounds(60, 60, 1, 1));
    seen.push_back(test::PixelAt(*b, 0, 0));
  }
  bool IsManual() const override { return true; }
  std::vector<TColor> seen;

 private:
  uint64_t FNow = 1000;
};

TEST(Animations, FadingShowsOnTheScreenAndLeavesItAsItWas) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetColor(clYellow);
  form.SetBounds(40, 40, 120, 80);
  form.Show();
  // Reaches 10 pixels beyond the form on each side and contains both rectangles of the fade, so
  // leftovers outside the form would be found too.
  const TRect area = Rect(30, 30, 170, 130);
  std::unique_ptr<TBitmap> before = test::ComposeScreen(area);
  TBitmap red(20, 20, TPixelFormat::pf32bit);
  red.Canvas().Brush().SetColor(clRed);
  red.Canvas().FillRect(Rect(0, 0, 20, 20));
  TWatchingClock clock;
  AnimateFadeBitmap(&red, false, Rect(50, 50, 70, 70), 10, 4, Rect(100, 60, 150, 110));
  ASSERT_EQ(clock.seen.size(), 4u);
  // With four steps the first one has an alpha of 255 / 5 = 51. Yellow and red share the full red
  // part, and green falls from 255 to 255 - 51 = 204.
  EXPECT_EQ(clock.seen[0], RGB(255, 204, 0));  // red at 51 of 255 over yellow, in the first step
  int changed = 0;
  std::unique_ptr<TBitmap> after = test::ComposeScreen(area);
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x)
      if (test::PixelAt(*before, x, y) != test::PixelAt(*after, x, y)) ++changed;
  EXPECT_EQ(changed, 0);
}

TEST(GdiPlus, CountedStartAndRecords) {
  // Holds only if nobody else in the process is using GDI+ when this test begins.
  EXPECT_EQ(GdiPlusToken(), 0u);
  AcquireGdiPlus();
  AcquireGdiPlus();
  EXPECT_NE(GdiPlusToken(), 0u);
  ReleaseGdiPlus();
  // Two users were counted, so the first release must not shut GDI+ down. The token goes back to 0
  // with the second.
  EXPECT_NE(GdiPlusToken(), 0u);
  ReleaseGdiPlus();
  EXPECT_EQ(GdiPlusToken(), 0u);
  EXPECT_EQ(GdiPlusUserCount(), 0);
  // A release too many must be ignored. A count of -1 would make the next AcquireGdiPlus miss its
  // start.
  ReleaseGdiPlus();
  EXPECT_EQ(GdiPlusUserCount(), 0);
  EXPECT_EQ(MakeGPColor(0x11, 0x22, 0x33, 0x44), 0x11223344u);
  // A TColor keeps red in its lowest byte, while a GDI+ colour keeps it in the third, so red and
  // blue change places and a full alpha is added.
  EXPECT_EQ(ColorToGPColor(RGBColor(1, 2, 3)), 0xFF010203u);
  // The index of a system colour is in the low byte, where red would be, so it ends up shifted by
  // 16 like a red value.
  EXPECT_EQ(ColorToGPColor(clBtnFace) & 0xFFFFFFu, static_cast<uint32_t>(COLOR_BTNFACE) << 16);  // not resolved
  const TGPRectF r = MakeGPRectF(1, 2, 3, 4);
  // The last two arguments are a width and a height, not the right and bottom edges, which would
  // give 4 - 2 = 2 here.
  EXPECT_EQ(r.Height, 4.0f);
}
