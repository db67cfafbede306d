// The navigation system: expansion, mapping and splitting of addresses, protocol handlers, files
// opened as documents or projects, and the safe forms of commands built from addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/RT_PDFViewer.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Param.h"
#include "tests/vfs/KindsTestSupport.h"
#include "vfs/navigation/ZebNavigationSystem.h"

namespace {

using kinds_test::TFakeDocument;
using kinds_test::TFakeForm;
using kinds_test::TFakeProvider;
using kinds_test::TKindsTest;

// The context of an address the user typed into the navigation bar.
class TTypedContext : public ITypedAddressContext {
 public:
  // The context is handed to NavigateEx as a plain IInterface, so the typed-address interface has
  // to be reachable by a query.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, ITypedAddressContext::IID});
  }
  // The object lives on the stack of a test, so the counts do nothing and it must outlive the
  // navigation it is passed to.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetTypedByUser(bool& typed) override {
    typed = true;
    return S_OK;
  }
};

// Shows how often a callback ran, not just that the text changed. SetUp puts it back to 0 for each
// test.
int gSpecialCalls = 0;
void SpecialValue(std::string& value) {
  ++gSpecialCalls;
  value = "[x]";
}
// The value contains the string it stands for, which would make a replacement that keeps searching
// run forever.
void SelfValue(std::string& value) {
  ++gSpecialCalls;
  value = "<$S$>";
}

// Addresses go in through Parse, which only splits them, or Navigate, which also opens them. What
// comes out is read from the fakes: the providers' Calls, the client's Commands and Opened lists,
// and PdfRequests.
class Navigation : public TKindsTest {
 protected:
  void SetUp() override {
    TKindsTest::SetUp();
    gSpecialCalls = 0;
    // Replaces the PDF opener by one that records "file#page" and reports success, so no viewer is
    // started.
    SetOpenPDFAtPageRoutine([this](const std::string& file, int32_t page) {
      PdfRequests.push_back(file + "#" + std::to_string(page));
      return true;
    });
  }
  void TearDown() override {
    // The version query is a global that one test sets, so it is cleared before the next test can
    // see it.
    SetClientVersionQuery(nullptr);
    TKindsTest::TearDown();
  }

  INavigationSystem& Nav() { return *Client.Navigation(); }

  // The three outputs start as "?", so a part that was not written shows up in the joined text
  // instead of passing for empty.
  std::string Parse(const std::string& address) {
    std::string protocol = "?", path = "?", parameters = "?";
    EXPECT_EQ(S_OK, Nav().ParseAddress(address, protocol, path, parameters));
    return protocol + "|" + path + "|" + parameters;
  }

  // Drops the registration handle, so a test that wants to unregister has to call
  // RegisterProtocolHandler itself.
  void Register(const std::string& protocol, TFakeProvider& provider) {
    void* info = nullptr;
    ASSERT_EQ(S_OK, Nav().RegisterProtocolHandler(protocol, &provider, info));
  }

  // Takes the address by value because navigation may rewrite it. An address that nobody handles
  // is still S_OK; only the returned flag tells the difference.
  bool Navigate(std::string address, IInterface* context = nullptr) {
    ComPtr<IExternalForm> form, second;
    bool handled = false;
    EXPECT_EQ(S_OK, Nav().NavigateEx(context, address, form.Put(), second.Put(), handled));
    return handled;
  }

  std::vector<std::string> PdfRequests;
};

TEST_F(Navigation, AddressesSplitIntoProtocolPathAndParameters) {
  for (const auto& [address, parts] : std::vector<std::pair<std::string, std::string>>{
           {"Zeb://Home/", "Zeb|Home|"},
           {"Zeb://Home", "Zeb|Home|"},
           {"C:\\A\\b.SchSheet?ViewName=Sheet1", "|C:\\A\\b.SchSheet|ViewName=Sheet1"},
           {"x://y//?a=1?b=2", "x|y/|a=1?b=2"},
           {"plain", "|plain|"},
           {"a://b://c", "a|b://c|"},
           {"", "||"},
       })
    EXPECT_EQ(parts, Parse(address)) << address;
}

TEST_F(Navigation, MacrosBecomeFoldersWithASeparator) {
  // A macro is found in any letter case and at each place it occurs, and an unknown one stays as
  // written.
  EXPECT_EQ("|" + SystemFolder() + "a.txt|", Parse("%system%a.txt"));
  EXPECT_EQ("|" + ProgramFolder() + "x/" + ProgramFolder() + "y|", Parse("%BenchPilot%x/%BENCHPILOT%y"));
  // This folder comes without a closing separator, so the expansion has to add one.
  EXPECT_EQ("|" + SpecialFolder_MyDesigns() + "/b|", Parse("%MyDesigns%b"));
  EXPECT_EQ("|%Unknown%|", Parse("%Unknown%"));
}

TEST_F(Navigation, HelpFilesAndPdfFilesAreFound) {
  // Both files must really exist, as the expansion depends on what is found in the help folder.
  Write(HelpFolder() + "intro.chm", "chm");
  Write(HelpFolder() + "guide.pdf", "%PDF");
  // A help file that exists gets the "mk:@MSITStore:" form, and "::" is added when the address
  // names no topic. A missing one becomes a plain path.
  EXPECT_EQ("|mk:@MSITStore:" + HelpFolder() + "intro.chm::/topic.htm|", Parse("%help%intro.chm::/topic.htm"));
  EXPECT_EQ("|mk:@MSITStore:" + HelpFolder() + "intro.chm::|", Parse("intro.chm"));
  EXPECT_EQ("|" + HelpFolder() + "missing.chm::/t.htm|", Parse("%Help%missing.chm::/t.htm"));
  // A bare PDF name is looked up in the help folder, but the same name behind a protocol is left
  // alone.
  EXPECT_EQ("|" + HelpFolder() + "guide.pdf|", Parse("guide.pdf"));
  EXPECT_EQ("https|x/guide.pdf|", Parse("https://x/guide.pdf"));

  // ExpandAddress works on the caller's string. A PDF that is not found is no error: the text just
  // stays.
  std::string address = "other.PDF";
  EXPECT_EQ(S_OK, Nav().ExpandAddress(address));
  EXPECT_EQ("other.PDF", address);
}

TEST_F(Navigation, BuildVersionAndSpecialStrings) {
  SetClientVersionQuery([](std::string& version) {
    version = "Version 1.2.3";
    return true;
  });
  // Only the number of "Version 1.2.3" is inserted. Once the exact spelling occurs, the one in
  // capitals is replaced along with it.
  EXPECT_EQ("|v1.2.3-1.2.3|", Parse("v%BuildVersion%-%BUILDVERSION%"));
  EXPECT_EQ("|v%buildversion%|", Parse("v%buildversion%"));  // only the exact spelling sets it off

  ASSERT_EQ(S_OK, Nav().RegisterSpecialURLString("$X$", SpecialValue));
  ASSERT_EQ(S_OK, Nav().RegisterSpecialURLString("$S$", SelfValue));
  EXPECT_EQ("|a[x]b[x]|", Parse("a$X$b$X$"));
  // The callback runs once for each occurrence, not once for the address.
  EXPECT_EQ(2, gSpecialCalls);
  gSpecialCalls = 0;
  EXPECT_EQ("|1<$S$>2$S$|", Parse("1$S$2$S$"));  // its own string comes back: replaced once
  EXPECT_EQ(1, gSpecialCalls);

  // The string is matched without regard to case, but the callback must be the registered one too.
  // A mismatch still answers S_OK.
  EXPECT_EQ(S_OK, Nav().UnregisterSpecialURLString("$x$", SelfValue));  // another callback: stays
  EXPECT_EQ("|[x]|", Parse("$X$"));
  EXPECT_EQ(S_OK, Nav().UnregisterSpecialURLString("$x$", SpecialValue));
  EXPECT_EQ("|$X$|", Parse("$X$"));
}

TEST_F(Navigation, MappingHistoryAndRegistrations) {
  // The whole address is the key of the mapping; one without an entry comes back unchanged.
  Client.Product.Values[{"URLMapping", "Zeb://Start"}] = "Zeb://Home";
  std::string mapped;
  EXPECT_EQ(S_OK, Nav().MapAddress("Zeb://Start", mapped));
  EXPECT_EQ("Zeb://Home", mapped);
  EXPECT_EQ(S_OK, Nav().MapAddress("Zeb://Other", mapped));
  EXPECT_EQ("Zeb://Other", mapped);

  bool enabled = false;
  // The calls are counted: after two disables, the first enable is not enough to switch the
  // history on again.
  Nav().DisableHistory();
  Nav().DisableHistory();
  Nav().EnableHistory();
  Nav().GetHistoryEnabled(enabled);
  EXPECT_FALSE(enabled);
  Nav().EnableHistory();
  Nav().GetHistoryEnabled(enabled);
  EXPECT_TRUE(enabled);

  TFakeProvider provider;
  void* info = nullptr;
  ASSERT_EQ(S_OK, Nav().RegisterProtocolHandler("Zeb", &provider, info));
  std::string address = "Zeb://Start";
  ComPtr<IExternalForm> form;
  bool handled = false;
  EXPECT_EQ(S_OK, Nav().Navigate(nullptr, address, form.Put(), handled));
  EXPECT_TRUE(handled);
  EXPECT_EQ("Zeb://Home", address);  // the caller's address is mapped too
  // The provider sees the mapped address, already split.
  EXPECT_EQ(std::vector<std::string>{"Zeb|Home|"}, provider.Calls);

  // Unlike the special strings, a protocol has to be given in its registered case to be removed,
  // and the mismatch is again S_OK.
  EXPECT_EQ(S_OK, Nav().UnregisterProtocolHandler("ZEB", info));  // other case: stays
  EXPECT_TRUE(Navigate("Zeb://Home"));
  EXPECT_EQ(S_OK, Nav().UnregisterProtocolHandler("Zeb", info));
  EXPECT_FALSE(Navigate("Zeb://Home"));
  EXPECT_EQ(2u, provider.Calls.size());
  EXPECT_FALSE(Navigate(""));
}

// A provider that counts its references.
class TCountingProvider : public TFakeProvider {
 public:
  // Starting at 0, the count shows exactly the references that the navigation system takes.
  int32_t AddRef() override { return ++Count; }
  int32_t Release() override { return --Count; }
  int32_t Count = 0;
};

TEST_F(Navigation, ProvidersAreHeldAndLeftWithoutAReleaseAtTheEnd) {
  // Declared outside the block so that both outlive the navigation system and can be read after
  // its end.
  TCountingProvider unregistered, kept;
  {
    // A separate navigation system, because the test needs to see it destroyed at the end of the
    // block.
    ComPtr<INavigationSystem> navigation = CreateNavigationSystem();
    void* first = nullptr;
    void* second = nullptr;
    navigation->RegisterProtocolHandler("A", &unregistered, first);
    navigation->RegisterProtocolHandler("B", &kept, second);
    EXPECT_EQ(1, unregistered.Count);
    navigation->UnregisterProtocolHandler("A", second);  // another registration's handle: nothing
    EXPECT_EQ(1, kept.Count);
    // Unregistering with the right pair of protocol and handle gives the reference back.
    navigation->UnregisterProtocolHandler("A", first);
    EXPECT_EQ(0, unregistered.Count);
  }
  EXPECT_EQ(1, kept.Count);  // the servers may be gone: no release call
}

TEST_F(Navigation, TheFirstHandlerOfAProtocolAnswersAndGetsSubstitutedParameters) {
  TFakeProvider first, second;
  TFakeForm form;
  first.Form = &form;
  Register("zeb", first);
  Register("Zeb", second);
  // Gives "%Sch%" a server to stand for. "%X%" has none and therefore stays as it is.
  Client.ImplementFeature("Sch", "SchServer");
  EXPECT_TRUE(Navigate("Zeb://Home?Server=%X%|Editor=%Sch%|Mode=1"));
  EXPECT_EQ(std::vector<std::string>{"Zeb|Home|Server=%X%|Editor=SchServer|Mode=1"}, first.Calls);
  EXPECT_TRUE(second.Calls.empty());
  // The form gets the parameters twice, once with the server name filled in and once as they stood
  // in the address.
  EXPECT_EQ(std::vector<std::string>{"Server=%X%|Editor=SchServer|Mode=1"}, form.Parameters);
  EXPECT_EQ(std::vector<std::string>{"Server=%X%|Editor=%Sch%|Mode=1"}, form.RawParameters);
  EXPECT_FALSE(Navigate("Unregistered://x"));
}

TEST_F(Navigation, FilesOpenAsProjectsOrDocumentsWithTheirView) {
  // Makes one extension a project and the other a document kind. ReloadKinds has to follow, before
  // the first address is opened.
  Write(SystemFolder() + "FileExtensions.Txt", "[FileExtensions]\nPrjBrd=PCBPROJECT\nSchSheet=SCH\n");
  ReloadKinds();
  const std::string project = Dir() + "board.PrjBrd";
  Write(project, "[Design]");
  TFakeProvider byExtension;
  // Registered for the project's own extension and still not asked: an existing project file is
  // opened by command before that.
  Register(".PrjBrd", byExtension);
  EXPECT_TRUE(Navigate(project));
  EXPECT_EQ(std::vector<std::string>{"Workfield:OpenObject|Filename=" + project}, Client.Commands);
  EXPECT_TRUE(byExtension.Calls.empty());

  const std::string sheet = Dir() + "b.SchSheet";
  Write(sheet, "sheet");
  TFakeDocument document(sheet);
  document.AddView("Sheet1");
  document.AddView("Sheet2");
  Client.Documents[sheet] = &document;
  // The pairs are separated by ";" in the address and reach the view's state separated by "|".
  // Only the view named there receives them.
  EXPECT_TRUE(Navigate(sheet + "?ViewName=Sheet2;Zoom=2"));
  EXPECT_EQ(std::vector<std::string>{"SCH|" + sheet}, Client.Opened);
  EXPECT_TRUE(document.Views[0]->States.empty());
  EXPECT_EQ(std::vector<std::string>{"ViewName=Sheet2|Zoom=2"}, document.Views[1]->States);

  EXPECT_TRUE(Navigate(sheet + "?Zoom=3"));  // without a view name the first view
  EXPECT_EQ(std::vector<std::string>{"Zoom=3"}, document.Views[0]->States);
}

TEST_F(Navigation, PdfAndWordFilesAreHandedOnAndReportedUnhandled) {
  Write(Dir() + "m.pdf", "%PDF");
  // The viewer is asked for page 1, yet the address counts as unhandled. The next line shows the
  // same for a missing file, whose parameters are dropped.
  EXPECT_FALSE(Navigate(Dir() + "m.pdf"));
  EXPECT_FALSE(Navigate("missing.PDF?x=1"));
  EXPECT_EQ((std::vector<std::string>{Dir() + "m.pdf#1", "missing.PDF#1"}), PdfRequests);

  // Leading blanks are cut off, and the file need not exist for the command to be sent.
  EXPECT_FALSE(Navigate("  report.docx"));
  EXPECT_EQ(std::vector<std::string>{"Workfield:OpenObject|Filename=report.docx"}, Client.Commands);
}

TEST_F(Navigation, AnAddressCannotAddParametersToTheOpenCommand) {
  // In a command "|" starts a new parameter and "=" ends its name, so an unchanged address could
  // add ObjectKind=All. They are sent as "[]" and "{}" instead.
  EXPECT_FALSE(Navigate("report.doc?a=1|ObjectKind=All"));
  ASSERT_EQ(1u, Client.Commands.size());
  const std::string prefix = "Workfield:OpenObject|";
  ASSERT_EQ(0u, Client.Commands[0].find(prefix));
  // Reads the command back with a parameter list, to prove that it holds a single pair and not
  // just that the text looks right.
  TParameterList sent;
  sent.SetState_FromString(Client.Commands[0].substr(prefix.size()));
  ASSERT_EQ(1, sent.Count());
  EXPECT_EQ("Filename", sent.Items(0)->Name());
  EXPECT_EQ("Workfield:OpenObject|Filename=report.doc?a{}1[]ObjectKind{}All", Client.Commands[0]);

  // A project whose file name holds "|": still one pair.
  Write(SystemFolder() + "FileExtensions.Txt", "[FileExtensions]\nPrjBrd=PCBPROJECT\n");
  ReloadKinds();
  const std::string piped = Dir() + "a|ObjectKind=All.PrjBrd";
  Write(piped, "[Design]");
  Client.Commands.clear();
  EXPECT_TRUE(Navigate(piped));
  ASSERT_EQ(1u, Client.Commands.size());
  sent.SetState_FromString(Client.Commands[0].substr(prefix.size()));
  ASSERT_EQ(1, sent.Count());
  EXPECT_EQ("Filename", sent.Items(0)->Name());

  // A project path longer than the answer buffer still goes whole.
  const std::string project = Dir() + std::string(200, 'p') + "/" + std::string(200, 'q') + ".PrjBrd";
  // The length is spread over two names of about 200 characters, since Linux file systems usually
  // limit a single name to 255 bytes.
  Write(project, "[Design]");
  Client.Commands.clear();
  EXPECT_TRUE(Navigate(project));
  EXPECT_EQ(std::vector<std::string>{"Workfield:OpenObject|Filename=" + project}, Client.Commands);
}

TEST_F(Navigation, CommandAddressesFromOutsideMustEndInUrl) {
  TFakeProvider process;
  Register("ZebProcess", process);
  TTypedContext typed;
  // What counts is the path's ending, "_URL" in any letter case, with a closing slash allowed. The
  // same ending inside the parameters does not help, as the Run row shows.
  for (const auto& [address, reaches] : std::vector<std::pair<std::string, bool>>{
           {"ZebProcess://Client:QuitFromEDAClient", false},
           {"zebprocess://Client:SetupPreferences_URL?Server=X", true},
           {"ZebProcess://Client:Setup/Preferences_url/", true},
           {"ZebProcess://Client:Run?Process=X_URL", false},
           {"ZebProcess:///?", false},
       }) {
    process.Calls.clear();
    EXPECT_EQ(reaches, Navigate(address)) << address;
    // A refused address must not reach the handler at all, so the result flag alone is not enough
    // to check.
    EXPECT_EQ(reaches, !process.Calls.empty()) << address;
  }
  // The rule applies to the command protocol; another protocol may carry any path.
  EXPECT_TRUE(MayRunFromAddress("Other", "anything"));

  process.Calls.clear();
  EXPECT_TRUE(Navigate("ZebProcess://Client:QuitFromEDAClient", &typed));  // typed by the user: runs as typed
  EXPECT_EQ(std::vector<std::string>{"ZebProcess|Client:QuitFromEDAClient|"}, process.Calls);
}

TEST_F(Navigation, OtherAddressesAreOfferedToEveryHandlerButTheCommandOne) {
  // The constructor argument is the provider's answer, whether it handled the address.
  TFakeProvider process(true), declines(false), takes(true), after(true);
  Register("ZebProcess", process);
  Register("Web", declines);
  Register("Help", takes);
  Register("Late", after);
  // With neither protocol nor file, the address goes to the handlers in the order of registration
  // until one takes it. "Web" declines, "Help" accepts, so "Late" is not asked, and the command
  // handler is passed over.
  EXPECT_TRUE(Navigate("nowhere"));
  EXPECT_TRUE(process.Calls.empty());
  EXPECT_EQ(std::vector<std::string>{"|nowhere|"}, declines.Calls);
  EXPECT_EQ(std::vector<std::string>{"|nowhere|"}, takes.Calls);
  EXPECT_TRUE(after.Calls.empty());

  TFakeProvider byExtension;
  Register(".xyz", byExtension);
  // For a missing file the handler registered for its extension answers, again without regard to
  // case.
  EXPECT_TRUE(Navigate("missing.XYZ?p=1"));
  EXPECT_EQ(std::vector<std::string>{"|missing.XYZ|p=1"}, byExtension.Calls);
}

TEST_F(Navigation, WithoutAnApplicationObjectNothingIsSent) {
  // Takes away the global application object only. Nav() reaches the navigation system through the
  // fixture's own Client, which also keeps recording.
  SetClient(nullptr);
  EXPECT_FALSE(Navigate("report.doc"));
  Write(Dir() + "a.txt", "x");
  // An existing file counts as handled even though there is nobody to open it.
  EXPECT_TRUE(Navigate(Dir() + "a.txt"));
  EXPECT_TRUE(Client.Commands.empty());
  EXPECT_TRUE(Client.Opened.empty());
}

}  // namespace
