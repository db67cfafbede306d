// The colour pickers and the colour tables: the honeycomb's selection encoding, key ring, hit boxes
// and geometry, the lightness bar's marker and values, the hue-saturation field's pixels and
// values, and the client colour table.
#include <gtest/gtest.h>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPImageLists.h"
#include "xp/controls/XPColorCtrls.h"

using namespace gui;

namespace {

// A borderless form with one honeycomb on it. The control takes the form as its owner, so no test
// deletes hex. The form stays hidden here; tests that send input or read pixels call Show and
// PumpPending first.
struct TColorPickerForm : ::testing::Test {
  TForm form{nullptr};
  THexagonalColorControl* hex = nullptr;
  TColorPickerForm() {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 400);
    hex = new THexagonalColorControl(&form);
    hex->SetParent(&form);
  }
};

TEST_F(TColorPickerForm, TheHoneycombKeepsItsOwnSize) {
  // Only the position is taken from the request; the size comes from the cell metrics. The widest
  // row has 13 cells of 14 pixels, and 13 * 14 plus a margin of 3 on both sides gives 188.
  hex->SetBounds(10, 12, 50, 60);
  EXPECT_EQ(hex->BoundsRect(), Bounds(10, 12, 188, 204));
  // Scaling grows the metrics and so the control.
  hex->ChangeScale(2, 1);
  EXPECT_EQ(hex->Width(), 376);
  EXPECT_EQ(hex->Height(), 408);
  EXPECT_EQ(hex->HexXSize(), 28);
}

TEST_F(TColorPickerForm, SelectedColorPicksCellGreyHexagonOrNothing) {
  struct {
    TColor colour;
    // Indices 0 to 126 are table cells, -2 is white, -3 is black and -10 to -24 are the greys from
    // light to dark. The greys start at 0xF0F0F0 and drop by 0x10 a step, so 0xC0C0C0 is grey 3
    // and its index is -10 - 3 = -13. A colour found nowhere gives -1.
    int index;
  } cases[] = {{0xFFFFFF, -2}, {0, -3}, {0xC0C0C0, -13}, {0x663300, 0}, {0x2100a5, 126}, {0x123456, -1}};
  for (const auto& c : cases) {
    hex->SetSelectedColor(c.colour);
    EXPECT_EQ(hex->SelectedIndex(), c.index) << std::hex << c.colour;
  }
  hex->SetSelectedIndex(-13);
  EXPECT_EQ(hex->SelectedColor(), 0xC0C0C0);
  // With nothing selected the colour reads 0, the same as for black, so only SelectedIndex can
  // tell -1 from -3.
  hex->SetSelectedIndex(-1);
  EXPECT_EQ(hex->SelectedColor(), 0);
}

TEST_F(TColorPickerForm, SelectedIndexIsClampedAndFiresOnChange) {
  int changes = 0;
  hex->OnChange = [&](::TObject*) { ++changes; };
  // The ends clamp to 126 and -24, while values in the gap between -3 and -10 become -1. The order
  // matters for the count below: -6, -9 and -4 follow one another, so the last two repeat an index
  // already set.
  const std::pair<int, int> cases[] = {{200, 126}, {-30, -24}, {-6, -1}, {-9, -1}, {-4, -1}, {-10, -10}, {63, 63}};
  for (auto [asked, got] : cases) {
    hex->SetSelectedIndex(asked);
    EXPECT_EQ(hex->SelectedIndex(), got) << asked;
  }
  EXPECT_EQ(changes, 5);  // -9 and -4 give -1 again and change nothing
}

// The order under test is the cells up to 126, then white (-2), the greys from -10 to -24 and last
// black (-3). Left goes back the same way, and the selection stays put at both ends.
TEST_F(TColorPickerForm, TheKeysWalkTheRing) {
  form.Show();
  test::PumpPending();
  hex->SetFocus();
  auto press = [&](int vk) {
    test::KeyClick(hex->Handle(), vk);
    test::PumpPending();
  };
  hex->SetSelectedIndex(126);
  press(VK_RIGHT);
  EXPECT_EQ(hex->SelectedIndex(), -2);
  press(VK_RIGHT);
  EXPECT_EQ(hex->SelectedIndex(), -10);
  press(VK_UP);  // on a grey: as Left
  EXPECT_EQ(hex->SelectedIndex(), -2);
  press(VK_UP);  // on white: as Left
  EXPECT_EQ(hex->SelectedIndex(), 126);
  hex->SetSelectedIndex(-24);
  press(VK_RIGHT);
  EXPECT_EQ(hex->SelectedIndex(), -3);
  press(VK_RIGHT);  // nothing after black
  EXPECT_EQ(hex->SelectedIndex(), -3);
  press(VK_LEFT);
  EXPECT_EQ(hex->SelectedIndex(), -24);
  hex->SetSelectedIndex(0);
  press(VK_LEFT);  // nothing before cell 0
  EXPECT_EQ(hex->SelectedIndex(), 0);
  // Row 0 holds cells 0 to 6 and row 1 cells 7 to 14, shifted half a cell to the left. Cell 0
  // therefore touches 7 and 8 below it, and Down takes the right one.
  press(VK_DOWN);  // one row down, half a cell right: row 0 steps by 8
  EXPECT_EQ(hex->SelectedIndex(), 8);
  press(VK_UP);  // row 1 steps up by 8
  EXPECT_EQ(hex->SelectedIndex(), 0);
  // Without a selection there is no place to step from, and Left goes to cell 0.
  hex->SetSelectedIndex(-1);
  press(VK_LEFT);
  EXPECT_EQ(hex->SelectedIndex(), 0);
}

TEST_F(TColorPickerForm, AClickInsideACellSelectsIt) {
  form.Show();
  test::PumpPending();
  const TPoint cell = hex->CellPosition(63);
  EXPECT_FALSE(hex->MouseOnCell());
  // A cell is 14 pixels wide, so an offset of 7 lands in its middle, well away from the slanted
  // corners.
  test::MouseClick(hex->Handle(), {cell.X + 7, cell.Y + 7});
  test::PumpPending();
  EXPECT_EQ(hex->SelectedIndex(), 63);
  EXPECT_TRUE(hex->MouseOnCell());
  EXPECT_TRUE(hex->Focused());
  // The top rows of a cell's box lie outside it (HexYSize div 8): the click misses and clears the flag.
  const TPoint white = hex->WhitePosition();
  test::MouseClick(hex->Handle(), {white.X + 10, white.Y + 1});
  test::PumpPending();
  // A miss keeps the old selection; only MouseOnCell tells that the last click hit nothing.
  EXPECT_EQ(hex->SelectedIndex(), 63);
  EXPECT_FALSE(hex->MouseOnCell());
  test::MouseClick(hex->Handle(), {white.X + 10, white.Y + 12});
  test::PumpPending();
  EXPECT_EQ(hex->SelectedIndex(), -2);
}

TEST_F(TColorPickerForm, TheGeometryFollowsTheFormulas) {
  // Row 0 has 7 cells against 13 in the middle row, so it starts six half cells of 7 pixels
  // further right, after the margin of 3.
  EXPECT_EQ(hex->CellPosition(0), (TPoint{6 * 7 + 3, 3}));
  // Cell 57 opens the middle row, because rows 0 to 5 hold 7 + 8 + 9 + 10 + 11 + 12 = 57 cells.
  EXPECT_EQ(hex->CellPosition(57), (TPoint{3, 6 * 12 + 3}));
  EXPECT_EQ(hex->CellPosition(126), (TPoint{6 * 7 + 3 + 6 * 14, 12 * 12 + 3}));
  // Rows interlock, so thirteen of them take twelve steps of 12 pixels plus one full cell height
  // of 15, which is 159.
  const int hexHeight = 12 * 12 + 15;
  EXPECT_EQ(hex->GreyPosition(0), (TPoint{3 + 7 + 2 * 14, 3 + hexHeight + 12}));
  // Grey 1 sits half a cell right of grey 0 and one row step lower: x goes from 38 to 45 and y
  // from 174 to 186.
  EXPECT_EQ(hex->GreyPosition(1), (TPoint{3 * 14 + 3, 3 + hexHeight + 24}));
  EXPECT_EQ(hex->WhitePosition(), (TPoint{3, 3 + hexHeight + 7}));
  EXPECT_EQ(hex->BlackPosition(), (TPoint{188 - 28 - 3 - 1, 3 + hexHeight + 7}));
}

TEST_F(TColorPickerForm, TheHoneycombPaintsCellsAndTheSelectionFrame) {
  form.SetColor(clBtnFace);
  form.Show();
  test::PumpPending();
  hex->SetSelectedIndex(0);
  auto image = test::GetWindowImage(hex->Handle());
  const TPoint c0 = hex->CellPosition(0), c1 = hex->CellPosition(1);
  // A TColor keeps blue in its high byte, so this is red 0x33, green 0x66 and blue 0x99.
  EXPECT_EQ(test::PixelAt(*image, c1.X + 7, c1.Y + 7), 0x996633);
  // Cell 0's own border: black on its left edge, silver on its right edge.
  EXPECT_EQ(test::PixelAt(*image, c0.X, c0.Y + 7), 0);
  EXPECT_EQ(test::PixelAt(*image, c0.X + 13, c0.Y + 7), clSilver);
  EXPECT_EQ(test::PixelAt(*image, c0.X - 1, c0.Y + 7), 0xFFFFFF);  // the white ring
  const TPoint black = hex->BlackPosition();
  EXPECT_EQ(test::PixelAt(*image, black.X + 14, black.Y + 15), 0);
}

TEST(TColorTables, FixedColoursGreysAndCustomColours) {
  EXPECT_EQ(xpcolors::kHoneycombColors[0], 0x663300);
  EXPECT_EQ(xpcolors::kHoneycombColors[63], 0xf8f8f8);
  EXPECT_EQ(xpcolors::kHoneycombColors[126], 0x2100a5);
  EXPECT_EQ(xpcolors::GreyColor(0), 0xF0F0F0);
  EXPECT_EQ(xpcolors::GreyColor(14), 0x101010);
  EXPECT_EQ(GetClientGridColor(0), 0x01f1fd);
  EXPECT_EQ(GetClientGridColor(3), 0);
  EXPECT_EQ(GetClientGridColor(213), 0xc0c0c0);
  EXPECT_EQ(GetClientGridColor(239), 0xbfbf00);
  // The last 16 entries are the custom colours, which read white until they are set.
  for (int i = 240; i < 256; ++i) EXPECT_EQ(GetClientGridColor(i), 0xFFFFFF) << i;
  // Custom slot 15 is table entry 240 + 15 = 255.
  xpcolors::SetCustomColor(15, 0x123456);
  EXPECT_EQ(GetClientGridColor(255), 0x123456);
  // The table outlives the test, so the slot goes back to white; otherwise the loop above would
  // fail on a second run in the same process.
  xpcolors::SetCustomColor(15, 0xFFFFFF);
  EXPECT_THROW(GetClientGridColor(256), EListError);
  EXPECT_THROW(GetClientGridColor(-1), EListError);
  EXPECT_THROW(xpcolors::SetCustomColor(16, 0), EListError);
}

struct TLightnessFieldForm : ::testing::Test {
  TForm form{nullptr};
  TLuminationColorControl* bar = nullptr;
  THueSaturationColorControl* field = nullptr;
  TLightnessFieldForm() {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 400);
    bar = new TLuminationColorControl(&form);
    bar->SetParent(&form);
    field = new THueSaturationColorControl(&form);
    field->SetParent(&form);
    field->SetLeft(40);
  }
};

TEST_F(TLightnessFieldForm, TheBarsMarkerAndValues) {
  EXPECT_EQ(bar->Width(), 25);
  EXPECT_EQ(bar->Height(), 270);
  EXPECT_EQ(bar->Lumination(), 128);
  const auto points = bar->MarkerPoints();
  // The bar is 256 rows with 7 pixels above and below, and the marker's tip is at y = 7 + (255 -
  // lumination), here 7 + 127 = 134. The other two corners lie 7 pixels above and below the tip.
  EXPECT_EQ(points[0], (TPoint{17, 134}));
  EXPECT_EQ(points[1], (TPoint{24, 127}));
  EXPECT_EQ(points[2], (TPoint{24, 141}));
  form.Show();
  test::PumpPending();
  bar->SetFocus();
  test::KeyClick(bar->Handle(), VK_LEFT);
  test::PumpPending();
  // An arrow key steps by 8. Left raises the value like Up, and Right lowers it like Down.
  EXPECT_EQ(bar->Lumination(), 136);
  test::KeyClick(bar->Handle(), VK_DOWN);
  test::PumpPending();
  test::KeyClick(bar->Handle(), VK_RIGHT);
  test::PumpPending();
  EXPECT_EQ(bar->Lumination(), 120);
  bar->SetLumination(252);
  test::KeyClick(bar->Handle(), VK_UP);
  test::PumpPending();
  EXPECT_EQ(bar->Lumination(), 255);
  // The marker formula turned round gives 262 - y, so row 262 is 0. Row 0 would give 262, hence
  // the clamp.
  test::MouseClick(bar->Handle(), {5, 262});
  test::PumpPending();
  EXPECT_EQ(bar->Lumination(), 0);
  test::MouseClick(bar->Handle(), {5, 0});
  test::PumpPending();
  EXPECT_EQ(bar->Lumination(), 255);  // clamped
  // The gradient: white at the top of the bar, the bar colour in the middle, black at the bottom.
  auto image = test::GetWindowImage(bar->Handle());
  EXPECT_EQ(test::PixelAt(*image, 3, 7), 0xFFFFFF);
  EXPECT_EQ(test::PixelAt(*image, 3, 135), 255);
  EXPECT_EQ(test::PixelAt(*image, 3, 262), 0);
}

TEST_F(TLightnessFieldForm, TheFieldsPixelsAndValues) {
  EXPECT_EQ(field->Width(), 256);
  EXPECT_EQ(field->Height(), 256);
  form.Show();
  test::PumpPending();
  TBitmap& bitmap = field->FieldBitmap();
  ASSERT_EQ(bitmap.Width(), 256);
  // Hue runs along x, and saturation runs upwards as 255 - y, so the point (100, 55) stands for
  // hue 100 and saturation 200. Lightness is fixed at 128.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{100, 55}, std::pair{255, 255}, std::pair{17, 200}})
    EXPECT_EQ(test::PixelAt(bitmap, x, y), HSLToColor(static_cast<uint8_t>(x), static_cast<uint8_t>(255 - y), 128))
        << x << "," << y;
  int hueChanges = 0, satChanges = 0;
  field->OnHueChange = [&](::TObject*) { ++hueChanges; };
  field->OnSatChange = [&](::TObject*) { ++satChanges; };
  test::MouseClick(field->Handle(), {100, 55});
  test::PumpPending();
  EXPECT_EQ(field->Hue(), 100);
  EXPECT_EQ(field->Saturation(), 200);
  EXPECT_EQ(hueChanges, 1);
  EXPECT_EQ(satChanges, 1);
  test::KeyClick(field->Handle(), VK_RIGHT);
  test::PumpPending();
  test::KeyClick(field->Handle(), VK_DOWN);
  test::PumpPending();
  EXPECT_EQ(field->Hue(), 108);
  EXPECT_EQ(field->Saturation(), 192);
  field->SetHue(300);
  EXPECT_EQ(field->Hue(), 255);
  // A new size refills the field.
  field->SetBounds(40, 0, 128, 64);
  EXPECT_EQ(field->FieldBitmap().Width(), 128);
  EXPECT_EQ(field->FieldBitmap().Height(), 64);
}

TEST_F(TLightnessFieldForm, PickersAreTabStopsThatWantArrows) {
  for (TWinControl* c : std::initializer_list<TWinControl*>{bar, field}) {
    EXPECT_TRUE(c->TabStop);
    // Without this answer dialog navigation would take the arrow keys to move the focus, and the
    // pickers would not see them.
    EXPECT_NE(c->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);
  }
}

}  // namespace
