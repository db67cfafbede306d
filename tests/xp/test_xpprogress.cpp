// The progress bar: clamping of Min, Max and Position, stepping, the orientation swap, the chunk
// layout of each look, and what the classic, bitmap and image drawers put on the screen.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/XPProgress.h"

using namespace gui;

namespace {

struct ProgressForm : ::testing::Test {
  TLookSwitchGuard guard;
  TForm form{nullptr};
  TXPProgressBar* bar = nullptr;
  int paints = 0;

  void SetUp() override {
    Look(false);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 200);
    form.SetColor(clWhite);
    bar = new TXPProgressBar(&form);
    bar->SetParent(&form);
    bar->SetBounds(10, 10, 150, 17);
    bar->OnPostPaint = [this](::TObject*) { ++paints; };
    form.Show();
    test::PumpPending();
  }
  void Look(bool ownImages) {
    SetXPLookSwitch(ownImages);
    InitColorScheme();
  }
  // The bar's pixel at (x, y) of its client area.
  TColor At(int x, int y) {
    auto image = test::GetWindowImage(bar->Handle());
    return test::PixelAt(*image, x, y);
  }
};

TColor ProgressRgb(TColor c) { return static_cast<TColor>(ColorToRGBValue(c)); }

// An opaque alpha bitmap of the size, every pixel the colour.
std::unique_ptr<TAlphaBitmap> ProgressSolidImage(int w, int h, TColor color) {
  auto image = std::make_unique<TAlphaBitmap>();
  image->SetSize(w, h);
  const uint32_t argb = 0xFF000000u | static_cast<uint32_t>(GetRValue(color)) << 16 |
                        static_cast<uint32_t>(GetGValue(color)) << 8 | static_cast<uint32_t>(GetBValue(color));
  image->BeginUpdate();
  for (int row = 0; row < h; ++row) {
    uint32_t* line = image->GetScanLine(row);
    for (int x = 0; x < w; ++x) line[x] = argb;
  }
  image->EndUpdate();
  return image;
}

}  // namespace

TEST_F(ProgressForm, CreatedWithItsDefaults) {
  TXPProgressBar fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 150);
  EXPECT_EQ(fresh.Height(), GetScrollBarSize());
  EXPECT_EQ(fresh.Min(), 0);
  EXPECT_EQ(fresh.Max(), 100);
  EXPECT_EQ(fresh.Position(), 0);
  EXPECT_EQ(fresh.Step, 10);
  EXPECT_FALSE(fresh.TabStop);
  EXPECT_EQ(fresh.Color(), XPWindowColor);
  EXPECT_EQ(fresh.LookAndFeel(), xlfNative);
}

TEST_F(ProgressForm, RangeClampsThePosition) {
  struct Case {
    int min, max, position;  // set in this order
    int expected;
  } cases[] = {
      {0, 100, 150, 100}, {0, 100, -5, 0}, {0, 0, 150, 150}, {0, 0, -5, -5},
      {60, 100, 30, 60},   // a position below Min is raised
      {50, 20, 40, 20},    // Min above Max: Position ends at Max
  };
  for (const Case& c : cases) {
    TXPProgressBar b(nullptr);
    b.SetMin(c.min);
    b.SetMax(c.max);
    b.SetPosition(c.position);
    EXPECT_EQ(b.Position(), c.expected) << c.min << " " << c.max << " " << c.position;
  }
  // Raising Min above the current position raises it.
  TXPProgressBar b(nullptr);
  b.SetPosition(20);
  b.SetMin(40);
  EXPECT_EQ(b.Position(), 40);
}

TEST_F(ProgressForm, StepsAreClamped) {
  TXPProgressBar b(nullptr);
  b.StepIt();
  EXPECT_EQ(b.Position(), 10);
  b.StepBy(85);
  EXPECT_EQ(b.Position(), 95);
  b.StepIt();
  EXPECT_EQ(b.Position(), 100);
  b.StepIt();
  EXPECT_EQ(b.Position(), 100);
  b.StepBy(-1000);
  EXPECT_EQ(b.Position(), 0);
  // A sum past the 32-bit range saturates and clamps instead of wrapping round.
  b.SetMax(INT32_MAX);
  b.SetPosition(INT32_MAX - 1);
  b.StepIt();
  EXPECT_EQ(b.Position(), INT32_MAX);
}

TEST_F(ProgressForm, OrientationExchangesTheSidesUnlessAligned) {
  bar->SetOrientation(pbVertical);
  EXPECT_EQ(bar->Width(), 17);
  EXPECT_EQ(bar->Height(), 150);
  EXPECT_EQ(bar->Left(), 10);
  bar->SetOrientation(pbVertical);  // no change: nothing
  EXPECT_EQ(bar->Width(), 17);

  bar->SetAlign(TAlign::alTop);
  const TRect aligned = bar->BoundsRect();
  bar->SetOrientation(pbHorizontal);
  EXPECT_EQ(bar->BoundsRect(), aligned);
}

TEST_F(ProgressForm, ClassicLayoutCountsChunksRoundedUp) {
  TXPProgressLayout l = bar->Layout();
  EXPECT_EQ(l.ChunkWidth, 8);
  EXPECT_EQ(l.ChunkHeight, 13);
  EXPECT_EQ(l.Inner, Rect(2, 2, 148, 15));
  EXPECT_EQ(l.Gap, 2);
  EXPECT_EQ(l.ChunkCount, 0);  // Position = Min
  bar->SetPosition(1);
  EXPECT_EQ(bar->Layout().ChunkCount, 1);
  bar->SetPosition(100);
  l = bar->Layout();
  EXPECT_EQ(l.ChunkCount, 15);  // the last runs past the inner rectangle and is cut
  EXPECT_GT(l.Inner.Left + l.ChunkCount * 10 - 2, l.Inner.Right);
  EXPECT_EQ(l.FilledLength, 146);

  // Half-way lengths round to even: 146 * 25 / 100 = 36.5.
  bar->SetPosition(25);
  EXPECT_EQ(bar->Layout().FilledLength, 36);
  bar->SetMax(0);  // Min = Max: no chunk, a full smooth bar
  l = bar->Layout();
  EXPECT_EQ(l.ChunkCount, 0);
  EXPECT_EQ(l.FilledLength, 146);

  // Vertical: the chunk's height follows the width.
  bar->SetMax(100);
  bar->SetOrientation(pbVertical);
  l = bar->Layout();
  EXPECT_EQ(l.ChunkWidth, 13);
  EXPECT_EQ(l.ChunkHeight, 8);

  // A bar too thin for a chunk shows none.
  bar->SetOrientation(pbHorizontal);
  bar->SetBounds(10, 10, 150, 2);
  bar->SetPosition(50);
  EXPECT_EQ(bar->Layout().ChunkCount, 0);
}

TEST_F(ProgressForm, OwnImagesLayOutTenPixelChunksWithoutGaps) {
  Look(true);
  TXPProgressLayout l = bar->Layout();
  EXPECT_EQ(l.Inner, Rect(4, 3, 146, 14));
  EXPECT_EQ(l.Gap, 0);
  EXPECT_EQ(l.Step, 10);
  bar->SetOrientation(pbVertical);
  l = bar->Layout();
  EXPECT_EQ(l.Inner, Rect(3, 4, 14, 146));
  EXPECT_EQ(l.ChunkWidth, 12);
  EXPECT_EQ(l.ChunkHeight, 10);
  // The custom look keeps the classic layout in either mode.
  bar->SetLookAndFeel(xlfCustom);
  EXPECT_EQ(bar->Layout().Gap, 2);
}

TEST_F(ProgressForm, ClassicDrawerPaintsChunksAndGaps) {
  bar->SetBarColor(clRed);
  bar->SetBackgroundColor(clBlue);
  bar->SetPosition(50);
  auto image = test::GetWindowImage(bar->Handle());
  EXPECT_EQ(test::PixelAt(*image, 2, 8), clRed);    // first chunk
  EXPECT_EQ(test::PixelAt(*image, 10, 8), clBlue);  // the gap after it
  EXPECT_EQ(test::PixelAt(*image, 12, 8), clRed);   // second chunk
  EXPECT_EQ(test::PixelAt(*image, 1, 8), clBlue);   // the inner frame
  EXPECT_EQ(test::PixelAt(*image, 140, 8), clBlue); // beyond the last chunk

  bar->SetSmooth(true);
  image = test::GetWindowImage(bar->Handle());
  EXPECT_EQ(test::PixelAt(*image, 10, 8), clRed);
  EXPECT_EQ(test::PixelAt(*image, 74, 8), clRed);   // 73 pixels filled from x = 2
  EXPECT_EQ(test::PixelAt(*image, 75, 8), clBlue);

  bar->SetMax(50);
  bar->SetMin(50);  // Min = Max: a smooth bar is full
  EXPECT_EQ(At(146, 8), clRed);
}

TEST_F(ProgressForm, VerticalChunksGrowFromTheBottom) {
  bar->SetBarColor(clRed);
  bar->SetBackgroundColor(clBlue);
  bar->SetOrientation(pbVertical);
  bar->SetPosition(1);
  auto image = test::GetWindowImage(bar->Handle());
  EXPECT_EQ(test::PixelAt(*image, 8, 147), clRed);  // one chunk of 8 rows above the inner bottom
  EXPECT_EQ(test::PixelAt(*image, 8, 140), clRed);
  EXPECT_EQ(test::PixelAt(*image, 8, 139), clBlue);
  EXPECT_EQ(test::PixelAt(*image, 8, 20), clBlue);
}

TEST_F(ProgressForm, CustomAndDisabledColours) {
  bar->SetLookAndFeel(xlfCustom);
  bar->SetFrameColor(clLime);
  bar->SetBarColor(clRed);
  bar->SetPosition(50);
  // Only one image set: the classic drawer with the custom colours and a plain frame.
  auto one = ProgressSolidImage(8, 8, clYellow);
  bar->SetBarImage(one.get());
  EXPECT_EQ(At(0, 0), clLime);
  EXPECT_EQ(At(2, 8), clRed);

  bar->SetEnabled(false);
  EXPECT_EQ(bar->UsedBarColor(), XPDisabledTextColor);
  EXPECT_EQ(bar->UsedBackgroundColor(), XPLightColor);
  EXPECT_EQ(bar->UsedFrameColor(), XPShadowColor);
  auto image = test::GetWindowImage(bar->Handle());
  EXPECT_EQ(test::PixelAt(*image, 0, 0), ProgressRgb(XPShadowColor));
  EXPECT_EQ(test::PixelAt(*image, 2, 8), ProgressRgb(XPDisabledTextColor));
  EXPECT_EQ(test::PixelAt(*image, 140, 8), ProgressRgb(XPLightColor));
}

TEST_F(ProgressForm, ImageDrawerShowsTheBackImageBetweenChunks) {
  bar->SetLookAndFeel(xlfCustom);
  bar->SetPosition(50);
  auto back = ProgressSolidImage(8, 8, clBlue);
  auto chunk = ProgressSolidImage(6, 6, clRed);
  bar->SetBackImage(back.get());
  bar->SetBarImage(chunk.get());
  auto image = test::GetWindowImage(bar->Handle());
  EXPECT_EQ(test::PixelAt(*image, 5, 8), clRed);
  EXPECT_EQ(test::PixelAt(*image, 10, 8), clBlue);  // gap
  EXPECT_EQ(test::PixelAt(*image, 140, 8), clBlue);
  bar->SetSmooth(true);
  EXPECT_EQ(At(74, 8), clRed);
  EXPECT_EQ(At(76, 8), clBlue);
}

TEST_F(ProgressForm, ImageChangesRepaintOnlyInTheCustomLook) {
  auto image = ProgressSolidImage(8, 8, clBlue);
  test::PumpPending();
  paints = 0;
  bar->SetBackImage(image.get());
  test::PumpPending();
  EXPECT_EQ(paints, 0);
  bar->SetLookAndFeel(xlfCustom);
  test::PumpPending();
  paints = 0;
  auto other = ProgressSolidImage(8, 8, clRed);
  bar->SetBackImage(other.get());
  test::PumpPending();
  EXPECT_EQ(paints, 1);
}

TEST_F(ProgressForm, OwnImagesPaintTheChunksFromTheirImage) {
  Look(true);
  bar->SetPosition(50);
  bar->Invalidate();
  auto image = test::GetWindowImage(bar->Handle());
  const TColor chunk = test::PixelAt(*image, 5, 8), trough = test::PixelAt(*image, 120, 8);
  EXPECT_GT(GetGValue(chunk), GetRValue(chunk) + 40) << std::hex << chunk;  // green
  EXPECT_EQ(trough, clWhite);
  EXPECT_EQ(xpprogress::TResourceManager::ChunkHorz()->Width(), 10);
  EXPECT_EQ(xpprogress::TResourceManager::ChunkVert()->Height(), 10);
  EXPECT_EQ(xpprogress::TResourceManager::PrBarHorz()->Height(), 19);
  EXPECT_EQ(xpprogress::TResourceManager::PrBarVert()->Width(), 19);
}
