// The GUI manager's panel lists (categories, panels created several times), new panel instances and
// the step to the next document of a project, against the document-window double.
#include <gtest/gtest.h>

#include "base/RT_Classes.h"
#include "gui/panels/GUIViewComponent.h"
#include "tests/gui/GUIManagerTestSupport.h"
#include "tests/support/NullServerModule.h"

namespace {

// A panel view with a category of its own.
class TCategorizedPanel : public TNullServerViewOf<ICategorizedServerView> {
 public:
  TCategorizedPanel(std::string name, std::string category) : Name(std::move(name)), Category(std::move(category)) {}
  // Answers -1 for true, the form in which this interface carries booleans in an int32_t. The
  // comma expression fills the out parameter and then yields S_OK, as in the three methods below.
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = -1, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetCategory(std::string& category) override { return category = Category, S_OK; }
  HRESULT GetSubCategory(std::string& subCategory) override { return subCategory.clear(), S_OK; }
  std::string Name;
  std::string Category;
};

// The owner module of the installed panels: every view it is asked for is a new panel of that name.
class TPanelModule : public TNullServerModule {
 public:
  HRESULT CreateServerView(const std::string& name, IServerView** view) override {
    // Keeps ownership of the panel and hands out a bare pointer. The panels sit behind unique_ptr,
    // so a growing vector does not move them, and the vector's size tells a test how many were
    // made.
    Created.push_back(std::make_unique<TGuiTestPanel>(name, true));
    *view = Created.back().get();
    return S_OK;
  }
  std::vector<std::unique_ptr<TGuiTestPanel>> Created;
};

// Fixture with one installed server, "Panels", that offers four panels differing in the kinds they
// suit and in whether they may be created several times. Module stands in for that server and
// makes the panels, while Window records what the manager asks of the document window.
class GUIPanels : public TGUIManagerTest {
 protected:
  GUIPanels() {
    auto record = std::make_unique<TServerRecord>();
    record->Name = "Panels";
    // An empty kind list means no restriction: "P" is offered even without a document, while
    // "SchOnly" needs an SCH document and "PrjOnly" a PRJPCB project.
    auto panel = [&](const char* name, bool multiple, const char* documentKinds, const char* projectKinds) {
      auto info = std::make_unique<TServerPanelInfo>(name, "", "", "", true, true, true, documentKinds, projectKinds);
      info->FMultipleCreation = multiple;
      record->AddPanelInfo(std::move(info));
    };
    panel("P", true, "", "");
    panel("SchOnly", true, "SCH", "");
    panel("PrjOnly", true, "", "PRJPCB");
    panel("Single", false, "", "");
    InstalledServers().AddServer(std::move(record));
    // The key has to equal the Name of the record above, as it ties the record's panels to the
    // module that creates them.
    Client.Modules["Panels"] = &Module;
    Layout = AddToolsLayout({}, true);
    Window = &NewCurrentWindow(Layout);
  }
  // The manager goes first: its components still talk to the views of this fixture.
  ~GUIPanels() override {
    Client.Modules.clear();
    // There are two references to the manager, this one and the client's, and both have to be
    // dropped here, in the destructor's body, before the members holding the views are destroyed.
    Manager = nullptr;
    Client.Manager = nullptr;
  }

  TCategorizedPanel& MakeCategorized(const std::string& name, const std::string& category) {
    Categorized.push_back(std::make_unique<TCategorizedPanel>(name, category));
    return *Categorized.back();
  }

  // Gives the named panel a place in the layout's default frame and then sets its visibility,
  // which decides whether ShowNewPanelInstance sees a hidden instance it can bring back. Whether
  // the entry was new does not matter, so the answer in created goes unused.
  void AddPanelLayout(const std::string& name, bool visible) {
    bool created = false;
    Layout->AddToDefaultFrame(name, created);
    Layout->GetPanelLayoutByViewName(name)->Visible = visible;
  }
  // The window's lines since the last call.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines = Factory.LogOf(Window->Name);
    // Empties the log of all windows, not just of this one, so a later call starts from nothing.
    Factory.Log.clear();
    // These lines are left out so that the expected lists do not depend on how often the buttons
    // are rebuilt.
    std::erase(lines, "RebuildPanelButtons");
    return lines;
  }

  std::vector<std::unique_ptr<TCategorizedPanel>> Categorized;
  TPanelModule Module;
  TToolsLayout* Layout = nullptr;
  TFakeDocumentWindow* Window = nullptr;
};

using TNames = std::vector<std::string>;

// Copies in list order, so a comparison with the result checks the sorting as well as the content.
TNames NamesOf(const ::TStringList& list) {
  TNames names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Strings(i));
  return names;
}

// Five views in three groups: two share "Wiring", one is in "Help", and the two plain panels
// without a category fall under "Other". The second "Loose" is listed as "Loose 1" and disappears
// when duplicates are skipped; skipping help removes its whole category, not just the view.
TEST_F(GUIPanels, CategoriesFileEveryViewOnceAndSkipHelpAndDuplicatesWhenAsked) {
  TCategorizedPanel& wires = MakeCategorized("Wires", "Wiring");
  TCategorizedPanel& buses = MakeCategorized("Buses", "Wiring");
  TCategorizedPanel& help = MakeCategorized("HelpAdvisor", "Help");
  TGuiTestPanel& loose = MakePanel("Loose", true);
  TGuiTestPanel& duplicate = MakePanel("Loose", true);
  AddPanelLayout("Loose", true);
  // The element type is spelled out because the pointers are of two different classes, from which
  // no common list type could be deduced.
  for (IServerView* view : std::initializer_list<IServerView*>{&wires, &buses, &help, &loose, &duplicate})
    ASSERT_EQ(Manager->AddServerView(view), S_OK);

  struct TCase {
    bool SkipDuplicates, SkipHelp;
    TNames Categories;
    // Runs parallel to Categories: the entry at index i holds the views expected in the category
    // at index i.
    std::vector<TNames> Views;  // per category
  } const cases[] = {
      {false, false, {"Help", "Other", "Wiring"}, {{"HelpAdvisor"}, {"Loose", "Loose 1"}, {"Buses", "Wires"}}},
      {true, true, {"Other", "Wiring"}, {{"Loose"}, {"Buses", "Wires"}}},
  };
  for (const TCase& c : cases) {
    ::TStringList list;
    ASSERT_EQ(Manager->GetPanelCategories(nullptr, nullptr, c.SkipDuplicates ? -1 : 0, c.SkipHelp ? -1 : 0, &list), S_OK);
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(NamesOf(list), c.Categories);
    std::vector<TNames> views;
    for (int i = 0; i < list.Count(); ++i) {
      // The string list carries the category objects as bare pointers and the caller has to free
      // them; the unique_ptr does so at the end of each pass.
      std::unique_ptr<TViewComponentList> category(static_cast<TViewComponentList*>(list.Objects(i)));
      views.emplace_back();
      for (TViewComponent* view : category->Views) views.back().push_back(view->ViewName());
    }
    EXPECT_EQ(views, c.Views);
  }
  EXPECT_TRUE(Failed(Manager->GetPanelCategories(nullptr, nullptr, 0, 0, nullptr)));
}

// "Single" is missing throughout because it may be created only once, and "PrjOnly" because the
// project passed is null. "SchOnly" comes and goes with the document: listed for the schematic,
// absent for the board and for no document at all.
TEST_F(GUIPanels, MultiplePanelsAreThoseThatSuitTheDocumentAndProjectKinds) {
  TGuiTestDocument& schematic = MakeDocument("SCH", "/work/a.SchDoc");
  TGuiTestDocument& board = MakeDocument("PCB", "/work/a.PcbDoc");
  const std::pair<IServerDocument*, TNames> cases[] = {
      {&schematic, {"P", "SchOnly"}}, {&board, {"P"}}, {nullptr, {"P"}},
  };
  for (const auto& [document, names] : cases) {
    ::TStringList list;
    ASSERT_EQ(Manager->GetMultiplePanelInfos(document, nullptr, &list), S_OK);
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(NamesOf(list), names) << (document ? static_cast<TGuiTestDocument*>(document)->Kind : "no document");
  }
}

// Walks one panel through the three outcomes: a new instance, a hidden one shown again, and
// another new one once both are visible. The module's count tells creating from showing, as the
// window's log reads the same for both.
TEST_F(GUIPanels, ANewInstanceIsMadeOnlyWhenNoHiddenOneCanBeShown) {
  TGuiTestPanel& first = MakePanel("P", true);
  ASSERT_EQ(Manager->AddServerView(&first), S_OK);
  AddPanelLayout("P", true);
  // Throws away the lines logged by the set-up, so the next TakeLog holds those of
  // ShowNewPanelInstance alone.
  TakeLog();

  ASSERT_EQ(Manager->ShowNewPanelInstance(nullptr, nullptr, "P"), S_OK);
  ASSERT_EQ(Module.Created.size(), 1u);
  // The new instance is found under the base name with a number in brackets, while BaseName still
  // answers "P", which links it to its siblings.
  TViewComponent* made = Object->FindServerViewComponent("P (1)");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->ServerView(), Module.Created[0].get());
  EXPECT_EQ(made->BaseName(), "P");
  // A server panel without a home window leaves the others first (the window takes the focus).
  EXPECT_EQ(TakeLog(), (TNames{"SetFocus", "ShowPanel P (1)"}));

  // "P (1)" is laid out but hidden: it is shown again instead of making "P (2)".
  AddPanelLayout("P (1)", false);
  // The lower-case "p" finds the panel too, so the name is compared without regard to case.
  ASSERT_EQ(Manager->ShowNewPanelInstance(nullptr, nullptr, "p"), S_OK);
  EXPECT_EQ(Module.Created.size(), 1u);
  EXPECT_EQ(TakeLog(), (TNames{"SetFocus", "ShowPanel P (1)"}));

  // Now "P" and "P (1)" are both visible and none is left to bring back, so the next call has to
  // make "P (2)".
  Layout->GetPanelLayoutByViewName("P (1)")->Visible = true;
  ASSERT_EQ(Manager->ShowNewPanelInstance(nullptr, nullptr, "P"), S_OK);
  EXPECT_EQ(Module.Created.size(), 2u);
  EXPECT_TRUE(Object->FindServerViewComponent("P (2)"));
  EXPECT_EQ(TakeLog(), (TNames{"SetFocus", "ShowPanel P (2)"}));

  // Only panels that may be created several times.
  ASSERT_EQ(Manager->ShowNewPanelInstance(nullptr, nullptr, "Single"), S_OK);
  ASSERT_EQ(Manager->ShowNewPanelInstance(nullptr, nullptr, "SchOnly"), S_OK);  // no SCH document
  EXPECT_EQ(Module.Created.size(), 2u);
  EXPECT_TRUE(TakeLog().empty());
}

// The product server's workspace: the entries of one project, as kind text and file name.
class TSiblingWorkspace : public IZebWorkSpace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebWorkSpace::IID});
  }
  // The object lives on the test's stack, so the counting is a dummy: Release must not delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // Searches by file name. For "/p/c.SchDoc" in the test's list it answers a count of 4 and index
  // 2; an unknown file gets 0 and -1, which stands for a file outside every project.
  HRESULT GetSiblingEntryCount(const std::string& fileName, int32_t& count, int32_t& ownIndex) override {
    count = 0;
    ownIndex = -1;
    for (size_t i = 0; i < Entries.size(); ++i)
      if (Entries[i].second == fileName) {
        count = static_cast<int32_t>(Entries.size());
        ownIndex = static_cast<int32_t>(i);
      }
    return S_OK;
  }
  HRESULT GetSiblingEntry(const std::string&, int32_t index, std::string& kind, std::string& file) override {
    // at() throws on an index out of range, so a wrong step by the manager fails the test instead
    // of reading past the entries.
    kind = Entries.at(static_cast<size_t>(index)).first;
    file = Entries.at(static_cast<size_t>(index)).second;
    return S_OK;
  }
  std::vector<std::pair<std::string, std::string>> Entries;
};

// The entries are a, b, c, d at indexes 0 to 3, and b is a PCB. Backwards from c the step passes
// over b and lands on a; forwards from d it wraps to a, and backwards from a it wraps to d.
TEST_F(GUIPanels, TheNextProjectDocumentOfTheSameKindWrapsRound) {
  TSiblingWorkspace workspace;
  workspace.Entries = {{"SCH", "/p/a.SchDoc"}, {"PCB", "/p/b.PcbDoc"}, {"SCH", "/p/c.SchDoc"}, {"SCH", "/p/d.SchDoc"}};
  Client.Workspace = &workspace;
  TGuiTestDocument& opened = MakeDocument("SCH", "/p/opened.SchDoc");
  // Whichever file is asked for, the client answers with this document. The "Open" line therefore
  // shows the manager's choice, and the "Show" line that the document it got back is the one
  // shown.
  Client.OpenAnswer = &opened;
  struct TCase {
    const char* Current;
    bool Backwards;
    const char* Opened;
  } const cases[] = {
      {"/p/c.SchDoc", false, "/p/d.SchDoc"},
      {"/p/c.SchDoc", true, "/p/a.SchDoc"},
      {"/p/d.SchDoc", false, "/p/a.SchDoc"},
      {"/p/a.SchDoc", true, "/p/d.SchDoc"},
  };
  for (const TCase& c : cases) {
    TGuiTestDocument& current = MakeDocument("SCH", c.Current);
    Window->Current = &current;
    Client.Opened.clear();
    ASSERT_EQ(Manager->ShowNextProjectDocument(c.Backwards ? -1 : 0), S_OK);
    EXPECT_EQ(Client.Opened, (TNames{std::string("Open SCH ") + c.Opened, "Show /p/opened.SchDoc"}))
        << c.Current << (c.Backwards ? " backwards" : " forwards");
  }

  // The only entry of its kind, a lone entry, a file outside every project: nothing opens.
  const std::vector<std::pair<std::string, std::string>> lone[] = {
      {{"PCB", "/p/b.PcbDoc"}, {"SCH", "/p/a.SchDoc"}}, {{"PCB", "/p/b.PcbDoc"}}, {}};
  // With {b, a} the search for another PCB comes back to b itself, with {b} there is nowhere to
  // go, and with no entries the file is not found. The sizes 2, 1 and 0 name the failing case in
  // the message.
  for (const auto& entries : lone) {
    workspace.Entries = entries;
    TGuiTestDocument& current = MakeDocument("PCB", "/p/b.PcbDoc");
    Window->Current = &current;
    Client.Opened.clear();
    ASSERT_EQ(Manager->ShowNextProjectDocument(0), S_OK);
    EXPECT_TRUE(Client.Opened.empty()) << entries.size();
  }
  // The workspace is a local of this test while the client belongs to the fixture and outlives it,
  // so the pointer is taken back before it dangles.
  Client.Workspace = nullptr;
}

}  // namespace
