// The host's built-in commands ("Client:" + name) as menus, toolbars and servers send them: the
// file dialog command, the layouts menu, navigation, favourites, window arrangement, the test
// errors and the commands that are not available yet.
#include <gtest/gtest.h>

#include "api/Api.h"
#include "client/ClientCommands.h"
#include "client/FileDialogCommand.h"
#include "client/SmallClientServices.h"
#include "common/RT_ApiImports.h"
#include "common/Rt_Param.h"
#include "gui/ClientCapabilities.h"
#include "platform/IniFiles.h"
#include "gui/ClientGUIManager.h"
#include "platform/gui/Dialogs.h"
#include "preferences/SystemPreferences.h"
#include "tests/client/HostCoreTestSupport.h"
#include "gui/layout/GUIToolsLayout.h"
#include "common/rt_FileUtil.h"
#include "tests/support/FakeDocumentWindow.h"

namespace client_commands_tests {

using Strings = std::vector<std::string>;

// What a dialog was shown with, and how the test answers it.
struct TShownDialog {
  // Filled before the answer is given, so it holds what the command set up. For a dialog that is
  // not a TOpenDialog only Class and Title are filled; the other texts stay empty, Options 0 and
  // FilterIndex 0.
  std::string Class, Title, Filter, FileName, InitialDir;
  int FilterIndex = 0;
  gui::TOpenOptions Options = 0;
};

// Runs host commands with every dialog answered by the fixture instead of the user. A test sets
// Choose or ChooseFolder before a command and reads Shown after it. Layout, favourites and
// navigation tests ask the same host through State, which queries a command without running it.
class ClientCommands : public THostCoreTest {
 protected:
  ClientCommands() {
    // The binding is not part of the fixture object, so the destructor sets it back to null; the
    // two calls belong together.
    BindClientAPI_GetOptionsManager(&ClientAPI_GetOptionsManager);
    // The wrapper stands in for running the dialog: the TDialogRun it is given is never called, so
    // no window opens. It captures this, which ties its life to the fixture's.
    FPrevious = gui::SetDialogExecuteWrapper([this](gui::TCommonDialog& dialog, HWND, const gui::TDialogRun&) {
      TShownDialog shown;
      shown.Class = dialog.ClassName();
      shown.Title = dialog.Title;
      // Save dialogs pass this cast too: the tests below read Filter and Options from a shown
      // "TSaveDialog".
      if (auto* file = dynamic_cast<gui::TOpenDialog*>(&dialog)) {
        shown.Filter = file->Filter;
        shown.FileName = file->FileName;
        shown.InitialDir = file->InitialDir;
        shown.FilterIndex = file->FilterIndex;
        shown.Options = file->Options;
        // An empty Choose leaves the dialog's fields as the command set them, as a cancelled
        // dialog would. FileName and Files are set together, so a command may read the choice from
        // either.
        if (!Choose.empty()) {
          file->FileName = Choose;
          file->Files = {Choose};
          file->FilterIndex = ChooseFilter;
        }
      }
      // Set even when ChooseFolder is empty; the return value below tells the command whether the
      // folder counts.
      if (auto* folder = dynamic_cast<gui::TBrowseFolderDialog*>(&dialog)) folder->Folder = ChooseFolder;
      Shown.push_back(shown);
      // Either text accepts the dialog, whatever its class. With ChooseFolder alone set, a file
      // dialog would also return true, keeping the file name the command gave it.
      return !Choose.empty() || !ChooseFolder.empty();
    });
  }
  ~ClientCommands() override {
    // Restored first, because the wrapper installed by the constructor points into this object and
    // must not be called once it is gone.
    gui::SetDialogExecuteWrapper(FPrevious);
    BindClientAPI_GetOptionsManager(nullptr);
    // The recent layouts belong to the shared preferences, not to the fixture, so entries left
    // here would shift the menu indexes of the next test.
    GetSystemPreferences().RecentLayouts->Clear();
  }
  // Runs "Client:" + the command and answers the buffer afterwards.
  std::string Run(const std::string& command, const std::string& parameters = {}, bool fails = false,
                  IServerDocumentView* context = nullptr) {
    // One buffer carries the parameters in and the answer out, so its 4096 characters have to hold
    // the longer of the two.
    TTextBuffer buffer(4096, parameters);
    // Every run also checks success: a command that fails unexpectedly is reported here with its
    // name, and one expected to fail must pass fails = true.
    EXPECT_EQ(Failed(Client().SendCommand("Client:" + command, buffer, context)), fails) << command;
    return buffer.Text();
  }
  struct TState {
    bool Enabled, Checked, Visible;
    std::string Answer;
  };
  // Asks for a command's state without running it. Menu questions such as _GetCount_ and _GetItem_
  // travel in the parameters and are answered in the same buffer. Caption and image are required
  // by the call but dropped.
  TState State(const std::string& command, const std::string& parameters = {}, IServerDocumentView* context = nullptr) {
    TTextBuffer buffer(4096, parameters), caption(256), image(256);
    int32_t enabled = 0, checked = 0, visible = 0;
    EXPECT_EQ(Client().QueryCommandState("Client:" + command, buffer, context, enabled, checked, visible, caption, image),
              S_OK);
    // The three flags come back as integers in which any value but 0 means true.
    return {enabled != 0, checked != 0, visible != 0, buffer.Text()};
  }

  std::vector<TShownDialog> Shown;
  std::string Choose;  // the file the dialog answers; empty: cancelled
  // Counts from 1, as the dialog's own filter index does: 2 stands for the second type in the
  // filter list.
  int ChooseFilter = 1;
  std::string ChooseFolder;

 private:
  // What SetDialogExecuteWrapper returned when the fixture installed its own wrapper; the
  // destructor puts it back.
  gui::TDialogExecuteWrapper FPrevious;
};

// ---- The file dialog command ------------------------------------------------------------------

TEST(FileDialogSettings, AFileTypeGivesItsKindDescriptionAndExtensionFilter) {
  // A value is an optional kind before the colon, then a description whose parentheses hold the
  // filter. "  Text files ( *.txt ) " has no colon, so the kind becomes "All"; blanks are trimmed
  // around the description and inside the parentheses. In ")odd(" the closing parenthesis comes
  // first, so there is no filter.
  struct Case {
    const char* Value;
    const char* Kind;
    const char* Description;
    const char* Filter;
  } cases[] = {
      {"SCH:Schematic (*.SchSheet)", "SCH", "Schematic (*.SchSheet)", "*.SchSheet"},
      {"  Text files ( *.txt ) ", "All", "Text files ( *.txt )", "*.txt"},
      {"PCB:Board )odd(", "PCB", "Board )odd(", ""},
      {"No filter", "All", "No filter", ""},
  };
  for (const Case& c : cases) {
    const TFileType type = TFileType::Parse(c.Value);
    EXPECT_EQ(type.EditorKind, c.Kind) << c.Value;
    EXPECT_EQ(type.Description, c.Description) << c.Value;
    EXPECT_EQ(type.ExtFilter, c.Filter) << c.Value;
  }
  // A mode that is not a number is an error at parsing; it does not fall back to a default mode.
  EXPECT_THROW(TFileDialogSettings::FromParameters("Mode=abc"), Exception);
}

TEST_F(ClientCommands, RefusedModesShowTheirMessageAndAnswerResultFalse) {
  // All three refusals give the caller the same answer, so a script cannot tell them apart by the
  // buffer.
  EXPECT_EQ(Run("RunCommonDialog", "Dialog=FileOpenSave|Mode=2"), "Result=False");
  EXPECT_EQ(Run("RunCommonDialog", "Dialog=FileOpenSave|Mode=4"), "Result=False");
  EXPECT_EQ(Run("RunCommonDialog", "Dialog=FileOpenSave|Mode=9"), "Result=False");
  // Three refused runs leave two boxes, so one of the modes is refused without a message.
  EXPECT_EQ(Boxes, (Strings{"Common Dialog Mode [OpenFileList] not supported.",
                            "Common Dialog Mode [cOpenExpandList] not supported."}));
  // The refusal comes before any dialog is made.
  EXPECT_TRUE(Shown.empty());
}

TEST_F(ClientCommands, ACancelledDialogLeavesOnlyResultFalse) {
  // The request's own Path, Prompt and FileType1 must be gone from the answer, or a caller reading
  // Path after a cancel would take it for a choice.
  EXPECT_EQ(Run("RunCommonDialog", "Dialog=FileOpenSave|Mode=0|Path=/nowhere/x.txt|Prompt=Pick|FileType1=A:A (*.a)"),
            "Result=False");
  EXPECT_EQ(Run("RunCommonDialog", "Dialog=DDBBrowser|Mode=1|Path=/nowhere/x.txt"), "Result=False");
  // ASSERT rather than EXPECT, because the lines below index Shown and a missing entry would be
  // read out of bounds.
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Shown[0].Class, "TOpenDialog");
  EXPECT_EQ(Shown[0].Title, "Pick");
  EXPECT_EQ(Shown[1].Class, "TSaveDialog");
  // Checked on the dialog as it was shown, before the cancel, so these options do not depend on
  // the answer.
  EXPECT_TRUE(Shown[1].Options & gui::ofNoReadOnlyReturn);
  EXPECT_TRUE(Shown[1].Options & gui::ofOverwritePrompt);
}

TEST_F(ClientCommands, TheOpenDialogAnswersTheFileAndTypeAndRemembersTheFolder) {
  const std::string file = WriteSystemFile("sheet.SchSheet", "x");
  Choose = file;
  // The request preselects the text type while the answer picks the second one, so the
  // SelectedType sent back has to come from the dialog's index and not from the request.
  ChooseFilter = 2;
  const std::string answer =
      Run("RunCommonDialog", "Dialog=FileOpenSave|Mode=0|Path=" + file +
                                 "|FileType1=TXT:Text (*.txt)|FileType2=SCH:Schematic (*.SchSheet)|SelectedType=Text (*.txt)");
  // The request had no DocumentType; the empty value is written as a single blank, which the
  // comparison must include.
  EXPECT_EQ(answer, "Result=True|Path=" + file + "|DocumentType= |SelectedType=Schematic (*.SchSheet)");
  ASSERT_EQ(Shown.size(), 1u);
  // Each type adds its description and its extension filter, each followed by a bar, so two types
  // make four parts and the text ends with a bar.
  EXPECT_EQ(Shown[0].Filter, "Text (*.txt)|*.txt|Schematic (*.SchSheet)|*.SchSheet|");
  EXPECT_EQ(Shown[0].FilterIndex, 1);
  // Path is split: the dialog gets the bare file name here, without the folder.
  EXPECT_EQ(Shown[0].FileName, "sheet.SchSheet");
  EXPECT_TRUE(Shown[0].Options & gui::ofFileMustExist);
  // The next open dialog starts in the remembered folder, whatever Path says.
  Choose.clear();
  Run("RunCommonDialog", "Dialog=FileOpenSave|Mode=3|Path=/");
  // Path named the root folder in this second request, yet the folder of the file chosen in the
  // first one is used. The cancel does not matter, since the folder is recorded when the dialog is
  // shown.
  EXPECT_EQ(Shown[1].InitialDir, SystemFolder());
}

TEST_F(ClientCommands, TheSaveDialogListsOnlyTheDocumentTypesTypesAndCountsItsIndexAmongAll) {
  Choose = SystemFolder() + "new.SchSheet";
  // Index 1 in the shown list is the schematic type, though the request names it as FileType2. The
  // command has to translate the index through the shortened list to answer the right
  // SelectedType.
  ChooseFilter = 1;
  const std::string answer = Run(
      "RunCommonDialog",
      "Dialog=FileOpenSave|Mode=1|Path=" + SystemFolder() + "old.SchSheet|DocumentType=SCH|"
      "FileType1=TXT:Text (*.txt)|FileType2=SCH:Schematic (*.SchSheet)|SelectedType=Schematic (*.SchSheet)");
  ASSERT_EQ(Shown.size(), 1u);
  // DocumentType=SCH drops the TXT type, leaving one pair in the filter.
  EXPECT_EQ(Shown[0].Filter, "Schematic (*.SchSheet)|*.SchSheet|");
  EXPECT_EQ(Shown[0].FilterIndex, 1) << "the preselected type, counted among the listed ones";
  EXPECT_EQ(Shown[0].InitialDir, SystemFolder());
  EXPECT_EQ(answer, "Result=True|Path=" + Choose + "|DocumentType=SCH|SelectedType=Schematic (*.SchSheet)");
  Choose.clear();
  // No file type has the kind PCB, so the filter is empty; the dialog is still shown rather than
  // refused.
  Run("RunCommonDialog", "Dialog=FileOpenSave|Mode=1|DocumentType=PCB|FileType1=SCH:Schematic (*.SchSheet)");
  EXPECT_EQ(Shown[1].Filter, "");
}

// ---- Layouts ------------------------------------------------------------------------------------

TEST_F(ClientCommands, TheLayoutsMenuListsExistingRecentLayoutsThenTheDefaultItems) {
  // A reference to the live list the command reads and prunes, so the count checked at the end
  // shows the command's own change.
  TStringList& recent = *GetSystemPreferences().RecentLayouts;
  recent.Clear();
  recent.Add(WriteSystemFile("One.TLT", ""));
  // Named but never written to disk, unlike its two neighbours, so the menu has to leave it out.
  recent.Add(SystemFolder() + "Gone.TLT");
  recent.Add(WriteSystemFile("Two.TLT", ""));
  // Two existing layouts and their separator, then Default, Startup, a separator, Load and Save: 2
  // + 1 + 5 = 8. The empty _Path_ asks about the menu itself and comes back as a blank.
  EXPECT_EQ(State("RestoreLayout", "_Path_=|_GetCount_=").Answer, "_Path_= |_GetCount_=8");
  const Strings expected = {"One", "Two", "-", "Default", "Startup", "-", "Load layout...", "Save layout..."};
  for (size_t i = 0; i < expected.size(); ++i) {
    std::string item;
    // _Path_ with a number asks about the item at that position, counted from 0 and including
    // separators. Since the missing layout takes no position, "Two" is item 1, not 2.
    GetParameterValueFromString(State("RestoreLayout", "_Path_=" + std::to_string(i) + "|_GetItem_=").Answer,
                                "_GetItem_", item);
    EXPECT_EQ(item, expected[i]) << i;
  }
  EXPECT_EQ(recent.Count(), 2) << "the missing layout left the list";
  recent.Clear();
  recent.Add(SystemFolder() + "Gone.TLT");
  // With no layout left to list, the separator after the recent ones goes as well, so 5 items
  // remain and not 6.
  EXPECT_EQ(State("RestoreLayout", "_Path_=|_GetCount_=").Answer, "_Path_= |_GetCount_=5");
  EXPECT_TRUE(State("RestoreLayout").Visible);
  // A desktop layout taken from a loaded preference set hides the whole menu; the name is the
  // server and the set joined by a colon.
  Client().LoadedPreferenceSets().Add("WorkspaceManager:DesktopLayout");
  EXPECT_FALSE(State("RestoreLayout").Visible);
}

TEST_F(ClientCommands, TheSaveLayoutDialogTakesANewNameAndARecentIndexOutsideTheListDoesNothing) {
  // Without recent layouts the positions are 0 Default, 1 Startup, 2 separator, 3 load and 4 save.
  // Running by position uses the same numbering as the menu, so a change to the items moves these
  // numbers too.
  Run("RestoreLayout", "_Path_=4");  // with no recent layout: "Save layout..."
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Class, "TSaveDialog");
  EXPECT_EQ(Shown[0].FileName, "SavedLayout.TLT");
  EXPECT_FALSE(Shown[0].Options & gui::ofFileMustExist) << "a new name can be given";
  Run("RestoreLayout", "_Path_=2");  // the separator
  // Past the end of the five items; Run still expects success, so an index out of range must not
  // be an error.
  Run("RestoreLayout", "_Path_=9");
  EXPECT_EQ(Shown.size(), 1u);
  ComPtr<ISaveLoadLayout> manager;
  Client().GetLayoutSaveLoadManager(manager.Put());
  TStringList& recent = *GetSystemPreferences().RecentLayouts;
  for (int i = 0; i < 5; ++i) recent.Add(WriteSystemFile("L" + std::to_string(i) + ".TLT", ""));
  // Five recent layouts have the indexes 0 to 4, so 5 is the first one outside. It is asked of the
  // manager directly, because in the menu position 5 would be the separator.
  EXPECT_EQ(static_cast<ISaveLoadLayoutOperations*>(manager.Get())->RestoreLayout_RecentLayout(5), S_OK);
}

TEST_F(ClientCommands, SaveDefaultLayoutsWritesTheNamedServersUntilTheFirstMissingNumber) {
  WriteServer("Other", "");
  // The server's layout can be written only if the server is known to the host, so it is installed
  // before the command names it.
  ASSERT_NE(ClientRegistry().InstallServer("Other"), nullptr);
  THostCoreWindows windows(Client());
  TToolsLayout layout;
  windows.New().Layout = &layout;
  TTestFolder target;
  ChooseFolder = target.Path();
  // With this file in the application data folder the command asks for confirmation before it
  // writes anything.
  WriteTestFile(IncludeTrailingPathDelimiter(SpecialFolder_KorvanApplicationData()) + "ZEB.RCS", "");
  // Takes over the message boxes to answer Yes; it must record them in Boxes itself, since the
  // check below reads the question from there.
  SetMessageBoxBackEnd([this](const TMessageBoxRequest& request) {
    Boxes.push_back(request.Message);
    return mrYes;
  });
  // The numbers are read upwards from 1, so the gap at Server3 ends the list before Server4 is
  // looked at.
  Run("SaveDefaultLayouts", "Server1=Space|Server2=Other|Server4=Space");
  EXPECT_EQ(Boxes, Strings{"You are not using a clean build. Continue anyway?"});
  EXPECT_TRUE(std::filesystem::exists(target / "Space.TLT"));
  EXPECT_TRUE(std::filesystem::exists(target / "Other.TLT"));
  // Counts the folder's entries, so that nothing besides the two layouts was written there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.Path()), std::filesystem::directory_iterator()), 2);
}

// A document's view, the context of a command launched in the window holding the document.
class TContextView : public TNullServerViewOf<IServerDocumentView> {
 public:
  // Not owned. Null is a valid state and stands for a view without a document; the tiling test
  // uses it.
  IServerDocument* Document = nullptr;
  // The comma expression stores the document and then yields S_OK; the pointer is handed out
  // without AddRef.
  HRESULT GetOwnerDocument(IServerDocument** document) override { return *document = Document, S_OK; }
  HRESULT PerformAutoZoom() override { return S_OK; }
  HRESULT UpdateStatusBar() override { return S_OK; }
};

// A history of (address, caption) entries before and after the current one, nearest first; every
// step taken is recorded.
class TFakeNavigator : public IBackForwardNavigator {
 public:
  using TEntries = std::vector<std::pair<std::string, std::string>>;
  TEntries Back, Forward;
  Strings Steps;

  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // The counts are constant because the fixture holds the navigator as a member: a Release must
  // never delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetCurrentAddress(std::string& address) override { return address.clear(), S_OK; }
  HRESULT GetCurrentCaption(std::string& caption) override { return caption.clear(), S_OK; }
  HRESULT GetBackCount(int32_t& count) override { return count = static_cast<int32_t>(Back.size()), S_OK; }
  // at() throws on an index outside the history, and a negative one becomes a huge size_t, so a
  // wrong index from the command shows up instead of reading foreign memory.
  HRESULT GetBackAddress(int32_t i, std::string& text) override { return text = Back.at(static_cast<size_t>(i)).first, S_OK; }
  HRESULT GetBackCaption(int32_t i, std::string& text) override { return text = Back.at(static_cast<size_t>(i)).second, S_OK; }
  // Records the step without moving any entries, so Back and Forward stay the same for the next
  // call.
  HRESULT GoBack(int32_t i) override { return Steps.push_back("back " + std::to_string(i)), S_OK; }
  HRESULT GetForwardCount(int32_t& count) override { return count = static_cast<int32_t>(Forward.size()), S_OK; }
  HRESULT GetForwardAddress(int32_t i, std::string& text) override {
    return text = Forward.at(static_cast<size_t>(i)).first, S_OK;
  }
  HRESULT GetForwardCaption(int32_t i, std::string& text) override {
    return text = Forward.at(static_cast<size_t>(i)).second, S_OK;
  }
  HRESULT GoForward(int32_t i) override { return Steps.push_back("forward " + std::to_string(i)), S_OK; }
};

// Two windows: the first holds the context view's document, the second is the current one.
class ClientWindowCommands : public ClientCommands {
 protected:
  // The order of the two New() calls matters: the window made last is the current one, which is
  // how commands without a context differ from those with one.
  ClientWindowCommands() : Holder(Windows.New()), Current(Windows.New()) {
    Holder.Documents.push_back(&Document);
    View.Document = &Document;
  }
  // What reached the window, without the status texts every command run clears.
  Strings Requests(const TFakeDocumentWindow& window) const {
    // The factory keeps one log for all its windows; LogOf picks the lines of the given one, and
    // the filter works on that copy.
    Strings requests = Windows.Factory.LogOf(window.Name);
    std::erase_if(requests, [](const std::string& line) { return line.starts_with("SetStatusBarText"); });
    return requests;
  }
  // Declared before Holder and Current, because both references are initialised from Windows.New()
  // and members are initialised in order of declaration.
  THostCoreWindows Windows{Client()};
  TFakeDocumentWindow& Holder;
  TFakeDocumentWindow& Current;
  THostCoreDocument Document{"/w/a.txt", Log};
  TContextView View;
  TFakeNavigator Navigator;
};

// ---- Navigation, favourites -----------------------------------------------------------------------

TEST_F(ClientWindowCommands, NavigateBackAndForwardGoThroughTheNavigatorOfTheContextsWindow) {
  // Attached to the window that is not current, so a step or an enabled state can come only
  // through the context view's document.
  Holder.BackForward = &Navigator;
  Navigator.Back = {{"Zeb://Home", "Home"}, {"/w/b~1c.txt", "b~2c"}};
  EXPECT_TRUE(State("Navigate", "Mode=back", &View).Enabled);
  EXPECT_FALSE(State("Navigate", "Mode=FORWARD", &View).Enabled) << "no forward entries";
  EXPECT_FALSE(State("Navigate", "Mode=STOP", &View).Enabled);
  EXPECT_TRUE(State("Navigate", "Mode=REFRESH", &View).Enabled);
  EXPECT_TRUE(State("Navigate", "Mode=HOME", &View).Enabled);
  EXPECT_FALSE(State("Navigate", "Mode=BACK").Enabled) << "without a context no window's navigator is asked";

  std::string items;
  GetParameterValueFromString(State("Navigate", "Mode=BACK|_ListItems_=", &View).Answer, "_ListItems_", items);
  // An address and its caption are joined by \x02, entries by a line break. Unescaping turns "~1"
  // into a line break and "~2" into a bar, also within the entries' own text, so "b~2c" arrives as
  // "b|c". The literal is split after \x02 because a following "b" would be read as another hex
  // digit.
  EXPECT_EQ(UnescapeParameterValue(items), std::string("Zeb://Home\x02" "Home\r\n/w/b\r\nc.txt\x02" "b|c"));

  Run("Navigate", "Mode=BACK|_Path_=1", false, &View);
  // No _Path_ means the nearest entry, index 0. Forward is empty here: running the command passes
  // the step on even though its state is disabled.
  Run("Navigate", "Mode=Forward", false, &View);
  // The same request as the first one but without a context; it must add no step, which is why
  // only two are expected.
  Run("Navigate", "Mode=BACK|_Path_=1");
  EXPECT_EQ(Navigator.Steps, (Strings{"back 1", "forward 0"}));
}


TEST_F(ClientCommands, NavigateStateWithoutANavigatorEnablesOnlyHome) {
  EXPECT_FALSE(State("Navigate", "Mode=stop").Enabled);
  EXPECT_FALSE(State("Navigate", "Mode=BACK").Enabled);
  EXPECT_TRUE(State("Navigate", "Mode=HOME").Enabled);
}

TEST_F(ClientCommands, TheFavoritesMenuAnswersItsFixedItems) {
  // Item and count are asked in one query, and each empty parameter is filled in the same answer.
  // Position 1 is the organize entry and 2 a separator.
  const std::string organize = State("Favorites", "_Path_=1|_GetItem_=|_GetCount_=").Answer;
  std::string item, count;
  GetParameterValueFromString(organize, "_GetItem_", item);
  GetParameterValueFromString(organize, "_GetCount_", count);
  // The four fields; the parameter writer trims the empty last field's separator off the value's end.
  EXPECT_EQ(item, std::string("Organize Favorites...") + '\x02' + "" + '\x02' + "Mode=___org___");
  // A count of 0 marks the entry as a plain item without a submenu.
  EXPECT_EQ(count, "0");
  GetParameterValueFromString(State("Favorites", "_Path_=2|_GetItem_=").Answer, "_GetItem_", item);
  EXPECT_EQ(item, "-");
}

// ---- Windows --------------------------------------------------------------------------------------

TEST_F(ClientCommands, ArrangeAllWindowsTilesHorizontallyOnlyWhenAsked) {
  THostCoreWindows windows(Client());
  TFakeDocumentWindow& first = windows.New();
  TFakeDocumentWindow& second = windows.New();
  // The blanks around the word must not keep it from being recognised.
  Run("ArrangeAllWindows", "How= horizontally ");
  EXPECT_EQ(first.Bounds.Left, second.Bounds.Left) << "strips one above the other";
  EXPECT_LT(first.Bounds.Top, second.Bounds.Top);
  // An unknown word is not an error; the windows are then placed side by side, with equal tops and
  // growing left edges.
  Run("ArrangeAllWindows", "How=sideways");
  EXPECT_EQ(first.Bounds.Top, second.Bounds.Top);
  EXPECT_LT(first.Bounds.Left, second.Bounds.Left);
}

TEST_F(ClientWindowCommands, TileAllOpenDocumentsTilesTheWindowHoldingTheContextsDocument) {
  // No mode at all asks for plain tiling, while a mode that is given but is not "horizontal"
  // counts as vertical, so "Other" and "Vertical" make the same request.
  const struct {
    const char* Parameters;
    const char* Request;
  } cases[] = {
      {"", "TileDocuments"},
      {"Mode=horizontal", "TileDocuments horizontally"},
      {"Mode=Vertical", "TileDocuments vertically"},
      {"Mode=Other", "TileDocuments vertically"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the single expected request belongs to the run just made.
    Windows.Factory.Log.clear();
    Run("TileAllOpenDocuments", c.Parameters, false, &View);
    EXPECT_EQ(Requests(Holder), Strings{c.Request}) << c.Parameters;
  }
  Windows.Factory.Log.clear();
  Run("TileAllOpenDocuments", "Mode=Horizontal");
  // The view is still passed, but without a document no window can be found for it, and the
  // command must not fall back to the current window.
  View.Document = nullptr;
  Run("TileAllOpenDocuments", "Mode=Horizontal", false, &View);
  EXPECT_TRUE(Requests(Holder).empty() && Requests(Current).empty()) << "nothing without a context view or its window";
}

TEST_F(ClientWindowCommands, TheCapabilitiesFileIsReadOnceForEveryStateAsked) {
  std::vector<std::string> opened;
  SetIniFileOpenHook([&](const std::string& fileName) {
    if (fileName.find("ClientCapabilities.ini") != std::string::npos) opened.push_back(fileName);
  });
  // Drops what earlier tests may have read; otherwise the file might not be opened at all and the
  // count would be 0.
  ForgetClientCapabilities();  // as at the start of a run
  // Each pass asks twice, once through the command's state and once through
  // SupportsMultipleDocForms, so six questions share one opening.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(State("TileAllOpenDocuments", "", &View).Enabled, SupportsMultipleDocForms());
  // The hook refers to the local list above, so it is removed before that list goes out of scope.
  SetIniFileOpenHook({});
  EXPECT_EQ(opened.size(), 1u) << "the command's state and the window limit share one reading";
}

TEST_F(ClientWindowCommands, FullScreenAndSelectingByKindReachTheCurrentWindow) {
  EXPECT_FALSE(State("FullScreen").Checked);
  Run("FullScreen");
  EXPECT_TRUE(Current.FullScreen);
  EXPECT_TRUE(State("FullScreen").Checked);
  // The same command without parameters toggles: the first run turned full screen on, this one
  // turns it off.
  Run("FullScreen");
  EXPECT_FALSE(State("FullScreen").Checked);

  Windows.Factory.Log.clear();
  // A missing Mode counts as forward: it makes the same "next" request as Mode=Forward two lines
  // below, while backward is logged without the word.
  Run("SelectNextDocumentOfTheSameKind");
  Run("SelectNextDocumentOfTheSameKind", "Mode=backward");
  Run("SelectNextDocumentOfTheSameKind", "Mode=Forward");
  // Called on the client directly, not as a command; it reaches the current window the same way
  // and adds the last request.
  ASSERT_EQ(Client().SplitDocumentAreaVertically(), S_OK);
  EXPECT_EQ(Requests(Current),
            (Strings{"SelectNextDocumentOfSameKind next", "SelectNextDocumentOfSameKind",
                     "SelectNextDocumentOfSameKind next", "SplitDocsVertical"}));
  EXPECT_TRUE(Requests(Holder).empty());
}

// ---- Test errors and commands not available yet ---------------------------------------------------

TEST_F(ClientCommands, GenerateExceptionRaisesOnlyTheNamedKind) {
  // Without a mode, or with an unknown one, nothing is raised and the command succeeds.
  Run("GenerateException");
  Run("GenerateException", "Mode=Nothing");
  // The exception does not leave SendCommand: it comes back as a failed result, which the last
  // argument expects. The kind is matched in any case.
  Run("GenerateException", "Mode=listindexob", true);
  Run("GenerateException", "Mode=DoubleObjectDestroy", true);
}

TEST_F(ClientCommands, CrossProbeAndTheCommandsNotAvailableYetShowTheBox) {
  Run("CrossProbe");
  ASSERT_EQ(Boxes.size(), 1u);
  // The parts are separated by \r: the fixed sentence, an empty line, the full command name with
  // its "Client:" prefix, and the command's description.
  EXPECT_EQ(Boxes[0], "Feature Not Implemented in this version\r\rClient:CrossProbe\rCross probe to matching objects in "
                      "different documents.");
  for (const char* name : {"CustomizeResources", "ViewToolsMenu", "CustomizeStatusBarButtons", "RunResourceReport",
                           "HelpAbout", "RunProcess", "ShowServersForm", "ShowResourcesForm", "SetupEDAServers",
                           "SetupPreferences", "SetupPreferences_URL"}) {
    // Without this, the size check would fail from the second name on and Boxes[0] would still be
    // the CrossProbe message.
    Boxes.clear();
    Run(name);
    ASSERT_EQ(Boxes.size(), 1u) << name;
    // Only the name between its separators is compared, since the description after it differs
    // from command to command.
    EXPECT_NE(Boxes[0].find("\r\rClient:" + std::string(name) + "\r"), std::string::npos) << Boxes[0];
  }
}

}  // namespace client_commands_tests
