// The tree a design-database path lookup builds from the rows it met: every row whose name is one
// of the path's names becomes an item, hung under the row that holds it, and the path is then
// walked from the root through the items. Built for one lookup and discarded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TResolveItem {
 public:
  TResolveItem(const std::string& name, int32_t id, int32_t parentId) : Name(name), ID(id), ParentID(parentId) {}
  TResolveItem(const TResolveItem&) = delete;
  TResolveItem& operator=(const TResolveItem&) = delete;

  std::string Name;
  int32_t ID;
  int32_t ParentID;
  std::vector<TResolveItem*> Children;  // not owned

  TResolveItem* Parent() const { return FParent; }
  // Unlinks the item from its former parent's children and links it into the new one's (nil: none).
  void SetParent(TResolveItem* parent);
  // True once it has a parent.
  bool IsProcessed() const { return FParent != nullptr; }
  // The number of its ancestors.
  int Level() const;

 private:
  TResolveItem* FParent = nullptr;
};

class TResolveTree {
 public:
  TResolveTree();

  // "Root", ID and ParentID -1.
  TResolveItem& Root() { return FRoot; }
  const std::vector<std::unique_ptr<TResolveItem>>& Items() const { return FItems; }

  void AddItem(const std::string& name, int32_t id, int32_t parentId);
  // Hangs each item under the item whose ID is its ParentID, then every item still without a parent
  // whose ParentID is 1 under Root.
  void BuildTree();
  void ClearTree();
  // Walks from Root through the path's names (separators "\" and "/", empty names skipped), taking
  // at each level the first child whose name matches by SameDDBName: the last item's ID, or -1 when
  // a name matches no child.
  int32_t GetPathID(const std::string& path) const;
  // One line per node from `node` down: "%*s%s (%d, %d)" with three spaces per level, the name, the
  // ID and the ParentID.
  void DumpNode(const TResolveItem& node, std::vector<std::string>& list) const;

 private:
  TResolveItem FRoot;
  std::vector<std::unique_ptr<TResolveItem>> FItems;
};

// The path without its drive ("DB:\a\b" -> "\a\b"): the text up to and including the first ":" when
// no separator comes before it; any other ":" stays, as part of a name.
std::string DDBStoragePath(const std::string& path);
// The names of a path inside a storage: the drive goes (DDBStoragePath), then the path splits at "\"
// and "/", empty names skipped.
std::vector<std::string> DDBPathNames(const std::string& path);
// Whether two names of a design database are the same name: the database's own rule (SQLite's
// NOCASE), without regard to case for the letters "A" to "Z" only; every other character, "É" and
// "é" too, compares as it is.
bool SameDDBName(const std::string& a, const std::string& b);
