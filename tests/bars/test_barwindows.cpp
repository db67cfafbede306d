// The bar windows with their item controls: sizes and wrapping of toolbars, the floating frame,
// selection by key and mouse, menu mode with drop-down menus (placement, scrolling, the sub-menu
// delay, Escape and Left/Right), clicks with their sounds, and the in-place edit.
#include <algorithm>
#include <string>
#include <vector>

#include "BarTestSupport.h"
#include "bars/manager/XPBarCursors.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBarWindowItems.h"
#include "bars/manager/XPItemControls.h"
#include "bars/manager/XPMouseLeave.h"
#include "platform/Sound.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/OwnFrame.h"
#include "platform/gui/Sizing.h"
#include "xp/edits/XPEdits.h"

using namespace xpbars;
using namespace bartest;

namespace {

// A form with a manager and real bar windows; sounds go to a recorder.
class BarWindowTest : public BarsTest {
 protected:
  void SetUp() override {
    // The base creates the form and the manager, so it runs first. The form is shown because a
    // child window counts as visible only when its parents are.
    BarsTest::SetUp();
    Form->Show();
    platform::SetSoundSink([this](std::string_view alias) { Sounds.emplace_back(alias); });
  }
  void TearDown() override {
    // The recorder holds `this`, so it is removed before the fixture is taken apart; a sound
    // during clean-up would otherwise reach a dying object.
    platform::SetSoundSink(nullptr);
    BarsTest::TearDown();
  }
  TxpBar* AddBar(TxpBarDockingStyle side) {
    TxpBar* bar = Manager->Bars()->Add();
    bar->SetCaption("Tools");
    if (side == dsNone) {
      // A floating bar gets its place and client width before it is shown, so its window starts
      // from known numbers. The docked sides need neither.
      bar->SetFloatLeft(150);
      bar->SetFloatTop(150);
      bar->SetFloatClientWidth(400);
    }
    Dock(bar, side, {0, 0});
    return bar;
  }
  TxpBarButton* AddButton(TdxBarItemLinks* links, const std::string& caption, bool beginGroup = false) {
    auto* b = new TxpBarButton(Manager);
    b->SetCaption(caption);
    TdxBarItemLink* link = links->Add();
    link->SetItem(b);
    link->SetBeginGroup(beginGroup);
    return b;
  }
  TxpBarSubItem* AddSubItem(TdxBarItemLinks* links, const std::string& caption) {
    auto* s = new TxpBarSubItem(Manager);
    s->SetCaption(caption);
    links->Add()->SetItem(s);
    return s;
  }
  static TdxBarItemControl* ControlOf(TxpBarItem* item, int link = 0) { return item->GetLinks(link)->Control(); }
  // The point is in client coordinates of the window showing the item's first link. It is of use
  // only after a layout that gave the link a place, since a link that did not fit has an empty
  // rectangle.
  static gui::TPoint CenterOf(TxpBarItem* item) {
    const gui::TRect r = item->GetLinks(0)->ItemRect;
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  // Delivers a mouse message straight to the window procedure with client coordinates. It skips
  // the message queue, so a test can repeat a point or send a press without a move before it.
  void Send(TCustomdxBarControl* bar, gui::UINT msg, gui::WPARAM w, gui::TPoint p) {
    gui::SendMessage(bar->Handle(), msg, w, gui::MAKELPARAM(p.X, p.Y));
  }
  // Only the key-down message is sent. Without a message loop to translate it no character message
  // follows, so the window has to act on the key itself.
  void Key(TCustomdxBarControl* bar, gui::WORD key) { gui::SendMessage(bar->Handle(), gui::WM_KEYDOWN, key, 0); }
  // Input through the native window, dispatched at once.
  void ClickItem(TCustomdxBarControl* bar, TxpBarItem* item) {
    gui::test::MouseClick(bar->Handle(), CenterOf(item));
    gui::test::PumpPending();
  }
  void Hover(TCustomdxBarControl* bar, gui::TPoint p) {
    gui::test::MouseMove(bar->Handle(), p);
    gui::test::PumpPending();
  }
  // Sound names in the order they were played, so that tests can check a missing or extra sound as
  // well as the order.
  std::vector<std::string> Sounds;
};

// ---- Toolbar sizes ----

TEST_F(BarWindowTest, AnEditItemIsItsCaptionPartWiderWhereTheCaptionShows) {
  TxpBar* bar = AddBar(dsTop);
  auto* edit = new TxpBarEdit(Manager);
  edit->SetWidth(300);
  edit->SetCaption("Find");
  bar->ItemLinks()->Add()->SetItem(edit);
  auto* control = dynamic_cast<TdxBarEditControl*>(ControlOf(edit));
  ASSERT_NE(control, nullptr);
  // The caption's width is measured with the bar's own canvas, because the expected sum depends on
  // its font. A caption of 25 pixels gives 25 + 11 + 300 = 336, and a minimum of 25 + 11 + 20 =
  // 56, where 20 is the smallest user width of a link.
  const int caption = bar->GetControl()->Canvas().TextWidth("Find");
  EXPECT_EQ(control->GetWidth(), 300);
  edit->SetShowCaption(true);
  EXPECT_EQ(control->GetWidth(), caption + 11 + 300);
  EXPECT_EQ(control->GetMinWidth(), caption + 11 + 20);
}

TEST_F(BarWindowTest, AnEmptyFloatingBarIsOneButtonInsideItsFrame) {
  TxpBar* bar = AddBar(dsNone);
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(window, nullptr);
  gui::TRect r;
  gui::GetWindowRect(window->Handle(), r);
  // Without links the client area is one button, so the window can still be seen and grabbed. The
  // frame adds 6 each way and the small caption adds to the height.
  EXPECT_EQ(r.Width(), Manager->ButtonWidth() + 6);
  EXPECT_EQ(r.Height(), Manager->ButtonHeight() + 6 + gui::GetSystemMetrics(gui::SM_CYSMCAPTION));
  // Cleared first, so the minimum of 10 by 10 must come from the window's answer to the message.
  gui::TMinMaxInfo info{};
  gui::SendMessage(window->Handle(), gui::WM_GETMINMAXINFO, 0, reinterpret_cast<gui::LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.X, 10);
  EXPECT_EQ(info.ptMinTrackSize.Y, 10);
}

TEST_F(BarWindowTest, ARotatedBarTurnsItsCaptionsAndLaysItsItemsDown) {
  TxpBar* bar = AddBar(dsLeft);
  TxpBarButton* a = AddButton(bar->ItemLinks(), "Alpha");
  TxpBarButton* b = AddButton(bar->ItemLinks(), "Beta");
  a->SetPaintStyle(psCaption);
  TCustomdxBarControl* window = bar->GetControl();
  ASSERT_TRUE(bar->RotateWhenVertical());
  EXPECT_EQ(window->DrawMode(), TdxBarDrawMode::dmRotated);
  gui::TLogFont lf;
  gui::GetObject(window->Canvas().Font().Handle(), lf);
  // Font angles are in tenths of a degree and counted anticlockwise, so -900 is a quarter turn
  // clockwise and the text reads downwards.
  EXPECT_EQ(lf.lfEscapement, -900);
  EXPECT_EQ(lf.lfOrientation, -900);
  const gui::TRect ra = a->GetLinks(0)->ItemRect, rb = b->GetLinks(0)->ItemRect;
  // On a vertical bar the items follow each other downwards and swap their sides: what the control
  // reports as its width becomes the height of its rectangle.
  EXPECT_EQ(rb.Top, ra.Bottom) << "one below the other";
  EXPECT_EQ(ra.Height(), ControlOf(a)->GetWidth()) << "the caption runs along the bar";
}

TEST_F(BarWindowTest, AGroupThatDoesNotFitMovesToTheNextRowWhole) {
  TxpBar* bar = AddBar(dsNone);
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  TxpBarButton* a = AddButton(bar->ItemLinks(), "Aa");
  TxpBarButton* b = AddButton(bar->ItemLinks(), "Bb");
  TxpBarButton* c = AddButton(bar->ItemLinks(), "Cc", true);
  TxpBarButton* d = AddButton(bar->ItemLinks(), "Dd");
  // With w = 23 the offered width is 74. A and B take 46, and the separator and C would just fill
  // it, but D would need 97. The group therefore moves as a whole, where plain wrapping would have
  // left C in the first row.
  const int w = ControlOf(a)->GetWidth();
  // Room for three buttons and a separator: the group C D does not fit whole.
  const gui::TSize size = window->GetSizeForWidth(dsNone, 3 * w + 5);
  // GetSizeForWidth gives a client size, so the frame and the caption are added before it is used
  // as the window's size.
  window->SetBounds(window->Left(), window->Top(), size.cx + 6, size.cy + 6 + gui::GetSystemMetrics(gui::SM_CYSMCAPTION));
  window->LayoutItems();
  const gui::TRect ra = a->GetLinks(0)->ItemRect, rb = b->GetLinks(0)->ItemRect;
  const gui::TRect rc = c->GetLinks(0)->ItemRect, rd = d->GetLinks(0)->ItemRect;
  EXPECT_EQ(ra.Top, rb.Top);
  EXPECT_EQ(rc.Left, 0) << "the group starts the next row";
  EXPECT_EQ(rc.Top, rd.Top);
  EXPECT_EQ(rc.Top - ra.Bottom, 5) << "the separator lies between the rows";
  // Two rows of buttons and the separator of 5 between them make up the height.
  EXPECT_EQ(size.cy, 2 * ControlOf(a)->GetHeight() + 5);
}

TEST_F(BarWindowTest, ASingleRowBarShowsOnlyTheLinksThatFit) {
  TxpBar* bar = AddBar(dsTop);
  std::vector<TxpBarButton*> buttons;
  for (const char* caption : {"One", "Two", "Three", "Four"}) buttons.push_back(AddButton(bar->ItemLinks(), caption));
  TCustomdxBarControl* window = bar->GetControl();
  const int w = ControlOf(buttons[0])->GetWidth();
  // The width holds the docked frame of 4, the grip, the first button and 3 spare pixels. The
  // second button does not fit, and a single-row bar does not wrap it.
  window->SetBounds(window->Left(), window->Top(), w + 4 + Manager->FingersSize() + 3, window->Height());
  window->LayoutItems();
  EXPECT_FALSE(buttons[0]->GetLinks(0)->ItemRect.IsEmpty());
  EXPECT_TRUE(buttons[3]->GetLinks(0)->ItemRect.IsEmpty()) << "not drawn";
  EXPECT_FALSE(ControlOf(buttons[3])->CanSelect()) << "not reachable";
  // The last client column lies in the spare strip behind the only button, where the hidden links
  // must not answer.
  const gui::TPoint past{window->ClientRect().Right - 1, 5};
  EXPECT_EQ(window->ItemAtPos(past), nullptr);
}

TEST_F(BarWindowTest, AFloatingBarSnapsToItsRowsWhenSizedByAnEdgeAndNotByACorner) {
  TxpBar* bar = AddBar(dsNone);
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  std::vector<TxpBarButton*> buttons;
  for (const char* caption : {"Alpha", "Beta", "Gamma", "Delta"}) buttons.push_back(AddButton(bar->ItemLinks(), caption));
  gui::TRect before;
  gui::GetWindowRect(window->Handle(), before);
  const int two = ControlOf(buttons[0])->GetWidth() + ControlOf(buttons[1])->GetWidth();
  // The offered rectangle is 3 pixels wider than two buttons and the frame. The sizing message
  // passes it by pointer and the window rewrites it in place, so the snapped size is read from `r`
  // after the call.
  gui::TRect r = before;
  r.Right = r.Left + two + 6 + 3;  // a little more than two buttons
  gui::SendMessage(window->Handle(), gui::WM_SIZING, gui::WMSZ_RIGHT, reinterpret_cast<gui::LPARAM>(&r));
  const gui::TSize rows = window->GetSizeForWidth(dsNone, two + 3);
  EXPECT_EQ(r.Width(), rows.cx + 6) << "the widest row";
  EXPECT_LT(rows.cx, two + 3);
  // With a corner both directions change at once and no row count can be derived from one of them.
  // The window answers by putting its present rectangle back.
  gui::TRect corner = ::Rect(before.Left, before.Top, before.Right + 40, before.Bottom + 40);
  gui::SendMessage(window->Handle(), gui::WM_SIZING, gui::WMSZ_BOTTOMRIGHT, reinterpret_cast<gui::LPARAM>(&corner));
  EXPECT_EQ(corner, before);
}

TEST_F(BarWindowTest, AFloatingBarDraggedOffTheRightComesBackToTheWorkAreaEdge) {
  gui::test::TMonitorOverride monitors({{::Rect(0, 0, 1000, 800), ::Rect(0, 0, 1000, 760), true}});
  TxpBar* bar = AddBar(dsNone);
  TCustomdxBarControl* window = bar->GetControl();
  // Position 1200 lies beyond the only monitor, yet SetBounds leaves the window with its right
  // edge at 1000. The second move shows that the work area's 760 counts for the bottom, not the
  // monitor's 800.
  window->SetBounds(1200, 100, window->Width(), window->Height());
  gui::TRect r;
  gui::GetWindowRect(window->Handle(), r);
  EXPECT_EQ(r.Right, 1000);
  window->SetBounds(100, 900, window->Width(), window->Height());
  gui::GetWindowRect(window->Handle(), r);
  EXPECT_EQ(r.Bottom, 760);
}

TEST_F(BarWindowTest, AFloatingBarMaximisesToTheWorkAreaAndBack) {
  gui::test::TMonitorOverride monitors({{::Rect(0, 0, 1000, 800), ::Rect(0, 0, 1000, 760), true},
                                        {::Rect(1000, 0, 2000, 800), ::Rect(1000, 20, 2000, 800), false}});
  TxpBar* bar = AddBar(dsNone);
  AddButton(bar->ItemLinks(), "Aa");
  TCustomdxBarControl* window = bar->GetControl();
  // The window is moved to the second monitor, whose work area starts at 20 and differs from the
  // first, so a bar maximised on the wrong monitor would be noticed.
  window->SetBounds(1100, 100, window->Width(), window->Height());
  gui::TRect before, r;
  gui::GetWindowRect(window->Handle(), before);
  EXPECT_FALSE(window->IsMaximized());
  window->Maximize();
  gui::GetWindowRect(window->Handle(), r);
  EXPECT_EQ(r, ::Rect(1000, 20, 2000, 800)) << "the work area of the monitor holding its corner";
  EXPECT_TRUE(window->IsMaximized());
  EXPECT_EQ(bar->SavedWindowRect(), before);
  // The same call works as a toggle. Maximising stored the old rectangle in the bar, and the
  // second call goes back to it.
  window->Maximize();
  gui::GetWindowRect(window->Handle(), r);
  EXPECT_EQ(r, before);
  EXPECT_FALSE(window->IsMaximized());
  TxpBar* docked = AddBar(dsTop);
  const gui::TRect dockedBounds = docked->GetControl()->BoundsRect();
  docked->GetControl()->Maximize();
  EXPECT_EQ(docked->GetControl()->BoundsRect(), dockedBounds) << "docked windows do not maximise";
}

TEST_F(BarWindowTest, LargeIconsRefreshTheFramesOfDockedAndFloatingBars) {
  TxpBar* top = AddBar(dsTop);
  TxpBarButton* a = AddButton(top->ItemLinks(), "Aa");
  TxpBar* floating = AddBar(dsNone);
  TxpBarButton* f = AddButton(floating->ItemLinks(), "Ff");
  const int dockedHeight = top->GetControl()->Height();
  const int floatingHeight = floating->GetControl()->Height();
  // The switch is made with the windows already on screen, so the frames have to grow and not just
  // the buttons. Button height goes from 22 to 38, a growth of 16, which the test writes as half
  // of the new glyph size.
  Manager->SetLargeIcons(true);
  gui::test::PumpPending();
  EXPECT_EQ(top->GetControl()->Height(), dockedHeight + Manager->GlyphSize() / 2);
  EXPECT_EQ(floating->GetControl()->Height(), floatingHeight + Manager->GlyphSize() / 2);
  EXPECT_TRUE(floating->GetControl()->HandleAllocated());
  EXPECT_TRUE(gui::IsWindowVisible(floating->GetControl()->Handle()));
  EXPECT_EQ(ControlOf(a)->GetHeight(), Manager->ButtonHeight());
  EXPECT_EQ(ControlOf(f)->GetHeight(), Manager->ButtonHeight());
}

TEST_F(BarWindowTest, AWindowMovedToAnotherDockTakesItsBarAlong) {
  TxpBar* bar = AddBar(dsTop);
  AddButton(bar->ItemLinks(), "Aa");
  TCustomdxBarControl* window = bar->GetControl();
  TdxDockControl* bottom = DockOf(dsBottom);
  // These calls act on the window, not on the bar, and the bar has to follow. The new style and
  // dock are set before the window is inserted, and the insert position is in screen coordinates.
  // The bar must keep the same window object.
  window->SetDockingStyle(dsBottom);
  window->SetDockControl(bottom);
  bottom->InsertBarControl(window, bottom->ClientToScreen({10, 2}), true);
  window->SetBounds(12, 0, window->Width(), window->Height());
  EXPECT_EQ(bar->GetDockingStyle(), dsBottom);
  EXPECT_EQ(bar->GetDockedDockingStyle(), dsBottom);
  EXPECT_EQ(bar->GetControl(), window);
}

TEST_F(BarWindowTest, TheCloseButtonHidesTheBarOnlyWhenReleasedOnIt) {
  TxpBar* bar = AddBar(dsNone);
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  int closes = 0;
  // Adds one only when the event names this bar, so a close reported for another bar would leave
  // the count too low.
  Manager->OnBarClose = [&](TxpBarManager*, TxpBar* b) { closes += b == bar; };
  const gui::TRect square = window->CloseButtonRect();
  ASSERT_FALSE(square.IsEmpty());
  gui::TRect wr;
  gui::GetWindowRect(window->Handle(), wr);
  // The square's centre in client coordinates (above the client area) and on the screen.
  const gui::TPoint offset = window->ClientOffset();
  const gui::TPoint on{(square.Left + square.Right) / 2 - offset.X, (square.Top + square.Bottom) / 2 - offset.Y};
  const gui::TPoint screenOn{wr.Left + (square.Left + square.Right) / 2, wr.Top + (square.Top + square.Bottom) / 2};
  // The hit test leaves its result in the window, and the press that follows is read with it. That
  // is why the loop repeats the hit test before each press.
  gui::SendMessage(window->Handle(), gui::WM_NCHITTEST, 0, gui::MAKELPARAM(screenOn.X, screenOn.Y));
  EXPECT_EQ(window->HitTestResult(), gui::HTCLOSE);
  // The release outside comes first, because the one inside hides the bar and there would be no
  // button left for another round.
  for (bool inside : {false, true}) {
    // The release waits in the queue for the button's loop; the press comes by message.
    const gui::TPoint release = inside ? on : gui::TPoint{2, window->ClientRect().Bottom - 2};
    // Posted before the press is sent: the press does not return until its loop has seen a
    // release, so posting afterwards would leave the test waiting.
    gui::PostMessage(window->Handle(), gui::WM_LBUTTONUP, 0, gui::MAKELPARAM(release.X, release.Y));
    gui::SendMessage(window->Handle(), gui::WM_NCHITTEST, 0, gui::MAKELPARAM(screenOn.X, screenOn.Y));
    Send(window, gui::WM_LBUTTONDOWN, gui::MK_LBUTTON, on);
    EXPECT_EQ(bar->Visible(), !inside);
    EXPECT_EQ(closes, inside ? 1 : 0);
    EXPECT_EQ(window->CloseButtonState(), msNone);
  }
}

// ---- Selection ----

TEST_F(BarWindowTest, ASharedAccessKeyMovesTheSelectionAndAUniqueOneExecutes) {
  TxpBar* bar = AddBar(dsTop);
  TxpBarButton* save = AddButton(bar->ItemLinks(), "&Save");
  TxpBarButton* send = AddButton(bar->ItemLinks(), "&Send");
  TxpBarButton* print = AddButton(bar->ItemLinks(), "&Print");
  int clicks = 0;
  for (TxpBarButton* b : {save, send, print}) {
    b->SetPaintStyle(psCaption);  // toolbar buttons answer access keys where their caption shows
    b->OnClick = [&](::TObject*) { ++clicks; };
  }
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  // Menu mode is entered without a chosen item. The search for a letter goes on behind the current
  // item and wraps: S leads to Send and then back to Save, without a click. P has one match and
  // executes it.
  window->BarGetFocus(nullptr);
  ASSERT_EQ(ActiveBarControl(), window);
  Key(window, 'S');
  gui::test::PumpPending();
  EXPECT_EQ(window->SelectedControl(), ControlOf(send));
  Key(window, 'S');
  gui::test::PumpPending();
  EXPECT_EQ(window->SelectedControl(), ControlOf(save));
  EXPECT_EQ(clicks, 0) << "a shared letter only moves on";
  Key(window, 'P');
  gui::test::PumpPending();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ActiveBarControl(), nullptr) << "the toolbar button closed menu mode";
}

TEST_F(BarWindowTest, AWindowWithoutVisibleLinksIgnoresPressesAndPaintsTheBarBrush) {
  TxpBar* bar = AddBar(dsTop);
  TCustomdxBarControl* window = bar->GetControl();
  // With nothing to select, a press must not start menu mode.
  Send(window, gui::WM_LBUTTONDOWN, gui::MK_LBUTTON, {5, 5});
  EXPECT_EQ(ActiveBarControl(), nullptr);
  auto image = gui::test::GetWindowImage(window->Handle());
  gui::TLogBrush brush;
  gui::GetObject(Manager->FlatToolbarsBrush(), brush);
  const gui::TColor bar_ = static_cast<gui::TColor>(brush.lbColor);
  const gui::TRect c = window->ClientRect();
  // The image covers the whole window, so the client area starts behind the frame and the grip.
  // The two points lie one pixel inside opposite corners of it, which would show a part left
  // unpainted.
  const int dx = 2 + Manager->FingersSize(), dy = 2;  // the docked frame with its grip
  EXPECT_EQ(gui::test::PixelAt(*image, dx + 1, dy + 1), bar_);
  EXPECT_EQ(gui::test::PixelAt(*image, dx + c.Width() - 2, dy + c.Height() - 2), bar_);
}

TEST_F(BarWindowTest, HotTrackingIgnoresARepeatedPointAndDisabledItemsLookPlainUnderTheMouse) {
  TxpBar* bar = AddBar(dsTop);
  TxpBarButton* a = AddButton(bar->ItemLinks(), "Aa");
  TxpBarButton* b = AddButton(bar->ItemLinks(), "Bb");
  TCustomdxBarControl* window = bar->GetControl();
  Hover(window, CenterOf(a));
  EXPECT_EQ(window->SelectedControl(), ControlOf(a));
  // The selection is moved without the mouse. Windows can send a mouse move although the mouse has
  // not moved, and such a repeat must not pull the selection back to the item under the pointer.
  window->SetSelectedItem(ControlOf(b));
  Send(window, gui::WM_MOUSEMOVE, 0, CenterOf(a));  // the same screen point again, by message
  EXPECT_EQ(window->SelectedControl(), ControlOf(b));
  b->SetEnabled(false);
  // One pixel of movement makes the next points new ones for the window, so tracking goes on and
  // reaches the disabled button.
  Hover(window, {CenterOf(a).X + 1, CenterOf(a).Y});
  Hover(window, CenterOf(b));
  EXPECT_EQ(window->SelectedControl(), ControlOf(b));
  EXPECT_FALSE(ControlOf(b)->GetIsSelected()) << "disabled and chosen by the mouse";
  // The selection is cleared first, so that choosing the same item by key is a real change and not
  // a repeat of the mouse's choice.
  window->SelectByKey(nullptr);
  window->SelectByKey(ControlOf(b));
  EXPECT_TRUE(ControlOf(b)->GetIsSelected()) << "reached by the keyboard it shows";
}

TEST_F(BarWindowTest, DockedBarsHotTrackOnlyWhileTheirFormOrOneOfItsBarsIsActive) {
  TxpBar* bar = AddBar(dsTop);
  TxpBarButton* a = AddButton(bar->ItemLinks(), "Aa");
  TxpBarButton* b = AddButton(bar->ItemLinks(), "Bb");
  TCustomdxBarControl* window = bar->GetControl();
  gui::TForm other(nullptr);
  other.SetBounds(600, 100, 200, 100);
  other.Show();
  // The docked bar's form is visible but not active, so hovering must select nothing. Once the
  // form is active again the same bar tracks; the second hover uses another button and therefore a
  // new point.
  gui::SetActiveWindow(other.Handle());
  ASSERT_EQ(gui::GetActiveWindow(), other.Handle());
  Hover(window, CenterOf(a));
  EXPECT_EQ(window->SelectedControl(), nullptr) << "another form is active";
  TxpBar* floating = AddBar(dsNone);
  TxpBarButton* f = AddButton(floating->ItemLinks(), "Ff");
  Hover(floating->GetControl(), CenterOf(f));
  EXPECT_EQ(floating->GetControl()->SelectedControl(), ControlOf(f)) << "floating bars track always";
  gui::SetActiveWindow(Form->Handle());
  Hover(window, CenterOf(b));
  EXPECT_EQ(window->SelectedControl(), ControlOf(b));
}

TEST_F(BarWindowTest, AnActiveToolbarKeepsItsSelectionOffItemsAndAPressThereEndsMenuMode) {
  TxpBar* bar = AddBar(dsTop);
  TxpBarButton* a = AddButton(bar->ItemLinks(), "Aa");
  AddButton(bar->ItemLinks(), "Bb", true);
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  // Menu mode starts on the first button. The chosen point lies 2 pixels into the separator before
  // the second group, so it is inside the bar but on no item.
  window->BarGetFocus(ControlOf(a));
  const gui::TPoint empty{a->GetLinks(0)->ItemRect.Right + 2, 3};  // the group separator
  Hover(window, empty);
  EXPECT_TRUE(window->IsActive());
  EXPECT_EQ(window->SelectedControl(), ControlOf(a));
  // Moving over the gap keeps the selection for the keyboard, while pressing there counts as
  // leaving: the window gives up its active state and no bar is active any more.
  Send(window, gui::WM_LBUTTONDOWN, gui::MK_LBUTTON, empty);
  EXPECT_FALSE(window->IsActive());
  EXPECT_EQ(ActiveBarControl(), nullptr);
}

// ---- Menus ----

class BarMenuWindowTest : public BarWindowTest {
 protected:
  // Builds a main menu with the titles File and Edit, docked at the top. The commands New, Open
  // and Close are kept in that order for the tests; all items belong to the manager.
  void SetUp() override {
    BarWindowTest::SetUp();
    Bar = AddBar(dsTop);
    Bar->SetIsMainMenu(true);
    File = AddSubItem(Bar->ItemLinks(), "&File");
    Edit = AddSubItem(Bar->ItemLinks(), "&Edit");
    for (const char* caption : {"&New", "&Open", "&Close"}) Commands.push_back(AddButton(File->ItemLinks(), caption));
    AddButton(Edit->ItemLinks(), "&Undo");
    Window = dynamic_cast<TdxBarControl*>(Bar->GetControl());
  }
  // Gives the open menu window of a sub-item, or null when there is none, and so doubles as the
  // test for an open menu. A result must not be kept over a close, because the window object goes
  // then.
  TdxBarSubMenuControl* MenuOf(TCustomxpBarSubItem* item) {
    return dynamic_cast<TdxBarSubMenuControl*>(item->ItemLinks()->BarControl());
  }
  TxpBar* Bar = nullptr;
  TxpBarSubItem *File = nullptr, *Edit = nullptr;
  std::vector<TxpBarButton*> Commands;
  // The window at the time of SetUp. A test that docks the bar elsewhere has to fetch it again.
  TdxBarControl* Window = nullptr;
};

TEST_F(BarMenuWindowTest, ClickingATitleOpensItsMenuAndClickingAgainClosesIt) {
  // The form gets the focus first and its handle is remembered, so that the end of the test can
  // show that closing the menu gives the focus back.
  Form->SetFocus();
  const gui::HWND focused = gui::GetFocus();
  ClickItem(Window, File);
  TdxBarSubMenuControl* menu = MenuOf(File);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(gui::IsWindowVisible(menu->Handle()));
  EXPECT_EQ(ActiveBarControl(), menu);
  // One sound for opening. The second click closes the menu instead of opening it anew.
  EXPECT_EQ(Sounds, std::vector<std::string>{"MenuPopup"});
  ClickItem(Window, File);
  EXPECT_EQ(MenuOf(File), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_EQ(gui::GetFocus(), focused);
}

TEST_F(BarMenuWindowTest, AMenuButtonClickPlaysTheCommandSoundAndClosesTheChain) {
  int clicks = 0;
  Commands[1]->OnClick = [&](::TObject*) { ++clicks; };
  ClickItem(Window, File);
  TdxBarSubMenuControl* menu = MenuOf(File);
  ASSERT_NE(menu, nullptr);
  Hover(menu, CenterOf(Commands[1]));
  ClickItem(menu, Commands[1]);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(MenuOf(File), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_EQ(Sounds, (std::vector<std::string>{"MenuPopup", "MenuCommand"}));
  // The same kind of button on a toolbar runs without a sound, so the recorder still holds the two
  // entries from the menu.
  TxpBar* tools = AddBar(dsTop);
  TxpBarButton* button = AddButton(tools->ItemLinks(), "Go");
  ClickItem(tools->GetControl(), button);
  EXPECT_EQ(Sounds.size(), 2u) << "no sound for a toolbar button";
}

TEST_F(BarMenuWindowTest, APressOutsideTheChainClosesItAndStillReachesItsTarget) {
  ClickItem(Window, File);
  ASSERT_NE(MenuOf(File), nullptr);
  bool reached = false;
  // The panel is a real child window outside the menu chain. The press must close the chain and
  // then go on to the panel, instead of being used up by the closing.
  auto* target = new gui::TPanel(Form);
  target->SetParent(Form);
  target->SetBounds(200, 200, 50, 50);
  target->OnMouseDown = [&](::TObject*, gui::TMouseButton, gui::TShiftState, int, int) { reached = true; };
  gui::test::MouseClick(target->Handle(), {10, 10});
  gui::test::PumpPending();
  EXPECT_EQ(MenuOf(File), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_TRUE(reached);
}

TEST_F(BarMenuWindowTest, SubItemsOpenOnlyAfterTheMouseRestsOnOne) {
  // The fake clock is set up before the menu opens, so that the menu's delay runs on it and the
  // test need not really wait.
  gui::test::TFakeClock clock;
  std::vector<TxpBarSubItem*> subs;
  for (const char* caption : {"One", "Two", "Three"}) {
    subs.push_back(AddSubItem(File->ItemLinks(), caption));
    AddButton(subs.back()->ItemLinks(), "Leaf");
  }
  ClickItem(Window, File);
  TdxBarSubMenuControl* menu = MenuOf(File);
  ASSERT_NE(menu, nullptr);
  // Each item gets 150 ms, 450 in all. A delay that was not restarted on every new item would have
  // run out in the third round and opened a sub-menu.
  for (TxpBarSubItem* sub : subs) {
    Hover(menu, CenterOf(sub));
    clock.Advance(150);
  }
  EXPECT_EQ(MenuOf(subs[0]), nullptr);
  EXPECT_EQ(MenuOf(subs[1]), nullptr);
  EXPECT_EQ(MenuOf(subs[2]), nullptr);
  // The third item has now been under the mouse for 450 ms, past the delay of 400.
  clock.Advance(300);
  EXPECT_NE(MenuOf(subs[2]), nullptr) << "400 ms after the mouse came to rest";
  EXPECT_EQ(MenuOf(subs[0]), nullptr);
}

TEST_F(BarMenuWindowTest, EscapeClosesOneLevelAndLeftAndRightMoveBetweenTitles) {
  TxpBarSubItem* more = AddSubItem(File->ItemLinks(), "&More");
  TxpBarSubItem* deeper = AddSubItem(more->ItemLinks(), "&Deeper");
  AddButton(deeper->ItemLinks(), "Leaf");
  Window->BarGetFocus(ControlOf(File));
  Key(Window, gui::VK_DOWN);
  TdxBarSubMenuControl* first = MenuOf(File);
  ASSERT_NE(first, nullptr);
  // Right acts on the selected item, so each level first selects the entry whose sub-menu is to
  // open. This gives a chain of three open menus.
  first->SelectByKey(ControlOf(more));
  Key(first, gui::VK_RIGHT);
  TdxBarSubMenuControl* second = MenuOf(more);
  ASSERT_NE(second, nullptr);
  second->SelectByKey(ControlOf(deeper));
  Key(second, gui::VK_RIGHT);
  TdxBarSubMenuControl* third = MenuOf(deeper);
  ASSERT_NE(third, nullptr);
  // Escape goes to the innermost menu and closes that one only; its parent becomes the active
  // window and takes the next key.
  Key(third, gui::VK_ESCAPE);
  EXPECT_EQ(MenuOf(deeper), nullptr);
  EXPECT_NE(MenuOf(more), nullptr);
  EXPECT_EQ(ActiveBarControl(), second);
  Key(second, gui::VK_ESCAPE);
  EXPECT_EQ(MenuOf(more), nullptr);
  first->SelectByKey(ControlOf(Commands[0]));
  // This closes the whole File menu, so `first` is dangling from here on and the test goes back to
  // asking MenuOf.
  Key(first, gui::VK_RIGHT);  // a button does not take Right: the next title opens
  EXPECT_EQ(MenuOf(File), nullptr);
  ASSERT_NE(MenuOf(Edit), nullptr);
  Key(MenuOf(Edit), gui::VK_LEFT);
  EXPECT_EQ(MenuOf(Edit), nullptr);
  EXPECT_NE(MenuOf(File), nullptr) << "Left opens the previous title's menu";
}

TEST_F(BarMenuWindowTest, LeftInAVerticalMenuBarClosesTheDropDown) {
  // The bar is docked at another side, so its window is fetched again instead of trusting the
  // pointer from SetUp.
  Bar->SetDockingStyle(dsLeft);
  Window = dynamic_cast<TdxBarControl*>(Bar->GetControl());
  Window->BarGetFocus(ControlOf(Edit));
  Key(Window, gui::VK_DOWN);
  ASSERT_NE(MenuOf(Edit), nullptr);
  // Titles of a vertical bar lie one above the other, so Left has no previous title to go to. It
  // closes the menu, and the File menu must stay closed.
  Key(MenuOf(Edit), gui::VK_LEFT);
  EXPECT_EQ(MenuOf(Edit), nullptr);
  EXPECT_EQ(MenuOf(File), nullptr);
}

TEST_F(BarMenuWindowTest, AMenuNearTheBottomOpensAboveOrIsCutAndScrolls) {
  gui::test::TFakeClock clock;
  Window->BarGetFocus(ControlOf(File));
  gui::TRect title = File->GetLinks(0)->ItemRect;
  // The screen point below the title, from which the room above and below is counted.
  const gui::TPoint bottomLeft = Window->ClientToScreen({title.Left, title.Bottom});
  // Opens the menu once with plenty of room to learn its natural height with three entries, and
  // closes it again.
  const int height = [&] {
    Key(Window, gui::VK_DOWN);
    gui::TRect r;
    gui::GetWindowRect(MenuOf(File)->Handle(), r);
    Window->HideAll();
    return r.Height();
  }();
  // More room above the button: the menu opens above it.
  {
    // The monitor ends 40 pixels below the title, too little for the menu. Its bottom edge then
    // lies on the title's top edge, and its height is uncut. The block ends this monitor before
    // the next one is set up.
    gui::test::TMonitorOverride monitors({{::Rect(0, 0, 1200, bottomLeft.Y + 40), ::Rect(0, 0, 1200, bottomLeft.Y + 40), true}});
    Window->BarGetFocus(ControlOf(File));
    Key(Window, gui::VK_DOWN);
    gui::TRect r;
    gui::GetWindowRect(MenuOf(File)->Handle(), r);
    EXPECT_EQ(r.Bottom, bottomLeft.Y - title.Height());
    EXPECT_EQ(r.Height(), height);
    Window->HideAll();
  }
  // Less room above: cut to the room below, with a down arrow that scrolls.
  for (int i = 0; i < 12; ++i) AddButton(File->ItemLinks(), "Entry " + std::to_string(i));
  // Fifteen entries, each a third of the measured height without the frame of 4. A height of 70
  // gives 15 * 66 / 3 = 330. The frame is left out, so the comparison below is on the strict side.
  const int full = 15 * (height - 4) / 3;
  // The room below is made 80 pixels larger than the room above, so the menu stays below and is
  // cut. With the title's bottom at 130 and a height of 22 that is 107 + 80 = 187 pixels.
  const int room = std::max(bottomLeft.Y - title.Height() - 1, 0) + 80;
  gui::test::TMonitorOverride monitors({{::Rect(0, 0, 1200, bottomLeft.Y + room), ::Rect(0, 0, 1200, bottomLeft.Y + room), true}});
  Window->BarGetFocus(ControlOf(File));
  Key(Window, gui::VK_DOWN);
  TdxBarSubMenuControl* menu = MenuOf(File);
  ASSERT_NE(menu, nullptr);
  gui::TRect r;
  gui::GetWindowRect(menu->Handle(), r);
  ASSERT_LT(r.Height(), full);
  EXPECT_EQ(r.Bottom, bottomLeft.Y + room);
  ASSERT_TRUE(menu->CanScrollDown());
  const gui::TRect arrow = menu->DownArrowRect();
  // Resting on the arrow starts the scrolling at once; each 80 ms then move the list on by one
  // entry.
  Hover(menu, {(arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2});
  EXPECT_TRUE(menu->Scrolling());
  clock.Advance(80);
  EXPECT_EQ(menu->TopIndex(), 1);
  clock.Advance(80);
  EXPECT_EQ(menu->TopIndex(), 2);
  Hover(menu, {(arrow.Left + arrow.Right) / 2, menu->ClientRect().Height() / 2});  // an item between the arrows
  EXPECT_FALSE(menu->Scrolling()) << "off the arrow it stops at once";
  // Five more steps would have fitted into this time, so a timer left running would show.
  clock.Advance(400);
  EXPECT_EQ(menu->TopIndex(), 2);
  // Removing links leaves no empty room below.
  while (File->ItemLinks()->Count() > 4) delete File->ItemLinks()->GetItem(File->ItemLinks()->Count() - 1);
  menu->RepaintBar();
  EXPECT_EQ(menu->TopIndex(), 0);
}

TEST_F(BarMenuWindowTest, ASubMenuOfTheRightmostItemOfAScreenWideMenuOpensToItsLeft) {
  gui::test::TMonitorOverride monitors({{::Rect(0, 0, 800, 600), ::Rect(0, 0, 800, 600), true}});
  TxpBarSubItem* more = AddSubItem(File->ItemLinks(), "More");
  AddButton(more->ItemLinks(), "A rather long entry of the sub-menu");
  Window->BarGetFocus(ControlOf(File));
  Key(Window, gui::VK_DOWN);
  TdxBarSubMenuControl* first = MenuOf(File);
  ASSERT_NE(first, nullptr);
  // The menu is pushed against the right edge of the only monitor, which leaves no room to its
  // right. The layout is run again so that the entry rectangles match the moved window.
  first->SetBounds(800 - first->Width(), first->Top(), first->Width(), first->Height());
  first->LayoutItems();
  first->SelectByKey(ControlOf(more));
  Key(first, gui::VK_RIGHT);
  TdxBarSubMenuControl* second = MenuOf(more);
  ASSERT_NE(second, nullptr);
  gui::TRect a, b;
  gui::GetWindowRect(first->Handle(), a);
  gui::GetWindowRect(second->Handle(), b);
  // The sub-menu may overlap its parent's frame by up to 2 pixels but must otherwise lie to its
  // left.
  EXPECT_LE(b.Right, a.Left + 2);
}

TEST_F(BarMenuWindowTest, AMenuUnderItsTitleLeavesTheSharedEdgeInTheBarBrush) {
  Window->BarGetFocus(ControlOf(File));
  Key(Window, gui::VK_DOWN);
  TdxBarSubMenuControl* menu = MenuOf(File);
  ASSERT_NE(menu, nullptr);
  gui::TRect w;
  gui::GetWindowRect(menu->Handle(), w);
  const gui::TRect owner = menu->OwnerBounds();
  ASSERT_EQ(w.Top, owner.Bottom) << "the menu opens below its title";
  ASSERT_LT(owner.Width(), w.Width());
  const gui::TRect edge = menu->JoinedEdge();
  // The edge is one pixel high, in window coordinates, and one pixel shorter at both ends of the
  // title. With the menu at 100 and a title from 100 to 140 it runs from 1 to 39.
  EXPECT_EQ(edge, ::Rect(std::max(w.Left, owner.Left) + 1 - w.Left, 0, owner.Right - 1 - w.Left, 1));
  // A WPARAM of 1 asks for the whole frame to be painted, so the image holds a fresh frame.
  gui::SendMessage(menu->Handle(), gui::WM_NCPAINT, 1, 0);
  auto image = gui::test::GetWindowImage(menu->Handle());
  gui::TLogBrush bar, border;
  gui::GetObject(Manager->FlatToolbarsBrush(), bar);
  gui::GetObject(Manager->FlatToolbarsBorderBrush(), border);
  EXPECT_EQ(gui::test::PixelAt(*image, edge.Left, 0), static_cast<gui::TColor>(bar.lbColor));
  EXPECT_EQ(gui::test::PixelAt(*image, edge.Right - 1, 0), static_cast<gui::TColor>(bar.lbColor));
  EXPECT_EQ(gui::test::PixelAt(*image, edge.Right, 0), static_cast<gui::TColor>(border.lbColor)) << "past the title";
  EXPECT_EQ(gui::test::PixelAt(*image, 0, 0), static_cast<gui::TColor>(border.lbColor));
  // An owner that touches no side of the menu gives no shared edge, and the frame stays closed.
  menu->SetOwnerBounds(::Rect(w.Left - 50, w.Top - 60, w.Left - 10, w.Top - 40));
  EXPECT_TRUE(menu->JoinedEdge().IsEmpty()) << "apart from its owner";
  menu->SetOwnerBounds(::Rect(w.Right, w.Top + 10, w.Right + 80, w.Top + 30));
  // With the owner touching on the right the edge is the menu's last column. The owner spans 10 to
  // 30 from the menu's top, and one pixel less at each end gives 11 to 29.
  EXPECT_EQ(menu->JoinedEdge(), ::Rect(w.Width() - 1, 11, w.Width(), 29)) << "an owner to the right";
}

// A container that asks its menus to take its own link out while its links are listed there.
class TLeavingContainer : public TdxBarContainerItem {
 public:
  using TdxBarContainerItem::TdxBarContainerItem;
  bool LeavesMenuWhenListed() const override { return true; }
};

TEST_F(BarMenuWindowTest, AContainersLinksAreSplicedIntoAnOpenMenuAndTakenOutWhenItCloses) {
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves ? "the container's link leaves" : "the container's link stays");
    TdxBarContainerItem* container = leaves ? new TLeavingContainer(Manager) : new TdxBarContainerItem(Manager);
    std::vector<TxpBarButton*> listed;
    for (const char* caption : {"Alpha", "Beta", "Gamma"}) listed.push_back(AddButton(container->ItemLinks(), caption));
    // The middle entry is hidden, so only Alpha and Gamma may be listed in the menu.
    container->ItemLinks()->GetItem(1)->SetVisible(false);
    int gets = 0;
    container->OnGetData = [&](::TObject*) { ++gets; };
    // The container stands between New and Open, so the place where its links are spliced in can
    // be told from the start and the end of the list.
    TdxBarItemLink* own = File->ItemLinks()->Insert(1);
    own->SetItem(container);
    const std::vector<TxpBarItem*> before = {Commands[0], container, Commands[1], Commands[2]};
    auto items = [&] {
      std::vector<TxpBarItem*> v;
      for (int i = 0; i < File->ItemLinks()->Count(); ++i) v.push_back(File->ItemLinks()->GetItem(i)->Item());
      return v;
    };
    Window->BarGetFocus(ControlOf(File));
    Key(Window, gui::VK_DOWN);
    TdxBarSubMenuControl* menu = MenuOf(File);
    ASSERT_NE(menu, nullptr);
    // Expected order while open: New, Alpha, Gamma, Open, Close. A container whose link stays is
    // found before its own entries, which moves the first listed link from index 1 to 2.
    std::vector<TxpBarItem*> open = {Commands[0], listed[0], listed[2], Commands[1], Commands[2]};
    if (!leaves) open.insert(open.begin() + 1, container);
    EXPECT_EQ(items(), open);
    // The container is asked for its data once per opening, which lets a program fill the list
    // just in time.
    EXPECT_EQ(gets, 1);
    TdxBarItemLink* first = File->ItemLinks()->GetItem(leaves ? 1 : 2);
    EXPECT_TRUE(first->BeginGroup());
    // The listed links are additional ones that point back to the container's link. They start a
    // group, to be set off from the menu's own entries.
    EXPECT_EQ(first->OriginalItemLink(), own);
    ASSERT_NE(first->Control(), nullptr) << "the listed links show";
    EXPECT_FALSE(first->ItemRect.IsEmpty());
    Window->HideAll();
    EXPECT_EQ(MenuOf(File), nullptr);
    EXPECT_EQ(items(), before) << "the menu's own links again, in their order";
    // The very same link object is back in its place, not a copy, so pointers and settings of the
    // menu's own links survive the opening.
    EXPECT_EQ(File->ItemLinks()->GetItem(1), own);
    // Without this the second round would start with four links and its positions would be off.
    delete own;
  }
  // While customising the container stays one link.
  auto* container = new TdxBarContainerItem(Manager);
  AddButton(container->ItemLinks(), "Alpha");
  File->ItemLinks()->Add()->SetItem(container);
  Manager->Customizing(true, false);
  ClickItem(Window, File);
  ASSERT_NE(MenuOf(File), nullptr);
  // Three commands and the container: its links are not listed, so the user arranges the real
  // links and not temporary ones.
  EXPECT_EQ(File->ItemLinks()->Count(), 4);
  Manager->Customizing(false, false);
}

// ---- Buttons in menus ----

TEST_F(BarMenuWindowTest, ACheckedButtonShowsItsMarkAndAnActionThatDoesNotCheckLeavesIt) {
  TxpBarButton* check = Commands[0];
  check->SetButtonStyle(bsChecked);
  check->SetDown(true);
  Window->BarGetFocus(ControlOf(File));
  Key(Window, gui::VK_DOWN);
  TdxBarSubMenuControl* menu = MenuOf(File);
  ASSERT_NE(menu, nullptr);
  auto image = gui::test::GetWindowImage(menu->Handle());
  const gui::TRect row = check->GetLinks(0)->ItemRect;
  const int u = 1;
  const int h = row.Height();
  // The box is the square at the row's left end, one pixel in on each side, and the mark of 9 by 7
  // units is centred in it. For a row at 0, 0 with height 22 the box runs from 1 to 21, and the
  // mark starts at 6, 7.
  const gui::TRect box = ::Rect(row.Left + 1, row.Top + 1, row.Left + h - 1, row.Bottom - 1);
  const int x = (box.Left + box.Right - 9 * u) / 2, y = (box.Top + box.Bottom - 7 * u) / 2;
  // The corner of the mark, one pixel in from the frame of the window.
  EXPECT_EQ(gui::test::PixelAt(*image, 1 + x + 3 * u, 1 + y + 4 * u), gui::TColor(0)) << "the mark";
  Window->HideAll();
  gui::TAction action(nullptr);
  // A click on a checked button would normally switch it. With an action that does not check by
  // itself the decision stays with the program, so the button must still be up after the click.
  action.AutoCheck = false;
  check->SetAction(&action);
  check->SetDown(false);
  ClickItem(Window, File);
  ClickItem(MenuOf(File), check);
  EXPECT_FALSE(check->Down());
  // The action is a local object; the button, which lives longer, lets go of it here.
  check->SetAction(nullptr);
}

// ---- The in-place edit ----

TEST_F(BarWindowTest, TabFocusesAnEditAndReturnCommitsItsWholeText) {
  TxpBar* bar = AddBar(dsTop);
  TxpBarButton* before = AddButton(bar->ItemLinks(), "Go");
  auto* edit = new TxpBarEdit(Manager);
  edit->SetWidth(120);
  bar->ItemLinks()->Add()->SetItem(edit);
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  window->BarGetFocus(ControlOf(before));
  // Tab moves on to the edit and puts the focus in its field, a real window inside the bar, so the
  // focus is compared with that window's handle.
  Key(window, gui::VK_TAB);
  auto* control = dynamic_cast<TdxBarEditControl*>(ControlOf(edit));
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->Focused());
  ASSERT_NE(control->EditWindow(), nullptr);
  EXPECT_EQ(gui::GetFocus(), control->EditWindow()->Handle());
  // Escape: the item stays selected, the focus goes back.
  gui::SendMessage(control->EditWindow()->Handle(), gui::WM_KEYDOWN, gui::VK_ESCAPE, 0);
  EXPECT_FALSE(control->Focused());
  EXPECT_EQ(window->SelectedControl(), control);
  EXPECT_NE(gui::GetFocus(), control->EditWindow()->Handle());
  // Return commits a long text whole and closes menu mode.
  control->Execute();
  ASSERT_TRUE(control->Focused());
  // Long enough to show a fixed buffer on the way from the field to the item: the text must arrive
  // with all its 300 characters.
  const std::string text(300, 'x');
  control->SetText(text);
  gui::SendMessage(control->EditWindow()->Handle(), gui::WM_KEYDOWN, gui::VK_RETURN, 0);
  EXPECT_EQ(edit->Text(), text);
  EXPECT_EQ(ActiveBarControl(), nullptr);
}

TEST_F(BarWindowTest, TheEditsChangeComesBackThroughTheBarWindowOnlyForTheUsersTyping) {
  TxpBar* bar = AddBar(dsTop);
  auto* edit = new TxpBarEdit(Manager);
  edit->SetWidth(120);
  bar->ItemLinks()->Add()->SetItem(edit);
  int changes = 0;
  edit->OnCurChange = [&](::TObject*) { ++changes; };
  auto* control = dynamic_cast<TdxBarEditControl*>(ControlOf(edit));
  ASSERT_NE(control, nullptr);
  // Execute creates the field and fills it with the item's text. That also changes the field's
  // content, but must not be reported as the user's change.
  control->Execute();
  ASSERT_NE(control->EditWindow(), nullptr);
  EXPECT_EQ(changes, 0) << "filling the field is no change";
  std::vector<gui::UINT> seen;
  TCustomdxBarControl* window = bar->GetControl();
  const gui::TWndMethod old = window->WindowProc;
  // Records the messages of the bar window and passes them on, to show that the field's
  // notification takes the way over its parent. The old procedure is put back before the checks,
  // as the wrapper refers to `seen`.
  window->WindowProc = [&](gui::TMessage& m) {
    seen.push_back(m.Msg);
    old(m);
  };
  control->EditWindow()->SetText("typed");
  window->WindowProc = old;
  EXPECT_EQ(changes, 1);
  EXPECT_NE(std::find(seen.begin(), seen.end(), gui::WM_COMMAND), seen.end()) << "through the bar window";
  // Other notifications are not reflected.
  gui::SendMessage(window->Handle(), gui::WM_COMMAND, 0, reinterpret_cast<gui::LPARAM>(control->EditWindow()->Handle()));
  EXPECT_EQ(changes, 1);
}

TEST_F(BarWindowTest, WhileCustomisingTheEndsOfTheSelectedEditSizeItsWidth) {
  TxpBar* bar = AddBar(dsTop);
  AddButton(bar->ItemLinks(), "Go");
  auto* edit = new TxpBarEdit(Manager);
  edit->SetWidth(100);
  bar->ItemLinks()->Add()->SetItem(edit);
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  // The widths can only be dragged while customising, and only on the selected edit, so both are
  // set up before the first move.
  Manager->Customizing(true, false);
  window->SetSelectedItem(ControlOf(edit));
  const gui::TRect r = edit->GetLinks(0)->ItemRect;
  const int y = (r.Top + r.Bottom) / 2;
  Send(window, gui::WM_MOUSEMOVE, 0, {(r.Left + r.Right) / 2, y});
  EXPECT_EQ(window->SizingEditEdge(), 0);
  EXPECT_EQ(window->Cursor(), gui::crDefault);
  // Three pixels from the right end is near enough to take hold of it. The edge is 1 for the right
  // end, -1 for the left and 0 for none, and the cursor shows it.
  Send(window, gui::WM_MOUSEMOVE, 0, {r.Right - 3, y});
  EXPECT_EQ(window->SizingEditEdge(), 1);
  EXPECT_EQ(window->Cursor(), crDxBarEditSizing);
  // The inverted frame shows on the screen along the sized edit while the user sizes it.
  const gui::TPoint corner = window->ClientToScreen({r.Left, r.Top});
  auto screenPixel = [&] {
    gui::HDC screen = gui::GetDC(nullptr);
    // Reads a point 40 pixels along the top edge. It lies on the frame at the widths of 100 and
    // 130, where it is checked.
    const gui::COLORREF c = gui::GetPixel(screen, corner.X + 40, corner.Y);
    gui::ReleaseDC(nullptr, screen);
    return c;
  };
  const gui::COLORREF under = screenPixel();
  Send(window, gui::WM_LBUTTONDOWN, gui::MK_LBUTTON, {r.Right - 3, y});
  EXPECT_EQ(gui::GetCapture(), window->Handle());
  EXPECT_EQ(window->SizingEditWidth(), 100);
  // The frame inverts what is under it, so drawing it twice restores the screen. Comparing with
  // the inverted colour works for any background.
  EXPECT_EQ(screenPixel(), under ^ 0xFFFFFFu) << "the frame";
  const struct {
    int X, Width;
  } moves[] = {{r.Left + 150, 150}, {r.Left + 5, 20}, {r.Left + 2000, 600}, {r.Left + 130, 130}};
  for (const auto& m : moves) {
    Send(window, gui::WM_MOUSEMOVE, gui::MK_LBUTTON, {m.X, y});
    EXPECT_EQ(window->SizingEditWidth(), m.Width) << m.X;
  }
  EXPECT_EQ(screenPixel(), under ^ 0xFFFFFFu) << "the frame moved with the width";
  Send(window, gui::WM_LBUTTONUP, 0, {r.Left + 130, y});
  EXPECT_EQ(gui::GetCapture(), nullptr);
  EXPECT_EQ(window->SizingEditWidth(), 0);
  // The new width is stored on the link as its user width. The sizing state is back to 0, which
  // means that no sizing is going on.
  EXPECT_EQ(edit->GetLinks(0)->UserWidth(), 130);
  EXPECT_EQ(ControlOf(edit)->GetWidth(), 130);
  // The left end, and a lost capture drops the sizing.
  const gui::TRect r2 = edit->GetLinks(0)->ItemRect;
  Send(window, gui::WM_MOUSEMOVE, 0, {r2.Left + 2, y});
  ASSERT_EQ(window->SizingEditEdge(), -1);
  Send(window, gui::WM_LBUTTONDOWN, gui::MK_LBUTTON, {r2.Left + 2, y});
  // At the left end the distance counts from the right end, so a point 90 pixels before it gives
  // 90.
  Send(window, gui::WM_MOUSEMOVE, gui::MK_LBUTTON, {r2.Right - 90, y});
  EXPECT_EQ(window->SizingEditWidth(), 90);
  // Losing the capture is a cancel and not a release: the sizing ends, and the link keeps its 130.
  gui::ReleaseCapture();
  EXPECT_EQ(window->SizingEditWidth(), 0);
  EXPECT_EQ(edit->GetLinks(0)->UserWidth(), 130);
  Manager->Customizing(false, false);
}

// ---- Drags ----

TEST_F(BarWindowTest, ADraggedToolbarKeepsItsOneWindowBetweenDockAndDesktop) {
  gui::test::TFakeClock clock;
  TxpBar* bar = AddBar(dsTop);
  AddButton(bar->ItemLinks(), "Aa");
  AddButton(bar->ItemLinks(), "Bb");
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  const gui::HWND handle = window->Handle();
  TdxBars* bars = Manager->Bars();
  TdxDockControl* top = DockOf(dsTop);
  // A move starts with the point where the bar was taken, in screen coordinates, and ends with
  // EndMoving, which stores the new place in the bar. Both halves of the test follow this order.
  bars->BeginMoving(window, window->ClientToScreen({4, 4}));
  bars->MoveBarTo(window, Form->ClientToScreen({200, 200}), false, true);
  ASSERT_EQ(bar->GetDockingStyle(), dsNone);
  // The window must change its parent and style without being created anew, since the drag in
  // progress depends on its handle.
  EXPECT_EQ(window->Handle(), handle);
  EXPECT_TRUE(gui::IsWindow(handle));
  EXPECT_EQ(gui::GetAncestorRoot(handle), handle) << "a top-level window";
  EXPECT_EQ(window->ParentWindow(), Form->Handle()) << "owned by the form";
  EXPECT_TRUE(gui::GetWindowLong(handle, gui::GWL_STYLE) & gui::WS_POPUP);
  bars->EndMoving();
  EXPECT_EQ(bar->FloatLeft(), window->Left());
  EXPECT_EQ(bar->FloatTop(), window->Top());

  bars->BeginMoving(window, window->ClientToScreen({4, 4}));
  bars->MoveBarTo(window, top->ClientToScreen({60, 5}), false, true);
  // Over a dock the bar joins it only after the docking delay. The clock is advanced 5 ms past it,
  // and the pending messages are dispatched before the check.
  clock.Advance(Manager->WaitForDockingTime() + 5);
  gui::test::PumpPending();
  ASSERT_EQ(bar->GetDockingStyle(), dsTop);
  EXPECT_EQ(window->Handle(), handle);
  EXPECT_EQ(gui::GetParent(handle), top->Handle());
  EXPECT_TRUE(gui::GetWindowLong(handle, gui::GWL_STYLE) & gui::WS_CHILD);
  bars->EndMoving();
  EXPECT_EQ(bar->GetDockedDockingStyle(), dsTop);
  EXPECT_EQ(bar->DockedLeft(), window->Left());
}

TEST_F(BarMenuWindowTest, AMenuClosedUnderAnItemDragLeavesOneHiddenWindowWithTheManager) {
  ClickItem(Window, File);
  TdxBarSubMenuControl* menu = MenuOf(File);
  ASSERT_NE(menu, nullptr);
  const gui::HWND handle = menu->Handle();
  // From now on the manager has an item drag that began in this menu. Closing the menu frees the
  // window object but hands the native window to the manager, hidden, because the drag still needs
  // its source window.
  Manager->SetDraggingItemLink(Commands[1]->GetLinks(0));
  Window->HideAll();
  EXPECT_EQ(MenuOf(File), nullptr) << "the window object is gone";
  EXPECT_EQ(BarControlOfHandle(handle), nullptr);
  ASSERT_EQ(Manager->DraggingItemLinkParentHandle(), handle);
  EXPECT_TRUE(gui::IsWindow(handle));
  EXPECT_FALSE(gui::IsWindowVisible(handle));
  // The handle no longer leads to a window object, so a late message must not reach the freed one.
  gui::SendMessage(handle, gui::WM_PAINT, 0, 0);  // the default procedure answers now
  // A menu opened and closed during the same drag is destroyed as usual; keeping it too would
  // replace or leak the first window. EndItemDrag then destroys the one that was kept.
  ClickItem(Window, File);
  ASSERT_NE(MenuOf(File), nullptr);
  const gui::HWND second = MenuOf(File)->Handle();
  Window->HideAll();
  EXPECT_FALSE(gui::IsWindow(second)) << "only the first window is kept";
  Manager->EndItemDrag();
  EXPECT_FALSE(gui::IsWindow(handle));
}

// ---- Cursors ----

TEST_F(BarWindowTest, TheFiveCursorsAreInTheScreensTableWithTheirHotSpots) {
  AddBar(dsTop);
  for (const int index : {crDxBarDrag, crDxBarDragCopy, crDxBarDragNoDrop, crDxBarEditSizing, crDxBarDragShortcut}) {
    gui::HCURSOR cursor = gui::Screen->Cursors(index);
    ASSERT_NE(cursor, nullptr) << index;
    gui::TIconInfo info;
    ASSERT_TRUE(gui::GetIconInfo(cursor, info));
    // The sizing cursor acts at its middle, the drag cursors at the tip of the pointer in the
    // corner.
    const gui::DWORD hot = index == crDxBarEditSizing ? 15 : 0;
    EXPECT_EQ(info.xHotspot, hot) << index;
    EXPECT_EQ(info.yHotspot, hot) << index;
    // GetIconInfo hands out copies of the bitmaps that the caller has to delete. The mask may be
    // missing, hence the test before it is deleted.
    gui::DeleteObject(info.hbmColor);
    if (info.hbmMask) gui::DeleteObject(info.hbmMask);
    // Drawn on white: the drag cursors' pointer tip is black, their top-right corner shows through.
    gui::TBitmap on(32, 32, gui::TPixelFormat::pf32bit);
    on.Canvas().Brush().SetColor(gui::clWhite);
    on.Canvas().FillRect(::Rect(0, 0, 32, 32));
    gui::DrawIconEx(on.Canvas().Handle(), 0, 0, cursor, 32, 32, 0, nullptr, gui::DI_NORMAL);
    EXPECT_EQ(gui::test::PixelAt(on, 31, 0), gui::clWhite) << index;
    EXPECT_EQ(gui::test::PixelAt(on, index == crDxBarEditSizing ? 15 : 0, index == crDxBarEditSizing ? 15 : 0),
              gui::clBlack)
        << index;
  }
}

// ---- Mouse-leave tracking ----

TEST_F(BarWindowTest, WithoutTheSystemTrackingTheFallbackTimerReportsTheLeave) {
  // The clock stands in before the tracking starts, so that the fallback timer runs on it.
  gui::test::TFakeClock clock;
  gui::SetSystemProcAbsent("TrackMouseEvent", true);
  // The presence of the system function is looked up again here; hiding it alone would not change
  // the tracking already chosen.
  ReloadMouseLeaveTracking();
  TxpBar* bar = AddBar(dsTop);
  TxpBarButton* a = AddButton(bar->ItemLinks(), "Aa");
  TCustomdxBarControl* window = bar->GetControl();
  Hover(window, CenterOf(a));
  ASSERT_EQ(window->SelectedControl(), ControlOf(a));
  EXPECT_EQ(MouseLeaveTrackedWindow(), window->Handle());
  // The pointer goes to the bottom of the form, away from the bar at the top. The bar gets no
  // message about it, so the selection can go only when the timer finds the pointer elsewhere.
  gui::test::MouseMove(Form->Handle(), {5, Form->ClientRect().Bottom - 5});
  clock.Advance(50);
  EXPECT_EQ(window->SelectedControl(), nullptr);
  // The function is made available again and looked up anew, so that the following tests do not
  // run on the fallback.
  gui::SetSystemProcAbsent("TrackMouseEvent", false);
  ReloadMouseLeaveTracking();
}

}  // namespace
