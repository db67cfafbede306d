// Servers' floating windows and the host's floating bars on real top-level windows: the
// transparency levels by the cursor's distance, automatic and command transparency, following the
// floating bars on activation and the hide-floating toggle.
#include <gtest/gtest.h>

#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "platform/SafeCall.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ProcessCursor.h"
#include "platform/gui/Winapi.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"

namespace {

// A server's floating window: a real top-level window that records what the host asks of it.
class TFloatingDouble : public IFloatingWindow {
 public:
  // With shown false the form gets its bounds but stays hidden, which stands for a window its
  // server has closed.
  TFloatingDouble(const TRect& bounds, bool shown) {
    Form.SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    if (shown) Form.Show();
  }
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IFloatingWindow::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetHandle(HWND& handle) override { return handle = Form.Handle(), S_OK; }
  HRESULT InitTransparent() override { return Log.push_back("Init"), S_OK; }
  HRESULT DoneTransparent() override { return Log.push_back("Done"), S_OK; }
  HRESULT SetTransparencyLevel(int32_t level) override { return Log.push_back("Level " + std::to_string(level)), S_OK; }
  // The answer is written even when VisibleStatus is a failure, so a host that ignored the status
  // would act on WantsToBeSeen.
  HRESULT GetVisible(bool& visible) override {
    visible = WantsToBeSeen;
    return VisibleStatus;
  }

  // Reads the real window state. WantsToBeSeen is just what the server answers, and the two can
  // differ.
  bool Shown() { return gui::IsWindowVisible(Form.Handle()) != 0; }
  TRect Place() {
    TRect rect;
    gui::GetWindowRect(Form.Handle(), rect);
    return rect;
  }
  // Hands out the entries and empties the log, so the next check sees what was called since this
  // one.
  std::vector<std::string> TakeLog() { return std::exchange(Log, {}); }

  gui::TForm Form{nullptr};
  bool WantsToBeSeen = true;
  HRESULT VisibleStatus = S_OK;
  std::vector<std::string> Log;
};

using TLines = std::vector<std::string>;

// Sets known transparency preferences and restores the old ones afterwards, since they are shared
// beyond one test. The levels are percentages of 255: the highest, 80, gives 204 and the lowest,
// 20, gives 51.
class FloatingWindows : public TGUIManagerTest {
 protected:
  // FSaved is filled in the initializer list, before the body overwrites the preferences.
  FloatingWindows() : FSaved(GetSystemPreferences()) {
    TSystemPreferences& preferences = GetSystemPreferences();
    preferences.AutoTransparentToolbars = true;
    preferences.DynamicAutoTransparency = true;
    preferences.TransparencyHighest = 80;
    preferences.TransparencyLowest = 20;
    preferences.TransparencyForce = 10;
  }
  ~FloatingWindows() override {
    TSystemPreferences& preferences = GetSystemPreferences();
    preferences.AutoTransparentToolbars = FSaved.AutoTransparentToolbars;
    preferences.DynamicAutoTransparency = FSaved.DynamicAutoTransparency;
    preferences.TransparencyHighest = FSaved.TransparencyHighest;
    preferences.TransparencyLowest = FSaved.TransparencyLowest;
    preferences.TransparencyForce = FSaved.TransparencyForce;
    // The windows are destroyed after this body, and their constant reference counts keep nothing
    // alive. Both references to the manager therefore have to go here.
    Manager = nullptr;
    Client.Manager = nullptr;  // before the windows its lists still hold
  }
  // Creates a window, registers it with the manager and pumps its messages. The returned reference
  // stays valid when more windows are added, because the vector moves the owning pointers and not
  // the windows.
  TFloatingDouble& MakeWindow(const TRect& bounds, bool shown = true) {
    Windows.push_back(std::make_unique<TFloatingDouble>(bounds, shown));
    EXPECT_EQ(Object->RegisterFloatingWindow(Windows.back().get()), S_OK);
    gui::test::PumpPending();
    return *Windows.back();
  }
  bool TransparentByUser() {
    // Starts at a value that is neither on nor off as the tests set them, though it would read as
    // on if the call wrote nothing.
    int32_t on = 7;
    EXPECT_EQ(Manager->GetTransparentByUser(on), S_OK);
    return on != 0;
  }

  std::vector<std::unique_ptr<TFloatingDouble>> Windows;

 private:
  // Copies just the five fields that the fixture changes, and the destructor writes back the same
  // five. A test that changes another preference has to extend both.
  struct TSavedPreferences {
    explicit TSavedPreferences(const TSystemPreferences& p)
        : AutoTransparentToolbars(p.AutoTransparentToolbars), DynamicAutoTransparency(p.DynamicAutoTransparency),
          TransparencyHighest(p.TransparencyHighest), TransparencyLowest(p.TransparencyLowest),
          TransparencyForce(p.TransparencyForce) {}
    bool AutoTransparentToolbars, DynamicAutoTransparency;
    int32_t TransparencyHighest, TransparencyLowest, TransparencyForce;
  } FSaved;
};

TEST_F(FloatingWindows, LevelsFollowTheCursorsDistanceWhileAutomaticTransparencyRuns) {
  TFloatingDouble& window = MakeWindow(TRect{100, 100, 300, 200});
  const HWND handle = window.Form.Handle();
  const TRect place = window.Place();
  EXPECT_EQ(Object->GetTransparencyLevel(handle), 204);  // no automatic transparency: the least
  ASSERT_EQ(Object->BeginTransparency(place), S_OK);

  // With force 10 the level climbs from 51 to 204 over 100 pixels, so a distance d adds 153 * d /
  // 100. The added part is rounded before the sum: 76.5 becomes 76 and gives 127, and 15.3 becomes
  // 15 and gives 66. Distance is the straight line to the nearest point of the window, so 30
  // across and 40 down count as 50.
  struct TCase {
    const char* Where;
    TPoint Cursor;
    int Level;
  } const cases[] = {
      {"over the window", {place.Left + 10, place.Top + 10}, 51},
      {"on its edge", {place.Right, place.Top}, 51},
      {"50 pixels right", {place.Right + 50, place.Top + 5}, 127},  // 51 + 76.5 rounded to even
      {"30 across and 40 down", {place.Right + 30, place.Bottom + 40}, 127},
      {"100 pixels above", {place.Left + 5, place.Top - 100}, 204},
      {"far away", {place.Right + 400, place.Bottom + 300}, 204},
      {"10 pixels left", {place.Left - 10, place.Top + 5}, 66},  // 51 + 15.3
  };
  for (const TCase& c : cases) {
    gui::SetCursorPos(c.Cursor.X, c.Cursor.Y);
    EXPECT_EQ(Object->GetTransparencyLevel(handle), c.Level) << c.Where;
  }
  // The cursor is still 10 pixels left of the window from the last case. Without dynamic
  // transparency the distance no longer counts and the level is the lowest, 51 instead of 66.
  GetSystemPreferences().DynamicAutoTransparency = false;
  EXPECT_EQ(Object->GetTransparencyLevel(handle), 51);
  GetSystemPreferences().DynamicAutoTransparency = true;
  // With force 0 there is no distance over which to fade, so even 10 pixels away gives the highest
  // level.
  GetSystemPreferences().TransparencyForce = 0;
  EXPECT_EQ(Object->GetTransparencyLevel(handle), 204);
  ASSERT_EQ(Object->EndTransparency(), S_OK);
  EXPECT_EQ(Object->GetTransparencyLevel(handle), 204);
}

TEST_F(FloatingWindows, AutomaticTransparencyTakesTheWindowsMeetingTheRectangleOnce) {
  // Makes the level a constant 51, so the logs do not depend on where the cursor is.
  GetSystemPreferences().DynamicAutoTransparency = false;
  TFloatingDouble& under = MakeWindow(TRect{100, 100, 300, 200});
  TFloatingDouble& elsewhere = MakeWindow(TRect{600, 400, 700, 500});
  // Overlaps the first window from 250 to 300 across and 150 to 200 down. The second starts at 600
  // and is not touched.
  const TRect work{250, 150, 400, 300};

  ASSERT_EQ(Object->BeginTransparency(work), S_OK);
  EXPECT_EQ(under.TakeLog(), (TLines{"Init", "Level 51"}));
  EXPECT_TRUE(elsewhere.TakeLog().empty());
  // This rectangle would take in both windows, but a second begin neither adds windows nor repeats
  // Init.
  ASSERT_EQ(Object->BeginTransparency(TRect{0, 0, 1000, 1000}), S_OK);  // already running: nothing
  EXPECT_TRUE(under.TakeLog().empty());
  EXPECT_TRUE(elsewhere.TakeLog().empty());
  // An update sends the level again to the windows already taken, without another Init.
  ASSERT_EQ(Object->UpdateTransparency(), S_OK);
  EXPECT_EQ(under.TakeLog(), TLines{"Level 51"});

  // The call reports success although the state does not change, so the getter has to be asked.
  ASSERT_EQ(Manager->SetTransparentByUser(-1), S_OK);  // ignored while automatic transparency runs
  EXPECT_FALSE(TransparentByUser());

  ASSERT_EQ(Object->EndTransparency(), S_OK);
  // Done comes first and one more level follows it. That level is still 51, not the 204 that
  // GetTransparencyLevel gives once transparency has ended.
  EXPECT_EQ(under.TakeLog(), (TLines{"Done", "Level 51"}));
  ASSERT_EQ(Object->UpdateTransparency(), S_OK);  // nothing is transparent any more
  EXPECT_TRUE(under.TakeLog().empty());

  // Off in the preferences: no automatic transparency at all.
  GetSystemPreferences().AutoTransparentToolbars = false;
  ASSERT_EQ(Object->BeginTransparency(work), S_OK);
  EXPECT_TRUE(under.TakeLog().empty());
}

TEST_F(FloatingWindows, CommandTransparencyKeepsAutomaticTransparencyOut) {
  TFloatingDouble& under = MakeWindow(TRect{100, 100, 300, 200});
  // The value -1 switches command transparency on and 0 switches it off.
  ASSERT_EQ(Manager->SetTransparentByUser(-1), S_OK);
  EXPECT_TRUE(TransparentByUser());
  ASSERT_EQ(Object->BeginTransparency(under.Place()), S_OK);
  ASSERT_EQ(Object->EndTransparency(), S_OK);
  // The log has not been taken since the window was made. It shows that neither the command nor
  // the begin and end under it called the server's window, although the rectangle was the window's
  // own.
  EXPECT_TRUE(under.TakeLog().empty());
  EXPECT_TRUE(TransparentByUser());
  ASSERT_EQ(Manager->SetTransparentByUser(0), S_OK);
  EXPECT_FALSE(TransparentByUser());
  ASSERT_EQ(Object->BeginTransparency(under.Place()), S_OK);
  // Once the command is off, automatic transparency starts again. Just the first entry is checked,
  // because the level after it depends on the cursor in dynamic mode.
  EXPECT_EQ(under.TakeLog().front(), "Init");
}

TEST_F(FloatingWindows, WindowsFollowTheFloatingBarsWithoutMovingOrActivating) {
  gui::TForm main(nullptr);
  main.SetBounds(0, 0, 400, 300);
  main.Show();
  gui::test::PumpPending();
  // Registered before the others, so that its failure would show if it stopped the walk through
  // the list.
  TFloatingDouble& failing = MakeWindow(TRect{300, 400, 400, 500});
  failing.VisibleStatus = E_FAIL;  // left as it is; the others still follow
  TFloatingDouble& palette = MakeWindow(TRect{500, 100, 650, 300});
  TFloatingDouble& closed = MakeWindow(TRect{500, 400, 650, 500}, false);
  closed.WantsToBeSeen = false;
  const TRect place = palette.Place();
  main.SetFocus();
  gui::test::PumpPending();
  // Remembered to prove that showing the palette again does not take activation away from the main
  // form.
  const HWND active = gui::GetActiveWindow();
  EXPECT_EQ(active, main.Handle());

  // The hook must have been installed already. The test calls it directly in place of the bar
  // manager, so no host bar is involved.
  ASSERT_TRUE(xpbars::OnFloatingBarsShown);
  xpbars::OnFloatingBarsShown(false);  // the bar manager hid its floating bars: deactivation
  EXPECT_FALSE(palette.Shown());
  EXPECT_TRUE(failing.Shown());
  EXPECT_EQ(palette.Place(), place);
  xpbars::OnFloatingBarsShown(true);
  EXPECT_TRUE(palette.Shown());
  EXPECT_FALSE(closed.Shown());  // it does not want to be seen
  EXPECT_EQ(palette.Place(), place);
  EXPECT_EQ(gui::GetActiveWindow(), active);

  // A window the toggle hid stays hidden over activation changes.
  ASSERT_EQ(Manager->ToggleHideFloating(0), S_OK);
  xpbars::OnFloatingBarsShown(false);
  xpbars::OnFloatingBarsShown(true);
  EXPECT_FALSE(palette.Shown());
  ASSERT_EQ(Manager->ToggleHideFloating(0), S_OK);
  EXPECT_TRUE(palette.Shown());
}

TEST_F(FloatingWindows, TheToggleRestoresExactlyWhatItHid) {
  TFloatingDouble& first = MakeWindow(TRect{100, 100, 200, 200});
  TFloatingDouble& second = MakeWindow(TRect{300, 100, 400, 200});
  // This window is hidden but still answers that it wants to be visible. The toggle must go by
  // what it hid itself, not by that answer.
  TFloatingDouble& closed = MakeWindow(TRect{500, 100, 600, 200}, false);
  // The selector chooses among the host's own bars. The servers' windows are hidden and restored
  // with any of the three values.
  for (int32_t selector : {0, 1, 2}) {
    ASSERT_EQ(Manager->ToggleHideFloating(selector), S_OK);
    EXPECT_FALSE(first.Shown() || second.Shown() || closed.Shown()) << selector;
    ASSERT_EQ(Manager->ToggleHideFloating(selector), S_OK);
    EXPECT_TRUE(first.Shown() && second.Shown()) << selector;
    EXPECT_FALSE(closed.Shown()) << selector;
  }
  // A window its server unregisters while hidden is not shown again by the host.
  ASSERT_EQ(Manager->ToggleHideFloating(0), S_OK);
  // Removes the window from the list while the toggle has it hidden. Of three registered windows
  // two remain, the closed one among them.
  ASSERT_EQ(Object->UnregisterFloatingWindow(&second), S_OK);
  EXPECT_EQ(Object->FloatingWindowCount(), 2);
  ASSERT_EQ(Manager->ToggleHideFloating(0), S_OK);
  EXPECT_TRUE(first.Shown());
  EXPECT_FALSE(second.Shown());

  // Valid selectors are 0 to 2, so these are the nearest values outside. The call must fail and
  // also leave error information for the thread whose message names the rejected number.
  for (int32_t bad : {-1, 3}) {
    EXPECT_TRUE(Failed(Manager->ToggleHideFloating(bad)));
    std::string source, message;
    ASSERT_TRUE(TakeThreadErrorInfo(source, message));
    EXPECT_NE(message.find(std::to_string(bad)), std::string::npos) << message;
  }
  EXPECT_TRUE(Failed(Object->RegisterFloatingWindow(nullptr)));
}

// The host's own floating bars beside the servers' windows: toolbars and panel bars of one bar
// manager on a form.
class FloatingBars : public FloatingWindows {
 protected:
  FloatingBars() {
    Form = new gui::TForm(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    // Creates the window handle without showing the form.
    Form->HandleNeeded();
    BarManager = new xpbars::TxpBarManager(Form);
  }
  ~FloatingBars() override {
    // The bars module is reset while the form still exists. The base destructor runs after this
    // one, so the GUI manager and the servers' windows go last.
    xpbars::ResetBarsModuleForTests();
    delete Form;
  }
  // Builds a floating bar of the manager: a panel bar when panelBar is true, otherwise a toolbar.
  // Position and client size are set before the bar is undocked and made visible, so it first
  // appears in its place. The pump lets its window settle before the caller looks at it.
  xpbars::TxpDxBar* AddFloating(bool panelBar, const TRect& place, bool visible = true) {
    auto* bar = new xpbars::TxpDxBar();
    bar->SetCollection(BarManager->Bars());
    bar->SetIsNewBar(panelBar);
    bar->SetFloatLeft(place.Left);
    bar->SetFloatTop(place.Top);
    bar->SetFloatClientWidth(place.Width());
    bar->SetFloatClientHeight(place.Height());
    bar->SetDockingStyle(dsNone);
    bar->SetVisible(visible);
    gui::test::PumpPending();
    return bar;
  }
  // A window fades through the layered style, so this bit tells whether the bar is transparent at
  // the moment. The bar needs a bar control, so do not ask it of a bar that has none.
  static bool Layered(xpbars::TxpDxBar* bar) {
    return (gui::GetWindowLong(bar->BarControl()->Handle(), gui::GWL_EXSTYLE) & gui::WS_EX_LAYERED) != 0;
  }
  static TRect PlaceOf(xpbars::TxpDxBar* bar) {
    TRect rect;
    gui::GetWindowRect(bar->BarControl()->Handle(), rect);
    return rect;
  }

  gui::TForm* Form = nullptr;
  xpbars::TxpBarManager* BarManager = nullptr;
};

TEST_F(FloatingBars, AutomaticTransparencyFadesTheBarWindowsItMeetsAndRepaintsThemAtTheEnd) {
  // Fixes the level at 51 wherever the cursor is.
  GetSystemPreferences().DynamicAutoTransparency = false;
  xpbars::TxpDxBar* under = AddFloating(false, TRect{400, 100, 520, 140});
  xpbars::TxpDxBar* elsewhere = AddFloating(false, TRect{700, 500, 800, 540});
  ASSERT_TRUE(under->BarControl() && elsewhere->BarControl());
  TFloatingDouble& palette = MakeWindow(TRect{420, 130, 560, 260});
  // Covers the first toolbar completely and part of the palette, while the second toolbar starts
  // at 700, beyond its right edge at 600.
  const TRect work{380, 80, 600, 200};

  ASSERT_EQ(Object->BeginTransparency(work), S_OK);
  EXPECT_TRUE(Layered(under));
  EXPECT_EQ(under->BarControl()->TransparentValue(), 51);
  EXPECT_FALSE(Layered(elsewhere));
  // Bars and servers' windows are taken by the same begin and get the same level.
  EXPECT_EQ(palette.TakeLog(), (TLines{"Init", "Level 51"}));

  ASSERT_EQ(Object->EndTransparency(), S_OK);
  EXPECT_FALSE(Layered(under));
  EXPECT_EQ(palette.TakeLog().front(), "Done");
  TRect pending;
  // No messages are pumped after the end, so an empty update region means that the repaint
  // happened inside EndTransparency.
  EXPECT_FALSE(gui::GetUpdateRect(under->BarControl()->Handle(), &pending, false));  // repainted already
}

TEST_F(FloatingBars, CommandTransparencyFadesEveryBarWindowAndOutlastsEndTransparency) {
  xpbars::TxpDxBar* toolbar = AddFloating(false, TRect{400, 100, 520, 140});
  xpbars::TxpDxBar* panel = AddFloating(true, TRect{600, 300, 760, 460});
  ASSERT_EQ(Manager->SetTransparentByUser(-1), S_OK);
  // Both kinds of bar fade, wherever they are, since the command takes no rectangle. The level is
  // 80 percent of 255.
  for (xpbars::TxpDxBar* bar : {toolbar, panel}) {
    EXPECT_TRUE(Layered(bar));
    EXPECT_EQ(bar->BarControl()->TransparentValue(), 204);  // the least transparent alpha
  }
  // No automatic transparency was begun, and ending it must not clear what the command set.
  ASSERT_EQ(Object->EndTransparency(), S_OK);
  EXPECT_TRUE(Layered(toolbar) && Layered(panel));
  ASSERT_EQ(Manager->SetTransparentByUser(0), S_OK);
  EXPECT_FALSE(Layered(toolbar) || Layered(panel));
}

TEST_F(FloatingBars, TheToggleHidesBySelectorAndRestoresOnlyWhatItHidAndIsStillFloating) {
  xpbars::TxpDxBar* panel = AddFloating(true, TRect{400, 300, 560, 460});
  xpbars::TxpDxBar* toolbar = AddFloating(false, TRect{400, 100, 520, 140});
  // Added invisible, so it shows whether the restoring toggle also brings up bars it did not hide.
  xpbars::TxpDxBar* closed = AddFloating(false, TRect{600, 100, 720, 140}, false);
  TFloatingDouble& palette = MakeWindow(TRect{700, 300, 800, 400});
  // Selector 0 hides panel bars, 1 hides toolbars and 2 hides both. The palette belongs to a
  // server and goes with any of them.
  struct TCase {
    int32_t Selector;
    bool PanelHidden, ToolbarHidden;
  } const cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const TCase& c : cases) {
    ASSERT_EQ(Manager->ToggleHideFloating(c.Selector), S_OK);
    EXPECT_EQ(panel->Visible(), !c.PanelHidden) << c.Selector;
    EXPECT_EQ(toolbar->Visible(), !c.ToolbarHidden) << c.Selector;
    EXPECT_FALSE(closed->Visible()) << c.Selector;
    EXPECT_FALSE(palette.Shown()) << c.Selector;
    // The same selector again restores the bars and the palette, so the next case starts from the
    // same state.
    ASSERT_EQ(Manager->ToggleHideFloating(c.Selector), S_OK);
    EXPECT_TRUE(panel->Visible() && toolbar->Visible()) << c.Selector;
    EXPECT_FALSE(closed->Visible()) << c.Selector;  // closed before the toggle: stays closed
    EXPECT_TRUE(palette.Shown()) << c.Selector;
  }
  // A remembered bar docked in the meantime is left docked and hidden.
  ASSERT_EQ(Manager->ToggleHideFloating(0), S_OK);
  // Selector 0 has hidden the panel and remembers it. Docking it now means it is no longer
  // floating when the second toggle restores, so it is passed over while the palette comes back.
  panel->SetDockingStyle(dsLeft);
  ASSERT_EQ(Manager->ToggleHideFloating(0), S_OK);
  EXPECT_FALSE(panel->Visible());
  EXPECT_TRUE(palette.Shown());
}

}  // namespace
