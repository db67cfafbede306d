// The bar module's own small windows and its editing mode: popup menus with their loop, the
// toolbars popup, the hint window and the timing of item hints, the main-menu keys, customising
// mode and the customising popup.
#include <string>
#include <vector>

#include "BarTestSupport.h"
#include "bars/manager/XPBarCursors.h"
#include "bars/manager/XPBarHint.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarPopups.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPItemControls.h"
#include "platform/Sound.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/EditMessages.h"
#include "platform/gui/Menus.h"

using namespace xpbars;
using namespace bartest;

namespace {

// Records what the customising hooks are told; `Refuse` makes it refuse every change.
class TRecordingCustomizingHooks : public IBarCustomizingHooks {
 public:
  // Null until a test sets Dialog, which means that no customising form is reported.
  gui::TCustomForm* GetCustomizingForm() override { return Dialog; }
  // Writes the answer in both directions, so whatever value the caller passed in does not matter.
  void OnCustomizeCanChangeLink(TxpBarManager*, TdxBarItemLink*, bool& allowed) override { allowed = !Refuse; }
  bool OnCustomizeCanDropInto(TxpBarManager*, TdxBarItemLink*, TdxBarItemControl*) override { return !Refuse; }
  void OnCustomizeLinkAdded(TxpBarManager*, TdxBarItemLink*, bool) override { Calls.push_back("added"); }
  void OnCustomizeLinkRemoved(TxpBarManager*, TdxBarItemLink*) override { Calls.push_back("removed"); }
  void OnCustomizeLinkChanged(TxpBarManager*, TdxBarItemLink*) override { Calls.push_back("changed"); }
  void OnCustomizeInsertDropDown(TxpBarManager*, TdxBarItemLink*) override { Calls.push_back("drop-down"); }
  void OnCustomizeInsertLink(TxpBarManager*, TdxBarItemLink*) override { Calls.push_back("link"); }
  void OnCustomizeInsertDuplicate(TxpBarManager*, TdxBarItemLink*) override { Calls.push_back("duplicate"); }
  void OnCustomizeEditLink(TxpBarManager*, TdxBarItemLink*) override { Calls.push_back("edit"); }
  bool Refuse = false;
  // Not owned: the test keeps the form alive while the hooks point to it.
  gui::TCustomForm* Dialog = nullptr;
  // Short names of the calls in the order they came. The two permission questions above leave no
  // entry, so an empty list means that no change was reported.
  std::vector<std::string> Calls;
};

class PopupsTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    Form->Show();
    platform::SetSoundSink([](std::string_view) {});
  }
  void TearDown() override {
    // The hooks belong to a test or to a derived fixture. The global pointer is cleared before the
    // base class tears down, so it is not left pointing at an object that is about to go.
    BarCustomizingHooks = nullptr;
    platform::SetSoundSink(nullptr);
    BarsTest::TearDown();
  }
  // Each bar is docked at the same offset on its side, so the layout decides the final place;
  // tests read positions back instead of assuming them.
  TxpBar* AddBar(TxpBarDockingStyle side, const std::string& caption = "Tools") {
    TxpBar* bar = Manager->Bars()->Add();
    bar->SetCaption(caption);
    Dock(bar, side, {0, 0});
    return bar;
  }
  // Creates the item under the manager and shows it through a new link in the given collection.
  // The position belongs to the link, so tests reach it with GetLinks(0).
  TxpBarButton* AddButton(TdxBarItemLinks* links, const std::string& caption) {
    auto* b = new TxpBarButton(Manager);
    b->SetCaption(caption);
    links->Add()->SetItem(b);
    return b;
  }
  // ItemRect belongs to one link and is in the client coordinates of the window showing that link,
  // so the point must be sent to that same window.
  static gui::TPoint CenterOf(TxpBarItem* item, int link = 0) {
    const gui::TRect r = item->GetLinks(link)->ItemRect;
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  static std::vector<std::string> Captions(TdxBarItemLinks* links) {
    std::vector<std::string> out;
    for (int i = 0; i < links->Count(); ++i) out.push_back(links->GetItem(i)->Item()->Caption());
    return out;
  }
  // The open popup window of the bar module (toolbars or customising popup).
  static TdxBarOwnLinksPopup* OpenOwnLinksPopup() {
    // Searches the live bar windows, so it also serves as the test for a closed popup: null means
    // that none is left.
    for (TCustomdxBarControl* c : LiveBarControls())
      if (auto* p = dynamic_cast<TdxBarOwnLinksPopup*>(c)) return p;
    return nullptr;
  }
  void RightClick(gui::HWND hwnd, gui::TPoint p) {
    // Sent directly with no matching button-up, since the press alone brings up the popup. The
    // pump afterwards handles whatever the press has posted.
    gui::SendMessage(hwnd, gui::WM_RBUTTONDOWN, gui::MK_RBUTTON, gui::MAKELPARAM(p.X, p.Y));
    gui::test::PumpPending();
  }
};

// ---- Popup menus ----

TEST_F(PopupsTest, APopupMenuTakesTheManagerOfItsFormOrElseTheFirstAndNeedsOne) {
  auto* other = new gui::TForm(nullptr);
  auto* second = new TxpBarManager(other);
  // A component that is no form and has no manager of its own, so its menu falls back to the first
  // manager.
  gui::TComponent plain(nullptr);
  auto* ofOther = new TdxBarPopupMenu(other);
  auto* ofPlain = new TdxBarPopupMenu(&plain);
  EXPECT_EQ(ofOther->BarManager(), second);
  EXPECT_EQ(ofPlain->BarManager(), Manager);
  EXPECT_EQ(second->PopupMenus(), std::vector<TdxBarPopupMenu*>{ofOther});
  delete ofPlain;
  EXPECT_TRUE(Manager->PopupMenus().empty());
  delete other;  // its manager frees the menu or the form does: either leaves no dangling entry
  // After the reset there is no manager left for the constructor to find, and the fixture's
  // pointer is cleared with it.
  ResetBarsModuleForTests();
  Manager = nullptr;
  // Written as try and catch instead of EXPECT_THROW because the message text is checked too.
  try {
    TdxBarPopupMenu menu(Form);
    ADD_FAILURE() << "no manager, no menu";
  } catch (const gui::EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "There are no TdxBarManagers available");
  }
}

TEST_F(PopupsTest, WithoutItsLoopAPopupOpensOnceAndItsEventsFollowTheWindow) {
  auto* menu = new TdxBarPopupMenu(Form);
  AddButton(menu->ItemLinks(), "Cut");
  AddButton(menu->ItemLinks(), "Copy");
  // With the loop switched off, Popup returns while the window is still open, so the test can look
  // at it and must close it itself.
  menu->DontUseMessageLoop = true;
  std::vector<std::string> events;
  menu->OnPopup = [&](::TObject*) { events.push_back("popup"); };
  menu->OnCloseUp = [&](::TObject*) { events.push_back("close-up"); };
  menu->Popup(150, 160);
  TdxBarSubMenuControl* window = menu->GetSubMenuControl();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(menu->PopupMenuVisible());
  EXPECT_TRUE(gui::IsWindowVisible(window->Handle()));
  EXPECT_EQ(ActiveBarControl(), window);
  // A second call while the menu is open neither moves nor replaces the window, and it raises no
  // second popup event.
  menu->Popup(10, 10);
  EXPECT_EQ(menu->GetSubMenuControl(), window) << "the open menu stays as it is";
  EXPECT_EQ(events, std::vector<std::string>{"popup"});
  window->HideAll();
  EXPECT_EQ(menu->GetSubMenuControl(), nullptr);
  EXPECT_FALSE(menu->PopupMenuVisible());
  EXPECT_EQ(events, (std::vector<std::string>{"popup", "close-up"}));
}

TEST_F(PopupsTest, ThePopupLoopDropsCommandsAndLeavesTheMessageAfterTheCloseForTheLoopAround) {
  auto* menu = new TdxBarPopupMenu(Form);
  AddButton(menu->ItemLinks(), "Cut");
  bool returned = false;
  int commands = 0;
  std::vector<std::string> seen;
  // The probe counts commands and notes, for each character, whether Popup had already returned.
  // That shows which loop dispatched the message.
  const gui::HWND probe = gui::AllocateHWnd([&](gui::HWND h, gui::UINT msg, gui::WPARAM w, gui::LPARAM l) -> gui::LRESULT {
    if (msg == gui::WM_COMMAND) ++commands;
    if (msg == gui::WM_CHAR) seen.push_back(returned ? "after" : "inside");
    return gui::DefWindowProc(h, msg, w, l);
  });
  // The order of these three posts is the test: the command is taken while the menu is open, the
  // call then closes it, and the character is the first message behind the close. The popup loop
  // must not consume that one.
  gui::PostMessage(probe, gui::WM_COMMAND, 1, 0);
  gui::PostCall([&] {
    if (TdxBarSubMenuControl* w = menu->GetSubMenuControl()) w->HideAll();
  });
  gui::PostMessage(probe, gui::WM_CHAR, 'x', 0);
  // Here the loop is on, so the call returns only after the posted close has run.
  menu->Popup(150, 160);
  returned = true;
  EXPECT_FALSE(menu->PopupMenuVisible());
  EXPECT_EQ(commands, 0) << "dropped inside the loop";
  // The outer pump now delivers the character, after `returned` was set, so the probe records
  // "after".
  gui::test::PumpPending();
  EXPECT_EQ(seen, std::vector<std::string>{"after"});
  gui::DeallocateHWnd(probe);
}

TEST_F(PopupsTest, AQuitInThePopupLoopEndsItAndIsPostedAgain) {
  auto* menu = new TdxBarPopupMenu(Form);
  AddButton(menu->ItemLinks(), "Cut");
  // Posted before the menu opens, so the popup loop meets the quit message as soon as it starts
  // reading the queue.
  gui::PostQuitMessage(3);
  menu->Popup(150, 160);
  gui::TMsg m;
  // Taking the message out proves that it was posted again with its exit code, and it also keeps
  // the quit from reaching the pumps of later tests.
  ASSERT_TRUE(gui::PeekMessage(m, nullptr, 0, 0, gui::PM_REMOVE));
  EXPECT_EQ(m.message, gui::WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // The quit ended the loop but left the menu window open, so it is closed by hand.
  menu->GetSubMenuControl()->HideAll();
}

// ---- The toolbars popup ----

class ToolbarsPopupTest : public PopupsTest {
 protected:
  // Three of the bars are there to be left out of the popup: the main menu, the hidden bar and the
  // one without a caption. Drawing is neither docked nor shown, so it is listed but not checked.
  void SetUp() override {
    PopupsTest::SetUp();
    AddBar(dsTop, "Menu")->SetIsMainMenu(true);
    AddBar(dsTop, "Secret")->SetHidden(true);
    AddBar(dsTop, "");
    Standard = AddBar(dsTop, "Standard");
    Drawing = Manager->Bars()->Add();
    Drawing->SetCaption("Drawing");
  }
  // Opens the popup by a right click on the top dock.
  TdxBarOwnLinksPopup* Open() {
    RightClick(DockOf(dsTop)->Handle(), {1, 1});
    return OpenOwnLinksPopup();
  }
  void ClickEntry(TdxBarOwnLinksPopup* popup, int index) {
    // An entry has its single link in the popup, so the centre of link 0 is a point in the popup's
    // own window. The clicks are sent to that window directly and the pump then lets the popup
    // finish closing.
    TxpBarItem* item = popup->OwnLinks()->GetItem(index)->Item();
    const gui::TPoint p = CenterOf(item);
    gui::SendMessage(popup->Handle(), gui::WM_LBUTTONDOWN, gui::MK_LBUTTON, gui::MAKELPARAM(p.X, p.Y));
    gui::SendMessage(popup->Handle(), gui::WM_LBUTTONUP, 0, gui::MAKELPARAM(p.X, p.Y));
    gui::test::PumpPending();
  }
  TxpBar *Standard = nullptr, *Drawing = nullptr;
};

TEST_F(ToolbarsPopupTest, ListsTheListableBarsInOrderWithTheVisibleDownAndAClickTogglesOne) {
  TdxBarOwnLinksPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Captions(popup->OwnLinks()), (std::vector<std::string>{"Standard", "Drawing"}));
  auto* first = dynamic_cast<TxpBarButton*>(popup->OwnLinks()->GetItem(0)->Item());
  auto* second = dynamic_cast<TxpBarButton*>(popup->OwnLinks()->GetItem(1)->Item());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->ButtonStyle(), bsChecked);
  EXPECT_TRUE(first->Down());
  EXPECT_FALSE(second->Down());
  // The tag carries the bar's index in the manager's collection, not its place in the popup. Here
  // they differ: Standard is the popup's first entry but comes after three other bars.
  EXPECT_EQ(first->Tag, Standard->Index());
  // Entry 1 is Drawing, which was not visible, so the click shows it and leaves Standard as it
  // was.
  ClickEntry(popup, 1);
  EXPECT_EQ(OpenOwnLinksPopup(), nullptr);
  EXPECT_TRUE(Drawing->Visible());
  EXPECT_TRUE(Standard->Visible());
}

TEST_F(ToolbarsPopupTest, AnEntryWithTheCustomizeTagStartsAFullCustomisingRun) {
  // The handler adds to the links after the bars were listed, so the new entry gets index 2 behind
  // Standard and Drawing. Its click is passed to the manager, and the tag marks it as the
  // customise entry.
  Manager->OnShowToolbarsPopup = [](TxpBarManager* m, TdxBarItemLinks* links) {
    TxpBarButton* entry = MakeTemporaryButton(m, "Customize...", TxpBarManager::kToolbarsPopupCustomizeTag);
    entry->OnClick = [m](::TObject* sender) { m->ToolbarsPopupClick(sender); };
    links->Add()->SetItem(entry);
  };
  TdxBarOwnLinksPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ClickEntry(popup, 2);
  EXPECT_TRUE(Manager->GetIsCustomizing());
  EXPECT_FALSE(Manager->InQuickCustomize());
}

TEST_F(ToolbarsPopupTest, AnEmptyPopupIsFreedAtOnceAndLeavesAnOpenMenuOpen) {
  // A bar that may not be closed is not listed, and neither is a hidden one. With both changed,
  // the popup has no entries left.
  Standard->SetAllowClose(false);
  Drawing->SetHidden(true);
  auto* menu = new TdxBarPopupMenu(Form);
  AddButton(menu->ItemLinks(), "Cut");
  menu->DontUseMessageLoop = true;
  menu->Popup(150, 160);
  // Called directly, because a right click elsewhere could itself close the open menu and blur
  // what is tested here.
  ShowToolbarsPopup(Manager, {20, 20});
  EXPECT_EQ(OpenOwnLinksPopup(), nullptr);
  EXPECT_TRUE(menu->PopupMenuVisible());
  menu->GetSubMenuControl()->HideAll();
}

TEST_F(ToolbarsPopupTest, OpeningAgainFreesTheEntriesOfTheLastPopupLastFirst) {
  TdxBarOwnLinksPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> freed;
  for (int i = 0; i < popup->OwnLinks()->Count(); ++i) {
    TxpBarItem* item = popup->OwnLinks()->GetItem(i)->Item();
    // The caption is copied into the handler, while `freed` is held by reference. The entries must
    // therefore be destroyed before this test ends, which the second Open below brings about.
    item->OnDestroy = [&freed, caption = item->Caption()](::TObject*) { freed.push_back(caption); };
  }
  popup->HideAll();
  EXPECT_TRUE(freed.empty()) << "kept until the next popup";
  Open();
  // The list was filled as Standard, then Drawing, so freeing from the end gives the reverse
  // order.
  EXPECT_EQ(freed, (std::vector<std::string>{"Drawing", "Standard"}));
  OpenOwnLinksPopup()->HideAll();
}

// ---- The hint window ----

TEST_F(PopupsTest, AHintNearTheBottomRightCornerStaysInsideTheWorkArea) {
  TdxBarHintWindow* hint = BarHintWindow();
  ASSERT_NE(hint, nullptr);
  const gui::TRect work = gui::Screen->MonitorFromPoint({10, 10})->WorkareaRect;
  hint->ActivateHint({work.Right - 5, work.Bottom - 5}, "Save the document", Manager);
  gui::TRect r;
  gui::GetWindowRect(hint->Handle(), r);
  // Measures the text again with the work area's width as the wrapping limit. The window must be
  // six pixels larger than this in both directions.
  gui::TRect text = ::Rect(0, 0, work.Width(), 0);
  gui::DrawText(hint->Canvas().Handle(), "Save the document", text, gui::DT_CALCRECT | gui::DT_WORDBREAK | gui::DT_NOPREFIX);
  EXPECT_EQ(r.Width(), text.Width() + 6);
  EXPECT_EQ(r.Height(), text.Height() + 6);
  EXPECT_EQ(r.Right, work.Right);
  // The hint is not pushed up to touch the lower edge: its top lies 50 pixels above the requested
  // y, 55 above the bottom of the work area. Horizontally it is moved just far enough to end at
  // the right edge.
  EXPECT_EQ(r.Top, work.Bottom - 5 - 50);
  // A point beyond the upper left corner is clamped to both edges.
  hint->ActivateHint({work.Left - 40, work.Top - 40}, "Save", Manager);
  gui::GetWindowRect(hint->Handle(), r);
  EXPECT_EQ(r.Left, work.Left);
  EXPECT_EQ(r.Top, work.Top);
  // Showing a hint must not take activation from the form, and the disabled style keeps the window
  // from taking input.
  EXPECT_NE(gui::GetActiveWindow(), hint->Handle());
  EXPECT_TRUE(gui::GetWindowLong(hint->Handle(), gui::GWL_STYLE) & gui::WS_DISABLED);
  hint->HideHint();
}

class BarHintTest : public PopupsTest {
 protected:
  void SetUp() override {
    PopupsTest::SetUp();
    Bar = AddBar(dsTop);
    Save = AddButton(Bar->ItemLinks(), "Save");
    // The part before the bar character is the short hint; the hint tests expect just "Save" in
    // the window.
    Save->SetHint("Save|Saves the document");
    Open = AddButton(Bar->ItemLinks(), "Open");
    Open->SetHint("Open");
    Window = Bar->GetControl();
    // The cursor starts away from the bars (a move to where it already is would not arrive).
    gui::test::MouseMove(Form->Handle(), {300, 250});
    gui::test::PumpPending();
  }
  void TearDown() override {
    // The switch belongs to the application and not to this test's form, so it would otherwise
    // carry over into later tests.
    gui::Application->HintShortCuts = false;
    PopupsTest::TearDown();
  }
  void Hover(TxpBarItem* item) {
    gui::test::MouseMove(Window->Handle(), CenterOf(item));
    gui::test::PumpPending();
  }
  void LeaveItems() {
    // Clears the selection directly, without a mouse move, so the pointer stays where it was.
    Window->SetSelectedItem(nullptr);
  }
  bool HintShown() const {
    TdxBarHintWindow* w = BarHintWindow();
    return w && w->HandleAllocated() && gui::IsWindowVisible(w->Handle());
  }
  // The placeholder makes a failed comparison show that no hint was visible, as distinct from a
  // wrong text.
  std::string HintText() const { return HintShown() ? BarHintWindow()->Text() : std::string("(none)"); }
  // Time moves only through Advance, so the delays below are exact to the millisecond and the
  // tests do not wait.
  gui::test::TFakeClock Clock;
  TxpBar* Bar = nullptr;
  TxpBarButton *Save = nullptr, *Open = nullptr;
  TCustomdxBarControl* Window = nullptr;
};

TEST_F(BarHintTest, AHintShowsAfterASecondBelowTheCursorAndHidesTenSecondsLater) {
  Hover(Save);
  // One millisecond short of the 1000 ms delay nothing may show yet, and the next single step
  // crosses the limit.
  Clock.Advance(999);
  EXPECT_FALSE(HintShown());
  Clock.Advance(1);
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(HintText(), "Save");
  gui::TPoint cursor;
  gui::GetCursorPos(cursor);
  gui::TRect r;
  gui::GetWindowRect(BarHintWindow()->Handle(), r);
  // The hint's top lies 20 pixels below the cursor position, in screen coordinates.
  EXPECT_EQ(r.Top, cursor.Y + 20);
  // The same check at the other limit: 9999 ms after showing, the hint still stands, and at 10000
  // ms it is gone.
  Clock.Advance(9999);
  EXPECT_TRUE(HintShown());
  Clock.Advance(1);
  EXPECT_FALSE(HintShown());
}

TEST_F(BarHintTest, TheNextItemWithinTheQuickPeriodShowsAtOnceAndLaterWaitsAgain) {
  Hover(Save);
  Clock.Advance(1000);
  ASSERT_TRUE(HintShown());
  LeaveItems();
  EXPECT_FALSE(HintShown());
  // Just inside the quick period: at 399 ms the next item shows its hint without a delay. Further
  // down, a gap of exactly 400 ms already brings back the full second of waiting.
  Clock.Advance(399);
  Hover(Open);
  EXPECT_EQ(HintText(), "Open") << "within 400 ms of the hint hiding";
  LeaveItems();
  Clock.Advance(400);
  Hover(Save);
  EXPECT_FALSE(HintShown());
  Clock.Advance(1000);
  EXPECT_TRUE(HintShown());
}

TEST_F(BarHintTest, NoHintWhereTheSwitchesOrTheItemForbidIt) {
  struct TCase {
    const char* Name;
    std::function<void()> Arrange;
  };
  const TCase cases[] = {
      {"customising", [&] { Manager->Customizing(true, false); }},
      {"hints off", [&] { Manager->SetShowHint(false); }},
      {"disabled item", [&] {
         Manager->SetShowHintForDisabledItems(false);
         Save->SetEnabled(false);
       }},
  };
  for (const TCase& c : cases) {
    // Each case sets up one obstacle, and the lines after the check undo all of them, so the cases
    // do not depend on each other.
    c.Arrange();
    // Fetched again after the switch, so that the hover goes to the window the bar has now.
    Window = Bar->GetControl();
    Manager->UpdateItemHint(true, "");
    // The item is selected by key as well as hovered, so the missing hint does not hang on the
    // mouse move alone.
    Window->SelectByKey(Save->GetLinks(0)->Control());
    Hover(Save);
    // Longer than the 1000 ms delay, so a hint that was merely late would be caught.
    Clock.Advance(1500);
    EXPECT_FALSE(HintShown()) << c.Name;
    Manager->Customizing(false, false);
    Manager->SetShowHint(true);
    Manager->SetShowHintForDisabledItems(true);
    Save->SetEnabled(true);
    Window = Bar->GetControl();
    LeaveItems();
    // 500 ms is more than the 400 ms quick period, so the next case starts with the full delay
    // again.
    Clock.Advance(500);
  }
}

TEST_F(BarHintTest, TheShortcutFollowsTheHintAndTheActionMayCancelIt) {
  gui::Application->HintShortCuts = true;
  Save->SetShortCut(gui::ShortCut('S', {gui::ssCtrl}));
  Hover(Save);
  Clock.Advance(1000);
  EXPECT_EQ(HintText(), "Save (Ctrl+S)");
  LeaveItems();
  Clock.Advance(500);
  gui::TActionList actions(Form);
  auto* action = new gui::TAction(&actions);
  action->SetCaption("Open");
  action->SetHint("Open");
  bool cancel = true;
  // The handler vetoes the hint through canShow and leaves the text alone, so the caption and hint
  // set above cannot be the reason for its absence.
  action->OnHint = [&](std::string&, bool& canShow) { canShow = !cancel; };
  Open->SetAction(action);
  Hover(Open);
  Clock.Advance(1000);
  EXPECT_FALSE(HintShown());
  // The action list is a local and takes the action with it at the end of the test, so the button
  // lets go of the action first.
  Open->SetAction(nullptr);
}

// ---- Main-menu keys ----

class MainMenuKeysTest : public PopupsTest {
 protected:
  // The access keys are chosen for three outcomes: P is shared by Print and Paste, R belongs to
  // Preview alone, and F opens a main-menu title. Q is left free for the case without a match.
  void SetUp() override {
    PopupsTest::SetUp();
    Menu = AddBar(dsTop, "Menu");
    Menu->SetIsMainMenu(true);
    File = new TxpBarSubItem(Manager);
    File->SetCaption("&File");
    Menu->ItemLinks()->Add()->SetItem(File);
    AddButton(File->ItemLinks(), "&New");
    Tools = AddBar(dsTop, "Tools");
    Print = AddButton(Tools->ItemLinks(), "&Print");
    Preview = AddButton(Tools->ItemLinks(), "P&review");
    Paste = AddButton(Tools->ItemLinks(), "&Paste");
    for (TxpBarButton* b : {Print, Preview, Paste}) b->SetPaintStyle(psCaption);  // captioned: access keys count
    Print->OnClick = [this](::TObject*) { Clicks.push_back("Print"); };
    Preview->OnClick = [this](::TObject*) { Clicks.push_back("Preview"); };
    // The key helpers address the form, so the form has to be active and focused before any key is
    // sent.
    gui::SetActiveWindow(Form->Handle());
    gui::SetFocus(Form->Handle());
    // Alt counts as alone only with every other key up: keys an earlier test left down go up.
    for (int vk = 1; vk < 255; ++vk)
      if (gui::GetKeyState(vk) < 0) gui::test::KeyRelease(Form->Handle(), vk);
    gui::test::PumpPending();
  }
  void TearDown() override {
    // A test may end with the main menu or a submenu still active; it is closed while its manager
    // still exists.
    if (TCustomdxBarControl* a = ActiveBarControl()) a->HideAll();
    PopupsTest::TearDown();
  }
  void Press(int vk) {
    // The key stays down until Release is called, so other input can be placed between the two.
    gui::test::KeyPress(Form->Handle(), vk);
    gui::test::PumpPending();
  }
  void Release(int vk) {
    gui::test::KeyRelease(Form->Handle(), vk);
    gui::test::PumpPending();
  }
  // A letter typed while Alt is held.
  void AltLetter(int vk) {
    // The Alt state is passed with the letter itself; the tests press and release the Alt key
    // around this call.
    gui::test::KeyPress(Form->Handle(), vk, {gui::ssAlt});
    gui::test::PumpPending();
    gui::test::KeyRelease(Form->Handle(), vk, {gui::ssAlt});
    gui::test::PumpPending();
  }
  TCustomdxBarControl* MainWindow() const { return Manager->GetMainMenuControl(); }
  TxpBar *Menu = nullptr, *Tools = nullptr;
  TxpBarSubItem* File = nullptr;
  TxpBarButton *Print = nullptr, *Preview = nullptr, *Paste = nullptr;
  std::vector<std::string> Clicks;
};

TEST_F(MainMenuKeysTest, AltAloneFocusesTheMainMenuAndAnyOtherKeyOrButtonInBetweenDoesNot) {
  Press(gui::VK_MENU);
  Release(gui::VK_MENU);
  EXPECT_EQ(Manager->FocusedBarControl(), MainWindow());
  EXPECT_EQ(ActiveBarControl(), MainWindow());
  // Both the open menu and the focused bar are reset, so the next round starts with nothing
  // focused and a null result means something.
  MainWindow()->HideAll();
  Manager->SetFocusedBarControl(nullptr);

  Press(gui::VK_MENU);
  Press(gui::VK_SHIFT);
  Release(gui::VK_SHIFT);
  Release(gui::VK_MENU);
  EXPECT_EQ(Manager->FocusedBarControl(), nullptr) << "another key in between";

  Press(gui::VK_MENU);
  // The click happens between Alt down and Alt up, which spoils the lone Alt just as another key
  // does.
  gui::test::MouseClick(Form->Handle(), {200, 200});
  gui::test::PumpPending();
  Release(gui::VK_MENU);
  EXPECT_EQ(Manager->FocusedBarControl(), nullptr) << "a button released in between";
}

TEST_F(MainMenuKeysTest, F10FocusesTheMainMenuOnlyWhenAskedForAndWithoutModifiers) {
  // Shift is held around F10, so this first round must leave the menu alone; the second round
  // sends F10 by itself.
  Press(gui::VK_SHIFT);
  Press(gui::VK_F10);
  Release(gui::VK_F10);
  Release(gui::VK_SHIFT);
  EXPECT_EQ(Manager->FocusedBarControl(), nullptr);
  Press(gui::VK_F10);
  Release(gui::VK_F10);
  EXPECT_EQ(Manager->FocusedBarControl(), MainWindow());
}

TEST_F(MainMenuKeysTest, AltLetterSelectsAmongSharedKeysClicksAUniqueOneAndOpensATitle) {
  Press(gui::VK_MENU);
  AltLetter('P');
  Release(gui::VK_MENU);
  auto* tools = Tools->GetControl();
  EXPECT_EQ(Manager->FocusedBarControl(), tools) << "two links share P";
  // With the key shared, the first matching link is selected and nothing is clicked; Print stands
  // before Paste on the bar.
  EXPECT_EQ(tools->SelectedControl(), Print->GetLinks(0)->Control());
  EXPECT_TRUE(Clicks.empty());
  tools->HideAll();
  Manager->SetFocusedBarControl(nullptr);

  Press(gui::VK_MENU);
  AltLetter('R');
  Release(gui::VK_MENU);
  // R matches a single link, so the button is clicked at once instead of being selected.
  EXPECT_EQ(Clicks, std::vector<std::string>{"Preview"});

  Press(gui::VK_MENU);
  AltLetter('F');
  Release(gui::VK_MENU);
  EXPECT_NE(File->ItemLinks()->BarControl(), nullptr) << "the title's menu opened";
  EXPECT_EQ(Manager->FocusedBarControl(), MainWindow());

  if (TCustomdxBarControl* a = ActiveBarControl()) a->HideAll();
  Manager->SetFocusedBarControl(nullptr);
  Press(gui::VK_MENU);
  // No caption has Q as its access key, so no bar becomes active.
  AltLetter('Q');
  Release(gui::VK_MENU);
  EXPECT_EQ(ActiveBarControl(), nullptr) << "no match: the key passes";
}

// ---- Customising ----

TEST_F(PopupsTest, CustomisingShowsItemsMeantForItAndAQuickRunEndsAtTheNextAlt) {
  TxpBar* bar = AddBar(dsTop);
  AddButton(bar->ItemLinks(), "Always");
  TxpBarButton* extra = AddButton(bar->ItemLinks(), "Extra");
  // Such an item takes part in the layout only while customising: the visible count goes from 1 to
  // 2 and back, and its link has a control only in between.
  extra->SetVisible(ivInCustomizing);
  EXPECT_EQ(bar->ItemLinks()->VisibleItemCount(), 1);
  Manager->Customizing(true, false);
  EXPECT_EQ(bar->ItemLinks()->VisibleItemCount(), 2);
  EXPECT_NE(extra->GetLinks(0)->Control(), nullptr);
  gui::test::KeyPress(Form->Handle(), gui::VK_MENU);
  gui::test::KeyRelease(Form->Handle(), gui::VK_MENU);
  gui::test::PumpPending();
  EXPECT_TRUE(Manager->GetIsCustomizing()) << "a full run ignores Alt";
  Manager->Customizing(false, false);
  EXPECT_EQ(bar->ItemLinks()->VisibleItemCount(), 1);
  EXPECT_EQ(extra->GetLinks(0)->Control(), nullptr);

  // The second argument asks for a quick run. The same Alt press and release that left the full
  // run going now ends this one.
  Manager->Customizing(true, true);
  EXPECT_TRUE(Manager->InQuickCustomize());
  gui::test::KeyPress(Form->Handle(), gui::VK_MENU);
  gui::test::KeyRelease(Form->Handle(), gui::VK_MENU);
  gui::test::PumpPending();
  EXPECT_FALSE(Manager->GetIsCustomizing());
  EXPECT_FALSE(Manager->InQuickCustomize());
}

TEST_F(PopupsTest, UnderTheOpenCustomizeDialogAPressOnABarOfTheDisabledFormReachesTheBar) {
  TxpBar* bar = AddBar(dsTop);
  AddButton(bar->ItemLinks(), "Aa");
  TxpBarButton* b = AddButton(bar->ItemLinks(), "Bb");
  TCustomdxBarControl* window = bar->GetControl();
  // The hooks outlive the dialog: its destruction still asks them for the customising form.
  TRecordingCustomizingHooks hooks;
  gui::TForm dialog(nullptr);
  dialog.SetBounds(600, 400, 200, 150);
  hooks.Dialog = &dialog;
  BarCustomizingHooks = &hooks;
  Manager->Customizing(true, false);
  dialog.Show();
  // Disables the form as an open modal dialog would. Windows of a disabled form get no mouse input
  // of their own, so a press that arrives on the bar has been forwarded.
  gui::EnableWindow(Form->Handle(), false);
  gui::SetActiveWindow(dialog.Handle());
  ASSERT_EQ(gui::GetActiveWindow(), dialog.Handle());
  std::vector<gui::UINT> seen;
  const gui::TWndMethod old = window->WindowProc;
  // Wraps the window procedure to record presses and passes each message on. The wrapper refers to
  // `seen` and `old`, which are locals, so the old procedure is put back before they go away.
  window->WindowProc = [&](gui::TMessage& m) {
    if (m.Msg == gui::WM_LBUTTONDOWN) seen.push_back(static_cast<gui::UINT>(m.WParam));
    old(m);
  };
  gui::test::MouseMove(window->Handle(), CenterOf(b));
  gui::test::MousePress(window->Handle(), CenterOf(b));
  gui::test::PumpPending();
  window->WindowProc = old;
  ASSERT_EQ(seen.size(), 1u) << "the press reached the bar window";
  EXPECT_EQ(seen[0] & gui::MK_LBUTTON, gui::MK_LBUTTON) << "with the key-state flags of the moment";
  // (On the offscreen platform input points lie a few pixels off the window's client origin.)
  EXPECT_EQ(window->SelectedControl(), b->GetLinks(0)->Control()) << "in client coordinates it selected that item";
  EXPECT_EQ(gui::GetActiveWindow(), dialog.Handle()) << "the dialog stays in front";
  gui::test::MouseRelease(window->Handle(), CenterOf(b));
  gui::test::PumpPending();
  // Without the dialog active nothing is forwarded.
  gui::SetActiveWindow(nullptr);
  seen.clear();
  window->WindowProc = [&](gui::TMessage& m) {
    if (m.Msg == gui::WM_LBUTTONDOWN) seen.push_back(0);
    old(m);
  };
  gui::test::MousePress(window->Handle(), CenterOf(b));
  gui::test::MouseRelease(window->Handle(), CenterOf(b));
  gui::test::PumpPending();
  window->WindowProc = old;
  EXPECT_TRUE(seen.empty());
  // Enabled again before customising ends, so the form is back in its usual state for the
  // teardown.
  gui::EnableWindow(Form->Handle(), true);
  Manager->Customizing(false, false);
}

TEST_F(PopupsTest, EscapeWhileCustomisingReleasesTheActiveBarsCapture) {
  TxpBar* bar = AddBar(dsTop);
  TxpBarButton* a = AddButton(bar->ItemLinks(), "Aa");
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  Manager->Customizing(true, false);
  // Makes this bar the active one; Escape releases the capture of the active bar. The key itself
  // is sent to the form, not to the bar.
  window->BarGetFocus(a->GetLinks(0)->Control());
  gui::SetCapture(window->Handle());
  gui::test::KeyPress(Form->Handle(), gui::VK_ESCAPE);
  gui::test::PumpPending();
  EXPECT_EQ(gui::GetCapture(), nullptr);
  gui::test::KeyRelease(Form->Handle(), gui::VK_ESCAPE);
  window->HideAll();
  Manager->Customizing(false, false);
}

// ---- The customising popup ----

class CustomizingPopupTest : public PopupsTest {
 protected:
  // The hooks are installed before customising starts, so the manager has them through the whole
  // run. One button has an action and one has none, because two popup entries depend on that.
  void SetUp() override {
    PopupsTest::SetUp();
    BarCustomizingHooks = &Hooks;
    Bar = AddBar(dsTop);
    Plain = AddButton(Bar->ItemLinks(), "Plain");
    WithAction = AddButton(Bar->ItemLinks(), "Acted");
    Action = new gui::TAction(&Actions);
    Action->SetCaption("Acted");
    WithAction->SetAction(Action);
    Manager->Customizing(true, false);
  }
  void TearDown() override {
    // The popup is closed first and the run ended next, both while the hooks are still set; the
    // base class clears them afterwards.
    if (TdxBarOwnLinksPopup* p = OpenOwnLinksPopup()) p->HideAll();
    Manager->Customizing(false, false);
    PopupsTest::TearDown();
  }
  TdxBarOwnLinksPopup* OpenOver(TxpBarButton* item) {
    RightClick(Bar->GetControl()->Handle(), CenterOf(item));
    return OpenOwnLinksPopup();
  }
  std::vector<bool> Enabled(TdxBarOwnLinksPopup* popup) {
    std::vector<bool> out;
    for (int i = 0; i < popup->OwnLinks()->Count(); ++i) out.push_back(popup->OwnLinks()->GetItem(i)->Item()->Enabled());
    return out;
  }
  // Picks the entry before the popup closes and clicks it afterwards. This works because hiding
  // does not free the entries. The indexes follow the order of the six captions checked in the
  // first test below.
  void Choose(TdxBarOwnLinksPopup* popup, int entry) {
    TxpBarItem* item = popup->OwnLinks()->GetItem(entry)->Item();
    popup->HideAll();
    item->Click();
  }
  TRecordingCustomizingHooks Hooks;
  // A member and not a local, so the action outlives TearDown and the button does not lose it
  // midway.
  gui::TActionList Actions{nullptr};
  gui::TAction* Action = nullptr;
  TxpBar* Bar = nullptr;
  TxpBarButton *Plain = nullptr, *WithAction = nullptr;
};

TEST_F(CustomizingPopupTest, HoldsTheSixEntriesInOrderWithTheirSeparators) {
  TdxBarOwnLinksPopup* popup = OpenOver(Plain);
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(dynamic_cast<TdxBarCustomizingPopup*>(popup), nullptr);
  EXPECT_EQ(Captions(popup->OwnLinks()), (std::vector<std::string>{"Insert Drop Down...", "Insert Link", "Insert Duplicate",
                                                                   "Edit...", "Begin Group", "Delete"}));
  std::vector<bool> groups;
  for (int i = 0; i < 6; ++i) groups.push_back(popup->OwnLinks()->GetItem(i)->BeginGroup());
  EXPECT_EQ(groups, (std::vector<bool>{false, false, false, true, false, true}));
  // The right click also selects the item under the pointer, which is the link the popup's
  // commands then work on.
  EXPECT_EQ(Manager->SelectedItem(), Plain->GetLinks(0)->Control());
}

TEST_F(CustomizingPopupTest, EnablingFollowsTheLinkItsActionAndTheHooks) {
  struct TCase {
    const char* Name;
    TxpBarButton* Over;
    bool Refuse;
    std::vector<bool> Expected;
  };
  // The flags follow the popup's order. Without an action, Insert Link and Insert Duplicate at
  // positions 1 and 2 are off; a refusal by the hooks turns off all six.
  const TCase cases[] = {
      {"changeable link with an action", WithAction, false, {true, true, true, true, true, true}},
      {"changeable link without action", Plain, false, {true, false, false, true, true, true}},
      {"refused link", WithAction, true, {false, false, false, false, false, false}},
      {"no link", nullptr, false, {true, false, false, true, true, true}},
  };
  for (const TCase& c : cases) {
    Hooks.Refuse = c.Refuse;
    // No click on an item can produce the case without a link, so the popup is opened directly
    // with a null link.
    if (!c.Over) ShowCustomizingPopup(Manager, nullptr, {300, 300});
    TdxBarOwnLinksPopup* popup = c.Over ? OpenOver(c.Over) : OpenOwnLinksPopup();
    ASSERT_NE(popup, nullptr) << c.Name;
    EXPECT_EQ(Enabled(popup), c.Expected) << c.Name;
    popup->HideAll();
  }
}

TEST_F(CustomizingPopupTest, BeginGroupTogglesTheSeparatorAndDeleteRemovesTheLink) {
  // Entry 4 is Begin Group. The popup has to be opened anew for each choice, since Choose closes
  // it.
  Choose(OpenOver(Plain), 4);
  EXPECT_TRUE(Plain->GetLinks(0)->BeginGroup());
  EXPECT_EQ(Hooks.Calls, std::vector<std::string>{"changed"});
  Choose(OpenOver(Plain), 5);
  EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"changed", "removed"}));
  EXPECT_EQ(Plain->GetLinkCount(), 0);
  // Entry 3 is Edit and entry 1 is Insert Link. Both are passed on to the hooks as calls, in the
  // order they were chosen.
  Choose(OpenOver(WithAction), 3);
  Choose(OpenOver(WithAction), 1);
  EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"changed", "removed", "edit", "link"}));
  // The popup still opens without hooks, but choosing Insert Duplicate adds no link.
  BarCustomizingHooks = nullptr;
  Choose(OpenOver(WithAction), 2);  // no hooks: nothing happens
  EXPECT_EQ(WithAction->GetLinkCount(), 1);
}

}  // namespace

// ---- Item drag-and-drop ----

namespace {

// A mouse move (or release) at a screen point, through the window under it.
void MouseAtOfDragTest(gui::TPoint screen, bool release) {
  // The window is looked up at the moment of the input, so a move from one bar to the other
  // reaches whichever window lies under the point.
  const gui::HWND under = gui::WindowFromPoint(screen);
  gui::TPoint c = screen;
  gui::ScreenToClient(under, c);
  if (release)
    gui::test::MouseRelease(under, c);
  else
    gui::test::MouseMove(under, c);
}

// Two floating bars (top-level windows: screen and client points agree exactly), the first with
// One, Two and Three (Three beginning a group), the second with Four.
class BarDragTest : public PopupsTest {
 protected:
  // The hooks and customising come last, after the links, the separator and the floating windows
  // are in place, so building the bars leaves no entries in Hooks.Calls.
  void SetUp() override {
    PopupsTest::SetUp();
    First = Manager->Bars()->Add();
    One = AddButton(First->ItemLinks(), "One");
    Two = AddButton(First->ItemLinks(), "Two");
    Three = AddButton(First->ItemLinks(), "Three");
    Three->GetLinks(0)->SetBeginGroup(true);
    Second = Manager->Bars()->Add();
    Four = AddButton(Second->ItemLinks(), "Four");
    for (TxpBarButton* b : {One, Two, Three, Four}) b->SetPaintStyle(psCaption);
    Float(First, "First", 150, 150);
    Float(Second, "Second", 150, 320);
    BarCustomizingHooks = &Hooks;
    Manager->Customizing(true, false);
    gui::test::PumpPending();
  }
  void TearDown() override {
    Manager->Customizing(false, false);
    PopupsTest::TearDown();
  }
  // Shown floating once its links are there (a floating window takes the size its links need).
  static void Float(TxpBar* bar, const std::string& caption, int left, int top) {
    // Everything that decides place and size is set first; making the bar visible is the last
    // step.
    bar->SetCaption(caption);
    bar->SetFloatLeft(left);
    bar->SetFloatTop(top);
    bar->SetFloatClientWidth(300);
    bar->SetVisible(true);
  }
  TCustomdxBarControl* WindowOf(TxpBar* bar) { return bar->GetControl(); }
  // The offsets count from the centre of the link, so a negative dx falls in the left half of the
  // item and a positive one in the right half.
  gui::TPoint ScreenAt(TxpBarItem* item, int dx = 0, int dy = 0, int link = 0) {
    TdxBarItemLink* l = item->GetLinks(link);
    const gui::TPoint c = CenterOf(item, link);
    return l->GetBarControl()->ClientToScreen({c.X + dx, c.Y + dy});
  }
  // Input made inside the drag loop (the cursor moves when the input is made): a move to the
  // screen point with a record of the cursor after it, a key with that record, a release.
  // (`then` runs once the loop has taken the input: posted behind it when the input is made.)
  void MoveTo(gui::TPoint screen, std::function<void()> then = nullptr) {
    if (!then) then = [this] { Cursors.push_back(gui::Screen->Cursor()); };
    // Two nested posts: the outer one makes the mouse move inside the drag loop, and the inner one
    // then queues the check behind that move. A check made straight away would see the state
    // before the loop had handled the move.
    gui::PostCall([screen, then] {
      MouseAtOfDragTest(screen, false);
      gui::PostCall(then);
    });
  }
  void Key(int vk, bool down) {
    gui::PostCall([this, vk, down] {
      // Adds the modifiers that are already down, except the key being sent. Pressing Shift while
      // Ctrl is held therefore arrives with Ctrl in its state.
      TShiftState shift;
      if (vk != gui::VK_CONTROL && gui::GetKeyState(gui::VK_CONTROL) < 0) shift.Include(gui::ssCtrl);
      if (vk != gui::VK_SHIFT && gui::GetKeyState(gui::VK_SHIFT) < 0) shift.Include(gui::ssShift);
      if (down) gui::test::KeyPress(Form->Handle(), vk, shift);
      else gui::test::KeyRelease(Form->Handle(), vk, shift);
      gui::PostCall([this] { Cursors.push_back(gui::Screen->Cursor()); });
    });
  }
  void Escape() {
    gui::PostCall([this] { gui::test::KeyPress(Form->Handle(), gui::VK_ESCAPE); });
  }
  void Release(gui::TPoint screen) {
    gui::PostCall([screen] { MouseAtOfDragTest(screen, true); });
  }
  // Grabs the link at the point and runs the drag over what is queued.
  bool Drag(TxpBarItem* item, gui::TPoint grab, const std::function<void()>& queue, int link = 0) {
    // Places the pointer on the link first and empties the queue, so that the loop sees only the
    // input queued for it. DragAndDrop returns when a release or Escape ends the loop, so the
    // queued input finishes with one of them.
    MouseAtOfDragTest(grab, false);
    gui::test::PumpPending();
    queue();
    return Manager->DragAndDrop(item, item->GetLinks(link), false);
  }
  static std::vector<std::string> Order(TxpBar* bar) {
    // A leading bar character marks a link that begins a group, so one comparison checks both the
    // order and the separators.
    std::vector<std::string> out;
    for (int i = 0; i < bar->ItemLinks()->Count(); ++i) {
      TdxBarItemLink* l = bar->ItemLinks()->GetItem(i);
      out.push_back((l->BeginGroup() ? "|" : "") + l->Item()->Caption());
    }
    return out;
  }
  gui::TPoint Nowhere() const { return {Form->Left() + 20, Form->Top() + 200}; }  // off both bars
  TRecordingCustomizingHooks Hooks;
  // One entry for each queued move without its own callback and for each queued key; Escape and
  // Release add none.
  std::vector<gui::TCursor> Cursors;
  TxpBar *First = nullptr, *Second = nullptr;
  TxpBarButton *One = nullptr, *Two = nullptr, *Three = nullptr, *Four = nullptr;
};

// A drop position of Three's separator zone, second half.
gui::TPoint SeparatorGapOfDragTest(TxpBarItem* item) {
  // One pixel inside the right edge of the separator's rectangle, which puts the point in its
  // second half.
  const gui::TRect g = item->GetLinks(0)->Control()->BeginGroupRect;
  return item->GetLinks(0)->GetBarControl()->ClientToScreen({g.Right - 1, (g.Top + g.Bottom) / 2});
}

}  // namespace

TEST_F(BarDragTest, OffEveryBarALinkIsRemovedUnlessCtrlIsHeld) {
  EXPECT_TRUE(Drag(Two, ScreenAt(Two), [&] {
    MoveTo(Nowhere());
    Release(Nowhere());
  }));
  EXPECT_EQ(Order(First), (std::vector<std::string>{"One", "|Three"}));
  EXPECT_EQ(Hooks.Calls, std::vector<std::string>{"removed"});
  EXPECT_EQ(Cursors, std::vector<gui::TCursor>{crDxBarDragNoDrop});
  EXPECT_EQ(gui::GetCapture(), nullptr);

  Hooks.Calls.clear();
  Drag(One, ScreenAt(One), [&] {
    // Ctrl goes down before the move, so the drag counts as a copy by the time it leaves the bars;
    // dropping a copy nowhere changes nothing.
    Key(gui::VK_CONTROL, true);
    MoveTo(Nowhere());
    Release(Nowhere());
  });
  // The drag has ended with Ctrl still down. It is released here so that the next drag does not
  // start as a copy.
  gui::test::KeyRelease(Form->Handle(), gui::VK_CONTROL);
  gui::test::PumpPending();
  EXPECT_EQ(Order(First), (std::vector<std::string>{"One", "|Three"}));
  EXPECT_TRUE(Hooks.Calls.empty());
}

TEST_F(BarDragTest, TheCursorFollowsTargetCtrlAndShiftAndEscapeAppliesNothing) {
  const gui::TCursor before = gui::Screen->Cursor();
  EXPECT_FALSE(Drag(Two, ScreenAt(Two), [&] {
    // The five recorded cursors match the five steps: a plain move over Four, Ctrl for a copy,
    // Shift added for a shortcut, Shift released for a copy again, and Ctrl released for a plain
    // move.
    MoveTo(ScreenAt(Four, -5));
    Key(gui::VK_CONTROL, true);
    Key(gui::VK_SHIFT, true);
    Key(gui::VK_SHIFT, false);
    Key(gui::VK_CONTROL, false);
    Escape();
  }));
  gui::test::KeyRelease(Form->Handle(), gui::VK_ESCAPE);
  gui::test::PumpPending();
  EXPECT_EQ(Cursors, (std::vector<gui::TCursor>{crDxBarDrag, crDxBarDragCopy, crDxBarDragShortcut, crDxBarDragCopy,
                                                 crDxBarDrag}));
  // The loop must restore the cursor it found, also when it is cancelled.
  EXPECT_EQ(gui::Screen->Cursor(), before);
  EXPECT_EQ(gui::GetCapture(), nullptr);
  EXPECT_EQ(Order(First), (std::vector<std::string>{"One", "Two", "|Three"}));
  EXPECT_TRUE(Hooks.Calls.empty());
  EXPECT_FALSE(Manager->Dragging());
}

TEST_F(BarDragTest, DropsOntoTheLinkItselfOrItsNeighbourhood) {
  struct TCase {
    const char* Name;
    // Functions and not points, because the bar is laid out again between cases and the positions
    // have to be read when each case runs.
    std::function<gui::TPoint()> Grab, Drop;
    std::vector<std::string> Expected;
  };
  const TCase cases[] = {
      {"own second half", [&] { return ScreenAt(Two, 1); }, [&] { return ScreenAt(Two, 3); },
       {"One", "Two", "|Three"}},
      {"4 pixels right", [&] { return ScreenAt(Two); }, [&] { return ScreenAt(Two, 4); }, {"One", "|Two", "|Three"}},
      {"4 pixels left", [&] { return ScreenAt(Two); }, [&] { return ScreenAt(Two, -4); }, {"One", "Two", "|Three"}},
  };
  // The cases build on each other: the second gives Two a separator and the third takes it away
  // again. The first changes nothing, so two "changed" calls are expected in total.
  for (const TCase& c : cases) {
    Drag(Two, c.Grab(), [&] {
      MoveTo(c.Drop());
      Release(c.Drop());
    });
    EXPECT_EQ(Order(First), c.Expected) << c.Name;
  }
  EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"changed", "changed"})) << "only the separators changed";
}

TEST_F(BarDragTest, MovesAndCopiesBetweenPlacesReportTheirLinks) {
  Drag(One, ScreenAt(One), [&] {
    // Dropping in the second half of the separator's zone puts One behind the separator: One now
    // begins the group and Three no longer does.
    const gui::TPoint gap = SeparatorGapOfDragTest(Three);
    MoveTo(gap);
    Release(gap);
  });
  EXPECT_EQ(Order(First), (std::vector<std::string>{"Two", "|One", "Three"})) << "the separator stays before the drop";
  Hooks.Calls.clear();
  Drag(Two, ScreenAt(Two), [&] {
    // Five pixels left of Four's centre means a drop before it; the copy further down uses five
    // pixels to the right and lands after it.
    MoveTo(ScreenAt(Four, -5));
    Release(ScreenAt(Four, -5));
  });
  EXPECT_EQ(Order(Second), (std::vector<std::string>{"Two", "Four"}));
  // The first link left: the next one's separator goes with it, as the group structure stays.
  EXPECT_EQ(Order(First), (std::vector<std::string>{"One", "Three"}));
  // The new link is reported before the old one is removed, so a move arrives as two calls in this
  // order. A copy reports only the first.
  EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"added", "removed"}));
  Hooks.Calls.clear();
  Drag(Three, ScreenAt(Three), [&] {
    Key(gui::VK_CONTROL, true);
    MoveTo(ScreenAt(Four, 5));
    Release(ScreenAt(Four, 5));
  });
  gui::test::KeyRelease(Form->Handle(), gui::VK_CONTROL);
  gui::test::PumpPending();
  EXPECT_EQ(Order(Second), (std::vector<std::string>{"Two", "Four", "Three"}));
  EXPECT_EQ(Order(First), (std::vector<std::string>{"One", "Three"})) << "a copy leaves the link";
  EXPECT_EQ(Hooks.Calls, std::vector<std::string>{"added"});
}

TEST_F(BarDragTest, ARefusedLinkStartsNothingAndAnExceptionAppliesNothing) {
  Hooks.Refuse = true;
  // Called without queued input: a refused drag returns before it starts its loop, so nothing is
  // needed to end it.
  EXPECT_FALSE(Manager->DragAndDrop(Two, Two->GetLinks(0), false));
  EXPECT_FALSE(Manager->Dragging());
  EXPECT_EQ(gui::GetCapture(), nullptr);
  Hooks.Refuse = false;

  // Fails at the question whether a drop is allowed, which the manager asks while the drag is
  // running. The exception must leave the loop with capture, cursor and dragging state restored.
  struct TThrowingHooks : TRecordingCustomizingHooks {
    bool OnCustomizeCanDropInto(TxpBarManager*, TdxBarItemLink*, TdxBarItemControl*) override {
      throw std::runtime_error("drop refused by a fault");
    }
  } throwing;
  BarCustomizingHooks = &throwing;
  const gui::TCursor before = gui::Screen->Cursor();
  EXPECT_THROW(Drag(Two, ScreenAt(Two), [&] {
                 MoveTo(ScreenAt(Four));
                 Release(ScreenAt(Four));
               }),
               std::runtime_error);
  // The exception may leave the queued release behind; it is taken here, before the state is
  // checked.
  gui::test::PumpPending();
  EXPECT_EQ(gui::GetCapture(), nullptr);
  EXPECT_EQ(gui::Screen->Cursor(), before);
  EXPECT_FALSE(Manager->Dragging());
  EXPECT_EQ(Order(First), (std::vector<std::string>{"One", "Two", "|Three"}));
  // `throwing` ends with this test, but TearDown still has a customising run to end, so the
  // fixture's hooks are put back.
  BarCustomizingHooks = &Hooks;
}

TEST_F(BarDragTest, TheInsertionMarkIsSixPixelsAtTheBoundaryAndDrawingItTwiceErasesIt) {
  TCustomdxBarControl* window = WindowOf(First);
  const gui::TRect three = Three->GetLinks(0)->ItemRect;
  const std::vector<gui::TRect> rects =
      TxpBarManager::InsertionMarkRects(window, Three->GetLinks(0)->Control(), false, true, false);
  ASSERT_EQ(rects.size(), 3u);
  // The mark is centred on the left edge of Three. Its cap reaches 3 pixels to each side and is 2
  // high; the stem is 2 pixels wide and leaves 2 pixels free at the top and bottom.
  EXPECT_EQ(rects[0], ::Rect(three.Left - 3, three.Top, three.Left + 3, three.Top + 2));
  EXPECT_EQ(rects[1], ::Rect(three.Left - 1, three.Top + 2, three.Left + 1, three.Bottom - 2));

  std::unique_ptr<gui::TBitmap> during, after;
  // The floating frame is the window's own drawing: the client starts at its offset.
  const gui::TPoint offset = dynamic_cast<TdxBarControl*>(window)->ClientOffset();
  const int ox = offset.X, oy = offset.Y;
  Drag(One, ScreenAt(One), [&] {
    // The callback takes the place of the usual cursor record and runs while the drag is still on,
    // so the picture holds the mark. Escape then ends the drag and the second picture shows the
    // window without it.
    MoveTo(ScreenAt(Three, -5), [&] {
      EXPECT_TRUE(Manager->DragLineVisible());
      during = gui::test::GetWindowImage(window->Handle());
    });
    Escape();
  });
  gui::test::KeyRelease(Form->Handle(), gui::VK_ESCAPE);
  gui::test::PumpPending();
  after = gui::test::GetWindowImage(window->Handle());
  ASSERT_TRUE(during && after);
  auto inverted = [&](int x, int y) {
    const gui::TColor a = gui::test::PixelAt(*during, ox + x, oy + y), b = gui::test::PixelAt(*after, ox + x, oy + y);
    // Compares the 24 colour bits only: a pixel under the mark must be the exact complement of the
    // same pixel afterwards.
    return (a & 0xFFFFFF) == (~b & 0xFFFFFF);
  };
  auto same = [&](int x, int y) {
    return gui::test::PixelAt(*during, ox + x, oy + y) == gui::test::PixelAt(*after, ox + x, oy + y);
  };
  const int at = three.Left, mid = (three.Top + three.Bottom) / 2;
  // The cap covers the six columns from at - 3 to at + 2, and the columns on either side of it
  // must be untouched. In the middle row only the stem's two columns, at - 1 and at, are inverted.
  for (int x = at - 3; x < at + 3; ++x) EXPECT_TRUE(inverted(x, three.Top)) << "cap at " << x;
  EXPECT_TRUE(same(at - 4, three.Top));
  EXPECT_TRUE(same(at + 3, three.Top));
  EXPECT_TRUE(inverted(at - 1, mid));
  EXPECT_TRUE(inverted(at, mid));
  EXPECT_TRUE(same(at - 2, mid));
  EXPECT_FALSE(Manager->DragLineVisible());
}

