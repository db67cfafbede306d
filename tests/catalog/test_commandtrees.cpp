/*
 * Builds command trees, links, launchers and recorded updates in memory and checks how they are
 * copied, edited, replayed, restored and searched. Resources enter one global list when they are
 * constructed and are found there by ID, so a test can name a resource by text before or after it
 * exists. User edits go through the Update_ methods, which change the tree and leave a record that
 * can be replayed on another installation or undone. The classes must be registered before a
 * resource is created from its class name, and emptying the list ends the life of everything in
 * it. The later fixtures add launchers and then a fake source of form actions to the first one.
 */
#include "catalog/CommandTrees.h"

#include <gtest/gtest.h>

#include "catalog/HotKeyStrings.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceUpdates.h"
#include "platform/MessageBox.h"

namespace {

// Starts and ends each test with an empty resource list and collects message boxes as text, so a
// report can be checked without a dialog opening.
class CommandTreesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCommandTreeClasses();
    RegisterResourceUpdateClasses();
    ResourcesList().DeleteAll();
    // The back end captures this fixture and answers mrOk to every box. TearDown has to remove it,
    // or a later box would write into a destroyed Boxes.
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& r) {
      Boxes.push_back(r.Message);
      return mrOk;
    });
  }
  void TearDown() override {
    SetMessageBoxBackEnd({});
    ResourcesList().DeleteAll();
  }

  // The raw pointer is not deleted by the tests: the new tree is in the resource list, and
  // DeleteAll disposes of it. No pointer from here may be used after that call.
  static TPLTree* Tree(std::string_view id, bool system = true) { return new TPLTree(id, system); }
  // The launcher is stored only as an ID, so a link may name one that does not exist. The tree
  // takes the link as its last child.
  static TPLLink* Link(TPLTree& tree, std::string_view id, std::string_view pl, bool system = true) {
    auto* link = new TPLLink(id, system);
    link->ProcessLauncherID = std::string(pl);
    tree.AddOwnedResource(link);
    return link;
  }
  // Returns the children's IDs in container order, which is the order the trees are shown and
  // searched in. Sub-trees are listed but not entered.
  static std::vector<std::string> ChildIDs(const TPLTree& tree) {
    std::vector<std::string> ids;
    for (const TPLTreeNode* child : tree.Container) ids.push_back(child->ID());
    return ids;
  }

  std::vector<std::string> Boxes;
};

using Ids = std::vector<std::string>;

TEST_F(CommandTreesTest, TreeFieldsReadAndUnknownEmptyActionIsNone) {
  TPLTree* tree = Tree("T");
  EXPECT_TRUE(tree->SetFieldValue("emptyaction", "hide"));
  EXPECT_EQ(tree->EmptyAction, TEmptyAction::eHideOnEmpty);
  // The field is known, so the call succeeds even though the value is not; the value falls back to
  // no action and replaces the earlier "hide".
  EXPECT_TRUE(tree->SetFieldValue("EmptyAction", "Vanish"));
  EXPECT_EQ(tree->EmptyAction, TEmptyAction::eNoActionOnEmpty);
  // Text that is not a number also counts as accepted and gives 0. Only an unknown field name
  // returns false.
  EXPECT_TRUE(tree->SetFieldValue("Columns", "x"));
  EXPECT_EQ(tree->ColumnCount, 0);
  EXPECT_TRUE(tree->SetFieldValue("TopLevel", "TRUE"));
  EXPECT_TRUE(tree->TopLevel);
  EXPECT_FALSE(tree->SetFieldValue("Colour", "1"));
}

TEST_F(CommandTreesTest, InsertOwnedResourceRefusesPastTheEndAndNonNodes) {
  TPLTree* tree = Tree("T");
  auto* change = new TResourceChange("C", true);
  // The tree is empty, so 0 is the only valid position and 1 is already past the end.
  EXPECT_FALSE(tree->InsertOwnedResource(new TPLTreeSeparator("S", true), 1));
  // Position 0 is valid here, so the refusal can only come from the type: a change is a resource
  // but not a tree node.
  EXPECT_FALSE(tree->InsertOwnedResource(change, 0));
  // The separator refused above is still in the resource list, is found by its ID and can be
  // inserted at a valid position.
  EXPECT_TRUE(tree->InsertOwnedResource(TServerResource::ResourceFromID("S"), 0));
  EXPECT_EQ(ChildIDs(*tree), Ids{"S"});
}

TEST_F(CommandTreesTest, ATreeNeverBecomesPartOfItself) {
  TPLTree* outer = Tree("Outer");
  TPLTree* inner = Tree("Inner");
  EXPECT_TRUE(outer->InsertOwnedResource(inner, 0));
  // Two kinds of loop are refused: a tree put into itself, and a tree put into one that it already
  // holds.
  EXPECT_FALSE(outer->InsertOwnedResource(outer, 0));
  EXPECT_FALSE(inner->InsertOwnedResource(outer, 0));
  EXPECT_TRUE(outer->Holds(*inner));
  EXPECT_FALSE(inner->Holds(*outer));
  EXPECT_EQ(ChildIDs(*inner), Ids{});

  // From text: an insertion whose tree holds the insertion's own target is not executed.
  ResourcesList().DeleteAll();
  // Here the insertion owns Node, Node holds Target, and Target is where Node should go. Carrying
  // it out would close a loop, so Target must stay empty.
  auto* insertion = new TResourceInsertion("I", true);
  TPLTree* node = Tree("Node");
  TPLTree* target = Tree("Target");
  node->AddOwnedResource(target);
  insertion->TargetResourceID = "Target";
  insertion->InsertType = TResourceInsertionType::ritFirst;
  ASSERT_TRUE(insertion->AddOwnedResource(node));
  TResourceUpdate::ExecuteAllUpdates(true);
  EXPECT_EQ(ChildIDs(*target), Ids{});
  EXPECT_EQ(CheckTreeNesting({node, target}, 256), "");
}

TEST_F(CommandTreesTest, TreeCopyWithUnknownOriginalReportsOnceAndIsNotRetried) {
  TPLTree* host = Tree("Host");
  auto* copy = new TPLTreeCopy("Copy", true);
  copy->OriginalPLTreeID = "Missing";
  copy->IDSuffix = "_2";
  host->AddOwnedResource(copy);
  host->CreateTreeCopies();
  // The copy is tried a second time directly. A missing original counts as dealt with after the
  // first attempt, so only one message appears.
  TPLTree::MakeTreeCopy(*copy);
  EXPECT_EQ(Boxes, Ids{"Could not create tree copy Copy. Original ID = Missing"});
  EXPECT_TRUE(host->Container.empty());
}

TEST_F(CommandTreesTest, TreeCopyWithoutSuffixIsTriedAgain) {
  auto* copy = new TPLTreeCopy("Copy", true);
  copy->OriginalPLTreeID = "Orig";
  copy->CreateTree = true;
  // A missing suffix, unlike a missing original, leaves the copy open: each pass tries again and
  // reports again, and Copied stays false.
  TPLTree::CreateAllCopies();
  TPLTree::CreateAllCopies();
  EXPECT_EQ(Boxes, (Ids{"Tree copy Copy has no id suffix.", "Tree copy Copy has no id suffix."}));
  EXPECT_FALSE(copy->Copied);
}

TEST_F(CommandTreesTest, TreeCopyReplicatesOriginalAndRepointsLinks) {
  TPLTree* orig = Tree("Orig");
  orig->PopupKey = "Ctrl+E";
  orig->Hint = "not copied";
  TPLTree* sub = Tree("Sub");
  orig->AddOwnedResource(sub);
  Link(*sub, "L1", "PL_A");
  Link(*orig, "L2", "PL_B");
  new TPLLink("PL_A_X", true);  // stands for a launcher with the suffixed ID
  TPLTree* host = Tree("Host");
  auto* copy = new TPLTreeCopy("Copy", true);
  copy->OriginalPLTreeID = "Orig";
  copy->IDSuffix = "_X";
  // A copied link is pointed at the suffixed launcher only if that ID exists. PL_A becomes PL_A_X,
  // but there is no PL_B_X, so the second link keeps PL_B.
  copy->UpdatePLSuffix = "_X";
  host->AddOwnedResource(copy);
  ProcessLoadedResources();

  ASSERT_EQ(ChildIDs(*host), Ids{"Orig_X"});
  TPLTree* made = TPLTree::PLTreeFromID("Orig_X");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->OriginalTreeId, "Orig");
  EXPECT_EQ(made->PopupKey, "Ctrl+E");
  // The popup key is carried over to the copy while the hint is not, although both were set on the
  // original.
  EXPECT_EQ(made->Hint, "");
  EXPECT_EQ(ChildIDs(*made), (Ids{"Sub_X", "L2_X"}));
  EXPECT_EQ(static_cast<TPLLink*>(TPLTree::PLTreeFromID("Sub_X")->Container[0])->ProcessLauncherID, "PL_A_X");
  EXPECT_EQ(static_cast<TPLLink*>(made->Container[1])->ProcessLauncherID, "PL_B");
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(CommandTreesTest, BuiltInCopyIsMadeOnceWithoutPopupKeys) {
  TPLTree* bar = Tree("Bar");
  bar->PopupKey = "F2";
  Link(*bar, "L", "PL");
  bar->CreateBuiltInCopy();
  // The second call must find the copy already made. The popup key is left out of it, unlike in a
  // copy made through TPLTreeCopy.
  bar->CreateBuiltInCopy();
  EXPECT_EQ(bar->BuiltInCopyID, "Bar_BuiltIn");
  TPLTree* copy = TPLTree::PLTreeFromID("Bar_BuiltIn");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsSystemResource);
  EXPECT_EQ(copy->PopupKey, "");
  EXPECT_EQ(ChildIDs(*copy), Ids{"L_BuiltIn"});
  EXPECT_EQ(TPLTree::PLTreeFromID("Bar_BuiltIn_BuiltIn"), nullptr);
}

TEST_F(CommandTreesTest, PLUsageCountsLinksOfTopLevelTrees) {
  TPLTree* bar = Tree("Bar");
  bar->TopLevel = true;
  TPLTree* sub = Tree("Sub");
  bar->AddOwnedResource(sub);
  Link(*bar, "L1", "PL");
  Link(*sub, "L2", "PL");
  Link(*sub, "L3", "pl");
  TPLTree* other = Tree("Other");  // not top-level
  Link(*other, "L4", "PL");
  // L1 and L2 count. L3 does not, because the launcher ID is compared with its case here, and L4
  // sits in a tree outside the one being counted.
  EXPECT_EQ(bar->GetPLUsage("PL"), 2);
  // The global count starts from top-level trees only, so L4 is missed because Other is not one.
  // Sub is reached through Bar and not counted twice.
  EXPECT_EQ(TPLTree::GetGlobalPLUsage("PL"), 2);
}

// ---- User changes -----------------------------------------------------------------------------------

TEST_F(CommandTreesTest, RenamingAnInstalledEntryTwiceAndRestoring) {
  TPLTree* menu = Tree("Menu");
  menu->Caption = "&File";
  menu->Update_Change("&Files", "", "");
  // Each edit adds its own record instead of replacing the last one, and each record holds only
  // the field that changed.
  menu->Update_Change("F&iles", "", "");
  EXPECT_EQ(menu->Caption, "F&iles");
  ASSERT_EQ(menu->NumUserUpdates(), 2);
  auto* second = dynamic_cast<TResourceChange*>(menu->GetUserUpdate(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->NumFieldsUpdated(), 1);
  EXPECT_EQ(second->GetUpdatedField(0), "Caption");
  // Restoring goes back past both edits to the installed caption and drops their records.
  menu->RestoreInstallationState();
  EXPECT_EQ(menu->Caption, "&File");
  EXPECT_EQ(menu->NumUserUpdates(), 0);
}

// Records an edit on an installed tree, empties the registry's user side, rebuilds the installation
// with `installed` children and replays the recorded update read back from its field texts.
struct TReplayCase {
  const char* Name;
  Ids Recorded;     // the installed children when the user edits
  int InsertAt;     // -1: the edit is a deletion of the last recorded child
  Ids Installed;    // the installed children at the next start
  Ids Expected;     // after replay
};

TEST_F(CommandTreesTest, UserUpdatesReplayOverAChangedInstallation) {
  const TReplayCase cases[] = {
      {"first into empty", {}, 0, {"A", "B"}, {"N", "A", "B"}},
      {"after last entry", {"A", "X"}, 2, {"A", "X", "Y"}, {"A", "X", "N", "Y"}},
      {"before entry", {"A", "X"}, 1, {"X", "A"}, {"N", "X", "A"}},
      {"deleted entry gone", {"A", "X"}, -1, {"A"}, {"A"}},
  };
  for (const TReplayCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResourcesList().DeleteAll();
    TPLTree* bar = Tree("Bar");
    for (const std::string& id : c.Recorded) Link(*bar, id, "PL");
    TPLLink* node = c.InsertAt >= 0 ? new TPLLink("N", false) : nullptr;
    if (node)
      bar->Update_InsertNewNode(node, c.InsertAt);
    else
      bar->Update_DeleteNode(bar->Container.back());
    ASSERT_EQ(bar->NumUserUpdates(), 1);
    TResourceUpdate* update = bar->GetUserUpdate(0);
    // With no neighbours to refer to, the insertion is recorded as "first" with no reference IDs.
    if (c.Recorded.empty()) {
      auto* insertion = static_cast<TResourceInsertion*>(update);
      EXPECT_EQ(insertion->InsertType, TResourceInsertionType::ritFirst);
      EXPECT_EQ(insertion->NumReferenceIds(), 0);
    }
    // Keep the recorded fields, drop the installation and the update.
    std::vector<std::string> names, values;
    // Names and values are parallel lists and hold everything that survives. They and the class
    // name are read before DeleteAll, which ends the life of the update.
    update->GetFieldNames(names);
    update->GetFieldValues(values);
    const std::string className = update->GetClassName();
    ResourcesList().DeleteAll();

    TPLTree* installed = Tree("Bar");
    for (const std::string& id : c.Installed) Link(*installed, id, "PL");
    // The update is made anew from its class name, which works only because the fixture registered
    // the update classes.
    TServerResource* replay = TServerResource::CreateServerResource("_User", false, className);
    for (size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(replay->SetFieldValue(names[i], values[i])) << names[i];
    // The inserted node is not among the field texts, so it is added separately. The old node
    // belongs to the emptied list and is only tested for null here.
    if (node) replay->AddOwnedResource(new TPLLink("N", false));
    TResourceUpdate::ExecuteAllUpdates(false);
    // The position follows recorded neighbours, not the index. N was put at 2 after A and X; with
    // A, X, Y installed it lands after X and before Y. N put at 1 before X goes to the front when
    // the installation now lists X, A.
    EXPECT_EQ(ChildIDs(*installed), c.Expected);
    // A deletion whose entry is already gone still counts as executed and stays on the tree's list
    // of user updates.
    EXPECT_TRUE(static_cast<TResourceUpdate*>(replay)->Executed);
    EXPECT_EQ(installed->NumUserUpdates(), 1);
  }
}

TEST_F(CommandTreesTest, ChangeWithMissingTargetStaysUnexecuted) {
  auto* change = TServerResource::CreateUser<TResourceChange>();
  change->TargetResourceID = "Gone";
  change->AddUpdate("Caption", "x");
  // The argument picks the kind of update to run: false runs the user's and true the system's.
  // This one finds no target, so it is not marked as executed and the later pass can try it again.
  TResourceUpdate::ExecuteAllUpdates(false);
  EXPECT_FALSE(change->Executed);
  TPLTree* tree = Tree("Other");
  EXPECT_EQ(tree->NumUserUpdates(), 0);
  // Once the target returns the change applies.
  TPLTree* target = Tree("Gone");
  TResourceUpdate::ExecuteAllUpdates(false);
  EXPECT_EQ(target->Caption, "x");
}

TEST_F(CommandTreesTest, SystemUpdatesAreNeverOnATargetsList) {
  TPLTree* tree = Tree("T");
  auto* change = new TResourceChange("C", true);
  change->TargetResourceID = "T";
  change->AddUpdate("Caption", "New");
  // A pass over user updates must leave the system change alone. The system pass then applies it,
  // but without listing it on the target, so a restore has nothing of it to undo.
  TResourceUpdate::ExecuteAllUpdates(false);
  EXPECT_FALSE(change->Executed);
  TResourceUpdate::ExecuteAllUpdates(true);
  EXPECT_EQ(tree->Caption, "New");
  EXPECT_EQ(tree->NumUserUpdates(), 0);
}

TEST_F(CommandTreesTest, NumberedFields) {
  TResourceChange change("", false);
  // Writing index 3 into an empty change makes four slots, 0 to 3. The skipped ones hold empty
  // text, and the list of new values can be read at the same indexes.
  EXPECT_TRUE(change.SetFieldValue("Field3", "Caption"));
  EXPECT_EQ(change.NumFieldsUpdated(), 4);
  EXPECT_EQ(change.GetUpdatedField(0), "");
  EXPECT_EQ(change.GetUpdatedField(3), "Caption");
  EXPECT_EQ(change.GetNewValue(3), "");
  EXPECT_TRUE(change.SetFieldValue("value0", "v"));
  EXPECT_EQ(change.GetNewValue(0), "v");
  // Refused are a suffix that is not a number, a sign, an index above 65535 and a missing index.
  // The limit keeps a damaged text from demanding a huge list.
  for (const char* bad : {"FieldX", "Field-1", "Field65536", "Value99999999", "Field"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(change.SetFieldValue(bad, "x"));
  }
  // 65535 is the highest index accepted, which makes 65536 slots.
  EXPECT_TRUE(change.SetFieldValue("Field65535", "x"));
  EXPECT_EQ(change.NumFieldsUpdated(), 65536);

  TResourceInsertion insertion("", false);
  EXPECT_TRUE(insertion.SetFieldValue("RefID1", "B"));
  EXPECT_FALSE(insertion.SetFieldValue("RefID70000", "B"));
  // RefID1 made two slots, and the refused RefID70000 must not have added more.
  EXPECT_EQ(insertion.NumReferenceIds(), 2);
  // The insert type is read without regard to case, and text it does not know falls back to
  // "first" and is still accepted.
  for (auto [text, type] : {std::pair{"after", TResourceInsertionType::ritAfter}, {"BEFORE", TResourceInsertionType::ritBefore},
                            {"Anything", TResourceInsertionType::ritFirst}}) {
    EXPECT_TRUE(insertion.SetFieldValue("InsertType", text));
    EXPECT_EQ(insertion.InsertType, type) << text;
  }
}

TEST_F(CommandTreesTest, RemoveAllLinksToRecordsDeletionsInEverySubTree) {
  TPLTree* bar = Tree("Bar");
  TPLTree* sub = Tree("Sub");
  bar->AddOwnedResource(sub);
  Link(*bar, "A", "PL");
  Link(*bar, "B", "Other");
  Link(*sub, "C", "PL");
  // Only the ID matters to the call, so a link with the ID PL stands in the launcher's place.
  TPLLink launcher("PL", true);
  bar->Update_RemoveAllLinksTo(launcher);
  EXPECT_EQ(ChildIDs(*bar), (Ids{"Sub", "B"}));
  EXPECT_TRUE(sub->Container.empty());
  // Each deletion is recorded on the tree that lost the link: A on Bar and C on Sub.
  EXPECT_EQ(bar->NumUserUpdates(), 1);
  EXPECT_EQ(sub->NumUserUpdates(), 1);
  // Restoring Bar reaches into Sub as well, and A comes back at its old place between Sub and B,
  // not at the end.
  bar->RestoreInstallationState();
  EXPECT_EQ(ChildIDs(*bar), (Ids{"Sub", "A", "B"}));
  EXPECT_EQ(ChildIDs(*sub), Ids{"C"});
}

}  // namespace

namespace {

class TreeLookupsTest : public CommandTreesTest {
 protected:
  // The base set-up runs first, as it empties the resource list; the launcher classes are
  // registered on top of it.
  void SetUp() override {
    CommandTreesTest::SetUp();
    RegisterProcessLauncherClasses();
  }
  // Makes a system launcher through its text fields, so the shortcut goes through the same parsing
  // as a loaded one. The default command is there for tests that only need some command.
  static TProcessLauncher* Launcher(std::string_view id, std::string_view shortcut, std::string_view caption = "",
                                    std::string_view command = "SRV:Run") {
    auto* launcher = new TProcessLauncher(id, true);
    launcher->SetFieldValue("Shortcut1", shortcut);
    launcher->SetFieldValue("Caption", caption);
    launcher->SetServerCommand(std::string(command));
    return launcher;
  }
};

TEST_F(TreeLookupsTest, KeyLookupTakesTheFirstInDisplayOrder) {
  int f5 = 0, shift = 0, shiftF5 = 0, shiftMods = 0;
  // The key codes come from the same parser the launchers use, so the test does not fix any
  // numbers of its own.
  ShortcutTextToKey("F5", f5, shift);
  ShortcutTextToKey("Shift+F5", shiftF5, shiftMods);
  TPLTree* table = Tree("Keys");
  TPLTree* sub = Tree("Sub");
  // This launcher has the right key and is linked first, yet it is passed over; what sets it apart
  // from the others is the command beginning with @.
  Launcher("Internal", "F5", "", "@SRV:Hidden");
  Launcher("InSub", "F5");
  Launcher("Later", "F5");
  Link(*table, "LI", "Internal");
  Link(*table, "LM", "Missing");
  table->AddOwnedResource(sub);
  Link(*sub, "LS", "InSub");
  Link(*table, "LL", "Later");
  // The walk enters Sub at its place among the children, so InSub is met before Later. The link to
  // a launcher that does not exist is skipped without ending the search.
  TProcessLauncher* hit = table->GetPLForKey(f5, static_cast<int16_t>(shift));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->ID(), "InSub");
  // The modifiers must match as well: F5 is taken, but Shift+F5 finds nothing. Key 0 means no key
  // and matches nothing.
  EXPECT_EQ(table->GetPLForKey(shiftF5, static_cast<int16_t>(shiftMods)), nullptr);
  EXPECT_EQ(table->GetPLForKey(0, 0), nullptr);
}

TEST_F(TreeLookupsTest, KeyPathAndPopupAndCommand) {
  Launcher("Open", "", "&Open", "SRV:Open");
  TPLTree* bar = Tree("Bar");
  bar->Caption = "Menu";
  TPLTree* file = Tree("File");
  file->Caption = "&File";
  bar->AddOwnedResource(file);
  // The link spells the ID in lower case and still finds the launcher "Open".
  Link(*file, "L", "open");
  std::string path;
  EXPECT_TRUE(bar->GetKeyByPL("OPEN", path));
  // Each step gives the letter after the & in its caption: F from "&File" and O from "&Open".
  // Bar's caption has no &, so it adds nothing.
  EXPECT_EQ(path, "F, O");
  EXPECT_FALSE(bar->GetKeyByPL("Other", path));

  file->PopupKey = "ctrl+e";
  int key = 0, mods = 0;
  ShortcutTextToKey("Ctrl+E", key, mods);
  EXPECT_EQ(bar->GetPopupMenuForKey(key, static_cast<int16_t>(mods)), file);
  EXPECT_EQ(bar->GetPopupMenuForKey(-1, 0), nullptr);
  EXPECT_EQ(bar->GetPLByCommand("srv:open", ""), TProcessLauncher::ProcessLauncherFromID("Open"));
  // The command matches, but the launcher has no such parameters, and both have to agree.
  EXPECT_EQ(bar->GetPLByCommand("srv:open", "X=1"), nullptr);
  EXPECT_EQ(static_cast<TPLLink*>(file->Container[0])->ProcessLauncher(), TProcessLauncher::ProcessLauncherFromID("Open"));
}

}  // namespace

namespace {

TEST_F(TreeLookupsTest, LauncherEditsRecordChangesAndRestore) {
  TProcessLauncher* launcher = Launcher("Open", "", "&Open", "SRV:Open");
  for (const char* caption : {"Open &file", "&Load"}) {
    // The editor's other values are passed in unchanged, so only the caption counts as edited. The
    // call applies the edit and returns the changed fields, and RecordUserChange turns these into
    // a record.
    const TPLFieldChanges fields = launcher->Update_Change("SRV:Open", caption, false, launcher->EditorWidth, launcher->EditorKind,
                                                           launcher->ShortCut2().Text(), launcher->ShortCut1().Text(),
                                                           launcher->Description, launcher->ImageFile, launcher->Parameters);
    ASSERT_NE(RecordUserChange(*launcher, fields), nullptr);
    EXPECT_EQ(launcher->Caption, caption);
  }
  EXPECT_EQ(launcher->NumUserUpdates(), 2);
  // An edit that changed nothing leaves no record, and null is returned.
  EXPECT_EQ(RecordUserChange(*launcher, {}), nullptr);
  TPLTree* menu = Tree("Menu");
  Link(*menu, "L", "Open");
  // Menu has no changes of its own. It counts as changed because a launcher it links to was
  // edited, and restoring Menu restores that launcher too.
  EXPECT_TRUE(menu->ChangedFromInstallation());
  menu->RestoreInstallationState();
  EXPECT_EQ(launcher->Caption, "&Open");
  EXPECT_EQ(launcher->NumUserUpdates(), 0);
}

}  // namespace

namespace {

TEST_F(CommandTreesTest, TreeRepeatMakesOneTreePerIndexPair) {
  auto* repeat = new TPLTreeRepeat("R", true);
  for (auto [field, value] : {std::pair{"Caption", "Item #-*"}, {"Symbol1", "#"}, {"BeginIndex1", "1"}, {"EndIndex1", "2"},
                              {"Symbol2", "*"}, {"BeginIndex2", "1"}, {"EndIndex2", "3"}, {"Popup", "F3"}})
    ASSERT_TRUE(repeat->SetFieldValue(field, value)) << field;
  auto* link = new TPLLink("L", true);
  link->ProcessLauncherID = "PL_#_*";
  repeat->AddOwnedResource(link);
  std::vector<TServerResource*> list;
  // Indexes 1 to 2 and 1 to 3 give 2 * 3 = 6 trees. Both numbers are appended to the ID and
  // replace # and * in the caption and in the link's launcher ID.
  repeat->Expand(list);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list.front()->ID(), "R_1_1");
  EXPECT_EQ(list.back()->ID(), "R_2_3");
  auto* last = static_cast<TPLTree*>(list.back());
  EXPECT_EQ(last->Caption, "Item 2-3");
  EXPECT_EQ(last->PopupKey, "F3");
  // The link owned by the repeat serves as a pattern: each tree gets its own copy with the same
  // suffix as the tree.
  ASSERT_EQ(ChildIDs(*last), Ids{"L_2_3"});
  EXPECT_EQ(static_cast<TPLLink*>(last->Container[0])->ProcessLauncherID, "PL_2_3");

  // Inside a tree a link repeat expands at its place.
  TPLTree* bar = Tree("Bar");
  Link(*bar, "First", "PL");
  Link(*bar, "Last", "PL");
  auto* links = new TPLLinkRepeat("LR", true);
  for (auto [field, value] : {std::pair{"PLID", "Recent_%"}, {"Symbol1", "%"}, {"BeginIndex1", "1"}, {"EndIndex1", "2"}})
    ASSERT_TRUE(links->SetFieldValue(field, value));
  // The repeat itself never becomes a child. Its links take position 1 in ascending order and Last
  // moves behind them.
  EXPECT_TRUE(bar->InsertOwnedResource(links, 1));
  EXPECT_EQ(ChildIDs(*bar), (Ids{"First", "LR_1", "LR_2", "Last"}));
  EXPECT_EQ(static_cast<TPLLink*>(bar->Container[2])->ProcessLauncherID, "Recent_2");
}

}  // namespace

namespace {

// Every launcher has an action (its own address) whose state the test sets by launcher ID.
class TFakeFormActions : public ICurrentFormActions {
 public:
  TFormAction FindAction(const TProcessLauncher& launcher) override { return &launcher; }
  void UpdateAction(TFormAction) override { ++updates; }
  bool IsVisible(TFormAction action) override { return !Hidden(action); }
  bool IsEnabled(TFormAction action) override { return !Hidden(action); }
  // The prefix of the launcher's ID decides the state. The cast is valid because FindAction hands
  // out only launcher addresses as actions.
  bool Hidden(TFormAction action) const {
    return static_cast<const TProcessLauncher*>(action)->ID().starts_with("Hidden");
  }
  int updates = 0;
};

class OverviewTest : public TreeLookupsTest {
 protected:
  void SetUp() override {
    TreeLookupsTest::SetUp();
    SetCurrentFormActions(&actions);
  }
  void TearDown() override {
    // The actions object is a member of the fixture, so the global pointer to it is cleared before
    // the fixture is destroyed.
    SetCurrentFormActions(nullptr);
    TreeLookupsTest::TearDown();
  }
  TFakeFormActions actions;
};

TEST_F(OverviewTest, HotkeyOverview) {
  Launcher("Hidden1", "F2", "&Cut");
  Launcher("Copy", "Ctrl+C", "&Copy");
  Launcher("Numbered", "Ctrl+1", "One");
  TPLTree* hidden = Tree("H");
  hidden->Caption = "&Hidden";
  Link(*hidden, "L1", "Hidden1");
  std::vector<std::string> keys, texts;
  // The only launcher in this tree is hidden, so not even the tree's title is listed.
  hidden->GetAllHotkeys(keys, texts, 1);
  EXPECT_TRUE(keys.empty());

  TPLTree* edit = Tree("E");
  edit->Caption = "&Edit";
  edit->PopupKey = "Ctrl+E";
  Link(*edit, "L2", "Hidden1");
  Link(*edit, "L3", "Numbered");
  edit->GetAllHotkeys(keys, texts, 1);
  // The title has an empty key and the caption without its &. The popup key follows in capitals.
  // The hidden launcher and the one on Ctrl+1 are both left out.
  EXPECT_EQ(keys, (Ids{"", "CTRL+E"}));
  EXPECT_EQ(texts, (Ids{"Edit", "Edit menu"}));

  Link(*edit, "L4", "Copy");
  Link(*edit, "L5", "Copy");
  // The lists are emptied before the call because the expectations cover their whole contents.
  keys.clear();
  texts.clear();
  edit->GetAllHotkeys(keys, texts, 1);
  // Copy is linked twice but listed once.
  EXPECT_EQ(keys, (Ids{"", "CTRL+E", "Ctrl+C"}));
  EXPECT_EQ(texts.back(), "Copy");

  // Without the fake nothing has an action.
  SetCurrentFormActions(nullptr);
  keys.clear();
  texts.clear();
  edit->GetAllHotkeys(keys, texts, 1);
  // The launcher's line is gone, while the title and the popup key stay, since these belong to the
  // tree and need no action.
  EXPECT_EQ(keys, (Ids{"", "CTRL+E"}));
}

// Trees that list an ancestor (as a damaged cache can make them) are walked once each.
TEST_F(OverviewTest, LookupsEndOnTreesThatHoldThemselves) {
  TProcessLauncher* open = Launcher("Open", "Ctrl+O", "&Open", "SRV:Open");
  TPLTree* bar = Tree("Bar");
  bar->Caption = "&Bar";
  bar->TopLevel = true;
  TPLTree* sub = Tree("Sub");
  sub->Caption = "&Sub";
  sub->PopupKey = "F3";
  bar->AddOwnedResource(sub);
  Link(*sub, "L", "Open");
  // Writing to the container directly makes two loops: Sub holds its parent Bar and also itself.
  sub->Container.push_back(bar);  // past InsertOwnedResource, which refuses it
  sub->Container.push_back(sub);
  int key = 0, mods = 0;
  ShortcutTextToKey("Ctrl+O", key, mods);
  EXPECT_EQ(bar->GetPLForKey(key, static_cast<int16_t>(mods)), open);
  // A key that nobody has forces the search through the whole structure, where a walk that did not
  // remember its trees would never end.
  EXPECT_EQ(bar->GetPLForKey(key + 1, static_cast<int16_t>(mods)), nullptr);
  std::string path;
  EXPECT_TRUE(bar->GetKeyByPL("Open", path));
  // Sub has both a popup key and a letter, and the popup key is used: the path shows F3 where S
  // would be.
  EXPECT_EQ(path, "B, F3, O");
  EXPECT_FALSE(bar->GetKeyByPL("Other", path));
  EXPECT_EQ(bar->GetPLUsage("Open"), 1);
  EXPECT_EQ(TPLTree::GetGlobalPLUsage("Open"), 1);
  EXPECT_EQ(bar->GetPLByCommand("SRV:Other", ""), nullptr);
  ShortcutTextToKey("F4", key, mods);
  EXPECT_EQ(bar->GetPopupMenuForKey(key, static_cast<int16_t>(mods)), nullptr);
  std::vector<std::string> keys, texts;
  bar->GetAllHotkeys(keys, texts, 1);
  EXPECT_EQ(keys, (Ids{"", "F3", "Ctrl+O"}));
  std::vector<TFormAction> found;
  std::vector<const TPLTree*> parents;
  bar->GetAllActivePL(found, parents);
  EXPECT_EQ(found, std::vector<TFormAction>{open});
  EXPECT_EQ(CheckTreeNesting({bar}, 10), "the tree Bar holds itself");
  // Cuts Sub back to its first child, the link, so that both loops are gone for the depth checks
  // and for TearDown.
  sub->Container.resize(1);
  // Bar holding Sub makes two levels, so a limit of 2 passes and a limit of 1 is reported.
  EXPECT_EQ(CheckTreeNesting({bar}, 2), "");
  EXPECT_EQ(CheckTreeNesting({bar}, 1), "the tree Bar holds trees nested deeper than 1 levels");
}

TEST_F(OverviewTest, CommandSearch) {
  TProcessLauncher* recent = Launcher("Recent", "");
  recent->Parameters = "ObjectKind=RecentDocument";
  TProcessLauncher* indexed = Launcher("RecentIndexed", "");
  indexed->Parameters = "ObjectKind=RecentDocument|Index=1";
  Launcher("InPopup", "");
  TPLTree* bar = Tree("Bar");
  Link(*bar, "L1", "Recent");
  Link(*bar, "L2", "RecentIndexed");
  Link(*bar, "L3", "Recent");
  TPLTree* popups = Tree("P");
  popups->Caption = "&Popups";
  bar->AddOwnedResource(popups);
  TPLTree* inner = Tree("Inner");
  popups->AddOwnedResource(inner);
  Link(*inner, "L4", "InPopup");
  std::vector<TFormAction> found;
  std::vector<const TPLTree*> parents;
  bar->GetAllActivePL(found, parents);
  // One launcher remains. L3 repeats the first, the second carries Index=1 in its parameters, and
  // InPopup sits inside the popups tree, which is not searched.
  EXPECT_EQ(found, std::vector<TFormAction>{recent});
  // The parents run parallel to the actions found and name the tree that each was found in.
  EXPECT_EQ(parents, std::vector<const TPLTree*>{bar});
  EXPECT_GT(actions.updates, 0);
}

}  // namespace
