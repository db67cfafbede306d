// Command trees: menus, toolbars, popups and hotkey tables. A tree holds an ordered list of nodes,
// each a link to a process launcher, a separator or a sub-tree; the nodes are registered resources
// that the registry owns. Tree copies stand for a replica of another tree made once the resource
// files are read.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/FormActions.h"
#include "catalog/ServerResources.h"

class TProcessLauncher;
class TPLTreeNode;

// The entries of a cache being loaded, as the registry will hold them by (bucket, index): the
// buckets one after another, each entry with its tree node (nil for an entry that is no tree node)
// and the number of the tree there in the load's list of trees (-1 for a node that is no tree).
class TCachedNodeIndex {
 public:
  struct TEntry {
    TPLTreeNode* Node = nullptr;
    int32_t TreeNumber = -1;
  };
  // Entries added from here on belong to the next bucket; called once before each bucket's first.
  void StartBucket() { FBucketStart.push_back(static_cast<uint32_t>(FEntries.size())); }
  void Add(TPLTreeNode* node, int32_t treeNumber) { FEntries.push_back({node, treeNumber}); }
  // The entry at (bucket, index), nil when there is none.
  const TEntry* Find(int32_t bucket, int32_t index) const {
    if (bucket < 0 || static_cast<size_t>(bucket) >= FBucketStart.size() || index < 0) return nullptr;
    const size_t start = FBucketStart[static_cast<size_t>(bucket)];
    const size_t end = static_cast<size_t>(bucket) + 1 < FBucketStart.size() ? FBucketStart[static_cast<size_t>(bucket) + 1]
                                                                              : FEntries.size();
    return static_cast<size_t>(index) < end - start ? &FEntries[start + static_cast<size_t>(index)] : nullptr;
  }

 private:
  std::vector<uint32_t> FBucketStart;
  std::vector<TEntry> FEntries;
};

// A node of a command tree.
class TPLTreeNode : public TServerResource {
 public:
  using TServerResource::TServerResource;
  // A new node of the same class with preferred ID FID + suffix and the given system flag, holding
  // this node's fields (popup keys only when copyHotkeys is set).
  virtual TPLTreeNode* Replicate(std::string_view idSuffix, bool isSystem, bool copyHotkeys) const = 0;
};

// A link to a process launcher, named by its ID.
class TPLLink : public TPLTreeNode {
 public:
  using TPLTreeNode::TPLTreeNode;
  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "Link"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  // Undoes the link's own updates, then restores the linked launcher.
  void RestoreInstallationState() override;
  // The linked launcher's answer (false without one).
  bool ChangedFromInstallation() const override;
  TPLTreeNode* Replicate(std::string_view idSuffix, bool isSystem, bool copyHotkeys) const override;

  // The cache record: the base record and "PLID".
  void LoadFromResStream(TResStream& stream) override;
  void SaveToResStream(TResStream& stream) const override;

  // The registered resource named by "PLID", nil when none.
  TServerResource* LinkedResource() const;
  // The launcher named by "PLID", nil when none.
  TProcessLauncher* ProcessLauncher() const;

  // Field "PLID".
  std::string ProcessLauncherID;
};

class TPLTreeSeparator : public TPLTreeNode {
 public:
  using TPLTreeNode::TPLTreeNode;
  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "Separator"; }
  TPLTreeNode* Replicate(std::string_view idSuffix, bool isSystem, bool copyHotkeys) const override;
};

// What a bar does with a tree that has no visible entry.
enum class TEmptyAction : int { eNoActionOnEmpty = 0, eHideOnEmpty = 1, eDisableOnEmpty = 2 };

class TPLTreeCopy;

class TPLTree : public TPLTreeNode {
 public:
  using TPLTreeNode::TPLTreeNode;
  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "Tree"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  TServerResource* GetOwnedResource(int index) const override;
  // Refuses an index past the end, anything that is neither a node nor a tree copy, and a tree that
  // is this tree or holds it (the tree would contain itself). A tree copy
  // is made at once when the tree has resolved its copies (nothing inserted when it cannot be
  // made), else it waits in the list for CreateTreeCopies.
  bool InsertOwnedResource(TServerResource* resource, int index) override;
  // Takes the child out (not freed) when the index is in range.
  void DeleteOwnedResource(int index) override;
  int NumOwnedResources() const override { return static_cast<int>(Container.size()); }
  TPLTreeNode* Replicate(std::string_view idSuffix, bool isSystem, bool copyHotkeys) const override;

  TPLTreeNode* GetChildNode(int index) const;
  // True when the node is this tree or one of its nodes at any depth.
  bool Holds(const TPLTreeNode& node) const;

  // The launcher of the tree's own button, named by "PLID"; nil when none.
  TProcessLauncher* ProcessLauncher() const;

  // ---- Lookups (children in display order, sub-trees depth-first at their place; a tree met again
  // in one lookup is not walked twice) ----
  // The registered resource with that ID when it is a tree, else nil.
  static TPLTree* PLTreeFromID(std::string_view id);
  // The first linked launcher, not an "@" launcher, whose first or second shortcut has exactly this
  // key and modifier set; nil for key 0 or when none.
  TProcessLauncher* GetPLForKey(int32_t key, int16_t modifiers) const;
  // This tree or the first sub-tree whose popup key equals the shortcut text of key and modifier
  // set (case ignored); nil for key -1 or when none.
  TPLTree* GetPopupMenuForKey(int32_t key, int16_t modifiers);
  // True for the first link to the launcher with that ID (case ignored); path is the access keys
  // down to it, each tree giving its popup key or else its caption's access key, joined by ", ".
  bool GetKeyByPL(std::string_view launcherID, std::string& path) const;
  // The first linked launcher whose ServerCommand and Parameters equal the texts (case ignored).
  TProcessLauncher* GetPLByCommand(std::string_view processString, std::string_view parameters) const;
  // Links in this tree and all its sub-trees whose "PLID" is exactly the ID.
  int GetPLUsage(std::string_view launcherID) const;
  // GetPLUsage summed over every registered top-level tree.
  static int GetGlobalPLUsage(std::string_view launcherID);

  // The hotkey overview at a level (1 for a bar): parallel lists of shortcut texts and descriptions.
  void GetAllHotkeys(std::vector<std::string>& hotkeys, std::vector<std::string>& descriptions, int level) const;
  // The command search: the visible, enabled actions with the tree each was found in, kept parallel.
  void GetAllActivePL(std::vector<TFormAction>& actions, std::vector<const TPLTree*>& parents) const;

  // ---- Copies ----
  // Once: replicates the tree with the suffix "_BuiltIn" as a system resource without popup keys and
  // keeps the new tree's ID in BuiltInCopyID.
  void CreateBuiltInCopy();
  // Once per tree: replaces each tree-copy child (last to first) by the tree it makes, whose own
  // copies are created the same way.
  void CreateTreeCopies();
  // CreateTreeCopies for every registered tree not yet resolved.
  static void CreateAllTreeCopies();
  // Makes the copy of every registered tree copy that stands alone (CreateTree set).
  static void CreateAllCopies();
  // The tree a tree copy makes, nil when none (see TPLTreeCopy).
  static TPLTree* MakeTreeCopy(TPLTreeCopy& copy);

  // ---- Edits that record updates for a system tree (a user tree is changed in place) ----
  // Only the fields that differ, in the order "Caption", "Popup", "Image".
  void Update_Change(std::string_view caption, std::string_view popupKey, std::string_view imageFile);
  // index 0 .. child count; an inserted tree is first made not top-level.
  void Update_InsertNewNode(TPLTreeNode* node, int index);
  void Update_DeleteNode(TPLTreeNode* node);
  // Update_DeleteNode for every link to the launcher, here and in every sub-tree, last to first.
  void Update_RemoveAllLinksTo(const TServerResource& launcher);

  bool CreatedCopies() const { return FCreatedCopies; }

  // ---- The resource cache ----
  // The record keeps the children as (bucket, index) pairs until ResolveChildIDs binds them.
  void LoadFromResStream(TResStream& stream) override;
  void SaveToResStream(TResStream& stream) const override;
  // Turns the pairs read from the cache into children through the load's index of tree nodes
  // (pairs that name an entry that is no node are skipped) and drops them; EResCacheError for a
  // pair outside the index. The numbers of the children that are trees go to subTrees, in order.
  void ResolveChildIDs(const TCachedNodeIndex& nodes, std::vector<uint32_t>& subTrees);
  // The children named by position while the cache is read.
  std::vector<std::pair<int32_t, int32_t>> FChildIndexes;

  std::string Caption;
  std::string PopupKey;   // field "Popup"
  std::string ImageFile;  // field "Image"
  bool TopLevel = false;
  std::string ProcessLauncherID;  // field "PLID"
  TEmptyAction EmptyAction = TEmptyAction::eNoActionOnEmpty;
  int32_t ColumnCount = 0;  // field "Columns"
  std::string Hint;
  // The children in display order; registered resources, not owned.
  std::vector<TPLTreeNode*> Container;
  std::string BuiltInCopyID;
  std::string OriginalTreeId;

 private:
  bool FCreatedCopies = false;
};

// Stands for a copy of another tree.
class TPLTreeCopy : public TPLTreeNode {
 public:
  using TPLTreeNode::TPLTreeNode;
  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "TreeCopy"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  TPLTreeNode* Replicate(std::string_view idSuffix, bool isSystem, bool copyHotkeys) const override;

  std::string OriginalPLTreeID;  // field "OriginalID"
  std::string IDSuffix;
  bool CreateTree = false;
  std::string UpdatePLSuffix;
  // The copy was made (or its original was found missing).
  bool Copied = false;
};

class TReplaceItem;

// A numbered family of links, expanded where it is inserted into a tree.
class TPLLinkRepeat : public TServerResource {
 public:
  using TServerResource::TServerResource;
  ~TPLLinkRepeat() override;
  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "LinkRepeat"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;

  std::string BasePLID;  // field "PLID"
  std::vector<std::unique_ptr<TReplaceItem>> ReplaceList;
};

// A numbered family of trees, each made from the repeat's own children.
class TPLTreeRepeat : public TServerResource {
 public:
  using TServerResource::TServerResource;
  ~TPLTreeRepeat() override;
  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "TreeRepeat"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  TServerResource* GetOwnedResource(int index) const override;
  bool InsertOwnedResource(TServerResource* resource, int index) override;
  void DeleteOwnedResource(int index) override;
  int NumOwnedResources() const override { return static_cast<int>(Container.size()); }
  // Registers the generated trees and appends them to the list, placed in no tree.
  void Expand(std::vector<TServerResource*>& resourceList) override;

  std::string Caption;
  std::string PopupKey;
  std::string ImageFile;
  bool TopLevel = false;
  std::string ProcessLauncherID;
  TEmptyAction EmptyAction = TEmptyAction::eNoActionOnEmpty;
  std::vector<TPLTreeNode*> Container;  // the template children, registered, not owned
  std::vector<std::unique_ptr<TReplaceItem>> ReplaceList;
};

// Expands a link or tree repeat into the container at the position, which advances past what was
// inserted; resourceList (when given) receives the generated trees.
void AddToContainer(const TServerResource& repeat, std::vector<TPLTreeNode*>& container, int& position,
                    std::vector<TServerResource*>* resourceList);

// Empty when the sub-trees of the trees form no cycle and nest at most maxDepth levels (a tree
// without sub-trees is one level); else a text naming the tree where that fails. Walks without
// recursion, each tree once.
std::string CheckTreeNesting(const std::vector<TPLTree*>& trees, int maxDepth);
// The same for trees that know their sub-trees by number: subTrees[i] lists, in the order of its
// children, the numbers (positions in trees) of tree i's children that are trees.
std::string CheckTreeNesting(const std::vector<TPLTree*>& trees, const std::vector<std::vector<uint32_t>>& subTrees,
                             int maxDepth);

// The order after the servers' resource files are read: stand-alone copies, the system updates,
// the tree copies, the system updates again (for targets that exist only in copies), the user updates.
void ProcessLoadedResources();

// Binds "Link", "Separator", "Tree", "TreeCopy", "LinkRepeat" and "TreeRepeat" to their classes in the class table.
void RegisterCommandTreeClasses();
