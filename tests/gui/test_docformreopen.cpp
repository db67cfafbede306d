// Reopening the documents a document window's layout recorded: the order within a tab group,
// what is opened, what leaves the layout, the notifications, the active document and the groups
// that are left.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/ServerRecords.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/layout/OpenDocsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "preferences/SystemPreferences.h"
#include "tests/gui/DocFormTestSupport.h"

namespace docformreopen_test {

// A test records paths in the layout's document tree, lets the manager build a window from that
// layout, then compares the window, the layout and the calls logged by the client double. Install
// and Recorded must run before OpenWindow, because reopening happens while the window is created.
// Documents owns the test documents and FForms the windows to delete, so a test that deletes a
// window itself also clears FForms. Preferences and installed servers are shared by the whole
// process, so the constructor saves the preferences it changes and the destructor puts them back
// and resets the servers.
class DocReopen : public DocForm {
 protected:
  DocReopen() {
    TSystemPreferences& preferences = GetSystemPreferences();
    FSavedRemember = preferences.RememberFormForDocKind;
    FSavedRestore = preferences.RestoreOpenDocuments;
    // The refused kinds are copied out one by one before the list is cleared below; the destructor
    // adds them back from this copy.
    for (int i = 0; i < preferences.NoRestoreKindCount(); ++i) FSavedNoRestore.push_back(preferences.GetNoRestoreKind(i));
    preferences.RememberFormForDocKind = false;
    preferences.RestoreOpenDocuments = true;
    preferences.ClearNoRestoreKinds();
  }
  ~DocReopen() override {
    // The manager lets go of the documents while they still exist: the vector that owns them is
    // destroyed after this body has run.
    for (const auto& document : Documents) Manager->RemoveDocument(document.get());
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    TSystemPreferences& preferences = GetSystemPreferences();
    preferences.RememberFormForDocKind = FSavedRemember;
    preferences.RestoreOpenDocuments = FSavedRestore;
    preferences.ClearNoRestoreKinds();
    for (const std::string& kind : FSavedNoRestore) preferences.AddNoRestoreKind(kind);
    ResetInstalledServers();
  }

  // The returned pointer is borrowed. The record owns the kind and the installed servers own the
  // record, so it is valid until ResetInstalledServers.
  static TServerWindowKind* Install(const std::string& name, const std::string& kindClass = {}) {
    auto record = std::make_unique<TServerRecord>();
    record->Name = "Server" + name;
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = name;
    if (!kindClass.empty()) kind->AddWindowKindClass(kindClass);
    TServerWindowKind* added = record->AddWindowKind(std::move(kind));
    InstalledServers().AddServer(std::move(record));
    return added;
  }
  // A recorded document: its file (made when `exists`), its kind, and the document the server
  // opens for it (with an editor view unless told otherwise).
  std::string Recorded(TFractalOpenDocsLayout& leaf, const std::string& name, const std::string& kind,
                       bool exists = true, bool withEditorView = true) {
    const std::string path = Path(name);
    if (exists) WriteFile(name, "text");
    // Documents grows by one per call, so with a single leaf an index into it is also the position
    // recorded in the layout.
    Documents.push_back(std::make_unique<TGuiTestDocument>(kind, path));
    Documents.back()->AddTestView(withEditorView ? "TextView" : "Panel", !withEditorView, name);
    Client.PathKinds[path] = kind;
    // OpenAnswers is kept apart from the other two maps so that a test can erase the entry and
    // have the server open nothing for a path whose kind is still known.
    Client.OpenAnswers[path] = Documents.back().get();
    Client.OpenDocuments[path] = Documents.back().get();
    leaf.AddDocument(path, "", "");
    return path;
  }
  TDocumentForm& OpenWindow() {
    IDocumentWindow* window = nullptr;
    // With -1 the window reopens the recorded documents. The preference test passes 0 instead and
    // expects none.
    EXPECT_EQ(Manager->CreateDocumentFormForLayout(Layout, -1, window), S_OK);
    auto* form = static_cast<TDocumentForm*>(window);
    FForms.push_back(form);
    return *form;
  }
  TFractalOpenDocsLayout& Top() { return *Layout->FormLayout.TopDocumentNode; }

  std::vector<std::unique_ptr<TGuiTestDocument>> Documents;
  bool FSavedRemember = false, FSavedRestore = true;
  std::vector<std::string> FSavedNoRestore;
};

TEST_F(DocReopen, ProjectsFirstThenTheOthersEachFromTheLastRecorded) {
  Install("TEXT");
  Install("PCBPROJECT");
  Install("FPGAPROJECT");
  const std::string a = Recorded(Top(), "a.txt", "TEXT");
  const std::string p = Recorded(Top(), "p.prj", "PCBPROJECT");
  const std::string b = Recorded(Top(), "b.txt", "TEXT");
  // The kind is recorded in lower case but installed as FPGAPROJECT, so this document counts as a
  // project only if kinds are compared without regard to case.
  const std::string q = Recorded(Top(), "q.prj", "fpgaproject");
  Layout->FormLayout.ActiveDocument = b;
  TDocumentForm& form = OpenWindow();

  // Recorded as a, p, b, q. Read from the end, the projects are q then p, and the others b then a.
  EXPECT_EQ(Client.Opened, (std::vector<std::string>{"Open fpgaproject " + q, "Open PCBPROJECT " + p, "Open TEXT " + b,
                                                     "Open TEXT " + a}));
  ASSERT_EQ(form.DocumentCount(), 4);
  EXPECT_EQ(form.GetDocument(0), Documents[3].get());
  // Each is announced as being shown, then as current.
  std::vector<std::pair<int32_t, IServerDocument*>> expected;
  for (size_t i : {3u, 1u, 2u, 0u}) {
    expected.emplace_back(1, Documents[i].get());
    expected.emplace_back(3, Documents[i].get());
    EXPECT_TRUE(Documents[i]->Shown);
  }
  EXPECT_EQ(Client.DocumentNotifications, expected);
  // The group shows them in the recorded order; the layout's active document is current.
  TFractalTabNode* group = form.BinderView->TopNode();
  ASSERT_TRUE(group->IsLeaf());
  ASSERT_EQ(group->DocumentViewCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(group->GetDocumentView(i)->Document(), Documents[static_cast<size_t>(i)].get());
  // Index 2 is b. The last document opened was a, so the layout's recorded active document has to
  // win over the opening order.
  EXPECT_EQ(form.CurrentDocument(), Documents[2].get());
  EXPECT_FALSE(form.WorkspacePanel->Visible());
}

TEST_F(DocReopen, WhatIsNotReopenedStaysOrLeavesTheLayout) {
  struct TCase {
    const char* Name;
    std::string Kind;
    bool Installed;
    std::string KindClass;
    bool Refused;  // the kind is among those not reopened
    bool Exists;
    bool EditorView;
    bool ServerOpens;
    bool Opened;    // asked of the application object
    bool Shown;     // in the window
    bool Stays;     // still recorded
    bool Closed;    // the application object was asked to close it
  };
  // A missing file drops out of the layout unless its kind has the class ControlPanel or WebApp,
  // which are opened without one. An uninstalled or refused kind is not even asked for, yet stays
  // recorded for a later start.
  const TCase cases[] = {
      {"a text", "TEXT", true, "", false, true, true, true, true, true, true, false},
      {"an uninstalled kind", "ODD", false, "", false, true, true, true, false, false, true, false},
      {"a refused kind", "TEXT", true, "", true, true, true, true, false, false, true, false},
      {"a missing file", "TEXT", true, "", false, false, true, true, false, false, false, false},
      {"a missing control panel", "PANEL", true, "ControlPanel", false, false, true, true, true, true, true, false},
      {"a missing web application", "WEB", true, "WebApp", false, false, true, true, true, true, true, false},
      {"no editor view", "TEXT", true, "", false, true, false, true, true, false, false, true},
      {"nothing opened", "TEXT", true, "", false, true, true, false, true, false, false, false},
  };
  int number = 0;
  for (const TCase& c : cases) {
    if (c.Installed) Install(c.Kind, c.KindClass);
    // Lower case on purpose: the refusal must also hit the kind recorded as TEXT.
    if (c.Refused) GetSystemPreferences().AddNoRestoreKind("text");
    // The rows share one layout, so what the previous row left recorded has to go before this one
    // is added.
    Top().Clear();
    // The running number gives each row its own path, f1.doc, f2.doc and so on, so entries left in
    // the client's maps by earlier rows do not answer for it.
    const std::string path = Recorded(Top(), "f" + std::to_string(++number) + ".doc", c.Kind, c.Exists, c.EditorView);
    if (!c.ServerOpens) Client.OpenAnswers.erase(path);
    Client.Opened.clear();
    Client.ClosedDocuments.clear();
    TDocumentForm& form = OpenWindow();
    EXPECT_EQ(Client.Opened.size(), c.Opened ? 1u : 0u) << c.Name;
    EXPECT_EQ(form.ContainsDocument(Documents.back().get()), c.Shown) << c.Name;
    EXPECT_EQ(Top().OpenDocumentCount(), c.Stays ? 1 : 0) << c.Name;
    // A close is expected just for the document that was opened but has no editor view. Where the
    // server opened nothing, there is nothing to close.
    EXPECT_EQ(Client.ClosedDocuments.size(), c.Closed ? 1u : 0u) << c.Name;
    EXPECT_EQ(form.WorkspacePanel->Visible(), !c.Shown) << c.Name;
    Manager->RemoveDocument(Documents.back().get());
    delete &form;
    // The window was deleted here, so the fixture's destructor must not find it in the list and
    // delete it again.
    FForms.clear();
    // Without this the refusal of TEXT would carry over into the rows after it.
    GetSystemPreferences().ClearNoRestoreKinds();
    ResetInstalledServers();
  }
}

TEST_F(DocReopen, GroupsLeftWithoutDocumentsGo) {
  Install("TEXT");
  Top().Split(200, eSTVertical);
  const std::string kept = Recorded(*Top().SubNode1, "kept.txt", "TEXT");
  // The file is not created, so this leaf loses its one document and the split has no reason to
  // remain.
  Recorded(*Top().SubNode2, "gone.txt", "TEXT", false);
  TDocumentForm& form = OpenWindow();
  // The top node is a leaf again and holds the kept path itself, so the layout's tree has
  // collapsed together with the window's groups.
  ASSERT_TRUE(Top().IsLeaf());
  ASSERT_EQ(Top().OpenDocumentCount(), 1);
  EXPECT_EQ(Top().GetOpenDocument(0), kept);
  EXPECT_EQ(form.BinderView->LeafCount(), 1);
  EXPECT_EQ(form.CurrentDocument(), Documents[0].get());
}

TEST_F(DocReopen, NothingIsReopenedWhenThePreferenceIsOffOrTheWindowMayNotOpenDocuments) {
  Install("TEXT");
  Recorded(Top(), "a.txt", "TEXT");
  GetSystemPreferences().RestoreOpenDocuments = false;
  TDocumentForm& off = OpenWindow();
  EXPECT_EQ(off.DocumentCount(), 0);
  GetSystemPreferences().RestoreOpenDocuments = true;
  IDocumentWindow* window = nullptr;
  ASSERT_EQ(Manager->CreateDocumentFormForLayout(Layout, 0, window), S_OK);
  // This window did not come through OpenWindow, so it is handed to the destructor's list by hand.
  FForms.push_back(static_cast<TDocumentForm*>(window));
  EXPECT_EQ(window->DocumentCount(), 0);
  EXPECT_TRUE(Client.Opened.empty());
}

TEST_F(DocReopen, WhatAWindowRemembersIsReopenedTheSameWay) {
  Install("TEXT");
  const std::string a = Recorded(Top(), "a.txt", "TEXT");
  const std::string b = Recorded(Top(), "b.txt", "TEXT");
  TDocumentForm& first = OpenWindow();
  first.ActivateDocument(Documents[0].get());
  // The state is set on the view before remembering, so that it travels through the layout to the
  // second window.
  Documents[0]->Views[0]->State = "line=3";
  first.RememberOpenDocuments();
  EXPECT_EQ(Layout->FormLayout.ActiveDocument, a);
  ASSERT_EQ(Top().OpenDocumentCount(), 2);
  EXPECT_EQ(Top().GetOpenDocument(1), b);
  TFractalOpenDocsLayout saved;
  // The copy keeps what was remembered, whatever removing the documents and deleting the window do
  // to the layout afterwards.
  Top().CopyTo(saved);
  for (const auto& document : Documents) Manager->RemoveDocument(document.get());
  delete &first;
  FForms.clear();

  // The next start.
  saved.CopyTo(Top());
  // With the view's state emptied, the final check can find line=3 only if it came back from the
  // layout.
  Documents[0]->Views[0]->State.clear();
  Client.Opened.clear();
  TDocumentForm& again = OpenWindow();
  again.RestoreDocumentsState();
  EXPECT_EQ(Client.Opened.size(), 2u);
  EXPECT_EQ(again.DocumentCount(), 2);
  EXPECT_EQ(again.CurrentDocument(), Documents[0].get());
  EXPECT_EQ(Documents[0]->Views[0]->State, "line=3");
}

}  // namespace docformreopen_test
