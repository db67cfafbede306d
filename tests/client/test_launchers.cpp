// Process launchers and their repeats: launching and state through the application object, the
// field tables, user edits, actions and the launch stack.
#include <gtest/gtest.h>

#include "bars/manager/XPBarItemLinks.h"
#include "catalog/PLProcessLaunchers.h"
#include "tests/client/RoutingTestSupport.h"
#include "tests/support/FakeDocumentWindow.h"
#include "vfs/VFSClientFiles.h"

namespace {

using Strings = std::vector<std::string>;

// Fixture for launcher tests with the host's Client object in this process. A launcher pointed at
// "Client:Probe" runs the lambda registered in the constructor, which notes what it saw at that
// moment in Probed. Tests compare those notes with the state after Launch returns, since Launch
// puts the status text back and empties the launch stack on success.
class Launchers : public TRoutingTest {
 protected:
  Launchers() {
    // The launchers' status texts go to the GUI manager's current window, a double here.
    Client().CreateGUIManagerObject();
    FWindow = std::make_unique<TScopedCurrentWindow>();
    // The lambda holds this, so it may only run while the fixture lives. Pane 4 and the executing
    // launcher have to be read inside the command: after a successful launch both are back to what
    // they were, and a test could no longer see them.
    Client().ClientCommandLauncher().RegisterCommand(
        "Probe",
        [this](IServerDocumentView*, TTextBuffer& p) {
          // The values follow the member order of TProbe, because the braces fill it by position.
          Probed.push_back({p.Text(), p.Capacity(), GetStatusBarText(4),
                            GetCurrentExecutingResource<TProcessLauncher>()});
          // The note is taken before the throw, so a failing run is still in Probed. The whole
          // text must equal "Fail=1"; a launcher with parameters of its own would pass
          // "A=1|Fail=1" and would not fail.
          if (p.Text() == "Fail=1") throw Exception("probe failed");
        },
        {});
  }
  // Resetting here ends the window double before Probed and the base fixture are destroyed; left
  // to member order it would outlast Probed.
  ~Launchers() override { FWindow.reset(); }
  // A registered launcher with the fields set from name/value pairs.
  static TProcessLauncher* Make(const std::string& id, std::initializer_list<std::pair<const char*, const char*>> fields,
                                bool isSystem = true) {
    // Constructing the launcher is enough for the lookups by ID and by command to find it.
    auto* launcher = new TProcessLauncher(id, isSystem);
    // Fields are set in list order, which counts for BasePL: it brings in the base's values, and
    // fields after it override them. EXPECT is used since gtest's ASSERT macros cannot stand in a
    // function that returns a value.
    for (const auto& [field, value] : fields) EXPECT_TRUE(launcher->SetFieldValue(field, value)) << field;
    return launcher;
  }

  std::unique_ptr<TScopedCurrentWindow> FWindow;
  // What one run of the probe command saw while its launcher was still executing.
  struct TProbe {
    std::string Text;
    // The size of the buffer the command may answer in, not the length of the text in it.
    int32_t Capacity;
    std::string Pane4;
    // The launcher on the launch stack during the command; compared by pointer.
    TProcessLauncher* Executing;
  };
  std::vector<TProbe> Probed;
};

TEST_F(Launchers, TheClassTableMakesLaunchersAndRepeats) {
  // The class name is matched without regard to case: "pl" makes a launcher whose GetClassName
  // gives "PL".
  TServerResource* launcher = TServerResource::CreateServerResource("P", true, "pl");
  TServerResource* repeat = TServerResource::CreateServerResource("R", false, "PLRepeat");
  ASSERT_NE(dynamic_cast<TProcessLauncher*>(launcher), nullptr);
  ASSERT_NE(dynamic_cast<TProcessLauncherRepeat*>(repeat), nullptr);
  EXPECT_EQ(launcher->GetClassName(), "PL");
  EXPECT_EQ(repeat->GetClassName(), "PLRepeat");
  EXPECT_TRUE(launcher->IsSystemResource);
  // IDs are looked up without regard to case too, so "p" finds "P".
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("p"), launcher);
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("R"), nullptr) << "a repeat is no launcher";
  // Create on an existing resource makes another of the same class. "P" is taken, so the new one
  // is numbered and becomes "P1".
  TServerResource* same = launcher->Create("P", false);
  EXPECT_EQ(same->ID(), "P1");
  EXPECT_NE(dynamic_cast<TProcessLauncher*>(same), nullptr);
}

TEST_F(Launchers, LaunchJoinsTheParametersInABufferWithRoomForTheAnswer) {
  TProcessLauncher* launcher = Make("PL1", {{"Command", "Client:Probe"}, {"Description", "Probing"}});
  // "A=" and 298 letters make 300 characters. Launch adds "|" and the 11 characters of
  // "_Edit_=True", which gives 312 in all, with the separator at offset 300.
  launcher->Parameters = "A=" + std::string(298, 'x');
  SetStatusBarText(4, "idle");
  launcher->Launch(nullptr, "_Edit_=True");
  ASSERT_EQ(Probed.size(), 1u);
  EXPECT_EQ(Utf8Length(Probed[0].Text), 312u);
  EXPECT_EQ(Probed[0].Text.substr(300), "|_Edit_=True");
  EXPECT_EQ(Probed[0].Capacity, 1024);
  EXPECT_EQ(Probed[0].Pane4, "Probing");
  EXPECT_EQ(Probed[0].Executing, launcher);
  // The pane showed the description only while the command ran; the earlier text is put back and
  // the launch stack is empty again.
  EXPECT_EQ(GetStatusBarText(4), "idle");
  EXPECT_EQ(GetCurrentExecutingResource<TProcessLauncher>(), nullptr);

  // With no parameters of its own the launcher passes the caller's text alone, without a leading
  // "|". The shorter text also gets a smaller buffer: 512 for 3 characters against 1024 for 312.
  launcher->Parameters.clear();
  launcher->Launch(nullptr, "E=1");
  ASSERT_EQ(Probed.size(), 2u);
  EXPECT_EQ(Probed[1].Text, "E=1");
  EXPECT_EQ(Probed[1].Capacity, 512);
}

TEST_F(Launchers, AFailedLaunchRaisesAndLeavesTheDescriptionShown) {
  TProcessLauncher* launcher = Make("PL1", {{"Command", "Client:Probe"}, {"Description", "Probing"}});
  SetStatusBarText(4, "idle");
  // The command throws a plain Exception, and the caller of Launch receives it as EOleError.
  EXPECT_THROW(launcher->Launch(nullptr, "Fail=1"), EOleError);
  // Only the text restore is skipped on failure. The launch stack is still unwound, otherwise
  // later commands would see this launcher as the one executing.
  EXPECT_EQ(GetStatusBarText(4), "Probing");
  EXPECT_EQ(ExecutingResourceCount(), 0);
}

// A launcher the user chose whose server is not installed says so in the description pane, and the
// text stays; a program's command to that server says nothing; the host's own commands run as before.
TEST_F(Launchers, ALauncherOfAServerThatIsNotInstalledSaysSoAndSendsNothing) {
  TProcessLauncher* launcher = Make("PLMissing", {{"Command", "Missing:Show"}, {"Description", "Showing"}});
  SetStatusBarText(4, "idle");
  // The log may already hold entries, so the test compares its size before and after instead of
  // expecting it to be empty.
  const size_t logged = Client().CommandsLog().size();
  EXPECT_NO_THROW(launcher->Launch(nullptr, ""));
  EXPECT_EQ(GetStatusBarText(4), "The server Missing is not installed");
  EXPECT_EQ(Client().CommandsLog().size(), logged) << "nothing was sent";

  SetStatusBarText(4, "idle");
  TTextBuffer parameters(16, "");
  // The same missing server, but sent directly and not through a launcher: no user command is
  // under way, so the pane is left alone.
  Client().SendCommand("Missing:Show", parameters, nullptr);
  EXPECT_EQ(GetStatusBarText(4), "idle") << "a program's command stays silent";
  EXPECT_FALSE(UserCommandUnderWay());

  TProcessLauncher* own = Make("PLOwn", {{"Command", "Client:Probe"}, {"Description", "Probing"}});
  // "Client" is the host itself and needs no installed server, so the probe runs, and the pane
  // goes from "idle" to "Probing" and back.
  own->Launch(nullptr, "");
  EXPECT_EQ(Probed.size(), 1u);
  EXPECT_EQ(GetStatusBarText(4), "idle");
}

TEST_F(Launchers, CommandsSplitAndResolveTheirFeature) {
  // An unresolved feature stays in the server part as written, so the command can still be read
  // back whole.
  TProcessLauncher* launcher = Make("PL1", {{"Command", "%Workfield%:X"}});
  EXPECT_EQ(launcher->Server(), "%Workfield%") << "no server implements the feature";
  EXPECT_EQ(launcher->ServerCommand(), "%Workfield%:X");

  WriteDescriptor("Product");
  InstallServer("Product", "TestServerProduct");
  // Once Product is installed and its descriptor written, the feature resolves to the server's
  // name. The split is at the first colon, so "X:Y" stays together as the command.
  TProcessLauncher* resolved = Make("PL2", {{"Command", "%Workfield%:X:Y"}});
  EXPECT_EQ(resolved->Server(), "Product");
  EXPECT_EQ(resolved->Command(), "X:Y");
  EXPECT_EQ(Running("Product"), nullptr) << "resolving starts nothing";

  // A text without a colon is accepted by the field but clears both parts; nothing of the former
  // "Product" and "X:Y" remains.
  EXPECT_TRUE(resolved->SetFieldValue("Command", "NoColon"));
  EXPECT_EQ(resolved->Server(), "");
  EXPECT_EQ(resolved->Command(), "");
  EXPECT_EQ(resolved->ServerCommand(), "");
  EXPECT_TRUE(resolved->SetFieldValue("Command", "Echo:"));
  EXPECT_EQ(resolved->ServerCommand(), "") << "either part empty reads empty";

  // The caller owns this launcher through the unique_ptr. It has no ID and is not registered, so
  // the lookup by command does not find it.
  std::unique_ptr<TProcessLauncher> loose = TProcessLauncher::CreateFromProcessString("Echo:Answer");
  EXPECT_EQ(loose->ID(), "");
  EXPECT_FALSE(loose->IsSystemResource);
  EXPECT_EQ(loose->ServerCommand(), "Echo:Answer");
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromCommand("Echo:Answer", ""), nullptr) << "not registered";
}

TEST_F(Launchers, AStoppedServersLauncherAnswersItsDefaults) {
  InstallServer("Echo");
  // The two defaults are spelled "false" and "TRUE" on purpose: the case of a boolean word does
  // not matter.
  TProcessLauncher* launcher = Make("PL1", {{"Command", "Echo:Answer"},
                                            {"Caption", "Cap"},
                                            {"Image", "img.bmp"},
                                            {"DefaultEnabled", "false"},
                                            {"DefaultChecked", "TRUE"}});
  // Each flag starts as the opposite of the expected answer, so one that GetState failed to set
  // would show.
  bool enabled = true, visible = false, checked = false;
  std::string caption, image, extra = "kept";
  launcher->GetState(nullptr, "", enabled, visible, checked, caption, image, extra);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(checked);
  EXPECT_EQ(caption, "Cap");
  EXPECT_EQ(image, "img.bmp");
  EXPECT_EQ(extra, "kept");
  // Asking for the state must not start the server or load its library; the launcher's own fields
  // answer instead.
  EXPECT_EQ(Running("Echo"), nullptr);
  EXPECT_FALSE(LibraryLoaded("Echo"));

  ASSERT_TRUE(Start("Echo"));
  // With the server running its answer replaces the defaults: enabled is now true although
  // DefaultEnabled is false, and caption, image and extra come from the server.
  launcher->GetState(nullptr, "E=1", enabled, visible, checked, caption, image, extra);
  EXPECT_TRUE(enabled && visible && checked);
  EXPECT_EQ(caption, "Answer of Echo");
  EXPECT_EQ(image, "answer.bmp");
  EXPECT_EQ(extra, "State=Extra");

  // The host's own commands are asked whatever the case of "Client".
  TProcessLauncher* own = Make("PL2", {{"Command", "client:Unknown"}});
  caption = "mine";
  // The host does not know this command, so it reads as disabled and hidden.
  own->GetState(nullptr, "", enabled, visible, checked, caption, image, extra);
  EXPECT_FALSE(enabled || visible);
  EXPECT_EQ(caption, "mine") << "an empty answer leaves the caller's caption";
}

TEST_F(Launchers, ABaseLauncherGivesItsValuesAndLaterFieldsOverride) {
  TProcessLauncher* base = Make("X", {{"Command", "Echo:Answer"},
                                      {"Params", "P=1"},
                                      {"Caption", "Base caption"},
                                      {"Description", "Base description"},
                                      {"Image", "base.bmp"},
                                      {"Shortcut1", "Ctrl+F5"},
                                      {"EditorKind", "Combo"},
                                      {"EditorWidth", "80"},
                                      {"DefaultVisible", "False"},
                                      {"Dynamic", "True"}});
  // BasePL comes first and copies X's values; Caption then replaces the copied one. In the other
  // order the base would overwrite "Y".
  TProcessLauncher* copy = Make("Y", {{"BasePL", "X"}, {"Caption", "Y"}});
  EXPECT_EQ(copy->BasePL(), "X");
  EXPECT_EQ(copy->ServerCommand(), "Echo:Answer");
  EXPECT_EQ(copy->Parameters, "P=1");
  EXPECT_EQ(copy->Caption, "Y");
  EXPECT_EQ(copy->Description, "Base description");
  EXPECT_EQ(copy->ImageFile, "base.bmp");
  EXPECT_EQ(copy->ShortCut1().Key(), base->ShortCut1().Key());
  // 4 is the shift value of Ctrl alone.
  EXPECT_EQ(copy->ShortCut1().Shift(), 4);
  EXPECT_EQ(copy->EditorKind, "Combo");
  EXPECT_EQ(copy->EditorWidth, 80);
  EXPECT_FALSE(copy->DefaultVisible);
  EXPECT_TRUE(copy->IsDynamic());

  // The three lists run in parallel: the same index gives a field's name, its default and its
  // value. Inherited values are listed like the launcher's own, such as "80" at index 12 for
  // EditorWidth.
  std::vector<std::string> names, defaults, values;
  copy->GetFieldNames(names);
  copy->GetFieldDefaults(defaults);
  copy->GetFieldValues(values);
  EXPECT_EQ(names, (Strings{"BasePL", "Command", "Params", "Caption", "Image", "Description", "Shortcut1",
                            "Shortcut2", "EditorKind", "DefaultEnabled", "DefaultVisible", "DefaultChecked",
                            "EditorWidth", "Dynamic"}));
  EXPECT_EQ(defaults, (Strings{"", "", "", "", "", "", "", "", "", "True", "True", "False", "0", "False"}));
  EXPECT_EQ(values, (Strings{"X", "Echo:Answer", "P=1", "Y", "base.bmp", "Base description", "Ctrl+F5", "", "Combo",
                             "True", "False", "False", "80", "True"}));
  EXPECT_FALSE(copy->SetFieldValue("NoSuchField", "1"));
  // X and Y now share both command and parameters, so the lookup has two candidates.
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromCommand("Echo:Answer", "P=1"), base) << "the first registered";
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromCommand("echo:answer", "P=1"), nullptr) << "case counts";
}

TEST_F(Launchers, AnImageInTheButtonsFolderIsWrittenWithoutIt) {
  TProcessLauncher* launcher = Make("PL1", {});
  launcher->ImageFile = GetSystemButtonsFolder() + "open.bmp";
  std::vector<std::string> values;
  launcher->GetFieldValues(values);
  // Index 4 is Image in the field table.
  EXPECT_EQ(values[4], "open.bmp");
  launcher->ImageFile = "/elsewhere/open.bmp";
  // The list is refilled, not appended to, so index 4 is Image again on the second call.
  launcher->GetFieldValues(values);
  EXPECT_EQ(values[4], "/elsewhere/open.bmp");
}

TEST_F(Launchers, ARepeatExpandsIntoANumberedFamily) {
  // The symbol "*" stands for the running number in the parameters and the caption. The shortcuts
  // give modifiers only, and each launcher adds its own digit.
  auto* repeat = new TProcessLauncherRepeat("R", true);
  for (const auto& [field, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Command", "Echo:Place"},
           {"Params", "Index=*"},
           {"Caption", "Place *"},
           {"Symbol1", "*"},
           {"BeginIndex1", "1"},
           {"EndIndex1", "9"},
           {"Shortcut1", "Ctrl"},
           {"Shortcut2", "Alt"}})
    EXPECT_TRUE(repeat->SetFieldValue(field, value)) << field;
  // Set before Expand, which hands it on to each launcher made.
  repeat->SourceFile = "Echo.RCS";
  std::vector<TServerResource*> made;
  repeat->Expand(made);
  ASSERT_EQ(made.size(), 9u);
  for (int i = 1; i <= 9; ++i) {
    const std::string n = std::to_string(i);
    auto* launcher = TProcessLauncher::ProcessLauncherFromID("R_" + n);
    ASSERT_NE(launcher, nullptr) << i;
    EXPECT_EQ(made[static_cast<size_t>(i - 1)], launcher);
    EXPECT_EQ(launcher->ShortCut1().Text(), "Ctrl+" + n);
    // Shortcut1 uses the digit row and Shortcut2 the numeric keypad: for 3 the keys are 51 and 99.
    EXPECT_EQ(launcher->ShortCut1().Key(), 48 + i);
    EXPECT_EQ(launcher->ShortCut1().Shift(), 4);
    EXPECT_EQ(launcher->ShortCut2().Key(), 96 + i) << "Alt+Num" << i;
    EXPECT_EQ(launcher->Parameters, "Index=" + n);
    EXPECT_EQ(launcher->Caption, "Place " + n);
    EXPECT_EQ(launcher->ServerCommand(), "Echo:Place");
    EXPECT_EQ(launcher->SourceFile, "Echo.RCS");
    EXPECT_TRUE(launcher->IsSystemResource);
  }
}

TEST_F(Launchers, TwoRepeatLevelsNumberBoth) {
  // BeginIndex1 is not set and counts from 1. The first level is the outer loop and the second the
  // inner one, and the ID takes one number per level: row 2 with column 3 is "T_2_3".
  auto* repeat = new TProcessLauncherRepeat("T", false);
  for (const auto& [field, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Params", "Row=#|Column=@"}, {"Symbol1", "#"}, {"EndIndex1", "2"},
           {"Symbol2", "@"}, {"BeginIndex2", "3"}, {"EndIndex2", "4"}})
    EXPECT_TRUE(repeat->SetFieldValue(field, value)) << field;
  std::vector<TServerResource*> made;
  repeat->Expand(made);
  Strings ids;
  for (TServerResource* r : made) ids.push_back(r->ID() + " " + static_cast<TProcessLauncher*>(r)->Parameters);
  EXPECT_EQ(ids, (Strings{"T_1_3 Row=1|Column=3", "T_1_4 Row=1|Column=4", "T_2_3 Row=2|Column=3",
                          "T_2_4 Row=2|Column=4"}));
}

TEST_F(Launchers, RepeatItemFields) {
  // The cases run in order on one repeat, so Items is the running count. A new repeat already has
  // one item, and only the number right after the last can add another: with one item, 3 is
  // ignored while 2 adds.
  struct TCase {
    const char* Field;
    const char* Value;
    bool Accepted;
    size_t Items;
  } cases[] = {
      {"Symbol1", "*", true, 1},       {"Symbol3", "?", true, 1},    // beyond the next item: ignored
      {"BeginIndex1", "x", false, 1},  {"BeginIndexA", "1", false, 1},
      {"Symbol", "*", false, 1},       {"Symbol0", "*", false, 1},
      {"endindex2", "$10", true, 2},   // the whole-number rule; a new second item
  };
  auto* repeat = new TProcessLauncherRepeat("R", true);
  for (const TCase& c : cases) {
    EXPECT_EQ(repeat->SetFieldValue(c.Field, c.Value), c.Accepted) << c.Field;
    EXPECT_EQ(repeat->ReplaceList.size(), c.Items) << c.Field;
  }
  // "$10" is read as hexadecimal, hence 16. The item's symbol was never set, so "*" is its
  // default.
  EXPECT_EQ(repeat->ReplaceList[1]->EndIndex, 16);
  EXPECT_EQ(repeat->ReplaceList[1]->Symbol, "*");
}

TEST_F(Launchers, AnOversizedRepeatMakesNothing) {
  auto* repeat = new TProcessLauncherRepeat("Huge", true);
  // The largest 32-bit signed value. The size is refused before the first launcher is made, so no
  // part of the family is left registered.
  repeat->SetFieldValue("EndIndex1", "2147483647");
  std::vector<TServerResource*> made;
  EXPECT_THROW(repeat->Expand(made), Exception);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("Huge_1"), nullptr);
}

TEST_F(Launchers, EditsOfAnInstalledLauncherListTheDifferingFields) {
  TProcessLauncher* launcher = Make("PL1", {{"Command", "Echo:Answer"}, {"Caption", "Old"}, {"Shortcut1", "F5"}});
  // Passes the launcher's current values for everything but the three arguments, so only those can
  // count as differences. Note that Update_Change takes the second shortcut before the first.
  auto edit = [&](const std::string& caption, int32_t width, const std::string& shortcut1) {
    return launcher->Update_Change(launcher->ServerCommand(), caption, launcher->IsDynamic(), width,
                                   launcher->EditorKind, launcher->ShortCut2().Text(), shortcut1,
                                   launcher->ResDescription(), launcher->ImageFile, launcher->Parameters);
  };
  EXPECT_EQ(edit("New", 0, "F5"), (TPLFieldChanges{{"Caption", "New"}}));
  EXPECT_EQ(launcher->Caption, "Old") << "an installed launcher is not edited in place";
  EXPECT_TRUE(edit("Old", 0, "F5").empty());
  // The changes come in field table order, not argument order: Shortcut1 stands before EditorWidth
  // although the width is passed earlier. Caption differs again because the first edit was only
  // reported.
  EXPECT_EQ(edit("New", 40, "F6"), (TPLFieldChanges{{"Caption", "New"}, {"Shortcut1", "F6"}, {"EditorWidth", "40"}}));
  EXPECT_EQ(launcher->Update_ChangeField("Params", "P=2"), (TPLFieldChanges{{"Params", "P=2"}}));
  // An unknown field raises here, whereas SetFieldValue answers false.
  EXPECT_THROW(launcher->Update_ChangeField("Nothing", "1"), Exception);

  xpbars::TdxBarItemLink link;
  EXPECT_TRUE(launcher->LinkChanged(link.UserWidthInForce()).empty()) << "no user-set width";
  link.SetUserWidth(120);
  // Unlike Update_Change, a width dragged by the user is both reported and taken over by the
  // installed launcher at once.
  EXPECT_EQ(launcher->LinkChanged(link.UserWidthInForce()), (TPLFieldChanges{{"EditorWidth", "120"}}));
  EXPECT_EQ(launcher->EditorWidth, 120);
}

TEST_F(Launchers, AUserLauncherTakesItsEditsAtOnce) {
  TProcessLauncher* launcher = Make("PL1", {{"Command", "Echo:Answer"}, {"Shortcut1", "F5"}}, false);
  int changes = 0;
  // Neither an action nor a form is bound here, only the change callback.
  launcher->AttachAction(nullptr, nullptr, [&](::TObject* sender) {
    EXPECT_EQ(sender, launcher);
    ++changes;
  });
  // The edit is applied in place, so no differences are returned. All the fields change in one
  // call and the callback runs once, not once per field. "F2" is the second shortcut and "F3" the
  // first.
  EXPECT_TRUE(launcher->Update_Change("Other:Run", "Run %PRODUCTNAME%", true, 30, "Edit", "F2", "F3", "Runs", "run.bmp",
                                      "A=1")
                  .empty());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(launcher->ServerCommand(), "Other:Run");
  // ResCaption keeps the text as entered, placeholder included, while Caption holds the expanded
  // text for display.
  EXPECT_EQ(launcher->ResCaption(), "Run %PRODUCTNAME%");
  EXPECT_EQ(launcher->Caption.find('%'), std::string::npos) << "placeholders expanded";
  EXPECT_EQ(launcher->ShortCut1().Text(), "F3");
  EXPECT_EQ(launcher->ShortCut2().Text(), "F2");
  EXPECT_EQ(launcher->EditorWidth, 30);
  EXPECT_TRUE(launcher->IsDynamic());
  EXPECT_TRUE(launcher->Update_ChangeField("Caption", "C").empty());
  EXPECT_EQ(launcher->Caption, "C");
  EXPECT_EQ(changes, 2);
  // The callback refers to the local counter, so it is detached before that goes out of scope.
  launcher->DetachAction(nullptr);
}

TEST_F(Launchers, AUserCopyTakesEverythingButShortcutsAndDefaults) {
  // BasePL names a launcher that does not exist: the name is kept, and the fields set before it
  // stay as they are.
  TProcessLauncher* launcher = Make("PL1", {{"Command", "Echo:Answer"},
                                            {"Params", "P=1"},
                                            {"Caption", "Cap"},
                                            {"Description", "Desc"},
                                            {"Shortcut1", "F5"},
                                            {"EditorWidth", "7"},
                                            {"DefaultEnabled", "False"},
                                            {"BasePL", "Nothing"}});
  TProcessLauncher* copy = launcher->CreateUserCopy();
  EXPECT_FALSE(copy->IsSystemResource);
  EXPECT_EQ(copy->ID(), "_User");
  EXPECT_EQ(copy->ServerCommand(), "Echo:Answer");
  EXPECT_EQ(copy->Parameters, "P=1");
  EXPECT_EQ(copy->Caption, "Cap");
  EXPECT_EQ(copy->Description, "Desc");
  EXPECT_EQ(copy->EditorWidth, 7);
  EXPECT_EQ(copy->BasePL(), "Nothing");
  EXPECT_EQ(copy->ShortCut1().Text(), "");
  // An empty shortcut has the key -1.
  EXPECT_EQ(copy->ShortCut1().Key(), -1);
  EXPECT_TRUE(copy->DefaultEnabled);
}

TEST_F(Launchers, HintHelpAndActions) {
  InstallServer("Echo", "TestServerEcho", "", "Command Name = Answer LongSummary = 'Answers back' End\n");
  TProcessLauncher* launcher = Make("PL7", {{"Command", "Echo:Answer"}, {"Caption", "Cap"}});
  // The hint is the first text found among the description, the command's LongSummary from the
  // server's descriptor, and the caption. The steps below take them away in turn; "Other" has no
  // summary, so the caption is left.
  EXPECT_EQ(launcher->Hint(), "Answers back");
  launcher->SetDescriptionText("Described");
  EXPECT_EQ(launcher->Hint(), "Described");
  launcher->SetFieldValue("Command", "Echo:Other");
  launcher->SetDescriptionText("");
  EXPECT_EQ(launcher->Hint(), "Cap");
  // The keyword is built from server, "Cmd", command and launcher ID.
  EXPECT_EQ(launcher->HelpKeyword(), "Echo.Cmd.Other.PL7");
  // Starts filled to show that a failed lookup clears the caller's text.
  std::string topic = "stale";
  EXPECT_FALSE(launcher->GetHelpTopic(topic)) << "no source file";
  EXPECT_EQ(topic, "");

  // Freeing a launcher frees the actions still bound to it; each detaches itself.
  struct TAction : IPLAction {
    TAction(TProcessLauncher* launcher, int& freed) : Launcher(launcher), Freed(freed) {}
    ~TAction() override {
      // Calls back into the launcher, which must therefore still be usable. When the launcher is
      // what frees the action, this shortens its list of actions in the middle of that clean-up.
      Launcher->DetachAction(this);
      ++Freed;
    }
    TProcessLauncher* Launcher;
    // Counts into the test's local variable, which outlives both actions.
    int& Freed;
  };
  int freed = 0;
  gui::TComponent formA(nullptr), formB(nullptr);
  auto* a = new TAction(launcher, freed);
  auto* b = new TAction(launcher, freed);
  launcher->AttachAction(a, &formA, {});
  launcher->AttachAction(b, &formB, {});
  // Actions are matched by the form they were attached with.
  EXPECT_EQ(launcher->MatchingAction(&formB), b);
  EXPECT_EQ(launcher->MatchingAction(nullptr), nullptr);
  // Freed directly, the first action takes itself off the launcher, so deleting the launcher below
  // frees only the second and the count ends at 2, not 3.
  delete a;
  EXPECT_EQ(launcher->ActionReferenceCount(), 1);
  delete launcher;
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("PL7"), nullptr);
}

}  // namespace
