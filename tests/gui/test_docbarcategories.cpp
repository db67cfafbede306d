// The document bars' categories when they group by project: the document's project file, the
// project of loose documents for a document of none, and nothing the workspace does not know.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gui/documents/BinderView.h"
#include "preferences/SystemPreferences.h"
#include "tests/gui/DocFormTestSupport.h"

namespace docbar_categories_test {

// AddRef and Release return 1 without counting, so nothing deletes this object: it lives on the
// test's stack and must outlast every pointer handed out to it.
class TCategoryProject : public IZebProject {
 public:
  explicit TCategoryProject(std::string path) : Path(std::move(path)) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebProject::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetProjectFullPath(std::string& path) override { return path = Path, S_OK; }
  std::string Path;
};

class TCategoryWorkspace : public IZebWorkSpace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebWorkSpace::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // A file that is not in the map answers S_OK with a null project, so a caller has to test the
  // pointer and not just the result.
  HRESULT GetProjectOfFile(const std::string& fileName, IZebProject** project) override {
    auto it = Projects.find(fileName);
    *project = it == Projects.end() ? nullptr : it->second;
    return S_OK;
  }
  HRESULT GetFreeDocumentsProject(IZebProject** project) override {
    *project = Loose;
    return S_OK;
  }
  std::map<std::string, IZebProject*> Projects;
  IZebProject* Loose = nullptr;
};

class DocBarCategories : public DocForm {
 protected:
  // The test's workspace is a local that is already gone when this runs, so the pointer to it is
  // cleared here. Restoring the preference here also covers a test that ends early.
  ~DocBarCategories() override {
    Client.Workspace = nullptr;
    GetSystemPreferences().GroupingInDocumentsBar = FSaved;
  }
  // Read while the fixture is constructed, before the test body changes the preference.
  TDocumentsBarGrouping FSaved = GetSystemPreferences().GroupingInDocumentsBar;
};

TEST_F(DocBarCategories, ByProjectTheProjectFileOrTheLooseDocumentsProject) {
  GetSystemPreferences().GroupingInDocumentsBar = dbgByProject;
  TCategoryProject board("/work/Board/Board.PrjPcb"), loose("/work/Free Documents");
  TCategoryWorkspace workspace;
  workspace.Projects["/work/Board/a.SchDoc"] = &board;
  struct TCase {
    const char* FileName;
    bool WithWorkspace, WithLoose;
    const char* Key;
    const char* Caption;
    bool LooseGlyph;  // image 6
  } const cases[] = {
      {"/work/Board/a.SchDoc", true, true, "/work/Board/Board.PrjPcb", "Board.PrjPcb", false},
      {"/work/other.txt", true, true, "/work/Free Documents", "Free Documents", true},
      {"/work/other.txt", true, false, "", "", true},
      {"/work/Board/a.SchDoc", false, true, "", "", true},
  };
  for (const TCase& c : cases) {
    Client.Workspace = c.WithWorkspace ? &workspace : nullptr;
    workspace.Loose = c.WithLoose ? &loose : nullptr;
    TGuiTestDocument document("SCH", c.FileName);
    // None of these starting values is an expected result, so an output the call leaves untouched
    // shows up. In the last two rows the key must be emptied: a remaining "x" fails.
    std::string key = "x", caption = "x", fullName = "x";
    int glyph = -2;
    TBinderView::DocumentCategory(&document, key, caption, fullName, glyph);
    EXPECT_EQ(key, c.Key) << c.FileName;
    EXPECT_EQ(caption, c.Caption) << c.FileName;
    EXPECT_EQ(fullName, c.Key) << c.FileName;
    // The loose glyph is checked exactly. For a project file the test asks only that some glyph
    // was assigned, that is, -2 was replaced.
    if (c.LooseGlyph) EXPECT_EQ(glyph, 6) << c.FileName;
    else EXPECT_NE(glyph, -2) << c.FileName;
  }
}

}  // namespace docbar_categories_test
