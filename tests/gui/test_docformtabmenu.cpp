// The document-tab menu of a document window: the command texts and buffers its entries send, the
// entries' states for the button or bar it opens on, opening a group's documents in a new window,
// dropped files as one batch, the active group after its neighbour merged away, and document-bar
// buttons of another window dragged onto the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "catalog/ServerRecords.h"
#include "common/RT_WorkspaceBatch.h"
#include "common/RT_WorkspaceProjects.h"
#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "preferences/SystemPreferences.h"
#include "tests/gui/DocFormTestSupport.h"
#include "tests/support/NullServerModule.h"
#include "xp/XPExtPanels.h"

namespace docformtabmenu_test {

using namespace gui;

// The tests aim the tab menu at a component through PopupComponent, click an entry or run the
// popup handler, and compare the command texts in Client.Sent or the entries' captions and flags.
// The doubles here answer as the design workspace, naming one project file and logging batch
// calls. DocTabMenu connects them to the client, makes windows with documents, and finds or
// narrows the bar buttons the menu opens on. Documents are numbered in the order they are made,
// across windows, and the tests refer to them by that index. The last tests drive drops, drags and
// real mouse messages.
class TTabMenuProject : public IZebProject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebProject::IID});
  }
  // The count is constant because the project is a plain member of the workspace double; a Release
  // must not free it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
};

// The design workspace: one project file, and a log of the batches of opened files.
class TTabMenuWorkspace : public IZebWorkSpace, public IZebWorkSpaceProjects, public IZebWorkSpaceOpenBatch {
 public:
  // Each interface is a separate base at its own address, so the pointer has to be cast to the
  // base asked for before it is stored as void. IInterface is answered through IZebWorkSpace,
  // which gives the object one identity.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid == IInterface::IID || iid == IZebWorkSpace::IID) *obj = static_cast<IZebWorkSpace*>(this);
    else if (iid == IZebWorkSpaceProjects::IID) *obj = static_cast<IZebWorkSpaceProjects*>(this);
    else if (iid == IZebWorkSpaceOpenBatch::IID) *obj = static_cast<IZebWorkSpaceOpenBatch*>(this);
    else return *obj = nullptr, E_NOINTERFACE;
    return S_OK;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // A path without a project is not an error: the call succeeds and hands back null.
  HRESULT GetProjectForPath(const std::string& path, IZebProject** project) override {
    *project = path == ProjectFile ? &Project : nullptr;
    return S_OK;
  }
  // Batch calls go into the same log the drop test's file opener writes to, so one list shows how
  // they interleave with the files.
  HRESULT BeginOpenDocumentsBatch() override { return Log.push_back("begin"), S_OK; }
  HRESULT EndOpenDocumentsBatch() override { return Log.push_back("end"), S_OK; }
  TTabMenuProject Project;
  std::string ProjectFile;
  std::vector<std::string> Log;
};

class DocTabMenu : public DocForm {
 protected:
  DocTabMenu() {
    TSystemPreferences& preferences = GetSystemPreferences();
    FSavedGrouping = preferences.GroupingInDocumentsBar;
    FSavedRemember = preferences.RememberFormForDocKind;
    preferences.RememberFormForDocKind = false;
    preferences.GroupingInDocumentsBar = dbgByDocKind;
    // The client borrows a pointer to a member of this fixture, which is why the destructor clears
    // it before that member is destroyed.
    Client.Workspace = &Workspace;
  }
  ~DocTabMenu() override {
    // Documents leave the manager first, then the windows are deleted; the document objects
    // themselves live until the vector goes after this body.
    for (const auto& document : Documents) Manager->RemoveDocument(document.get());
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    Client.Workspace = nullptr;
    GetSystemPreferences().GroupingInDocumentsBar = FSavedGrouping;
    GetSystemPreferences().RememberFormForDocKind = FSavedRemember;
    ResetInstalledServers();
  }

  // No file is written; the path is just a name the client's maps know. The returned reference
  // stays good when more documents are added, because the vector holds pointers.
  TGuiTestDocument& Document(const std::string& fileName, const std::string& kind = "TEXT") {
    Documents.push_back(std::make_unique<TGuiTestDocument>(kind, fileName));
    TGuiTestDocument& document = *Documents.back();
    // The tab shows the name without its folder.
    document.AddTestView("TextView", false, fileName.substr(fileName.rfind('/') + 1));
    Client.PathKinds[fileName] = kind;
    Client.OpenDocuments[fileName] = &document;
    return document;
  }
  // A shown, current window showing the files in one group (the last one current).
  TDocumentForm& FormWith(const std::vector<std::string>& files) {
    TDocumentForm& form = NewShownForm();
    // ShowDocument is given no window, so the new one is made current first to receive the files.
    EXPECT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
    for (const std::string& file : files) EXPECT_EQ(Manager->ShowDocument(&Document(file)), S_OK);
    return form;
  }
  TViewComponent* ViewOf(IServerDocument* document) {
    TViewComponent* view = nullptr;
    Manager->GetEditorView(document, 0, view);
    return view;
  }
  // The button of the document in the window's active group.
  TXPDocBarButton* ButtonOf(TDocumentForm& form, IServerDocument* document) {
    // A button can stand for several documents when the bar groups them, so the views behind it
    // are searched rather than one item. A document in another group gives null.
    TXPDocBarControl* bar = form.BinderView->ActiveNode()->DocBarControl;
    for (int i = 0; i < bar->GetButtonCount(); ++i)
      for (TViewComponent* view : TBinderView::ViewsOf(bar->GetButton(i)))
        if (view->Document() == document) return bar->GetButton(i);
    return nullptr;
  }
  // The bar (the active group's by default) narrowed until its buttons group by category.
  TXPDocBarControl* GroupedBar(TDocumentForm& form, TXPDocBarControl* bar = nullptr) {
    if (!bar) bar = form.BinderView->ActiveNode()->DocBarControl;
    if (GetSystemPreferences().GroupingInDocumentsBar == dbgByProject)
      // The documents as one project's (the workspace double names no project of a document).
      bar->UpdateItemsCategories([](const std::string&, std::string& key, std::string& caption, std::string&, int&) {
        key = caption = "Project";
      });
    // Alignment is turned off before the width is set, since an aligned control takes its width
    // from its parent and the 60 would not hold.
    bar->SetAlign(TAlign::alNone);
    bar->SetWidth(60);
    // The buttons are rebuilt from the items for the new width; pointers to buttons taken earlier
    // should not be used after this.
    bar->RecreateButtons();
    return bar;
  }
  static void PopupOn(TDocumentForm& form, TComponent* component) {
    // The handler reads the component the menu opens on, so it is set before the call. The handler
    // is run directly and no menu appears on screen.
    form.BinderViewPopup->PopupComponent = component;
    form.PopupMenu1Popup(form.BinderViewPopup);
  }
  static TServerWindowKind* Install(const std::string& name, const std::string& description = {}) {
    auto record = std::make_unique<TServerRecord>();
    record->Name = "Server" + name;
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = name;
    // The kind entries' captions come from this description: Text Document becomes Close Text
    // Documents.
    kind->WindowKindDescription = description;
    TServerWindowKind* added = record->AddWindowKind(std::move(kind));
    InstalledServers().AddServer(std::move(record));
    return added;
  }

  std::vector<std::unique_ptr<TGuiTestDocument>> Documents;
  TTabMenuWorkspace Workspace;
  TDocumentsBarGrouping FSavedGrouping = dbgByDocKind;
  bool FSavedRemember = false;
};

TEST_F(DocTabMenu, EntriesSendTheirCommandsWithEscapedNamesAndRoomForTheAnswer) {
  // Without grouping each document keeps a button of its own, so an entry can be aimed at exactly
  // one.
  GetSystemPreferences().GroupingInDocumentsBar = dbgNone;
  // The path is 3 + 600 + 4 = 607 characters long, more than the 512 the short commands are given
  // room for.
  const std::string longPath = "/w/" + std::string(600, 'x') + ".txt";
  TDocumentForm& form = FormWith({"/w/a|b=c.txt", "/w/plain.txt", "/w/design.PrjPcb", longPath, "/w/cur.txt"});
  Workspace.ProjectFile = "/w/design.PrjPcb";
  // The button is looked up when a case runs, not when the table is built, so no case depends on a
  // pointer from before an earlier click.
  const auto button = [&](int document) { return ButtonOf(form, Documents[static_cast<size_t>(document)].get()); };
  const std::string list = "FromDocBar=True|ObjectKind=DocumentList|";
  struct TCase {
    const char* Name;
    std::function<TComponent*()> On;
    TMenuItem* TDocumentForm::*Entry;
    std::string Sent;
    int32_t Capacity;
  };
  // In a name the bar character is sent as [] and the equals sign as {}, because both separate
  // fields in the command text. So a|b=c.txt arrives as a[]b{}c.txt. The capacity is 512 where the
  // text fits and 1024 for the ones carrying the 607-character path.
  const TCase cases[] = {
      {"close one", [&] { return button(0); }, &TDocumentForm::MenuItemCloseOne,
       "%Workfield%:CloseObject|" + list + "Document1=/w/a[]b{}c.txt", 512},
      {"close the button's documents", [&] { return button(0); }, &TDocumentForm::MenuItemClose,
       "%Workfield%:CloseObject|" + list + "Document1=/w/a[]b{}c.txt", 512},
      {"hide the button's documents", [&] { return button(0); }, &TDocumentForm::MenuItemHide,
       "%Workfield%:HideObject|" + list + "Document1=/w/a[]b{}c.txt", 512},
      // Neither the current document nor the workspace's project.
      {"close all other", [&] { return button(4); }, &TDocumentForm::MenuItemCloseAllOther,
       "%Workfield%:CloseObject|" + list + "Document1=/w/a[]b{}c.txt|Document2=/w/plain.txt|Document3=" + longPath,
       1024},
      {"hide all", [&] { return button(1); }, &TDocumentForm::MenuItemHideAll,
       "%Workfield%:HideObject|FromDocBar=True|ObjectKind=All", 512},
      {"save", [&] { return button(0); }, &TDocumentForm::MenuItemSaveDoc,
       "%Workfield%:SaveObject|SaveMode=Standard|ObjectKind=DocumentList|Document1=/w/a[]b{}c.txt", 512},
      // A long path arrives whole.
      {"save a long path", [&] { return button(3); }, &TDocumentForm::MenuItemSaveDoc,
       "%Workfield%:SaveObject|SaveMode=Standard|ObjectKind=DocumentList|Document1=" + longPath, 1024},
      {"close a long path", [&] { return button(3); }, &TDocumentForm::MenuItemCloseOne,
       "%Workfield%:CloseObject|" + list + "Document1=" + longPath, 1024},
  };
  for (const TCase& c : cases) {
    Client.Sent.clear();
    Client.Capacities.clear();
    form.BinderViewPopup->PopupComponent = c.On();
    // ButtonOf gives null for a document without a button; stopping here keeps the entry from
    // being clicked with no target.
    ASSERT_TRUE(form.BinderViewPopup->PopupComponent) << c.Name;
    (form.*c.Entry)->Click();
    EXPECT_EQ(Client.Sent, std::vector<std::string>{c.Sent}) << c.Name;
    EXPECT_EQ(Client.Capacities, std::vector<int32_t>{c.Capacity}) << c.Name;
    // The bulk-close flag must be down once the click has returned, also for the commands that
    // name several documents.
    EXPECT_FALSE(form.BulkDocumentClose()) << c.Name;
  }
}

TEST_F(DocTabMenu, KindAndGroupCommandsNameTheRightDocuments) {
  Install("TEXT", "Text Document");
  TDocumentForm& form = FormWith({"/w/one.txt", "/w/two.txt", "/w/three.txt"});
  // Another server's document of the kind, and one of another kind.
  struct TModule : TNullServerModule {
    // The pointers are borrowed from the fixture and from the two local documents below.
    std::vector<IServerDocument*> Held;
    HRESULT GetDocumentCount(int32_t& count) override { return count = static_cast<int32_t>(Held.size()), S_OK; }
    HRESULT GetDocuments(int32_t index, IServerDocument** document) override {
      return *document = Held.at(static_cast<size_t>(index)), S_OK;
    }
  } texts, boards;
  // The kind is in lower case, yet the document is expected among those of TEXT.
  TGuiTestDocument elsewhere("text", "/v/elsewhere.txt");
  TGuiTestDocument board("PCB", "/v/board.PcbDoc");
  // The order is deliberately unsorted, and the first document is also held by the second server,
  // so the expected list shows both the sorting and the removal of the duplicate.
  texts.Held = {Documents[2].get(), Documents[0].get(), &elsewhere, Documents[1].get()};
  boards.Held = {&board, Documents[0].get()};
  Client.RunningModules = {&texts, &boards};

  TXPDocBarControl* bar = GroupedBar(form);
  // All three documents must have fallen into one button, or the group entries below would act on
  // less than the whole group.
  ASSERT_EQ(bar->GetButtonCount(), 1);
  TXPDocBarButton* group = bar->GetButton(0);
  ASSERT_EQ(group->GetItemCount(), 3);
  form.BinderViewPopup->PopupComponent = group;
  const std::string list = "FromDocBar=True|ObjectKind=DocumentList";
  struct TCase {
    TMenuItem* TDocumentForm::*Entry;
    std::string Sent;
  } cases[] = {
      // Sorted, each once, of every running server.
      {&TDocumentForm::MenuItemCloseDocKind, "%Workfield%:CloseObject|" + list +
                                                 "|Document1=/v/elsewhere.txt|Document2=/w/one.txt|Document3=/w/three.txt"
                                                 "|Document4=/w/two.txt"},
      {&TDocumentForm::MenuItemHideDocKind, "%Workfield%:HideObject|" + list +
                                                "|Document1=/v/elsewhere.txt|Document2=/w/one.txt|Document3=/w/three.txt"
                                                "|Document4=/w/two.txt"},
      // The group's items but its current one (the last document shown).
      {&TDocumentForm::MenuItemCloseOthersInGroup, "%Workfield%:CloseObject|" + list +
                                                       "|Document1=/w/one.txt|Document2=/w/two.txt"},
      {&TDocumentForm::MenuItemCloseAll, "%Workfield%:CloseObject|" + list +
                                             "|Document1=/w/one.txt|Document2=/w/two.txt|Document3=/w/three.txt"},
  };
  // The client double records the command but closes nothing, so the same group with its three
  // documents serves every case.
  for (const TCase& c : cases) {
    Client.Sent.clear();
    (form.*c.Entry)->Click();
    EXPECT_EQ(Client.Sent, std::vector<std::string>{c.Sent});
  }
  // A kind that is not installed sends nothing.
  ResetInstalledServers();
  // The installed kinds were just reset, so the documents' kind can no longer be looked up
  // although the documents are still open.
  Client.Sent.clear();
  form.MenuItemCloseDocKind->Click();
  EXPECT_TRUE(Client.Sent.empty());
  // The server doubles are locals of this test; the client must drop its pointers before they go
  // out of scope.
  Client.RunningModules.clear();
}

TEST_F(DocTabMenu, TheEntriesFollowTheButtonOrBarTheMenuOpensOn) {
  Install("TEXT", "Text Document");
  Install("PICKATASK", "Task");
  Install("PCBReleaseView", "Release");
  Install("FPGAFLOW", "Flow");
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;  // file, kind
    TDocumentsBarGrouping Grouping;
    bool Split;    // the group split first: the current document alone in the second, active group
    bool Grouped;  // the bar narrowed until its buttons group
    bool Pressed;  // on the active group's pressed button, else on the first group's first button
    bool OnBar;    // on the active group's bar itself
    bool KindEntries;
    std::string KindCaption;
    std::string CloseOne;  // "" when hidden
    std::string Close;
    bool MergeEnabled;
  };
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"/w/a.txt", "TEXT"}, {"/w/b.txt", "TEXT"}, {"/w/x.task", "PICKATASK"}};
  // Task, release and flow documents get no kind entries even though their kinds are installed,
  // and the flow is matched despite its lower case. A project group that is not pressed has none
  // either, while a pressed one offers them for its current document. That document's caption
  // shows a&b as a&&b, since a single ampersand in a menu caption marks the access key.
  const TCase cases[] = {
      {"a task", {{"/w/t.task", "PICKATASK"}}, dbgByDocKind, false, false, true, false, false, "", "", "Close t.task",
       false},
      {"a release view", {{"/w/r.rel", "PCBReleaseView"}}, dbgByDocKind, false, false, true, false, false, "", "",
       "Close r.rel", false},
      {"a flow", {{"/w/f.flow", "fpgaflow"}}, dbgByDocKind, false, false, true, false, false, "", "", "Close f.flow",
       false},
      {"a text", {{"/w/a.txt", "TEXT"}}, dbgByDocKind, false, false, true, false, true, "Close Text Documents", "",
       "Close a.txt", false},
      {"a project group, not pressed", texts, dbgByProject, true, true, false, false, false, "", "", "Close Group",
       true},
      {"a kind group, not pressed", texts, dbgByDocKind, true, true, false, false, true, "Close Text Documents", "",
       "Close Group", true},
      {"a project group, pressed", {{"/w/a.txt", "TEXT"}, {"/w/a&b", "TEXT"}}, dbgByProject, false, true, true, false,
       true, "Close Text Documents", "Close a&&b", "Close Group", false},
      {"the bar", {{"/w/a.txt", "TEXT"}, {"/w/b.txt", "TEXT"}}, dbgByDocKind, false, false, true, true, false, "", "",
       "Close Current", false},
      {"two groups", {{"/w/a.txt", "TEXT"}, {"/w/b.txt", "TEXT"}}, dbgByDocKind, true, false, true, false, true,
       "Close Text Documents", "", "Close b.txt", true},
  };
  for (const TCase& c : cases) {
    GetSystemPreferences().GroupingInDocumentsBar = c.Grouping;
    TDocumentForm& form = NewShownForm();
    ASSERT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
    for (const auto& [file, kind] : c.Files) ASSERT_EQ(Manager->ShowDocument(&Document(file, kind)), S_OK);
    // The split takes the current document, the last one shown, into a second group that becomes
    // active. In the rows with x.task this leaves the two texts together in the first group.
    if (c.Split) form.BinderView->SplitVertical();
    // Node1 exists only after a split, so a row that asks for an unpressed button must also set
    // Split, as both such rows do.
    TXPDocBarControl* bar = c.Pressed ? form.BinderView->ActiveNode()->DocBarControl
                                      : form.BinderView->TopNode()->Node1->DocBarControl;
    if (c.Grouped) GroupedBar(form, bar);
    TComponent* on = bar;
    if (!c.OnBar) {
      on = nullptr;
      // The search ends at the first button whose pressed state is the one the row wants.
      for (int i = 0; i < bar->GetButtonCount() && !on; ++i)
        if (bar->GetButton(i)->Down() == c.Pressed) on = bar->GetButton(i);
    }
    ASSERT_TRUE(on) << c.Name;
    if (c.Grouped) {
      // Guards the row itself: if the bar were not narrow enough, the button would hold one
      // document and the group captions would be tested on the wrong thing.
      ASSERT_GT(static_cast<TXPDocBarButton*>(on)->GetItemCount(), 1) << c.Name;
    }
    PopupOn(form, on);
    EXPECT_EQ(form.MenuItemCloseDocKind->Visible, c.KindEntries) << c.Name;
    EXPECT_EQ(form.MenuItemHideDocKind->Enabled, c.KindEntries) << c.Name;
    if (c.KindEntries) {
      EXPECT_EQ(form.MenuItemCloseDocKind->Caption(), c.KindCaption) << c.Name;
      // Dropping the first five letters removes Close, so Close Text Documents gives the expected
      // Hide Text Documents.
      EXPECT_EQ(form.MenuItemHideDocKind->Caption(), "Hide" + c.KindCaption.substr(5)) << c.Name;
    }
    EXPECT_EQ(form.MenuItemCloseOne->Visible, !c.CloseOne.empty()) << c.Name;
    if (!c.CloseOne.empty()) {
      EXPECT_EQ(form.MenuItemCloseOne->Caption(), c.CloseOne) << c.Name;
    }
    EXPECT_EQ(form.MenuItemClose->Caption(), c.Close) << c.Name;
    EXPECT_EQ(form.MenuItemHide->Caption(), "Hide" + c.Close.substr(5)) << c.Name;
    // Merging is offered with two groups only, and stays in the menu greyed out otherwise.
    EXPECT_EQ(form.MenuItemMergeTabs->Enabled, c.MergeEnabled) << c.Name;
    EXPECT_TRUE(form.MenuItemMergeTabs->Visible) << c.Name;
    for (const auto& document : Documents) Manager->RemoveDocument(document.get());
    Documents.clear();
    // The map holds plain pointers to the documents destroyed on the line above, so it is emptied
    // with them.
    Client.OpenDocuments.clear();
    delete &form;
    FForms.clear();
  }
}

TEST_F(DocTabMenu, SavingIsOfferedForAModifiedDocumentOutsideAPressedGroup) {
  TDocumentForm& form = FormWith({"/w/a.txt", "/w/b.txt"});
  TXPDocBarButton* button = ButtonOf(form, Documents[0].get());
  struct TCase {
    bool Modified;
    bool Known;  // an open document has the button's name
    bool Offered;
  } cases[] = {{true, true, true}, {false, true, false}, {false, false, true}};
  for (const TCase& c : cases) {
    Documents[0]->Modified = c.Modified;
    // The entry is not put back, so the unknown case has to stay last in the table.
    if (!c.Known) Client.OpenDocuments.erase("/w/a.txt");
    PopupOn(form, button);
    EXPECT_EQ(form.MenuItemSaveDoc->Visible, c.Offered) << c.Modified << c.Known;
    // The caption is expected in every case, including the one where the entry is hidden.
    EXPECT_EQ(form.MenuItemSaveDoc->Caption(), "&Save a.txt");
  }
}

TEST_F(DocTabMenu, OpenInNewWindowMovesAGroupsDocumentsIntoACascadedCopyOfTheLayout) {
  TDocumentForm& form = FormWith({"/w/a.txt", "/w/b.txt", "/w/c.txt"});
  form.UpdateFormLayout(nullptr);
  // The placement is copied before the click, to be compared with the new window's afterwards.
  const TRect before = form.ToolsLayout()->FormLayout.NormalRect;
  TXPDocBarButton* group = GroupedBar(form)->GetButton(0);
  ASSERT_EQ(group->GetItemCount(), 3);
  form.BinderViewPopup->PopupComponent = group;
  form.MenuItemNewWindow->Click();

  int32_t count = 0;
  Manager->GetDocumentFormCount(count);
  ASSERT_EQ(count, 2);
  IDocumentWindow* window = nullptr;
  Manager->GetDocumentForm(1, window);
  auto* created = static_cast<TDocumentForm*>(window);
  // The menu created this window, so the test passes it to the destructor's list to have it
  // deleted.
  FForms.push_back(created);
  EXPECT_NE(created->ToolsLayout(), form.ToolsLayout());
  EXPECT_EQ(form.DocumentCount(), 0);
  EXPECT_EQ(created->DocumentCount(), 3);
  for (const auto& document : Documents) EXPECT_TRUE(created->ContainsDocument(document.get()));
  EXPECT_TRUE(created->Visible());
  // The copy's placement is this window's, cascaded.
  TFormLayout cascaded;
  cascaded.NormalRect = before;
  // The expected rectangle is made by the layout's own Cascade, so the test does not fix the size
  // of the step.
  cascaded.Cascade();
  EXPECT_EQ(created->ToolsLayout()->FormLayout.NormalRect, cascaded.NormalRect);
}

TEST_F(DocTabMenu, DroppedFilesAreOneBatchAlsoWhenOneFails) {
  TDocumentForm& form = NewShownForm();
  std::vector<std::string>& log = Workspace.Log;
  // The opener is global and this one refers to locals of the test, so the previous one is kept
  // and set again at the end.
  TDocumentFileOpener previous = SetDocumentFileOpener([&](const std::string& path) {
    log.push_back(path);
    // The path is logged before the throw. The log therefore shows the failing file, and that the
    // third file and the end of the batch still follow it.
    if (path == "/w/2.txt") throw std::runtime_error("cannot open");
  });
  form.OpenFilesFromList({"/w/1.txt", "/w/2.txt", "/w/3.txt"});
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "/w/1.txt", "/w/2.txt", "/w/3.txt", "end"}));
  // One file is no batch.
  log.clear();
  form.OpenFilesFromList({"/w/1.txt"});
  EXPECT_EQ(log, std::vector<std::string>{"/w/1.txt"});
  SetDocumentFileOpener(std::move(previous));
}

TEST_F(DocTabMenu, ClosingTheLastDocumentOfAMergedAwayGroupActivatesASibling) {
  TDocumentForm& form = FormWith({"/w/1.txt", "/w/2.txt", "/w/3.txt"});
  TBinderView& binder = *form.BinderView;
  binder.SplitVertical();  // [1, 2] [3]
  // Activating the second document makes it the one the next split moves out, leaving the first
  // alone.
  binder.ActivateDocumentView(ViewOf(Documents[1].get()));
  binder.SplitHorizontal();  // {[1] [2]} [3]
  ASSERT_EQ(binder.LeafCount(), 3);
  binder.ActivateDocumentView(ViewOf(Documents[2].get()));
  // The third document's group is active, so removing that document takes away the very group the
  // binder points to.
  ASSERT_EQ(binder.ActiveNode(), binder.TopNode()->Node2.get());

  ASSERT_EQ(Manager->RemoveDocument(Documents[2].get()), S_OK);
  // The tree is read anew: with the third group gone, the pair {[1] [2]} has moved up to be the
  // top node.
  TFractalTabNode* top = binder.TopNode();
  ASSERT_FALSE(top->IsLeaf());
  // The active node must be a leaf that still exists. Here that is the first of the pair, which
  // makes document 1 current.
  EXPECT_EQ(binder.ActiveNode(), top->Node1.get());
  ASSERT_TRUE(binder.ActiveNode()->IsLeaf());
  EXPECT_EQ(form.CurrentDocument(), Documents[0].get());
}

TEST_F(DocTabMenu, AButtonOfAnotherWindowDroppedHereJoinsTheEndOfTheTopGroup) {
  TDocumentForm& source = FormWith({"/w/1.txt", "/w/2.txt"});
  TDocumentForm& target = FormWith({"/w/3.txt"});
  // Index 2, because the source window's two documents were made first.
  TXPDocBarButton* mine = ButtonOf(target, Documents[2].get());
  TXPDocBarButton* theirs = ButtonOf(source, Documents[0].get());
  ASSERT_TRUE(mine && theirs);

  // Where a drag over a control lands.
  struct TTargetCase {
    const char* Name;
    TControl* Over;
    TControl* Lands;
  } targets[] = {
      {"a button", theirs, theirs->Bar()},
      {"a bar", theirs->Bar(), theirs->Bar()},
      {"a bar's button panel", theirs->Bar()->BtnPanel(), theirs->Bar()},
      {"a status bar", target.StatusBar1, &target},
      {"the document area", target.BinderView, &target},
  };
  for (const TTargetCase& c : targets) {
    TControl* landing = c.Over;
    // The second argument goes in as the control under the mouse and comes back as the one that
    // takes the drop: a bar for anything on a bar, the window itself for the rest of its area.
    target.DocFormGetDragTarget(nullptr, landing);
    EXPECT_EQ(landing, c.Lands) << c.Name;
  }

  // The flag starts true, so the first check passes only if the handler refuses by itself. It is
  // then false, so the second check needs the handler to set it.
  bool accept = true;
  target.DocFormDragOver(&target, mine, 0, 0, TDragState::dsDragMove, accept);
  EXPECT_FALSE(accept) << "a button of this window";
  target.DocFormDragOver(&target, theirs, 0, 0, TDragState::dsDragMove, accept);
  EXPECT_TRUE(accept);

  target.DocFormDragDrop(&target, theirs, 0, 0);
  TXPDocBarControl* bar = target.BinderView->TopNode()->DocBarControl;
  ASSERT_EQ(bar->GetItemCount(), 2);
  // The item carries the very view the document had in the source window, placed after the
  // target's own document at position 0.
  EXPECT_EQ(bar->GetItem(1)->FData, ViewOf(Documents[0].get()));
  EXPECT_TRUE(target.ContainsDocument(Documents[0].get()));
  EXPECT_FALSE(source.ContainsDocument(Documents[0].get()));
  EXPECT_EQ(source.DocumentCount(), 1);
  EXPECT_EQ(target.CurrentDocument(), Documents[0].get());
}


TEST_F(DocTabMenu, ARightClickOpensTheMenuForTheButtonOrTheBar) {
  TDocumentForm& form = FormWith({"/w/a.txt", "/w/b.txt"});
  TXPDocBarButton* button = ButtonOf(form, Documents[0].get());
  TXPDocBarControl* bar = button->Bar();
  TPopupMenu* menu = form.BinderViewPopup;
  struct TCase {
    const char* Name;
    HWND Clicked;
    TPoint At;
    TComponent* For;
    std::string Close;
  } cases[] = {
      {"a button", button->Handle(), {3, 3}, button, "Close a.txt"},
      // Beside the buttons.
      {"the bar", bar->BtnPanel()->Handle(), {bar->BtnPanel()->Width() - 5, 3}, bar, "Close Current"},
  };
  for (const TCase& c : cases) {
    // Cleared for each case, so the component checked below can only have been set by this click.
    menu->PopupComponent = nullptr;
    bool shown = false;
    // This is posted before the click because the menu runs its own message loop while it is open.
    // The call is carried out inside that loop, notes that the menu is showing and sends Escape to
    // close it, so the click can return.
    PostCall([&] {
      shown = menu->IsTracking();
      if (HWND window = menu->MenuWindow()) gui::test::KeyClick(window, VK_ESCAPE);
    });
    SendMessage(c.Clicked, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.At.X, c.At.Y));
    SendMessage(c.Clicked, WM_RBUTTONUP, 0, MAKELPARAM(c.At.X, c.At.Y));
    // If no menu opened, the posted call is still waiting; it runs here, while the local it writes
    // to exists.
    gui::test::PumpPending();
    EXPECT_TRUE(shown) << c.Name;
    EXPECT_FALSE(menu->IsTracking()) << c.Name;
    EXPECT_EQ(menu->PopupComponent, c.For) << c.Name;
    EXPECT_EQ(form.MenuItemClose->Caption(), c.Close) << c.Name;
  }
}


TEST_F(DocTabMenu, AButtonDraggedOverAnotherWindowIsDroppedThere) {
  TDocumentForm& source = FormWith({"/w/1.txt", "/w/2.txt"});
  TDocumentForm& target = FormWith({"/w/3.txt"});
  TXPDocBarButton* theirs = ButtonOf(source, Documents[0].get());
  TXPDocBarButton* mine = ButtonOf(target, Documents[2].get());
  // The point lies on the target's status bar, in screen coordinates, as the drag functions
  // expect.
  const TPoint point = target.StatusBar1->ClientToScreen(TPoint{40, 5});
  TControl* under = FindDragTarget(point, false);
  // The drag depends on which window is really under the point. If the desktop has something else
  // there, the test is skipped instead of failing.
  if (!under || GetParentForm(under) != &target) GTEST_SKIP() << "no window under the point here";
  TXPDocBarControl* over = nullptr;
  // This window's own button finds no place there: it would go nowhere (a window of its own).
  bool windowCreated = false;
  // The handler claims to have made a window but moves nothing, which is why the document is still
  // in the target afterwards.
  target.BinderView->OnNewWindowForViews = [&](const std::vector<TViewComponent*>&, TPoint) {
    return windowCreated = true;
  };
  EXPECT_TRUE(mine->Bar()->DragMoveTo(mine, point, over));
  mine->Bar()->DropAt(mine, point, over);
  EXPECT_TRUE(windowCreated);
  EXPECT_TRUE(target.ContainsDocument(Documents[2].get()));
  // The other window's button goes into this window.
  EXPECT_TRUE(theirs->Bar()->DragMoveTo(theirs, point, over));
  // No bar is under the point, so the drop is taken by the window and not by a bar.
  EXPECT_EQ(over, nullptr);
  theirs->Bar()->DropAt(theirs, point, over);
  EXPECT_TRUE(target.ContainsDocument(Documents[0].get()));
  EXPECT_EQ(target.BinderView->TopNode()->DocBarControl->GetItem(1)->FData, ViewOf(Documents[0].get()));
  EXPECT_EQ(source.DocumentCount(), 1);
}

}  // namespace docformtabmenu_test
