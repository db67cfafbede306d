// Key lookup: user commands before bars, bars in the window kind's order when their layout is
// active, then the kind's own user commands and the system-level hot keys; key popups; the pending
// launcher; user commands added and removed by servers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/HelpTopics.h"
#include "catalog/FormActions.h"
#include "common/RT_ApiImports.h"
#include "platform/SafeCall.h"
#include "common/Rt_Locations.h"
#include "platform/gui/Messages.h"
#include "tests/gui/GUIManagerTestSupport.h"
#include "xp/forms/FormServices.h"

namespace {

constexpr int32_t kKeyF5 = 0x74, kKeyF6 = 0x75, kKeyF7 = 0x76, kKeyF8 = 0x77, kKeyF9 = 0x78;

// A launcher of "Sch:<command>" with a first shortcut.
TProcessLauncher* MakeKeyLauncher(const std::string& id, const std::string& command, const std::string& shortcut) {
  // Tests fetch the launcher again by its ID, so most callers ignore the returned pointer. IDs
  // must therefore stay distinct.
  auto* launcher = new TProcessLauncher(id, true);
  launcher->AssignServerCommand("Sch:" + command);
  launcher->ShortCut1().SetText(shortcut);
  return launcher;
}

// A link to the launcher, appended to the tree.
void LinkKeyLauncher(TPLTree* tree, const std::string& launcherId) {
  // The link's ID joins both names, as in "ActiveBar_PlaceWire", so one launcher can be linked
  // from several trees. The link refers to its launcher by ID, not by pointer.
  auto* link = new TPLLink(tree->ID() + "_" + launcherId, true);
  link->ProcessLauncherID = launcherId;
  tree->Container.push_back(link);
}

// Sets up one window kind with an active and an inactive bar, a command tree of its own and a
// popup, all reachable from the current window. Each command has its own Ctrl key, apart from one
// deliberate clash.
class KeyLookup : public TGUIManagerTest {
 protected:
  KeyLookup() {
    Kind = AddWindowKind("Sch", "SCH");
    Kind->SetIsBarAvailable("ActiveBar", true);
    Kind->SetIsBarAvailable("InactiveBar", true);
    // Names a bar for which no tree exists; every lookup in these tests has to get past it.
    Kind->SetIsBarAvailable("NoSuchTree", true);
    auto* active = new TPLTree("ActiveBar", true);
    auto* inactive = new TPLTree("InactiveBar", true);
    MakeKeyLauncher("PlaceWire", "PlaceWire", "Ctrl+F5");
    MakeKeyLauncher("Inactive", "InactiveCommand", "Ctrl+F6");
    MakeKeyLauncher("Custom", "CustomCommand", "Ctrl+F7");
    // Shares Ctrl+F7 with Custom but sits in the inactive bar. If that bar were searched,
    // "Shadowed" would be sent instead of the kind's own command.
    MakeKeyLauncher("InactiveToo", "Shadowed", "Ctrl+F7");
    LinkKeyLauncher(active, "PlaceWire");
    LinkKeyLauncher(inactive, "Inactive");
    LinkKeyLauncher(inactive, "InactiveToo");
    LinkKeyLauncher(Kind->UserProcessLaunchers(), "Custom");
    // A sub-tree of the active bar that pops up with Alt+Q and holds no command of that key.
    Popup = new TPLTree("PlacePopup", true);
    Popup->PopupKey = "Alt+Q";
    active->Container.push_back(Popup);

    Layout = AddToolsLayout({}, true);
    // Both bars are available to the kind; this flag in the layout alone decides which of them is
    // searched.
    Layout->GetOrCreateBarLayoutByName("ActiveBar", "SCH")->Active = true;
    Layout->GetOrCreateBarLayoutByName("InactiveBar", "SCH")->Active = false;
    Window = &NewCurrentWindow(Layout);
    Window->Kind = Kind;
  }

  // Flags cross the interface as integers, -1 for true and 0 for false. The helper also fails the
  // test when the call itself does not return S_OK, so "not found" is never confused with an
  // error.
  bool Find(int32_t key, bool alt, bool shift, bool ctrl) {
    int32_t found = 0;
    EXPECT_EQ(Object->FindKeyBinding(key, alt ? -1 : 0, shift ? -1 : 0, ctrl ? -1 : 0, found), S_OK);
    return found != 0;
  }
  // The process string the pending launcher sends; empty when it sends nothing.
  std::string LaunchPending() {
    // Clears the earlier traffic first, so the answer belongs to this launch. The text is cut at
    // the first '|', which turns "Sch:AltRun|..." into "Sch:AltRun"; without one it is returned
    // whole.
    Client.Sent.clear();
    EXPECT_EQ(Object->LaunchPendingProcessLauncher(), S_OK);
    return Client.Sent.empty() ? std::string() : Client.Sent.front().substr(0, Client.Sent.front().find('|'));
  }

  TServerWindowKind* Kind = nullptr;
  TPLTree* Popup = nullptr;
  TToolsLayout* Layout = nullptr;
  TFakeDocumentWindow* Window = nullptr;
};

// Adds a user command on Ctrl+F5, which the active bar uses too, and a system-level command on
// Ctrl+F8. Each row of the table then probes one step of the search order.
TEST_F(KeyLookup, TheFirstSourceInOrderWins) {
  auto* system = new TPLTree("SystemLevel", true);
  MakeKeyLauncher("Global", "GlobalCommand", "Ctrl+F8");
  LinkKeyLauncher(system, "Global");
  ComPtr<IProcessLauncherInfo> info;
  ASSERT_EQ(Object->AddUserProcessLauncher("UserWire", "User:Wire", "", "Wire", "", "", "Ctrl+F5", "", info.Put()), S_OK);

  struct TCase {
    const char* Name;
    int32_t Key;
    const char* Sent;  // the command the pending launcher then sends; empty: not found
  } const cases[] = {
      {"a user command beats an active bar", kKeyF5, "User:Wire"},
      {"a bar whose layout is not active is not searched", kKeyF6, ""},
      {"the kind's [Custom] tree is searched after the bars", kKeyF7, "Sch:CustomCommand"},
      {"the system-level tree comes last", kKeyF8, "Sch:GlobalCommand"},
      {"a key bound nowhere", kKeyF9, ""},
  };
  for (const TCase& c : cases) {
    // The first character of an empty string is 0, so a row without a command expects "not found".
    EXPECT_EQ(Find(c.Key, false, false, true), *c.Sent != 0) << c.Name;
    // Also checks that a failed lookup clears the pending launcher: the Ctrl+F6 row follows a
    // successful one and must send nothing.
    EXPECT_EQ(LaunchPending(), c.Sent) << c.Name;
  }
  int32_t bound = 0;
  EXPECT_EQ(Object->IsKeyBound(kKeyF8, 0, 0, -1, bound), S_OK);
  EXPECT_EQ(bound, -1);
  // Ctrl+F5 was found above through the user command and the active bar, yet it is reported as
  // unbound here.
  EXPECT_EQ(Object->IsKeyBound(kKeyF5, 0, 0, -1, bound), S_OK);
  EXPECT_EQ(bound, 0);  // only system-level keys count as bound everywhere
}

// The manager still hands out a tree when none named "SystemLevel" exists. It is empty and has a
// different ID, so callers need not check for null.
TEST_F(KeyLookup, WithoutASystemLevelTreeTheEmptyFallbackFindsNothing) {
  TPLTree* tree = nullptr;
  ASSERT_EQ(Manager->GetSystemLevelHotkeys(tree), S_OK);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->ID(), "SystemLevel_");
  EXPECT_EQ(tree->NumOwnedResources(), 0);
  EXPECT_FALSE(Find(kKeyF8, false, false, true));
}

// 17 and 16 are the virtual key codes of Ctrl and Shift. Three lookups of Ctrl give a count of
// three; the one of Shift adds nothing.
TEST_F(KeyLookup, ModifierKeysAloneFindNothingAndCtrlIsCounted) {
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Find(17, false, false, true));
  EXPECT_FALSE(Find(16, false, true, false));
  int32_t count = 0;
  ASSERT_EQ(Manager->GetControlPressedCount(count), S_OK);
  EXPECT_EQ(count, 3);
}

TEST_F(KeyLookup, AltWithTheSearchKeyOpensTheSearchBox) {
  Window->HasSearchBox = true;
  // Opening the search box uses the key up, but the result is still "not found" because there is
  // no launcher to run.
  EXPECT_FALSE(Find(192, true, false, false));
  EXPECT_EQ(Factory.LogOf("W1").back(), "ActivateSearchControl");
  int32_t bound = 0;
  EXPECT_EQ(Object->IsKeyBound(192, -1, 0, 0, bound), S_OK);
  EXPECT_EQ(bound, -1);
  // A classic window has no search box: the lookup goes on.
  Window->HasSearchBox = false;
  Factory.Log.clear();
  EXPECT_FALSE(Find(192, true, false, false));
  // The window is asked first even without a box. Only the first log entry is checked, since the
  // lookup that goes on may add more.
  EXPECT_EQ(Factory.LogOf("W1").front(), "ActivateSearchControl");
}

// 'K' is 75, the number in the log. A lookup with Shift leaves the log empty: the window's own
// handling is skipped as soon as a modifier is held.
TEST_F(KeyLookup, UnmodifiedKeysReachTheWindowsOwnKeyHandlingFirst) {
  EXPECT_FALSE(Find('K', false, false, false));
  EXPECT_EQ(Factory.LogOf("W1"), (std::vector<std::string>{"Initialize", "ProcessKey 75"}));
  Factory.Log.clear();
  EXPECT_FALSE(Find('K', false, true, false));
  EXPECT_TRUE(Factory.Log.empty());
}

// The key does its work by showing the tree, so nothing is reported as found and nothing becomes
// pending.
TEST_F(KeyLookup, APopupKeyOfAnActiveBarShowsItsTreeAndReportsNotFound) {
  EXPECT_FALSE(Find('Q', true, false, false));
  EXPECT_EQ(Window->LastPopup, Popup);
  // The fake window records the showing flag while the popup is up. It reads -1 there and must be
  // back at 0 once the call has returned.
  EXPECT_EQ(Window->PopupShowingSeen, -1);
  int32_t showing = -1;
  EXPECT_EQ(Object->IsTreePopupShowing(showing), S_OK);
  EXPECT_EQ(showing, 0);
  EXPECT_EQ(LaunchPending(), "");
}

// Being found and being allowed to run are separate: a disabled launcher is found and stays
// pending, and the check comes at launch time. That is why enabling it is enough to make the next
// launch send, without a new lookup.
TEST_F(KeyLookup, ThePendingLauncherRunsOnlyWhenEnabledAndVisible) {
  TProcessLauncher::ProcessLauncherFromID("PlaceWire")->DefaultEnabled = false;  // its server is not running
  EXPECT_TRUE(Find(kKeyF5, false, false, true));
  EXPECT_EQ(LaunchPending(), "");
  TProcessLauncher::ProcessLauncherFromID("PlaceWire")->DefaultEnabled = true;
  EXPECT_EQ(LaunchPending(), "Sch:PlaceWire");  // still pending after a launch
  // A lookup that finds nothing replaces the pending launcher with none.
  EXPECT_FALSE(Find(kKeyF9, false, false, true));
  EXPECT_EQ(LaunchPending(), "");
}

TEST_F(KeyLookup, KeyMessagesTakeAltFromTheKeyData) {
  MakeKeyLauncher("AltRun", "AltRun", "Alt+F9");
  LinkKeyLauncher(TPLTree::PLTreeFromID("ActiveBar"), "AltRun");
  // Bit 29 of a key message's data says that Alt was held down.
  constexpr intptr_t kAltKeyData = intptr_t(1) << 29;
  int32_t handled = 0;
  // Character messages are not looked up, although this one carries the same key and Alt bit as
  // the one handled next.
  EXPECT_EQ(Object->HandleKeyMessage(gui::WM_CHAR, kKeyF9, kAltKeyData, handled), S_OK);
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(Client.Sent.empty());
  EXPECT_EQ(Object->HandleKeyMessage(gui::WM_SYSKEYDOWN, kKeyF9, kAltKeyData, handled), S_OK);
  EXPECT_EQ(handled, -1);
  ASSERT_EQ(Client.Sent.size(), 1u);
  EXPECT_TRUE(Client.Sent[0].starts_with("Sch:AltRun|"));
  // Without the Alt bit this is plain F9, which no launcher uses.
  EXPECT_EQ(Object->HandleKeyMessage(gui::WM_KEYDOWN, kKeyF9, 0, handled), S_OK);  // no Alt
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(Object->HandleKey(kKeyF6, handled), S_OK);
  EXPECT_EQ(handled, 0);
}

TEST_F(KeyLookup, AUserLauncherAnswersItsTenGettersAndOnlyUserLaunchersAreRemoved) {
  ComPtr<IProcessLauncherInfo> info;
  ASSERT_EQ(Object->AddUserProcessLauncher("UserRun", "Script:Run", "Mode=Fast", "Run", "Runs it", "run.png",
                                           "Ctrl+Shift+F5", "", info.Put()),
            S_OK);
  ASSERT_TRUE(info);
  std::string caption, parameters, description, image, command, text;
  int32_t key = 0, key2 = 0;
  // Starts at 9, so the 0 expected below must have been written by the getter.
  uint16_t shift = 0, shift2 = 9;
  EXPECT_EQ(info->GetCaption(caption), S_OK);
  EXPECT_EQ(info->GetParameters(parameters), S_OK);
  EXPECT_EQ(info->GetDescription(description), S_OK);
  EXPECT_EQ(info->GetImageFile(image), S_OK);
  EXPECT_EQ(info->GetKey(key), S_OK);
  EXPECT_EQ(info->GetShift(shift), S_OK);
  EXPECT_EQ(info->GetKey2(key2), S_OK);
  EXPECT_EQ(info->GetShift2(shift2), S_OK);
  EXPECT_EQ(info->GetServerCommand(command), S_OK);
  EXPECT_EQ(info->GetShortcutText(text), S_OK);
  EXPECT_EQ(std::vector<std::string>({caption, parameters, description, image, command, text}),
            std::vector<std::string>({"Run", "Mode=Fast", "Runs it", "run.png", "Script:Run", "Ctrl+Shift+F5"}));
  EXPECT_EQ(key, kKeyF5);
  // Ctrl and Shift together come back as 5.
  EXPECT_EQ(shift, 5);
  // An empty second shortcut is reported as key -1 with shift 0.
  EXPECT_EQ(key2, -1);
  EXPECT_EQ(shift2, 0);

  // Makes UserRun pending, which the check after its removal relies on.
  EXPECT_TRUE(Find(kKeyF5, false, true, true));
  // The call succeeds even though it removes nothing; the result code does not tell whether a
  // launcher went.
  EXPECT_EQ(Object->RemoveUserProcessLauncher("PlaceWire"), S_OK);  // an installed one stays
  EXPECT_TRUE(TProcessLauncher::ProcessLauncherFromID("PlaceWire"));
  EXPECT_EQ(Object->RemoveUserProcessLauncher("UserRun"), S_OK);
  EXPECT_FALSE(TProcessLauncher::ProcessLauncherFromID("UserRun"));
  EXPECT_EQ(LaunchPending(), "");  // the removed launcher is no longer pending
  EXPECT_FALSE(Find(kKeyF5, false, true, true));

  ComPtr<IProcessLauncherInfo> none;
  // An unknown ID is not an error: the call returns S_OK with a null pointer, so the pointer is
  // what callers must test.
  EXPECT_EQ(Object->GetProcessLauncherInfo("NoSuchCommand", none.Put()), S_OK);
  EXPECT_FALSE(none);
}

// The search is by process name within one kind. A command in an inactive bar, or one asked for
// under another kind, gives null with S_OK, and the info from the successful first call does not
// linger.
TEST_F(KeyLookup, TheCommandOfAProcessIsFoundInTheActiveBarsOfAKind) {
  ComPtr<IProcessLauncherInfo> info;
  EXPECT_EQ(Object->GetWindowKindBars("SCH", "Sch:PlaceWire", "", info.Put()), S_OK);
  ASSERT_TRUE(info);
  std::string text;
  info->GetShortcutText(text);
  // The info has no ID getter among those used here, so the shortcut text identifies the launcher.
  EXPECT_EQ(text, "Ctrl+F5");
  EXPECT_EQ(Object->GetWindowKindBars("SCH", "Sch:InactiveCommand", "", info.Put()), S_OK);
  EXPECT_FALSE(info);
  EXPECT_EQ(Object->GetWindowKindBars("PCB", "Sch:PlaceWire", "", info.Put()), S_OK);
  EXPECT_FALSE(info);
}

// The tree is chosen by ID and need not have a key. An unknown ID returns S_OK without reaching
// the window, as the empty log shows.
TEST_F(KeyLookup, PopupsOnRequestCountWhileShownAndNeedAKnownTree) {
  EXPECT_EQ(Object->PopupTreeAtPoint("PlacePopup", 40, 50), S_OK);
  EXPECT_EQ(Factory.LogOf("W1").back(), "PopupTreeAtPoint 40,50");
  EXPECT_EQ(Window->PopupShowingSeen, -1);
  Factory.Log.clear();
  EXPECT_EQ(Object->PopupTreeAtPoint("NoSuchTree", 1, 1), S_OK);
  EXPECT_TRUE(Factory.Log.empty());
}

// ---- Command information --------------------------------------------------------------------------

TEST_F(KeyLookup, ShortcutTextsAreTheFirstShortcutElseTheKeyPathInAnActiveBar) {
  // "&bus" inside "&place" of the active bar, without a shortcut of its own.
  auto* place = new TPLTree("PlaceMenu", true);
  place->Caption = "&place";
  TPLTree::PLTreeFromID("ActiveBar")->Container.push_back(place);
  // No shortcut here, so the text is built from the access keys on the way down: "&place" gives P
  // and "&bus" gives B, joined as "P, B". "Hidden" has an access key too, but its bar is inactive.
  MakeKeyLauncher("Bus", "PlaceBus", "")->Caption = "&bus";
  LinkKeyLauncher(place, "Bus");
  MakeKeyLauncher("Hidden", "Hidden", "")->Caption = "&hidden";
  LinkKeyLauncher(TPLTree::PLTreeFromID("InactiveBar"), "Hidden");
  struct TCase {
    const char* Launcher;
    const char* Text;
  } const cases[] = {
      {"PlaceWire", "Ctrl+F5"}, {"Bus", "P, B"}, {"Hidden", ""}, {"NoSuchCommand", ""},
  };
  for (const TCase& c : cases) {
    // The starting text proves that an empty answer is really written and not just left alone.
    std::string text = "stale";
    EXPECT_EQ(Object->GetShortcutText(c.Launcher, text), S_OK);
    EXPECT_EQ(text, c.Text) << c.Launcher;
  }
}

// Every launcher has a visible action in the current window.
class TVisibleFormActions : public ICurrentFormActions {
 public:
  // The launcher's address serves as the action, so it is never null and the overview finds an
  // action for each command.
  TFormAction FindAction(const TProcessLauncher& launcher) override { return &launcher; }
  void UpdateAction(TFormAction) override {}
  bool IsVisible(TFormAction) override { return true; }
  bool IsEnabled(TFormAction) override { return true; }
};

// The two texts run in parallel, line by line. A group title stands beside an empty shortcut:
// "Wiring" beside "", "Place a wire" beside "Ctrl+F5", " menu" beside "ALT+Q", then an empty
// shortcut for "[Custom]" and "Ctrl+F7" for its command.
TEST_F(KeyLookup, TheHotkeyOverviewListsActiveBarsThenTheKindsOwnCommands) {
  TVisibleFormActions actions;
  SetCurrentFormActions(&actions);
  TPLTree::PLTreeFromID("ActiveBar")->Caption = "&Wiring";
  TProcessLauncher::ProcessLauncherFromID("PlaceWire")->Description = "Place a wire";
  // This launcher has no description, so its caption is listed without the ampersand. PlaceWire
  // shows its description instead.
  TProcessLauncher::ProcessLauncherFromID("Custom")->Caption = "&Custom run";
  std::string shortcuts, descriptions;
  EXPECT_EQ(Object->GetAvailableBars(shortcuts, descriptions), S_OK);
  // The actions object is local and must not stay installed after the test.
  SetCurrentFormActions(nullptr);
  EXPECT_EQ(shortcuts, "\r\nCtrl+F5\r\nALT+Q\r\n\r\nCtrl+F7\r\n");
  EXPECT_EQ(descriptions, "Wiring\r\nPlace a wire\r\n menu\r\n[Custom]\r\nCustom run\r\n");

  // With no current window both texts are emptied, although they still hold the previous answer.
  ASSERT_EQ(Manager->SetCurrentDocumentForm(nullptr), S_OK);
  EXPECT_EQ(Object->GetAvailableBars(shortcuts, descriptions), S_OK);
  EXPECT_EQ(shortcuts + descriptions, "");
}

// The text is parsed and written again, so case and modifier order change: "ctrl+shift+f5" becomes
// "Shift+Ctrl+F5". An unknown key name makes the whole result empty, even with a valid modifier.
TEST_F(KeyLookup, ShortcutDescriptionsComeBackInTheFrameworksForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"ctrl+shift+f5", "Shift+Ctrl+F5"}, {"Alt+A", "Alt+A"}, {"F9", "F9"}, {"Ctrl+Nothing", ""}, {"", ""},
  };
  for (const auto& [description, expected] : cases) {
    std::string text = "stale";
    EXPECT_EQ(Object->GetKeyShortcutText(description, text), S_OK);
    EXPECT_EQ(text, expected) << description;
  }
}

TEST_F(KeyLookup, TheExecutingLauncherIsSeenOnlyWhileItsCommandRuns) {
  // 7 is neither answer, so an untouched output would be noticed.
  int32_t executing = 7, shown = 7;
  std::vector<int32_t> during;
  // Runs inside Launch, the one moment when the launcher counts as executing. It captures locals
  // by reference and is therefore removed right after the launch.
  Client.OnSend = [&] {
    Object->IsProcessLauncherExecuting(executing);
    Object->GetExecutingResourceFlag(shown);
    during = {executing, shown};
  };
  TProcessLauncher::ProcessLauncherFromID("PlaceWire")->Launch(nullptr, {});
  Client.OnSend = nullptr;
  EXPECT_EQ(during, (std::vector<int32_t>{-1, 0}));  // no help topic exists for it
  EXPECT_EQ(Object->IsProcessLauncherExecuting(executing), S_OK);
  EXPECT_EQ(Object->GetExecutingResourceFlag(shown), S_OK);
  EXPECT_EQ(executing, 0);
  EXPECT_EQ(shown, 0);
}

// Launches the same command twice, first without and then with a source file. Only the second
// launch finds the topic, so the flags read 0 and then -1, and one page is opened.
TEST_F(KeyLookup, TheExecutingLaunchersHelpTopicOpensWhenItsKeywordHasOne) {
  const std::string help = SpecialFolder_KorvanHelp();
  std::filesystem::create_directories(help);
  std::ofstream(help + "Sch.HelpID") << "HelpRootURL=https://help.example/\nSch.Cmd.PlaceWire.PlaceWire=place-wire\n";
  // Forgets topics already loaded, so that the file just written is read.
  ResetHelpTopics();
  // Remembered so that the test unbinds only what it bound itself.
  const bool wasBound = IsClientAPIBound();
  BindClientAPI();  // the launcher asks the program's help lookup through its export
  std::vector<std::string> opened;
  // Catches the target instead of opening it on the desktop. The old routine is put back below,
  // because this one refers to a local list.
  TShellOpenRoutine previous = SetShellOpenRoutine([&](const std::string& target) { opened.push_back(target); });
  std::vector<int32_t> shown;
  Client.OnSend = [&] {
    int32_t flag = 7;
    Object->GetExecutingResourceFlag(flag);
    shown.push_back(flag);
  };
  TProcessLauncher* launcher = TProcessLauncher::ProcessLauncherFromID("PlaceWire");
  launcher->Launch(nullptr, {});  // made at run time, not read from a resource file: no help
  launcher->SourceFile = "Sch.RCS";
  ResetHelpTopics();  // a fresh lookup, not inside the guard against repeated calls
  launcher->Launch(nullptr, {});
  Client.OnSend = nullptr;
  SetShellOpenRoutine(std::move(previous));
  ResetHelpTopics();
  if (!wasBound) UnbindClientAPI();
  EXPECT_EQ(shown, (std::vector<int32_t>{0, -1}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].starts_with("https://help.example/place-wire")) << opened[0];
}

}  // namespace
