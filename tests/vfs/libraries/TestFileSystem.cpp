// A provider library for the tests: storages held in memory as a folder tree, one per connection
// string. Connection strings are "TESTFS>" (or "SHADOW>") followed by a storage name and switches
// separated by ";": "nocreate" refuses CreateItem, "nosave" refuses SaveToStream, "noload" refuses
// LoadFromStream. Names compare without regard to ASCII case.
//
// Built three times: FileSystem_Test (everything), libFileSystem_NoValid (without
// "VFSIsValidConnectionStringFunc"), FileSystem_NilFactory (accepts "SHADOW>" only, and its
// factory answers nil).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vfs/VFSInterface.h"

// Implements a storage provider in memory behind a few exported C functions. The factory makes a
// `TTestFileSystem` for a connection string and hands it out with one reference taken. Paths are
// cut into parts and followed from `FRoot` through maps keyed by lower-case name. Operations that
// touch the tree hold `FLock`; the private helpers `Walk`, `Find`, `Parent` and `Rename` count on
// that and must not lock again, since the mutex is not recursive. Searches copy their hits first
// and then step through the copies.
#define ZEB_EXPORT_C extern "C" ZEB_EXPORT

namespace {

// Only A to Z change, so the bytes of other UTF-8 characters stay as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A null text answers false, so the exported functions can pass their argument on unchecked.
bool StartsWith(const char* text, const char* prefix) {
  return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// "*" any run, "?" one character; without regard to ASCII case.
bool Matches(const char* mask, const char* name) {
  if (*mask == '\0') return *name == '\0';
  // A star either ends here or swallows one character and stays. For "*.a" against "b.a" it
  // swallows "b", ends, and ".a" then matches literally.
  if (*mask == '*') return Matches(mask + 1, name) || (*name && Matches(mask, name + 1));
  // Tested after the star, which may match an empty rest, and before "?", which needs a character.
  if (*name == '\0') return false;
  char a = *mask, b = *name;
  if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
  if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
  return (a == '?' || a == b) && Matches(mask + 1, name + 1);
}

TDateTime NowAsDate() {
  using namespace std::chrono;
  double seconds = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
  // A `TDateTime` counts days from 30 December 1899, and 1 January 1970 is day 25569. 43200
  // seconds after that midnight therefore give 25569.5, which is noon in UTC.
  return 25569.0 + seconds / 86400.0;
}

// A node owns its children, so erasing it from its parent's map frees the whole branch. The map
// key is lower case, while `Attrs.Name` keeps the spelling that was given.
struct TNode {
  TVFS_FileAttributes Attrs;
  std::vector<uint8_t> Data;
  std::map<std::string, std::unique_ptr<TNode>> Children;  // by lower-case name
  bool IsFolder() const { return (Attrs.Attributes & VFS_ATTR_FOLDER) != 0; }
};

// The hits are copies, so changes to the tree after `FindFirst` do not disturb a running search.
struct TSearch {
  std::vector<TVFS_FileAttributes> Hits;
  size_t Next = 0;
};

class TTestFileSystem final : public IVirtualFileSystem {
 public:
  explicit TTestFileSystem(std::string connectionString) : FConnection(std::move(connectionString)) {
    FRoot.Attrs.Attributes = VFS_ATTR_FOLDER;
    FRoot.Attrs.EditorName = VFS_KIND_FOLDER;
    // Without a ">" `find` answers `npos`, which wraps to 0 when 1 is added, so the whole string
    // is then searched for switches.
    std::string rest = FConnection.substr(FConnection.find('>') + 1);
    // The separator belongs to the pattern: "TESTFS>a;NoCreate" sets the switch, while a storage
    // merely named "nocreate" does not.
    FNoCreate = Lower(rest).find(";nocreate") != std::string::npos;
    FNoSave = Lower(rest).find(";nosave") != std::string::npos;
    FNoLoad = Lower(rest).find(";noload") != std::string::npos;
  }

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    if (iid == IVirtualFileSystem::IID || iid == IInterface::IID) {
      *obj = static_cast<IVirtualFileSystem*>(this);
      AddRef();
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t AddRef() override { return ++FRefCount; }
  int32_t Release() override {
    // The count is kept in a local because the member is gone after `delete this`.
    int32_t count = --FRefCount;
    if (count == 0) delete this;
    return count;
  }

  bool CreateItem(const std::string& path, TVFS_FileAttributes& attributes) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    if (FNoCreate) return false;
    std::string name;
    TNode* parent = Parent(path, name);
    if (!parent || !parent->IsFolder() || name.empty()) return false;
    // A new name gets a null entry here. The early returns below happen only for a filled slot, so
    // no null entry stays in the tree, where the other methods would dereference it.
    auto& slot = parent->Children[Lower(name)];
    bool folder = (attributes.Attributes & VFS_ATTR_FOLDER) != 0;
    if (slot && slot->IsFolder() != folder) return false;
    // An existing folder is kept with its children and counts as success. An existing file instead
    // goes on below, where it gets a new ID and loses its data.
    if (slot && folder) return true;
    if (!slot) slot = std::make_unique<TNode>();
    // The new ID also goes back to the caller through `attributes`.
    attributes.ID = ++FNextID;
    slot->Attrs = attributes;
    slot->Attrs.Name = name;
    slot->Attrs.Size = 0;
    slot->Attrs.Created = slot->Attrs.Modified = NowAsDate();
    slot->Data.clear();
    return true;
  }

  bool DeleteItem(const std::string& path) noexcept override { return DestroyItem(path); }

  bool DestroyItem(const std::string& path) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    std::string name;
    TNode* parent = Parent(path, name);
    if (!parent) return false;
    auto it = parent->Children.find(Lower(name));
    // A folder that still has children is refused, so its contents have to be deleted first. The
    // root cannot be deleted either: its name comes back empty and no child has an empty name.
    if (it == parent->Children.end() || !it->second->Children.empty()) return false;
    parent->Children.erase(it);
    return true;
  }

  void FindClose(TVFS_SearchRec& searchRec) noexcept override {
    delete reinterpret_cast<TSearch*>(searchRec.FindHandle);
    // With the handle at 0, a second close deletes a null pointer, which does nothing, and
    // `FindNext` reports the end.
    searchRec.FindHandle = 0;
  }

  int32_t FindFirst(const std::string& mask, int32_t attr, TVFS_SearchRec& searchRec) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    // Created before the folder is looked up, so the record holds a handle even when the result is
    // 3 or 2. The caller has to pass it to `FindClose` in those cases too.
    auto* search = new TSearch;
    searchRec.FindHandle = reinterpret_cast<intptr_t>(search);
    searchRec.Internal = this;
    std::string nameMask;
    TNode* folder = Parent(mask, nameMask);
    if (!folder) return 3;
    for (const auto& child : folder->Children) {
      const TVFS_FileAttributes& a = child.second->Attrs;
      int32_t kinds = a.Attributes & (VFS_ATTR_FOLDER | VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM);
      // An entry is dropped when it has a folder, hidden or system bit that `attr` lacks. With
      // `attr` set to `VFS_ATTR_FOLDER`, a hidden folder is left out, while a file with none of
      // these bits still passes.
      if ((kinds & ~attr) != 0 || !Matches(nameMask.c_str(), a.Name.c_str())) continue;
      search->Hits.push_back(a);
      // `LoadFromStream` does not update the stored size, so it is taken from the data each time.
      search->Hits.back().Size = static_cast<int32_t>(child.second->Data.size());
    }
    return Step(*search, searchRec, 2);
  }

  int32_t FindNext(TVFS_SearchRec& searchRec) noexcept override {
    auto* search = reinterpret_cast<TSearch*>(searchRec.FindHandle);
    return search ? Step(*search, searchRec, 18) : 18;
  }

  bool GetAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    TNode* node = Find(path);
    if (!node) return false;
    attributes = node->Attrs;
    attributes.Size = static_cast<int32_t>(node->Data.size());
    return true;
  }

  void GetKindName(std::string& name) noexcept override { name = "TESTFS"; }
  void GetPath(std::string& path) noexcept override { path.clear(); }
  void GetConnectionString(std::string& connectionString) noexcept override { connectionString = FConnection; }

  bool SaveToStream(const std::string& path, IStream* stream) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    TNode* node = Find(path);
    if (FNoSave || !node || !stream) return false;
    uint32_t done = 0;
    if (!node->Data.empty() &&
        (Failed(stream->Write(node->Data.data(), static_cast<uint32_t>(node->Data.size()), &done)) ||
         done != node->Data.size()))
      return false;
    // Rewound so that the caller can read the copied data from the start.
    return Succeeded(stream->Seek(0, 0, nullptr));
  }

  bool MoveItem(const std::string&, const std::string&) noexcept override { return false; }

  bool Exists(const std::string& path) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    return Find(path) != nullptr;
  }

  bool RenameItem(const std::string& path, const std::string& newName) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    return Rename(path, newName);
  }

  bool GetShortcutInfo(const std::string& path, std::string& connection, std::string& target) noexcept override {
    connection.clear();
    target = path;
    return true;
  }

  bool RestoreFromRecycleBin(const std::string&, std::string& newPath) noexcept override {
    newPath.clear();
    return true;
  }

  bool LoadFromStream(const std::string& path, IStream* stream) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    TNode* node = Find(path);
    if (FNoLoad || !node || node->IsFolder() || !stream) return false;
    int64_t size = 0;
    if (Failed(stream->GetSize(&size)) || Failed(stream->Seek(0, 0, nullptr))) return false;
    // The content is read into a buffer of its own and swapped in only when complete, so a failed
    // or short read leaves the old data in place.
    std::vector<uint8_t> data(static_cast<size_t>(size));
    uint32_t done = 0;
    if (size > 0 && (Failed(stream->Read(data.data(), static_cast<uint32_t>(size), &done)) || done != size)) return false;
    stream->Seek(0, 0, nullptr);
    node->Data.swap(data);
    node->Attrs.Modified = NowAsDate();
    return true;
  }

  bool SetAttributes(const std::string& path, const TVFS_FileAttributes& a, uint64_t fields) noexcept override {
    std::lock_guard<std::mutex> lock(FLock);
    TNode* node = Find(path);
    if (!node) return false;
    TVFS_FileAttributes& t = node->Attrs;
    if (fields & VFS_FIELD_ID) t.ID = a.ID;
    if (fields & VFS_FIELD_PARENTID) t.ParentID = a.ParentID;
    if (fields & VFS_FIELD_ATTRIBUTES) t.Attributes = a.Attributes;
    if (fields & VFS_FIELD_CREATED) t.Created = a.Created;
    if (fields & VFS_FIELD_MODIFIED) t.Modified = a.Modified;
    if (fields & VFS_FIELD_ACCESSED) t.Accessed = a.Accessed;
    if (fields & VFS_FIELD_DESCRIPTION) t.Description = a.Description;
    if (fields & VFS_FIELD_COMMENTS) t.Comments = a.Comments;
    if (fields & VFS_FIELD_EDITORNAME) t.EditorName = a.EditorName;
    // The field numbers run from 1 to 10, the array positions from 0 to 9.
    for (int n = 1; n <= 10; ++n) {
      if (fields & VFS_FIELD_TEXT(n)) t.TextFields[n - 1] = a.TextFields[n - 1];
      if (fields & VFS_FIELD_NUMBER(n)) t.NumberFields[n - 1] = a.NumberFields[n - 1];
    }
    // The name comes last because `Rename` finds the node by its old path. The comparison is
    // exact, so a change of case alone is carried out as well.
    if ((fields & VFS_FIELD_NAME) && a.Name != t.Name) return Rename(path, a.Name);
    return true;
  }

  bool ReservedQuery() noexcept override { return false; }
  bool MakeShortcut(const std::string&, const std::string&, const std::string&) noexcept override { return false; }
  bool IsValid() noexcept override { return true; }

 private:
  ~TTestFileSystem() = default;

  // Drops everything up to the first colon and splits at either slash, skipping empty parts:
  // "x:\A//b" gives "A" and "b", and "x:\" gives no parts, which stands for the root.
  static std::vector<std::string> Parts(const std::string& path) {
    size_t colon = path.find(':');
    std::string rest = colon == std::string::npos ? path : path.substr(colon + 1);
    std::vector<std::string> parts;
    std::string part;
    for (char c : rest) {
      if (c == '\\' || c == '/') {
        if (!part.empty()) parts.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
  }

  // `count` lets `Parent` stop one part short. A count of 0 gives the root, and a missing part
  // gives null.
  TNode* Walk(const std::vector<std::string>& parts, size_t count) {
    TNode* node = &FRoot;
    for (size_t i = 0; i < count; ++i) {
      auto it = node->Children.find(Lower(parts[i]));
      if (it == node->Children.end()) return nullptr;
      node = it->second.get();
    }
    return node;
  }

  TNode* Find(const std::string& path) {
    auto parts = Parts(path);
    return Walk(parts, parts.size());
  }

  // The folder holding the path's last part, which goes into `name`.
  TNode* Parent(const std::string& path, std::string& name) {
    auto parts = Parts(path);
    name = parts.empty() ? std::string() : parts.back();
    // A path without parts gives the root together with an empty name, which `CreateItem` has to
    // refuse on its own.
    return parts.empty() ? &FRoot : Walk(parts, parts.size() - 1);
  }

  bool Rename(const std::string& path, const std::string& newName) {
    std::string name;
    TNode* parent = Parent(path, name);
    // The new name may be a whole path; only its last part counts, so renaming never moves an item
    // to another folder.
    std::string target = Parts(newName).empty() ? std::string() : Parts(newName).back();
    if (!parent || target.empty()) return false;
    auto it = parent->Children.find(Lower(name));
    if (it == parent->Children.end()) return false;
    // Another item's name is refused, but "a" to "A" is allowed because both share one key and
    // mean the same item.
    if (Lower(target) != Lower(name) && parent->Children.count(Lower(target))) return false;
    // Only the owning pointer moves to the new key. The node keeps its address and its children.
    std::unique_ptr<TNode> node = std::move(it->second);
    parent->Children.erase(it);
    node->Attrs.Name = target;
    parent->Children[Lower(target)] = std::move(node);
    return true;
  }

  // The caller chooses the code for running out of hits: `FindFirst` passes 2 for no match at all,
  // `FindNext` 18 for the end. In both cases `Attrs` is left untouched.
  static int32_t Step(TSearch& search, TVFS_SearchRec& searchRec, int32_t noHit) {
    if (search.Next >= search.Hits.size()) return noHit;
    searchRec.Attrs = search.Hits[search.Next++];
    return 0;
  }

  // Starts at zero; the factory takes the first reference for its caller.
  std::atomic<int32_t> FRefCount{0};
  std::mutex FLock;
  std::string FConnection;
  TNode FRoot;
  int32_t FNextID = 0;
  bool FNoCreate = false, FNoSave = false, FNoLoad = false;
};

}  // namespace

ZEB_EXPORT_C void VirtualFileSystemFactory(IVirtualFileSystem** result, const char* connectionString) {
  if (!result) return;
  *result = nullptr;
#ifndef ZEB_TESTFS_NIL_FACTORY
  *result = new TTestFileSystem(connectionString ? connectionString : "");
  (*result)->AddRef();
#else
  (void)connectionString;
#endif
}

// Only "TESTFS>" is accepted here, so a "SHADOW>" string gets 0 even in the build whose validator
// below accepts it.
ZEB_EXPORT_C int32_t CreateVirtualFileSystemFunc(const char* connectionString) {
  return StartsWith(connectionString, "TESTFS>") ? 1 : 0;
}

#ifndef ZEB_TESTFS_WITHOUT_VALIDATOR
ZEB_EXPORT_C int32_t VFSIsValidConnectionStringFunc(const char* connectionString) {
#ifdef ZEB_TESTFS_NIL_FACTORY
  return StartsWith(connectionString, "SHADOW>") ? 1 : 0;
#else
  return (StartsWith(connectionString, "TESTFS>") || StartsWith(connectionString, "SHADOW>")) ? 1 : 0;
#endif
}
#endif

// Points to a string literal, so the caller has nothing to free, but the text is valid only while
// the module is loaded.
ZEB_EXPORT_C const char* VirtualFileSystemTypeFunc() { return "Test Storage"; }
