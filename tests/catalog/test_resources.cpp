/*
 * Checks the registry of server resources: how IDs are made unique, how classes are created by
 * name, and how user updates are applied, undone and freed. Constructing a test resource with a
 * non-empty ID enters it in the registry, and the tests then read that registry through its
 * lookups and lists. The registry and the class table are shared by the whole process, so the
 * fixture empties the registry and installs its own "Tree" factory before a test, then empties it
 * again and puts the old factory back.
 */
#include "catalog/ServerResources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/RT_Text.h"

namespace {

// A node that holds child resources by index, with one field.
class TTestTree : public TServerResource {
 public:
  using TServerResource::TServerResource;
  TServerResource* Create(std::string_view id, bool isSystem) const override { return new TTestTree(id, isSystem); }
  std::string GetClassName() const override { return "Tree"; }
  // The base fields go in first here and in GetFieldValues, so that a name and its value have the
  // same position in both lists.
  void GetFieldNames(std::vector<std::string>& names) const override {
    TServerResource::GetFieldNames(names);
    names.emplace_back("Caption");
  }
  void GetFieldValues(std::vector<std::string>& values) const override {
    TServerResource::GetFieldValues(values);
    values.push_back(Caption);
  }
  // The base class gets the first try; false means that neither it nor this class knows the field.
  // Field names match without regard to case.
  bool SetFieldValue(std::string_view field, std::string_view value) override {
    if (TServerResource::SetFieldValue(field, value)) return true;
    if (!SameText(field, "Caption")) return false;
    Caption = std::string(value);
    return true;
  }
  TServerResource* GetOwnedResource(int index) const override { return Children.at(static_cast<size_t>(index)); }
  int NumOwnedResources() const override { return static_cast<int>(Children.size()); }
  // An index equal to the current count appends. With two children, 0, 1 and 2 are accepted, while
  // -1 and 3 return false and change nothing.
  bool InsertOwnedResource(TServerResource* resource, int index) override {
    if (index < 0 || index > NumOwnedResources()) return false;
    Children.insert(Children.begin() + index, resource);
    return true;
  }
  // Takes out the pointer only; the child is not freed. The index is not checked, so it must be
  // from 0 to the count less one.
  void DeleteOwnedResource(int index) override { Children.erase(Children.begin() + index); }

  std::string Caption;
  std::vector<TServerResource*> Children;
};

// Overrides nothing but the class name, so Create called on a leaf makes a plain TTestTree.
class TTestLeaf : public TTestTree {
 public:
  using TTestTree::TTestTree;
  std::string GetClassName() const override { return "Link"; }
};

// Sets the target's caption; undo puts the previous one back.
class TTestChange : public TResourceUpdate {
 public:
  using TResourceUpdate::TResourceUpdate;
  TServerResource* Create(std::string_view id, bool isSystem) const override { return new TTestChange(id, isSystem); }
  std::string GetClassName() const override { return "Change"; }
  // The old caption must be read before it is overwritten. Each update remembers just the caption
  // it found, so stacked updates have to be undone from the last to the first. The cast needs a
  // target that is a TTestTree.
  void ApplyToTarget(TServerResource& target) override {
    Previous = static_cast<TTestTree&>(target).Caption;
    target.SetFieldValue("Caption", NewCaption);
  }
  void UndoOnTarget(TServerResource& target) override { target.SetFieldValue("Caption", Previous); }

  std::string NewCaption, Previous;
};

// What the destructors saw of the registry.
struct TDestructionLog {
  // Static, so the counts outlive the logged objects. They also carry over from earlier use, so a
  // test must reset them before counting.
  static inline int Count = 0;
  static inline int SeenInUpdate = 0;
};

class TLoggedResource : public TTestTree {
 public:
  using TTestTree::TTestTree;
  // Runs before the base destructors, so it sees the state of the registry at the moment the
  // object starts to go.
  ~TLoggedResource() override {
    ++TDestructionLog::Count;
    if (ResourcesList().InUpdate()) ++TDestructionLog::SeenInUpdate;
  }
};

class Resources : public ::testing::Test {
 protected:
  // Leftover resources would shift the generated IDs and the counts the tests expect, so the
  // registry is emptied first. The replaced factory is kept for TearDown.
  void SetUp() override {
    TServerResource::DestroyAllInstances();
    previous_ = SetServerResourceFactory("Tree", NewServerResource<TTestTree>);
  }
  void TearDown() override {
    TServerResource::DestroyAllInstances();
    SetServerResourceFactory("Tree", previous_);
  }

  // A user change of the target's caption, applied as the user's edit is.
  static TTestChange* UserChange(TTestTree* target, const std::string& caption) {
    auto* change = TServerResource::CreateUser<TTestChange>();
    change->TargetResourceID = target->ID();
    change->NewCaption = caption;
    // Applying directly does not go through the update's own execution, so Executed is set by hand
    // below; an undo skips an update without that mark.
    change->ApplyToTarget(*target);
    change->Executed = true;
    target->AddUserUpdate(change);
    return change;
  }

  // Lists the IDs in registry order, so comparisons also check where a new entry lands, not just
  // which entries exist.
  static std::vector<std::string> RegisteredIDs() {
    std::vector<std::string> ids;
    for (int i = 0; i < ResourcesList().GetCount(); ++i) ids.push_back(ResourcesList().GetItem(i)->ID());
    return ids;
  }

 private:
  TServerResourceFactory previous_ = nullptr;
};

TEST_F(Resources, UniqueIDs) {
  auto* first = new TTestTree("Edit", true);
  auto* second = new TTestTree("Edit", true);
  // Both "Edit" and "Edit1" are taken when case is ignored, so the first free number is 2. It is
  // added to the spelling asked for, which gives "EDIT2".
  auto* third = new TTestTree("EDIT", true);
  EXPECT_EQ(first->ID(), "Edit");
  EXPECT_EQ(second->ID(), "Edit1");
  EXPECT_EQ(second->PreferredID(), "Edit");
  EXPECT_EQ(third->ID(), "EDIT2") << "IDs are unique without regard to case";
  EXPECT_EQ(TServerResource::ResourceFromID("edit1"), second);

  auto* user = TServerResource::CreateUser<TTestTree>();
  auto* user1 = TServerResource::CreateUser<TTestTree>();
  EXPECT_EQ(user->ID(), "_User");
  EXPECT_EQ(user1->ID(), "_User1");
  EXPECT_FALSE(user->IsSystemResource);
  // Deleting a registered resource also takes it out of the registry, so "_User" is free for the
  // next user resource. That one is added at the end, after "_User1".
  delete user;
  EXPECT_EQ(TServerResource::ResourceFromID("_User"), nullptr);
  EXPECT_EQ(TServerResource::CreateUser<TTestTree>()->ID(), "_User");
  EXPECT_EQ(RegisteredIDs(), (std::vector<std::string>{"Edit", "Edit1", "EDIT2", "_User1", "_User"}));
}

TEST_F(Resources, UnregisteredResourcesAndLookups) {
  auto* registered = new TTestTree("A", true);
  {
    // Made without an ID (as the cache loader makes them): not registered, and freeing it leaves a
    // registered resource of the same ID alone.
    TTestTree loose("", true);
    EXPECT_EQ(loose.ID(), "");
    EXPECT_EQ(ResourcesList().GetCount(), 1);
  }
  EXPECT_EQ(TServerResource::ResourceFromID("A"), registered);

  // A lookup by ID yields a pair of positions for GetResourceFromIndex. A miss is told by index
  // being -1, so callers have to test index before using the pair.
  int bucket = -1, index = -1;
  ResourcesList().GetResourceIndexFromID("a", bucket, index);
  ASSERT_GE(bucket, 0);
  EXPECT_EQ(ResourcesList().GetResourceFromIndex(bucket, index), registered);
  ResourcesList().GetResourceIndexFromID("missing", bucket, index);
  EXPECT_EQ(index, -1);
  EXPECT_THROW(ResourcesList().GetItem(1), EListError);

  auto* twin = new TTestTree("", true);
  twin->SourceFile = "twin";
  ResourcesList().AddResource(twin);  // empty ID is free
  EXPECT_EQ(TServerResource::ResourceFromID(""), twin);
  // The refused object is a local, so the registry must not keep a pointer to it; the count of 1
  // further down shows that it did not.
  TTestTree clash("", true);
  EXPECT_THROW(ResourcesList().AddResource(&clash), EListError) << "the invariant of unique IDs holds";

  // Removing by ID unregisters without freeing, so the object still has to be deleted below.
  ResourcesList().RemoveResource("A");
  EXPECT_EQ(TServerResource::ResourceFromID("A"), nullptr);
  EXPECT_EQ(ResourcesList().GetCount(), 1);
  delete registered;  // no longer registered: nothing to take out
  EXPECT_EQ(ResourcesList().GetCount(), 1);
}

TEST_F(Resources, ClassTable) {
  TStringList names;
  TServerResource::GetAllClassNames(names);
  std::vector<std::string> got;
  for (int i = 0; i < names.Count(); ++i) got.push_back(names.Strings(i));
  EXPECT_EQ(got, (std::vector<std::string>{"PL", "Link", "Separator", "Tree", "Change", "Deletion", "Insertion",
                                           "TreeCopy", "LinkRepeat", "TreeRepeat", "PLRepeat"}));

  // The class name is matched without regard to case: "tree" finds the factory that SetUp
  // installed under "Tree".
  TServerResource* tree = TServerResource::CreateServerResource("T1", false, "tree");
  ASSERT_NE(tree, nullptr);
  EXPECT_NE(dynamic_cast<TTestTree*>(tree), nullptr);
  EXPECT_EQ(tree->ID(), "T1");
  EXPECT_FALSE(tree->IsSystemResource);
  EXPECT_EQ(TServerResource::CreateServerResource("M", true, "Menu"), nullptr);
  // A null factory leaves the name in the table but without a class, and creation then returns
  // null just as for an unknown name. The old factory is put back because TearDown restores only
  // "Tree".
  const TServerResourceFactory linkRepeat = SetServerResourceFactory("LinkRepeat", nullptr);
  EXPECT_EQ(TServerResource::CreateServerResource("L", true, "LinkRepeat"), nullptr) << "a name without a class";
  SetServerResourceFactory("LinkRepeat", linkRepeat);
  EXPECT_EQ(ResourcesList().GetCount(), 1);
  // Setting a factory for a name outside the table throws, whereas creating by such a name merely
  // returns null.
  EXPECT_THROW(SetServerResourceFactory("Menu", NewServerResource<TTestTree>), EListError);

  // Create makes a new object of the same class and registers it like any other. "T1" is taken, so
  // the copy becomes "T11".
  TServerResource* same = tree->Create("T1", true);
  EXPECT_EQ(same->ID(), "T11");
  EXPECT_EQ(same->GetClassName(), "Tree");
}

TEST_F(Resources, ChangesDeepDownAndTheirUndo) {
  auto* bar = new TTestTree("Bar", true);
  auto* menu = new TTestTree("Menu", true);
  auto* sub = new TTestTree("Sub", true);
  auto* entry = new TTestTree("Entry", true);
  entry->Caption = "Open";
  bar->AddOwnedResource(menu);
  menu->AddOwnedResource(sub);
  sub->AddOwnedResource(entry);
  // Building the tree by adding owned resources does not count as a change; only the user updates
  // below do.
  EXPECT_FALSE(bar->ChangedFromInstallation());

  UserChange(entry, "Open...");
  UserChange(entry, "&Open");
  EXPECT_EQ(entry->Caption, "&Open");
  EXPECT_TRUE(bar->ChangedFromInstallation()) << "a user update three levels down";
  EXPECT_TRUE(menu->ChangedFromInstallation());

  // Called on the top resource alone, so the restore has to walk down through menu and sub to
  // reach the updates on entry.
  bar->RestoreInstallationState();
  EXPECT_EQ(entry->Caption, "Open") << "undone from the last update to the first";
  EXPECT_EQ(entry->NumUserUpdates(), 0);
  EXPECT_FALSE(bar->ChangedFromInstallation());
  EXPECT_EQ(RegisteredIDs(), (std::vector<std::string>{"Bar", "Menu", "Sub", "Entry"})) << "the updates are freed";
}

TEST_F(Resources, RemoveAllUserResources) {
  auto* bar = new TTestTree("Bar", true);
  auto* entry = new TTestTree("Entry", true);
  bar->AddOwnedResource(entry);
  entry->Caption = "Installed";
  UserChange(entry, "Mine");
  auto* userTree = TServerResource::CreateUser<TTestTree>();
  UserChange(userTree, "changed too");
  TServerResource::CreateUser<TTestLeaf>();
  // An update recorded on a resource that owns nothing and whose owner is not asked.
  auto* lonely = new TTestLeaf("Lonely", true);
  lonely->Caption = "Lonely";
  UserChange(lonely, "Edited");
  // An update that never found its target.
  TServerResource::CreateUser<TTestChange>()->TargetResourceID = "Gone";

  // Nine resources are registered here: three system ones and six user ones, namely four changes,
  // the user tree and the user leaf. Only the system ones may remain, with their captions undone.
  TServerResource::RemoveAllUserResources();

  EXPECT_EQ(RegisteredIDs(), (std::vector<std::string>{"Bar", "Entry", "Lonely"}));
  for (int i = 0; i < ResourcesList().GetCount(); ++i) {
    EXPECT_TRUE(ResourcesList().GetItem(i)->IsSystemResource);
    EXPECT_FALSE(ResourcesList().GetItem(i)->ChangedFromInstallation());
  }
  EXPECT_EQ(entry->Caption, "Installed");
  EXPECT_EQ(lonely->Caption, "Lonely");
}

TEST_F(Resources, FreedUpdateLeavesItsTarget) {
  auto* entry = new TTestTree("Entry", true);
  TTestChange* change = UserChange(entry, "x");
  ASSERT_EQ(entry->NumUserUpdates(), 1);
  // Deleting an update directly, without an undo, must still take it off its target's list, or the
  // target would keep a pointer to freed memory.
  delete change;
  EXPECT_EQ(entry->NumUserUpdates(), 0) << "no dangling update on the target's list";
  EXPECT_FALSE(entry->ChangedFromInstallation());
}

TEST_F(Resources, UpdateFields) {
  TTestChange change("", false);
  EXPECT_TRUE(change.SetFieldValue("targetid", "Menu1"));
  EXPECT_FALSE(change.SetFieldValue("Caption", "x"));
  // The list starts with an entry to show that GetFieldNames replaces the contents instead of
  // adding to them.
  std::vector<std::string> names{"stale"}, defaults, values;
  change.GetFieldNames(names);
  change.GetFieldDefaults(defaults);
  change.GetFieldValues(values);
  EXPECT_EQ(names, std::vector<std::string>{"TargetID"});
  EXPECT_EQ(defaults, std::vector<std::string>{""});
  EXPECT_EQ(values, std::vector<std::string>{"Menu1"});

  // Undo of an update that was never executed changes nothing.
  auto* target = new TTestTree("Menu1", true);
  target->Caption = "kept";
  // The target's ID matches the update's TargetID, so the target can be found; the caption stays
  // because Executed was not set.
  change.UnExecute();
  EXPECT_EQ(target->Caption, "kept");
}

TEST_F(Resources, ListsByClass) {
  auto* tree = new TTestTree("T", true);
  auto* leaf = new TTestLeaf("L", true);
  auto* userLeaf = TServerResource::CreateUser<TTestLeaf>();
  new TTestChange("C", true);

  std::vector<TTestTree*> trees;
  TServerResource::GetAllResourcesByClass<TTestTree>(trees);
  // The lists follow the order of registration. The change is left out, as it does not derive from
  // TTestTree.
  EXPECT_EQ(trees, (std::vector<TTestTree*>{tree, leaf, userLeaf})) << "derived classes count";
  std::vector<TTestLeaf*> leaves;
  TServerResource::AddAllResources<TTestLeaf>(leaves);
  EXPECT_EQ(leaves, (std::vector<TTestLeaf*>{leaf, userLeaf}));
  std::vector<TTestLeaf*> userLeaves;
  TServerResource::AddAllUserResources<TTestLeaf>(userLeaves);
  EXPECT_EQ(userLeaves, std::vector<TTestLeaf*>{userLeaf});
  TStringList ids;
  TServerResource::AddAllResourcesWithIds<TResourceUpdate>(ids);
  ASSERT_EQ(ids.Count(), 1);
  EXPECT_EQ(ids.Strings(0), "C");
}

TEST_F(Resources, DeleteAllFreesAtOnce) {
  TDestructionLog::Count = TDestructionLog::SeenInUpdate = 0;
  // All ask for the same ID, so each one after the first needs a number. Half are system resources
  // and half user ones, and DeleteAll must free both kinds.
  for (int i = 0; i < 1000; ++i) new TLoggedResource("R", i % 2 == 0);
  ASSERT_EQ(ResourcesList().GetCount(), 1000);
  ResourcesList().DeleteAll();
  EXPECT_EQ(TDestructionLog::Count, 1000);
  EXPECT_EQ(TDestructionLog::SeenInUpdate, 1000) << "every resource is freed while the registry is being cleared";
  EXPECT_FALSE(ResourcesList().InUpdate());
  EXPECT_EQ(ResourcesList().GetCount(), 0);
  EXPECT_EQ(TServerResource::ResourceFromID("R"), nullptr);
  // Getting plain "R" without a number shows that the IDs were released along with the objects.
  EXPECT_EQ((new TTestTree("R", true))->ID(), "R");
}

}  // namespace
