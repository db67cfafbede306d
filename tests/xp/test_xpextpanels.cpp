// The extended panel: construction, the default colour, legacy stored values, the kinds' drawing,
// the border, the client area and the window region.
#include <gtest/gtest.h>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPExtPanels.h"
#include "xp/XPGraphics.h"
#include "xp/XPImageLists.h"
#include "xp/XPLookAndFeel.h"

using namespace gui;

namespace {

// Paints the panel into a bitmap of its size (prefilled white) and gives the pixels.
struct TPanelImage {
  // The panel paints straight into this bitmap, without a parent or a window on screen. Because of
  // the white filling, a white pixel in a test can also mean that the panel left it alone.
  TBitmap bitmap;
  explicit TPanelImage(TXPCustomExtPanel& panel) : bitmap(panel.Width(), panel.Height(), TPixelFormat::pf32bit) {
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(0, 0, panel.Width(), panel.Height()));
    panel.PaintPanel(bitmap.Canvas().Handle());
  }
  TColor At(int x, int y) { return test::PixelAt(bitmap, x, y); }
};

// Stores what an old form held for a panel: the values "Stretch" and "Caption".
class TOldPanelValues : public TPersistent {
 public:
  // Held as raw bytes and not as a bool, so that a test can also store a value of the wrong
  // length.
  std::vector<uint8_t> Stretch{1};
  std::string Caption = "Old header";
  void DefineProperties(TFiler& filer) override {
    // There is no reader, since this class only plays the old form's writing side; the last
    // argument has the value written whatever it holds.
    filer.DefineBinaryProperty("Stretch", nullptr, [this](TStream& s) { s.WriteBuffer(Stretch.data(), Stretch.size()); }, true);
    filer.DefineBinaryProperty("Caption", nullptr, [this](TStream& s) { s.WriteBuffer(Caption.data(), Caption.size()); }, true);
  }
};

// Without a border the client area starts at the form's corner, so coordinates in the form's image
// are those given to SetBounds.
std::unique_ptr<TForm> NewPanelForm(int width, int height, TColor color = clBtnFace) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetBounds(0, 0, width, height);
  form->SetColor(color);
  return form;
}

// A plain white simple panel with a black border.
void MakeBorderedPanel(TXPExtPanel& panel, int width, int height, bool round, int radius) {
  panel.SetBounds(0, 0, width, height);
  panel.SetKind(epkSimple);
  panel.SetTransparent(false);
  panel.SetColor(clWhite);
  panel.SetShowBorder(true);
  panel.SetBorderColor(clBlack);
  panel.SetRoundCorners(round);
  panel.SetRadius(radius);
}

void ReadInto(TPersistent& target, TOldPanelValues& values) {
  TMemoryStream stream;
  TWriter(stream).WriteProperties(values);
  // The reader starts at the stream's current position, which after writing is the end; without
  // going back to 0 it would find nothing.
  stream.SetPosition(0);
  TReader(stream).ReadProperties(target);
}

}  // namespace

TEST(XPExtPanel, NewPanelState) {
  TXPExtPanel panel(nullptr);
  EXPECT_EQ(panel.Width(), 185);
  EXPECT_EQ(panel.Height(), 41);
  EXPECT_TRUE(panel.Transparent());
  EXPECT_EQ(panel.Kind(), epkBackground);
  EXPECT_TRUE(panel.UseDefaultColor());
  EXPECT_EQ(panel.Color(), XPFaceColor);
  EXPECT_FALSE(panel.ParentColor());
  EXPECT_FALSE(panel.TabStop);
  EXPECT_NE(panel.ControlStyle & csAcceptsControls, 0u);
  // A transparent panel must not claim to be opaque, as its parent has to be painted behind it.
  EXPECT_EQ(panel.ControlStyle & csOpaque, 0u);
  EXPECT_EQ(panel.Stretching(), xgsNone);
  EXPECT_EQ(panel.GradientStyle(), gsTopShadow);
  EXPECT_EQ(panel.BeginColor(), cl3DDkShadow);
  EXPECT_EQ(panel.EndColor(), clBtnFace);
}

TEST(XPExtPanel, ColourAtRunTimeEndsTheDefaultColourAndLoadingKeepsIt) {
  TXPExtPanel panel(nullptr);
  panel.SetColor(clRed);
  EXPECT_FALSE(panel.UseDefaultColor());
  panel.SetUseDefaultColor(true);
  EXPECT_EQ(panel.Color(), XPFaceColor);

  TXPExtPanel loaded(nullptr);
  // While loading, a stored colour does not count as the user's choice, so UseDefaultColor stays
  // true. Loaded then puts the default colour in place of the red.
  loaded.BeginLoading();
  loaded.SetColor(clRed);
  EXPECT_TRUE(loaded.UseDefaultColor());
  loaded.Loaded();
  EXPECT_EQ(loaded.Color(), XPFaceColor);
}

TEST(XPExtPanel, OldFormValuesAreReadAndNeverWritten) {
  TXPExtPanel panel(nullptr);
  TOldPanelValues values;
  ReadInto(panel, values);
  EXPECT_EQ(panel.Stretching(), xgsStandard);
  EXPECT_EQ(panel.Caption(), "Old header");
  values.Stretch = {0};
  ReadInto(panel, values);
  EXPECT_EQ(panel.Stretching(), xgsNone);

  values.Stretch = {1, 0};
  try {
    ReadInto(panel, values);
    // FAIL returns from the test, so the checks below run only after the expected exception.
    FAIL() << "a two-byte Stretch value was read";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Error reading TXPExtPanel.Stretch: the value is not one Boolean byte");
  }
  // The first byte of the refused value is 1, which alone would mean xgsStandard; still finding
  // xgsNone shows that the length is checked before anything is assigned.
  EXPECT_EQ(panel.Stretching(), xgsNone);

  TMemoryStream written;
  TWriter(written).WriteProperties(panel);
  EXPECT_EQ(written.Size(), 1);  // only the end of the list
}

TEST(XPExtPanel, TopShadowDrawsFourBlendedLinesThenTheColour) {
  TXPExtPanel panel(nullptr);
  panel.SetBounds(0, 0, 40, 12);
  panel.SetKind(epkGradient);
  panel.SetBeginColor(RGBColor(0, 100, 200));
  panel.SetEndColor(RGBColor(200, 200, 0));
  panel.SetColor(RGBColor(10, 20, 30));
  TPanelImage image(panel);
  // The four rows lie 0, 60, 80 and 95 percent of the way from the begin colour to the end colour.
  // Row 1, for example, has red 0 + 0.6 * 200 = 120, green 100 + 0.6 * 100 = 160 and blue 200 -
  // 0.6 * 200 = 80.
  const TColor rows[] = {RGBColor(0, 100, 200), RGBColor(120, 160, 80), RGBColor(160, 180, 40), RGBColor(190, 195, 10)};
  for (int y = 0; y < 4; ++y)
    for (int x : {0, 20, 39}) EXPECT_EQ(image.At(x, y), rows[y]) << x << "," << y;
  for (int y = 4; y < 12; ++y) EXPECT_EQ(image.At(20, y), RGBColor(10, 20, 30)) << y;
}

TEST(XPExtPanel, ProportionalBitmapFillsTheWidthPlacedByLayout) {
  TBitmap picture(20, 10, TPixelFormat::pf32bit);
  picture.Canvas().Brush().SetColor(clRed);
  picture.Canvas().FillRect(Rect(0, 0, 20, 10));
  struct TCase {
    TTextLayout layout;
    int top;
  };
  // The 20 x 10 picture is scaled by 60 / 20 = 3 to 60 x 30. Of the panel's 60 rows 30 remain
  // free, which puts the top at 0, 15 or 30.
  for (const TCase& c : {TCase{TTextLayout::tlTop, 0}, TCase{TTextLayout::tlCenter, 15}, TCase{TTextLayout::tlBottom, 30}}) {
    SCOPED_TRACE(c.top);
    TXPExtPanel panel(nullptr);
    panel.SetBounds(0, 0, 60, 60);
    panel.SetKind(epkBitmap);
    panel.SetTransparent(false);
    panel.SetColor(clBlue);
    panel.SetBitmap(&picture);
    panel.SetStretching(xgsProportional);
    panel.SetLayout(c.layout);
    TPanelImage image(panel);
    // The four corners and the middle of the scaled picture; its last row is top + 29.
    for (TPoint p : {TPoint{0, c.top}, TPoint{59, c.top}, TPoint{0, c.top + 29}, TPoint{59, c.top + 29}, TPoint{30, c.top + 15}})
      EXPECT_EQ(image.At(p.X, p.Y), clRed) << p.X << "," << p.Y;
    // A row above the picture exists only when it does not start at the top, and one below only
    // when it does not reach the bottom, so each layout checks the edges it has.
    if (c.top > 0) {
      EXPECT_EQ(image.At(30, c.top - 1), clBlue);
    }
    if (c.top + 30 < 60) {
      EXPECT_EQ(image.At(30, c.top + 30), clBlue);
    }
  }
}

TEST(XPExtPanel, TransparentBitmapShowsTheBackgroundThroughItsKeyColour) {
  TBitmap picture(10, 10, TPixelFormat::pf32bit);
  picture.Canvas().Brush().SetColor(clWhite);  // the key: the top-left pixel's colour
  picture.Canvas().FillRect(Rect(0, 0, 10, 10));
  picture.Canvas().Brush().SetColor(clRed);
  // The right and bottom edges of the rectangle are exclusive, so red covers 3 to 6. The point
  // 15,15 checked below lies outside the unstretched 10 x 10 bitmap.
  picture.Canvas().FillRect(Rect(3, 3, 7, 7));
  TXPExtPanel panel(nullptr);
  panel.SetBounds(0, 0, 20, 20);
  panel.SetKind(epkBitmap);
  panel.SetTransparent(false);
  panel.SetColor(clBlue);
  panel.SetBitmapTransparent(true);
  panel.SetBitmap(&picture);
  TPanelImage image(panel);
  EXPECT_EQ(image.At(1, 1), clBlue);  // key colour: the background shows
  EXPECT_EQ(image.At(5, 5), clRed);
  EXPECT_EQ(image.At(15, 15), clBlue);
}

TEST(XPExtPanel, BorderLinesOnlyAlongTheShownSides) {
  struct TCase {
    bool top, right, bottom, left;
  };
  const TCase cases[] = {
      {true, true, true, true},   {true, false, false, true}, {false, true, false, false},
      {true, false, true, false}, {false, true, true, true},  {false, false, false, false},
  };
  // With a radius of 0 the rounded border has no arcs, so it must give the same pixels as the
  // square one for each combination of sides.
  for (bool round : {true, false})
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << " sides " << c.top << c.right << c.bottom << c.left);
      TXPExtPanel panel(nullptr);
      MakeBorderedPanel(panel, 40, 20, round, 0);
      panel.SetShowTop(c.top);
      panel.SetShowRight(c.right);
      panel.SetShowBottom(c.bottom);
      panel.SetShowLeft(c.left);
      TPanelImage image(panel);
      // Each side is probed at its middle, because a corner pixel belongs to two sides and would
      // be black through the neighbour alone. In a 40 x 20 panel the last column is 39 and the
      // last row 19.
      EXPECT_EQ(image.At(20, 0), c.top ? clBlack : clWhite);
      EXPECT_EQ(image.At(39, 10), c.right ? clBlack : clWhite);
      EXPECT_EQ(image.At(20, 19), c.bottom ? clBlack : clWhite);
      EXPECT_EQ(image.At(0, 10), c.left ? clBlack : clWhite);
      EXPECT_EQ(image.At(20, 10), clWhite);
      // One row further in is white again, so the line is one pixel thick.
      EXPECT_EQ(image.At(20, 1), clWhite);
    }
}

TEST(XPExtPanel, RoundedBorderIsAntialiasedInsideTheCorners) {
  TXPExtPanel panel(nullptr);
  MakeBorderedPanel(panel, 40, 30, true, 12);
  TPanelImage image(panel);
  // The arcs cut the corners off, so the outermost pixels stay white while the middles of the
  // sides are fully black.
  for (TPoint p : {TPoint{0, 0}, TPoint{39, 0}, TPoint{0, 29}, TPoint{39, 29}}) EXPECT_EQ(image.At(p.X, p.Y), clWhite);
  for (TPoint p : {TPoint{20, 0}, TPoint{39, 15}, TPoint{20, 29}, TPoint{0, 15}}) EXPECT_EQ(image.At(p.X, p.Y), clBlack);
  // Counts the pixels near the top-left arc that are neither white nor black; only blending along
  // the curve can produce them.
  int partial = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const TColor c = image.At(x, y);
      if (c != clWhite && c != clBlack) ++partial;
    }
  EXPECT_GT(partial, 0);
  EXPECT_EQ(GdiPlusUserCount(), 0);  // the renderer was given back
}

TEST(XPExtPanel, BackgroundFrameOfTheFlatPalette) {
  // The colours below hold for this look alone; in another mode the test stops here instead of
  // reporting a row of wrong pixels.
  ASSERT_EQ(GetLookAndFeelMode(), TLookAndFeelMode::lmOwnLook);
  TXPExtPanel panel(nullptr);
  panel.SetBounds(0, 0, 30, 20);
  TPanelImage image(panel);
  // From outside to inside the frame is two pixels of a light tint, a line at distance 2 that is
  // darker along the top and bottom than along the sides, then a white edge at the left and top
  // and a grey one at the right and bottom. In a 30 x 20 panel the right-hand line is at 29 - 2 =
  // 27 and the lower one at 19 - 2 = 17.
  EXPECT_EQ(image.At(0, 0), RGBColor(255, 247, 247));
  EXPECT_EQ(image.At(1, 10), RGBColor(255, 247, 247));
  EXPECT_EQ(image.At(15, 2), RGBColor(160, 159, 156));
  EXPECT_EQ(image.At(15, 17), RGBColor(160, 159, 156));
  EXPECT_EQ(image.At(2, 10), RGBColor(187, 186, 184));
  EXPECT_EQ(image.At(27, 10), RGBColor(187, 186, 184));
  EXPECT_EQ(image.At(3, 10), clWhite);
  EXPECT_EQ(image.At(15, 3), clWhite);
  EXPECT_EQ(image.At(26, 10), RGBColor(216, 216, 216));
  EXPECT_EQ(image.At(15, 16), RGBColor(216, 216, 216));
  EXPECT_EQ(image.At(15, 10), RGBColor(236, 233, 216));
}

TEST(XPExtPanel, SimpleKindBlendsItsColourOverTheParent) {
  auto form = NewPanelForm(80, 60, clWhite);
  auto* panel = new TXPExtPanel(form.get());
  panel->SetBounds(10, 10, 40, 30);
  panel->SetKind(epkSimple);
  panel->SetColor(clBlack);
  panel->SetAlphaBlendValue(128);
  panel->SetParent(form.get());
  form->Show();
  auto image = test::GetWindowImage(form->Handle());
  const TColor c = test::PixelAt(*image, 30, 25);
  // Black at 128 of 255 over white leaves 255 - 128 = 127; the tolerance of 1 allows for rounding
  // in the blend.
  EXPECT_NEAR(c & 0xFF, 127, 1);
  EXPECT_EQ(test::PixelAt(*image, 5, 5), clWhite);
  // Without transparency the blend value of 128 no longer counts and the colour covers the parent
  // completely.
  panel->SetTransparent(false);
  image = test::GetWindowImage(form->Handle());
  EXPECT_EQ(test::PixelAt(*image, 30, 25), clBlack);
}

TEST(XPExtPanel, WaveLightnessFollowsTheSineAndClamps) {
  // sin(-5) is about 0.959, so the result is 100 + 2.88, rounded to 103; the angle is the row less
  // half the height, 0 - 5. In the third case sin(4) is negative, which takes the value below 0,
  // where it is clamped.
  EXPECT_EQ(WaveLightness(100, 0, 10), 103);  // sin(-5) * 3 + 100
  EXPECT_EQ(WaveLightness(100, 5, 10), 90);   // sin(0) * 3 + 100 - 10
  EXPECT_EQ(WaveLightness(0, 9, 10), 0);
  EXPECT_EQ(WaveLightness(255, 0, 10), 255);  // 257.9 clamped
}

TEST(XPExtPanel, ClientAreaShrinksByBorderWidthAndTheBackgroundFrame) {
  auto form = NewPanelForm(200, 100);
  auto* panel = new TXPExtPanel(form.get());
  panel->SetBounds(0, 0, 100, 50);
  panel->SetParent(form.get());
  panel->SetBorderWidth(2);
  auto* child = new TXPCustomControl(form.get());
  child->SetParent(panel);
  child->SetAlign(TAlign::alClient);
  // The border width of 2 and the 3 pixels of the background frame add up to 5 on each side. The
  // simple kind has no such frame, so 2 remain, and changing the kind must realign the child at
  // once.
  EXPECT_EQ(child->BoundsRect(), Rect(5, 5, 95, 45));
  panel->SetKind(epkSimple);
  EXPECT_EQ(child->BoundsRect(), Rect(2, 2, 98, 48));
}

namespace {

// Turns the region hook on and off through a public field, as the panel asks UsesPanelRegion
// whether its window is to be clipped.
class TRegionPanel : public TXPCustomExtPanel {
 public:
  using TXPCustomExtPanel::TXPCustomExtPanel;
  bool Clips = true;
  bool UsesPanelRegion() override { return Clips; }
};

TRect WindowRegionBox(HWND hwnd) {
  // GetWindowRgn copies into a region that must already exist, hence the empty one. It reports
  // ERROR_REGION when the window has none, and the box then stays all zero. The copy belongs to
  // this function and is deleted here.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  TRect box{};
  if (GetWindowRgn(hwnd, rgn) != ERROR_REGION) GetRgnBox(rgn, box);
  DeleteObject(rgn);
  return box;
}

}  // namespace

TEST(XPExtPanel, RegionHookClipsTheWindowAndFollowsResizes) {
  auto form = NewPanelForm(200, 100);
  auto* panel = new TRegionPanel(form.get());
  panel->SetBounds(0, 0, 60, 30);
  panel->SetParent(form.get());
  form->Show();
  EXPECT_EQ(WindowRegionBox(panel->Handle()), Rect(0, 0, 60, 30));
  panel->SetBounds(0, 0, 80, 40);
  EXPECT_EQ(WindowRegionBox(panel->Handle()), Rect(0, 0, 80, 40));
  panel->Clips = false;
  // Clips is a plain field whose change the panel cannot notice; setting the kind makes it ask the
  // hook again and take the region away.
  panel->SetKind(epkSimple);
  EXPECT_EQ(WindowRegionBox(panel->Handle()), TRect{});

  auto* plain = new TXPExtPanel(form.get());
  plain->SetParent(form.get());
  EXPECT_EQ(WindowRegionBox(plain->Handle()), TRect{});
}
