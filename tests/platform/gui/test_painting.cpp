// Drawing contexts and painting: pixel rules, raster operations, clipping, the paint phase of
// windows and controls, printing, blits and input reaching controls.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/PixelInk.h"

using namespace gui;

namespace {

// A memory DC over a 32-bit bitmap filled with one colour.
struct TMemDC {
  // The bitmap owns the canvas that dc comes from, so dc is borrowed: it holds only while this
  // struct lives and is not to be deleted by a test.
  TBitmap bitmap;
  HDC dc;
  TMemDC(int w, int h, TColor fill = clWhite) : bitmap(w, h, TPixelFormat::pf32bit) {
    bitmap.Canvas().Brush().SetColor(fill);
    bitmap.Canvas().FillRect(Rect(0, 0, w, h));
    dc = bitmap.Canvas().Handle();
  }
  TColor At(int x, int y) { return static_cast<TColor>(GetPixel(dc, x, y)); }
  // The bounds of the pixels that differ from background, with right and bottom exclusive: ink in
  // columns 0 to 9 gives a right edge of 10.
  TRect Ink(TColor background) { return InkBounds(bitmap, background); }
};

// A windowed control that fills its client area with its own colour, so that the colour of a pixel
// tells which control painted it. It also remembers where it was last pressed.
class TSolidControl : public TCustomControl {
 public:
  explicit TSolidControl(TComponent* owner, TColor c) : TCustomControl(owner) { SetColor(c); }
  // In the control's own coordinates; (-1, -1) until the first press, a point that no press inside
  // the control can give.
  TPoint lastDown{-1, -1};

 protected:
  void Paint() override {
    Canvas().Brush().SetColor(Color());
    Canvas().FillRect(ClientRect());
  }
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    lastDown = {x, y};
    TCustomControl::MouseDown(b, s, x, y);
  }
};

}  // namespace

TEST(Gdi, RectangleInksItsEdgesExclusiveOfRightAndBottom) {
  TMemDC m(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(m.dc, pen);
  // Without the hollow brush the rectangle would fill its interior too, and the check of the
  // centre pixel would fail.
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  Rectangle(m.dc, 0, 0, 10, 10);
  // The pen must be out of the DC before it is deleted, since GDI does not delete a pen that is
  // still selected.
  SelectObject(m.dc, old);
  DeleteObject(pen);
  EXPECT_EQ(m.Ink(clWhite), Rect(0, 0, 10, 10));
  // The bounds alone would also fit a broken outline, so each pixel of the four edges is checked;
  // index 9 is the last one inked for a right and bottom of 10.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(m.At(i, 0), clRed);
    EXPECT_EQ(m.At(i, 9), clRed);
    EXPECT_EQ(m.At(0, i), clRed);
    EXPECT_EQ(m.At(9, i), clRed);
  }
  EXPECT_EQ(m.At(5, 5), clWhite);  // hollow brush
}

TEST(Gdi, LineToLeavesItsEndPixelAndXorTwiceRestores) {
  TMemDC m(20, 5, RGB(10, 20, 30));
  MoveToEx(m.dc, 2, 2, nullptr);
  LineTo(m.dc, 8, 2);
  // The line from x 2 to x 8 inks columns 2 to 7 of row 2. The end point is left out, so the
  // exclusive right edge is 8.
  EXPECT_EQ(m.Ink(RGB(10, 20, 30)), Rect(2, 2, 8, 3));
  SetROP2(m.dc, R2_XORPEN);
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  SelectObject(m.dc, white);
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 20, 0);
  // XOR with white inverts each channel: 255 - 10 = 245, 255 - 20 = 235, 255 - 30 = 225. The same
  // line drawn once more inverts them back.
  EXPECT_EQ(m.At(3, 0), RGB(245, 235, 225));
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 20, 0);
  EXPECT_EQ(m.At(3, 0), RGB(10, 20, 30));
  // Selecting a stock pen releases the white one, which can then be deleted.
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  DeleteObject(white);
  DrawFocusRect(m.dc, Rect(1, 1, 10, 4));
  EXPECT_NE(m.At(1, 1), RGB(10, 20, 30));
  // The focus rectangle is drawn by XOR as well, so an identical second call takes it off and
  // leaves only the first black line as ink.
  DrawFocusRect(m.dc, Rect(1, 1, 10, 4));
  EXPECT_EQ(m.Ink(RGB(10, 20, 30)), Rect(2, 2, 8, 3));
}

TEST(Gdi, HatchBrushRepeatsEveryEightPixels) {
  TMemDC m(24, 24);
  HBRUSH b = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  // With a transparent background only the hatch lines are drawn, and the gaps keep what the
  // bitmap held.
  SetBkMode(m.dc, TRANSPARENT);
  FillRect(m.dc, Rect(0, 0, 24, 24), b);
  DeleteObject(b);
  // Each pixel is compared with the one 8 to the right and 8 down. Stopping at 16 keeps that
  // partner within the 24 by 24 bitmap.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(m.At(x, y), m.At(x + 8, y + 8)) << x << "," << y;
  // Row 3 must lie off the pattern's horizontal line, where all eight pixels would be blue instead
  // of one.
  int blue = 0;
  for (int x = 0; x < 8; ++x) blue += m.At(x, 3) == clBlue;
  EXPECT_EQ(blue, 1);  // one vertical line per period
}

TEST(Gdi, ClipRegionsSaveAndRestore) {
  TMemDC m(20, 20);
  // GetClipRgn copies into a region that already exists, so an empty one is made first. Its result
  // is 0 when the DC has no clip region and 1 when it has one.
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(m.dc, r), 0);
  const int saved = SaveDC(m.dc);
  // The square from 5 to 10 loses its columns 5 and 6 to the exclusion, which leaves columns 7 to
  // 9 and rows 5 to 9. Filling the whole bitmap then makes the clip visible as ink.
  IntersectClipRect(m.dc, 5, 5, 10, 10);
  ExcludeClipRect(m.dc, 5, 5, 7, 10);
  EXPECT_EQ(GetClipRgn(m.dc, r), 1);
  FillRect(m.dc, Rect(0, 0, 20, 20), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Ink(clWhite), Rect(7, 5, 10, 10));
  // The DC had no clip region when it was saved, so restoring must remove the region altogether,
  // not merely widen it.
  RestoreDC(m.dc, saved);
  EXPECT_EQ(GetClipRgn(m.dc, r), 0);
  DeleteObject(r);
}

TEST(Gdi, WindowOriginMovesDrawing) {
  TMemDC m(20, 20);
  // A device position is the logical one minus the window origin, so logical (0, 0) lands on (5,
  // 3) and the 2 by 2 fill covers columns 5 and 6, rows 3 and 4.
  SetWindowOrgEx(m.dc, -5, -3, nullptr);
  FillRect(m.dc, Rect(0, 0, 2, 2), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetWindowOrgEx(m.dc, 0, 0, nullptr);
  EXPECT_EQ(m.Ink(clWhite), Rect(5, 3, 7, 5));
}

TEST(Gdi, WorldTransformsAndFontHeights) {
  TMemDC m(20, 20);
  EXPECT_FALSE(SetWorldTransform(m.dc, TXForm{1, 0, 0, 1, 5, 6}));  // compatible mode refuses
  SetGraphicsMode(m.dc, GM_ADVANCED);
  // The first four numbers are the identity matrix and the last two the shift, so the square at
  // the origin is drawn at (5, 6).
  EXPECT_TRUE(SetWorldTransform(m.dc, TXForm{1, 0, 0, 1, 5, 6}));
  FillRect(m.dc, Rect(0, 0, 2, 2), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Without this reset the text further down would be shifted as well, to start at y 19 + 6 = 25
  // in a bitmap 20 pixels high.
  ModifyWorldTransform(m.dc, nullptr, MWT_IDENTITY);
  EXPECT_EQ(m.Ink(clWhite), Rect(5, 6, 7, 8));
  TFont f;
  f.SetPixelsPerInch(96);
  f.SetSize(8);
  // 8 * 96 / 72 is 10.67, rounded to 11; the minus sign marks a character height without the
  // internal leading.
  EXPECT_EQ(f.Height(), -11);  // -MulDiv(8, 96, 72)
  f.SetPixelsPerInch(120);
  f.SetSize(9);
  // 9 * 120 / 72 is exactly 15, and the size read back is 15 * 72 / 120 = 9.
  EXPECT_EQ(f.Height(), -15);
  EXPECT_EQ(f.Size(), 9);
  // A rotated font draws (escapement in tenths of a degree).
  f.SetOrientation(900);
  HGDIOBJ old = SelectObject(m.dc, f.Handle());
  SetBkMode(m.dc, TRANSPARENT);
  TextOut(m.dc, 10, 19, "ab");
  SelectObject(m.dc, old);
  const TRect ink = m.Ink(clWhite);
  // Turned by 90 degrees the text runs upwards from (10, 19), so the ink is higher than it is
  // wide.
  EXPECT_GT(ink.Height(), ink.Width());
}

TEST(Gdi, BlitsUseTheSystemsArithmeticAndClipToBothBitmaps) {
  TMemDC dst(10, 10, RGB(100, 100, 100));
  TMemDC src(4, 4, RGB(200, 50, 0));
  // A copy that reaches past both bitmaps copies only what both hold.
  BitBlt(dst.dc, 8, 8, 6, 6, src.dc, 0, 0, SRCCOPY);
  // Six pixels are asked for, the source has four and the destination only two from x 8 on, so the
  // smallest count wins in both directions.
  EXPECT_EQ(dst.Ink(RGB(100, 100, 100)), Rect(8, 8, 10, 10));
  BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCPAINT);
  // SRCPAINT combines the bits with OR: 100 | 200 = 236, 100 | 50 = 118, and 100 | 0 stays 100.
  EXPECT_EQ(dst.At(0, 0), RGB(100 | 200, 100 | 50, 100));
  // Constant alpha 128 of (200, 50, 0) over (100, 100, 100).
  TMemDC d2(4, 4, RGB(100, 100, 100));
  AlphaBlend(d2.dc, 0, 0, 4, 4, src.dc, 0, 0, 4, 4, TBlendFunction{0, 0, 128, 0});
  // The source weighs 128 and the destination 255 - 128 = 127. Each product is rounded on its own
  // before the sum: red is 100 + 50 = 150, green 25 + 50 = 75 and blue 0 + 50 = 50. Rounding the
  // sum once could differ by one.
  EXPECT_EQ(d2.At(1, 1), RGB((200 * 128 + 127) / 255 + (100 * 127 + 127) / 255, (50 * 128 + 127) / 255 + (100 * 127 + 127) / 255,
                             (100 * 127 + 127) / 255));
  // A source rectangle outside the source is refused.
  EXPECT_FALSE(AlphaBlend(d2.dc, 0, 0, 4, 4, src.dc, 2, 2, 4, 4, TBlendFunction{0, 0, 128, 0}));
}

TEST(Gdi, MaskBltAndTransparentBltKeepTheDestinationWhereAsked) {
  TMemDC dst(4, 1, clBlue);
  TMemDC src(4, 1, clRed);
  // One pixel in the colour that the call below names as transparent; there the destination must
  // keep its blue.
  SetPixel(src.dc, 1, 0, RGB(255, 0, 255));
  TransparentBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 4, 1, RGB(255, 0, 255));
  EXPECT_EQ(dst.At(0, 0), clRed);
  EXPECT_EQ(dst.At(1, 0), clBlue);

  TMemDC d2(4, 1, clBlue);
  TBitmap mask(4, 1, TPixelFormat::pf1bit);
  mask.Canvas().Brush().SetColor(clBlack);
  mask.Canvas().FillRect(Rect(0, 0, 4, 1));
  mask.Canvas().SetPixel(2, 0, clWhite);
  mask.Canvas().Refresh();
  // The source is red at both x 0 and x 2, so the difference between those two results comes from
  // the mask alone.
  MaskBlt(d2.dc, 0, 0, 4, 1, src.dc, 0, 0, mask.Handle(), 0, 0, 0xCCAA0029);
  EXPECT_EQ(d2.At(0, 0), clRed);   // black mask: source
  EXPECT_EQ(d2.At(2, 0), clBlue);  // white mask: destination kept
}

TEST(Gdi, StretchHalftoneAveragesAndGradientFillHitsBothEdges) {
  TMemDC src(2, 1, clBlack);
  SetPixel(src.dc, 1, 0, clWhite);
  TMemDC dst(1, 1, clRed);
  SetStretchBltMode(dst.dc, HALFTONE);
  StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
  // The mean of 0 and 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(dst.At(0, 0), RGB(128, 128, 128));

  // Each destination pixel averages its own footprint, also mirrored and with a footprint of
  // several rows; a destination pixel whose footprint lies outside the source keeps its colour.
  TMemDC ramp(4, 2, clBlack);
  // The red values are 0, 40, 80, 120 in the upper row and 20, 60, 100, 140 in the lower, all
  // different, so an average tells which pixels went into it.
  for (int x = 0; x < 4; ++x) {
    SetPixel(ramp.dc, x, 0, RGB(40 * x, 0, 0));
    SetPixel(ramp.dc, x, 1, RGB(40 * x + 20, 0, 0));
  }
  TMemDC shrunk(5, 1, clBlue);
  SetStretchBltMode(shrunk.dc, HALFTONE);
  StretchBlt(shrunk.dc, 0, 0, 2, 1, ramp.dc, 0, 0, 4, 2, SRCCOPY);
  // A width of -2 from x 4 covers columns 3 and 2, going left. The first half of the source
  // therefore lands on column 3 and the second on column 2, while column 4 itself is not touched.
  StretchBlt(shrunk.dc, 4, 0, -2, 1, ramp.dc, 0, 0, 4, 2, SRCCOPY);
  EXPECT_EQ(shrunk.At(0, 0), RGB(30, 0, 0));   // (0 + 40 + 20 + 60) / 4
  EXPECT_EQ(shrunk.At(1, 0), RGB(110, 0, 0));  // (80 + 120 + 100 + 140) / 4
  EXPECT_EQ(shrunk.At(2, 0), RGB(110, 0, 0));  // mirrored
  EXPECT_EQ(shrunk.At(3, 0), RGB(30, 0, 0));
  EXPECT_EQ(shrunk.At(4, 0), clBlue);
  TMemDC beyond(2, 1, clBlue);
  SetStretchBltMode(beyond.dc, HALFTONE);
  // The four source columns start at 2, so the left pixel averages columns 2 and 3 to (80 + 120) /
  // 2 = 100. The right one would need columns 4 and 5, which a ramp of four columns does not have.
  StretchBlt(beyond.dc, 0, 0, 2, 1, ramp.dc, 2, 0, 4, 1, SRCCOPY);  // the right half lies past the source
  EXPECT_EQ(beyond.At(0, 0), RGB(100, 0, 0));
  EXPECT_EQ(beyond.At(1, 0), clBlue);

  TMemDC g(11, 2);
  // Colour channels are 16 bits wide with the 8-bit value in the high byte, so 0xFF00 is 255.
  // Eleven columns make ten steps of 25.5 from blue to red, which lets the first and the last
  // column hold the pure colours.
  TTriVertex v[2] = {{0, 0, 0, 0, 0xFF00, 0}, {11, 2, 0xFF00, 0, 0, 0}};
  TGradientRectIdx rect{0, 1};
  GradientFill(g.dc, v, 2, &rect, 1, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(g.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(g.At(10, 1), RGB(255, 0, 0));
  EXPECT_EQ(g.At(5, 0), RGB(128, 0, 127));  // 255 - 127.5 and 127.5, rounded
}

TEST(Gdi, DrawTextAlignsAndMeasures) {
  TMemDC m(100, 30);
  TRect r = Rect(0, 0, 100, 30);
  // DT_CALCRECT only measures: it writes the extent back into r, returns the height and draws
  // nothing, so the ink found later comes from the aligned text alone.
  const int h = DrawText(m.dc, "Hello", r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(h, 5);
  EXPECT_EQ(r.Bottom, h);
  TSize size;
  GetTextExtentPoint32(m.dc, "Hello", size);
  EXPECT_EQ(r.Right, size.cx);
  TRect box = Rect(0, 0, 100, 30);
  SetBkMode(m.dc, TRANSPARENT);
  DrawText(m.dc, "Hello", box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  const TRect ink = m.Ink(clWhite);
  // Right alignment in a box 100 wide puts the whole of this short word into the right half.
  EXPECT_GT(ink.Left, 50);
  EXPECT_LE(ink.Right, 100);
  // "&&" is one ampersand; a single "&" takes no room.
  TRect a = Rect(0, 0, 100, 30), b = Rect(0, 0, 100, 30);
  // With prefixes handled, the first string shows as "Save & Exit"; the second is that same text
  // taken literally, so both must measure equally wide.
  DrawText(m.dc, "&Save && Exit", a, DT_CALCRECT | DT_SINGLELINE);
  DrawText(m.dc, "Save & Exit", b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(a.Right, b.Right);
}

TEST(Gdi, CharABCWidthsAddUpToTheAdvanceOfOutlineFonts) {
  TMemDC m(10, 10);
  TFont f;
  f.SetName("DejaVu Sans");
  f.SetHeight(-40);
  SelectObject(m.dc, f.Handle());
  TTextMetric tm{};
  ASSERT_TRUE(GetTextMetrics(m.dc, tm));
  // ABC widths are defined for outline fonts, so this makes sure that such a font was really
  // selected.
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  // One call for a range; a character outside the Basic Multilingual Plane is one code point.
  TABC abc[3];
  ASSERT_TRUE(GetCharABCWidths(m.dc, 'W', 'Y', abc));
  const char* letters[] = {"W", "X", "Y"};
  for (int i = 0; i < 3; ++i) {
    TSize extent;
    GetTextExtentPoint32(m.dc, letters[i], extent);
    EXPECT_GT(abc[i].abcB, 10u) << letters[i];
    // A is the space before the glyph, B its ink and C the space after it. A and C can be negative
    // while B is unsigned, hence the cast that keeps the sum signed. One pixel of difference is
    // allowed for rounding.
    EXPECT_NEAR(abc[i].abcA + static_cast<int>(abc[i].abcB) + abc[i].abcC, extent.cx, 1) << letters[i];
  }
  TABC blank, wide;
  ASSERT_TRUE(GetCharABCWidths(m.dc, ' ', ' ', &blank));
  // A blank has no ink, so its advance has to show up in C.
  EXPECT_EQ(blank.abcB, 0u);
  EXPECT_GT(blank.abcC, 0);
  EXPECT_TRUE(GetCharABCWidths(m.dc, 0x1D400, 0x1D400, &wide));  // a mathematical bold capital A
  // A range that runs backwards and a missing result array are both refused.
  EXPECT_FALSE(GetCharABCWidths(m.dc, 'b', 'a', abc));
  EXPECT_FALSE(GetCharABCWidths(m.dc, 'a', 'a', nullptr));
  // f is declared after m and so destroyed before it; its font must be out of the DC by then.
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
}

TEST(Gdi, ObjectsAreCountedAndStaleHandlesRefused) {
  // Other objects may be alive already, so the test compares with this count and not with zero.
  const int before = GetLiveGdiObjectCount();
  HPEN p = CreatePen(PS_SOLID, 1, 0);
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetLiveGdiObjectCount(), before + 3);
  DeleteObject(p);
  DeleteObject(r);
  DeleteDC(dc);
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
  // The variables still hold the old handle values. Deleting again or selecting into the deleted
  // DC must fail by its result.
  EXPECT_FALSE(DeleteObject(p));
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
}

// A borderless white form at (100, 100) that each test fills with controls before showing it.
// Having no border, its client coordinates are also the coordinates in its window image. The
// controls are created with the form as owner, so deleting it frees them too.
class WindowPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(100, 100, 200, 150);
    form->SetColor(clWhite);
  }
  void TearDown() override { delete form; }
  // A button at (10, 10) counting its clicks, on the shown form.
  void ShowCountingButton(int& clicks) {
    button = new TButton(form);
    button->SetBounds(10, 10, 60, 25);
    button->SetParent(form);
    // The handler keeps a reference to the caller's counter, so no click may reach the button once
    // the test body has ended.
    button->OnClick = [&clicks](::TObject*) { ++clicks; };
    form->Show();
    test::PumpPending();
  }
  TForm* form = nullptr;
  TButton* button = nullptr;
};

TEST_F(WindowPaint, ChildOutsideItsParentPaintsOnlyInsideIt) {
  auto* panel = new TSolidControl(form, clBlue);
  panel->SetBounds(10, 10, 60, 50);
  panel->SetParent(form);
  auto* child = new TSolidControl(form, clRed);
  child->SetBounds(40, 30, 80, 80);  // reaches past the panel's right and bottom
  child->SetParent(panel);
  form->Show();
  auto image = test::GetWindowImage(form->Handle());
  // On the form the child spans (50, 40) to (130, 120) and the panel ends at (70, 60), so red may
  // appear only in columns 50 to 69 and rows 40 to 59.
  EXPECT_EQ(test::PixelAt(*image, 60, 50), clRed);      // inside both
  EXPECT_EQ(test::PixelAt(*image, 69, 59), clRed);      // the panel's last pixel
  EXPECT_EQ(test::PixelAt(*image, 70, 50), clWhite);    // right of the panel
  EXPECT_EQ(test::PixelAt(*image, 60, 60), clWhite);    // below the panel
  EXPECT_EQ(test::PixelAt(*image, 20, 20), clBlue);
}

TEST_F(WindowPaint, HigherSiblingsAreNotPaintedOver) {
  auto* low = new TSolidControl(form, clBlue);
  low->SetBounds(10, 10, 50, 50);
  low->SetParent(form);
  // The two overlap from 30 to 59 in both directions; the control given its parent later lies on
  // top.
  auto* high = new TSolidControl(form, clRed);
  high->SetBounds(30, 30, 50, 50);
  high->SetParent(form);
  form->Show();
  // This first image gets everything painted, so that afterwards only the lower control is waiting
  // for a repaint.
  test::GetWindowImage(form->Handle());
  low->Invalidate();  // repainting the lower one alone
  auto image = test::GetWindowImage(form->Handle());
  EXPECT_EQ(test::PixelAt(*image, 40, 40), clRed);
  EXPECT_EQ(test::PixelAt(*image, 20, 20), clBlue);
}

TEST_F(WindowPaint, PrintRendersFrameClientAndChildren) {
  auto* panel = new TPanel(form);
  panel->SetBounds(0, 0, 60, 40);
  panel->SetParent(form);
  auto* child = new TSolidControl(form, clRed);
  child->SetBounds(20, 10, 10, 10);
  child->SetParent(panel);
  form->Show();
  // Black appears in none of the expected colours, so a pixel that was not printed cannot pass for
  // a printed one.
  TMemDC m(60, 40, clBlack);
  SendMessage(panel->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(m.dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  // The output is placed relative to the panel, with the child at columns 20 to 29 and rows 10 to
  // 19. (25, 15) is therefore in the child and (10, 20) on the bare panel.
  EXPECT_EQ(m.At(25, 15), clRed);
  EXPECT_EQ(static_cast<COLORREF>(m.At(10, 20)), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(static_cast<COLORREF>(m.At(0, 0)), GetSysColor(COLOR_BTNHIGHLIGHT));  // the raised bevel
}

TEST_F(WindowPaint, ClicksReachTheControlUnderThePointerInItsCoordinates) {
  auto* panel = new TSolidControl(form, clBlue);
  panel->SetBounds(20, 30, 100, 80);
  panel->SetParent(form);
  int clicks = 0;
  auto* button = new TButton(form);
  button->SetBounds(10, 10, 60, 25);
  button->SetParent(panel);
  button->OnClick = [&](::TObject*) { ++clicks; };
  form->Show();
  test::PumpPending();
  // The offsets of panel and button in their parents add up with a point inside the button, here
  // to (35, 47) on the form.
  test::MouseClick(form->Handle(), {20 + 10 + 5, 30 + 10 + 7});
  test::PumpPending();
  EXPECT_EQ(clicks, 1);
  // (100, 80) on the form lies beyond the button, which ends at (90, 65) there, but within the
  // panel, which sees the press at (80, 50).
  test::MousePress(form->Handle(), {20 + 80, 30 + 50});
  test::PumpPending();
  EXPECT_EQ(panel->lastDown, (TPoint{80, 50}));
  // The press needs its release, or the button would still count as held for what follows.
  test::MouseRelease(form->Handle(), {20 + 80, 30 + 50});
  test::PumpPending();
}

TEST_F(WindowPaint, MouseHooksSeeInputAndMaySwallowIt) {
  int clicks = 0;
  ShowCountingButton(clicks);
  std::vector<UINT> seen;
  HHOOK hook = SetWindowsHookEx(WH_MOUSE, [&](int, WPARAM msg, LPARAM l) -> LRESULT {
    seen.push_back(static_cast<UINT>(msg));
    EXPECT_EQ(reinterpret_cast<TMouseHookStruct*>(l)->hwnd, button->Handle());
    return 1;  // swallowed
  });
  test::MouseClick(form->Handle(), {20, 20});
  test::PumpPending();
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(clicks, 0);
  std::erase(seen, WM_MOUSEMOVE);  // the pointer moves there first
  EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // The same click with the hook gone reaches the button, which shows that the hook stopped the
  // first one and that the position was right.
  test::MouseClick(form->Handle(), {20, 20});
  test::PumpPending();
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowPaint, InputOverADisabledWindowReachesOnlyTheMouseHooksWithTheDisabledHitCode) {
  int clicks = 0;
  ShowCountingButton(clicks);
  // Only the form is disabled, not the button, yet the input over the button must be withheld as
  // well.
  EnableWindow(form->Handle(), false);
  std::vector<TMouseHookStruct> seen;
  HHOOK hook = SetWindowsHookEx(WH_MOUSE, [&](int, WPARAM msg, LPARAM l) -> LRESULT {
    // The structure is copied because the pointer is good only during the hook call. Returning 0
    // lets the input pass, so the missing click is due to the disabled window and not to the hook.
    if (msg == WM_LBUTTONDOWN) seen.push_back(*reinterpret_cast<TMouseHookStruct*>(l));
    return 0;
  });
  test::MouseClick(form->Handle(), {20, 20});
  test::PumpPending();
  UnhookWindowsHookEx(hook);
  EnableWindow(form->Handle(), true);
  EXPECT_EQ(clicks, 0) << "the disabled window gets nothing";
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].hwnd, form->Handle()) << "aimed at the top-level window";
  EXPECT_EQ(seen[0].wHitTestCode, static_cast<UINT>(HTERROR));
}

TEST_F(WindowPaint, GraphicControlsArePaintedByTheirParent) {
  auto* box = new TPaintBox(form);
  box->SetBounds(50, 40, 20, 10);
  box->SetParent(form);
  // A paint box has no window of its own; its canvas has its origin at the box's corner, here (50,
  // 40) on the form. The fill is far larger than the 20 by 10 box, so lime beyond (69, 49) would
  // mean missing clipping.
  box->OnPaint = [box](::TObject*) {
    box->Canvas().Brush().SetColor(clLime);
    box->Canvas().FillRect(Rect(0, 0, 100, 100));  // clipped to the box
  };
  form->Show();
  auto image = test::GetWindowImage(form->Handle());
  EXPECT_EQ(test::PixelAt(*image, 50, 40), clLime);
  EXPECT_EQ(test::PixelAt(*image, 69, 49), clLime);
  EXPECT_EQ(test::PixelAt(*image, 70, 49), clWhite);
  EXPECT_EQ(test::PixelAt(*image, 49, 40), clWhite);
}

TEST_F(WindowPaint, TheNativeWindowShowsTheWindowsPixels) {
  auto* panel = new TSolidControl(form, clBlue);
  panel->SetBounds(10, 20, 150, 100);
  panel->SetParent(form);
  form->Show();
  test::PumpPending();
  std::unique_ptr<TBitmap> native = test::GetNativeWindowImage(form->Handle());
  ASSERT_TRUE(native);
  EXPECT_EQ(test::PixelAt(*native, 10, 20), clBlue);
  // The panel spans 10 + 150 = 160 by 20 + 100 = 120, both exclusive, so this is its last pixel
  // and the next two points lie just outside it.
  EXPECT_EQ(test::PixelAt(*native, 159, 119), clBlue);
  EXPECT_EQ(test::PixelAt(*native, 160, 119), clWhite);
  EXPECT_EQ(test::PixelAt(*native, 10, 120), clWhite);
  EXPECT_EQ(test::PixelAt(*native, 199, 149), clWhite);
}

TEST_F(WindowPaint, TopLevelWindowsCompose) {
  form->Show();
  // The rectangle is in screen coordinates and starts at the form's corner, so pixel (5, 5) of the
  // result is (105, 105) on the screen.
  auto screen = test::ComposeScreen(Rect(100, 100, 110, 110));
  EXPECT_EQ(test::PixelAt(*screen, 5, 5), clWhite);
}

TEST(Monitors, OverrideGivesWorkAreas) {
  // Two monitors side by side; only the primary one has a work area smaller than its bounds, 560
  // of 600 rows, and its own 120 pixels per inch, so a mix-up of the two shows in the checks.
  test::TMonitorOverride o({{Rect(0, 0, 800, 600), Rect(0, 0, 800, 560), true, 120},
                            {Rect(800, 0, 1600, 600), Rect(800, 0, 1600, 600), false, 96}});
  EXPECT_EQ(Screen->MonitorCount(), 2);
  EXPECT_EQ(Screen->MonitorFromPoint({900, 10})->WorkareaRect, Rect(800, 0, 1600, 600));
  EXPECT_EQ(Screen->WorkAreaRect(), Rect(0, 0, 800, 560));
  EXPECT_EQ(Screen->PixelsPerInch(), 120);
  TMonitorInfo record;
  EXPECT_FALSE(GetMonitorInfo(GetMonitorByIndex(1), record));  // its size field is not set
  // GetMonitorInfo goes by this field to know which structure it was given, so it must be filled
  // in before the call.
  record.cbSize = sizeof record;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint({900, 10}, MONITOR_DEFAULTTONEAREST), record));
  EXPECT_EQ(record.rcWork, Rect(800, 0, 1600, 600));
  // The flags would mark the primary monitor; 0 fits the second one.
  EXPECT_EQ(record.dwFlags, 0u);
}
