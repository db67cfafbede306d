// The files of the demonstration installation, read back by the host's own readers.
#include <gtest/gtest.h>

#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceFiles.h"
#include "catalog/ResourceUpdates.h"
#include "tests/install/InstallationTestSupport.h"

namespace {

using InstallationFiles = TInstallationTest;

TEST_F(InstallationFiles, TheServersAndTheProductDescriptorRead) {
  // The ID used for installing and the record's name are different things: "ZEB" yields a record
  // named "Client", while for "DemoText" the two agree.
  TServerRecord* client = ClientRegistry().InstallServer("ZEB");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->Name, "Client");
  EXPECT_NE(client->GetState_WindowKindByName("DefaultEditor"), nullptr);

  TServerRecord* demo = ClientRegistry().InstallServer("DemoText");
  ASSERT_NE(demo, nullptr) << "the library lies beside its installation file";
  EXPECT_EQ(demo->Name, "DemoText");
  EXPECT_TRUE(demo->ImplementsFeature("Workfield"));
  TServerWindowKind* text = demo->GetState_WindowKindByName("TEXT");
  ASSERT_NE(text, nullptr);
  // One window kind carries both bars, and the type tells the menu from the toolbar.
  EXPECT_EQ(text->GetBarType("DemoTextMenu"), btMenu);
  EXPECT_EQ(text->GetBarType("DemoTextToolbar"), btToolbar);
  EXPECT_NE(demo->GetCommandByID("OpenObject"), nullptr);
  EXPECT_NE(demo->GetCommandByID("CloseObject"), nullptr);

  TProductInfo* product = GetProductInfo();
  ASSERT_NE(product, nullptr);
  // Compared by pointer, so the product descriptor must lead to the very record installed above,
  // not to an equal one.
  EXPECT_EQ(ImplementingServer(), demo);
  EXPECT_EQ(product->ProductName(), "Zeb Demonstration");
  EXPECT_EQ(product->HRIDVersion(), "1.0");
  EXPECT_TRUE(Dialogs.Shown.empty()) << Dialogs.Shown.front();
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(InstallationFiles, TheResourceFileReadsWithoutErrors) {
  // The registrations come before the parse, whose results are then fetched by ID and cast to the
  // registered resource types.
  RegisterProcessLauncherClasses();
  RegisterCommandTreeClasses();
  RegisterResourceUpdateClasses();
  TServerRecord* demo = ClientRegistry().InstallServer("DemoText");
  ASSERT_NE(demo, nullptr);
  TRCSFile file(demo->RCSFilePath());
  file.Parse(true, false, TFileTokenizer::TMode::Normal, false);
  // Errors while reading would surface as dialogs, so an empty list of shown dialogs stands for a
  // parse without complaints.
  EXPECT_TRUE(Dialogs.Shown.empty()) << Dialogs.Shown.front();
  ASSERT_EQ(file.Resources().size(), 5u);

  // The cast checks the resource's class as well as its presence; a wrong class gives null just as
  // a missing ID does.
  auto* closeAll = dynamic_cast<TProcessLauncher*>(TServerResource::ResourceFromID("PL_DemoText_CloseAll"));
  ASSERT_NE(closeAll, nullptr);
  EXPECT_EQ(closeAll->ServerCommand(), "DemoText:CloseObject");
  EXPECT_EQ(closeAll->Parameters, "ObjectKind=All");
  auto* menu = dynamic_cast<TPLTree*>(TServerResource::ResourceFromID("DemoTextMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->TopLevel);
  // Counts direct children only; the entries inside "&File" are counted separately below.
  ASSERT_EQ(menu->NumOwnedResources(), 2) << "the menus \"&File\" and \"&View\"";
  auto* fileMenu = dynamic_cast<TPLTree*>(menu->GetChildNode(0));
  ASSERT_NE(fileMenu, nullptr);
  EXPECT_EQ(fileMenu->Caption, "&File");
  EXPECT_EQ(fileMenu->NumOwnedResources(), 3);
  EXPECT_EQ(closeAll->ShortCut1().Text(), "Ctrl+Shift+W");
  auto* toolbar = dynamic_cast<TPLTree*>(TServerResource::ResourceFromID("DemoTextToolbar"));
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(toolbar->TopLevel);
  EXPECT_EQ(toolbar->NumOwnedResources(), 3) << "two buttons around a separator";
  // The parsed resources are found through a global lookup by ID, so they are destroyed here and
  // do not carry over into another test.
  TServerResource::DestroyAllInstances();
}

}  // namespace
