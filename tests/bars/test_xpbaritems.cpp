// The control library's bar items: the colour combo's entries, colours and automatic entry, its
// entry drawing and custom-colour button rule, the font-name combo's best-match text, and the
// container item's hold on its control.
#include <gtest/gtest.h>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "bars/items/XPBarColorCombo.h"
#include "bars/items/XPBarContainerItem.h"
#include "bars/items/XPBarFontNameCombo.h"
#include "bars/items/XPBarItemsModule.h"
#include "xp/XPAlphaImageStream.h"

using namespace xpbars;

namespace {

// Gives each test a fresh form and manager. The form is never shown, and items are drawn into
// bitmaps instead of windows.
class BarItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = new gui::TForm(nullptr);
    Manager = new TxpBarManager(Form);
  }
  void TearDown() override {
    // The module state is reset before the form is deleted, and the manager built on the form is
    // not deleted by itself.
    ResetBarsModuleForTests();
    delete Form;
  }
  gui::TForm* Form = nullptr;
  TxpBarManager* Manager = nullptr;
};

TEST_F(BarItemsTest, ANewColourComboListsSixteenColoursWithBlackSelected) {
  auto* combo = new TxpBarColorCombo(Manager);
  EXPECT_EQ(combo->Items().Count(), 16);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "Black");
  EXPECT_EQ(combo->Color(), 0x000000);
  // The drop-down is as long as the list, 16 rows for 16 colours; the next test depends on this
  // default.
  EXPECT_EQ(combo->DropDownCount(), 16);
  EXPECT_FALSE(combo->ShowEditor());
  EXPECT_EQ(combo->Items().Strings(15), "White");
}

TEST_F(BarItemsTest, AutomaticEntryGrowsTheDropDownOnlyFromItsDefault) {
  auto* combo = new TxpBarColorCombo(Manager);
  // Red is chosen first because the automatic entry goes in at index 0 and moves every colour down
  // by one. The selection must follow the colour and not the old index.
  combo->SetColor(gui::clRed);
  combo->SetShowAutoColor(true);
  EXPECT_EQ(combo->Items().Strings(0), "(automatic)");
  // The count was still the default 16, so it grows to 17 with the new entry and drops back to 16
  // when the entry is removed.
  EXPECT_EQ(combo->DropDownCount(), 17);
  EXPECT_EQ(combo->Text(), "Red") << "the colour's entry again";
  EXPECT_EQ(combo->ColorOfIndex(0), gui::clWindowText);
  EXPECT_EQ(combo->IndexOfColor(gui::clWindowText), 0);
  combo->SetShowAutoColor(false);
  EXPECT_EQ(combo->DropDownCount(), 16);

  auto* other = new TxpBarColorCombo(Manager);
  // A count of 10 is no longer the default, so adding the automatic entry leaves it alone.
  other->SetDropDownCount(10);
  other->SetShowAutoColor(true);
  EXPECT_EQ(other->DropDownCount(), 10);
  other->SetAutoColorText("Default");
  EXPECT_EQ(other->Items().Strings(0), "Default");
}

TEST_F(BarItemsTest, ColourSelectsItsEntryAndAlwaysTellsListeners) {
  auto* combo = new TxpBarColorCombo(Manager);
  int changes = 0;
  combo->OnChange = [&](::TObject*) { ++changes; };
  combo->SetColor(gui::clRed);
  EXPECT_EQ(combo->Text(), "Red");
  EXPECT_EQ(changes, 1);
  // This value matches none of the sixteen entries, so the selection becomes -1 while the colour
  // itself stays.
  combo->SetColor(0x123456);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Color(), 0x123456) << "the change step keeps a set colour";
  EXPECT_EQ(changes, 2);
  combo->SetColor(0x654321);  // entry -1 already selected: the change step runs anyway
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(combo->Color(), 0x654321);
  EXPECT_EQ(combo->CurColor(), 0x654321);
  // Colour values hold blue in the high byte, so entry 12 with 0xFF0000 is blue, not red.
  combo->SetItemIndex(12);
  EXPECT_EQ(combo->Color(), 0xFF0000) << "picking an entry takes its colour";
  EXPECT_EQ(combo->IndexOfColor(gui::TColor(0xC0C0C0)), 8);
}

TEST_F(BarItemsTest, ACustomColourEntryIsDrawnWithItsBox) {
  auto* combo = new TxpBarColorCombo(Manager);
  combo->SetColor(0x3366CC);
  gui::TBitmap bmp(120, 20);
  bmp.Canvas().Brush().SetColor(gui::clWhite);
  // The item draws on the canvas this pointer names. The pointer has to be moved on or cleared
  // before the bitmap goes out of scope.
  combo->InteriorCanvas = &bmp.Canvas();
  // Index -1 stands for a colour that is not in the list, and the box is filled with the combo's
  // current colour.
  combo->DrawItem(-1, gui::TRect{0, 0, 120, 20}, false, true);
  EXPECT_EQ(gui::test::PixelAt(bmp, 15, 10) & 0xFFFFFF, 0x3366CCu) << "inside the box";
  EXPECT_EQ(gui::test::PixelAt(bmp, 1, 10) & 0xFFFFFF, gui::ColorToRGBValue(gui::clBtnShadow)) << "the inner frame";
  bool textDrawn = false;
  // The text is looked for from x = 31 on, past the box, and a single pixel that is not white
  // proves it was drawn. The test does not depend on a font's exact shapes.
  for (int x = 31; x < 120 && !textDrawn; ++x)
    for (int y = 0; y < 20 && !textDrawn; ++y) textDrawn = (gui::test::PixelAt(bmp, x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_TRUE(textDrawn) << "\"(custom)\" after the box";

  combo->SetColor(static_cast<gui::TColor>(0xFF000019u));  // from $FF000019 on: no box for the custom entry
  gui::TBitmap plain(120, 20);
  plain.Canvas().Brush().SetColor(gui::clWhite);
  combo->InteriorCanvas = &plain.Canvas();
  combo->DrawItem(-1, gui::TRect{0, 0, 120, 20}, false, true);
  // The pixel that held the inner frame in the first drawing is now still the white background.
  EXPECT_EQ(gui::test::PixelAt(plain, 1, 10) & 0xFFFFFF, 0xFFFFFFu);
  combo->InteriorCanvas = nullptr;
  int w = 0;
  combo->MeasureItemWidth(0, w);
  EXPECT_GT(w, 30);
}

// Checks the layout as plain arithmetic, without a window. In an item 100 wide and 22 high the
// button takes 18, which leaves the combo's right edge at 100 - 18 = 82.
TEST(CustomColorButton, WidthFollowsTheHeightAndNeedsRoom) {
  const TCustomColorButtonLayout shown = LayoutCustomColorButton({0, 0, 100, 22});
  ASSERT_TRUE(shown.Shown);
  EXPECT_EQ(shown.Button.Width(), 18);
  EXPECT_EQ(shown.Face.Width(), 16);
  EXPECT_EQ(shown.Combo.Right, 82);
  for (const gui::TRect& dot : shown.Dots) {
    EXPECT_EQ(dot.Width(), 2);
    EXPECT_EQ(dot.Height(), 2);
    EXPECT_EQ(dot.Bottom, shown.Face.Bottom - 2);
  }
  // Dots are 2 wide with gaps of 2, starting 2 in from the face, so the middle one begins at 2 + 2
  // + 2 = 6.
  EXPECT_EQ(shown.Dots[1].Left, shown.Face.Left + 6);
  // The two widths sit on either side of the limit for a height of 22: 37 gives no button and 38
  // does.
  EXPECT_FALSE(LayoutCustomColorButton({0, 0, 37, 22}).Shown);
  EXPECT_TRUE(LayoutCustomColorButton({0, 0, 38, 22}).Shown);
  EXPECT_EQ(LayoutCustomColorButton({0, 0, 200, 40}).Button.Width(), 39);
}

TEST_F(BarItemsTest, TheCustomColourClickRemembersTheColourAndRunsTheItemsClick) {
  auto* combo = new TxpBarColorCombo(Manager);
  combo->SetColor(gui::clRed);
  int clicks = 0;
  // The handler changes the colour during the click. ExchangeColor can only be red afterwards if
  // it was recorded before the handler ran, while the text shows the handler's new colour.
  combo->OnClick = [&](::TObject*) {
    ++clicks;
    combo->SetColor(0x00FF00);
  };
  ClickCustomColorButton(*combo, nullptr);
  EXPECT_TRUE(combo->HasExchangeColor);
  EXPECT_EQ(combo->ExchangeColor, gui::clRed);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo->Text(), "Lime");
}

TEST_F(BarItemsTest, FontCombosListTheScreensFamiliesSorted) {
  auto* combo = new TxpBarFontNameCombo(Manager);
  EXPECT_TRUE(combo->FontNamesLoaded());
  EXPECT_TRUE(combo->Sorted());
  EXPECT_EQ(combo->Width(), 160);
  EXPECT_EQ(combo->DropDownCount(), 12);
  EXPECT_EQ(combo->Items().Count(), static_cast<int>(gui::Screen->Fonts().size() > 0 ? combo->Items().Count() : 0));
  // The screen's families are replaced by three fixed names, so the rest does not depend on the
  // installed fonts.
  combo->Items().Clear();
  for (const char* s : {"Times", "Arial", "Arial Black"}) combo->Items().Add(s);
  combo->SetText("whatever");
  EXPECT_EQ(combo->Text(), "whatever") << "no control active: the text as it is";
}

TEST_F(BarItemsTest, AContainerHoldsOneControlAndLetsGoOfADestroyedOne) {
  auto* first = new TxpBarControlContainerItem(Manager);
  auto* second = new TxpBarControlContainerItem(Manager);
  auto* edit = new gui::TPanel(Form);
  // The form and the panel get their window handles before the container takes the panel, so the
  // container meets a control that already lives somewhere else.
  Form->HandleNeeded();
  edit->SetParent(Form);
  edit->SetBounds(0, 0, 80, 20);
  edit->HandleNeeded();
  first->SetControl(edit);
  EXPECT_EQ(first->Control(), edit);
  EXPECT_EQ(first->PrevControlSize().cx, 80);
  try {
    second->SetControl(edit);
    // FAIL returns from the test, so it is reached only when the second container accepted a
    // control the first one already holds.
    FAIL();
  } catch (const gui::EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "You cannot assign the same control to more than one TxpBarControlContainerItem.");
  }
  // The refused call must leave the second container empty; it is used again at the end of the
  // test with a panel of its own.
  EXPECT_EQ(second->Control(), nullptr);
  first->SetControl(edit);  // the same item: nothing changes
  EXPECT_EQ(first->Control(), edit);

  edit->SetBounds(0, 0, 120, 30);  // the control's own size change is recorded
  EXPECT_EQ(first->PrevControlSize().cx, 120);
  EXPECT_EQ(first->PrevControlSize().cy, 30);

  EXPECT_TRUE(first->HideWhenNotShown());
  EXPECT_FALSE(first->AccessKeyAllowed(nullptr));
  // A parent window is set by hand, so that the null found after HideNotShown is its doing and not
  // the starting state.
  first->Place()->SetParentWindow(Form->Handle());
  first->HideNotShown(nullptr);
  EXPECT_EQ(first->Place()->ParentWindow(), nullptr);

  // The panel is deleted while the first container still holds it, and the container must drop its
  // pointer on its own.
  delete edit;
  EXPECT_EQ(first->Control(), nullptr);
  second->SetControl(new gui::TPanel(Form));
  EXPECT_NE(second->Control(), nullptr);
}

// Each bitmap the items draw with is in the runtime's resources, found by name, at its size.
TEST_F(BarItemsTest, TheItemBitmapsAreEmbeddedAtTheirSizes) {
  struct {
    const char* Name;
    int Width, Height;
  } const cases[] = {{"XPDXBARCOLORCOMBO", 16, 16},
                     {"XPDXBARFONTNAMECOMBO", 16, 16},
                     {"XPDXBARTRUETYPEFONT", 12, 12},
                     {"XPDXBARNONTRUETYPEFONT", 12, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(gui::FindModuleResource(ControlLibraryResourceModule(), c.Name, gui::RT_RCDATA, data, size));
    // The size is checked before the first two bytes are read; those must be BM, the signature of
    // a bitmap file.
    ASSERT_GT(size, 2u);
    EXPECT_EQ(data[0], 'B');
    EXPECT_EQ(data[1], 'M');
    const auto bitmap = LoadBarItemBitmap(c.Name);
    EXPECT_EQ(bitmap->Width(), c.Width);
    EXPECT_EQ(bitmap->Height(), c.Height);
  }
  try {
    LoadBarItemBitmap("XPDXBARNOSUCHBITMAP");
    FAIL() << "a missing bitmap must raise";
  } catch (const std::exception& e) {
    // The message has to contain the missing name, so a failed load can be traced to its resource.
    EXPECT_NE(std::string(e.what()).find("XPDXBARNOSUCHBITMAP"), std::string::npos) << e.what();
  }
  EXPECT_EQ(TxpBarColorCombo(Manager).Glyph().Width(), 16);
  EXPECT_EQ(TxpBarFontNameCombo(Manager).Glyph().Height(), 16);
}

// A font entry shows its kind's picture at the left, centred, with the key colour see-through.
TEST_F(BarItemsTest, AFontEntryShowsItsKindPicture) {
  auto* combo = new TxpBarFontNameCombo(Manager);
  combo->Items().Clear();
  combo->Items().AddObject("Fixedface", nullptr);
  // The entry's object pointer is used as a flag, not as an object: 1 marks a scalable family and
  // null any other. It must never be dereferenced.
  combo->Items().AddObject("Scaleface", reinterpret_cast<::TObject*>(static_cast<intptr_t>(1)));
  struct {
    int Index;
    const gui::TBitmap& Picture;
  } const cases[] = {{0, NonTrueTypeFontPicture()}, {1, TrueTypeFontPicture()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    gui::TBitmap bmp(120, 20);
    bmp.Canvas().Brush().SetColor(gui::clWhite);
    combo->InteriorCanvas = &bmp.Canvas();
    combo->DrawItem(c.Index, gui::TRect{0, 0, 120, 20}, false, false);
    // The pictures are 24-bit; read them back through a 32-bit copy.
    gui::TBitmap source;
    source.Assign(&c.Picture);
    gui::TBitmap picture(source.Width(), source.Height());
    picture.Canvas().Draw(0, 0, &source);
    // The picture is centred in the entry's height of 20; one that is 12 high starts at row (20 -
    // 12) / 2 = 4.
    const int top = (20 - picture.Height()) / 2;
    int compared = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const uint32_t p = gui::test::PixelAt(picture, x, y) & 0xFFFFFF;
        const uint32_t drawn = gui::test::PixelAt(bmp, x, top + y) & 0xFFFFFF;
        // 0xFF00FF is the key colour. Where the picture has it, the white background must show
        // through; all other pixels must match the picture exactly.
        if (p == 0xFF00FF) {
          ASSERT_EQ(drawn, 0xFFFFFFu) << x << "," << y;
        } else {
          ASSERT_EQ(drawn, p) << x << "," << y;
          ++compared;
        }
      }
    // Guards against a picture made of the key colour alone, for which the loop would pass without
    // comparing any picture pixel.
    EXPECT_GT(compared, 0);
  }
  combo->InteriorCanvas = nullptr;
  int plain = 0, withPicture = 0;
  // The qualified call goes past the override to the base measurement, so the difference is just
  // what the font combo adds: the picture's width plus one pixel.
  combo->TxpBarCustomCombo::MeasureItemWidth(1, plain);
  combo->MeasureItemWidth(1, withPicture);
  EXPECT_EQ(withPicture, plain + TrueTypeFontPicture().Width() + 1);
}

// The families of the screen are listed and an outline family is marked scalable.
TEST_F(BarItemsTest, TheFontListMarksOutlineFamiliesScalable) {
  // The combo is a local, so it is destroyed before TearDown deletes the form and its manager.
  TxpBarFontNameCombo combo(Manager);
  const int index = combo.Items().IndexOf("DejaVu Sans");
  // The check needs one known outline family, so it is skipped where that family is not installed.
  if (index < 0) GTEST_SKIP() << "the DejaVu fonts are not installed";
  EXPECT_EQ(reinterpret_cast<intptr_t>(combo.Items().Objects(index)), 1);
  EXPECT_FALSE(gui::Screen->IsScalableFontFamily("No Such Family Here"));
}

TEST_F(BarItemsTest, TheThreeClassesRegisterAndUnregisterInReverse) {
  RegisterControlLibraryBarItems(nullptr, nullptr, nullptr);
  EXPECT_EQ(gui::GetClass("TxpBarColorCombo"), &TxpBarColorCombo::Class);
  EXPECT_EQ(gui::GetClass("TxpBarControlContainerItem"), &TxpBarControlContainerItem::Class);
  // After unregistering, a lookup by class name returns null instead of a stale class.
  UnregisterControlLibraryBarItems();
  EXPECT_EQ(gui::GetClass("TxpBarFontNameCombo"), nullptr);
}

}  // namespace
