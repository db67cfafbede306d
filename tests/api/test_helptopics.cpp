// Help topics and the server-library list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/Api.h"
#include "api/HelpTopics.h"
#include "common/Rt_EDMS.h"
#include "preferences/SystemPreferences.h"
#include "tests/common/LocationsTestSupport.h"

namespace helptopics_test {

struct THelpMessage {
  std::string Source, Text;
};

// Records the messages sent to the workspace. It is a plain member of the client below, so AddRef
// and Release count nothing and a release never frees it.
class THelpWorkspace : public IZebWorkSpace, public IWorkspaceMessageList {
 public:
  // The result is cleared first, so an unknown interface leaves null behind. Each cast picks the
  // matching base, because the two bases lie at different addresses in the object; IInterface is
  // answered through IZebWorkSpace to give one fixed identity.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (iid == IInterface::IID || iid == IZebWorkSpace::IID) *obj = static_cast<IZebWorkSpace*>(this);
    if (iid == IWorkspaceMessageList::IID) *obj = static_cast<IWorkspaceMessageList*>(this);
    return *obj ? S_OK : E_NOINTERFACE;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT AddMessage(const std::string& source, const std::string& text, const std::string&, const std::string&,
                     const std::string&, const std::string&, int32_t) override {
    Messages.push_back({source, text});
    return S_OK;
  }
  std::vector<THelpMessage> Messages;
};

class THelpClient : public TProductClient {
 public:
  // No reference is added for the caller, which works because the workspace does not count them.
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override {
    *workspace = &Workspace;
    return S_OK;
  }
  THelpWorkspace Workspace;
};

// Help topics over a tick source the test moves by hand.
class HelpTopics : public TInstallationTest {
 protected:
  // The shared help topics are reset before and after each test, since the exported functions take
  // no topics object and would otherwise answer from an earlier test's files.
  HelpTopics() {
    ResetHelpTopics();
    FTopics.SetTickSource([this] { return FNow; });
  }
  ~HelpTopics() override {
    ResetHelpTopics();
    // Drops the preferences too, as a test may have switched HelpTrace on in them.
    FreeSystemPreferences();
  }
  THelpTopics FTopics;
  uint64_t FNow = 100000;
};

TEST_F(HelpTopics, AShortenedAliasFindsItsTopicAndKeepsTheWholeAliasInTheAddress) {
  FTopics.Add(THelpTopic::FromText("// a comment = x\nSch = https://docs.example.invalid/sch\nbroken =\n= lost\n"));
  std::string topic;
  // The alias loses its last part until an entry matches: "Sch.Dialog.Wire", "Sch.Dialog", then
  // "Sch".
  EXPECT_TRUE(FTopics.GetHelpTopic("Sch.Dialog.Wire", topic));
  EXPECT_EQ(topic, "https://docs.example.invalid/sch/?help-data=Sch.Dialog.Wire");
  FNow += 300;
  EXPECT_FALSE(FTopics.GetHelpTopic("Sch", topic)) << "a second lookup within 500 ms is not made";
  EXPECT_EQ(topic, "");
  // The clock moves on before each further lookup, to get out of the interval in which a lookup is
  // refused.
  FNow += 500;
  EXPECT_FALSE(FTopics.GetHelpTopic("Pcb.Dialog", topic));
  FNow += 500;
  EXPECT_FALSE(FTopics.GetHelpTopic(".Sch", topic)) << "a leading dot is never dropped";
  FNow += 500;
  // The entry is found without regard to case, while the address keeps the alias as it was asked
  // for, with the space escaped as %20.
  EXPECT_TRUE(FTopics.GetHelpTopic("sch.a b", topic));
  EXPECT_EQ(topic, "https://docs.example.invalid/sch/?help-data=sch.a%20b");
}

TEST_F(HelpTopics, HelpFilesSplitAtTheLastEqualsAndTheLibraryListAtTheFirst) {
  auto file = THelpTopic::FromText(
      "Docs = A=B\nSch = first\nSCH = second\nHelpSuffix = .htm\nHelpRootURL = https://r.invalid/\n");
  std::string topic;
  // Split at the last equals sign, "Docs = A=B" has the alias "Docs = A" and the topic "B".
  EXPECT_TRUE(file->FindHelpTopic("docs = a", topic));
  EXPECT_EQ(topic, "https://r.invalid/B.htm") << "the root and suffix apply wherever they stand";
  EXPECT_TRUE(file->FindHelpTopic("sch", topic));
  EXPECT_EQ(topic, "https://r.invalid/first.htm") << "the first line of an alias wins";
  // The repeated SCH and the two Help settings add no alias, which leaves "Docs = A" and "Sch".
  EXPECT_EQ(file->AliasCount(), 2);

  TServerDlls dlls{TServerDlls::TEmpty{}};
  dlls.AddText("Docs = A=B\n// Sch = Hidden.dll\nSch = SchServer.dll, , SchLib.dll\nAll = SCHLIB.DLL\nsch=More.dll\n");
  EXPECT_EQ(dlls.Libraries("Docs"), std::vector<std::string>{"A=B"});
  // The later "sch" line adds to the existing server instead of replacing it. The empty item
  // between the commas is dropped and the names come back sorted.
  EXPECT_EQ(dlls.Libraries("Sch"), (std::vector<std::string>{"More.dll", "SchLib.dll", "SchServer.dll"}));
  std::string server;
  EXPECT_TRUE(dlls.GetServerName("schlib.dll", server));
  EXPECT_EQ(server, "All") << "the first server in name order";
  // The line naming this library is a comment, and a failed search empties the output.
  EXPECT_FALSE(dlls.GetServerName("Hidden.dll", server));
  EXPECT_EQ(server, "");
}

TEST_F(HelpTopics, TheProgramAndActiveExtensionsGiveTheFilesAndTracesAreReported) {
  THelpClient client;
  TScopedClient scoped(&client);
  WriteFile("inst/Help/Main.HelpID", "Sch = main\n");
  // Lies beside the real help file but lacks the HelpID extension, so its Pcb line must not win
  // over the one in the extension's folder.
  WriteFile("inst/Help/Main.txt", "Pcb = not a help file\n");
  WriteFile("inst/Help/ServerDlls.txt", "SchServer = Sch.dll\n");
  WriteFile("ext/Help/Ext.HelpID", "Sch = ext\nPcb = ext-pcb\n");
  WriteFile("ext/Help/ServerDlls.txt", "PcbServer = Pcb.dll\n");
  WriteFile("off/Help/Off.HelpID", "Fpga = off\n");
  client.Extensions.AddExtension(Path("ext"), psActive);
  client.Extensions.AddExtension(Path("off"), psInactive);
  // No folder is created for this one, so an active extension without files must be passed over.
  client.Extensions.AddExtension(Path("gone"), psActive);

  std::string topic;
  EXPECT_TRUE(ClientAPI_GetHelpTopic("Pcb", topic));
  EXPECT_EQ(topic, "ext-pcb/?help-data=Pcb");
  std::string server;
  EXPECT_TRUE(ClientAPI_GetServerName("pcb.dll", server));
  EXPECT_EQ(server, "PcbServer");
  EXPECT_TRUE(ClientAPI_GetServerName("Sch.dll", server));
  EXPECT_EQ(server, "SchServer");

  TZebHelpTopics topics;
  topics.SetTickSource([this] { return FNow; });
  // Main.HelpID and Ext.HelpID; the text files and the inactive extension are left out.
  EXPECT_EQ(topics.Count(), 2);
  EXPECT_TRUE(topics.GetHelpTopic("Sch", topic));
  EXPECT_EQ(topic, "main/?help-data=Sch") << "the program's files come first";
  EXPECT_TRUE(client.Workspace.Messages.empty()) << "no trace while HelpTrace is off";

  GetSystemPreferences().HelpTrace = true;
  FNow += 1000;
  // Fpga is defined in the inactive extension alone, so the lookup runs out of parts and leaves a
  // trace with the whole alias.
  EXPECT_FALSE(topics.GetHelpTopic("Fpga.Board", topic));
  ASSERT_EQ(client.Workspace.Messages.size(), 1u);
  EXPECT_EQ(client.Workspace.Messages[0].Source, "HelpTrace");
  EXPECT_EQ(client.Workspace.Messages[0].Text, "\"Fpga.Board\" - Can not find any topic to use");
}

}  // namespace helptopics_test
