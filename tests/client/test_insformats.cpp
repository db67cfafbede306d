/*
 * Checks how server installation files, in an old and a new text format, become server records,
 * and what happens when such a file is broken. A test writes files into the system folder, calls
 * Install, then looks at the returned record and at the shared registries it feeds, such as
 * installed servers, options sets and icons. Trouble shows up as a question in Dialogs, an error
 * box in Boxes or a line on standard output in console mode, so tests count these as well. Because
 * that state is shared, loops that install one case after another call ResetAll first.
 */
#include "client/InsFiles.h"

#include <gtest/gtest.h>

#include "common/RT_StrUtils.h"
#include "tests/client/RegistryTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Adds short forms for installing through the client registry to the registry fixture, which
// supplies the file writers and the recorded dialogs and boxes.
class InsFormats : public TRegistryTest {
 protected:
  // With the default options, errors go to the recorded dialogs and boxes. A null result means
  // that the file gave no new server.
  TServerRecord* Install(const std::string& nameOrPath, TInsReadOptions options = {}) {
    return ClientRegistry().InstallServer(nameOrPath, options);
  }
  // Reads the file in console mode and answers what went to standard output.
  std::string InstallInConsoleMode(const std::string& name, TServerRecord** record = nullptr) {
    // Capturing has to begin before the file is read and be fetched after it. The record goes out
    // through the pointer because the return value is the captured text; callers who need only the
    // text leave the pointer null.
    testing::internal::CaptureStdout();
    TServerRecord* installed = Install(name, {.ErrorsToConsole = true});
    if (record) *record = installed;
    return testing::internal::GetCapturedStdout();
  }
  // The modal result to put into Dialogs.Answers for a Yes. Without a queued answer a question
  // counts as No.
  static int Yes() { return MessageDialogButtonInfo(TMessageDialogButton::Yes).ModalResult; }
};

// ---- The two formats -----------------------------------------------------------------------------

TEST_F(InsFormats, OldFormatReadsEveryEntry) {
  // The entry below names lib\Old.dll, but only lib/Old.so exists. That is enough for the record
  // to be kept.
  WriteSystemFile("lib/Old.so", "");
  // Old format entries are a word followed by its values, without equals signs. The heading is
  // accepted with blanks around it and in small letters. Tokens, not lines, separate entries:
  // SupportsDDB and SystemExtension share a line. The bar for MISSING names a window kind that the
  // file never defines, and it must vanish without a question or a box.
  WriteSystemFile("Old.INS",
                  "  clientinsfile 0.0  \r\n"
                  "EditorName Old\r\n"
                  "Version 'Version 2.5'\r\n"
                  "Date 'May 3,2001'\r\n"
                  "Copyright 'Copyright (c) Old'\r\n"
                  "HelpAboutInfo 'About old'\r\n"
                  "EditorDescription 'Old editor'\r\n"
                  "EditorExePath 'lib\\Old.dll'\r\n"
                  "StartupMode automatic\r\n"
                  "SupportsDDB true SystemExtension 'no'\r\n"
                  "EditorCommand ' Place '\r\n"
                  "  LongSummary 'Place things' HelpFileName h.hlp\r\n"
                  "  SimpleParameter A\r\n"
                  "  MultiChoiceParameter B 'x' 'y' EndChoices\r\n"
                  "  SimpleArrayParameter C\r\n"
                  "End\r\n"
                  "EditorWindowKind OLDDOC 'New old' OLD 'Old document' OldIcon\r\n"
                  "EditorBar OLDDOC MainMenu Menu\r\n"
                  "EditorBar OLDDOC Tools Toolbar\r\n"
                  "EditorBar MISSING Other Toolbar\r\n"
                  "EditorFileLoadKind OLDDOC 'Old files (*.old)'\r\n"
                  "EditorFileSaveKind OLDDOC 'Old files (*.old)'\r\n"
                  "EditorWindowKindClass OLDDOC Sheets\r\n"
                  "PanelInfo Files Navigation files.bmp F4 True '0' '1' 'SCH, PCB' ''\r\n"
                  "PanelCreationType Files Multiple TFilesPanel\r\n"
                  "OptionsSet OldSet Sort1 OLDDOC AllProjectKinds End\r\n"
                  "ResourceDependency Base\r\n"
                  "DocumentFilters\r\n");
  TServerRecord* record = Install("Old");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Name, "Old");
  EXPECT_EQ(record->Version, "Version 2.5");
  EXPECT_EQ(record->Date, "May 3,2001");
  EXPECT_EQ(record->CopyRight, "Copyright (c) Old");
  EXPECT_EQ(record->GeneralInfo, "About old");
  EXPECT_EQ(record->Description, "Old editor");
  // The backslash becomes a slash and the relative path is put behind the system folder. The path
  // keeps the .dll ending although the library on disk ends in .so.
  EXPECT_EQ(record->ExePath, SystemFolder() + "lib/Old.dll");
  EXPECT_EQ(record->StartUpMode, eStartUpMode_Automatic);
  // The single SupportsDDB entry sets both the read and the write flag.
  EXPECT_TRUE(record->SupportsDDBRead && record->SupportsDDBWrite);
  EXPECT_FALSE(record->SystemExtension);
  EXPECT_EQ(record->ResourceDependencies, Strings{"Base"});

  // The lookup ignores case, while OriginalId keeps the spelling of the file without the blanks of
  // ' Place '.
  TServerProcess* place = record->GetCommandByID("place");
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->OriginalId, "Place");
  EXPECT_EQ(place->LongSummary, "Place things");
  EXPECT_EQ(place->HelpFileName, "h.hlp");
  // Simple, multiple choice and array parameters land in one list in file order. The choices 'x'
  // and 'y' of B are not taken for parameters.
  EXPECT_EQ(place->FParameters, (Strings{"A", "B", "C"}));

  ASSERT_EQ(record->NumWindowKinds(), 1);
  const TServerWindowKind* kind = record->GetServerWindowKind(0);
  EXPECT_EQ(kind->Name, "OLDDOC");
  EXPECT_EQ(kind->NewWindowCaption, "New old");
  EXPECT_EQ(kind->NewWindowExtension, "OLD");
  EXPECT_EQ(kind->WindowKindDescription, "Old document");
  EXPECT_EQ(kind->IconName, "OldIcon");
  TServerWindowKind::TBarList bars;
  kind->GetAvailableBars(bars);
  // Exactly the two bars of OLDDOC, in file order; the one written for MISSING has not slipped in.
  EXPECT_EQ(bars, (TServerWindowKind::TBarList{{"MainMenu", btMenu}, {"Tools", btToolbar}}));
  EXPECT_EQ(kind->FileLoadDescriptions, Strings{"Old files (*.old)"});
  EXPECT_TRUE(kind->IsDocumentEditor());
  EXPECT_TRUE(kind->IsOfWindowKindClass("sheets"));

  const TServerPanelInfo* panel = record->GetState_PanelInfoByName("Files");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->FCategory, "Navigation");
  EXPECT_EQ(panel->FHotkey, "F4");
  EXPECT_TRUE(panel->FButtonVisible);
  // The values '0' '1' after the button flag are vertical docking first, then horizontal.
  EXPECT_FALSE(panel->FDockVertical);
  EXPECT_TRUE(panel->FDockHorizontal);
  // One quoted value, 'SCH, PCB', is split at the comma and loses the blank after it.
  EXPECT_EQ(panel->FDocTypeList, (Strings{"SCH", "PCB"}));
  EXPECT_TRUE(panel->FMultipleCreation);
  EXPECT_EQ(panel->FCreationClassName, "TFilesPanel");

  // Options sets are found through the installed servers rather than through the record, again
  // without regard to case.
  const TDocumentOptionsSet* set = InstalledServers().GetOptionsSetByName("oldset");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->HostServer, "Old");
  EXPECT_EQ(set->SortName, "Sort1");
  EXPECT_EQ(set->FKinds, Strings{"OLDDOC"});
  EXPECT_TRUE(set->AllProjects);
  EXPECT_FALSE(set->AllDocs);
  EXPECT_TRUE(Dialogs.Shown.empty());
  EXPECT_TRUE(Boxes.empty());
}

// The new format writes entries as name = value and closes lists and blocks with End. Blocks may
// nest, as the export filters and the options page do. The second argument of WriteServer holds
// entries of the server itself, the third the blocks beside them.
TEST_F(InsFormats, NewFormatReadsEveryBlock) {
  WriteServer("New",
              "  Version = 'Version 3'\n"
              "  SupportsDDB = 'true'\n"
              "  SystemExtension = 1.0\n"
              "  StartupMode = OnCall\n"
              "  Implements = 'Workfield2, Scripts'\n"
              "  ResourceDependencies Base Other End\n",
              "EditorWindowKind\n"
              "  Name = NEWDOC\n"
              "  NewWindowCaption = 'New doc'\n"
              "  NewWindowExtention = NEW\n"
              "  IconName = NewIcon\n"
              "  EditorBar Name = Main BarType = Menu End\n"
              "  EditorBar Name = Keys BarType = HotkeyTable End\n"
              "  EditorClasses Sheets Drawings End\n"
              "  LoadFilters 'New (*.new)' End\n"
              "  SaveFilters 'New (*.new)' End\n"
              "  FileExtensions '*.new' End\n"
              "  ExportFilters\n"
              "    Filter Name = Pdf FileExtensions = '*.pdf' Server = Printer End\n"
              "  End\n"
              "End\n"
              "PanelInfo\n"
              "  Name = Tree Category = Project ButtonVisible = True CanDockVertical = False\n"
              "  DocumentKinds SCH 'PCB' End  // a value that is a keyword is quoted\n"
              "End\n"
              "OptionsSet Name = NewSet SortName = S ProjectKinds NEWDOC End AllDocuments = True End\n"
              "Command Name = Run LongSummary = 'Runs it' Parameters = Mode Parameters = Target End\n"
              "Command Name = RUNDOCUMENTWIZARD End\n"
              "OptionsPage\n"
              "  ServerName = New Caption = General FormName = NewGeneral OrderIndex = 2 CanSaveToCloud = True\n"
              "  OptionsPage Caption = Details FormName = NewDetails OrderIndex = x ShowInOptionsDialog = 0 End\n"
              "End\n"
              "DocumentFilters\n"
              "  pcb '*.BrdDoc' End\n"
              "  Script '*.pas' '*.js' End\n"
              "End\n");
  TServerRecord* record = Install("New");
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(Dialogs.Shown.empty());
  EXPECT_EQ(record->Version, "Version 3");
  // A quoted 'true' serves as a Boolean just as the bare word does.
  EXPECT_TRUE(record->SupportsDDBRead && record->SupportsDDBWrite);
  // The number 1.0 counts as true; further down, ShowInOptionsDialog = 0 counts as false.
  EXPECT_TRUE(record->SystemExtension);
  EXPECT_EQ(record->StartUpMode, eStartUpMode_OnCall);
  // Implements is a single quoted list split at the comma, and the feature name is compared
  // without regard to case.
  EXPECT_TRUE(record->ImplementsFeature("scripts"));
  EXPECT_EQ(record->ResourceDependencies, (Strings{"Base", "Other"}));
  EXPECT_TRUE(record->IsDocumentWizard());

  const TServerWindowKind* kind = record->GetState_WindowKindByName("NEWDOC");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->NewWindowCaption, "New doc");
  EXPECT_EQ(kind->NewWindowExtension, "NEW");
  EXPECT_EQ(kind->GetBarType("Keys"), btHotkeyTable);
  EXPECT_EQ(kind->GetBarType("Main"), btMenu);
  EXPECT_EQ(kind->WindowKindClasses, (Strings{"Sheets", "Drawings"}));
  EXPECT_EQ(kind->FileExtensions, Strings{"*.new"});
  // A filter block is packed into one string of NAME, EXTENSION and SERVER parts, each closed by a
  // bar. This export filter keeps the server it names, Printer.
  EXPECT_EQ(kind->FileExportDescriptions, Strings{"NAME=Pdf|EXTENSION=*.pdf|SERVER=Printer|"});
  // The global lookup gives the very object the record holds, not a copy.
  EXPECT_EQ(InstalledServers().GetState_WindowKind_ByName("newdoc"), kind);
  // The icon is filed under the name of the window kind; its own name is kept in IconName.
  ASSERT_NE(IconLibrary().FindIcon("NEWDOC"), nullptr);
  EXPECT_EQ(IconLibrary().FindIcon("NEWDOC")->IconName, "NewIcon");

  const TServerPanelInfo* panel = record->GetState_PanelInfoByName("tree");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->FButtonVisible);
  EXPECT_FALSE(panel->FDockHorizontal);  // absent
  EXPECT_EQ(panel->FDocTypeList, (Strings{"SCH", "PCB"}));
  // The block lists no project kinds, and that means no restriction: even a made-up kind is
  // supported.
  EXPECT_TRUE(panel->SupportsProjectKind("anything"));

  const TDocumentOptionsSet* set = InstalledServers().GetOptionsSetByName("NewSet");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->FKinds, Strings{"NEWDOC"});
  EXPECT_TRUE(set->AllDocs);
  EXPECT_EQ(set->HostServer, "New");

  const TServerProcess* run = record->GetCommandByID("Run");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->LongSummary, "Runs it");
  // A repeated Parameters entry adds to the list instead of replacing the earlier value.
  EXPECT_EQ(run->FParameters, (Strings{"Mode", "Target"}));

  ASSERT_NE(record->RootOptionsPageRecord(), nullptr);
  // The root record is only a container. The file's outer page is its one child, and the nested
  // page hangs below that page, not beside it.
  ASSERT_EQ(record->RootOptionsPageRecord()->PageCount(), 1);
  const TOptionsPageRecord* general = record->RootOptionsPageRecord()->GetPage(0);
  EXPECT_EQ(general->GetID(), "New:NewGeneral");
  EXPECT_EQ(general->FOrderIndex, 2);
  EXPECT_TRUE(general->SaveToCloud());
  ASSERT_EQ(general->PageCount(), 1);
  const TOptionsPageRecord* details = general->GetPage(0);
  EXPECT_EQ(details->GetID(), "New:NewDetails");  // the server name is inherited
  EXPECT_EQ(details->FOrderIndex, 0);             // not an integer
  EXPECT_FALSE(details->FShowInOptionsDialog);

  const auto& filters = record->DocumentFilters();
  // A filter record holds one pattern, so a kind with several patterns gives several records: one
  // for pcb and two for Script make three, with '*.js' at index 2.
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].Kind, "PCB");  // as the kind table writes it
  EXPECT_EQ(filters[0].Filter, "*.BrdDoc");
  EXPECT_EQ(filters[2].Kind, "Script");
  EXPECT_EQ(filters[2].Filter, "*.js");
}

TEST_F(InsFormats, ImportFilterDescriptions) {
  // Malformed parts are mixed in on purpose. The word stray stands outside a Filter block, Group
  // G2 lacks its equals sign and so gives no GROUP part, and Extra is no entry at all. None of
  // them may spoil the filters around them.
  const std::string filter =
      "EditorWindowKind Name = K\n"
      "  ImportFilters\n"
      "    stray\n"
      "    Filter Name = Foo FileExtensions = '*.x' Group = G End\n"
      "    Filter Name = Bar Group G2 Server = '' End\n"
      "    Filter Extra Server = Own End\n"
      "  End\n"
      "End\n";
  // A filter without a server of its own gets one added at the end: INTERNAL for SCH and
  // WorkspaceManager, the server's own name for others. An empty Server = '' still writes its part
  // but does not count as a server, so Bar ends up with two SERVER parts. Own is kept and nothing
  // is added.
  const struct {
    std::string server;
    Strings descriptions;
  } cases[] = {
      {"SCH",
       {"NAME=Foo|EXTENSION=*.x|GROUP=G|SERVER=INTERNAL|", "NAME=Bar|SERVER=|SERVER=INTERNAL|", "SERVER=Own|"}},
      {"WorkspaceManager", {"NAME=Foo|EXTENSION=*.x|GROUP=G|SERVER=INTERNAL|", "NAME=Bar|SERVER=|SERVER=INTERNAL|",
                            "SERVER=Own|"}},
      {"Other", {"NAME=Foo|EXTENSION=*.x|GROUP=G|SERVER=Other|", "NAME=Bar|SERVER=|SERVER=Other|", "SERVER=Own|"}},
  };
  for (const auto& c : cases) {
    // Each case defines the same kind K. If the kind of the previous case were still installed,
    // this block would extend that one, and the new record would have no window kind at index 0.
    ResetAll();
    WriteServer(c.server, "", filter);
    TServerRecord* record = Install(c.server);
    ASSERT_NE(record, nullptr) << c.server;
    EXPECT_EQ(record->GetServerWindowKind(0)->FileImportDescriptions, c.descriptions) << c.server;
  }
}

TEST_F(InsFormats, TextValues) {
  WriteServer("Num", "  Version = 2.5\n  Date = 2\n");
  Dialogs.Answers = {};  // No: reading goes on with the token that came
  TServerRecord* record = Install("Num");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Version, "2.5");
  EXPECT_EQ(record->Date, "2");
  ASSERT_EQ(Dialogs.Shown.size(), 1u);
  EXPECT_EQ(Dialogs.Shown[0], "Error reading Num.INS at line 6: unexpected token \"2\".\rCancel loading this file?");
}

TEST_F(InsFormats, RecordsWithoutLibraryAreDroppedSilently) {
  // Names a library that does not exist, which is the one case here that is dropped. Client names
  // no library and Com gives a COM server instead; both are kept.
  WriteSystemFile("NoLib.INS", "x y\nServer EditorName = NoLib EditorExePath = 'NoLib.dll' End\n");
  WriteSystemFile("Client.INS", "x y\nServer EditorName = Client End\n");
  WriteSystemFile("Com.INS", "x y\nServer EditorName = Com EditorCOMServer = 'Com.Server' End\n");
  WriteSystemFile("Lib.INS", "x y\nServer EditorName = Lib EditorExePath = 'Lib.dll' End\n");
  WriteSystemFile("libLib.so", "");
  EXPECT_EQ(Install("NoLib"), nullptr);
  EXPECT_NE(Install("Client"), nullptr);
  EXPECT_NE(Install("Com"), nullptr);
  EXPECT_NE(Install("Lib"), nullptr);  // found as libLib.so
  EXPECT_TRUE(Dialogs.Shown.empty());
  EXPECT_TRUE(Boxes.empty());
  // A second file of an installed server's name gives nothing.
  WriteSystemFile("Lib2.INS", "x y\nServer EditorName = lib EditorExePath = 'Lib.dll' End\n");
  // The name in the file is lib and the installed server is Lib: names are compared without regard
  // to case, so this is a duplicate.
  EXPECT_EQ(Install("Lib2"), nullptr);
  // And the same installation file is not read twice.
  EXPECT_EQ(ReadServerInsFile(SystemFolder() + "Lib.INS", SystemFolder() + "LIB.ins"), nullptr);
}

// A file read to its end without naming a server is a reading error of that file (by name and
// line), not a silent drop: a product whose server file is broken so learns why it is missing.
TEST_F(InsFormats, FilesThatNameNoServerAreReportedWithTheirLine) {
  // The line is the one where reading ended, that is, one more than the number of line breaks:
  // "hello world" gives 1, and with two breaks behind it 3. The last case does have a server
  // block, but without EditorName it defines no server.
  const struct {
    const char* text;
    int line;
  } cases[] = {{"", 1}, {"hello world", 1}, {"hello world\n\n", 3}, {"x y\nServer EditorExePath = 'a.dll' End\n", 3}};
  for (const auto& c : cases) {
    ResetAll();
    WriteSystemFile("Broken.INS", c.text);
    TServerRecord* record = nullptr;
    // The whole output is compared, so a second message for the same file would fail the test too.
    EXPECT_EQ(InstallInConsoleMode("Broken", &record),
              "Error reading Broken.INS at line " + std::to_string(c.line) +
                  ": the file defines no server. Loading cancelled.\n")
        << c.text;
    EXPECT_EQ(record, nullptr);
  }
}

TEST_F(InsFormats, UpdateEntries) {
  WriteServer("Base", "");
  WriteServer("Ui", "");
  // Updates concerns resources and Server the user interface. Only Ext is installed by the test;
  // reading these entries brings in Base and Ui.
  WriteServer("Ext",
              "  Updates = Base\n"
              "  Server = Ui\n");
  TServerRecord* ext = Install("Ext");
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->UpdatedResourcesServers, Strings{"Base"});
  EXPECT_EQ(ext->UpdatedUIServers, Strings{"Ui"});
  TServerRecord* base = InstalledServers().GetState_Editor_ByName("Base");
  TServerRecord* ui = InstalledServers().GetState_Editor_ByName("Ui");
  ASSERT_TRUE(base && ui);  // installed on demand
  // Links are kept on both sides: Ext lists Base as updated, and Base lists Ext as updating it.
  EXPECT_EQ(base->UpdatingResourcesServers, Strings{"Ext"});
  EXPECT_EQ(ui->UpdatingUIServers, Strings{"Ext"});
}

// The back link takes the server's name as it is known when the Updates entry is read. EditorName
// comes after it here, so the name is still empty at that point, and Base keeps an empty string
// instead of "Early". The order of entries in a file therefore matters.
TEST_F(InsFormats, UpdateEntryBeforeTheNameRecordsAnEmptyName) {
  WriteServer("Base", "");
  WriteLibrary("Early.dll");
  WriteSystemFile("Early.INS", "x y\nServer Updates = Base EditorName = Early EditorExePath = 'Early.dll' End\n");
  ASSERT_NE(Install("Early"), nullptr);
  EXPECT_EQ(InstalledServers().GetState_Editor_ByName("Base")->UpdatingResourcesServers, Strings{""});
}

// Reading A meets Updates = B and installs B in the middle of it. B names A, which is still being
// read, so A is not started again and gets no back link. Then B is finished, A goes on, and B
// records A as its updater.
TEST_F(InsFormats, UpdateCyclesEnd) {
  WriteServer("A", "  Updates = B\n");
  WriteServer("B", "  Updates = A\n");
  TServerRecord* a = Install("A");
  ASSERT_NE(a, nullptr);
  TServerRecord* b = InstalledServers().GetState_Editor_ByName("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->UpdatingResourcesServers, Strings{"A"});
  EXPECT_TRUE(a->UpdatingResourcesServers.empty());  // A was being read when B named it
  // A cycle is not an error and shows no box.
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(InsFormats, WindowKindBlockExtendsAnInstalledKind) {
  WriteServer("SCH", "", "EditorWindowKind Name = SCHSHEET EditorBar Name = Menu1 BarType = Menu End End\n");
  ASSERT_NE(Install("SCH"), nullptr);
  // The kind is spelled schsheet here and SCHSHEET in the first file. The block still finds the
  // installed kind and adds to it.
  WriteServer("Addon", "",
              "EditorWindowKind Name = schsheet\n"
              "  EditorBar Name = AddonBar BarType = Toolbar End\n"
              "  ImportFilters Filter Name = Foo End End\n"
              "End\n");
  TServerRecord* addon = Install("Addon");
  ASSERT_NE(addon, nullptr);
  // Extending a kind does not make it the addon's own: the addon has no window kinds, and the
  // kind's editor is still SCH.
  EXPECT_EQ(addon->NumWindowKinds(), 0);
  const TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName("SCHSHEET");
  EXPECT_EQ(kind->Editor->Name, "SCH");
  EXPECT_EQ(kind->GetBarType("AddonBar"), btToolbar);
  // The added server is the one whose file holds the filter. It is Addon, not the INTERNAL that
  // SCH's own file would give.
  EXPECT_EQ(kind->FileImportDescriptions, Strings{"NAME=Foo|SERVER=Addon|"});
}

TEST_F(InsFormats, SecondNameInAWindowKindBlockIsRefusedAtItsEquals) {
  // The block already has its name when the second Name comes. The question is about the equals
  // sign after it, and B raises no further one. The unqueued answer is No, so reading goes on: A
  // stays the name and the IconName entry behind it still counts.
  WriteServer("K2", "", "EditorWindowKind Name = A Name = B IconName = I End\n");
  TServerRecord* record = Install("K2");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(Dialogs.Shown.size(), 1u);
  EXPECT_NE(Dialogs.Shown[0].find("unexpected token \"=\""), std::string::npos);
  ASSERT_EQ(record->NumWindowKinds(), 1);
  EXPECT_EQ(record->GetServerWindowKind(0)->Name, "A");
  EXPECT_EQ(record->GetServerWindowKind(0)->IconName, "I");
}

TEST_F(InsFormats, OptionsPageWithoutFormNameIsNeverLoaded) {
  // Loading a page takes both a form name and ImportImplemented. Top has the flag but no form
  // name, Child has the form name but a false flag, so neither can be loaded.
  WriteServer("Pages", "",
              "OptionsPage Caption = Top ImportImplemented = True\n"
              "  OptionsPage Caption = Child FormName = F ImportImplemented = False End\n"
              "End\n");
  TServerRecord* record = Install("Pages");
  ASSERT_NE(record, nullptr);
  const TOptionsPageRecord* top = record->RootOptionsPageRecord()->GetPage(0);
  EXPECT_FALSE(top->CanLoadPage());
  EXPECT_FALSE(top->LoadPage());
  EXPECT_FALSE(top->GetPage(0)->CanLoadPage());
}

// ---- Bad files never stop the start --------------------------------------------------------------

TEST_F(InsFormats, BadBooleanDropsOnlyThatFile) {
  WriteServer("Bad", "  SupportsDDB = Yes\n");
  WriteServer("Good", "  SupportsDDB = False\n");
  const std::string out = InstallInConsoleMode("Bad");
  TServerRecord* good = nullptr;
  // The empty output shows that nothing of the failed file carries over into reading the next one.
  EXPECT_EQ(InstallInConsoleMode("Good", &good), "");
  EXPECT_EQ(out, "Error reading Bad.INS at line 5: \"Yes\" is not a valid Boolean value. Loading cancelled.\n");
  EXPECT_EQ(InstalledServers().GetState_Editor_ByName("Bad"), nullptr);
  EXPECT_NE(good, nullptr);

  // Outside console mode the error box tells it; with IgnoreErrors nothing does.
  EXPECT_EQ(Install("Bad"), nullptr);
  // The box has the same text as the console line, without "Loading cancelled." at the end.
  EXPECT_EQ(Boxes, Strings{"Error reading Bad.INS at line 5: \"Yes\" is not a valid Boolean value."});
  EXPECT_EQ(Install("Bad", {.IgnoreErrors = true}), nullptr);
  // Still the one box from before, so the call with IgnoreErrors added none.
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Dialogs.Shown.empty());
}

TEST_F(InsFormats, EndOfTextInsideABlockIsAskedOnceAndDrops) {
  // The texts break off at different depths: in a command, in a filter inside its list, in the
  // list, in a list of kinds, in an outer page whose inner page is closed, and right after an
  // equals sign. However many blocks are open, the end of the file may be asked about only once.
  const struct {
    const char* blocks;
  } cases[] = {
      {"Command Name = Place LongSummary = 'x'\n"},
      {"EditorWindowKind Name = K ImportFilters Filter Name = A\n"},
      {"EditorWindowKind Name = K ImportFilters\n"},
      {"PanelInfo DocumentKinds SCH\n"},
      {"OptionsPage OptionsPage Caption = x End\n"},
      {"Command Name =\n"},
  };
  for (const auto& c : cases) {
    ResetAll();
    // Emptied for each case so that the count of one below belongs to this file alone.
    Dialogs.Shown.clear();
    WriteServer("Cut", "", c.blocks);
    // The file is dropped although the unqueued answer is No, since behind the end of the text
    // there is nothing to go on with.
    EXPECT_EQ(Install("Cut"), nullptr) << c.blocks;
    ASSERT_EQ(Dialogs.Shown.size(), 1u) << c.blocks;
    EXPECT_NE(Dialogs.Shown[0].find(": unexpected end of file.\rCancel loading this file?"), std::string::npos);
    EXPECT_EQ(Install("Cut", {.IgnoreErrors = true}), nullptr) << c.blocks;
    // The count has not moved: with IgnoreErrors the file is dropped without asking.
    EXPECT_EQ(Dialogs.Shown.size(), 1u) << c.blocks;
  }
  // The old format likewise.
  ResetAll();
  Dialogs.Shown.clear();
  WriteLibrary("OldCut.dll");
  // The EditorCommand block lacks its End, so the old format reader too meets the end of the file
  // inside a block.
  WriteSystemFile("OldCut.INS", "ClientInsFile 0.0\nEditorName OldCut EditorExePath OldCut.dll\nEditorCommand X\n");
  EXPECT_EQ(Install("OldCut"), nullptr);
  EXPECT_EQ(Dialogs.Shown.size(), 1u);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(InsFormats, UnexpectedTokenAnswers) {
  WriteServer("Tok", "  Bogus\n");
  // One Yes for the first install, which cancels the file. It is used up there, so the second
  // install of the same file gets the default No.
  Dialogs.Answers = {Yes()};
  EXPECT_EQ(Install("Tok"), nullptr);
  ASSERT_EQ(Dialogs.Shown.size(), 1u);
  EXPECT_EQ(Dialogs.Shown[0], "Error reading Tok.INS at line 5: unexpected token \"Bogus\".\rCancel loading this file?");
  EXPECT_NE(Install("Tok"), nullptr);  // No goes on
  EXPECT_EQ(Dialogs.Shown.size(), 2u);
}

TEST_F(InsFormats, FilesThatCannotBeReadAreReportedAndTheNamingFileGoesOn) {
  WriteServer("Namer", "  Updates = Missing\n");
  TServerRecord* namer = Install("Namer");
  ASSERT_NE(namer, nullptr);
  // The name is recorded even though its file does not exist, and Namer itself is still installed.
  EXPECT_EQ(namer->UpdatedResourcesServers, Strings{"Missing"});
  // There is no line number in this message because the file was never opened.
  EXPECT_EQ(Boxes, Strings{"Error reading Missing.INS: file could not be opened for read."});

  // A read failure of an existing file is reported the same way, in console mode on standard output.
  WriteServer("Locked", "");
  // Only paths with "Locked" in them fail; other files still go through the normal loader. The
  // file does exist, so this is a failed read and not a missing file.
  TFileTokenizer::SetFileReader([](const std::string& path) -> std::string {
    if (path.find("Locked") != std::string::npos) throw EFOpenError("injected read failure");
    return LoadAnsiStringFromFile(path);
  });
  EXPECT_EQ(InstallInConsoleMode("Locked"), "Error reading Locked.INS: file could not be opened for read.\n");
  EXPECT_EQ(InstalledServers().GetState_Editor_ByName("Locked"), nullptr);
  EXPECT_EQ(Install("Locked", {.IgnoreErrors = true}), nullptr);
  // Still only the box for Missing.INS: console mode wrote to standard output, and IgnoreErrors
  // kept silent.
  EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(InsFormats, DroppedFileLeavesOtherServersUntouched) {
  WriteServer("SCH", "", "EditorWindowKind Name = SCHSHEET End\n");
  WriteServer("Base", "");
  ASSERT_NE(Install("SCH"), nullptr);
  // The bad value, ButtonVisible = Maybe, comes last on purpose. By then the file has named Base
  // for updating, added a bar to a kind of SCH and defined an options set, and none of that may
  // remain once the file is dropped.
  WriteServer("Broken", "  Updates = Base\n",
              "EditorWindowKind Name = SCHSHEET EditorBar Name = B BarType = Menu End End\n"
              "OptionsSet Name = S End\n"
              "PanelInfo ButtonVisible = Maybe End\n");
  EXPECT_EQ(Install("Broken", {.IgnoreErrors = true}), nullptr);
  EXPECT_FALSE(InstalledServers().GetState_WindowKind_ByName("SCHSHEET")->GetIsBarAvailable("B"));
  EXPECT_EQ(InstalledServers().GetOptionsSetByName("S"), nullptr);
  TServerRecord* base = InstalledServers().GetState_Editor_ByName("Base");
  ASSERT_NE(base, nullptr);  // installed on demand, a server of its own
  // Base stays installed, but the link back to Broken must not, as it would name a server that
  // does not exist.
  EXPECT_TRUE(base->UpdatingResourcesServers.empty());
}

TEST_F(InsFormats, DeeplyNestedOptionsPagesDrop) {
  std::string pages;
  // The condition is <=, so there is one page more than the limit: 257 for the 256 levels in the
  // message. No page is closed, yet the answer is an error box about the nesting and not the
  // question about the end of the file.
  for (int i = 0; i <= kMaxOptionsPageNesting; ++i) pages += "OptionsPage\n";
  WriteServer("Deep", "", pages);
  EXPECT_EQ(Install("Deep"), nullptr);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find("options pages are nested deeper than 256 levels."), std::string::npos);
}

TEST_F(InsFormats, InstallationPaths) {
  const std::string system = SystemFolder();
  WriteSystemFile("Mixed.Ins", "");
  // A bare name gets the system folder and .INS, a name with an extension gets only the folder,
  // and an absolute path stays as it is. Foo.INS does not exist, so completing a path does not
  // require the file.
  const struct {
    std::string given, completed;
  } cases[] = {
      {"Foo", system + "Foo.INS"},
      {"Foo.txt", system + "Foo.txt"},
      {"mixed", system + "Mixed.Ins"},  // matched without regard to case, the file's case kept
      {"/abs/Bar.INS", "/abs/Bar.INS"},
  };
  for (const auto& c : cases) EXPECT_EQ(TClientRegistry::CompleteInstallationPath(c.given), c.completed) << c.given;

  WriteServer("Rec", "");
  // Installing by full path works like installing by name, and the record keeps that path in
  // InsPath.
  TServerRecord* record = Install(system + "Rec.INS");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->InsPath, system + "Rec.INS");
  EXPECT_EQ(record->ExePath, system + "Rec.dll");
  // A record of an installed name is refused and freed.
  auto second = std::make_unique<TServerRecord>();
  // REC differs from the installed Rec only in case and still counts as the same name.
  second->Name = "REC";
  // The move hands the record over to the registry, so the test must not touch it afterwards, even
  // though it was refused.
  EXPECT_EQ(ClientRegistry().InstallServer(std::move(second)), nullptr);
  EXPECT_EQ(InstalledServers().NumServers(), 1);
}

}  // namespace
