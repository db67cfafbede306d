/*
 * Checks how an extension's AutoRun.ini is carried out when the extension is installed, updated or
 * uninstalled. Each test writes the file into an extension folder, calls RunFinalizeAction on the
 * registry item and looks at three traces: the message boxes, the commands sent to the client and
 * a file left by the program itself. Plain actions start a program after a question to the user,
 * while the "before" and "after" actions send a script command instead. Refused values and failing
 * programs are reported in a box and the action still returns S_OK; a folder outside the
 * extensions folder makes the call itself fail.
 */
#include "preferences/ExtensionFinalization.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/SafeCall.h"
#include "common/Rt_Param.h"
#include "platform/MessageBox.h"
#include "preferences/PluginsRegistryItem.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A client whose command router records the commands sent to it.
class TRecordingClient : public TNullClient, public IProcessLauncher {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // The launcher interface comes from the second base and needs its own cast; the other
    // interfaces are left to the null client.
    if (iid == IProcessLauncher::IID) {
      *obj = static_cast<IProcessLauncher*>(this);
      return S_OK;
    }
    return TNullClient::QueryInterface(iid, obj);
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT PostCommand(const std::string&, const std::string&, int32_t, IServerDocumentView*) override { return S_OK; }
  HRESULT SendCommand(const std::string& processString, TTextBuffer& parameters, IServerDocumentView*) override {
    // The text and the capacity are copied because the buffer belongs to the sender and need not
    // exist after the call.
    Sent.push_back({processString, parameters.Text(), parameters.Capacity()});
    return S_OK;
  }
  HRESULT QueryCommandState(const std::string&, TTextBuffer&, IServerDocumentView*, int32_t&, int32_t&, int32_t&,
                            TTextBuffer&, TTextBuffer&) override {
    return S_OK;
  }

  struct TSent {
    std::string Process, Parameters;
    int32_t Capacity;
  };
  std::vector<TSent> Sent;
};

class FinalizeActionTest : public TPreferencesTest {
 protected:
  FinalizeActionTest() : FScoped(&FClient) {
    // The folder must lie below the extensions folder, or RunFinalizeAction fails before it looks
    // at AutoRun.ini, as the last test shows.
    FFolder = SpecialFolder_KorvanExtensions() + "Ext1";
    fs::create_directories(FFolder);
    FItem->FHRID = "Ext1";
    FItem->FPath = FFolder;
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& request) {
      Boxes.push_back(request.Message);
      // Yes/No questions get the answer chosen by the test, and other boxes are simply
      // acknowledged. Both kinds land in Boxes in the order shown.
      return request.Buttons == TMsgDlgButtons::YesNo ? (FAnswerYes ? mrYes : mrNo) : mrOk;
    });
  }
  // The back end captures this fixture, so it must be removed before the members are gone.
  ~FinalizeActionTest() override { SetMessageBoxBackEnd({}); }

  void WriteAutoRun(const std::string& lines) const { WriteTestFile(FFolder + "/AutoRun.ini", "[autorun]\n" + lines); }
  // A program of the extension that records where and that it ran.
  void WriteProgram(const std::string& name, const std::string& body = "pwd > ran.txt\n") const {
    // The default body writes to a relative path. The file thus appears in FFolder only if the
    // program was started with that folder as its current directory, which is what Ran relies on.
    const std::string file = FFolder + "/" + name;
    WriteTestFile(file, "#!/bin/sh\n" + body);
    // Without the execute permission the script could not be started as a program.
    fs::permissions(file, fs::perms::owner_all);
  }
  bool Ran() const { return fs::exists(FFolder + "/ran.txt"); }
  HRESULT RunAction(uint32_t action) { return FItem->RunFinalizeAction(action); }

  std::string FFolder;
  ComPtr<TPluginsRegistryItem> FItem{NewInstance<TPluginsRegistryItem>()};
  TRecordingClient FClient;
  std::vector<std::string> Boxes;
  bool FAnswerYes = true;

 private:
  TScopedClient FScoped;
};

TEST_F(FinalizeActionTest, AProgramRunsInItsFolderOnlyAfterTheUserAgrees) {
  // Only the update key names a program that exists; "missing" is never created, and there is no
  // uninstall key.
  WriteAutoRun("update=setup\ninstall=missing\n");
  WriteProgram("setup");
  const std::string question = "\"" + FFolder + "/setup\" need to be run to finalize the update of \"Ext1\" extension. "
                               "Do you want to run it?";
  FAnswerYes = false;
  // Declining is not a failure: the result is S_OK and the program is not started.
  EXPECT_EQ(RunAction(paUpdate), S_OK);
  EXPECT_EQ(Boxes, (std::vector<std::string>{question}));
  EXPECT_FALSE(Ran());

  FAnswerYes = true;
  Boxes.clear();
  EXPECT_EQ(RunAction(paUpdate), S_OK);
  EXPECT_EQ(Boxes, (std::vector<std::string>{question}));
  ASSERT_TRUE(Ran());
  // The path is made canonical because the test folder may be reached through a symbolic link,
  // while the program reports the resolved one.
  EXPECT_EQ(ReadTestFile(FFolder + "/ran.txt"), fs::canonical(FFolder).string() + "\n");

  // A program that does not exist asks nothing; an action without a key does nothing.
  Boxes.clear();
  EXPECT_EQ(RunAction(paInstall), S_OK);
  EXPECT_EQ(RunAction(paUninstall), S_OK);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(FClient.Sent.empty());
}

TEST_F(FinalizeActionTest, AFailingProgramIsReportedAndTheActionStillSucceeds) {
  WriteAutoRun("uninstall=u\n");
  // The script ends with a successful echo, so its exit status is 0. The failure is recognised
  // from the error text it prints.
  WriteProgram("u", "echo 'Error while cleaning'\n");
  EXPECT_EQ(RunAction(paUninstall), S_OK);
  // The first box is the question, answered with yes by default, and the second is the report.
  ASSERT_EQ(Boxes.size(), 2u);
  const std::string program = FFolder + "/u";
  EXPECT_EQ(Boxes[1], "Failed to run \"" + program + "\" to finalize the uninstall of \"Ext1\" extension.\r\n\"" +
                          program + "\" failed. Error while cleaning");
}

TEST_F(FinalizeActionTest, ScriptActionsSendTheScriptCommandInTheCurrentView) {
  std::string longName;
  while (longName.size() < 600) longName += "dir/";
  // The loop adds four characters at a time and stops at 600; with the file name the value has 605
  // characters, more than a buffer of 512 can hold.
  longName += "s.pas";
  // A value is a script, then an optional procedure after a bar; a third part is ignored. None of
  // these scripts is created, since the command is sent without running them here.
  WriteAutoRun("after install=s.pas|Main|ignored\nbefore update=s.pas\nafter update=" + longName +
               "\nbefore uninstall=|Main\n");
  EXPECT_EQ(RunAction(paAfterInstall), S_OK);
  EXPECT_EQ(RunAction(paBeforeUpdate), S_OK);
  EXPECT_EQ(RunAction(paAfterUpdate), S_OK);
  EXPECT_EQ(RunAction(paBeforeUninstall), S_OK);  // no script part: nothing
  EXPECT_TRUE(Boxes.empty());
  ASSERT_EQ(FClient.Sent.size(), 3u);
  struct TExpected {
    std::string File, Procedure;
  } expected[] = {{FFolder + "/s.pas", "Main"}, {FFolder + "/s.pas", ""}, {FFolder + "/" + longName, ""}};
  for (size_t i = 0; i < 3; ++i) {
    const auto& sent = FClient.Sent[i];
    EXPECT_EQ(sent.Process, "ScriptingSystem:RunScriptFile");
    std::string file, procedure;
    // Both parameters must be present, even when the procedure is empty.
    EXPECT_TRUE(GetParameterValueFromString(sent.Parameters, "FileName", file)) << sent.Parameters;
    EXPECT_TRUE(GetParameterValueFromString(sent.Parameters, "ProcName", procedure)) << sent.Parameters;
    EXPECT_EQ(file, expected[i].File);
    EXPECT_EQ(procedure, expected[i].Procedure);
  }
  // The short path fits the buffer's 512 characters, whereas the 605-character name forces it up
  // to 1024.
  EXPECT_EQ(FClient.Sent[0].Capacity, 512);
  EXPECT_EQ(FClient.Sent[2].Capacity, 1024) << "the long path arrives whole";
}

TEST_F(FinalizeActionTest, ValuesLeavingTheFolderAreRefusedAndNothingRuns) {
  const std::string outside = Path("outside");
  fs::create_directories(outside);
  // The program marks its run next to itself through $0, so it would be noticed whatever the
  // current directory was.
  WriteTestFile(outside + "/x", "#!/bin/sh\ntouch \"$0.ran\"\n");
  fs::permissions(outside + "/x", fs::perms::owner_all);
  fs::create_symlink(outside, FFolder + "/link");
  // Four ways to be refused: steps to a parent folder, an absolute path, a link inside the folder
  // that points outside, and a quotation mark in the name.
  for (const std::string& value : {std::string("../../outside/x"), outside + "/x", std::string("link/x"),
                                   std::string("a\"b")}) {
    WriteAutoRun("install=" + value + "\nafter install=" + value + "|Main\n");
    Boxes.clear();
    EXPECT_EQ(RunAction(paInstall), S_OK) << value;
    EXPECT_EQ(RunAction(paAfterInstall), S_OK) << value;
    // One box for each action, quoting the value as it was written. A question to run the program
    // would have added another.
    ASSERT_EQ(Boxes.size(), 2u) << value;
    for (const std::string& box : Boxes) EXPECT_NE(box.find("\"" + value + "\""), std::string::npos) << box;
  }
  EXPECT_FALSE(fs::exists(outside + "/x.ran"));
  EXPECT_TRUE(FClient.Sent.empty());
}

TEST_F(FinalizeActionTest, OtherActionsAndFoldersOutsideTheExtensionsFolderDoNothing) {
  WriteAutoRun("install=setup\nafter install=s.pas\n");
  WriteProgram("setup");
  // Numbers that stand for no finalize action are accepted and ignored, although the file has
  // entries that could run.
  for (uint32_t action : {7u, 100u}) EXPECT_EQ(RunAction(action), S_OK);
  EXPECT_TRUE(Boxes.empty());

  const std::string elsewhere = Path("elsewhere");
  fs::create_directories(elsewhere);
  // The copy has the same AutoRun.ini and executable program, so the location is the only
  // difference from a folder that works.
  fs::copy(FFolder, elsewhere, fs::copy_options::recursive);
  FItem->FPath = elsewhere;
  EXPECT_TRUE(Failed(RunAction(paInstall)));
  std::string source, description;
  // The reason for the failure is passed through the thread's error information, not through a
  // message box.
  TakeThreadErrorInfo(source, description);
  EXPECT_NE(description.find("\"" + elsewhere + "\""), std::string::npos) << description;
  EXPECT_TRUE(Boxes.empty());
  EXPECT_FALSE(fs::exists(elsewhere + "/ran.txt"));
  EXPECT_TRUE(FClient.Sent.empty());
}

}  // namespace
