// The demonstration product server, started by the application object from the laid-out
// installation and driven through "%Workfield%" commands; its panel "Text Files", declared by its
// installation file, placed by its default layout in a frame docked at the left, handed to the host
// at start and listing the open text documents; and its list commands, which close or hide the
// documents they name.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/Client2001.h"
#include "catalog/ServerResources.h"
#include "gui/startup/StartupLogs.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ExternalForm.h"
#include "common/Rt_Param.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/layout/PanelSectionLayout.h"
#include "gui/layout/TLTFile.h"
#include "platform/MessageBox.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/forms/ExternalFormHost.h"
#include "tests/install/DemoServerTestSupport.h"

namespace {

// Gives a test the two installed servers and a fresh client, without the GUI manager that
// DemoPanel adds. Tests talk to the server through Send and judge it by the status, the answer
// text and the document count.
class DemoServer : public TInstallationTest {
 protected:
  // EXPECT is used because a fatal ASSERT returns from its function, which a constructor does not
  // allow.
  DemoServer() {
    EXPECT_NE(ClientRegistry().InstallServer("ZEB"), nullptr);
    EXPECT_NE(ClientRegistry().InstallServer("DemoText"), nullptr);
    FClient = std::make_unique<TClient2001>();
  }
  // The library is unbound last, so that neither the client nor the resource instances outlive the
  // binding.
  ~DemoServer() override {
    FClient.reset();
    TServerResource::DestroyAllInstances();
    ClearStartupLogs();
    UnbindProductServerLibrary();
  }

  // One buffer carries the parameters in and the answer out, and the answer is copied on failure
  // too. A command that leaves the buffer alone therefore appears to answer with its own
  // parameters.
  HRESULT Send(const std::string& processString, const std::string& parameters, std::string& answer) {
    TTextBuffer buffer(4096, parameters);
    const HRESULT status = FClient->SendCommand(processString, buffer, nullptr);
    answer = buffer.Text();
    return status;
  }
  // Only S_OK passes, not just any success code. A failure is recorded but does not stop the test,
  // so callers check the document afterwards.
  std::string OpenFile(const std::string& path) {
    std::string answer;
    EXPECT_EQ(Send("%Workfield%:OpenObject", "FileName=" + EscapeParameterValue(path), answer), S_OK) << path;
    return answer;
  }
  // The lookup is expected to return S_OK even when the document is not open; absence shows only
  // as an empty pointer. That is why tests can write EXPECT_FALSE(Find(path)).
  ComPtr<IServerDocument> Find(const std::string& path) {
    ComPtr<IServerDocument> document;
    EXPECT_EQ(FClient->FindOpenDocument(path, document.Put()), S_OK);
    return document;
  }
  // Zero also results when the server is not running, so a zero count alone does not show that the
  // server started.
  int32_t DocumentCount() {
    IServerModule* module = FClient->RunningServerByName("DemoText");
    int32_t count = 0;
    if (module) module->GetDocumentCount(count);
    return count;
  }
  // The file lands in the parent of the system folder. The temporary stream is destroyed at the
  // end of its statement, which flushes and closes the file before the server is asked to read it.
  // Binary mode keeps the bytes as given.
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
  // Gives up the test's own reference, so that it does not hold the document across the close
  // command.
  document.Reset();

  std::string answer;
  ASSERT_EQ(Send("%Workfield%:CloseObject", "ObjectKind=All|Quit=True", answer), S_OK);
  EXPECT_EQ(answer, "Result=True");
  EXPECT_FALSE(Find(first));
  EXPECT_FALSE(Find(second));
  EXPECT_EQ(DocumentCount(), 0);
}

// The answer equals the request text, and the count of zero confirms that nothing was opened by
// it.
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
  // Any failing status is accepted. The Find that follows still expects S_OK from the lookup
  // itself, with an empty pointer.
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
  // A refused close is not an error status: the command returns S_OK and says "Result=False" in
  // the answer, so a caller has to read both.
  ASSERT_EQ(Send("%Workfield%:CloseObject", "ObjectKind=All|Quit=True", answer), S_OK);
  EXPECT_EQ(answer, "Result=False");
  EXPECT_TRUE(Find(path));
  // Clears the flag so that no modified document is left when the fixture releases the client.
  document->SetModified(false);
}

TEST_F(DemoServer, ADocumentRecordsItsFileDateAndAsksBeforeReadingAChangedFileAgain) {
  const std::string path = WriteText("dated.txt", "text");
  OpenFile(path);
  ComPtr<IServerDocument> document = Find(path);
  ASSERT_TRUE(document);
  // Starts at zero so that a call which never fills in the date fails the check below.
  TDateTime recorded = 0;
  document->GetFileModifiedDate(recorded);
  EXPECT_NE(recorded, 0.0) << "the date is taken when the file is read";
  std::vector<std::string> asked;
  // The size is read after the message is added, so the first question sees 1 and gets yes, and
  // later ones get no. Listing the same path twice thus gives "Reload1=True|Reload2=False", which
  // shows that each numbered entry is asked about and answered separately.
  SetMessageBoxBackEnd([&](const TMessageBoxRequest& request) {
    asked.push_back(request.Message);
    return asked.size() == 1 ? mrYes : mrNo;
  });
  std::string answer;
  ASSERT_EQ(Send("%Workfield%:ConfirmReloadDocuments",
                 "Document1=" + EscapeParameterValue(path) + "|Document2=" + EscapeParameterValue(path), answer),
            S_OK);
  // Removes the handler before the checks, since it captures the local list of messages by
  // reference.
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
  // Starts at -1, so the expected 0 proves that the call wrote the value.
  int32_t panel = -1;
  view->GetIsPanel(panel);
  EXPECT_EQ(panel, 0);
  ComPtr<IServerDocument> owner;
  view->GetOwnerDocument(owner.Put());
  EXPECT_EQ(owner.Get(), document.Get());

  // The cases share one view and depend on their order, each starting from the state the previous
  // one left. "TopLine=x" and "Other=3" are accepted with S_OK but change nothing, so 37 from the
  // first case is still read back. "TopLine=-4" reads back as 0, never as a negative line.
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
  // The view and document references are dropped before the close command, so the test holds none
  // of them while the server closes the document.
  view.Reset();
  byName.Reset();
  owner.Reset();
  document.Reset();
  std::string answer;
  Send("%Workfield%:CloseObject", "ObjectKind=All|Quit=True", answer);
}

}  // namespace

namespace {

// The host with its GUI manager (no window yet); the product server starts as the program starts
// it, with the request for the last workspace.
class DemoPanel : public TDemoServerTest {
 protected:
  // The GUI manager is created before the first command is sent, because the panel is expected to
  // be registered with the host as soon as the server has started.
  DemoPanel() {
    gui::Application->Initialize();
    FClient->CreateGUIManagerObject();
    std::string answer;
    EXPECT_EQ(Send("%Workfield%:OpenObject", "ObjectKind=LastWorkspace", answer), S_OK);
  }

  // The buffer is overwritten in place, so the answer is whatever text it holds after the command,
  // even when the status is a failure.
  HRESULT Send(const std::string& processString, const std::string& parameters, std::string& answer) {
    TTextBuffer buffer(4096, parameters);
    const HRESULT status = FClient->SendCommand(processString, buffer, nullptr);
    answer = buffer.Text();
    return status;
  }
  // Opening and looking up are separate steps, so a caller gets an empty pointer, along with a
  // recorded failure, if either one goes wrong.
  ComPtr<IServerDocument> Open(const std::string& path) {
    std::string answer;
    EXPECT_EQ(Send("%Workfield%:OpenObject", "FileName=" + EscapeParameterValue(path), answer), S_OK) << path;
    ComPtr<IServerDocument> document;
    EXPECT_EQ(FClient->FindOpenDocument(path, document.Put()), S_OK);
    return document;
  }
  // Ignores the lookup's status and goes by the pointer alone, so it can be asked about documents
  // expected to be closed.
  bool IsOpen(const std::string& path) {
    ComPtr<IServerDocument> document;
    FClient->FindOpenDocument(path, document.Put());
    return document != nullptr;
  }
  // Starts at false, so a document that does not fill in the value counts as hidden.
  static bool IsShown(IServerDocument* document) {
    bool shown = false;
    document->GetIsShown(shown);
    return shown;
  }
  // The "Document1=...|Document2=..." list of the paths, each escaped.
  static std::string DocumentList(const std::vector<std::string>& paths) {
    // Numbering starts at 1, so two paths give
    // "ObjectKind=DocumentList|Document1=...|Document2=...". An empty vector leaves just the kind,
    // which the "an empty list" case relies on.
    std::string list = "ObjectKind=DocumentList";
    for (size_t i = 0; i < paths.size(); ++i)
      list += "|Document" + std::to_string(i + 1) + "=" + EscapeParameterValue(paths[i]);
    return list;
  }
  // The list of the panel's form in the shared windowing layer; nil without one.
  static gui::TCustomListBox* PanelList(IServerView* view) {
    // Casts across from the interface to the concrete form class, so a view of another class
    // yields null. Only direct children of the form are searched, and the first list box wins.
    auto* external = dynamic_cast<TExternalForm*>(view);
    if (!external || !external->Form()) return nullptr;
    gui::TCustomForm* form = external->Form();
    for (int i = 0; i < form->ControlCount(); ++i)
      if (auto* list = dynamic_cast<gui::TCustomListBox*>(form->Controls(i))) return list;
    return nullptr;
  }
  // A missing list gives one marker row instead of no rows, so that a check for an empty panel
  // cannot pass just because the list was not found.
  static std::vector<std::string> PanelRows(IServerView* view) {
    gui::TCustomListBox* list = PanelList(view);
    if (!list) return {"(no list)"};
    std::vector<std::string> rows;
    for (int r = 0; r < list->Count(); ++r) rows.push_back(list->Items().Strings(r));
    return rows;
  }
  // May return an empty pointer after recording a failure, so tests assert on it before use.
  ComPtr<IServerView> RegisteredPanel() {
    ComPtr<IServerView> view;
    EXPECT_EQ(FClient->GetServerViewByName("Text Files", view.Put()), S_OK);
    return view;
  }
};

TEST_F(DemoPanel, TheInstallationDeclaresThePanelAndItsDefaultLayoutDocksItLeft) {
  TServerRecord* demo = InstalledServers().GetState_Editor_ByName("DemoText");
  ASSERT_NE(demo, nullptr);
  TServerPanelInfo* panel = demo->GetState_PanelInfoByName("Text Files");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->FButtonVisible);
  EXPECT_TRUE(panel->FDockVertical);
  EXPECT_TRUE(panel->FDockHorizontal);
  EXPECT_FALSE(panel->FMultipleCreation);
  EXPECT_TRUE(panel->SupportsDocumentKind("TEXT")) << "no document kinds listed: the panel is for every kind";
  // The lookup by panel name succeeds although the case differs from "Text Files".
  EXPECT_EQ(InstalledServers().GetState_Editor_ForPanelInfo("text files"), demo);

  // The default layout is a server default (no form part): merged into a layout, it gives every
  // tools layout the frame at the left with the panel visible in it.
  TWorkspaceLayout layout;
  // Two tools layouts are prepared so that the loop below can show that the merge reaches both,
  // not just the first, while the count stays at 2.
  layout.AddNewLayout(std::make_unique<TToolsLayout>());
  layout.AddNewLayout(std::make_unique<TToolsLayout>());
  MergeLayoutFile(SystemFolder() + "DemoText.TLT", layout);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Dialogs.Shown.empty()) << Dialogs.Shown.front();
  ASSERT_EQ(layout.ToolsLayoutCount(), 2) << "no tools layout of its own";
  for (int t = 0; t < 2; ++t) {
    const TToolsLayout& tools = *layout.GetToolsLayout(t);
    ASSERT_EQ(tools.NumPanelFrames(), 1) << t;
    const TPanelFrameLayout& frame = *tools.GetPanelFrame(0);
    EXPECT_EQ(frame.State, ePSDocked);
    EXPECT_EQ(frame.DockSite, eDSLeft);
    const TPanelLayout* textFiles = frame.GetPanelLayoutByName("Text Files");
    ASSERT_NE(textFiles, nullptr) << t;
    EXPECT_TRUE(textFiles->Visible);
    EXPECT_EQ(frame.TopSection->GetActivePageByKind("TEXT"), "Text Files");
  }
}

TEST_F(DemoPanel, TheServerHandsItsPanelToTheHostAndItListsTheOpenDocuments) {
  ComPtr<IServerView> view = RegisteredPanel();
  ASSERT_TRUE(view) << "registered when the server started";
  int32_t isPanel = 0;
  view->GetIsPanel(isPanel);
  EXPECT_NE(isPanel, 0);
  std::string caption;
  view->GetCaption(caption);
  EXPECT_EQ(caption, "Text Files");

  IServerModule* module = FClient->RunningServerByName("DemoText");
  ASSERT_NE(module, nullptr);
  ComPtr<IServerView> again, other;
  // A name in other case yields the very same view, compared by pointer. An unknown name is no
  // error: the call returns S_OK and leaves the pointer empty.
  ASSERT_EQ(module->CreateServerView("TEXT FILES", again.Put()), S_OK);
  EXPECT_EQ(again.Get(), view.Get()) << "one panel per server";
  ASSERT_EQ(module->CreateServerView("Other", other.Put()), S_OK);
  EXPECT_FALSE(other);
  int32_t views = 0;
  module->GetViewCount(views);
  EXPECT_EQ(views, 1);

  // The empty panel is checked first, so the rows seen later must come from the documents opened
  // here.
  EXPECT_TRUE(PanelRows(view.Get()).empty());
  const std::string first = WriteText("first.txt"), second = WriteText("a=b|c.txt");
  Open(first);
  Open(second);
  // The rows hold the bare file names in opening order, and "=" and "|" appear as themselves,
  // since the escaping belongs to the command parameters only.
  EXPECT_EQ(PanelRows(view.Get()), (std::vector<std::string>{"first.txt", "a=b|c.txt"}));
  std::string answer;
  ASSERT_EQ(Send("%Workfield%:CloseObject", DocumentList({first}), answer), S_OK);
  // The rows are read straight after the command without pumping messages, so the list has to be
  // up to date when the command returns.
  EXPECT_EQ(PanelRows(view.Get()), std::vector<std::string>{"a=b|c.txt"});
  ASSERT_EQ(Send("%Workfield%:CloseObject", "ObjectKind=All", answer), S_OK);
  EXPECT_TRUE(PanelRows(view.Get()).empty());
}

TEST_F(DemoPanel, ListCommandsCloseOrHideExactlyTheNamedDocuments) {
  // Names with the characters the escaping exists for.
  const std::string a = WriteText("a|1.txt"), b = WriteText("b=2.txt"), c = WriteText("c.txt");
  // No file is created for this name; it exists only to be listed without being open.
  const std::string missing = SystemFolder() + "../never-opened.txt";
  // Both vectors are indexed in the order a, b, c. For "close two", a and c are named, so open is
  // {false, true, false}; the shown value of a closed document is not looked at. In "a name not
  // open", a is open and listed first yet stays open, so one unknown name must stop the command
  // before it changes anything. An empty list succeeds and touches nothing, unlike
  // "ObjectKind=All".
  struct TCase {
    const char* what;
    std::string command, parameters;
    bool succeeds;
    std::string answer;
    std::vector<bool> open, shown;  // of a, b, c afterwards
  } cases[] = {
      {"close two", "CloseObject", "FromDocBar=True|" + DocumentList({a, c}), true, "Result=True", {false, true, false},
       {false, true, false}},
      {"hide two", "HideObject", DocumentList({b, a}), true, "Result=True", {true, true, true}, {false, false, true}},
      {"close one listed twice", "CloseObject", DocumentList({b, b}), true, "Result=True", {true, false, true},
       {true, false, true}},
      {"hide all", "HideObject", "ObjectKind=All", true, "Result=True", {true, true, true}, {false, false, false}},
      {"an empty list", "CloseObject", "ObjectKind=DocumentList", true, "Result=True", {true, true, true}, {true, true, true}},
      {"a name not open", "CloseObject", DocumentList({a, missing}), false, "", {true, true, true}, {true, true, true}},
      {"hiding a name not open", "HideObject", DocumentList({missing, b}), false, "", {true, true, true}, {true, true, true}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.what);
    // Reopens the three documents in each round, so a case does not depend on what the previous
    // one closed or hid.
    std::vector<ComPtr<IServerDocument>> documents{Open(a), Open(b), Open(c)};
    // Shown, as a window holding them marks them (there is no window here).
    for (const auto& document : documents) ASSERT_TRUE(document && Succeeded(document->SetIsShown(true)));
    std::string answer;
    const HRESULT status = Send("%Workfield%:" + test.command, test.parameters, answer);
    EXPECT_EQ(Succeeded(status), test.succeeds);
    // For a failing command the answer text is left unchecked; only the status and the documents'
    // state count.
    if (test.succeeds) {
      EXPECT_EQ(answer, test.answer);
    }
    const std::vector<std::string> paths{a, b, c};
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(IsOpen(paths[i]), test.open[i]) << paths[i];
      // Visibility is asked only of documents still open, through the references taken before the
      // command.
      if (IsOpen(paths[i])) {
        EXPECT_EQ(IsShown(documents[i].Get()), test.shown[i]) << paths[i];
      }
    }
    // Drops the references, then closes everything and insists on a count of zero, so the next
    // case starts from nothing.
    documents.clear();
    ASSERT_EQ(Send("%Workfield%:CloseObject", "ObjectKind=All", answer), S_OK);
    ASSERT_EQ(DocumentCount(), 0);
  }
}

// The unmodified document is listed first and still stays open, so the whole list must be checked
// before the first document closes. Repeating the same command after the flag is cleared shows
// that the flag alone held it back.
TEST_F(DemoPanel, AListedDocumentWithUnsavedChangesKeepsTheWholeListOpen) {
  const std::string a = WriteText("kept.txt"), b = WriteText("changed.txt");
  ComPtr<IServerDocument> first = Open(a), changed = Open(b);
  ASSERT_TRUE(first && changed);
  changed->SetModified(true);
  std::string answer;
  ASSERT_EQ(Send("%Workfield%:CloseObject", DocumentList({a, b}), answer), S_OK);
  EXPECT_EQ(answer, "Result=False");
  EXPECT_TRUE(IsOpen(a));
  EXPECT_TRUE(IsOpen(b));
  changed->SetModified(false);
  ASSERT_EQ(Send("%Workfield%:CloseObject", DocumentList({a, b}), answer), S_OK);
  EXPECT_EQ(answer, "Result=True");
  EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(DemoPanel, AListedNameClosesTheDocumentOfExactlyThatName) {
  IServerModule* module = FClient->RunningServerByName("DemoText");
  ASSERT_NE(module, nullptr);
  // The two names differ only in case and no files are written for them. The documents are created
  // directly through the module, so the result does not depend on whether the file system
  // distinguishes case.
  const std::string upper = SystemFolder() + "../Case.txt", lower = SystemFolder() + "../case.txt";
  ComPtr<IServerDocument> first, second;
  ASSERT_EQ(module->CreateDocument("TEXT", upper, first.Put()), S_OK);
  ASSERT_EQ(module->CreateDocument("TEXT", lower, second.Put()), S_OK);
  std::string answer;
  ASSERT_EQ(Send("%Workfield%:CloseObject", DocumentList({lower}), answer), S_OK);
  EXPECT_EQ(answer, "Result=True");
  ASSERT_EQ(DocumentCount(), 1);
  ComPtr<IServerDocument> left;
  // With one document left, index 0 is the survivor, and comparing pointers shows which of the two
  // it is.
  module->GetDocuments(0, left.Put());
  EXPECT_EQ(left.Get(), first.Get()) << "the name differing by case stays open";
}

TEST_F(DemoPanel, HostedInAFrameThePanelPaintsOneRowPerDocument) {
  Open(WriteText("first.txt"));
  Open(WriteText("second.txt"));
  ComPtr<IServerView> view = RegisteredPanel();
  ASSERT_TRUE(view);
  // The host is deleted by hand at the end; the frame is created on it and not deleted separately.
  auto* host = new gui::TForm(nullptr);
  host->SetBounds(0, 0, 240, 300);
  auto* frame = new TExternalFormComponent(host);
  frame->SetParent(host);
  frame->SetAlign(gui::TAlign::alClient);
  host->Show();
  frame->SetExternalForm(view.Get());
  // Handles the waiting messages first, so that layout and painting are done before the list is
  // measured and its image taken.
  gui::test::PumpPending();
  gui::TCustomListBox* list = PanelList(view.Get());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->Visible());
  EXPECT_GT(list->Width(), 200) << "the list fills the frame";

  // The image covers the whole window with any border, while ItemRect works in client coordinates.
  // The difference between origin and window corrects this: if the client area began 2 pixels in,
  // client x 5 would be image x 7.
  auto image = gui::test::GetWindowImage(list->Handle());
  gui::TRect window;
  gui::GetWindowRect(list->Handle(), window);
  const gui::TPoint origin = list->ClientToScreen({0, 0});
  // Whether a row's rectangle holds text: pixels much darker than the list's white.
  const auto holdsText = [&](const gui::TRect& row) {
    // Scans at most the first 120 columns of the row and stops at the first dark pixel. Dark means
    // that the three colour channels add up to less than 3 * 0x60 = 288, an average below 96,
    // whereas white adds up to 765.
    for (int y = row.Top; y < row.Bottom; ++y)
      for (int x = row.Left; x < std::min(row.Right, 120); ++x) {
        const gui::TColor c = gui::test::PixelAt(*image, x + origin.X - window.Left, y + origin.Y - window.Top);
        if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 0x60) return true;
      }
    return false;
  };
  const gui::TRect first = list->ItemRect(0), second = list->ItemRect(1);
  ASSERT_GT(first.Bottom - first.Top, 0);
  EXPECT_TRUE(holdsText(first));
  EXPECT_TRUE(holdsText(second));
  const int height = second.Bottom - second.Top;
  // Tests the area one row height below the second row, where a third row would be painted.
  EXPECT_FALSE(holdsText({second.Left, second.Bottom, second.Right, second.Bottom + height})) << "no third row";
  // Takes the view out of the frame before the host is deleted, so the panel registered with the
  // client is not hosted there when the window goes away.
  frame->SetExternalForm(nullptr);
  delete host;
}

}  // namespace
