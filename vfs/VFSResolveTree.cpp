/*
 * Links flat rows, known by an ID and a parent ID, into a tree and finds the ID a path leads to.
 * AddItem collects the rows and BuildTree must run before GetPathID, which otherwise finds nothing
 * under Root and answers -1. The tree owns its items through FItems, while parent and child links
 * are plain pointers that hold only as long as the items live.
 */
#include "vfs/VFSResolveTree.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "base/RT_Text.h"

void TResolveItem::SetParent(TResolveItem* parent) {
  if (FParent == parent) return;
  // The former parent is written to here, so it must still be alive when an item is moved or
  // unlinked.
  if (FParent) {
    auto& siblings = FParent->Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  FParent = parent;
  if (FParent) FParent->Children.push_back(this);
}

int TResolveItem::Level() const {
  int level = 0;
  // A damaged table may link rows in a circle: no more levels than there can be items.
  for (const TResolveItem* at = FParent; at && level < 1000000; at = at->Parent()) ++level;
  return level;
}

TResolveTree::TResolveTree() : FRoot("Root", -1, -1) {}

void TResolveTree::AddItem(const std::string& name, int32_t id, int32_t parentId) {
  FItems.push_back(std::make_unique<TResolveItem>(name, id, parentId));
}

void TResolveTree::BuildTree() {
  std::unordered_map<int32_t, TResolveItem*> byId;
  // All IDs are entered before linking, so a child may be added ahead of its parent. For a
  // duplicate ID, emplace keeps the first item.
  for (const auto& item : FItems) byId.emplace(item->ID, item.get());
  for (const auto& item : FItems) {
    auto it = byId.find(item->ParentID);
    if (it != byId.end() && it->second != item.get()) item->SetParent(it->second);
  }
  // This must follow the linking above, so that an added item with ID 1 gets its children before
  // Root does. With rows a (5, 1) and b (9, 5), b hangs under a and a under Root, so "\a\b" gives
  // 9. Items with another missing parent stay unlinked, out of reach of a path.
  for (const auto& item : FItems)
    if (!item->IsProcessed() && item->ParentID == 1) item->SetParent(&FRoot);
}

void TResolveTree::ClearTree() {
  // Unlinks all items while they still exist, since SetParent reaches into the former parent.
  // Destroying them first would leave pointers to freed items.
  for (const auto& item : FItems) item->SetParent(nullptr);
  FRoot.Children.clear();
  FItems.clear();
}

int32_t TResolveTree::GetPathID(const std::string& path) const {
  const TResolveItem* at = &FRoot;
  const std::vector<std::string> names = DDBPathNames(path);
  if (names.empty() || FRoot.Children.empty()) return -1;
  for (const std::string& name : names) {
    const TResolveItem* next = nullptr;
    // The first match is final: with two children of the same name, the second one's subtree is
    // not searched even if the rest of the path exists only there.
    for (const TResolveItem* child : at->Children)
      if (SameDDBName(child->Name, name)) {
        next = child;
        break;
      }
    if (!next) return -1;
    at = next;
  }
  return at->ID;
}

void TResolveTree::DumpNode(const TResolveItem& node, std::vector<std::string>& list) const {
  // Walked with an explicit stack and a visited set, so a circle of rows ends the listing.
  std::vector<std::pair<const TResolveItem*, int>> stack{{&node, 0}};
  std::vector<const TResolveItem*> seen;
  while (!stack.empty()) {
    auto [item, depth] = stack.back();
    stack.pop_back();
    if (std::find(seen.begin(), seen.end(), item) != seen.end()) continue;
    seen.push_back(item);
    // The first call only measures; the second writes, with one more byte allowed for the
    // terminator that the string already has room for.
    const int size = std::snprintf(nullptr, 0, "%*s%s (%d, %d)", depth * 3, "", item->Name.c_str(), item->ID,
                                   item->ParentID);
    std::string line(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(line.data(), line.size() + 1, "%*s%s (%d, %d)", depth * 3, "", item->Name.c_str(), item->ID,
                  item->ParentID);
    list.push_back(std::move(line));
    // Pushed in reverse, so the stack hands the children back in their stored order, each followed
    // by its own subtree.
    for (auto it = item->Children.rbegin(); it != item->Children.rend(); ++it) stack.emplace_back(*it, depth + 1);
  }
}

std::string DDBStoragePath(const std::string& path) {
  const size_t colon = path.find(':');
  // Without a separator find_first_of gives npos, which is larger than any position, so "DB:a"
  // loses its drive. In "a\b:c" the separator comes first and the path stays whole.
  if (colon == std::string::npos || path.find_first_of("\\/") < colon) return path;
  return path.substr(colon + 1);
}

bool SameDDBName(const std::string& a, const std::string& b) { return AsciiSameText(a, b); }

std::vector<std::string> DDBPathNames(const std::string& path) {
  const std::string rest = DDBStoragePath(path);
  std::vector<std::string> names;
  size_t start = 0;
  // After a final separator, start equals the size; that last round finds an empty name and ends
  // the loop. "\a\\b" gives "a" and "b".
  while (start <= rest.size()) {
    const size_t end = rest.find_first_of("\\/", start);
    const size_t stop = end == std::string::npos ? rest.size() : end;
    if (stop > start) names.push_back(rest.substr(start, stop - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}
