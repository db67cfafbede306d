// The bar controls of the control library's items: the colour combo's custom-colour button (its
// drawing read back, the press on its face and Ctrl+Enter in its field) and the container's
// placeholder and placed control.
#include <gtest/gtest.h>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "bars/items/XPBarColorCombo.h"
#include "bars/items/XPBarContainerItem.h"
#include "bars/items/XPBarItemControls.h"
#include "xp/edits/XPEdits.h"

using namespace xpbars;

namespace {

class BarControlsTest : public ::testing::Test {
 protected:
  // The bar controls are registered before a test adds a link, because the tests cast what
  // link->Control() returns to the library's own control classes.
  void SetUp() override {
    Form = new gui::TForm(nullptr);
    Form->SetBounds(100, 100, 500, 300);
    Form->Show();
    Manager = new TxpBarManager(Form);
    RegisterControlLibraryBarControls();
    Bar = Manager->Bars()->Add();
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
  }
  // The controls are unregistered and the bars module reset while the form still exists; the form
  // goes last, and the manager built on it is not deleted separately.
  void TearDown() override {
    UnregisterControlLibraryBarControls();
    ResetBarsModuleForTests();
    delete Form;
  }
  TdxBarItemLink* AddLink(TdxBarItemLinks* links, TxpBarItem* item) {
    TdxBarItemLink* link = links->Add();
    link->SetItem(item);
    return link;
  }
  gui::TForm* Form = nullptr;
  TxpBarManager* Manager = nullptr;
  TxpBar* Bar = nullptr;
};

TEST_F(BarControlsTest, TheCustomColourButtonIsDrawnAtTheRightWithThreeDots) {
  auto* combo = new TxpBarColorCombo(Manager);
  combo->SetShowCustomColorButton(true);
  TdxBarItemLink* link = AddLink(Bar->ItemLinks(), combo);
  auto* control = dynamic_cast<TdxBarColorComboControl*>(link->Control());
  ASSERT_NE(control, nullptr);
  gui::TBitmap picture(120, 22, gui::TPixelFormat::pf32bit);
  // At a height of 22 the button needs an item at least 38 wide, so 100 shows it and 37 is the
  // widest item that does not.
  for (const int width : {100, 37}) {
    link->ItemRect = ::Rect(0, 0, width, 22);
    // The whole bitmap is refilled on every pass with a colour unlike the dots, so nothing from an
    // earlier pass can be read back as a dot.
    picture.Canvas().Brush().SetColor(0x123456);
    picture.Canvas().FillRect(::Rect(0, 0, 120, 22));
    control->Draw(picture.Canvas().Handle(), link->ItemRect, TdxBarDrawMode::dmToolbar);
    const gui::TRect face = control->CustomColorButtonRect();
    if (width == 37) {
      EXPECT_TRUE(face.IsEmpty()) << "no room for the button";
      continue;
    }
    EXPECT_EQ(face.Width(), 16);
    EXPECT_EQ(face.Right, width - 1);
    const gui::TColor dotColor = static_cast<gui::TColor>(gui::GetSysColor(::COLOR_BTNTEXT));
    // The dot size is a seventh of the face: 16 / 7 gives 2. The dots therefore start 2, 6 and 10
    // pixels from the left of the face, with a gap of one dot between them, and their top row is 4
    // pixels above its bottom.
    const int w = 16 / 7;
    for (const int k : {1, 3, 5}) {
      const int x = face.Left + k * w, y = face.Bottom - 2 * w;
      EXPECT_EQ(gui::test::PixelAt(picture, x, y), dotColor) << k;
      EXPECT_EQ(gui::test::PixelAt(picture, x + w - 1, y + w - 1), dotColor) << k;
      // The pixels just right of the dot and just above it must differ, which bounds its size as
      // well as its place.
      EXPECT_NE(gui::test::PixelAt(picture, x + w, y), dotColor) << "two pixels square";
      EXPECT_NE(gui::test::PixelAt(picture, x, y - 1), dotColor);
    }
  }
}

TEST_F(BarControlsTest, APressOnTheFaceOrCtrlEnterSetsTheExchangeColourAndClicksOnce) {
  auto* combo = new TxpBarColorCombo(Manager);
  combo->SetShowCustomColorButton(true);
  combo->SetWidth(120);
  combo->SetColor(gui::clRed);
  int clicks = 0;
  combo->OnClick = [&](::TObject*) { ++clicks; };
  TdxBarItemLink* link = AddLink(Bar->ItemLinks(), combo);
  auto* control = dynamic_cast<TdxBarColorComboControl*>(link->Control());
  ASSERT_NE(control, nullptr);
  TCustomdxBarControl* window = Bar->GetControl();
  // The paint is forced before the face is asked for, so the rectangle comes from a bar that has
  // been laid out and drawn.
  gui::UpdateWindow(window->Handle());
  const gui::TRect face = control->CustomColorButtonRect();
  ASSERT_FALSE(face.IsEmpty());
  const gui::TPoint p{(face.Left + face.Right) / 2, (face.Top + face.Bottom) / 2};
  gui::SendMessage(window->Handle(), gui::WM_LBUTTONDOWN, gui::MK_LBUTTON, gui::MAKELPARAM(p.X, p.Y));
  gui::SendMessage(window->Handle(), gui::WM_LBUTTONUP, 0, gui::MAKELPARAM(p.X, p.Y));
  EXPECT_TRUE(combo->HasExchangeColor);
  EXPECT_EQ(combo->ExchangeColor, gui::clRed);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(control->Focused()) << "the release belongs to the button";

  // The flag is cleared and the colour changed so that the keyboard path has to set both again.
  // The click count is kept, which is why 2 is expected at the end.
  combo->HasExchangeColor = false;
  combo->SetColor(gui::clBlue);
  control->Execute();
  ASSERT_TRUE(control->Focused());
  const gui::HWND field = control->EditWindow()->Handle();
  gui::PostMessage(field, gui::WM_KEYDOWN, gui::VK_CONTROL, 0);  // the key state follows the queue
  gui::test::PumpPending();
  // Return is sent rather than posted, so it is handled before the call returns, while the queue
  // still has Ctrl down.
  gui::SendMessage(field, gui::WM_KEYDOWN, gui::VK_RETURN, 0);
  // Ctrl is released through the queue as well, otherwise later tests on this thread would find it
  // held. The two top bits are those a key release carries: previously down, and now going up.
  gui::PostMessage(field, gui::WM_KEYUP, gui::VK_CONTROL, static_cast<gui::LPARAM>(0xC0000000u));
  gui::test::PumpPending();
  EXPECT_TRUE(combo->HasExchangeColor);
  EXPECT_EQ(combo->ExchangeColor, gui::clBlue);
  EXPECT_EQ(clicks, 2);
}

TEST_F(BarControlsTest, AContainerShowsAPlaceholderInAMenuAndItsControlOnABar) {
  auto* sub = new TxpBarSubItem(Manager);
  sub->SetCaption("More");
  AddLink(Bar->ItemLinks(), sub);
  auto* container = new TxpBarControlContainerItem(Manager);
  container->SetName("Holder");
  // No control has been set on the container yet, and its caption is not set either, so the
  // placeholder is measured with the name "Holder".
  TdxBarItemLink* inMenu = AddLink(sub->ItemLinks(), container);
  AddLink(sub->ItemLinks(), new TxpBarButton(Manager))->Item()->SetCaption("Next");
  auto* window = dynamic_cast<TdxBarControl*>(Bar->GetControl());
  // The link is focused and Down is sent because that opens the submenu; only then does the inner
  // link have a menu control to cast.
  window->BarGetFocus(sub->GetLinks(0)->Control());
  gui::SendMessage(window->Handle(), gui::WM_KEYDOWN, gui::VK_DOWN, 0);
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(sub->ItemLinks()->BarControl());
  ASSERT_NE(menu, nullptr);
  auto* placeholder = dynamic_cast<TdxBarControlContainerControl*>(inMenu->Control());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->GetWidth(), menu->Canvas().TextWidth("Holder") + 2 * menu->TextSize() + 15);
  auto image = gui::test::GetWindowImage(menu->Handle());
  const gui::TRect r = inMenu->ItemRect;
  const gui::TColor shadow = static_cast<gui::TColor>(gui::GetSysColor(::COLOR_BTNSHADOW));
  EXPECT_EQ(gui::test::PixelAt(*image, 1 + r.Left, 1 + r.Top), shadow) << "the frame";
  // One hit in ten pixels of a single row is enough, so the test does not depend on where the
  // hatch pattern starts.
  int hatched = 0;
  for (int x = r.Left + 2; x < r.Left + 12; ++x)
    hatched += gui::test::PixelAt(*image, 1 + x, 1 + r.Top + 2) == shadow;
  EXPECT_GT(hatched, 0) << "the hatch";
  // The menu is closed before the same container gets a second link, this time directly on the
  // bar.
  window->HideAll();

  auto* panel = new gui::TPanel(Form);
  panel->SetBounds(0, 0, 60, 20);
  container->SetControl(panel);
  TdxBarItemLink* onBar = AddLink(Bar->ItemLinks(), container);
  gui::UpdateWindow(window->Handle());
  const gui::TRect rect = onBar->ItemRect;
  ASSERT_EQ(rect.Width(), 60);
  ASSERT_EQ(rect.Height(), 20);
  gui::TCustomForm* holder = container->Place();
  EXPECT_EQ(holder->ParentWindow(), window->Handle());
  EXPECT_EQ(panel->Parent(), holder);
  EXPECT_EQ(panel->Width(), 60);
  EXPECT_EQ(panel->Height(), 20);
  // The holder's parent is the bar's window, yet its Left and Top are compared in screen
  // coordinates, hence the conversion of the item's corner.
  const gui::TPoint origin = window->ClientToScreen({rect.Left, rect.Top});
  EXPECT_EQ(holder->Left(), origin.X);
  EXPECT_EQ(holder->Top(), origin.Y);
  // The container gives up the panel before the panel is deleted, so this test does not rely on
  // the container noticing the deletion.
  container->SetControl(nullptr);
  delete panel;
}

}  // namespace
