// The bar manager: binding to its form with both refusals, sizes, the five bar colours from the
// system colours (and their rebuild on a change), fonts, the hooks' lifetime, keeping floating bars
// on screen after screen changes, and the module routines.
#include <cmath>

#include "BarTestSupport.h"
#include "preferences/BarHideFloating.h"
#include "bars/manager/XPBarRoutines.h"
#include "base/RT_Numbers.h"
#include "platform/gui/ScreenColors.h"

using namespace xpbars;
using namespace bartest;

namespace {

using ManagerTest = BarsTest;

// Runs `f` and returns the message of the std::exception it throws, or an empty string if it
// returns normally. An exception of another type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The fixture has already put a manager on `Form`, so the second construction there must be
// refused. Both refusals come as exceptions from the constructor, which is why the temporaries in
// the lambdas need no clean-up.
TEST_F(ManagerTest, OwnerMustBeAFormWithoutAManagerAndNilMeansTheMainForm) {
  gui::TComponent notAForm(nullptr);
  EXPECT_EQ(ErrorOf([&] { TxpBarManager m(&notAForm); }), "TxpBarManager should have as Owner - TForm (TCustomForm)");
  EXPECT_EQ(ErrorOf([&] { TxpBarManager m(Form); }), "Form should have only a single TxpBarManager");
  // A refused constructor must leave no trace: the lookup by form still finds the fixture's
  // manager and the list still holds one entry. A null form is a valid question and gives null.
  EXPECT_EQ(TxpBarManager::BarManagerByForm(Form), Manager) << "the first manager stays";
  EXPECT_EQ(BarManagerList().Count(), 1);
  EXPECT_EQ(TxpBarManager::BarManagerByForm(nullptr), nullptr);

  // A separate form plays the main form because `Form` already has its manager and would be
  // refused. The application object outlives the test, so the old main form is put back before
  // `main` leaves scope, and the manager is deleted while its owner still lives.
  gui::TForm main(nullptr);
  gui::TCustomForm* oldMain = gui::Application->MainForm();
  gui::Application->SetMainForm(&main);
  auto* bound = new TxpBarManager(nullptr);
  EXPECT_EQ(bound->MainForm(), &main);
  EXPECT_EQ(bound->Owner(), &main);
  delete bound;
  gui::Application->SetMainForm(oldMain);
}

// Large icons add 16 to both button sizes, 23 to 39 and 22 to 38, and the real arrow width goes
// from 8 to 18. The sizes are read straight after the switch, so they may not wait for a repaint.
TEST_F(ManagerTest, SizesFollowTheGlyphSize) {
  EXPECT_EQ(Manager->ButtonWidth(), 23);
  EXPECT_EQ(Manager->ButtonHeight(), 22);
  EXPECT_EQ(Manager->RealButtonArrowWidth(), 8);
  Manager->SetLargeIcons(true);
  EXPECT_EQ(Manager->ButtonWidth(), 39);
  EXPECT_EQ(Manager->ButtonHeight(), 38);
  EXPECT_EQ(Manager->RealButtonArrowWidth(), 18);
  Manager->SetLargeButtonArrowWidth(1);
  EXPECT_EQ(Manager->LargeButtonArrowWidth(), 14) << "below 2 is refused";
  // A negative time is not stored either: the getter gives 21 afterwards. The docking zone reads
  // 23 here although the button width has already become 39, so it must not be tied to the current
  // button width.
  Manager->SetWaitForDockingTime(-5);
  EXPECT_EQ(Manager->WaitForDockingTime(), 21);
  EXPECT_EQ(Manager->Bars()->DockingZoneSize(), 23);
}

// The colour a brush paints.
gui::TColor BrushColor(gui::HBRUSH brush) {
  // Painting a small bitmap and reading a pixel back compares what the brush really paints, not
  // its handle. The mask drops the top byte, so that the result can be compared with a plain
  // colour value.
  gui::TBitmap bmp(2, 2);
  gui::FillRect(bmp.Canvas().Handle(), gui::TRect{0, 0, 2, 2}, brush);
  return gui::test::PixelAt(bmp, 0, 0) & 0xFFFFFF;
}

struct SysColors {
  gui::COLORREF face, shadow, hl, win;
};

// `idx` and `val` are matched by position, and the 4 in the call must equal the length of both.
// The change stays in force after the call, so a caller has to save the colours first and set them
// back.
void SetColors(const SysColors& c) {
  const int idx[] = {COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_HIGHLIGHT, COLOR_WINDOW};
  const gui::COLORREF val[] = {c.face, c.shadow, c.hl, c.win};
  gui::SetSysColors(4, idx, val);
}

// One 8-bit channel of a colour; shift 0 is red, 8 green and 16 blue. Ch(0x6A240A, 16) is 0x6A, or
// 106.
int Ch(gui::COLORREF c, int s) { return static_cast<int>((c >> s) & 0xFF); }
gui::COLORREF Per(const std::function<int(int shift)>& f) {
  gui::COLORREF out = 0;
  // The clamp keeps one channel from spilling into its neighbours. Channels of 0, 255 and 255
  // weighted -2, 30 and 72 give 0 + 77 + 184 = 261, which has to become 255; a negative weight can
  // also push a sum below 0.
  for (int s : {0, 8, 16}) out |= static_cast<gui::COLORREF>(std::clamp(f(s), 0, 255)) << s;
  return out;
}

TEST_F(ManagerTest, FiveBrushesFollowTheSystemColoursAndAreRebuiltOnAChange) {
  const SysColors saved{gui::GetSysColor(COLOR_BTNFACE), gui::GetSysColor(COLOR_BTNSHADOW),
                        gui::GetSysColor(COLOR_HIGHLIGHT), gui::GetSysColor(COLOR_WINDOW)};
  // The first two sets have an ordinary face colour and go through the mixing formula. The last
  // two have a black and a white face, where three of the brushes take the highlight colour
  // unmixed.
  const SysColors sets[] = {{0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF},
                            {0x203040, 0x102030, 0xFF8000, 0xF0F0F0},
                            {0x000000, 0x404040, 0x00A0FF, 0xFFFFFF},
                            {0xFFFFFF, 0xA0A0A0, 0x3366CC, 0xEEEEEE}};
  for (const SysColors& c : sets) {
    SetColors(c);  // sent to the form: the manager rebuilds its brushes
    const bool plainFace = c.face == 0 || c.face == 0xFFFFFF;
    // Weights are percentages of face, highlight and window, rounded per term before adding. For
    // the selection brush of the first set the red channel is 212 * -2% = -4, 10 * 30% = 3 and 255
    // * 72% = 184, together 183. Rounding only the sum could differ by one.
    auto mix = [&](int wf, int wh, int ww) {
      return Per([&](int s) { return MulDiv(Ch(c.face, s), wf, 100) + MulDiv(Ch(c.hl, s), wh, 100) + MulDiv(Ch(c.win, s), ww, 100); });
    };
    // Eight tenths of the shadow colour: a channel of 128 becomes 102, so 0x808080 gives 0x666666.
    EXPECT_EQ(BrushColor(Manager->FlatToolbarsBorderBrush()), Per([&](int s) { return MulDiv(Ch(c.shadow, s), 8, 10); }));
    // The face moved 16 percent of the way to white. The red channel 212 of the first set gains
    // MulDiv(43, 16, 100) = 7 and becomes 219. This brush and the border brush have no special
    // case for a black or white face.
    EXPECT_EQ(BrushColor(Manager->FlatToolbarsBrush()),
              Per([&](int s) { return Ch(c.face, s) + MulDiv(255 - Ch(c.face, s), 16, 100); }));
    EXPECT_EQ(BrushColor(Manager->FlatToolbarsDownedBrush()), plainFace ? c.hl : mix(11, 9, 73));
    EXPECT_EQ(BrushColor(Manager->FlatToolbarsDownedSelBrush()), plainFace ? c.hl : mix(14, 44, 40));
    EXPECT_EQ(BrushColor(Manager->FlatToolbarsSelBrush()), plainFace ? c.hl : mix(-2, 30, 72));
  }
  // The saved colours go back before the last check, so that later tests do not run with the
  // fourth set. The shadow brush is compared with a fixed grey, not with a value derived from the
  // sets.
  SetColors(saved);
  EXPECT_EQ(BrushColor(Manager->ShadowBrush()), 0x808080);
}

TEST_F(ManagerTest, BarFontIsTheMenuFontAndTheEditFontFollowsTheIconFontWithASmallestSize) {
  EXPECT_TRUE(Manager->UseSystemFont());
  EXPECT_EQ(Manager->Font().Name(), gui::Screen->MenuFont().Name());
  const int savedIcon = gui::Screen->IconFont().Height();
  // Negative heights count character height, so -9 is smaller than -11. Icon fonts of 9 and 10 are
  // raised to 11 for the edit, 11 stays, and 14 is taken over as it is.
  struct Case {
    int icon, edit;
  } cases[] = {{-9, -11}, {-10, -11}, {-11, -11}, {-14, -14}};
  for (const Case& c : cases) {
    gui::Screen->IconFont().SetHeight(c.icon);
    Manager->TakeSystemFont();
    EXPECT_EQ(Manager->EditFont().Height(), c.edit) << c.icon;
  }
  // The screen's icon font is shared with the other tests, so its height is put back.
  gui::Screen->IconFont().SetHeight(savedIcon);

  // A bar without a font of its own follows the manager's. Setting a name on the bar's font object
  // is enough to give it its own, and from then on the manager's change to Mono no longer reaches
  // it.
  TxpBar* bar = Manager->Bars()->Add();
  Manager->Font().SetName("Serif");
  EXPECT_FALSE(Manager->UseSystemFont()) << "a font change by the program";
  EXPECT_EQ(bar->Font().Name(), "Serif");
  EXPECT_EQ(Manager->Font().Height(), gui::Screen->MenuFont().Height()) << "scaled: the system height";
  bar->Font().SetName("Sans");
  EXPECT_TRUE(bar->UseOwnFont());
  Manager->Font().SetName("Mono");
  EXPECT_EQ(bar->Font().Name(), "Sans");
}

// Two managers on two forms share the hooks: deleting the first must not remove them, deleting the
// last must. The fixture's pointer is cleared with the deletion and ends on a live manager again.
TEST_F(ManagerTest, HooksExistExactlyWhileAManagerDoes) {
  EXPECT_TRUE(BarHooksInstalled());
  gui::TForm second(nullptr);
  auto* other = new TxpBarManager(&second);
  delete Manager;
  Manager = nullptr;
  EXPECT_TRUE(BarHooksInstalled());
  delete other;
  EXPECT_FALSE(BarHooksInstalled());
  Manager = new TxpBarManager(Form);
  EXPECT_TRUE(BarHooksInstalled());
}

// Written without the fixture, because the fixture's own manager would keep the list at one entry
// and the hooks installed. The button belongs to the form, not to the manager, so both orders of
// clean-up meet in one deletion.
TEST(ManagerLifetime, AFormFreedWithItsManagerAndBarsFreesThemAll) {
  auto* form = new gui::TForm(nullptr);
  form->SetBounds(0, 0, 300, 200);
  form->HandleNeeded();
  auto* manager = new TxpBarManager(form);
  TxpBar* docked = manager->Bars()->Add();
  docked->SetDockingStyle(dsTop);
  docked->SetVisible(true);
  TxpBar* floating = manager->Bars()->Add();
  floating->SetVisible(true);
  TdxBarItemLink* link = docked->ItemLinks()->Add();
  link->SetItem(new TxpBarButton(form));
  ASSERT_NE(docked->GetControl(), nullptr);
  delete form;  // docks go with the form's children, then the manager with its components
  EXPECT_EQ(BarManagerList().Count(), 0);
  EXPECT_TRUE(LiveBarControls().empty());
  EXPECT_FALSE(BarHooksInstalled());
}

TEST_F(ManagerTest, FloatingBarsComeBackOnScreenAfterWorkAreaAndDisplayChanges) {
  gui::test::TMonitorOverride screens({{{0, 0, 1024, 768}, {0, 0, 1024, 740}, true, 96}});
  TxpBar* stored = Manager->Bars()->Add();  // floating, never shown: its stored place moves
  stored->SetFloatLeft(3000);
  stored->SetFloatTop(-200);
  stored->SetFloatClientWidth(100);
  stored->SetFloatClientHeight(30);
  TxpBar* shown = AddFixedBar(40, 80, 22);
  shown->SetFloatLeft(200);
  shown->SetFloatTop(200);
  shown->SetVisible(true);
  ASSERT_TRUE(shown->GetControl()->HandleAllocated());
  // The native move puts the window at 1500, 900, outside the 1024 by 768 monitor, after the bar
  // was shown at a legal place. The stored bar, in contrast, has no window and is known only by
  // its float coordinates.
  gui::SetWindowPos(shown->GetControl()->Handle(), nullptr, 1500, 900, 0, 0, gui::SWP_NOSIZE | gui::SWP_NOZORDER);

  gui::SendMessage(Form->Handle(), gui::WM_SETTINGCHANGE, gui::SPI_SETWORKAREA, 0);
  // The stored bar's full width is its client width plus the frame. With a frame of 6 that is 106,
  // so its left edge moves from 3000 to 918, and the top from -200 to 0.
  const int w = 100 + stored->BarNCSizeX(dsNone);
  EXPECT_EQ(stored->FloatLeft(), 1024 - w);
  EXPECT_EQ(stored->FloatTop(), 0);
  gui::TRect r;
  gui::GetWindowRect(shown->GetControl()->Handle(), r);
  // The bottom stops at 740, the end of the work area, and not at the monitor's 768.
  EXPECT_EQ(r.Right, 1024);
  EXPECT_EQ(r.Bottom, 740);

  // The second round leaves on the opposite side and uses the display change message, so the left
  // and top edges are pulled in as well.
  gui::SetWindowPos(shown->GetControl()->Handle(), nullptr, -500, -90, 0, 0, gui::SWP_NOSIZE | gui::SWP_NOZORDER);
  gui::SendMessage(Form->Handle(), gui::WM_DISPLAYCHANGE, 32, 0);
  gui::GetWindowRect(shown->GetControl()->Handle(), r);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
}

TEST_F(ManagerTest, FloatingBarsFollowTheFormsActivationWhenTheSwitchAsksForIt) {
  gui::TForm other(nullptr);
  other.SetBounds(500, 100, 100, 80);
  other.Show();
  Form->Show();
  TxpBar* floating = AddFixedBar(40, 80, 22);
  floating->SetFloatLeft(200);
  floating->SetFloatTop(200);
  floating->SetVisible(true);
  TxpBar* docked = AddFixedBar(40, 80, 22);
  Dock(docked, dsTop, {0, 0});
  const gui::HWND bar = floating->GetControl()->Handle();
  const gui::HWND form = Form->Handle();
  // Each row sets the switch, the bar's starting visibility and the form's state, sends one
  // message and names the expected visibility and hook call. `Other` travels in the message's
  // LPARAM. Minimising works against the switch: on, a shown bar hides; off, a hidden bar is
  // shown.
  const struct {
    const char* What;
    bool Switch, StartShown, Minimised;
    gui::UINT Msg;
    gui::WPARAM W;
    gui::HWND Other;
    bool Shown;
    int Calls;  // OnFloatingBarsShown: -1 none, else the value
  } cases[] = {
      {"deactivated towards no window of the program", true, true, false, gui::WM_ACTIVATE, gui::WA_INACTIVE, nullptr, false, 0},
      {"activated", true, false, false, gui::WM_ACTIVATE, gui::WA_ACTIVE, nullptr, true, 1},
      {"deactivated towards another form", true, true, false, gui::WM_ACTIVATE, gui::WA_INACTIVE, other.Handle(), true, -1},
      {"deactivated towards its own bar", true, true, false, gui::WM_ACTIVATE, gui::WA_INACTIVE, bar, true, -1},
      {"activated while minimised", true, false, true, gui::WM_ACTIVATE, gui::WA_ACTIVE, nullptr, false, -1},
      {"switch off", false, true, false, gui::WM_ACTIVATE, gui::WA_INACTIVE, nullptr, true, -1},
      {"minimised with the switch on", true, true, false, gui::WM_SYSCOMMAND, gui::SC_MINIMIZE, nullptr, false, -1},
      {"minimised with the switch off", false, false, false, gui::WM_SYSCOMMAND, gui::SC_MINIMIZE, nullptr, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    SetBarsHideFloatingPanels(c.Switch);
    // The starting state is set on the native window before the hook is installed, so it cannot
    // count as a call. StartShown is the opposite of the expected result in the rows that must
    // change something.
    gui::ShowWindow(bar, c.StartShown ? gui::SW_SHOWNOACTIVATE : gui::SW_HIDE);
    Form->WindowState = c.Minimised ? gui::TWindowState::wsMinimized : gui::TWindowState::wsNormal;
    int call = -1;
    OnFloatingBarsShown = [&](bool shown) { call = shown ? 1 : 0; };
    bool captionInactive = false;
    // The form's window procedure is wrapped to see WM_NCACTIVATE with a zero WPARAM, which draws
    // the caption inactive, and hands each message on. It is restored right after the message,
    // because the wrapper refers to locals of this round.
    const gui::TWndMethod old = Form->WindowProc;
    Form->WindowProc = [&](gui::TMessage& m) {
      if (m.Msg == gui::WM_NCACTIVATE && m.WParam == 0) captionInactive = true;
      old(m);
    };
    gui::SendMessage(form, c.Msg, c.W, reinterpret_cast<gui::LPARAM>(c.Other));
    Form->WindowProc = old;
    OnFloatingBarsShown = nullptr;
    EXPECT_EQ(gui::IsWindowVisible(bar) != 0, c.Shown);
    EXPECT_EQ(call, c.Calls);
    EXPECT_EQ(captionInactive, c.Calls == 0) << "the caption is drawn inactive when the bars hide";
    EXPECT_NE(gui::GetActiveWindow(), bar) << "shown without activation";
    EXPECT_TRUE(gui::IsWindowVisible(docked->GetControl()->Handle())) << "docked bars stay";
  }
  Form->WindowState = gui::TWindowState::wsNormal;
  // The switch is set through a free function and would keep the last row's value, so it is left
  // on.
  SetBarsHideFloatingPanels(true);
}

TEST_F(ManagerTest, SelectionIsRememberedAndHooksOfTheHostAreCalledOnlyWhenSet) {
  EXPECT_EQ(GetCustomizingForm(), nullptr);
  EXPECT_EQ(Manager->SelectedItem(), nullptr);
  int shownCalls = 0;
  OnFloatingBarsShown = [&](bool) { ++shownCalls; };
  Manager->ShowFloatingBars(true);
  EXPECT_EQ(shownCalls, 1);
  // The hook refers to the local counter and must be emptied before the test ends. The call after
  // it checks that an empty hook is skipped, since calling an empty std::function throws.
  OnFloatingBarsShown = nullptr;
  Manager->ShowFloatingBars(true);  // no hook: nothing to call
}

// An ampersand is dropped and the character after it kept, so a doubled one leaves one. "&&&x"
// reads as a pair, giving "&", and then a marker before x. A final ampersand has nothing to mark
// and stays.
TEST(BarRoutines, RemoveAmpersandsKeepsOneOfADoubleAndAFinalOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"&File", "File"}, {"Save &As...", "Save As..."}, {"R&&D", "R&D"}, {"End&", "End&"}, {"&&&x", "&x"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(RemoveAmpersands(in), out) << in;
}

// The quit message waits in the queue when the paint loop runs. If the loop swallowed it, the
// program would not end, so it has to be there again with the same exit code.
TEST(BarRoutines, PendingPaintsAreHandledAndAQuitMetIsPostedAgain) {
  gui::PostQuitMessage(7);
  ProcessPaintMessages();
  gui::TMsg msg;
  // Peeking with removal also takes the quit message out of the queue, so that it cannot stop a
  // message loop of a later test.
  ASSERT_TRUE(gui::PeekMessage(msg, nullptr, gui::WM_QUIT, gui::WM_QUIT, gui::PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  gui::Application->ResetTerminated();
}

TEST(BarRoutines, WorkAreaAtAPointIsItsMonitors) {
  // The second monitor loses a strip at its top and the first one at its bottom, so a mixed-up
  // monitor shows in the result. The desktop area has to span both.
  gui::test::TMonitorOverride screens(
      {{{0, 0, 800, 600}, {0, 0, 800, 570}, true, 96}, {{800, 0, 1600, 600}, {800, 20, 1600, 600}, false, 96}});
  EXPECT_EQ(WorkAreaAt({100, 100}), (gui::TRect{0, 0, 800, 570}));
  EXPECT_EQ(WorkAreaAt({900, 100}), (gui::TRect{800, 20, 1600, 600}));
  EXPECT_EQ(DesktopWorkArea(), (gui::TRect{0, 0, 1600, 600}));
}

}  // namespace
