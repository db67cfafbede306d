// The library's splitter: the notch's nine dots along either axis, the opaque fill with its bevel,
// a paint handler painting alone, and IsResizing through a drag.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/XPSplitter.h"

using namespace gui;

namespace {

constexpr TColor kBackground = 0x008000;  // the form's green, unlike any colour of the notch
constexpr TColor kDark = 0x404020, kMid = 0x808060, kWhite = 0xFFFFFF;

struct TSplitterForm : ::testing::Test {
  TForm form{nullptr};
  TPanel* side = new TPanel(&form);
  TXPSplitter* splitter = new TXPSplitter(&form);
  TPanel* rest = new TPanel(&form);
  // A splitter 7 pixels across between a side panel and the rest of a 200 x 120 form.
  void Build(TAlign align) {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 200, 120);
    form.SetColor(kBackground);
    side->SetAlign(align);
    splitter->SetAlign(align);
    if (align == TAlign::alLeft || align == TAlign::alRight) {
      side->SetWidth(50);
      splitter->SetWidth(7);
    } else {
      side->SetHeight(30);
      splitter->SetHeight(7);
    }
    rest->SetAlign(TAlign::alClient);
    for (TControl* c : std::vector<TControl*>{side, splitter, rest}) c->SetParent(&form);
    form.Show();
    test::PumpPending();
  }
  // The splitter's pixel at (x, y) of its own client area.
  TColor At(TBitmap& image, int x, int y) { return test::PixelAt(image, splitter->Left() + x, splitter->Top() + y); }
  std::unique_ptr<TBitmap> Image() {
    splitter->Invalidate();
    return test::GetWindowImage(form.Handle());
  }
};

// Checks the 3 x 3 dot whose top left is (x, y): dark top-left corner, the middle, the white
// bottom-right corner, and the background at the two corners left out.
void ExpectDot(TSplitterForm& f, TBitmap& image, int x, int y) {
  SCOPED_TRACE(::testing::Message() << "dot at " << x << ", " << y);
  EXPECT_EQ(f.At(image, x, y), kDark);
  EXPECT_EQ(f.At(image, x + 1, y), kDark);
  EXPECT_EQ(f.At(image, x, y + 1), kDark);
  EXPECT_EQ(f.At(image, x + 1, y + 1), kMid);
  EXPECT_EQ(f.At(image, x + 2, y + 1), kWhite);
  EXPECT_EQ(f.At(image, x + 1, y + 2), kWhite);
  EXPECT_EQ(f.At(image, x + 2, y + 2), kWhite);
  EXPECT_EQ(f.At(image, x + 2, y), kBackground);
  EXPECT_EQ(f.At(image, x, y + 2), kBackground);
}

}  // namespace

TEST_F(TSplitterForm, NewSplitterIsTransparentWithTheDefaultColourAndNoNotch) {
  EXPECT_FALSE(splitter->DrawNotch());
  EXPECT_TRUE(splitter->Transparent());
  EXPECT_TRUE(splitter->UseDefaultColor());
  EXPECT_FALSE(splitter->IsResizing());
}

TEST_F(TSplitterForm, TheNotchIsNineDotsFourPixelsApartCentredAlongTheSplitter) {
  struct TCase {
    TAlign align;
    bool column;
  } cases[] = {{TAlign::alLeft, true}, {TAlign::alTop, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.column ? "column" : "row");
    Build(c.align);
    splitter->SetDrawNotch(true);
    auto image = Image();
    const int length = c.column ? splitter->Height() : splitter->Width();
    const int first = (length - 9 * 4) / 2;  // nine dots in 36 pixels, centred
    const int across = (7 - 3) / 2;
    for (int i = 0; i < 9; ++i) {
      if (c.column) ExpectDot(*this, *image, across, first + 4 * i);
      else ExpectDot(*this, *image, first + 4 * i, across);
    }
    // Nothing before the first dot or after the last (the transparent splitter shows the form).
    if (c.column) {
      EXPECT_EQ(At(*image, across, first - 4), kBackground);
      EXPECT_EQ(At(*image, across, first + 36), kBackground);
    } else {
      EXPECT_EQ(At(*image, first - 4, across), kBackground);
      EXPECT_EQ(At(*image, first + 36, across), kBackground);
    }
    for (TControl* control : std::vector<TControl*>{side, splitter, rest}) control->SetParent(nullptr);
  }
}

TEST_F(TSplitterForm, AnOpaqueSplitterFillsAndBevelsOnlyItsLongSides) {
  Build(TAlign::alLeft);
  splitter->SetTransparent(false);
  auto image = Image();
  const TColor face = static_cast<TColor>(ColorToRGBValue(XPFaceColor));
  EXPECT_EQ(At(*image, 3, 60), face);

  splitter->SetUseDefaultColor(false);
  splitter->SetColor(clRed);
  image = Image();
  EXPECT_EQ(At(*image, 3, 60), static_cast<TColor>(ColorToRGBValue(clRed)));

  splitter->SetUseDefaultColor(true);
  splitter->SetBeveled(true);
  image = Image();
  EXPECT_NE(At(*image, 0, 60), face);  // the edge along the left
  EXPECT_NE(At(*image, 6, 60), face);  // and the right
  EXPECT_NE(At(*image, 0, 60), At(*image, 6, 60));
  EXPECT_EQ(At(*image, 3, 0), face);  // the ends lie beyond the client area
  EXPECT_EQ(At(*image, 3, splitter->Height() - 1), face);
}

TEST_F(TSplitterForm, APaintHandlerPaintsAlone) {
  Build(TAlign::alLeft);
  splitter->SetTransparent(false);
  splitter->SetDrawNotch(true);
  int paints = 0;
  splitter->OnPaint = [&](::TObject*) { ++paints; };
  auto image = Image();
  EXPECT_GE(paints, 1);
  for (int y = 0; y < splitter->Height(); ++y) EXPECT_EQ(At(*image, 3, y), kBackground) << y;
}

TEST_F(TSplitterForm, IsResizingHoldsFromTheFirstProposalUntilTheDragEnds) {
  Build(TAlign::alLeft);
  std::vector<bool> seen;
  splitter->OnCanResize = [&](::TObject*, int&, bool&) { seen.push_back(splitter->IsResizing()); };
  test::MousePress(form.Handle(), {53, 60});
  test::PumpPending();
  EXPECT_FALSE(splitter->IsResizing());
  test::MouseMove(form.Handle(), {73, 60});
  test::PumpPending();
  test::MouseMove(form.Handle(), {83, 60});
  test::PumpPending();
  EXPECT_TRUE(splitter->IsResizing());
  test::MouseRelease(form.Handle(), {83, 60});
  test::PumpPending();
  EXPECT_FALSE(splitter->IsResizing());
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  EXPECT_EQ(side->Width(), 80);
}
