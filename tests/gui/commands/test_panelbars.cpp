// The host's bars: new (panel) bars docking one per side, their rows, frames, sizes, transparency,
// the close and activation events and the process-wide window list.
#include <gtest/gtest.h>

#include "gui/commands/GUIPanelControls.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Sizing.h"
#include "platform/gui/Winapi.h"
#include "tests/bars/BarTestSupport.h"

namespace panelbars {

using namespace xpbars;

class PanelBarsTest : public bartest::BarsTest {
 protected:
  // A bar of the host's class on the manager; a new bar when asked.
  TxpDxBar* AddBar(bool newBar) {
    auto* bar = new TxpDxBar();
    // The bar joins the manager's collection first and is then marked as new or ordinary, before a
    // docking style or visibility is set. The tests rely on that mark when they ask where the bar
    // may dock.
    bar->SetCollection(Manager->Bars());
    bar->SetIsNewBar(newBar);
    return bar;
  }
  // A new bar showing floating at a screen point with the client size (and the in-place control
  // given before it shows).
  TxpDxBar* ShowFloating(gui::TPoint at, gui::TSize client, gui::TWinControl* inPlace = nullptr) {
    TxpDxBar* bar = AddBar(true);
    // This has to happen before SetVisible below, since the test of both orders depends on the
    // control being there when the window first shows.
    if (inPlace) bar->SetInPlaceControl(inPlace);
    bar->SetFloatLeft(at.X);
    bar->SetFloatTop(at.Y);
    bar->SetFloatClientWidth(client.cx);
    bar->SetFloatClientHeight(client.cy);
    // The handler outlives this function, so client is captured by value. It reports the outer
    // size: with a frame of f pixels, a client size of 120 x 90 is answered as 120 + 2f by 90 +
    // 2f.
    bar->OnGetTrackSize = [client](::TObject*, TxpBarDockingStyle, int& x, int& y) {
      x = client.cx + 2 * gui::GetSystemMetrics(gui::SM_CXFRAME);
      y = client.cy + 2 * gui::GetSystemMetrics(gui::SM_CXFRAME);
    };
    bar->SetDockingStyle(dsNone);
    // The bar is shown last, when its position, sizes and size handler are all in place.
    bar->SetVisible(true);
    return bar;
  }
  static gui::LRESULT Send(TxpDxBar* bar, gui::UINT msg, gui::WPARAM w = 0, gui::LPARAM l = 0) {
    // SendMessage returns after the window has handled the message, so results and event handlers
    // can be checked on the next line.
    return gui::SendMessage(bar->GetControl()->Handle(), msg, w, l);
  }
};

TEST_F(PanelBarsTest, OneNewBarPerSideWhileOrdinaryBarsAlwaysDock) {
  TxpDxBar* first = AddBar(true);
  Dock(first, dsLeft, {0, 0});
  ASSERT_TRUE(first->BarControl());
  TxpDxBar* second = AddBar(true);
  // The second bar is shown floating so that it has a window to ask, without taking a side itself.
  second->SetDockingStyle(dsNone);
  second->SetVisible(true);
  TxpBarControl* window = second->BarControl();
  ASSERT_TRUE(window);
  // The first bar holds the left side, so only that side is refused. The other sides and floating
  // stay open to the second one.
  EXPECT_FALSE(window->CanBeDocked(dsLeft));
  EXPECT_TRUE(window->CanBeDocked(dsTop));
  EXPECT_TRUE(window->CanBeDocked(dsRight));
  EXPECT_TRUE(window->CanBeDocked(dsNone));
  // The move offers no left dock to the second panel bar, however close it comes.
  TdxDockControl* left = DockOf(dsLeft);
  // A point two pixels inside the left dock, turned into screen coordinates, is as clear a hit as
  // the pointer can give. style and dock are passed in and may be changed by the call.
  const gui::TPoint overLeft = left->ClientToScreen({2, 2});
  TxpBarDockingStyle style = dsTop;
  TdxDockControl* dock = left;
  Manager->Bars()->GetDockZoneAtPos(window, overLeft, false, style, dock);
  EXPECT_NE(style, dsLeft);
  // An ordinary bar of the host's class docks beside the panel bar.
  TxpDxBar* toolbar = AddBar(false);
  toolbar->SetDockingStyle(dsNone);
  toolbar->SetVisible(true);
  ASSERT_TRUE(toolbar->BarControl());
  // The limit counts new bars only, so this bar may dock on the side the panel bar already holds.
  EXPECT_TRUE(toolbar->BarControl()->CanBeDocked(dsLeft));
  EXPECT_TRUE(toolbar->IsRegularBar());
  EXPECT_FALSE(first->IsRegularBar());
}

TEST_F(PanelBarsTest, NewBarsTakeTheOuterRowAtTheTopAndRowZeroAtTheBottom) {
  // Two toolbars in two rows on each dock, then a panel bar dropped into the first row.
  for (TxpBarDockingStyle side : {dsTop, dsBottom}) {
    Dock(AddFixedBar(20, 40, 20), side, {0, 0});
    Dock(AddFixedBar(20, 40, 20), side, {0, 40});
  }
  // Each panel bar is dropped on the side opposite to where it must end: y = 0 at the top leads to
  // row 2, and y = 40 at the bottom leads to row 0. The drop position therefore does not decide
  // the row.
  TxpDxBar* top = AddBar(true);
  Dock(top, dsTop, {0, 0});
  TxpDxBar* bottom = AddBar(true);
  Dock(bottom, dsBottom, {0, 40});
  TdxDockControl* topDock = DockOf(dsTop);
  TdxDockControl* bottomDock = DockOf(dsBottom);
  // Two toolbar rows plus one are expected, and the column counts of 1 below show that the panel
  // bar shares its row with no toolbar.
  ASSERT_EQ(topDock->GetRowCount(), 3);
  ASSERT_EQ(bottomDock->GetRowCount(), 3);
  EXPECT_EQ(topDock->GetRow(2)->Col(0)->BarControl(), top->GetControl());
  EXPECT_EQ(topDock->GetRow(2)->ColCount(), 1);
  EXPECT_EQ(bottomDock->GetRow(0)->Col(0)->BarControl(), bottom->GetControl());
  EXPECT_EQ(bottomDock->GetRow(0)->ColCount(), 1);
}

TEST_F(PanelBarsTest, TrackSizeHandlerDecidesWhatItsStyleUses) {
  TxpDxBar* bar = AddBar(true);
  bar->SetDockingStyle(dsNone);
  bar->SetVisible(true);
  TxpBarControl* window = bar->BarControl();
  ASSERT_TRUE(window);
  const gui::TSize rules = window->GetSizeForDockingStyle(dsNone);
  struct Case {
    TxpBarDockingStyle Style;
    bool SetX, SetY;
    gui::TSize Expected;  // -1: the rules' value
  };
  const Case cases[] = {
      {dsNone, true, false, {300, -1}},   // only X set: the rules' height stays
      {dsNone, true, true, {300, 200}},   //
      {dsLeft, true, true, {300, -1}},    // left and right take the width only
      {dsRight, true, true, {300, -1}},   //
      {dsTop, true, true, {-1, 200}},     // top and bottom take the height only
      {dsBottom, false, true, {-1, 200}},
  };
  for (const Case& c : cases) {
    // The handler is taken off to measure the plain size for this style first. That size is the
    // expected value wherever a case holds -1.
    bar->OnGetTrackSize = nullptr;
    const gui::TSize plain = window->GetSizeForDockingStyle(c.Style);
    TxpBarDockingStyle asked = dsNone;
    // x and y are handed over by reference, so a handler that leaves one alone keeps the value it
    // came in with.
    bar->OnGetTrackSize = [&](::TObject* sender, TxpBarDockingStyle style, int& x, int& y) {
      EXPECT_EQ(sender, bar);
      asked = style;
      if (c.SetX) x = 300;
      if (c.SetY) y = 200;
    };
    const gui::TSize got = window->GetSizeForDockingStyle(c.Style);
    EXPECT_EQ(asked, c.Style);
    // For dsLeft the handler sets 300 and 200, but only the width is used: cx is 300 and cy stays
    // plain.
    EXPECT_EQ(got.cx, c.Expected.cx < 0 ? plain.cx : c.Expected.cx) << c.Style;
    EXPECT_EQ(got.cy, c.Expected.cy < 0 ? plain.cy : c.Expected.cy) << c.Style;
  }
  EXPECT_GT(rules.cy, 0);
}

TEST_F(PanelBarsTest, FloatingNewBarHasASizingFrameAndItsControlFillsTheClientArea) {
  TxpDxBar* bar = ShowFloating({150, 150}, {120, 90});
  TxpBarControl* window = bar->BarControl();
  ASSERT_TRUE(window && window->HandleAllocated());
  auto* inPlace = new gui::TCustomControl(Form);
  bar->SetInPlaceControl(inPlace);
  // The window is resized after the control was given, so the control has to follow the new client
  // area. With a frame of 4, for example, 200 x 160 leaves 192 x 152.
  window->SetBounds(window->Left(), window->Top(), 200, 160);
  const int f = gui::GetSystemMetrics(gui::SM_CXFRAME);
  const gui::TRect client = window->ClientRect();
  EXPECT_EQ(client.Width(), 200 - 2 * f);
  EXPECT_EQ(client.Height(), 160 - 2 * f);
  EXPECT_EQ(inPlace->Parent(), window);
  EXPECT_EQ(inPlace->Left(), 0);
  EXPECT_EQ(inPlace->Top(), 0);
  EXPECT_EQ(inPlace->Width(), client.Width());
  EXPECT_EQ(inPlace->Height(), client.Height());
  EXPECT_TRUE(window->AllowCornerSizing());
  EXPECT_FALSE(window->CanShowShadow());
  // Corners size the window; the rest is the in-place control's.
  gui::TRect wr;
  gui::GetWindowRect(window->Handle(), wr);
  // The message wants screen coordinates with y in the high word and x in the low one. The mask
  // keeps the sign bits of a negative x from overwriting y.
  const auto at = [](int x, int y) { return static_cast<gui::LPARAM>((y << 16) | (x & 0xFFFF)); };
  EXPECT_EQ(Send(bar, gui::WM_NCHITTEST, 0, at(wr.Left, wr.Top)), gui::HTTOPLEFT);
  // Right and Bottom lie just outside the window, so the last pixel is one less in each direction.
  EXPECT_EQ(Send(bar, gui::WM_NCHITTEST, 0, at(wr.Right - 1, wr.Bottom - 1)), gui::HTBOTTOMRIGHT);
  EXPECT_EQ(Send(bar, gui::WM_NCHITTEST, 0, at(wr.Left + 50, wr.Top)), gui::HTTOP);
  EXPECT_EQ(Send(bar, gui::WM_NCHITTEST, 0, at(wr.Left + 50, wr.Top + 50)), gui::HTCLIENT);
  // Sizing is free: the rectangle asked for is kept.
  gui::TRect asked = ::Rect(0, 0, 333, 77);
  // lParam carries the address of the rectangle, which the window may change in place. Comparing
  // it afterwards shows whether the size was adjusted.
  Send(bar, gui::WM_SIZING, gui::WMSZ_BOTTOMRIGHT, reinterpret_cast<gui::LPARAM>(&asked));
  EXPECT_EQ(asked, ::Rect(0, 0, 333, 77));
  // A minimised bar lets the mouse through.
  bar->SetMinimized(true);
  // The same point gave HTCLIENT a moment ago, so the minimised state alone changes the answer.
  EXPECT_EQ(Send(bar, gui::WM_NCHITTEST, 0, at(wr.Left + 50, wr.Top + 50)), gui::HTNOWHERE);
}

TEST_F(PanelBarsTest, InPlaceControlFillsTheWindowWhetherGivenBeforeOrAfterItShows) {
  for (bool before : {true, false}) {
    auto* inPlace = new gui::TCustomControl(Form);
    TxpDxBar* bar = ShowFloating({150, 150}, {120, 90}, before ? inPlace : nullptr);
    if (!before) bar->SetInPlaceControl(inPlace);
    TxpBarControl* window = bar->BarControl();
    ASSERT_TRUE(window && window->HandleAllocated());
    EXPECT_EQ(inPlace->Parent(), window) << before;
    // The client area comes out at exactly 120 x 90 because the size handler added the frame that
    // the window then takes off again. The control must match it in both rounds.
    EXPECT_EQ(inPlace->BoundsRect(), ::Rect(0, 0, 120, 90)) << before;
    EXPECT_EQ(window->ClientRect(), ::Rect(0, 0, 120, 90)) << before;
  }
}

TEST_F(PanelBarsTest, TransparencyLevelMovesOnlyInStepsOfTenOrMore) {
  TxpDxBar* bar = ShowFloating({150, 150}, {120, 90});
  TxpBarControl* window = bar->BarControl();
  ASSERT_TRUE(window);
  bar->SetTransparent(true);
  // Transparency depends on the layered window style, which is set when it is switched on and
  // removed again when it is switched off. Switching it on starts at 255, fully opaque.
  EXPECT_TRUE(gui::GetWindowLong(window->Handle(), gui::GWL_EXSTYLE) & gui::WS_EX_LAYERED);
  EXPECT_EQ(window->TransparentValue(), 255);
  window->SetTransparencyLevel(200);
  EXPECT_EQ(window->TransparentValue(), 200);
  // 205 is only 5 away from the level in use, so it is ignored and both the value and the blend
  // function stay at 200.
  window->SetTransparencyLevel(205);
  EXPECT_EQ(window->TransparentValue(), 200);
  EXPECT_EQ(window->BlendFunction().SourceConstantAlpha, 200);
  // 190 is exactly 10 below the 200 still in use, so a step of ten is already enough.
  window->SetTransparencyLevel(190);
  EXPECT_EQ(window->TransparentValue(), 190);
  EXPECT_EQ(window->BlendFunction().SourceConstantAlpha, 190);
  bar->SetTransparent(false);
  EXPECT_FALSE(gui::GetWindowLong(window->Handle(), gui::GWL_EXSTYLE) & gui::WS_EX_LAYERED);
  // A docked window keeps its level.
  TxpDxBar* docked = AddBar(true);
  Dock(docked, dsRight, {0, 0});
  docked->BarControl()->SetTransparencyLevel(100);
  EXPECT_EQ(docked->BarControl()->TransparentValue(), 255);
}

TEST_F(PanelBarsTest, CloseCommandAsksOnCloseFirst) {
  TxpDxBar* bar = ShowFloating({150, 150}, {120, 90});
  int asked = 0;
  gui::TCloseAction answer = gui::TCloseAction::caHide;
  // The action arrives as caNone, and the handler's change to it decides whether the command goes
  // on. answer is captured by reference, so it can be altered between the two sends.
  bar->OnClose = [&](::TObject* sender, gui::TCloseAction& action) {
    EXPECT_EQ(sender, bar);
    EXPECT_EQ(action, gui::TCloseAction::caNone);
    ++asked;
    action = answer;
  };
  EXPECT_EQ(Send(bar, gui::WM_SYSCOMMAND, gui::SC_CLOSE), 0);
  EXPECT_EQ(asked, 1);
  // caHide stops the command but does not hide the bar: it is still visible, and the message was
  // answered with 0.
  EXPECT_TRUE(bar->Visible());
  // An unchanged action lets the command go on.
  answer = gui::TCloseAction::caNone;
  Send(bar, gui::WM_SYSCOMMAND, gui::SC_CLOSE);
  // The handler is asked again on every close command, and its earlier answer is not remembered.
  EXPECT_EQ(asked, 2);
}

TEST_F(PanelBarsTest, DockedBarReportsItsActivation) {
  TxpDxBar* bar = AddBar(true);
  Dock(bar, dsLeft, {0, 0});
  std::vector<gui::WPARAM> seen;
  // The raw WParam is kept, so the handler can tell activation from deactivation.
  bar->OnBarActivate = [&](::TObject* sender, gui::TMessage& msg) {
    EXPECT_EQ(sender, bar);
    seen.push_back(msg.WParam);
  };
  Send(bar, gui::WM_ACTIVATE, gui::WA_ACTIVE);
  Send(bar, gui::WM_ACTIVATE, gui::WA_INACTIVE);
  EXPECT_EQ(seen, (std::vector<gui::WPARAM>{gui::WA_ACTIVE, gui::WA_INACTIVE}));
  // Floating bars do not report it.
  bar->SetDockingStyle(dsNone);
  Send(bar, gui::WM_ACTIVATE, gui::WA_ACTIVE);
  // The count is still 2, so the message sent while floating did not reach the handler.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PanelBarsTest, WindowListHoldsTheLiveBarWindows) {
  // The list is shared by the whole process and may already hold windows, so everything below is
  // counted from this size.
  const std::size_t before = GetBarControlList().size();
  TxpDxBar* a = AddBar(false);
  Dock(a, dsTop, {0, 0});
  TxpDxBar* b = AddBar(true);
  Dock(b, dsLeft, {0, 0});
  std::vector<TxpBarControl*> list = GetBarControlList();
  ASSERT_EQ(list.size(), before + 2);
  // New windows are added at the end, in the order in which they were made.
  EXPECT_EQ(list[before], a->BarControl());
  EXPECT_EQ(list[before + 1], b->BarControl());
  // Deleting the bar also takes its window off the list. The vector held here is a copy with a
  // stale pointer in it, so the list is fetched again before it is used.
  delete a;
  list = GetBarControlList();
  ASSERT_EQ(list.size(), before + 1);
  EXPECT_EQ(list.back(), b->BarControl());
  // An erase answers done without painting.
  EXPECT_EQ(Send(b, gui::WM_ERASEBKGND), 1);
}

}  // namespace panelbars
