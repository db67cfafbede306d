// The demonstration product server, started by the application object from the laid-out
// installation and driven through "%Workfield%" commands.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "client/Client2001.h"
#include "client/ServerResources.h"
#include "client/StartupLogs.h"
#include "common/RT_ApiImports.h"
#include "common/Rt_Param.h"
#include "platform/MessageBox.h"
#include "platform/gui/Forms.h"
#include "tests/install/InstallationTestSupport.h"

namespace {

class DemoServer : public TInstallationTest {
 protected:
  DemoServer() {
    EXPECT_NE(ClientRegistry().InstallServer("ZEB"), nullptr);
    EXPECT_NE(ClientRegistry().InstallServer("DemoText"), nullptr);
    FClient = std::make_unique<TClient2001>();
  }
  ~DemoServer() override {
    FClient.reset();
    TServerResource::DestroyAllInstances();
    ClearStartupLogs();
    UnbindProductServerLibrary();
  }

  HRESULT Send(const std::string& processString, const std::string& parameters, std::string& answer) {
    TTextBuffer buffer(4096, parameters);
    const HRESULT status = FClient->SendCommand(processString, buffer, nullptr);
    answer = buffer.Text();
    return status;
  }
  std::string OpenFile(const std::string& path) {
    std::string answer;
    EXPECT_EQ(Send("%Workfield%:OpenObject", "FileName=" + EscapeParameterValue(path), answer), S_OK) << path;
    return answer;
  }
  ComPtr<IServerDocument> Find(const std::string& path) {
    ComPtr<IServerDocument> document;
    EXPECT_EQ(FClient->FindOpenDocument(path, document.Put()), S_OK);
    return document;
  }
  int32_t DocumentCount() {
    IServerModule* module = FClient->RunningServerByName("DemoText");
    int32_t count = 0;
    if (module) module->GetDocumentCount(count);
    return count;
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = SystemFolder() + "../" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::unique_ptr<TClient2001> FClient;
};

TEST_F(DemoServer, OpensTextFilesTheHostFindsAndClosesThemAll) {
  // "=" and "|" in the path travel escaped.
  const std::string first = WriteText("a=b|c.txt", "first");
  const std::string second = WriteText("second.txt", "second");
  OpenFile(first);
  OpenFile(second);
  OpenFile(first);  // already open: shown again, not opened twice
  EXPECT_EQ(DocumentCount(), 2);
  ComPtr<IServerDocument> document = Find(first);
  ASSERT_TRUE(document);
  std::string kind;
  document->GetKind(kind);
  EXPECT_EQ(kind, "TEXT");
  document.Reset();

  std::string answer;
  ASSERT_EQ(Send("%Workfield%:CloseObject", "ObjectKind=All|Quit=True", answer), S_OK);
  EXPECT_EQ(answer, "Result=True");
  EXPECT_FALSE(Find(first));
  EXPECT_FALSE(Find(second));
  EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(DemoServer, TheLastWorkspaceHasNothingToRestore) {
  std::string answer;
  ASSERT_EQ(Send("%Workfield%:OpenObject", "ObjectKind=LastWorkspace", answer), S_OK);
  EXPECT_EQ(answer, "ObjectKind=LastWorkspace");
  EXPECT_EQ(DocumentCount(), 0);
  // Closing with nothing open succeeds too.
  ASSERT_EQ(Send("%Workfield%:CloseObject", "ObjectKind=All|Quit=True", answer), S_OK);
  EXPECT_EQ(answer, "Result=True");
}

TEST_F(DemoServer, AFileThatCannotBeReadOpensNothing) {
  const std::string missing = SystemFolder() + "../missing.txt";
  std::string answer;
  EXPECT_TRUE(Failed(Send("%Workfield%:OpenObject", "FileName=" + EscapeParameterValue(missing), answer)));
  EXPECT_FALSE(Find(missing));
  EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(DemoServer, UnsavedChangesKeepTheDocumentsOpen) {
  const std::string path = WriteText("changed.txt", "text");
  OpenFile(path);
  ComPtr<IServerDocument> document = Find(path);
  ASSERT_TRUE(document);
  document->SetModified(true);
  std::string answer;
  ASSERT_EQ(Send("%Workfield%:CloseObject", "ObjectKind=All|Quit=True", answer), S_OK);
  EXPECT_EQ(answer, "Result=False");
  EXPECT_TRUE(Find(path));
  document->SetModified(false);
}

TEST_F(DemoServer, ADocumentRecordsItsFileDateAndAsksBeforeReadingAChangedFileAgain) {
  const std::string path = WriteText("dated.txt", "text");
  OpenFile(path);
  ComPtr<IServerDocument> document = Find(path);
  ASSERT_TRUE(document);
  TDateTime recorded = 0;
  document->GetFileModifiedDate(recorded);
  EXPECT_NE(recorded, 0.0) << "the date is taken when the file is read";
  std::vector<std::string> asked;
  SetMessageBoxBackEnd([&](const TMessageBoxRequest& request) {
    asked.push_back(request.Message);
    return asked.size() == 1 ? mrYes : mrNo;
  });
  std::string answer;
  ASSERT_EQ(Send("%Workfield%:ConfirmReloadDocuments",
                 "Document1=" + EscapeParameterValue(path) + "|Document2=" + EscapeParameterValue(path), answer),
            S_OK);
  SetMessageBoxBackEnd({});
  EXPECT_EQ(answer, "Reload1=True|Reload2=False");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "The file " + path + " was changed by another program. Read it again?");
}

}  // namespace

namespace {

TEST_F(DemoServer, EachDocumentHasOneReadOnlyTextViewKeepingItsFirstLine) {
  gui::Application->Initialize();  // the view's form lives in the shared windowing layer
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string path = WriteText("lines.txt", text);
  OpenFile(path);
  ComPtr<IServerDocument> document = Find(path);
  ASSERT_TRUE(document);
  int32_t count = 0;
  ASSERT_EQ(document->GetCount(count), S_OK);
  EXPECT_EQ(count, 1);
  ComPtr<IServerDocumentView> view;
  ASSERT_EQ(document->GetView(0, view.Put()), S_OK);
  ASSERT_TRUE(view);
  ComPtr<IServerDocumentView> byName;
  document->GetViewByName("textview", byName.Put());
  EXPECT_EQ(byName.Get(), view.Get());
  int32_t panel = -1;
  view->GetIsPanel(panel);
  EXPECT_EQ(panel, 0);
  ComPtr<IServerDocument> owner;
  view->GetOwnerDocument(owner.Put());
  EXPECT_EQ(owner.Get(), document.Get());

  struct TStateCase {
    std::string given, expected;
  } cases[] = {{"TopLine=37", "TopLine=37"}, {"TopLine=x", "TopLine=37"}, {"Other=3", "TopLine=37"},
               {"TopLine=0", "TopLine=0"}, {"TopLine=-4", "TopLine=0"}};
  for (const TStateCase& c : cases) {
    EXPECT_EQ(view->SetViewState(c.given), S_OK) << c.given;
    std::string state;
    EXPECT_EQ(view->GetViewState(state), S_OK);
    EXPECT_EQ(state, c.expected) << c.given;
  }
  view.Reset();
  byName.Reset();
  owner.Reset();
  document.Reset();
  std::string answer;
  Send("%Workfield%:CloseObject", "ObjectKind=All|Quit=True", answer);
}

}  // namespace
