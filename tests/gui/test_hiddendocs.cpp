// The document bar's drop-down of hidden documents: which documents count as hidden, when the
// button shows, and the menu's items by count and kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "tests/gui/DocFormTestSupport.h"
#include "tests/support/NullServerModule.h"

namespace hidden_docs_test {

// Holds borrowed pointers only: the fixture's Docs owns the documents, so both must live equally
// long. The list is public because Add fills it directly.
class THiddenDocsModule : public TNullServerModule {
 public:
  HRESULT GetDocumentCount(int32_t& count) override {
    count = static_cast<int32_t>(Documents.size());
    return S_OK;
  }
  // An index outside the list makes at() throw instead of returning an error code.
  HRESULT GetDocuments(int32_t index, IServerDocument** document) override {
    *document = Documents.at(static_cast<size_t>(index));
    return S_OK;
  }
  std::vector<IServerDocument*> Documents;
};

// Hidden until a test sets Shown, so adding a document under /ws/ is enough to make it count.
class THiddenDoc : public TGuiTestDocument {
 public:
  using TGuiTestDocument::TGuiTestDocument;
  // The comma expression stores the flag first and then yields S_OK.
  HRESULT GetIsShown(bool& shown) override { return shown = Shown, S_OK; }
  bool Shown = false;
};

// Every file under /ws/ belongs to a project of the workspace.
class THiddenDocsWorkspace : public IZebWorkSpace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebWorkSpace::IID});
  }
  // A constant count means releasing a reference cannot destroy the object. It is a member of the
  // fixture and lives as long as the fixture does.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // rfind with start 0 can match only at the beginning, so this is a prefix test:
  // "/ws/shown.SchDoc" gets the project, "/elsewhere/loose.SchDoc" gets null. Both answer S_OK, so
  // callers must look at the pointer.
  HRESULT GetProjectOfFile(const std::string& fileName, IZebProject** project) override {
    *project = fileName.rfind("/ws/", 0) == 0 ? &Project : nullptr;
    return S_OK;
  }
  class TProject : public IZebProject {
   public:
    HRESULT QueryInterface(const GUID& iid, void** obj) override {
      return AnswerInterface(this, iid, obj, {IInterface::IID, IZebProject::IID});
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
  } Project;
};

class HiddenDocs : public DocForm {
 protected:
  HiddenDocs() {
    Client.Workspace = &Workspace;
    Client.RunningModules = {&ModuleA, &ModuleB};
  }
  // Forms go first, while the workspace, modules and documents still exist. Client is then cut
  // loose from the fixture's members before those are destroyed, and the switch that the tests
  // turn off is put back.
  ~HiddenDocs() override {
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    Client.Workspace = nullptr;
    Client.RunningModules.clear();
    Client.CommandsAvailable = true;
  }
  // The returned reference stays good when more documents are added, because Docs stores pointers
  // and growing the vector moves only those.
  THiddenDoc& Add(THiddenDocsModule& module, const std::string& kind, const std::string& fileName) {
    Docs.push_back(std::make_unique<THiddenDoc>(kind, fileName));
    module.Documents.push_back(Docs.back().get());
    return *Docs.back();
  }
  static std::vector<std::string> Captions(gui::TMenuItem* item) {
    std::vector<std::string> captions;
    for (int i = 0; i < item->Count(); ++i) captions.push_back(item->Items(i)->Caption());
    return captions;
  }
  THiddenDocsWorkspace Workspace;
  THiddenDocsModule ModuleA, ModuleB;
  std::vector<std::unique_ptr<THiddenDoc>> Docs;
};

TEST_F(HiddenDocs, OnlyHiddenWorkspaceDocumentsCountAndShowTheButton) {
  TDocumentForm& form = NewShownForm();
  TXPDocBarControl* bar = form.BinderView->TopNode()->DocBarControl;
  ASSERT_NE(bar, nullptr);
  // Each of these two documents fails a different condition: this one is being shown, the next
  // belongs to no project.
  Add(ModuleA, "SCH", "/ws/shown.SchDoc").Shown = true;
  Add(ModuleA, "SCH", "/elsewhere/loose.SchDoc");
  form.UpdateHiddenDocumentsButton();
  EXPECT_FALSE(bar->ShowDropdownButton());
  form.BinderView->FillHiddenDocumentsMenu(form.HiddenDocsPopup->Items());
  // An empty result still gives one placeholder item rather than an empty menu.
  EXPECT_EQ(Captions(form.HiddenDocsPopup->Items()), std::vector<std::string>{"<no hidden documents>"});

  THiddenDoc& hidden = Add(ModuleB, "SCH", "/ws/R&D.SchDoc");
  form.UpdateHiddenDocumentsButton();
  EXPECT_TRUE(bar->ShowDropdownButton());
  // The document being shown is not hidden any more.
  EXPECT_TRUE(TBinderView::HiddenDocuments(&hidden).empty());

  // Expected order is the show-all command, a separator, then the documents. The ampersand is
  // doubled in the caption because a single one marks an access key; the click below still opens
  // the path with one.
  form.BinderView->FillHiddenDocumentsMenu(form.HiddenDocsPopup->Items());
  EXPECT_EQ(Captions(form.HiddenDocsPopup->Items()),
            (std::vector<std::string>{"Show All Hidden Documents", "-", "R&&D.SchDoc"}));
  form.HiddenDocsPopup->Items()->Items(2)->Click();
  EXPECT_EQ(Client.Opened, std::vector<std::string>{"Show /ws/R&D.SchDoc"});
  form.HiddenDocsPopup->Items()->Items(0)->Click();
  EXPECT_EQ(Client.Sent.back(), "%Workfield%:ShowHiddenDocument|Mode=All");

  // Without commands, the show-all item and its separator drop out. The single caption left also
  // shows that filling replaces the earlier items.
  Client.CommandsAvailable = false;
  form.BinderView->FillHiddenDocumentsMenu(form.HiddenDocsPopup->Items());
  EXPECT_EQ(Captions(form.HiddenDocsPopup->Items()), std::vector<std::string>{"R&&D.SchDoc"});
}

// Six and four documents make ten, which stay a flat list in module order although there are two
// kinds. The eleventh switches the menu to one submenu per kind.
TEST_F(HiddenDocs, ElevenDocumentsOfTwoKindsGoIntoKindMenusTenStayItems) {
  TDocumentForm& form = NewShownForm();
  Client.CommandsAvailable = false;
  for (int i = 0; i < 6; ++i) Add(ModuleA, "sch", "/ws/s" + std::to_string(i) + ".SchDoc");
  for (int i = 0; i < 4; ++i) Add(ModuleB, "PCB", "/ws/p" + std::to_string(i) + ".PcbDoc");
  gui::TMenuItem* root = form.HiddenDocsPopup->Items();
  form.BinderView->FillHiddenDocumentsMenu(root);
  ASSERT_EQ(root->Count(), 10);
  EXPECT_EQ(root->Items(0)->Caption(), "s0.SchDoc");
  EXPECT_EQ(root->Items(9)->Caption(), "p3.PcbDoc");

  Add(ModuleB, "SCH", "/ws/s6.SchDoc");  // the same kind in another case
  form.BinderView->FillHiddenDocumentsMenu(root);
  // "SCH" joins the group opened by "sch", which keeps its first spelling. PCB comes first
  // although the sch documents were added earlier.
  ASSERT_EQ(Captions(root), (std::vector<std::string>{"PCB", "sch"}));
  EXPECT_EQ(root->Items(0)->Count(), 4);
  // Six from the loop and the late one make seven; the late one is last, at index 6.
  EXPECT_EQ(root->Items(1)->Count(), 7);
  EXPECT_EQ(root->Items(1)->Items(6)->Caption(), "s6.SchDoc");
}

}  // namespace hidden_docs_test
