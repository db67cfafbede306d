/*
 * Builds the command trees behind menus: nodes that are links to process launchers, separators or
 * further trees, plus placeholders that expand into them. Nodes arrive through named text fields
 * or through a binary cache record whose child positions are resolved to pointers afterwards.
 * ProcessLoadedResources then turns tree copies into real trees and applies the stored updates, in
 * an order that matters. Lookups by key, command or launcher walk the finished trees depth first,
 * sharing a set of visited trees. Edits change user trees directly, but are recorded as update
 * resources for system trees.
 */
#include "catalog/CommandTrees.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "catalog/HotKeyStrings.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceCache.h"
#include "catalog/ResourceUpdates.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"

namespace {

// Links, trees and both kinds of repeat use this one field name for their launcher ID.
constexpr std::string_view kPLIDField = "PLID";

std::string BoolText(bool value) { return value ? "True" : "False"; }
// Any text other than "True", including an empty one, reads as false.
bool BoolFromText(std::string_view text) { return AsciiSameText(text, "True"); }

std::string EmptyActionText(TEmptyAction action) {
  switch (action) {
    case TEmptyAction::eHideOnEmpty: return "Hide";
    case TEmptyAction::eDisableOnEmpty: return "Disable";
    case TEmptyAction::eNoActionOnEmpty: break;
  }
  return "None";
}

// Unknown text falls back to no action instead of failing, so it is written back as "None" by
// EmptyActionText.
TEmptyAction EmptyActionFromText(std::string_view text) {
  if (AsciiSameText(text, "Hide")) return TEmptyAction::eHideOnEmpty;
  if (AsciiSameText(text, "Disable")) return TEmptyAction::eDisableOnEmpty;
  return TEmptyAction::eNoActionOnEmpty;
}

// Re-points every link of the tree (all levels) whose "PLID" + suffix names an existing resource.
void UpdateLinkSuffixes(TPLTree& tree, const std::string& suffix) {
  // The walk changes the links in place, so it must run on a private replica, as MakeTreeCopy
  // does. With suffix "_2" a link to "Open" becomes "Open_2" if a resource of that ID exists;
  // otherwise it keeps pointing at "Open".
  for (TPLTreeNode* child : tree.Container) {
    if (auto* link = dynamic_cast<TPLLink*>(child)) {
      const std::string renamed = link->ProcessLauncherID + suffix;
      if (TServerResource::ResourceFromID(renamed)) link->ProcessLauncherID = renamed;
    } else if (auto* sub = dynamic_cast<TPLTree*>(child)) {
      UpdateLinkSuffixes(*sub, suffix);
    }
  }
}

// The character after the first "&" of a caption; empty when "&" is missing or last.
std::string AccessKey(const std::string& caption) {
  const size_t amp = caption.find('&');
  if (amp == std::string::npos) return {};
  // Taking one UTF-8 character instead of one byte keeps an accented access key whole. "Save &As"
  // gives "A"; with "&" in last place the substring is empty and so is the result.
  return Utf8Substr(std::string_view(caption).substr(amp + 1), 0, 1);
}

// An "@" at the start of the server command marks a launcher as internal. The key search and the
// hotkey and active-command lists skip such launchers, while GetPLByCommand and GetPLUsage do not.
bool IsInternalLauncher(const TProcessLauncher& launcher) { return launcher.ServerCommand().starts_with('@'); }

std::string WithoutAmpersands(std::string text) {
  std::erase(text, '&');
  return text;
}

// Launchers numbered by a repeat carry shortcuts ending in "+" and one digit.
bool IsNumberedShortcut(const std::string& text) {
  // "Ctrl+3" counts as numbered, but "Ctrl+F3" does not, because the character before its digit is
  // "F".
  const size_t n = text.size();
  return n >= 2 && text[n - 2] == '+' && text[n - 1] >= '0' && text[n - 1] <= '9';
}

constexpr std::string_view kPopupsCaption = "&Popups";

// A repeat is expanded at the index, a node inserted there; false for anything else.
bool InsertIntoContainer(std::vector<TPLTreeNode*>& container, TServerResource* resource, int index) {
  // Callers must have checked that index lies in 0..size. A repeat reports success even when its
  // replace list is empty and no node is made. AddToContainer advances its position argument, but
  // here that is only the local copy of index.
  if (dynamic_cast<TPLLinkRepeat*>(resource) || dynamic_cast<TPLTreeRepeat*>(resource)) {
    AddToContainer(*resource, container, index, nullptr);
    return true;
  }
  auto* node = dynamic_cast<TPLTreeNode*>(resource);
  if (!node) return false;
  container.insert(container.begin() + index, node);
  return true;
}

// A user update on the tree, executed at once.
template <class T>
T* NewUserUpdate(const TPLTree& target) {
  // This only creates the update and aims it at the tree by ID; the caller fills in the details
  // and then calls Execute.
  T* update = TServerResource::CreateUser<T>();
  update->TargetResourceID = target.ID();
  return update;
}

}  // namespace

// ---- TPLLink --------------------------------------------------------------------------------------

TServerResource* TPLLink::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TPLLink(preferredID, isSystemResource);
}

void TPLLink::GetFieldNames(std::vector<std::string>& names) const {
  TPLTreeNode::GetFieldNames(names);
  names.emplace_back(kPLIDField);
}

// Names, defaults and values are parallel lists: each override appends to what its base class
// wrote, in the same order. A field added to one of the three must be added to the others at the
// same place.
void TPLLink::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TPLTreeNode::GetFieldDefaults(defaults);
  defaults.emplace_back();
}

void TPLLink::GetFieldValues(std::vector<std::string>& values) const {
  TPLTreeNode::GetFieldValues(values);
  values.push_back(ProcessLauncherID);
}

// The base class gets the first try at a field, and false tells the caller that no class in the
// chain knows the name.
bool TPLLink::SetFieldValue(std::string_view field, std::string_view value) {
  if (TPLTreeNode::SetFieldValue(field, value)) return true;
  if (!AsciiSameText(field, kPLIDField)) return false;
  ProcessLauncherID = std::string(value);
  return true;
}

// The launcher is looked up by ID on each call, not cached as a pointer. A changed
// ProcessLauncherID therefore takes effect at once, and callers must expect null when nothing
// carries that ID.
TServerResource* TPLLink::LinkedResource() const { return ResourceFromID(ProcessLauncherID); }

void TPLLink::LoadFromResStream(TResStream& stream) {
  TPLTreeNode::LoadFromResStream(stream);
  stream.ReadString(ProcessLauncherID);
}

void TPLLink::SaveToResStream(TResStream& stream) const {
  TPLTreeNode::SaveToResStream(stream);
  stream.WriteString(ProcessLauncherID);
}

TProcessLauncher* TPLLink::ProcessLauncher() const { return TProcessLauncher::ProcessLauncherFromID(ProcessLauncherID); }

// Restoring a link also restores the launcher it names, so other links to the same launcher see
// the restored state too.
void TPLLink::RestoreInstallationState() {
  TPLTreeNode::RestoreInstallationState();
  if (TServerResource* launcher = LinkedResource()) launcher->RestoreInstallationState();
}

// Reports the state of the launcher alone: a link whose launcher is missing counts as unchanged,
// and a different ProcessLauncherID is not noticed here.
bool TPLLink::ChangedFromInstallation() const {
  const TServerResource* launcher = LinkedResource();
  return launcher && launcher->ChangedFromInstallation();
}

// The replica has an ID of its own but names the same launcher. Links carry no hotkeys themselves,
// so the last argument has no effect.
TPLTreeNode* TPLLink::Replicate(std::string_view idSuffix, bool isSystem, bool) const {
  auto* link = new TPLLink(FID + std::string(idSuffix), isSystem);
  link->ProcessLauncherID = ProcessLauncherID;
  return link;
}

// ---- TPLTreeSeparator -----------------------------------------------------------------------------

TServerResource* TPLTreeSeparator::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TPLTreeSeparator(preferredID, isSystemResource);
}

TPLTreeNode* TPLTreeSeparator::Replicate(std::string_view idSuffix, bool isSystem, bool) const {
  return new TPLTreeSeparator(FID + std::string(idSuffix), isSystem);
}

// ---- TPLTree --------------------------------------------------------------------------------------

namespace {
// GetFieldDefaults and GetFieldValues list their eight entries in exactly this order.
// BuiltInCopyID, OriginalTreeId and FCreatedCopies are missing on purpose of this list's use: they
// travel only in the cache record.
constexpr std::string_view kTreeFields[] = {"Caption", "Popup", "Image", "TopLevel", "PLID", "EmptyAction", "Columns", "Hint"};
}

// The record: base record; child count and one (bucket, index) pair per child; FCreatedCopies;
// Caption, PopupKey, ImageFile, BuiltInCopyID, OriginalTreeId, ProcessLauncherID; EmptyAction;
// TopLevel; ColumnCount; Hint.
void TPLTree::LoadFromResStream(TResStream& stream) {
  TPLTreeNode::LoadFromResStream(stream);
  const int32_t count = stream.ReadInteger();
  // Each child takes two 4-byte integers, so 1000 children need 8000 remaining bytes. Checking
  // this before reserve keeps a damaged count from asking for huge memory, and the 64-bit product
  // cannot overflow.
  if (count < 0 || static_cast<int64_t>(count) * 8 > stream.BytesLeft())
    throw EResCacheError("The resource cache holds a tree with " + std::to_string(count) + " children");
  FChildIndexes.clear();
  FChildIndexes.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t bucket = stream.ReadInteger();
    const int32_t index = stream.ReadInteger();
    // Children are kept as registry positions for now; Container is filled only when
    // ResolveChildIDs turns them into pointers.
    FChildIndexes.emplace_back(bucket, index);
  }
  FCreatedCopies = stream.ReadBoolean();
  stream.ReadString(Caption);
  stream.ReadString(PopupKey);
  stream.ReadString(ImageFile);
  stream.ReadString(BuiltInCopyID);
  stream.ReadString(OriginalTreeId);
  stream.ReadString(ProcessLauncherID);
  const int32_t emptyAction = stream.ReadInteger();
  // The number is checked before the cast, so EmptyAction never takes a value from the stream
  // outside the range up to eDisableOnEmpty.
  if (emptyAction < 0 || emptyAction > static_cast<int32_t>(TEmptyAction::eDisableOnEmpty))
    throw EResCacheError("The resource cache holds an unknown empty action " + std::to_string(emptyAction));
  EmptyAction = static_cast<TEmptyAction>(emptyAction);
  TopLevel = stream.ReadBoolean();
  ColumnCount = stream.ReadInteger();
  stream.ReadString(Hint);
}

// Writes the same sequence that LoadFromResStream reads; the record has no field tags, so a change
// of order or type in one must be made in the other.
void TPLTree::SaveToResStream(TResStream& stream) const {
  TPLTreeNode::SaveToResStream(stream);
  const TResourcesList& registry = ResourcesList();
  std::vector<std::pair<int, int>> pairs;
  pairs.reserve(Container.size());
  for (const TPLTreeNode* child : Container) {
    int bucket = 0, index = -1;
    if (child) registry.GetResourceIndexFromID(child->ID(), bucket, index);
    // Null children and children the registry does not know are left out. The pairs are gathered
    // before anything is written so that the count in the record matches what follows it.
    if (index >= 0) pairs.emplace_back(bucket, index);
  }
  stream.WriteInteger(static_cast<int32_t>(pairs.size()));
  for (const auto& [bucket, index] : pairs) {
    stream.WriteInteger(bucket);
    stream.WriteInteger(index);
  }
  stream.WriteBoolean(FCreatedCopies);
  stream.WriteString(Caption);
  stream.WriteString(PopupKey);
  stream.WriteString(ImageFile);
  stream.WriteString(BuiltInCopyID);
  stream.WriteString(OriginalTreeId);
  stream.WriteString(ProcessLauncherID);
  stream.WriteInteger(static_cast<int32_t>(EmptyAction));
  stream.WriteBoolean(TopLevel);
  stream.WriteInteger(ColumnCount);
  stream.WriteString(Hint);
}

// Second half of loading, to be called when the node index can answer for the children. It
// rebuilds Container from the stored pairs and returns the numbers of the children that are trees,
// which the numbered CheckTreeNesting takes as its subTrees.
void TPLTree::ResolveChildIDs(const TCachedNodeIndex& nodes, std::vector<uint32_t>& subTrees) {
  Container.clear();
  Container.reserve(FChildIndexes.size());
  subTrees.clear();
  for (const auto& [bucket, index] : FChildIndexes) {
    const TCachedNodeIndex::TEntry* entry = nodes.Find(bucket, index);
    // A position unknown to the index is an error, whereas a known position without a node is
    // merely skipped.
    if (!entry) throw EResCacheError("The resource cache names a child outside the registry");
    if (entry->Node) {
      Container.push_back(entry->Node);
      if (entry->TreeNumber >= 0) subTrees.push_back(static_cast<uint32_t>(entry->TreeNumber));
    }
  }
  // The pairs have served their purpose; shrink_to_fit asks for their memory back. Calling
  // ResolveChildIDs again without a new load would leave the tree empty.
  FChildIndexes.clear();
  FChildIndexes.shrink_to_fit();
}

TServerResource* TPLTree::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TPLTree(preferredID, isSystemResource);
}

void TPLTree::GetFieldNames(std::vector<std::string>& names) const {
  TPLTreeNode::GetFieldNames(names);
  for (std::string_view name : kTreeFields) names.emplace_back(name);
}

void TPLTree::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TPLTreeNode::GetFieldDefaults(defaults);
  defaults.insert(defaults.end(), {"", "", "", "False", "", "None", "0", ""});
}

void TPLTree::GetFieldValues(std::vector<std::string>& values) const {
  TPLTreeNode::GetFieldValues(values);
  values.insert(values.end(), {Caption, PopupKey, ImageFile, BoolText(TopLevel), ProcessLauncherID,
                               EmptyActionText(EmptyAction), std::to_string(ColumnCount), Hint});
}

bool TPLTree::SetFieldValue(std::string_view field, std::string_view value) {
  if (TPLTreeNode::SetFieldValue(field, value)) return true;
  if (AsciiSameText(field, "Caption"))
    Caption = std::string(value);
  else if (AsciiSameText(field, "Popup"))
    PopupKey = std::string(value);
  else if (AsciiSameText(field, "Image"))
    ImageFile = std::string(value);
  else if (AsciiSameText(field, "TopLevel"))
    TopLevel = BoolFromText(value);
  else if (AsciiSameText(field, kPLIDField))
    ProcessLauncherID = std::string(value);
  else if (AsciiSameText(field, "EmptyAction"))
    EmptyAction = EmptyActionFromText(value);
  else if (AsciiSameText(field, "Columns"))
    ColumnCount = StrToIntDef(value, 0);
  else if (AsciiSameText(field, "Hint"))
    Hint = std::string(value);
  else
    return false;
  return true;
}

TServerResource* TPLTree::GetOwnedResource(int index) const { return GetChildNode(index); }

// An index outside the container gives null, which GetOwnedResource passes on, so callers can
// probe without checking the count first.
TPLTreeNode* TPLTree::GetChildNode(int index) const {
  if (index < 0 || index >= NumOwnedResources()) return nullptr;
  return Container[static_cast<size_t>(index)];
}

// An index equal to the count appends. A placeholder copy is kept as it is until CreateTreeCopies
// has run on this tree; after that it is expanded on the spot, since no later pass would pick it
// up.
bool TPLTree::InsertOwnedResource(TServerResource* resource, int index) {
  if (index < 0 || index > NumOwnedResources() || !resource) return false;
  // Refuses a tree that is this tree or already holds it at some depth, because the insertion
  // would close a loop.
  if (const auto* tree = dynamic_cast<const TPLTree*>(resource); tree && tree->Holds(*this)) return false;
  if (auto* copy = dynamic_cast<TPLTreeCopy*>(resource)) {
    if (FCreatedCopies) {
      if (TPLTree* made = MakeTreeCopy(*copy)) Container.insert(Container.begin() + index, made);
      // The placeholder counts as dealt with even when no tree could be made from it.
      return true;
    }
    Container.insert(Container.begin() + index, copy);
    return true;
  }
  return InsertIntoContainer(Container, resource, index);
}

void TPLTree::DeleteOwnedResource(int index) {
  if (index >= 0 && index < NumOwnedResources()) Container.erase(Container.begin() + index);
}

// Copies the whole subtree, giving each node its old ID plus the suffix: "File" with "_BuiltIn"
// becomes "File_BuiltIn". Links still name the original launchers. copyHotkeys decides whether
// popup keys come along, at every level.
TPLTreeNode* TPLTree::Replicate(std::string_view idSuffix, bool isSystem, bool copyHotkeys) const {
  auto* tree = new TPLTree(FID + std::string(idSuffix), isSystem);
  tree->Caption = Caption;
  if (copyHotkeys) tree->PopupKey = PopupKey;
  tree->ImageFile = ImageFile;
  tree->TopLevel = TopLevel;
  tree->ProcessLauncherID = ProcessLauncherID;
  tree->EmptyAction = EmptyAction;
  tree->ColumnCount = ColumnCount;
  for (const TPLTreeNode* child : Container) tree->Container.push_back(child->Replicate(idSuffix, isSystem, copyHotkeys));
  return tree;
}

// Tells whether the node is this tree or lies anywhere below it. The explicit stack avoids deep
// recursion, and the seen set makes the search end even if trees already form a loop, visiting
// shared sub-trees once.
bool TPLTree::Holds(const TPLTreeNode& node) const {
  std::unordered_set<const TPLTree*> seen{this};
  std::vector<const TPLTree*> pending{this};
  while (!pending.empty()) {
    const TPLTree* tree = pending.back();
    pending.pop_back();
    if (tree == &node) return true;
    for (const TPLTreeNode* child : tree->Container) {
      if (child == &node) return true;
      if (auto* sub = dynamic_cast<const TPLTree*>(child); sub && seen.insert(sub).second) pending.push_back(sub);
    }
  }
  return false;
}

namespace {

// The node as a tree, nil when it is none; the exact class is told by its type alone, so the walk
// over a loaded cache (where every tree is exactly a TPLTree) needs no cast search.
const TPLTree* AsTree(const TPLTreeNode* node) {
  if (!node) return nullptr;
  // typeid on the dereferenced pointer gives the dynamic class, which makes the static_cast below
  // valid. Classes other than the three tested here still go through dynamic_cast.
  const std::type_info& type = typeid(*node);
  if (type == typeid(TPLTree)) return static_cast<const TPLTree*>(node);
  if (type == typeid(TPLLink) || type == typeid(TPLTreeSeparator)) return nullptr;
  return dynamic_cast<const TPLTree*>(node);
}

// The nesting walk over trees told apart by a key: `depthOf(key)` is the key's depth slot (kUnseen
// before the walk meets it), `nextSubTree(key, next)` the key's next sub-tree from child position
// `next` on (advancing it), or `none` after the last, and `idOf(key)` the tree's ID.
constexpr int kUnseen = std::numeric_limits<int>::min();

template <class TKey, class TDepthOf, class TNextSubTree, class TIdOf>
std::string CheckNestingOf(const std::vector<TKey>& roots, TKey none, int maxDepth, TDepthOf&& depthOf,
                           TNextSubTree&& nextSubTree, TIdOf&& idOf) {
  // Depth first without recursion; a tree's depth is known once all its sub-trees are done, and is
  // -1 while the tree is on the path being walked.
  struct TStep {
    TKey Tree;
    size_t Next;
    int Deepest;  // of the sub-trees done so far
  };
  std::vector<TStep> path;
  for (const TKey root : roots) {
    if (root == none) continue;
    // A root already finished as a sub-tree of an earlier root is not walked again. The reference
    // comes straight from depthOf, so setting it to -1 marks the root as being on the path.
    if (int& depth = depthOf(root); depth != kUnseen) continue; else depth = -1;
    path.assign({{root, 0, 0}});
    while (!path.empty()) {
      TStep& step = path.back();
      // nextSubTree advances step.Next itself, so after a descent the walk resumes at the
      // following child.
      if (const TKey sub = nextSubTree(step.Tree, step.Next); sub != none) {
        int& depth = depthOf(sub);
        // kUnseen is negative as well, so it has to be tested before the check below zero that
        // detects a loop.
        if (depth == kUnseen) {
          depth = -1;
          // push_back may move the path's storage and leave step dangling; nothing uses step again
          // before the next round fetches it anew.
          path.push_back({sub, 0, 0});
        } else if (depth < 0) {
          return "the tree " + idOf(sub) + " holds itself";
        } else {
          step.Deepest = std::max(step.Deepest, depth);
        }
        continue;
      }
      // A tree without sub-trees has depth 1. For A holding B holding C, C gets 1, B gets 2 and A
      // gets 3, so a maxDepth of 2 makes the check fail and name A.
      const int depth = step.Deepest + 1;
      if (depth > maxDepth)
        return "the tree " + idOf(step.Tree) + " holds trees nested deeper than " + std::to_string(maxDepth) + " levels";
      depthOf(step.Tree) = depth;
      path.pop_back();
      if (!path.empty()) path.back().Deepest = std::max(path.back().Deepest, depth);
    }
  }
  return {};
}

}  // namespace

// Returns an empty string if the nesting is fine, else the text of the first problem found. This
// form works on the containers themselves and keeps depths in a map; references into an
// unordered_map stay valid while it grows, which the walk relies on.
std::string CheckTreeNesting(const std::vector<TPLTree*>& trees, int maxDepth) {
  std::unordered_map<const TPLTree*, int> depths;
  const std::vector<const TPLTree*> roots(trees.begin(), trees.end());
  return CheckNestingOf<const TPLTree*>(
      roots, nullptr, maxDepth, [&](const TPLTree* tree) -> int& { return depths.try_emplace(tree, kUnseen).first->second; },
      [](const TPLTree* tree, size_t& next) -> const TPLTree* {
        // Links, separators and null children are stepped over here, and next ends up just past
        // the tree returned.
        while (next < tree->Container.size())
          if (const TPLTree* sub = AsTree(tree->Container[next++])) return sub;
        return nullptr;
      },
      [](const TPLTree* tree) { return tree->ID(); });
}

// The same check with trees given as numbers, which replaces the map by a plain vector. subTrees
// must run parallel to trees, and each number in it must be a valid index into trees.
std::string CheckTreeNesting(const std::vector<TPLTree*>& trees, const std::vector<std::vector<uint32_t>>& subTrees,
                             int maxDepth) {
  std::vector<int> depths(trees.size(), kUnseen);
  std::vector<uint32_t> roots(trees.size());
  // Every tree is a root here, so a loop is found even among trees that no other tree leads to.
  for (uint32_t i = 0; i < roots.size(); ++i) roots[i] = i;
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  return CheckNestingOf<uint32_t>(
      roots, kNone, maxDepth, [&](uint32_t tree) -> int& { return depths[tree]; },
      [&](uint32_t tree, size_t& next) { return next < subTrees[tree].size() ? subTrees[tree][next++] : kNone; },
      [&](uint32_t tree) { return trees[tree]->ID(); });
}

TPLTree* TPLTree::PLTreeFromID(std::string_view id) { return dynamic_cast<TPLTree*>(ResourceFromID(id)); }

TProcessLauncher* TPLTree::ProcessLauncher() const { return TProcessLauncher::ProcessLauncherFromID(ProcessLauncherID); }

namespace {

// The trees a walk has entered. A tree met again (one that lists an ancestor, or a sub-tree that two
// trees share) is not walked a second time, so no walk loops or runs out of stack.
using TVisitedTrees = std::unordered_set<const TPLTree*>;

// Depth first in container order, so the first matching launcher wins. Either of its two shortcuts
// may match, but key and modifiers must both agree.
TProcessLauncher* FindPLForKey(const TPLTree& tree, int32_t key, int16_t modifiers, TVisitedTrees& visited) {
  if (!visited.insert(&tree).second) return nullptr;
  for (const TPLTreeNode* child : tree.Container) {
    if (auto* link = dynamic_cast<const TPLLink*>(child)) {
      TProcessLauncher* launcher = link->ProcessLauncher();
      if (!launcher || IsInternalLauncher(*launcher)) continue;
      for (const TPLShortCut* shortcut : {&launcher->ShortCut1(), &launcher->ShortCut2()})
        if (shortcut->Key() == key && shortcut->Shift() == modifiers) return launcher;
    } else if (auto* sub = dynamic_cast<const TPLTree*>(child)) {
      if (TProcessLauncher* found = FindPLForKey(*sub, key, modifiers, visited)) return found;
    }
  }
  return nullptr;
}

// The tree itself is tried before its children, so an outer menu wins over an inner one with the
// same key. Trees without a popup key are passed over but still searched.
TPLTree* FindPopupMenu(TPLTree& tree, const std::string& text, TVisitedTrees& visited) {
  if (!visited.insert(&tree).second) return nullptr;
  if (!tree.PopupKey.empty() && SameText(tree.PopupKey, text)) return &tree;
  for (TPLTreeNode* child : tree.Container)
    if (auto* sub = dynamic_cast<TPLTree*>(child))
      if (TPLTree* found = FindPopupMenu(*sub, text, visited)) return found;
  return nullptr;
}

// Builds the path from the inside out: the launcher's access key is stored first, and each
// enclosing tree puts its own key in front on the way back. A launcher "&Open" inside "&File"
// gives "F, O". path is left untouched when the launcher is not found.
bool FindKeyByPL(const TPLTree& tree, std::string_view launcherID, std::string& path, TVisitedTrees& visited) {
  if (!visited.insert(&tree).second) return false;
  bool found = false;
  for (const TPLTreeNode* child : tree.Container) {
    if (auto* link = dynamic_cast<const TPLLink*>(child)) {
      const TProcessLauncher* launcher = link->ProcessLauncher();
      if (launcher && AsciiSameText(launcher->ID(), launcherID)) {
        path = AccessKey(launcher->Caption);
        found = true;
      }
    } else if (auto* sub = dynamic_cast<const TPLTree*>(child)) {
      found = FindKeyByPL(*sub, launcherID, path, visited);
    }
    if (found) break;
  }
  if (!found) return false;
  // The popup key takes precedence over the caption's access key; a tree with neither adds nothing
  // to the path.
  const std::string key = tree.PopupKey.empty() ? AccessKey(tree.Caption) : tree.PopupKey;
  if (!key.empty()) path = key + ", " + path;
  return true;
}

TProcessLauncher* FindPLByCommand(const TPLTree& tree, std::string_view processString, std::string_view parameters,
                                  TVisitedTrees& visited) {
  if (!visited.insert(&tree).second) return nullptr;
  for (const TPLTreeNode* child : tree.Container) {
    if (auto* link = dynamic_cast<const TPLLink*>(child)) {
      TProcessLauncher* launcher = link->ProcessLauncher();
      if (launcher && SameText(launcher->ServerCommand(), processString) && SameText(launcher->Parameters, parameters))
        return launcher;
    } else if (auto* sub = dynamic_cast<const TPLTree*>(child)) {
      if (TProcessLauncher* found = FindPLByCommand(*sub, processString, parameters, visited)) return found;
    }
  }
  return nullptr;
}

// Compares the stored IDs exactly, case included, and does not look the launcher up, so links to a
// launcher that no longer exists are counted too.
int CountPLUsage(const TPLTree& tree, std::string_view launcherID, TVisitedTrees& visited) {
  if (!visited.insert(&tree).second) return 0;
  int count = 0;
  for (const TPLTreeNode* child : tree.Container) {
    if (auto* link = dynamic_cast<const TPLLink*>(child)) {
      if (link->ProcessLauncherID == launcherID) ++count;
    } else if (auto* sub = dynamic_cast<const TPLTree*>(child)) {
      count += CountPLUsage(*sub, launcherID, visited);
    }
  }
  return count;
}

// Fills two parallel lists, so each push or pop on one must be matched on the other. A tree at
// level 1 opens a group with a heading row whose hotkey is empty; deeper trees add their rows to
// that group. Starting at level 0 makes each child tree a group.
void CollectHotkeys(const TPLTree& tree, std::vector<std::string>& hotkeys, std::vector<std::string>& descriptions,
                    int level, TVisitedTrees& visited) {
  if (!visited.insert(&tree).second) return;
  const size_t header = hotkeys.size();
  if (level == 1) {
    hotkeys.emplace_back();
    descriptions.push_back(WithoutAmpersands(tree.Caption));
  }
  if (!tree.PopupKey.empty()) {
    hotkeys.push_back(AsciiUpperCase(tree.PopupKey));
    descriptions.push_back(WithoutAmpersands(tree.Caption) + " menu");
  }
  for (const TPLTreeNode* child : tree.Container) {
    if (auto* link = dynamic_cast<const TPLLink*>(child)) {
      const TProcessLauncher* launcher = link->ProcessLauncher();
      if (!launcher || IsInternalLauncher(*launcher)) continue;
      const std::string& shortcut = launcher->ShortCut1().Text();
      if (shortcut.empty() || IsNumberedShortcut(shortcut)) continue;
      TFormAction action = CurrentFormActions().FindAction(*launcher);
      if (!action || !CurrentFormActions().IsVisible(action)) continue;
      // hotkeys also holds what earlier trees and earlier calls put there, so a shortcut is listed
      // just once, under the first tree that offers it.
      if (std::find(hotkeys.begin(), hotkeys.end(), shortcut) != hotkeys.end()) continue;
      hotkeys.push_back(shortcut);
      descriptions.push_back(launcher->Description.empty() ? WithoutAmpersands(launcher->Caption) : launcher->Description);
    } else if (auto* sub = dynamic_cast<const TPLTree*>(child)) {
      // Links directly under the popups tree are still listed, but its sub-trees are not entered.
      if (tree.Caption != kPopupsCaption) CollectHotkeys(*sub, hotkeys, descriptions, level + 1, visited);
    }
  }
  // The heading was the only row added, so it is taken back. With 4 rows on entry, a size of 5
  // here means an empty group.
  if (level == 1 && hotkeys.size() == header + 1) {
    hotkeys.pop_back();
    descriptions.pop_back();
  }
}

void CollectActivePL(const TPLTree& tree, std::vector<TFormAction>& actions, std::vector<const TPLTree*>& parents,
                     TVisitedTrees& visited) {
  if (!visited.insert(&tree).second) return;
  for (const TPLTreeNode* child : tree.Container) {
    if (auto* link = dynamic_cast<const TPLLink*>(child)) {
      const TProcessLauncher* launcher = link->ProcessLauncher();
      if (!launcher || IsInternalLauncher(*launcher)) continue;
      ICurrentFormActions& forms = CurrentFormActions();
      TFormAction action = forms.FindAction(*launcher);
      if (!action) continue;
      // The action is refreshed before its visible and enabled states are read, so that these are
      // not left over from an earlier situation.
      forms.UpdateAction(action);
      if (!forms.IsVisible(action) || !forms.IsEnabled(action)) continue;
      if (IsNumberedShortcut(launcher->ShortCut1().Text())) continue;
      bool listed = false;
      // actions and parents are parallel. The same action may appear under two different trees,
      // but only once under each.
      for (size_t i = 0; i < actions.size() && !listed; ++i) listed = actions[i] == action && parents[i] == &tree;
      if (listed) continue;
      const std::string& parameters = launcher->Parameters;
      // "ObjectKind=Recent" is 17 characters long. Launchers whose parameters start with it are
      // dropped, for example "ObjectKind=RecentProject", with the single exception of exactly
      // "ObjectKind=RecentDocument".
      if (parameters.size() >= 17 && AsciiSameText(std::string_view(parameters).substr(0, 17), "ObjectKind=Recent") &&
          !AsciiSameText(parameters, "ObjectKind=RecentDocument"))
        continue;
      actions.push_back(action);
      parents.push_back(&tree);
    } else if (auto* sub = dynamic_cast<const TPLTree*>(child)) {
      if (tree.Caption != kPopupsCaption) CollectActivePL(*sub, actions, parents, visited);
    }
  }
}

}  // namespace

TProcessLauncher* TPLTree::GetPLForKey(int32_t key, int16_t modifiers) const {
  // Key 0 is turned away up front, since it would otherwise match a launcher shortcut whose own
  // key is 0.
  if (key == 0) return nullptr;
  TVisitedTrees visited;
  return FindPLForKey(*this, key, modifiers, visited);
}

TPLTree* TPLTree::GetPopupMenuForKey(int32_t key, int16_t modifiers) {
  if (key == -1) return nullptr;
  TVisitedTrees visited;
  // Popup keys are stored as text, so the key is converted to shortcut text once and compared as
  // such throughout the walk.
  return FindPopupMenu(*this, KeyToShortcutText(key, modifiers), visited);
}

bool TPLTree::GetKeyByPL(std::string_view launcherID, std::string& path) const {
  TVisitedTrees visited;
  return FindKeyByPL(*this, launcherID, path, visited);
}

TProcessLauncher* TPLTree::GetPLByCommand(std::string_view processString, std::string_view parameters) const {
  TVisitedTrees visited;
  return FindPLByCommand(*this, processString, parameters, visited);
}

int TPLTree::GetPLUsage(std::string_view launcherID) const {
  TVisitedTrees visited;
  return CountPLUsage(*this, launcherID, visited);
}

// Sums over top-level trees only, as nested trees are reached through their parents. Each tree
// starts with a fresh visited set, so a sub-tree shared by two top-level trees counts in both.
int TPLTree::GetGlobalPLUsage(std::string_view launcherID) {
  std::vector<TPLTree*> trees;
  GetAllResourcesByClass<TPLTree>(trees);
  int count = 0;
  for (const TPLTree* tree : trees)
    if (tree->TopLevel) count += tree->GetPLUsage(launcherID);
  return count;
}

void TPLTree::GetAllHotkeys(std::vector<std::string>& hotkeys, std::vector<std::string>& descriptions,
                            int level) const {
  TVisitedTrees visited;
  CollectHotkeys(*this, hotkeys, descriptions, level, visited);
}

void TPLTree::GetAllActivePL(std::vector<TFormAction>& actions, std::vector<const TPLTree*>& parents) const {
  TVisitedTrees visited;
  CollectActivePL(*this, actions, parents, visited);
}

// Makes the replica once; a BuiltInCopyID already set, also one read from the cache, prevents a
// second. It is a system resource and leaves out popup keys, so that a key search over it finds no
// menu.
void TPLTree::CreateBuiltInCopy() {
  if (!BuiltInCopyID.empty()) return;
  BuiltInCopyID = Replicate("_BuiltIn", true, false)->ID();
}

// Returns the new tree, or null if the placeholder was used before or cannot be expanded. The
// caller places the result; this method puts it into no container.
TPLTree* TPLTree::MakeTreeCopy(TPLTreeCopy& copy) {
  if (copy.Copied) return nullptr;
  if (copy.OriginalPLTreeID.empty()) {
    ShowErrorBox("Tree copy " + copy.ID() + " has no original tree id.");
    return nullptr;
  }
  if (copy.IDSuffix.empty()) {
    ShowErrorBox("Tree copy " + copy.ID() + " has no id suffix.");
    return nullptr;
  }
  // Set before the lookup, so a missing original is reported once and not tried again. A
  // placeholder without original ID or suffix returns earlier and stays unmarked.
  copy.Copied = true;
  TPLTree* original = PLTreeFromID(copy.OriginalPLTreeID);
  if (!original) {
    ShowErrorBox("Could not create tree copy " + copy.ID() + ". Original ID = " + copy.OriginalPLTreeID);
    return nullptr;
  }
  auto* made = static_cast<TPLTree*>(original->Replicate(copy.IDSuffix, copy.IsSystemResource, true));
  made->OriginalTreeId = copy.OriginalPLTreeID;
  // Runs on the replica, so the original's links keep their launchers.
  if (!copy.UpdatePLSuffix.empty()) UpdateLinkSuffixes(*made, copy.UpdatePLSuffix);
  return made;
}

void TPLTree::CreateTreeCopies() {
  if (FCreatedCopies) return;
  // Going backwards means that erasing and inserting at i does not shift the entries still to be
  // visited.
  for (int i = NumOwnedResources() - 1; i >= 0; --i) {
    auto* copy = dynamic_cast<TPLTreeCopy*>(Container[static_cast<size_t>(i)]);
    if (!copy) continue;
    // The placeholder goes in any case. If it was already used, for instance by CreateAllCopies,
    // MakeTreeCopy returns null and nothing takes its place.
    Container.erase(Container.begin() + i);
    if (TPLTree* made = MakeTreeCopy(*copy)) {
      Container.insert(Container.begin() + i, made);
      // The new tree may contain placeholders itself and is not in the list CreateAllTreeCopies
      // gathered beforehand, so it is handled here.
      made->CreateTreeCopies();
    }
  }
  // From now on InsertOwnedResource expands placeholders immediately. The flag is saved in the
  // cache, so a tree loaded from there is not expanded twice.
  FCreatedCopies = true;
}

void TPLTree::CreateAllTreeCopies() {
  std::vector<TPLTree*> trees;
  GetAllResourcesByClass<TPLTree>(trees);
  for (TPLTree* tree : trees) tree->CreateTreeCopies();
}

void TPLTree::CreateAllCopies() {
  std::vector<TPLTreeCopy*> copies;
  GetAllResourcesByClass<TPLTreeCopy>(copies);
  // Handles the placeholders marked CreateTree, whose trees are wanted on their own. The result is
  // not inserted anywhere; other code can find it by its ID, the original's ID plus the suffix.
  for (TPLTreeCopy* copy : copies)
    if (copy->CreateTree) MakeTreeCopy(*copy);
}

// A user tree takes the new values directly. For a system tree the difference is recorded as a
// TResourceChange that names only the fields that differ, under the field names SetFieldValue
// understands.
void TPLTree::Update_Change(std::string_view caption, std::string_view popupKey, std::string_view imageFile) {
  if (!IsSystemResource) {
    Caption = std::string(caption);
    PopupKey = std::string(popupKey);
    ImageFile = std::string(imageFile);
    return;
  }
  std::unique_ptr<TResourceChange> change(NewUserUpdate<TResourceChange>(*this));
  if (caption != Caption) change->AddUpdate("Caption", caption);
  if (popupKey != PopupKey) change->AddUpdate("Popup", popupKey);
  if (imageFile != ImageFile) change->AddUpdate("Image", imageFile);
  // Nothing differs, so the unique_ptr destroys the unused update and no empty change remains.
  if (change->NumFieldsUpdated() == 0) return;
  change.release()->Execute();
}

// Invalid positions and null nodes are ignored. A system tree does not store the index but
// describes the place by a neighbour's ID.
void TPLTree::Update_InsertNewNode(TPLTreeNode* node, int index) {
  if (!node || index < 0 || index > NumOwnedResources()) return;
  // A nested tree must not stay top level, or GetGlobalPLUsage would count its links once by
  // itself and again through its parent.
  if (auto* tree = dynamic_cast<TPLTree*>(node)) tree->TopLevel = false;
  if (!IsSystemResource) {
    InsertOwnedResource(node, index);
    return;
  }
  TResourceInsertion* insertion = NewUserUpdate<TResourceInsertion>(*this);
  if (Container.empty()) {
    insertion->InsertType = TResourceInsertionType::ritFirst;
  } else if (index < NumOwnedResources()) {
    // With three children, index 1 means before the present second child, while index 3 falls to
    // the branch below and means after the third.
    insertion->InsertType = TResourceInsertionType::ritBefore;
    insertion->AddReferenceID(Container[static_cast<size_t>(index)]->ID());
  } else {
    insertion->InsertType = TResourceInsertionType::ritAfter;
    insertion->AddReferenceID(Container.back()->ID());
  }
  insertion->ToInsert = node;
  insertion->Execute();
}

// A system tree records the deletion by node ID. In a user tree the first matching entry is erased
// and the node object itself is left alive.
void TPLTree::Update_DeleteNode(TPLTreeNode* node) {
  if (!node) return;
  if (IsSystemResource) {
    TResourceDeletion* deletion = NewUserUpdate<TResourceDeletion>(*this);
    deletion->IDToDelete = node->ID();
    deletion->Execute();
    return;
  }
  for (size_t i = 0; i < Container.size(); ++i)
    if (Container[i] == node) {
      Container.erase(Container.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// Goes through this tree and its sub-trees from the back. Each link is removed by the tree that
// holds it, so user and system trees mixed in one hierarchy each follow their own way of deleting.
void TPLTree::Update_RemoveAllLinksTo(const TServerResource& launcher) {
  for (int i = NumOwnedResources() - 1; i >= 0; --i) {
    // Update_DeleteNode or the recursion may shorten Container by more than one entry, so i is
    // checked against the current count and skipped if it lies past the end.
    if (i >= NumOwnedResources()) continue;
    TPLTreeNode* child = Container[static_cast<size_t>(i)];
    if (auto* link = dynamic_cast<TPLLink*>(child)) {
      if (link->ProcessLauncherID == launcher.ID()) Update_DeleteNode(link);
    } else if (auto* sub = dynamic_cast<TPLTree*>(child)) {
      sub->Update_RemoveAllLinksTo(launcher);
    }
  }
}

// ---- TPLTreeCopy ----------------------------------------------------------------------------------

namespace {
// Same order as in GetFieldDefaults and GetFieldValues below. Copied is not a field, so it is
// never exported with them.
constexpr std::string_view kCopyFields[] = {"OriginalID", "IDSuffix", "CreateTree", "UpdatePLSuffix"};
}

TServerResource* TPLTreeCopy::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TPLTreeCopy(preferredID, isSystemResource);
}

void TPLTreeCopy::GetFieldNames(std::vector<std::string>& names) const {
  TPLTreeNode::GetFieldNames(names);
  for (std::string_view name : kCopyFields) names.emplace_back(name);
}

void TPLTreeCopy::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TPLTreeNode::GetFieldDefaults(defaults);
  defaults.insert(defaults.end(), {"", "", "False", ""});
}

void TPLTreeCopy::GetFieldValues(std::vector<std::string>& values) const {
  TPLTreeNode::GetFieldValues(values);
  values.insert(values.end(), {OriginalPLTreeID, IDSuffix, BoolText(CreateTree), UpdatePLSuffix});
}

bool TPLTreeCopy::SetFieldValue(std::string_view field, std::string_view value) {
  if (TPLTreeNode::SetFieldValue(field, value)) return true;
  if (AsciiSameText(field, "OriginalID"))
    OriginalPLTreeID = std::string(value);
  else if (AsciiSameText(field, "IDSuffix"))
    IDSuffix = std::string(value);
  else if (AsciiSameText(field, "CreateTree"))
    CreateTree = BoolFromText(value);
  else if (AsciiSameText(field, "UpdatePLSuffix"))
    UpdatePLSuffix = std::string(value);
  else
    return false;
  return true;
}

// Copied is not passed on, so the replica can be expanded independently of the placeholder it came
// from.
TPLTreeNode* TPLTreeCopy::Replicate(std::string_view idSuffix, bool isSystem, bool) const {
  auto* copy = new TPLTreeCopy(FID + std::string(idSuffix), isSystem);
  copy->OriginalPLTreeID = OriginalPLTreeID;
  copy->IDSuffix = IDSuffix;
  copy->CreateTree = CreateTree;
  copy->UpdatePLSuffix = UpdatePLSuffix;
  return copy;
}

// The steps depend on each other. Stand-alone copies come first, so that updates can find them by
// ID. The pass with true is repeated once the copies inside trees have been expanded, when those
// trees exist as targets. The pass with false comes last and so works on the result of the others.
void ProcessLoadedResources() {
  TPLTree::CreateAllCopies();
  TResourceUpdate::ExecuteAllUpdates(true);
  TPLTree::CreateAllTreeCopies();
  TResourceUpdate::ExecuteAllUpdates(true);
  TResourceUpdate::ExecuteAllUpdates(false);
}

// Ties each class name used in resource data to the function that creates such a resource; this
// has to happen before resources are created by these names.
void RegisterCommandTreeClasses() {
  SetServerResourceFactory("Link", &NewServerResource<TPLLink>);
  SetServerResourceFactory("Separator", &NewServerResource<TPLTreeSeparator>);
  SetServerResourceFactory("Tree", &NewServerResource<TPLTree>);
  SetServerResourceFactory("TreeCopy", &NewServerResource<TPLTreeCopy>);
  SetServerResourceFactory("LinkRepeat", &NewServerResource<TPLLinkRepeat>);
  SetServerResourceFactory("TreeRepeat", &NewServerResource<TPLTreeRepeat>);
}

// ---- Repeats --------------------------------------------------------------------------------------

namespace {

std::string ApplyAll(const std::vector<std::unique_ptr<TReplaceItem>>& list, std::string text) {
  // Items are applied in list order, each to the result of the one before, so a later item also
  // sees text that an earlier one put in.
  for (const auto& item : list) text = item->Apply(text, item->CurrIndex);
  return text;
}

// Throughout the tree: sub-tree captions and launcher IDs, and link launcher IDs, get every symbol
// replaced by its item's current index.
void ReplaceSymbols(TPLTree& tree, const std::vector<std::unique_ptr<TReplaceItem>>& list) {
  // The root's own caption and launcher ID are not touched here; ExpandLevel has already filled
  // them in.
  for (TPLTreeNode* child : tree.Container) {
    if (auto* link = dynamic_cast<TPLLink*>(child)) {
      link->ProcessLauncherID = ApplyAll(list, link->ProcessLauncherID);
    } else if (auto* sub = dynamic_cast<TPLTree*>(child)) {
      sub->Caption = ApplyAll(list, sub->Caption);
      sub->ProcessLauncherID = ApplyAll(list, sub->ProcessLauncherID);
      ReplaceSymbols(*sub, list);
    }
  }
}

void ExpandLevel(const TServerResource& repeat, const std::vector<std::unique_ptr<TReplaceItem>>& list, size_t level,
                 const std::string& prefix, std::vector<TPLTreeNode*>& container, int& position,
                 std::vector<TServerResource*>* resourceList) {
  TReplaceItem& item = *list[level];
  const bool last = level + 1 == list.size();
  // The 64-bit counter lets the loop end even if EndIndex is the largest 32-bit value. A range
  // whose end lies before its begin makes no nodes.
  for (int64_t i = item.BeginIndex; i <= item.EndIndex; ++i) {
    item.CurrIndex = static_cast<int32_t>(i);
    const std::string id = prefix + "_" + std::to_string(i);
    if (!last) {
      ExpandLevel(repeat, list, level + 1, id, container, position, resourceList);
      continue;
    }
    TPLTreeNode* made = nullptr;
    if (auto* links = dynamic_cast<const TPLLinkRepeat*>(&repeat)) {
      auto* link = new TPLLink(id, repeat.IsSystemResource);
      link->ProcessLauncherID = ApplyAll(list, links->BasePLID);
      made = link;
    } else if (auto* trees = dynamic_cast<const TPLTreeRepeat*>(&repeat)) {
      auto* tree = new TPLTree(id, repeat.IsSystemResource);
      tree->PopupKey = trees->PopupKey;
      tree->ImageFile = trees->ImageFile;
      tree->EmptyAction = trees->EmptyAction;
      tree->TopLevel = trees->TopLevel;
      tree->Caption = ApplyAll(list, trees->Caption);
      tree->ProcessLauncherID = ApplyAll(list, trees->ProcessLauncherID);
      // Turns tree ID "R_1_2" of repeat "R" into "_1_2", which then sets the children's IDs apart
      // from those of the other trees made. The min keeps substr from throwing if the tree's ID is
      // shorter than the repeat's.
      const std::string suffix = tree->ID().substr(std::min(tree->ID().size(), repeat.ID().size()));
      for (const TPLTreeNode* child : trees->Container)
        tree->Container.push_back(child->Replicate(suffix, repeat.IsSystemResource, false));
      ReplaceSymbols(*tree, list);
      if (resourceList) resourceList->push_back(tree);
      made = tree;
    }
    if (!made) return;
    container.insert(container.begin() + position, made);
    // The next node goes behind this one, which keeps the nodes in index order and leaves position
    // just past the last of them for the caller.
    ++position;
  }
}

void AppendRepeatTexts(std::vector<std::string>& list, std::initializer_list<std::string> texts) {
  list.insert(list.end(), texts);
}

}  // namespace

// Expands either kind of repeat into the container from position on. Without replace items there
// is no range to run through, so nothing is made. resourceList may be null; if given, it receives
// the trees made, but not links.
void AddToContainer(const TServerResource& repeat, std::vector<TPLTreeNode*>& container, int& position,
                    std::vector<TServerResource*>* resourceList) {
  const std::vector<std::unique_ptr<TReplaceItem>>* list = nullptr;
  if (auto* links = dynamic_cast<const TPLLinkRepeat*>(&repeat)) list = &links->ReplaceList;
  if (auto* trees = dynamic_cast<const TPLTreeRepeat*>(&repeat)) list = &trees->ReplaceList;
  if (!list || list->empty()) return;
  ExpandLevel(repeat, *list, 0, repeat.ID(), container, position, resourceList);
}

TPLLinkRepeat::~TPLLinkRepeat() = default;

TServerResource* TPLLinkRepeat::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TPLLinkRepeat(preferredID, isSystemResource);
}

void TPLLinkRepeat::GetFieldNames(std::vector<std::string>& names) const {
  TServerResource::GetFieldNames(names);
  names.emplace_back(kPLIDField);
  // The fields of the replace items follow the fixed ones, so the number of fields varies with the
  // contents of ReplaceList.
  AppendReplaceFieldNames(ReplaceList, names);
}

void TPLLinkRepeat::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TServerResource::GetFieldDefaults(defaults);
  defaults.emplace_back();
  AppendReplaceFieldDefaults(ReplaceList, defaults);
}

void TPLLinkRepeat::GetFieldValues(std::vector<std::string>& values) const {
  TServerResource::GetFieldValues(values);
  values.push_back(BasePLID);
  AppendReplaceFieldValues(ReplaceList, values);
}

bool TPLLinkRepeat::SetFieldValue(std::string_view field, std::string_view value) {
  if (TServerResource::SetFieldValue(field, value)) return true;
  if (AsciiSameText(field, kPLIDField)) {
    BasePLID = std::string(value);
    return true;
  }
  // A name that is not a fixed field is offered to the replace items, whose answer decides whether
  // the field is known.
  return SetReplaceField(ReplaceList, field, value);
}

TPLTreeRepeat::~TPLTreeRepeat() = default;

TServerResource* TPLTreeRepeat::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TPLTreeRepeat(preferredID, isSystemResource);
}

void TPLTreeRepeat::GetFieldNames(std::vector<std::string>& names) const {
  TServerResource::GetFieldNames(names);
  // These six names line up with the six defaults and six values below; the replace item fields
  // come after them in all three lists.
  AppendRepeatTexts(names, {"Caption", "Popup", "Image", "TopLevel", "PLID", "EmptyAction"});
  AppendReplaceFieldNames(ReplaceList, names);
}

void TPLTreeRepeat::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TServerResource::GetFieldDefaults(defaults);
  AppendRepeatTexts(defaults, {"", "", "", "False", "", "None"});
  AppendReplaceFieldDefaults(ReplaceList, defaults);
}

void TPLTreeRepeat::GetFieldValues(std::vector<std::string>& values) const {
  TServerResource::GetFieldValues(values);
  AppendRepeatTexts(values, {Caption, PopupKey, ImageFile, BoolText(TopLevel), ProcessLauncherID, EmptyActionText(EmptyAction)});
  AppendReplaceFieldValues(ReplaceList, values);
}

bool TPLTreeRepeat::SetFieldValue(std::string_view field, std::string_view value) {
  if (TServerResource::SetFieldValue(field, value)) return true;
  if (AsciiSameText(field, "Caption"))
    Caption = std::string(value);
  else if (AsciiSameText(field, "Popup"))
    PopupKey = std::string(value);
  else if (AsciiSameText(field, "Image"))
    ImageFile = std::string(value);
  else if (AsciiSameText(field, "TopLevel"))
    TopLevel = BoolFromText(value);
  else if (AsciiSameText(field, kPLIDField))
    ProcessLauncherID = std::string(value);
  else if (AsciiSameText(field, "EmptyAction"))
    EmptyAction = EmptyActionFromText(value);
  else
    return SetReplaceField(ReplaceList, field, value);
  return true;
}

TServerResource* TPLTreeRepeat::GetOwnedResource(int index) const {
  if (index < 0 || index >= NumOwnedResources()) return nullptr;
  return Container[static_cast<size_t>(index)];
}

bool TPLTreeRepeat::InsertOwnedResource(TServerResource* resource, int index) {
  // Placeholder copies are refused in a repeat. Other nodes go in as they are, and a nested repeat
  // is expanded straight away.
  if (index < 0 || index > NumOwnedResources() || !resource || dynamic_cast<TPLTreeCopy*>(resource)) return false;
  return InsertIntoContainer(Container, resource, index);
}

void TPLTreeRepeat::DeleteOwnedResource(int index) {
  if (index >= 0 && index < NumOwnedResources()) Container.erase(Container.begin() + index);
}

// Makes the trees without placing them: the scratch container only satisfies AddToContainer and is
// dropped on return, while the trees live on and are handed over through resourceList.
void TPLTreeRepeat::Expand(std::vector<TServerResource*>& resourceList) {
  std::vector<TPLTreeNode*> scratch;
  int position = 0;
  AddToContainer(*this, scratch, position, &resourceList);
}
