// Dock controls: the row bands on a top dock, bars that fill a row alone, squeezing a row, full
// screen, a hidden bar's way back, the dock under a moving bar, the wait before docking and the move
// loop on the fake clock, and the shadows of floating bars.
#include "BarTestSupport.h"
#include "bars/manager/XPBarShadow.h"
#include "platform/gui/ScreenColors.h"

using namespace xpbars;
using namespace bartest;

namespace {

using DockTest = BarsTest;

// Only the y of the probe changes; x stays at 5. Against a single row 26 high, -5 and 8 still join
// row 0, while 9 already asks for a new row at index 1 and -10 for a new one in front at index 0.
// At -20 the point is too far above, and the row comes back as -1.
TEST_F(DockTest, RowBandsDecideBetweenJoiningAndANewRow) {
  TxpBar* bar = AddFixedBar(30, 60, 22);
  Dock(bar, dsTop, {0, 0});
  TdxDockControl* dock = DockOf(dsTop);
  ASSERT_EQ(dock->GetRowCount(), 1);
  ASSERT_EQ(dock->RowsSize(), 26) << "22 across and the frame of 4";
  struct Case {
    int y;
    int row;
    bool newRow;
  } cases[] = {{-10, 0, true}, {-5, 0, false}, {-20, -1, false}, {11, 1, true}, {9, 1, true},
               {8, 0, false},  {14, 1, false}, {40, 1, true}};
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that leaves the row unset fails the check.
    int row = -9;
    bool newRow = false;
    dock->RowAtPoint(dock->ClientToScreen({5, c.y}), row, newRow);
    EXPECT_EQ(row, c.row) << c.y;
    EXPECT_EQ(newRow, c.newRow) << c.y;
  }
}

TEST_F(DockTest, AWholeRowBarNeverSharesItsRow) {
  TxpBar* whole = AddFixedBar(30, 60, 22);
  whole->SetWholeRow(true);
  Dock(whole, dsTop, {0, 0});
  TxpBar* other = AddFixedBar(30, 60, 22);
  // A y of 2 lies between -5 and 8, which both join row 0 in the band test above, so the second
  // row here comes from the whole-row flag and not from the drop point.
  Dock(other, dsTop, {200, 2});  // 2 pixels into the whole row's row
  TdxDockControl* dock = DockOf(dsTop);
  EXPECT_EQ(dock->GetRowCount(), 2);
  EXPECT_EQ(whole->GetControl()->Width(), dock->ClientWidth()) << "the whole row's length";
  TxpBar* third = AddFixedBar(30, 60, 22);
  third->SetWholeRow(true);
  // With two rows of 26, y 30 falls 4 pixels into the second row, which holds an ordinary bar. The
  // whole-row bar still gets a row to itself, so the rule works for the newcomer as well as for
  // the bar already there.
  Dock(third, dsTop, {0, 30});
  EXPECT_EQ(dock->GetRowCount(), 3);
}

TEST_F(DockTest, ASqueezedRowKeepsOrderAndMinimumsAndTheFirstTakesTheRest) {
  TdxDockControl* dock = DockOf(dsTop);
  const int length = dock->ClientWidth();
  // Three minimum lengths of 51 need 153, so a dock longer than 200 can hold the squeezed row
  // without breaking a minimum.
  ASSERT_GT(length, 200);
  std::vector<TxpBar*> bars;
  for (int i = 0; i < 3; ++i) {
    bars.push_back(AddFixedBar(30, 200, 22));
    Dock(bars.back(), dsTop, {i * 120, 0});
  }
  ASSERT_EQ(dock->GetRowCount(), 1);
  const int minLen = 30 + 10 + 11;  // frame along 10, and 11 more for a bar that can shrink
  // Carries the right edge of the previous bar, so a swapped pair or an overlap fails the next
  // comparison.
  int right = 0;
  for (TxpBar* bar : bars) {
    TCustomdxBarControl* c = bar->GetControl();
    EXPECT_GE(c->Left(), right) << "order kept";
    EXPECT_GE(c->Width(), minLen);
    right = c->Left() + c->Width();
  }
  EXPECT_LE(right, length);
  EXPECT_EQ(bars[0]->GetControl()->Left(), 0);
  EXPECT_EQ(bars[0]->GetControl()->Width(), bars[1]->GetControl()->Left()) << "the first fills the room before the next";

  // A row that fits keeps the remembered places, each bar at its full length.
  TxpBar* lone = AddFixedBar(30, 60, 22);
  Dock(lone, dsTop, {150, 40});
  // The full length is the bar's 60 plus the 10 of frame along the row.
  EXPECT_EQ(lone->GetControl()->Width(), 70);
  EXPECT_EQ(lone->GetControl()->Left(), 150);
}

TEST_F(DockTest, FullScreenTakesTheTopDocksRoomButKeepsItsRows) {
  for (int i = 0; i < 2; ++i) Dock(AddFixedBar(30, 60, 22), dsTop, {0, i * 30});
  TdxDockControl* dock = DockOf(dsTop);
  ASSERT_EQ(dock->GetRowCount(), 2);
  // Two rows of 22 plus a frame of 4 each give 52.
  EXPECT_EQ(dock->Height(), 52);
  Manager->SetFullScreenMode(true);
  EXPECT_EQ(dock->Height(), 0);
  // Height falls to 0 while the rows stay, which is what lets the dock return to 52 without
  // docking the bars again.
  EXPECT_EQ(dock->GetRowCount(), 2);
  Manager->SetFullScreenMode(false);
  EXPECT_EQ(dock->Height(), 52);
}

TEST_F(DockTest, AHiddenDockedBarComesBackToItsRowAndPlace) {
  Dock(AddFixedBar(30, 60, 22), dsTop, {0, 0});
  TxpBar* bar = AddFixedBar(30, 60, 22);
  Dock(bar, dsTop, {0, 30});
  Dock(AddFixedBar(30, 60, 22), dsTop, {0, 60});
  bar->GetControl()->SetLeft(0);
  TdxDockControl* dock = DockOf(dsTop);
  DockOf(dsTop)->MoveBarControl(bar->GetControl(), dock->ClientToScreen({140, 27}));
  // The place is read back after the move instead of being taken from the drop point, since the
  // later checks compare with where the bar really landed.
  const int left = bar->GetControl()->Left(), top = bar->GetControl()->Top();
  ASSERT_EQ(top, 26);
  bar->SetVisible(false);
  EXPECT_EQ(dock->GetRowCount(), 2);
  // While hidden, the bar still reports its row and docked left; the checks after showing it again
  // expect that same place.
  EXPECT_EQ(bar->Row(), 1);
  EXPECT_EQ(bar->DockedLeft(), left);
  bar->SetVisible(true);
  EXPECT_EQ(dock->GetRowCount(), 2) << "back beside the bar it shared its row with";
  EXPECT_EQ(bar->GetControl()->Left(), left);
  EXPECT_EQ(bar->GetControl()->Top(), top);
}

TEST_F(DockTest, DockUnderAMovingBarAndCanDock) {
  TxpBar* bar = AddFixedBar(30, 60, 22);
  bar->SetFloatLeft(300);
  bar->SetFloatTop(300);
  bar->SetVisible(true);
  TdxDockControl* top = DockOf(dsTop);
  const gui::TPoint overTop = top->ClientToScreen({50, 5});
  TxpBarDockingStyle style;
  TdxDockControl* dock;
  Manager->Bars()->GetDockZoneAtPos(bar->GetControl(), overTop, false, style, dock);
  EXPECT_EQ(style, dsTop);
  EXPECT_EQ(dock, top);
  Manager->Bars()->GetDockZoneAtPos(bar->GetControl(), overTop, true, style, dock);
  EXPECT_EQ(style, dsNone) << "Ctrl held";
  // Three separate gates can refuse a dock: the bar's style mask, the manager's mask and the
  // OnDocking handler. Each mask is set back to 0 before the next gate is tried, so a refusal can
  // come from one source only.
  bar->SetNotDocking(DockingStyleBit(dsTop));
  EXPECT_FALSE(Manager->CanDock(bar, dsTop, top));
  bar->SetNotDocking(0);
  Manager->SetNotDocking(DockingStyleBit(dsTop));
  EXPECT_FALSE(Manager->CanDock(bar, dsTop, top));
  Manager->SetNotDocking(0);
  // The handler refuses the top style alone, so the bottom dock must still be allowed.
  Manager->OnDocking = [](TxpBar*, TxpBarDockingStyle s, TdxDockControl*, bool& can) { can = s != dsTop; };
  EXPECT_FALSE(Manager->CanDock(bar, dsTop, top));
  EXPECT_TRUE(Manager->CanDock(bar, dsBottom, DockOf(dsBottom)));
}

TEST_F(DockTest, AFloatingBarDocksOnlyAfterStayingOverTheDockForTheWaitTime) {
  gui::test::TFakeClock clock;
  TxpBar* bar = AddFixedBar(30, 60, 22);
  bar->SetFloatLeft(300);
  bar->SetFloatTop(300);
  bar->SetVisible(true);
  TCustomdxBarControl* window = bar->GetControl();
  TdxDockControl* top = DockOf(dsTop);
  TdxBars* bars = Manager->Bars();
  const gui::TPoint far = Form->ClientToScreen({200, 200});
  // Starts the move without the message loop of MoveBar, so the test can feed positions itself and
  // step the clock between them.
  bars->BeginMoving(window, window->ClientToScreen({2, 2}));
  ASSERT_TRUE(bars->Moving());

  bars->MoveBarTo(window, top->ClientToScreen({50, 5}), true, false);
  EXPECT_EQ(bar->GetDockingStyle(), dsNone) << "Ctrl keeps it floating";
  bars->MoveBarTo(window, top->ClientToScreen({50, 5}), false, false);
  EXPECT_EQ(bar->GetDockingStyle(), dsNone) << "waiting";
  bars->MoveBarTo(window, far, false, false);
  // 30 is longer than the wait, which is over by 25 in the second half, so a wait that survived
  // leaving the dock would dock the bar here.
  clock.Advance(30);
  gui::test::PumpPending();
  EXPECT_EQ(bar->GetDockingStyle(), dsNone) << "it left within the wait";

  bars->MoveBarTo(window, top->ClientToScreen({50, 5}), false, false);
  clock.Advance(20);
  gui::test::PumpPending();
  EXPECT_EQ(bar->GetDockingStyle(), dsNone);
  // The bar still floats at 20 and is docked at 25. No MoveBarTo call comes between, so the
  // docking follows from the elapsed time and the pump, not from another mouse move.
  clock.Advance(5);
  gui::test::PumpPending();
  EXPECT_EQ(bar->GetDockingStyle(), dsTop);
  EXPECT_EQ(window->DockControl(), top);
  bars->EndMoving();
  EXPECT_FALSE(window->Moving());
}

TEST_F(DockTest, EscOrTheButtonReleaseEndsTheMoveLoopAndReleasesTheCapture) {
  gui::test::TFakeClock clock;
  TxpBar* bar = AddFixedBar(30, 60, 22);
  Dock(bar, dsTop, {0, 0});
  TCustomdxBarControl* window = bar->GetControl();
  for (const gui::UINT end : {gui::WM_KEYDOWN, gui::WM_LBUTTONUP}) {
    // Posted before MoveBar because that call runs its own loop and returns only when the move
    // ends; with nothing queued it would keep waiting.
    gui::PostMessage(Form->Handle(), end, end == gui::WM_KEYDOWN ? gui::VK_ESCAPE : 0, 0);
    Manager->Bars()->MoveBar(window, window->ClientToScreen({3, 3}));
    EXPECT_EQ(gui::GetCapture(), nullptr);
    EXPECT_FALSE(Manager->Bars()->Moving());
    EXPECT_FALSE(window->Moving());
    EXPECT_EQ(bar->GetDockingStyle(), dsTop);
    EXPECT_EQ(DockOf(dsTop)->GetRowCount(), 1);
  }
  bar->SetNotDocking(dsAllStyles);
  gui::PostMessage(Form->Handle(), gui::WM_LBUTTONUP, 0, 0);
  Manager->Bars()->MoveBar(window, window->ClientToScreen({3, 3}));
  EXPECT_FALSE(Manager->Bars()->Moving()) << "refused for a bar that docks nowhere";
  // Clears the queue of the release posted above, which a refused move does not consume.
  gui::test::PumpPending();
}

TEST_F(DockTest, ShadowsAreTwoOpaquePixelsOnAPaletteScreenAndFadeAbove) {
  gui::OverrideScreenBitsPerPixel(8);
  EXPECT_EQ(BarShadowSize(), 2);
  {
    gui::HWND owner = Form->Handle();
    TdxBarShadow shadow(owner);
    shadow.SetOwnerBounds(gui::TRect{}, gui::TRect{100, 100, 200, 150});
    ASSERT_GT(shadow.PartCount(), 0);
    EXPECT_EQ(gui::GetWindowLong(shadow.Part(0)->Handle(), gui::GWL_EXSTYLE) & gui::WS_EX_LAYERED, 0);
  }
  gui::OverrideScreenBitsPerPixel(0);
  EXPECT_EQ(BarShadowSize(), 4);
  const std::vector<uint8_t> plain = BarShadowAlpha(TdxBarShadowPartKind::spHorizontal, 0, 10, 4, 4);
  // The middle column fades by 15 a row: 60, 45, 30, 15. The array is stored row by row, so row 2
  // is read at index 25 and holds 30.
  for (int row = 0; row < 4; ++row) EXPECT_EQ(plain[static_cast<std::size_t>(row * 10 + 5)], 60 - 15 * row);
  const std::vector<uint8_t> cornered = BarShadowAlpha(TdxBarShadowPartKind::spHorizontal, scLeft | scRight, 10, 4, 4);
  EXPECT_LT(cornered[0], cornered[3]);
  EXPECT_LT(cornered[9], cornered[6]);
  EXPECT_EQ(cornered[5], 60);
  const std::vector<uint8_t> vertical = BarShadowAlpha(TdxBarShadowPartKind::spVertical, scTop, 4, 10, 4);
  // A vertical part fades across its width of 4 instead. Row 9 starts at index 36 with 60 and ends
  // at 39 with 15; the top row is weaker because of the corner there.
  EXPECT_EQ(vertical[9 * 4 + 0], 60);
  EXPECT_EQ(vertical[9 * 4 + 3], 15);
  EXPECT_LT(vertical[0], vertical[9 * 4]);

  TdxBarShadow shadow(Form->Handle());
  // The first rectangle sits on top of the second, sharing the edge at y 100, which makes the join
  // horizontal. The later pair meets at x 100, side by side, and gives the opposite answer.
  shadow.SetOwnerBounds(gui::TRect{100, 80, 160, 100}, gui::TRect{100, 100, 250, 200});
  EXPECT_TRUE(shadow.Horizontal());
  shadow.SetVisible(true);
  for (int i = 0; i < shadow.PartCount(); ++i) {
    gui::HWND part = shadow.Part(i)->Handle();
    // HTTRANSPARENT passes the mouse on to the window of the same thread underneath, so a shadow
    // does not catch clicks.
    EXPECT_EQ(gui::SendMessage(part, gui::WM_NCHITTEST, 0, 0), gui::HTTRANSPARENT);
    EXPECT_NE(gui::GetWindowLong(part, gui::GWL_EXSTYLE) & gui::WS_EX_TRANSPARENT, 0);
  }
  TdxBarShadow side(Form->Handle());
  side.SetOwnerBounds(gui::TRect{50, 100, 100, 120}, gui::TRect{100, 90, 200, 200});
  EXPECT_FALSE(side.Horizontal());
}

TEST_F(DockTest, AFloatingBarCastsAShadowWhenTheManagerAsks) {
  TxpBar* bar = AddFixedBar(30, 60, 22);
  bar->SetFloatLeft(300);
  bar->SetFloatTop(300);
  bar->SetVisible(true);
  ASSERT_NE(bar->GetControl()->Shadow(), nullptr);
  EXPECT_TRUE(bar->GetControl()->Shadow()->Visible());
  // The shadow object stays and is only hidden, so it can still be asked for its state; the bar
  // itself remains on screen.
  Manager->SetUseShadow(false);
  EXPECT_FALSE(bar->GetControl()->Shadow()->Visible());
  EXPECT_TRUE(bar->Visible());
}

}  // namespace
