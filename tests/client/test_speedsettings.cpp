// Speed settings: reading "*.SpeedSetting" files, applying a setting to window kinds, layouts,
// the scripting server and the document windows, and the command "ImportSpeedSettings".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalog/ProductInfo.h"
#include "client/SpeedSettings.h"
#include "common/RT_TextBuffer.h"
#include "gui/layout/GUIToolsLayout.h"
#include "preferences/SystemPreferences.h"
#include "tests/client/HostCoreTestSupport.h"

namespace speed_settings_tests {

using Strings = std::vector<std::string>;

// The scripting server: records the scripts it is asked to run. It outlives the fixture's
// application object (which goes last), so each lives until the process ends.
class TScriptModule : public TNullServerModule {
 public:
  // The handler captures this module, so the module must stay at one address while its launcher
  // can be called.
  TScriptModule() : FLauncher("ScriptingSystem") {
    FLauncher.RegisterCommand(
        "RunScriptText",
        [this](IServerDocumentView*, TTextBuffer& parameters) { Calls.push_back("RunScriptText " + parameters.Text()); },
        {});
  }
  // Each call makes a new module, so a test starts with empty Calls. The vector holds pointers, so
  // references given out earlier stay valid when it grows.
  static TScriptModule& Make() {
    static std::vector<std::unique_ptr<TScriptModule>> modules;
    modules.push_back(std::make_unique<TScriptModule>());
    return *modules.back();
  }
  Strings Calls;
  // The comma operator stores the name first and then returns S_OK.
  HRESULT GetModuleName(std::string& name) override { return name = "ScriptingSystem", S_OK; }
  // The launcher is a member, so the pointer is valid only as long as the module lives.
  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override {
    *launcher = &FLauncher;
    return S_OK;
  }

 private:
  TCommandLauncher FLauncher;
};

// Every test works on an installation with two servers: "Editor", which declares the window kind
// SCH, and the scripting server, whose running module is the recorder above. The tests write their
// files first and ask for the settings afterwards, since the list is shared by the whole process
// and is freed around each test.
class SpeedSettings : public THostCoreTest {
 protected:
  SpeedSettings() {
    // A list left from an earlier test would hide the files this test is going to write.
    FreeClientSpeedSettings();
    WriteServer("Editor", "", "EditorWindowKind Name = SCH End\n");
    EXPECT_NE(ClientRegistry().InstallServer("Editor"), nullptr);
    WriteServer("ScriptingSystem", "");
    EXPECT_NE(ClientRegistry().InstallServer("ScriptingSystem"), nullptr);
    // The recorder is registered as the running module of "ScriptingSystem", so scripts that are
    // run end up in its Calls.
    Client().AddRunningServer(ComPtr<IServerModule>(&Scripts));
  }
  ~SpeedSettings() override {
    FreeClientSpeedSettings();
    // The current setting is a global preference and would otherwise carry over into the next
    // test.
    GetSystemPreferences().CurrentLookAndFeel = "Default";
  }
  // The result is dereferenced unchecked, so the kind SCH has to be installed, as the constructor
  // does.
  TServerWindowKind& Kind() { return *InstalledServers().GetState_WindowKind_ByName("SCH"); }
  const TClientSpeedSetting& Setting(int index) { return *GetClientSpeedSettings().Items(index); }

  // Initialised before the constructor's body runs, which already passes it to the client.
  TScriptModule& Scripts = TScriptModule::Make();
};

TEST_F(SpeedSettings, AFileGivesItsCaptionNameRawScriptAndBarUpdates) {
  // The file mixes what the reader has to cope with: quoted and bare values, keywords in any case,
  // a word it does not know ("Obsolete"), an unknown field ("Colour") and a field given twice.
  WriteSystemFile("Keys.SpeedSetting",
                  "Caption = 'Keys of the old kind'\r\n"
                  "name = OldKeys\r\n"
                  "Obsolete\r\n"
                  "Script\r\n  Run('a');\r\n  Done\r\nENDSCRIPT\r\n"
                  "UpdateBar DocumentKind = SCH BarName = SCH_Keys Active = true BarType = hotkeytable End\r\n"
                  "UpdateBar BarName = First BarName = SCH_Tools Active = Yes BarType = Palette Colour = Red End\r\n"
                  "UpdateBar DocumentKind = SCH BarName = SCH_Menu Active = TRUE End\r\n"
                  "End\r\n");
  // The extension is matched without regard to case, so this file counts and the .txt file does
  // not.
  WriteSystemFile("Only.speedsetting", "Name = ScriptOnly\r\nEnd\r\n");
  WriteSystemFile("Other.txt", "Name = NotASetting\r\nEnd\r\n");
  ASSERT_EQ(GetClientSpeedSettings().Count(), 2);
  const TClientSpeedSetting& keys = Setting(0);
  EXPECT_EQ(keys.FCaption, "Keys of the old kind");
  EXPECT_EQ(keys.FName, "OldKeys");
  // The script is kept raw, from right after the word Script to right before EndScript, with its
  // line breaks and indents.
  EXPECT_EQ(keys.FScript, "\r\n  Run('a');\r\n  Done\r\n");
  // The loop below indexes the updates, so a wrong count has to stop the test here.
  ASSERT_EQ(keys.FBarUpdates.size(), 3u);
  // The second update shows the fallbacks: no kind leaves it empty, the later BarName wins, "Yes"
  // is not true, and the unknown type "Palette" becomes a toolbar. The third gives no type at all
  // and becomes a menu.
  const struct {
    const char *Kind, *Bar;
    bool Active;
    TBarType Type;
  } expected[] = {{"SCH", "SCH_Keys", true, btHotkeyTable}, {"", "SCH_Tools", false, btToolbar}, {"SCH", "SCH_Menu", true, btMenu}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(keys.FBarUpdates[i].DocumentKind, expected[i].Kind) << i;
    EXPECT_EQ(keys.FBarUpdates[i].BarName, expected[i].Bar) << i;
    EXPECT_EQ(keys.FBarUpdates[i].Active, expected[i].Active) << i;
    EXPECT_EQ(keys.FBarUpdates[i].BarType, expected[i].Type) << i;
  }
  EXPECT_TRUE(Setting(1).FBarUpdates.empty());
  // The name is found without regard to case, and the result is the list's own entry, not a copy.
  EXPECT_EQ(GetClientSpeedSettings().GetSettingByName("scriptonly"), &Setting(1));
  EXPECT_EQ(GetClientSpeedSettings().GetSettingByName("NotASetting"), nullptr);
  // Unknown words and fields are skipped without a dialog. Shown[0] is read only when the check
  // fails, and then it exists.
  EXPECT_TRUE(Dialogs.Shown.empty()) << Dialogs.Shown[0];
}

TEST_F(SpeedSettings, TwoSettingsOfOneNameFindTheFirstAndACancelledFileKeepsWhatItRead) {
  WriteSystemFile("A.SpeedSetting", "Name = Same Caption = First End");
  WriteSystemFile("B.SpeedSetting", "Name = Same Caption = Second End");
  // The file ends inside a block: the user cancels loading it; the block is dropped.
  WriteSystemFile("C.SpeedSetting", "Name = Broken\r\nUpdateBar BarName = X Active = True\r\n");
  // Yes is the answer that cancels loading. The name read before the break is kept, and the file
  // still counts as a setting.
  Dialogs.Answers = {MessageDialogButtonInfo(TMessageDialogButton::Yes).ModalResult};
  ASSERT_EQ(GetClientSpeedSettings().Count(), 3);
  EXPECT_EQ(GetClientSpeedSettings().GetSettingByName("SAME")->FCaption, "First");
  EXPECT_EQ(Setting(2).FName, "Broken");
  EXPECT_TRUE(Setting(2).FBarUpdates.empty());
  ASSERT_EQ(Dialogs.Shown.size(), 1u);
  EXPECT_NE(Dialogs.Shown[0].find("Error reading C.SpeedSetting at line 3: unexpected end of file."), std::string::npos)
      << Dialogs.Shown[0];
}

TEST_F(SpeedSettings, ATextOrAMissingEqualsWhereANameIsExpectedIsReportedWithItsLine) {
  WriteSystemFile("Bad.SpeedSetting", "Name = Kept\r\n'text'\r\nCaption 'x'\r\nEnd\r\n");
  ASSERT_EQ(GetClientSpeedSettings().Count(), 1);  // the user goes on each time
  EXPECT_EQ(Setting(0).FName, "Kept");
  EXPECT_EQ(Setting(0).FCaption, "");
  ASSERT_EQ(Dialogs.Shown.size(), 2u);
  EXPECT_NE(Dialogs.Shown[0].find("at line 2: unexpected token \"text\""), std::string::npos) << Dialogs.Shown[0];
  EXPECT_NE(Dialogs.Shown[1].find("at line 3: unexpected token \"x\""), std::string::npos) << Dialogs.Shown[1];
}

TEST_F(SpeedSettings, ApplyingSetsBarTypesLayoutsAndAvailabilityRunsTheScriptAndUpdatesTheWindows) {
  // Two bars have a type beforehand: SCH_Old is the menu that has to give way, and SCH_Gone is the
  // toolbar that has to become unavailable.
  Kind().SetBarType("SCH_Old", btMenu);
  Kind().SetBarType("SCH_Gone", btToolbar);
  WriteSystemFile("Set.SpeedSetting",
                  "Name = Set Script Run(1) EndScript\r\n"
                  "UpdateBar DocumentKind = SCH BarName = SCH_Keys Active = True BarType = HotkeyTable End\r\n"
                  "UpdateBar DocumentKind = SCH BarName = SCH_New Active = True End\r\n"
                  "UpdateBar DocumentKind = SCH BarName = SCH_Gone Active = False BarType = Menu End\r\n"
                  "UpdateBar DocumentKind = PCB BarName = PCB_Main Active = False End\r\n"
                  "End\r\n");
  THostCoreWindows windows(Client());
  auto workspace = std::make_unique<TWorkspaceLayout>();
  // The bars are spread over two layouts, so the checks prove that applying a setting reaches both
  // and not just the first one.
  TToolsLayout* first = workspace->AddNewLayout(std::make_unique<TToolsLayout>());
  TToolsLayout* second = workspace->AddNewLayout(std::make_unique<TToolsLayout>());
  TBarLayout* keys = first->GetOrCreateBarLayoutByName("SCH_Keys", "SCH");
  // Switched off here so that the setting must be what switches it on.
  keys->Active = false;
  TBarLayout* gone = second->GetOrCreateBarLayoutByName("SCH_Gone", "SCH");
  TBarLayout* pcb = second->GetOrCreateBarLayoutByName("PCB_Main", "PCB");
  // Only the ownership moves; the pointers taken above are still used for the checks after Apply.
  SetCurrentWorkspaceLayout(std::move(workspace));
  windows.New();
  windows.New();
  Setting(0).Apply();
  EXPECT_EQ(Kind().GetBarType("SCH_Keys"), btHotkeyTable);
  EXPECT_EQ(Kind().GetBarType("SCH_New"), btMenu) << "an active update without a type makes the main menu";
  // SCH_New has become the menu, so the former menu bar is turned into a toolbar.
  EXPECT_EQ(Kind().GetBarType("SCH_Old"), btToolbar);
  // The update names a type, but with Active = False the bar ends up unavailable.
  EXPECT_FALSE(Kind().GetIsBarAvailable("SCH_Gone"));
  EXPECT_TRUE(keys->Active);
  EXPECT_FALSE(gone->Active);
  EXPECT_FALSE(pcb->Active) << "a kind that is not installed changes the layouts";
  EXPECT_EQ(first->GetBarLayoutByName("SCH_New", "SCH"), nullptr) << "missing layouts are not created";
  // The text between Script and EndScript goes out with its blanks on both sides, in a single
  // call.
  EXPECT_EQ(Scripts.Calls, Strings{"RunScriptText Text= Run(1) "});
  for (const char* window : {"W1", "W2"}) {
    const Strings lines = windows.Factory.LogOf(window);
    // Each window is updated once for the whole setting, not once for each of its four bar
    // updates.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "UpdateAllBars"), 1) << window;
  }
}

TEST_F(SpeedSettings, TheCommandListsTheSettingsChecksTheCurrentOneAndAppliesTheChosenOne) {
  WriteSystemFile("A.SpeedSetting", "Name = Alpha End");
  WriteSystemFile("B.SpeedSetting", "Name = Beta UpdateBar DocumentKind = SCH BarName = SCH_B Active = True End End");
  // In lower case on purpose: the check mark must still be found for "Beta", and applying must
  // then store the name as the file spells it.
  GetSystemPreferences().CurrentLookAndFeel = "beta";
  struct TState {
    // Enabled and Visible start at -1, so a 0 found later was really written by the command.
    int32_t Enabled = -1, Checked = 0, Visible = -1;
    std::string Answer;
  };
  // The buffer carries the question in and the answer out, so each query gets fresh buffers and a
  // fresh state.
  auto state = [&](const std::string& parameters) {
    TTextBuffer buffer(4096, parameters), caption(256), image(256);
    TState s;
    EXPECT_EQ(Client().QueryCommandState("Client:ImportSpeedSettings", buffer, nullptr, s.Enabled, s.Checked, s.Visible,
                                         caption, image),
              S_OK);
    s.Answer = buffer.Text();
    return s;
  };
  EXPECT_NE(state("_Path_=|_GetCount_=").Answer.find("_GetCount_=2"), std::string::npos);
  // Paths count from 0, so 1 is the second setting, Beta.
  TState beta = state("_Path_=1|_GetItem_=");
  EXPECT_NE(beta.Answer.find("_GetItem_=Beta"), std::string::npos) << beta.Answer;
  EXPECT_NE(beta.Checked, 0);
  EXPECT_EQ(state("_Path_=0|_GetItem_=").Checked, 0);

  TTextBuffer run(4096, "_Path_=1");
  ASSERT_EQ(Client().SendCommand("Client:ImportSpeedSettings", run, nullptr), S_OK);
  EXPECT_EQ(GetSystemPreferences().CurrentLookAndFeel, "Beta");
  // The name alone could change without the setting being applied; the bar of Beta's update proves
  // that it was.
  EXPECT_TRUE(Kind().GetIsBarAvailable("SCH_B"));
  TTextBuffer notANumber(4096, "_Path_=x");
  ASSERT_EQ(Client().SendCommand("Client:ImportSpeedSettings", notANumber, nullptr), S_OK);
  EXPECT_EQ(GetSystemPreferences().CurrentLookAndFeel, "Alpha") << "a path that is not a number chooses the first";

  // Without the product's key mapping the command is hidden and does nothing.
  WriteSystemFile("Test.Workfield", "[Workfield]\nImplementedBy=Space\nProductName=Test\n[UI]\nKeyMapping=False\n");
  // The product information is reset after the file is written, so that the next query sees
  // KeyMapping=False.
  ResetProductInfo();
  TState off = state("_Path_=|_GetCount_=");
  EXPECT_EQ(off.Enabled, 0);
  EXPECT_EQ(off.Visible, 0);
  EXPECT_EQ(off.Answer.find("_GetCount_=2"), std::string::npos);
  // The command still returns S_OK, but the current setting stays Alpha, although this buffer was
  // filled to choose Beta.
  ASSERT_EQ(Client().SendCommand("Client:ImportSpeedSettings", run, nullptr), S_OK);
  EXPECT_EQ(GetSystemPreferences().CurrentLookAndFeel, "Alpha");
}

}  // namespace speed_settings_tests
