// The document window's bars: built from the current window kind's command trees when the window
// is initialised, shown and hidden through their layouts, a user's hiding recorded, rebuilt when the
// kind's resources change; and the file names of dropped data.
#include <gtest/gtest.h>

#include <cstring>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "client/CommandTrees.h"
#include "client/PLProcessLaunchers.h"
#include "client/ServerRecords.h"
#include "gui/layout/BarLayout.h"
#include "platform/gui/DragDrop.h"
#include "tests/gui/DocFormTestSupport.h"

namespace docformbars {

class DocFormBars : public DocForm {
 protected:
  DocFormBars() {
    for (const char* id : {"A", "B"}) {
      auto* launcher = new TProcessLauncher(id, true);
      EXPECT_TRUE(launcher->SetFieldValue("Command", "Echo:Run"));
      EXPECT_TRUE(launcher->SetFieldValue("Caption", id));
    }
    auto* tree = new TPLTree("Tools", true);
    tree->Caption = "Tools";
    for (const char* id : {"A", "B"}) {
      auto* link = new TPLLink("", true);
      link->ProcessLauncherID = id;
      tree->Container.push_back(link);
    }
    auto record = std::make_unique<TServerRecord>();
    record->Name = "Editors";
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = "DefaultEditor";
    kind->SetBarType("Tools", btToolbar);
    record->AddWindowKind(std::move(kind));
    InstalledServers().AddServer(std::move(record));
  }
  ~DocFormBars() override {
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    ResetInstalledServers();
    TServerResource::DestroyAllInstances();
  }
  static xpbars::TxpBar* Tools(TDocumentForm& form) { return form.BarManager()->BarByName("Tools"); }
};

TEST_F(DocFormBars, TheWindowBuildsItsKindsBarsAndShowsOrHidesThemByTheirLayout) {
  TDocumentForm& form = NewShownForm();
  xpbars::TxpBar* bar = Tools(form);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->ItemLinks()->Count(), 2);
  EXPECT_TRUE(bar->Visible());
  EXPECT_FALSE(form.UpdatingBars());

  form.ShowHideBar("Tools", false);
  EXPECT_FALSE(bar->Visible());
  EXPECT_FALSE(Layout->GetBarLayoutByName("Tools", "DefaultEditor")->Active);
  form.ShowHideBar("Tools", true);
  EXPECT_TRUE(bar->Visible());

  // The user hiding the bar is recorded in its layout.
  bar->SetVisible(false);
  EXPECT_FALSE(Layout->GetBarLayoutByName("Tools", "DefaultEditor")->Active);
  form.UpdateAllBars();
  EXPECT_FALSE(bar->Visible()) << "an inactive bar is not shown again";
}

TEST_F(DocFormBars, ChangedResourcesRebuildTheCurrentKindsBars) {
  TDocumentForm& form = NewShownForm();
  xpbars::TxpBar* bar = Tools(form);
  ASSERT_NE(bar, nullptr);
  bar->ItemLinks()->GetItem(0)->Item()->Tag = 42;
  form.ResourcesModified("DefaultEditor");
  ASSERT_EQ(bar->ItemLinks()->Count(), 2);
  EXPECT_EQ(bar->ItemLinks()->GetItem(0)->Item()->Tag, 0) << "built anew";
  EXPECT_FALSE(form.BarManager()->LockUpdate()) << "the lock is restored";
  form.ResourcesModified("OtherKind");
  EXPECT_EQ(bar->ItemLinks()->Count(), 2);
}

TEST_F(DocFormBars, UpdatingTheLayoutStoresTheBarPositions) {
  TDocumentForm& form = NewShownForm();
  Tools(form)->SetRow(3);
  form.UpdateLayout();
  EXPECT_EQ(Layout->GetBarLayoutByName("Tools", "DefaultEditor")->DockRow, 3);
}

// ---- Dropped file names ----

std::vector<uint8_t> DropBlock(bool wide, const std::vector<std::u16string>& names, bool terminated = true) {
  gui::TDropFiles header{};
  header.pFiles = sizeof header;
  header.fWide = wide;
  std::vector<uint8_t> block(sizeof header);
  std::memcpy(block.data(), &header, sizeof header);
  const size_t zero = wide ? 2 : 1;
  for (size_t i = 0; i < names.size(); ++i) {
    for (char16_t c : names[i]) {
      block.push_back(static_cast<uint8_t>(c & 0xFF));
      if (wide) block.push_back(static_cast<uint8_t>(c >> 8));
    }
    // Without terminator the block ends right after the last name.
    if (terminated || i + 1 < names.size()) block.insert(block.end(), zero, 0);
  }
  if (terminated) block.insert(block.end(), zero, 0);
  return block;
}

TEST(DroppedFileNames, WideAndAnsiNamesAreReadToTheEmptyNameOrTheBlocksEnd) {
  using Strings = std::vector<std::string>;
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Block;
    Strings Expected;
  } cases[] = {
      {"wide", DropBlock(true, {u"/w/a.txt", u"/w/\u00e9t\u00e9.txt"}), {"/w/a.txt", "/w/\xC3\xA9t\xC3\xA9.txt"}},
      {"ansi", DropBlock(false, {u"/w/\u00e9.txt", u"/w/b"}), {"/w/\xC3\xA9.txt", "/w/b"}},
      {"no terminator", DropBlock(true, {u"/w/a", u"/w/b"}, false), {"/w/a", "/w/b"}},
      {"none", DropBlock(false, {}), {}},
      {"header only", std::vector<uint8_t>(4, 0), {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ReadDroppedFileNames(c.Block.data(), c.Block.size()), c.Expected) << c.Name;
}

}  // namespace docformbars
