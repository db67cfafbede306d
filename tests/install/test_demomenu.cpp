// The demonstration installation's main menu built on a bar manager with the demonstration server
// running: choosing "&File", then "&Close All Documents" closes the open text documents.
#include <gtest/gtest.h>

#include "gui/commands/BarBuilder.h"
#include "gui/commands/PLBarItems.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceFiles.h"
#include "common/Rt_Param.h"
#include "tests/install/DemoServerTestSupport.h"

namespace {

// Form is the only object the fixture deletes; Manager is created on Form and gets no delete of
// its own here.
class DemoMenu : public TDemoServerTest {
 protected:
  DemoMenu() {
    // Both registrations come before the parse, because the test later fetches a parsed resource
    // as a TPLTree by its ID.
    RegisterProcessLauncherClasses();
    RegisterCommandTreeClasses();
    // A missing server record merely skips the parse; the test's assertion on the tree guards what
    // follows.
    if (TServerRecord* demo = InstalledServers().GetState_Editor_ByName("DemoText"))
      TRCSFile(demo->RCSFilePath()).Parse(true, false, TFileTokenizer::TMode::Normal, false);
    plbars::RegisterPLBarItems();
    Form = new gui::TForm(nullptr);
    Form->SetBounds(0, 0, 600, 400);
    Form->HandleNeeded();
    Manager = new xpbars::TxpBarManager(Form);
  }
  ~DemoMenu() override {
    // The form goes before the bars module is reset, and both happen before the base fixture's
    // destructor runs.
    delete Form;
    xpbars::ResetBarsModuleForTests();
  }
  // The item of the links whose caption is the text.
  static xpbars::TxpBarItem* ItemCaptioned(xpbars::TdxBarItemLinks* links, const std::string& caption) {
    // Searches one level only and returns the first match. The caption is compared with its "&",
    // and a link without an item is skipped.
    for (int i = 0; i < links->Count(); ++i)
      if (xpbars::TxpBarItem* item = links->GetItem(i)->Item(); item && item->Caption() == caption) return item;
    return nullptr;
  }

  gui::TForm* Form = nullptr;
  xpbars::TxpBarManager* Manager = nullptr;
};

TEST_F(DemoMenu, FileThenCloseAllDocumentsClosesTheOpenDocument) {
  const std::string path = WriteText("note.txt");
  TTextBuffer buffer(4096, "FileName=" + EscapeParameterValue(path));
  ASSERT_EQ(FClient->SendCommand("%Workfield%:OpenObject", buffer, nullptr), S_OK);
  // Proves that a document is open, so that the zero at the end can only come from the click.
  ASSERT_EQ(DocumentCount(), 1);

  TPLTree* tree = TPLTree::PLTreeFromID("DemoTextMenu");
  ASSERT_NE(tree, nullptr);
  xpbars::TxpBar* bar = plbars::BuildBarFromTree(Manager, tree, nullptr, nullptr, false, false, false, true);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsMainMenu());
  auto* file = dynamic_cast<plbars::TZebSubItem*>(ItemCaptioned(bar->ItemLinks(), "&File"));
  ASSERT_NE(file, nullptr);
  ASSERT_NE(ItemCaptioned(bar->ItemLinks(), "&View"), nullptr);
  // Popup has to precede the search in the sub-menu's links.
  file->Popup();  // what opening the sub-menu does first
  xpbars::TxpBarItem* closeAll = ItemCaptioned(file->ItemLinks(), "&Close All Documents");
  ASSERT_NE(closeAll, nullptr);
  EXPECT_NE(closeAll->ShortCut(), 0) << "the menu shows the command's shortcut";
  // The count is read straight after the click with no messages pumped, so the command must have
  // finished when Click returns.
  closeAll->Click();
  EXPECT_EQ(DocumentCount(), 0);
}

}  // namespace
