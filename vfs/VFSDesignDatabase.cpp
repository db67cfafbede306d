/*
 * Carries out the file operations of a design database on its Items table: a path is resolved to a
 * row ID, and the row is then read or changed by that ID. Writers run their lookups, checks and
 * updates in one body passed to InWriteTransaction, so what was checked still holds when the row
 * changes. FStmt, FBindingId and FBindingData are shared between operations, which is why they run
 * under FLock; the lock is recursive because operations call one another, as FindFirst calls
 * FindNext. Searches are the exception: each has its own query, owned by the search record from
 * FindFirst until FindClose.
 */
#include "vfs/VFSDesignDatabase.h"

#include <cmath>
#include <cstring>

#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/Streams.h"
#include "platform/ZlibCodec.h"
#include "vfs/VFSDesignDatabaseRows.h"
#include "vfs/VFSResolveTree.h"

using namespace ddb_rows;

namespace {

// Strips spaces and tabs only. Once a first other character is found a last one must exist, so the
// length cannot wrap: for "  ab " first is 2, last is 3 and the length 2.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Needs a seekable source, since it rewinds first, and an empty vector, since it appends. Short
// reads are fine: only a successful read of zero bytes ends the content.
bool ReadWholeSource(IStream& source, std::vector<uint8_t>& bytes) {
  if (Failed(source.Seek(0, 0, nullptr))) return false;
  uint8_t piece[65536];
  for (;;) {
    uint32_t done = 0;
    if (Failed(source.Read(piece, sizeof piece, &done))) return false;
    if (done == 0) return true;
    // Tested before appending, so the vector never grows past kMaxContent; content of exactly that
    // size is still accepted.
    if (bytes.size() + done > kMaxContent) return false;
    bytes.insert(bytes.end(), piece, piece + done);
  }
}

// The search state in a search record's FindHandle.
struct TDDBFind {
  std::unique_ptr<TDBEQuery> Query;
  // Binders read their variable when the statement runs, so both parameter values live beside the
  // query on the heap, at an address that outlasts FindFirst.
  int32_t FolderID = 0;
  std::string Mask;
};

}  // namespace

// Runs the body between the start and the end of a write transaction and is true only when the
// body returned true and the commit succeeded. A false answer and an exception from the body both
// roll back, so a body can simply return at any failed check. Exceptions of the database calls
// stop here, which the noexcept callers depend on.
template <typename F>
bool TDDBFileSystem::InWriteTransaction(F body) {
  if (!FHdbc || !FStmt) return false;
  try {
    // When the start itself fails the body never runs, and there is nothing to roll back.
    FHdbc->StartWriteTransaction();
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
  bool ok = false;
  try {
    ok = body();
  } catch (const std::exception& e) {
    Fail(e.what());
    ok = false;
  }
  try {
    if (ok)
      FHdbc->CommitTransaction();
    else
      FHdbc->RollbackTransaction();
  } catch (const std::exception& e) {
    Fail(e.what());
    // Only a failed commit gets this extra rollback, so the connection is not left inside the
    // transaction. An exception from it is dropped, because the commit's failure has already been
    // reported.
    if (ok) {
      try {
        FHdbc->RollbackTransaction();
      } catch (const std::exception&) {
      }
    }
    ok = false;
  }
  return ok;
}

// ---- Operations ---------------------------------------------------------------------------------

bool TDDBFileSystem::CreateItem(const std::string& path, TVFS_FileAttributes& attributes) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  const std::vector<std::string> names = DDBPathNames(path);
  // The root has no name of its own, so its path ends here.
  if (names.empty()) return Fail("create", path, "the path names no item");
  if (const std::string fault = PathFault(names); !fault.empty()) return Fail("create", path, fault);
  return InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t folder = GetPathID(FolderPart(names));
    // The parent folder must exist already; it is not created on the way. The name is looked up
    // under the write lock, so no other writer can take it between this test and the insert.
    if (folder == -1 || GetNameID(folder, names.back()) != -1) return false;
    // Works on a copy: the path decides folder and name, whatever the caller's record holds in
    // those fields.
    TVFS_FileAttributes row = attributes;
    row.ParentID = folder;
    row.Name = names.back();
    if (!InsertRow(row, VFS_FIELD_PARENTID | VFS_FIELD_NAME | VFS_FIELD_ATTRIBUTES | VFS_FIELD_EDITORNAME))
      return false;
    // The insert passes no ID, so the new row is found again by its folder and name. The caller's
    // record is filled before the commit and therefore counts only when the method returns true.
    const int32_t id = GetNameID(folder, row.Name);
    if (id == -1) return false;
    attributes.ID = id;
    attributes.ParentID = folder;
    attributes.Name = row.Name;
    return true;
  });
}

// Moves the row into the recycle bin instead of removing it. Rows name their parent by ID, so
// whatever lies below a deleted folder goes with it untouched.
bool TDDBFileSystem::DeleteItem(const std::string& path) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (IsProtected(path)) return Fail("delete", path, "the item is protected");
  const std::vector<std::string> names = DDBPathNames(path);
  return InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t id = GetPathID(path);
    TVFS_FileAttributes row;
    if (id == -1) return Fail("delete", path, "there is no such item");
    if (!ReadRow(id, row, VFS_FIELDS_ALL & ~VFS_FIELD_ATTRIBUTES)) return false;
    const int32_t bin = GetPathID("\\Recycle Bin");
    if (bin == -1) return false;
    // In the bin the row's ID serves as its name, so two deleted items of the same name cannot
    // collide. An item "Plan" with ID 57 becomes "57", with "Plan" in TextFields[0] and its folder
    // in TextFields[1], where RestoreFromRecycleBin looks for them.
    row.ParentID = bin;
    row.TextFields[0] = row.Name;
    row.Name = std::to_string(id);
    row.TextFields[1] = FolderPart(names);
    row.TextFields[2] = GetCurrentDateText() + " " + GetCurrentTimeText();
    row.TextFields[3] = "Admin";
    return UpdateRow(id, row, kRecycleFields);
  });
}

// Deletes the row itself without passing through the recycle bin, so RestoreFromRecycleBin cannot
// bring it back.
bool TDDBFileSystem::DestroyItem(const std::string& path) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (IsProtected(path)) return Fail("delete", path, "the item is protected");
  return InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t id = GetPathID(path);
    if (id == -1) return Fail("delete", path, "there is no such item");
    return RunWithId("Delete From Items Where ID = ?", id);
  });
}

// Resetting the handle makes a second call harmless, as deleting a null pointer does nothing. The
// query refers to this object's connection, so a search must be closed while the object still
// exists.
void TDDBFileSystem::FindClose(TVFS_SearchRec& searchRec) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  delete reinterpret_cast<TDDBFind*>(searchRec.FindHandle);
  searchRec.FindHandle = 0;
}

// The attribute argument is ignored, so rows of every kind are returned. The answer is 0 with the
// first row in searchRec, or -1 both for no match and for a failure.
int32_t TDDBFileSystem::FindFirst(const std::string& mask, int32_t, TVFS_SearchRec& searchRec) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  try {
    std::vector<std::string> names = DDBPathNames(mask);
    std::string nameMask = names.empty() ? std::string() : Trimmed(names.back());
    const int32_t folder = GetPathID(FolderPart(names));
    if (folder == -1 || !FHdbc) return -1;
    // "*.*" has to match names without a dot too, so it becomes "%" as a whole; replacing star by
    // star would give "%.%". Other masks are translated by character: "Rep*" becomes "Rep%".
    if (nameMask == "*.*") {
      nameMask = "%";
    } else {
      for (char& c : nameMask)
        if (c == '*') c = '%';
    }
    auto state = std::make_unique<TDDBFind>();
    state->FolderID = folder;
    state->Mask = nameMask;
    state->Query = FHdbc->CreateQuery();
    state->Query->SetSQL("Select " + ColumnList(VFS_FIELDS_ALL, ", ", "") +
                         " From Items Where \"ParentID\"=? And \"Name\" Like ?");
    state->Query->Prepare();
    state->Query->BindColInteger(1, state->FolderID);
    state->Query->BindColString(2, state->Mask);
    if (!state->Query->Execute()) return -1;
    // From here the search record owns the state. Even when FindNext finds no row and -1 is
    // returned, FindClose must be called to free it.
    searchRec.FindHandle = reinterpret_cast<intptr_t>(state.release());
    searchRec.Internal = static_cast<IVirtualFileSystem*>(this);
    return FindNext(searchRec);
  } catch (const std::exception& e) {
    Fail(e.what());
    return -1;
  }
}

int32_t TDDBFileSystem::FindNext(TVFS_SearchRec& searchRec) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto* state = reinterpret_cast<TDDBFind*>(searchRec.FindHandle);
  if (!state) return -1;
  try {
    if (!state->Query->Fetch()) return -1;
    TVFS_FileAttributes row;
    ReadColumns(*state->Query, VFS_FIELDS_ALL, row);
    // Callers see the bits after the kind rule, not as stored; LoadFromStream reads the raw column
    // because it writes the bits back.
    row.Attributes = WithKindRule(row.Attributes, row.EditorName, row.ID);
    searchRec.Attrs = std::move(row);
    return 0;
  } catch (const std::exception& e) {
    Fail(e.what());
    return -1;
  }
}

bool TDDBFileSystem::GetAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t fields) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  try {
    const int32_t id = GetPathID(path);
    return id != -1 && FStmt && ReadRow(id, attributes, fields);
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
}

void TDDBFileSystem::GetKindName(std::string& name) noexcept { name = "DDBFS"; }
void TDDBFileSystem::GetPath(std::string& path) noexcept { path = FPath; }
void TDDBFileSystem::GetConnectionString(std::string& connectionString) noexcept {
  connectionString = FConnectionString;
}

// Writes the item's content, decompressed where needed, to the stream and leaves the stream at its
// start for the caller to read.
bool TDDBFileSystem::SaveToStream(const std::string& path, IStream* stream) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!stream) return false;
  try {
    const int32_t id = GetPathID(path);
    TVFS_FileAttributes row;
    if (id == -1 || !FStmt || !ReadRow(id, row, VFS_FIELD_ATTRIBUTES)) return false;
    TMemoryStream stored;
    FStmt->SetSQL("Select \"Data\" From Items Where \"ID\"=?");
    FStmt->Prepare();
    FBindingId = id;
    FStmt->BindColInteger(1, FBindingId);
    if (!FStmt->Execute() || !FStmt->Fetch()) return false;
    // Copies the bytes out of the statement, so they stay usable while the access time is written
    // below.
    FStmt->GetColMemory(1, stored);
    std::vector<uint8_t> content;
    const uint8_t* bytes = stored.Memory();
    size_t size = static_cast<size_t>(stored.Size());
    if (row.Attributes & VFS_ATTR_COMPRESSED) {
      std::string error;
      // The first figure passed is twenty times the stored size, limited to kMaxContent: 3000
      // stored bytes give 60000, unless kMaxContent is lower.
      if (!platform_zlib::DecompressAtMost(bytes, size, std::min(size * 20, kMaxContent), kMaxContent, content,
                                           error)) {
        Fail("The compressed content of '" + path + "' in the design database '" + FPath + "' is damaged: " + error);
        return false;
      }
      bytes = content.data();
      size = content.size();
    }
    // The access time is a side effect: the result is ignored, so a failed update does not fail
    // the read, and a database that can only be read is not tried at all. The transaction has
    // ended before the caller's stream is written, so a slow stream does not hold up other
    // writers.
    if (!FHdbc->ReadOnly()) {
      InWriteTransaction([&] {
        TVFS_FileAttributes touched;
        touched.Accessed = Now();
        return UpdateRow(id, touched, VFS_FIELD_ACCESSED);
      });
    }
    if (!WriteWholeBuffer(*stream, bytes, size)) return false;
    stream->Seek(0, 0, nullptr);
    return true;
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
}

// The target is the folder that receives the item, not the item's new path; the name stays the
// same.
bool TDDBFileSystem::MoveItem(const std::string& source, const std::string& target) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (IsProtected(source)) return false;
  return InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t from = GetPathID(source), to = GetPathID(target);
    if (from == -1 || to == -1 || from == to) return false;
    TVFS_FileAttributes item, folder;
    if (!ReadRow(from, item, VFS_FIELD_NAME) || !ReadRow(to, folder, VFS_FIELD_ATTRIBUTES)) return false;
    // Moving an item to the folder it is already in is refused here as well, because the lookup
    // finds the item itself.
    if (!(folder.Attributes & VFS_ATTR_FOLDER) || GetNameID(to, item.Name) != -1) return false;
    // A folder never goes below itself: that would cut its rows off the tree.
    std::vector<int32_t> seen;
    // Climbs from the target towards the root. Moving folder 5 into folder 9, whose parent is 5,
    // visits 9 and then 5, which equals the moved item, and is refused.
    for (int32_t at = to; at != kRootID && at > 0;) {
      if (at == from) return false;
      // Parent links that form a ring would keep the climb going forever; meeting an ID twice ends
      // it.
      for (int32_t s : seen)
        if (s == at) return false;
      seen.push_back(at);
      TVFS_FileAttributes step;
      if (!ReadRow(at, step, VFS_FIELD_PARENTID)) return false;
      at = step.ParentID;
    }
    item.ParentID = to;
    return UpdateRow(from, item, VFS_FIELD_PARENTID);
  });
}

bool TDDBFileSystem::Exists(const std::string& path) noexcept { return GetPathID(path) != -1; }

bool TDDBFileSystem::RenameItem(const std::string& path, const std::string& newName) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (IsProtected(path)) return false;
  if (const std::string fault = NameFault(newName); !fault.empty()) {
    // The name is shown only up to its first NUL byte; without one, find gives npos and substr
    // keeps all of it.
    Fail("The name '" + newName.substr(0, newName.find('\0')) + "' cannot be given to an item of the design database '" +
         FPath + "': " + fault);
    return false;
  }
  return InWriteTransaction([&] {
    const int32_t id = GetPathID(path);
    TVFS_FileAttributes row;
    if (id == -1 || !ReadRow(id, row, VFS_FIELD_PARENTID)) return false;
    const int32_t existing = GetNameID(row.ParentID, newName);
    // Finding the item itself is allowed. Names compare without regard to case, so renaming "plan"
    // to "Plan" would otherwise be refused as a duplicate.
    if (existing != -1 && existing != id) return false;
    row.Name = newName;
    return UpdateRow(id, row, VFS_FIELD_NAME);
  });
}

// Undoes what MakeShortcut stored. An item without the shortcut bit resolves to itself: this
// database and its own path.
bool TDDBFileSystem::GetShortcutInfo(const std::string& path, std::string& connection, std::string& target) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  connection.clear();
  target.clear();
  try {
    TVFS_FileAttributes row;
    const int32_t id = GetPathID(path);
    if (id != -1 && FStmt) ReadRow(id, row, VFS_FIELDS_ALL);
    if (!(row.Attributes & VFS_ATTR_SHORTCUT)) {
      connection = FConnectionString;
      target = DDBStoragePath(path);
    } else if (SameText(row.TextFields[0], "Internal")) {
      connection = FConnectionString;
      // The target is kept as a row ID and turned into a path only now, so the shortcut still
      // leads to it after a rename or move.
      target = GetIDPath(static_cast<int32_t>(std::lround(row.NumberFields[0])));
    } else if (SameText(row.TextFields[0], "External")) {
      connection = row.TextFields[2] + "\\" + row.TextFields[3];
      target = "\\" + row.TextFields[4] + "\\" + row.TextFields[5];
    } else if (SameText(row.TextFields[0], "ExternalFile")) {
      target = row.TextFields[1];
    }
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  // The answer is true in every case; a shortcut of an unknown type leaves both texts empty.
  return true;
}

// Puts an item back under its old name and folder, using the fields DeleteItem filled. It stays in
// the bin when that folder no longer exists or the name has been taken there meanwhile.
bool TDDBFileSystem::RestoreFromRecycleBin(const std::string& path, std::string& newPath) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  newPath.clear();
  std::string restored;
  const bool ok = InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t id = GetPathID(path);
    TVFS_FileAttributes row;
    if (id == -1 || !ReadRow(id, row, kRecycleFields)) return false;
    // Only an item the recycle bin holds carries where it came from.
    if (row.ParentID != GetPathID("\\Recycle Bin") || row.TextFields[0].empty()) return false;
    const int32_t folder = GetPathID(row.TextFields[1].empty() ? std::string("\\") : row.TextFields[1]);
    if (folder == -1 || GetNameID(folder, row.TextFields[0]) != -1) return false;
    // An empty folder text stands for the root, so "Plan" gives "\Plan"; with the folder "\A" the
    // result is "\A\Plan".
    restored = row.TextFields[1] + "\\" + row.TextFields[0];
    row.Name = row.TextFields[0];
    row.ParentID = folder;
    // Clears the four fields DeleteItem filled, so the restored row no longer carries its recycle
    // data.
    for (int i = 0; i < 4; ++i) row.TextFields[static_cast<size_t>(i)].clear();
    return UpdateRow(id, row, kRecycleFields);
  });
  // Handed out only after the commit, so a failed restore leaves newPath empty.
  if (ok) newPath = restored;
  return ok;
}

bool TDDBFileSystem::LoadFromStream(const std::string& path, IStream* stream) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!stream) return false;
  std::vector<uint8_t> content;
  // The source is read completely before the transaction starts, so a slow or failing stream never
  // holds the write lock.
  if (!ReadWholeSource(*stream, content)) {
    Fail("The content for '" + path + "' in the design database '" + FPath + "' cannot be read");
    return false;
  }
  return InWriteTransaction([&] {
    const int32_t id = GetPathID(path);
    if (id == -1) return false;
    // The stored bits as they are (without the kind rule), written back with the compression flag.
    FStmt->SetSQL("Select \"Attributes\" From Items Where \"ID\"=?");
    FStmt->Prepare();
    FBindingId = id;
    FStmt->BindColInteger(1, FBindingId);
    if (!FStmt->Execute() || !FStmt->Fetch()) return false;
    TVFS_FileAttributes row;
    FStmt->GetColInteger(1, row.Attributes);
    // The flag describes the old content. Left set, it would make SaveToStream try to decompress
    // new content that is stored plain.
    row.Attributes &= ~VFS_ATTR_COMPRESSED;
    std::vector<uint8_t> stored;
    // The limit itself stays plain: 1024 bytes are stored as they are, 1025 are compressed.
    if (content.size() > kCompressAbove && !(row.Attributes & VFS_ATTR_NEVERCOMPRESS)) {
      std::string error;
      if (!platform_zlib::Compress(content.data(), content.size(), stored, error)) {
        Fail("The content of '" + path + "' cannot be compressed: " + error);
        return false;
      }
      row.Attributes |= VFS_ATTR_COMPRESSED;
    } else {
      stored = std::move(content);
    }
    // Size counts the bytes as stored: 5000 bytes compressed to 1200 are recorded as 1200.
    row.Size = static_cast<int32_t>(stored.size());
    row.Modified = Now();
    // The bytes must stay in FBindingData until the update has run; clearing it afterwards frees
    // the memory, whether or not the update worked.
    FBindingData.SetBytes(std::move(stored));
    const bool written = UpdateRow(id, row, VFS_FIELD_SIZE | VFS_FIELD_CONTENT | VFS_FIELD_MODIFIED);
    FBindingData.Clear();
    // Bytes and compression flag are written by two updates in one transaction, so no other
    // connection can commit between them and a failure of either undoes both.
    return written && UpdateRow(id, row, VFS_FIELD_ATTRIBUTES);
  });
}

bool TDDBFileSystem::SetAttributes(const std::string& path, const TVFS_FileAttributes& attributes,
                                   uint64_t fields) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // The ID can never be changed through this call, and unknown field bits are dropped.
  fields &= VFS_FIELDS_ALL & ~VFS_FIELD_ID;
  // Protected items refuse only the guarded fields; a call that sets none of those goes through.
  if ((fields & kGuardedFields) && IsProtected(path)) {
    Fail("The protected item '" + path + "' of the design database '" + FPath +
         "' keeps its name, folder, attributes and kind");
    return false;
  }
  return InWriteTransaction([&] {
    const int32_t id = GetPathID(path);
    return id != -1 && UpdateRow(id, attributes, fields);
  });
}

bool TDDBFileSystem::ReservedQuery() noexcept { return false; }

// Turns an existing item into a shortcut; it does not create one. The connection decides the type:
// this database gives "Internal", another one "External", and an empty text "ExternalFile".
bool TDDBFileSystem::MakeShortcut(const std::string& path, const std::string& connection,
                                  const std::string& target) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return InWriteTransaction([&] {
    const int32_t id = GetPathID(path);
    TVFS_FileAttributes row;
    if (id == -1) return false;
    FStmt->SetSQL("Select " + ColumnList(kShortcutFields, ", ", "") + " From Items Where \"ID\"=?");
    FStmt->Prepare();
    FBindingId = id;
    FStmt->BindColInteger(1, FBindingId);
    if (!FStmt->Execute() || !FStmt->Fetch()) return false;
    ReadColumns(*FStmt, kShortcutFields, row);
    row.Attributes = VFS_ATTR_SHORTCUT;
    // Each type fills only some of these fields, so values left from an earlier shortcut are
    // removed first.
    for (int i = 1; i <= 5; ++i) row.TextFields[static_cast<size_t>(i)].clear();
    row.NumberFields[0] = 0;
    if (connection == FPath || connection == FConnectionString) {
      // An internal target must exist now, since its ID is what gets stored; targets of the other
      // types are not checked.
      const int32_t targetId = GetPathID(target);
      if (targetId == -1) return false;
      row.TextFields[0] = "Internal";
      row.NumberFields[0] = targetId;
    } else if (!connection.empty()) {
      row.TextFields[0] = "External";
      // Splits at the last separator: "DDBFS>C:\Data\Main.db" is kept as "DDBFS>C:\Data" and
      // "Main.db", which GetShortcutInfo joins again with a backslash.
      const size_t slash = connection.find_last_of("\\/");
      row.TextFields[2] = slash == std::string::npos ? std::string() : connection.substr(0, slash);
      row.TextFields[3] = slash == std::string::npos ? connection : connection.substr(slash + 1);
      const std::vector<std::string> names = DDBPathNames(target);
      row.TextFields[4] = names.size() > 1 ? Joined(names, names.size() - 1) : std::string();
      row.TextFields[5] = names.empty() ? std::string() : names.back();
    } else {
      row.TextFields[0] = "ExternalFile";
      row.TextFields[1] = target;
    }
    return UpdateRow(id, row, kShortcutFields);
  });
}
