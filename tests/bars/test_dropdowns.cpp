// Drop-downs on bars: the list of list combos opened from the drop button (rows measured by the
// combo, the frame, the mouse handed over from the press, the keys) and the owner-drawn list box
// of the windowing layer it stands on.
#include <string>
#include <vector>

#include "BarTestSupport.h"
#include "bars/manager/XPBarDropDownList.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBarWindowItems.h"
#include "bars/manager/XPItemControls.h"
#include "platform/Sound.h"
#include "platform/gui/ListBox.h"

using namespace xpbars;
using namespace bartest;

namespace {

// Fixture for a combo docked on a top bar, with four rows of different heights so that wrong row
// arithmetic shows up. Tests send the mouse to the bar window, pump the queue, and then ask the
// combo and its list for their state. DropDownButtonTest builds on it.
class DropDownListTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    Form->Show();
    // Swallows sounds for the length of the test; TearDown puts the default sink back before the
    // base class cleans up.
    platform::SetSoundSink([](std::string_view) {});
    Bar = Manager->Bars()->Add();
    Bar->SetCaption("Tools");
    Dock(Bar, dsTop, {0, 0});
    Combo = new TxpBarCombo(Manager);
    Combo->SetCaption("Size");
    for (const char* s : {"Small", "Medium", "Large", "Huge"}) Combo->Items().Add(s);
    // Rows of 12, 16, 20 and 24 pixels.
    Combo->OnMeasureItem = [](TxpBarCustomCombo*, int index, int& height) { height = 12 + 4 * index; };
    Bar->ItemLinks()->Add()->SetItem(Combo);
    gui::test::PumpPending();
  }
  void TearDown() override {
    platform::SetSoundSink(nullptr);
    BarsTest::TearDown();
  }
  // Looks the control up on each call instead of keeping a pointer, so a test that closed the list
  // asks for the link's present control. The cast gives null when the link has none, which is why
  // some tests assert it first.
  TCustomdxBarComboControl* Control() const {
    return dynamic_cast<TCustomdxBarComboControl*>(Combo->GetLinks(0)->Control());
  }
  gui::HWND BarWindow() const { return Bar->GetControl()->Handle(); }
  // The result is in the bar window's client coordinates, so it goes with BarWindow() in the mouse
  // helpers.
  gui::TPoint DropButtonCenter() const {
    const gui::TRect b = Control()->DropDownButtonRect();
    return {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  }
  // The allocation test comes first, so Handle() is not called on a list that has no window yet.
  bool ListShown() const {
    TdxBarDropDownListBox* list = Combo->ListBox();
    return list->HandleAllocated() && gui::IsWindowVisible(list->Handle());
  }
  TxpBar* Bar = nullptr;
  TxpBarCombo* Combo = nullptr;
};

TEST_F(DropDownListTest, PressingTheDropButtonAndReleasingOverARowSelectsItAndClosesTheMenus) {
  // Only the press is sent here. The button stays down, so the list can take the capture and treat
  // the later release as the choice of a row.
  gui::test::MousePress(BarWindow(), DropButtonCenter());
  gui::test::PumpPending();
  ASSERT_TRUE(Control()->DroppedDown());
  ASSERT_TRUE(ListShown());
  TdxBarDropDownListBox* list = Combo->ListBox();
  EXPECT_EQ(gui::GetCapture(), list->Handle()) << "the press hands the mouse to the list";
  EXPECT_TRUE(list->WaitForCapture);
  EXPECT_EQ(list->ItemIndex(), -1) << "no text, no row";

  // The third row (Large) starts at 12 + 16 inside the list's client area.
  const gui::TPoint large{10, 12 + 16 + 5};
  // Rows 0 and 1 take 12 and 16 pixels, so Large covers y 28 to 47 and the point at y 33 lies
  // inside it. Moving there ends the wait for the pointer and selects the row before any release.
  gui::test::MouseMove(list->Handle(), large);
  gui::test::PumpPending();
  EXPECT_FALSE(list->WaitForCapture);
  EXPECT_EQ(list->ItemIndex(), 2);
  gui::test::MouseRelease(list->Handle(), large);
  gui::test::PumpPending();

  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->Text(), "Large");
  EXPECT_FALSE(ListShown());
  EXPECT_NE(gui::GetCapture(), list->Handle());
  // The control is looked up anew after the close, so it is checked for null before the next line
  // uses it.
  ASSERT_NE(Control(), nullptr);
  EXPECT_FALSE(Control()->DroppedDown());
}

TEST_F(DropDownListTest, AReleaseBeforeThePointerEntersTheListKeepsItOpenAndAPressOnTheButtonClosesIt) {
  std::vector<std::string> events;
  Combo->OnDropDown = [&](::TObject*) { events.push_back("drop"); };
  Combo->OnCloseUp = [&](::TObject*) { events.push_back("close"); };
  gui::test::MousePress(BarWindow(), DropButtonCenter());
  // The release goes to the bar while the list still waits for the pointer. It ends the wait and
  // the capture but chooses nothing, so the combo's index stays at -1.
  gui::test::MouseRelease(BarWindow(), DropButtonCenter());
  gui::test::PumpPending();
  EXPECT_TRUE(ListShown());
  EXPECT_NE(gui::GetCapture(), Combo->ListBox()->Handle()) << "waiting ended, capture released";
  EXPECT_EQ(Combo->ItemIndex(), -1);

  gui::test::MouseClick(BarWindow(), DropButtonCenter());
  gui::test::PumpPending();
  EXPECT_FALSE(ListShown());
  // Exactly one pair of events: the press that closes the list must not drop it again.
  EXPECT_EQ(events, (std::vector<std::string>{"drop", "close"}));
}

TEST_F(DropDownListTest, RowsTakeTheMeasuredHeightsAndTheFrameIsTwoLinesAroundAnInsetClientArea) {
  Combo->SetItemIndex(1);
  gui::test::MouseClick(BarWindow(), DropButtonCenter());
  gui::test::PumpPending();
  ASSERT_TRUE(ListShown());
  TdxBarDropDownListBox* list = Combo->ListBox();
  EXPECT_EQ(list->ItemIndex(), 1) << "the shown entry's row";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list->ItemRect(i).Height(), 12 + 4 * i) << i;
  // Row 2 starts below rows 0 and 1: 12 + 16 = 28.
  EXPECT_EQ(list->ItemRect(2).Top, 28);
  // The frame adds two pixels at the top and two at the bottom, so the height is 4 + 72 = 76 and
  // all four rows fit without scrolling.
  EXPECT_EQ(list->Height(), 4 + 12 + 16 + 20 + 24);
  gui::TRect window, client;
  gui::GetWindowRect(list->Handle(), window);
  gui::GetClientRect(list->Handle(), client);
  EXPECT_EQ(client.Width(), window.Width() - 4);
  EXPECT_EQ(client.Height(), window.Height() - 4);

  auto image = gui::test::GetWindowImage(list->Handle());
  ASSERT_TRUE(image);
  const gui::TColor shadow = static_cast<gui::TColor>(gui::GetSysColor(::COLOR_BTNSHADOW));
  const gui::TColor face = static_cast<gui::TColor>(gui::GetSysColor(::COLOR_WINDOW));
  const int w = window.Width(), h = window.Height();
  // Samples the middle of each side. The outermost pixel has the shadow colour, and the pixel next
  // to it, tested below, has the window colour.
  for (gui::TPoint p : {gui::TPoint{0, h / 2}, gui::TPoint{w - 1, h / 2}, gui::TPoint{w / 2, 0}, gui::TPoint{w / 2, h - 1}})
    EXPECT_EQ(gui::test::PixelAt(*image, p.X, p.Y), shadow) << p.X << "," << p.Y;
  for (gui::TPoint p : {gui::TPoint{1, h / 2}, gui::TPoint{w - 2, h / 2}, gui::TPoint{w / 2, 1}, gui::TPoint{w / 2, h - 2}})
    EXPECT_EQ(gui::test::PixelAt(*image, p.X, p.Y), face) << p.X << "," << p.Y;
}

TEST_F(DropDownListTest, KeysGoToTheOpenListAndAKeyWithNothingSelectedStartsAtTheTopRow) {
  // Without the measuring handler the rows fall back to the fixed item height. With two of the
  // four rows shown, the list can be scrolled to top index 2.
  Combo->OnMeasureItem = nullptr;
  Combo->SetItemHeight(10);
  Combo->SetDropDownCount(2);
  gui::test::MouseClick(BarWindow(), DropButtonCenter());
  gui::test::PumpPending();
  TdxBarDropDownListBox* list = Combo->ListBox();
  ASSERT_TRUE(ListShown());
  list->SetTopIndex(2);
  ASSERT_EQ(list->ItemIndex(), -1);
  ASSERT_TRUE(dynamic_cast<TdxBarComboControl*>(Control())->Focused());
  gui::SendMessage(list->Handle(), gui::WM_KEYDOWN, gui::VK_DOWN, 0);
  EXPECT_EQ(list->ItemIndex(), 3) << "the top visible row first, then the key moves";

  // Through the combo's edit: Up goes to the list, the field follows, Return commits it.
  gui::HWND edit = dynamic_cast<TdxBarComboControl*>(Control())->EditWindow()->Handle();
  // The selection stood on row 3, so Up gives row 2. The control's local index follows at once;
  // the combo's own index is checked only after Return has committed it.
  gui::SendMessage(edit, gui::WM_KEYDOWN, gui::VK_UP, 0);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(dynamic_cast<TdxBarComboControl*>(Control())->LocalItemIndex(), 2);
  gui::SendMessage(edit, gui::WM_KEYDOWN, gui::VK_RETURN, 0);
  gui::test::PumpPending();
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_FALSE(ListShown());
}

// ---- Drop-down buttons ----

class DropDownButtonTest : public DropDownListTest {
 protected:
  // Runs the combo set-up first, so the button becomes the second item on the same bar. Entry
  // clicks and button clicks go into one list, which lets a test check their order as well.
  void SetUp() override {
    DropDownListTest::SetUp();
    Menu = new TdxBarPopupMenu(Form);
    for (const char* caption : {"Alpha", "Beta"}) {
      auto* entry = new TxpBarButton(Manager);
      entry->SetCaption(caption);
      entry->OnClick = [this, caption](::TObject*) { Clicked.push_back(caption); };
      Menu->ItemLinks()->Add()->SetItem(entry);
    }
    Button = new TxpBarButton(Manager);
    Button->SetCaption("Open");
    Button->SetButtonStyle(bsDropDown);
    Button->SetDropDownMenu(Menu);
    Button->OnClick = [this](::TObject*) { Clicked.push_back("Open"); };
    Bar->ItemLinks()->Add()->SetItem(Button);
    gui::test::PumpPending();
  }
  TdxBarButtonControl* ButtonControl() const { return dynamic_cast<TdxBarButtonControl*>(Button->GetLinks(0)->Control()); }
  TdxBarPopupMenu* Menu = nullptr;
  TxpBarButton* Button = nullptr;
  std::vector<std::string> Clicked;
};

TEST_F(DropDownButtonTest, ThePressOnTheArrowPartOpensTheMenuWhoseEntryRunsAndClosesIt) {
  const gui::TRect r = Button->GetLinks(0)->ItemRect;
  // The face point is 3 pixels in from the left edge and the arrow point 2 pixels in from the
  // right, so the two fall on different parts of the same button.
  const gui::TPoint face{r.Left + 3, (r.Top + r.Bottom) / 2}, arrow{r.Right - 2, (r.Top + r.Bottom) / 2};
  gui::test::MouseClick(BarWindow(), face);
  gui::test::PumpPending();
  EXPECT_EQ(Clicked, (std::vector<std::string>{"Open"}));
  EXPECT_EQ(Menu->GetSubMenuControl(), nullptr);

  gui::test::MousePress(BarWindow(), arrow);
  gui::test::MouseRelease(BarWindow(), arrow);
  gui::test::PumpPending();
  TdxBarSubMenuControl* window = Menu->GetSubMenuControl();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ButtonControl()->DroppedDown());
  EXPECT_EQ(window->DropDownButton, ButtonControl());
  EXPECT_FALSE(Menu->DontUseMessageLoop) << "the menu runs in the bar's loop only for this opening";
  gui::TRect menuRect;
  gui::GetWindowRect(window->Handle(), menuRect);
  // The button's lower left corner is converted to screen coordinates, because GetWindowRect
  // reports the menu in those. Only the left edges are compared.
  const gui::TPoint below = Bar->GetControl()->ClientToScreen({r.Left, r.Bottom});
  EXPECT_EQ(menuRect.Left, below.X);
  EXPECT_EQ(Clicked.size(), 1u) << "the arrow part does not click";

  const gui::TRect beta = Menu->ItemLinks()->GetItem(1)->ItemRect;
  gui::test::MouseClick(window->Handle(), {(beta.Left + beta.Right) / 2, (beta.Top + beta.Bottom) / 2});
  gui::test::PumpPending();
  EXPECT_EQ(Clicked, (std::vector<std::string>{"Open", "Beta"}));
  EXPECT_EQ(Menu->GetSubMenuControl(), nullptr);
  ASSERT_NE(ButtonControl(), nullptr);
  EXPECT_FALSE(ButtonControl()->DroppedDown());
}

TEST_F(DropDownButtonTest, AKeyOpensWithTheFirstEntrySelectedAndNothingDropsWithoutMenuOrWhenDisabled) {
  // The key goes straight to the control, without mouse or queue, so the menu window can be
  // checked on the next line.
  ButtonControl()->HandleKey(gui::VK_DOWN);
  TdxBarSubMenuControl* window = Menu->GetSubMenuControl();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->SelectedControl(), nullptr);
  EXPECT_EQ(window->SelectedControl()->ItemLink(), Menu->ItemLinks()->GetItem(0));
  ButtonControl()->Deactivate(true);
  EXPECT_EQ(Menu->GetSubMenuControl(), nullptr) << "deactivating closes the open menu";
  EXPECT_FALSE(ButtonControl()->DroppedDown());

  Button->SetDropDownEnabled(false);
  ButtonControl()->DropDown(false);
  EXPECT_EQ(Menu->GetSubMenuControl(), nullptr);
  Button->SetDropDownEnabled(true);
  // The menu is deleted while the button still refers to it. The button must drop that reference,
  // or the DropDown call below would reach a freed object.
  delete Menu;
  EXPECT_EQ(Button->DropDownMenu(), nullptr) << "a destroyed menu is forgotten";
  ButtonControl()->DropDown(false);
  EXPECT_FALSE(ButtonControl()->DroppedDown());
}

// ---- The layer's owner-drawn list box ----

class TRowsListBox : public gui::TCustomListBox {
 public:
  using gui::TCustomListBox::TCustomListBox;
  // One height for each row, read with at(), which throws if a row has no entry. The test
  // therefore fills it before the list's window is created.
  std::vector<int> Heights;

 protected:
  void MeasureItem(int index, int& height) override { height = Heights.at(index); }
};

TEST_F(DropDownListTest, TheLayerListFindsVariableRowsAndScrollsTheSelectionIntoView) {
  TRowsListBox list(nullptr);
  list.SetParent(Form);
  list.SetBounds(0, 0, 80, 40);
  for (const char* s : {"a", "b", "c", "d", "e"}) list.Items().Add(s);
  list.Heights = {10, 30, 5, 20, 15};
  list.HandleNeeded();
  // The rows start at 0, 10, 40, 45 and 65. Row 0 covers y 0 to 9 and row 1 covers 10 to 39, so
  // these calls test both sides of a boundary.
  EXPECT_EQ(list.ItemAtPos({5, 9}), 0);
  EXPECT_EQ(list.ItemAtPos({5, 10}), 1);
  EXPECT_EQ(list.ItemAtPos({5, 39}), 1);
  EXPECT_EQ(list.ItemAtPos({-1, 5}), -1);
  // Row 3 ends at 65, below the 40 pixel window. Starting at row 1 would need 30 + 5 + 20 = 55
  // pixels, while starting at row 2 needs 25, so the top index becomes 2.
  list.SetItemIndex(3);
  EXPECT_EQ(list.TopIndex(), 2) << "rows 2 and 3 fit in 40 pixels";
  // Row 2 is now at the top with 5 pixels, so row 3 runs from 5 to 25.
  EXPECT_EQ(list.ItemRect(3), ::Rect(0, 5, 80, 25));
  list.SetItemIndex(0);
  EXPECT_EQ(list.TopIndex(), 0);
  // Index 9 is past the five rows and clears the selection instead of being clamped to the last
  // one.
  list.SetItemIndex(9);
  EXPECT_EQ(list.ItemIndex(), -1);
  list.Items().Clear();
  EXPECT_EQ(list.ItemAtPos({5, 5}), -1);
}

}  // namespace
