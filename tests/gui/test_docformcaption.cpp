// What the window caption takes from the design workspace: the focused project's name after the
// document part, and the workgroup name for a document of a control-panel kind.
#include <gtest/gtest.h>

#include <memory>

#include "catalog/ServerRecords.h"
#include "preferences/SystemPreferences.h"
#include "tests/gui/DocFormTestSupport.h"

namespace docform_caption_test {

// The reference count is fixed at 1 and nothing frees the object through it, since the fixture
// holds it as a member.
class TCaptionProject : public IZebProject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebProject::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetProjectName(std::string& name) override { return name = Name, S_OK; }
  std::string Name;
};

class TCaptionWorkspace : public IZebWorkSpace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebWorkSpace::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // Succeeds also while nothing is focused and then hands out null, so the window must check the
  // pointer and not only the result.
  HRESULT GetFocusedProject(IZebProject** project) override {
    *project = Focused;
    return S_OK;
  }
  HRESULT GetWorkgroupName(std::string& name) override { return name = Workgroup, S_OK; }
  IZebProject* Focused = nullptr;
  std::string Workgroup;
};

class DocFormCaptionInputs : public DocForm {
 protected:
  // Cuts the links to the fixture's own members before those are destroyed: the manager forgets
  // the document, the windows go, and the client drops the workspace pointer. Only then are the
  // global servers and the preference put back.
  ~DocFormCaptionInputs() override {
    Manager->RemoveDocument(&Document);
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    Client.Workspace = nullptr;
    ResetInstalledServers();
    GetSystemPreferences().PathInTitleBar = FSavedPath;
  }
  // Read while the fixture is built, before a test can change the global preference.
  bool FSavedPath = GetSystemPreferences().PathInTitleBar;
  TCaptionProject Project;
  TCaptionWorkspace Workspace;
  TGuiTestDocument Document{"PANELKIND", "/work/Options.cfg"};
};

TEST_F(DocFormCaptionInputs, FocusedProjectAndWorkgroupFollowTheDocumentPart) {
  Client.Workspace = &Workspace;
  TDocumentForm& form = NewShownForm();
  form.UpdateCaption();
  // Measured, not spelled out, so the test depends only on what is added behind the part the
  // window itself supplies.
  const std::string base = form.Caption();

  Project.Name = "Project1.PrjBrd";
  Workspace.Focused = &Project;
  form.UpdateCaption();
  EXPECT_EQ(form.Caption(), base + " - Project1.PrjBrd");

  // A document of a control-panel kind names the workgroup and loses its extension.
  auto record = std::make_unique<TServerRecord>();
  record->Name = "Ctrl";
  auto kind = std::make_unique<TServerWindowKind>();
  kind->Name = "PANELKIND";
  record->AddWindowKind(std::move(kind))->AddWindowKindClass("ControlPanel");
  InstalledServers().AddServer(std::move(record));
  Document.AddTestView("Options", false, "Options");
  Workspace.Workgroup = "Team A";
  GetSystemPreferences().PathInTitleBar = true;
  ASSERT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
  ASSERT_EQ(Manager->ShowDocument(&Document), S_OK);
  form.UpdateCaption();
  // The path preference is on, so /work/Options.cfg appears with its directory but without .cfg.
  // The order is fixed: workgroup, document, then the project at the end.
  EXPECT_EQ(form.Caption(), base + " - Workgroup [Team A] - /work/Options - Project1.PrjBrd");

  // A project that gives no name adds nothing.
  Project.Name.clear();
  form.UpdateCaption();
  EXPECT_EQ(form.Caption(), base + " - Workgroup [Team A] - /work/Options");
}

}  // namespace docform_caption_test
