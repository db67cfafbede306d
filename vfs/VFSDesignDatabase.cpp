#include "vfs/VFSDesignDatabase.h"

#include <cmath>
#include <cstring>

#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/DebugOutput.h"
#include "platform/Streams.h"
#include "platform/ZlibCodec.h"
#include "vfs/VFSResolveTree.h"

namespace {

// The columns of Items in the order of the field mask, bit 0 to bit 31.
const char* const kColumns[32] = {
    "ID",          "ParentID",     "Name",         "Attributes",   "Size",         "Created",      "Modified",
    "Accessed",    "Description",  "Comments",     "EditorName",   "TextField1",   "TextField2",   "TextField3",
    "TextField4",  "TextField5",   "TextField6",   "TextField7",   "TextField8",   "TextField9",   "TextField10",
    "NumberField1", "NumberField2", "NumberField3", "NumberField4", "NumberField5", "NumberField6", "NumberField7",
    "NumberField8", "NumberField9", "NumberField10", "Data"};

constexpr int32_t kRootID = 1;
constexpr size_t kCompressAbove = 1024;
constexpr size_t kMaxContent = 0x7FFFFFFF;
// More distinct names than a path lookup binds in one statement.
constexpr size_t kMaxLookupNames = 500;

constexpr uint64_t kRecycleFields = VFS_FIELD_NAME | VFS_FIELD_PARENTID | VFS_FIELD_TEXT(1) | VFS_FIELD_TEXT(2) |
                                    VFS_FIELD_TEXT(3) | VFS_FIELD_TEXT(4);
constexpr uint64_t kShortcutFields = VFS_FIELD_NAME | VFS_FIELD_EDITORNAME | VFS_FIELD_PARENTID |
                                     VFS_FIELD_ATTRIBUTES | VFS_FIELD_TEXT(1) | VFS_FIELD_TEXT(2) | VFS_FIELD_TEXT(3) |
                                     VFS_FIELD_TEXT(4) | VFS_FIELD_TEXT(5) | VFS_FIELD_TEXT(6) | VFS_FIELD_NUMBER(1);
// What SetAttributes may not change on a protected item.
constexpr uint64_t kGuardedFields = VFS_FIELD_NAME | VFS_FIELD_PARENTID | VFS_FIELD_ATTRIBUTES | VFS_FIELD_EDITORNAME;

const char* const kProtectedPaths[] = {"Recycle Bin",         "Design Team",         "Design Team\\Sessions",
                                       "Design Team\\Permissions", "Design Team\\Members", "Design Team\\Members\\Admin"};

// Folder bit and system bit of a kind.
int32_t KindBits(const std::string& kind) {
  if (SameText(kind, "Folder")) return VFS_ATTR_FOLDER;
  if (SameText(kind, "RecycleBin")) return VFS_ATTR_FOLDER | VFS_ATTR_SYSTEM;
  for (const char* system : {"Workgroup", "Members", "Permissions", "Sessions", "Session", "Permission", "Member"})
    if (SameText(kind, system)) return VFS_ATTR_SYSTEM;
  return 0;
}

std::string Joined(const std::vector<std::string>& names, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i) text += '\\';
    text += names[i];
  }
  return text;
}

// "\" and the folder names of a path inside the database ("" for an item at the top).
std::string FolderPart(const std::vector<std::string>& names) {
  return names.size() <= 1 ? std::string() : "\\" + Joined(names, names.size() - 1);
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsValidName(const std::string& name) { return !name.empty() && name.find_first_of("\\/:") == std::string::npos; }

std::string AfterFirstColon(const std::string& path) {
  const size_t colon = path.find(':');
  return colon == std::string::npos ? path : path.substr(colon + 1);
}

bool ReadWholeSource(IStream& source, std::vector<uint8_t>& bytes) {
  if (Failed(source.Seek(0, 0, nullptr))) return false;
  uint8_t piece[65536];
  for (;;) {
    uint32_t done = 0;
    if (Failed(source.Read(piece, sizeof piece, &done))) return false;
    if (done == 0) return true;
    if (bytes.size() + done > kMaxContent) return false;
    bytes.insert(bytes.end(), piece, piece + done);
  }
}

// Reads the masked columns, selected in bit order, into the record.
void ReadColumns(TDBEQuery& query, uint64_t fields, TVFS_FileAttributes& a) {
  int col = 0;
  for (int bit = 0; bit < 31; ++bit) {
    if (!(fields & (1ull << bit))) continue;
    ++col;
    switch (bit) {
      case 0: query.GetColInteger(col, a.ID); break;
      case 1: query.GetColInteger(col, a.ParentID); break;
      case 2: query.GetColString(col, a.Name); break;
      case 3: query.GetColInteger(col, a.Attributes); break;
      case 4: query.GetColInteger(col, a.Size); break;
      case 5: query.GetColTimeStamp(col, a.Created); break;
      case 6: query.GetColTimeStamp(col, a.Modified); break;
      case 7: query.GetColTimeStamp(col, a.Accessed); break;
      case 8: query.GetColString(col, a.Description); break;
      case 9: query.GetColString(col, a.Comments); break;
      case 10: query.GetColString(col, a.EditorName); break;
      default:
        if (bit <= 20)
          query.GetColString(col, a.TextFields[static_cast<size_t>(bit - 11)]);
        else
          query.GetColDouble(col, a.NumberFields[static_cast<size_t>(bit - 21)]);
    }
  }
}

std::string ColumnList(uint64_t fields, const char* separator, const char* suffix) {
  std::string text;
  for (int bit = 0; bit < 32; ++bit) {
    if (!(fields & (1ull << bit))) continue;
    if (!text.empty()) text += separator;
    text += std::string("\"") + kColumns[bit] + "\"" + suffix;
  }
  return text;
}

// The search state in a search record's FindHandle.
struct TDDBFind {
  std::unique_ptr<TDBEQuery> Query;
  int32_t FolderID = 0;
  std::string Mask;
};

}  // namespace

// ---- TDDBFileSystem -----------------------------------------------------------------------------

TDDBFileSystem::TDDBFileSystem(const std::string& connectionString) : FConnectionString(connectionString) {
  const size_t prefix = std::strlen(VFS_PREFIX_DDBFS);
  FPath = connectionString.size() > prefix ? connectionString.substr(prefix) : std::string();
  try {
    FHdbc = TDBEConnection::CreateConnection(FPath);
    if (!FHdbc) {
      FConnectError = DBELastConnectionError();
      return;
    }
    FStmt = FHdbc->CreateQuery();
    FResolveStmt = FHdbc->CreateQuery();
  } catch (const std::exception& e) {
    FStmt.reset();
    FResolveStmt.reset();
    FHdbc.reset();
    FConnectError = e.what();
  }
}

TDDBFileSystem::~TDDBFileSystem() {
  FProbeStmt.reset();
  FStmt.reset();
  FResolveStmt.reset();
  if (FHdbc) FHdbc->Disconnect();
}

std::string TDDBFileSystem::LastError() const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FHdbc ? FHdbc->LastError() : FConnectError;
}

void TDDBFileSystem::Fail(const std::string& text) {
  if (FHdbc) {
    FHdbc->NoteError(text);
  } else {
    FConnectError = text;
    OutputDebugString(text);
  }
}

template <typename F>
bool TDDBFileSystem::InWriteTransaction(F body) {
  if (!FHdbc || !FStmt) return false;
  try {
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

bool TDDBFileSystem::IsValid() noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FHdbc || !FHdbc->Valid() || !FResolveStmt) return false;
  try {
    if (!FProbeStmt) {
      std::unique_ptr<TDBEQuery> probe = FHdbc->CreateQuery();
      probe->SetSQL("Select * from Items Where ID=1");
      probe->Prepare();
      FProbeStmt = std::move(probe);
    }
    return FProbeStmt->Execute();
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
}

bool TDDBFileSystem::ReadRow(int32_t id, TVFS_FileAttributes& attributes, uint64_t fields) {
  fields &= VFS_FIELDS_ALL;
  const bool kindRule = (fields & VFS_FIELD_ATTRIBUTES) != 0;
  if (kindRule) fields |= VFS_FIELD_EDITORNAME;
  const uint64_t selected = fields ? fields : VFS_FIELD_ID;
  FStmt->SetSQL("Select " + ColumnList(selected, ", ", "") + " From Items Where \"ID\"=?");
  FStmt->Prepare();
  FBindingId = id;
  FStmt->BindColInteger(1, FBindingId);
  if (!FStmt->Execute() || !FStmt->Fetch()) return false;
  TVFS_FileAttributes row;
  ReadColumns(*FStmt, selected, row);
  if (kindRule) {
    row.Attributes = (row.Attributes & ~(VFS_ATTR_FOLDER | VFS_ATTR_SYSTEM)) | KindBits(row.EditorName);
    if (id == kRootID) row.Attributes |= VFS_ATTR_FOLDER;
  }
  // Only the fields read change in the caller's record.
  for (int bit = 0; bit < 31; ++bit) {
    if (!(fields & (1ull << bit))) continue;
    switch (bit) {
      case 0: attributes.ID = row.ID; break;
      case 1: attributes.ParentID = row.ParentID; break;
      case 2: attributes.Name = row.Name; break;
      case 3: attributes.Attributes = row.Attributes; break;
      case 4: attributes.Size = row.Size; break;
      case 5: attributes.Created = row.Created; break;
      case 6: attributes.Modified = row.Modified; break;
      case 7: attributes.Accessed = row.Accessed; break;
      case 8: attributes.Description = row.Description; break;
      case 9: attributes.Comments = row.Comments; break;
      case 10: attributes.EditorName = row.EditorName; break;
      default:
        if (bit <= 20)
          attributes.TextFields[static_cast<size_t>(bit - 11)] = row.TextFields[static_cast<size_t>(bit - 11)];
        else
          attributes.NumberFields[static_cast<size_t>(bit - 21)] = row.NumberFields[static_cast<size_t>(bit - 21)];
    }
  }
  return true;
}

namespace {
// Binds the masked fields of the record in bit order, from parameter 1; answers the next parameter.
int BindFields(TDBEQuery& query, uint64_t fields, TVFS_FileAttributes& a, TTimeStamp* times, TMemoryStream& data) {
  int param = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (!(fields & (1ull << bit))) continue;
    ++param;
    switch (bit) {
      case 0: query.BindColInteger(param, a.ID); break;
      case 1: query.BindColInteger(param, a.ParentID); break;
      case 2: query.BindColString(param, a.Name); break;
      case 3: query.BindColInteger(param, a.Attributes); break;
      case 4: query.BindColInteger(param, a.Size); break;
      case 5: times[0] = DateTimeToTimeStamp(a.Created); query.BindColTimeStamp(param, times[0]); break;
      case 6: times[1] = DateTimeToTimeStamp(a.Modified); query.BindColTimeStamp(param, times[1]); break;
      case 7: times[2] = DateTimeToTimeStamp(a.Accessed); query.BindColTimeStamp(param, times[2]); break;
      case 8: query.BindColString(param, a.Description); break;
      case 9: query.BindColString(param, a.Comments); break;
      case 10: query.BindColString(param, a.EditorName); break;
      case 31: query.BindColMemory(param, data); break;
      default:
        if (bit <= 20)
          query.BindColString(param, a.TextFields[static_cast<size_t>(bit - 11)]);
        else
          query.BindColDouble(param, a.NumberFields[static_cast<size_t>(bit - 21)]);
    }
  }
  return param + 1;
}
}  // namespace

bool TDDBFileSystem::UpdateRow(int32_t id, const TVFS_FileAttributes& attributes, uint64_t fields) {
  fields &= ~VFS_FIELD_ID;
  if (!fields) return true;
  FBindingAttributes = attributes;
  FStmt->SetSQL("Update Items Set " + ColumnList(fields, ", ", "=?") + " Where \"ID\"=?");
  FStmt->Prepare();
  const int next = BindFields(*FStmt, fields, FBindingAttributes, FBindingTimes, FBindingData);
  FBindingId = id;
  FStmt->BindColInteger(next, FBindingId);
  return FStmt->Execute();
}

bool TDDBFileSystem::InsertRow(const TVFS_FileAttributes& attributes, uint64_t fields) {
  fields &= ~VFS_FIELD_ID;
  FBindingAttributes = attributes;
  std::string marks;
  for (int bit = 0; bit < 32; ++bit)
    if (fields & (1ull << bit)) marks += marks.empty() ? "?" : ", ?";
  FStmt->SetSQL("Insert Into Items (" + ColumnList(fields, ", ", "") + ") Values (" + marks + ")");
  FStmt->Prepare();
  BindFields(*FStmt, fields, FBindingAttributes, FBindingTimes, FBindingData);
  return FStmt->Execute();
}

bool TDDBFileSystem::RunWithId(const std::string& sql, int32_t id) {
  FStmt->SetSQL(sql);
  FStmt->Prepare();
  FBindingId = id;
  FStmt->BindColInteger(1, FBindingId);
  return FStmt->Execute();
}

// ---- Lookups ------------------------------------------------------------------------------------

int32_t TDDBFileSystem::GetPathID(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::string rest = AfterFirstColon(path);
  if (!rest.empty() && (rest.back() == '\\' || rest.back() == '/')) rest.pop_back();
  if (rest.empty() || rest == "\\" || rest == "/") return kRootID;
  // A second ":" is no name of this storage: such a path is not found (never the root).
  if (rest.find(':') != std::string::npos) return -1;
  if (!IsValid()) return -1;
  std::vector<std::string> names;
  for (const std::string& name : DDBPathNames(rest)) {
    bool known = false;
    for (const std::string& n : names) known = known || SameText(n, name);
    if (!known) names.push_back(name);
  }
  if (names.empty()) return kRootID;
  if (names.size() > kMaxLookupNames) {
    Fail("The path '" + path + "' has too many names for a lookup in the design database '" + FPath + "'");
    return -1;
  }
  try {
    std::string marks;
    for (size_t i = 0; i < names.size(); ++i) marks += i ? ", ?" : "?";
    // The root row itself is never met: rows at the top hang under the tree's own root.
    FResolveStmt->SetSQL("Select \"ID\", \"ParentID\", \"Name\" From Items Where \"ParentID\"<>2 And \"ID\"<>1 And "
                         "\"Name\" In (" + marks + ")");
    FResolveStmt->Prepare();
    for (size_t i = 0; i < names.size(); ++i) FResolveStmt->BindColString(static_cast<int>(i + 1), names[i]);
    if (!FResolveStmt->Execute()) return -1;
    TResolveTree tree;
    while (FResolveStmt->Fetch()) {
      int32_t id = 0, parent = 0;
      std::string name;
      FResolveStmt->GetColInteger(1, id);
      FResolveStmt->GetColInteger(2, parent);
      FResolveStmt->GetColString(3, name);
      tree.AddItem(name, id, parent);
    }
    tree.BuildTree();
    return tree.GetPathID(rest);
  } catch (const std::exception& e) {
    Fail(e.what());
    return -1;
  }
}

int32_t TDDBFileSystem::GetNameID(int32_t folderId, const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FResolveStmt) return -1;
  try {
    std::string boundName = name;
    int32_t boundFolder = folderId;
    FResolveStmt->SetSQL("Select \"ID\" From Items Where \"ParentID\"=? And \"Name\"=?");
    FResolveStmt->Prepare();
    FResolveStmt->BindColInteger(1, boundFolder);
    FResolveStmt->BindColString(2, boundName);
    if (!FResolveStmt->Execute() || !FResolveStmt->Fetch()) return -1;
    int32_t id = -1;
    FResolveStmt->GetColInteger(1, id);
    return id;
  } catch (const std::exception& e) {
    Fail(e.what());
    return -1;
  }
}

std::string TDDBFileSystem::GetIDPath(int32_t id) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::string path;
  if (!FResolveStmt) return path;
  std::vector<int32_t> seen;
  try {
    int32_t current = id;
    do {
      // A damaged table may link rows in a circle: the walk ends where it meets a row again.
      for (int32_t s : seen)
        if (s == current) return path;
      seen.push_back(current);
      int32_t bound = current;
      FResolveStmt->SetSQL("Select \"ParentID\", \"Name\" From Items Where \"ID\"=?");
      FResolveStmt->Prepare();
      FResolveStmt->BindColInteger(1, bound);
      if (!FResolveStmt->Execute() || !FResolveStmt->Fetch()) return path;
      int32_t parent = 0;
      std::string name;
      FResolveStmt->GetColInteger(1, parent);
      FResolveStmt->GetColString(2, name);
      path = "\\" + name + path;
      current = parent;
    } while (current != kRootID);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  return path;
}

bool TDDBFileSystem::IsProtected(const std::string& path) {
  const std::vector<std::string> names = DDBPathNames(path);
  if (names.empty()) return true;  // the root
  const std::string whole = Joined(names, names.size());
  for (const char* p : kProtectedPaths)
    if (SameText(whole, p)) return true;
  const std::string folder = Joined(names, names.size() - 1);
  return SameText(folder, "Recycle Bin") || SameText(folder, "Design Team\\Sessions");
}

// ---- Operations ---------------------------------------------------------------------------------

bool TDDBFileSystem::CreateItem(const std::string& path, TVFS_FileAttributes& attributes) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  const std::vector<std::string> names = DDBPathNames(path);
  if (names.empty() || !IsValidName(names.back())) return false;
  return InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t folder = GetPathID(FolderPart(names));
    if (folder == -1 || GetNameID(folder, names.back()) != -1) return false;
    TVFS_FileAttributes row = attributes;
    row.ParentID = folder;
    row.Name = names.back();
    if (!InsertRow(row, VFS_FIELD_PARENTID | VFS_FIELD_NAME | VFS_FIELD_ATTRIBUTES | VFS_FIELD_EDITORNAME))
      return false;
    const int32_t id = GetNameID(folder, row.Name);
    if (id == -1) return false;
    attributes.ID = id;
    attributes.ParentID = folder;
    attributes.Name = row.Name;
    return true;
  });
}

bool TDDBFileSystem::DeleteItem(const std::string& path) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (IsProtected(path)) return false;
  const std::vector<std::string> names = DDBPathNames(path);
  return InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t id = GetPathID(path);
    TVFS_FileAttributes row;
    if (id == -1 || !ReadRow(id, row, VFS_FIELDS_ALL & ~VFS_FIELD_ATTRIBUTES)) return false;
    const int32_t bin = GetPathID("\\Recycle Bin");
    if (bin == -1) return false;
    row.ParentID = bin;
    row.TextFields[0] = row.Name;
    row.Name = std::to_string(id);
    row.TextFields[1] = FolderPart(names);
    row.TextFields[2] = GetCurrentDateText() + " " + GetCurrentTimeText();
    row.TextFields[3] = "Admin";
    return UpdateRow(id, row, kRecycleFields);
  });
}

bool TDDBFileSystem::DestroyItem(const std::string& path) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (IsProtected(path)) return false;
  return InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t id = GetPathID(path);
    return id != -1 && RunWithId("Delete From Items Where ID = ?", id);
  });
}

void TDDBFileSystem::FindClose(TVFS_SearchRec& searchRec) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  delete reinterpret_cast<TDDBFind*>(searchRec.FindHandle);
  searchRec.FindHandle = 0;
}

int32_t TDDBFileSystem::FindFirst(const std::string& mask, int32_t, TVFS_SearchRec& searchRec) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  try {
    std::vector<std::string> names = DDBPathNames(mask);
    std::string nameMask = names.empty() ? std::string() : Trimmed(names.back());
    const int32_t folder = GetPathID(FolderPart(names));
    if (folder == -1 || !FHdbc) return -1;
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
    row.Attributes = (row.Attributes & ~(VFS_ATTR_FOLDER | VFS_ATTR_SYSTEM)) | KindBits(row.EditorName);
    if (row.ID == kRootID) row.Attributes |= VFS_ATTR_FOLDER;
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
    FStmt->GetColMemory(1, stored);
    std::vector<uint8_t> content;
    const uint8_t* bytes = stored.Memory();
    size_t size = static_cast<size_t>(stored.Size());
    if (row.Attributes & VFS_ATTR_COMPRESSED) {
      std::string error;
      if (!platform_zlib::DecompressAtMost(bytes, size, std::min(size * 20, kMaxContent), kMaxContent, content,
                                           error)) {
        Fail("The compressed content of '" + path + "' in the design database '" + FPath + "' is damaged: " + error);
        return false;
      }
      bytes = content.data();
      size = content.size();
    }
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

bool TDDBFileSystem::MoveItem(const std::string& source, const std::string& target) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (IsProtected(source)) return false;
  return InWriteTransaction([&] {
    if (!IsValid()) return false;
    const int32_t from = GetPathID(source), to = GetPathID(target);
    if (from == -1 || to == -1 || from == to) return false;
    TVFS_FileAttributes item, folder;
    if (!ReadRow(from, item, VFS_FIELD_NAME) || !ReadRow(to, folder, VFS_FIELD_ATTRIBUTES)) return false;
    if (!(folder.Attributes & VFS_ATTR_FOLDER) || GetNameID(to, item.Name) != -1) return false;
    // A folder never goes below itself: that would cut its rows off the tree.
    std::vector<int32_t> seen;
    for (int32_t at = to; at != kRootID && at > 0;) {
      if (at == from) return false;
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
  if (!IsValidName(newName)) {
    Fail("The name '" + newName + "' cannot be given to an item of the design database '" + FPath + "'");
    return false;
  }
  return InWriteTransaction([&] {
    const int32_t id = GetPathID(path);
    TVFS_FileAttributes row;
    if (id == -1 || !ReadRow(id, row, VFS_FIELD_PARENTID)) return false;
    const int32_t existing = GetNameID(row.ParentID, newName);
    if (existing != -1 && existing != id) return false;
    row.Name = newName;
    return UpdateRow(id, row, VFS_FIELD_NAME);
  });
}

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
      target = AfterFirstColon(path);
    } else if (SameText(row.TextFields[0], "Internal")) {
      connection = FConnectionString;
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
  return true;
}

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
    restored = row.TextFields[1] + "\\" + row.TextFields[0];
    row.Name = row.TextFields[0];
    row.ParentID = folder;
    for (int i = 0; i < 4; ++i) row.TextFields[static_cast<size_t>(i)].clear();
    return UpdateRow(id, row, kRecycleFields);
  });
  if (ok) newPath = restored;
  return ok;
}

bool TDDBFileSystem::LoadFromStream(const std::string& path, IStream* stream) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!stream) return false;
  std::vector<uint8_t> content;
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
    row.Attributes &= ~VFS_ATTR_COMPRESSED;
    std::vector<uint8_t> stored;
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
    row.Size = static_cast<int32_t>(stored.size());
    row.Modified = Now();
    FBindingData.SetBytes(std::move(stored));
    const bool written = UpdateRow(id, row, VFS_FIELD_SIZE | VFS_FIELD_CONTENT | VFS_FIELD_MODIFIED);
    FBindingData.Clear();
    return written && UpdateRow(id, row, VFS_FIELD_ATTRIBUTES);
  });
}

bool TDDBFileSystem::SetAttributes(const std::string& path, const TVFS_FileAttributes& attributes,
                                   uint64_t fields) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  fields &= VFS_FIELDS_ALL & ~VFS_FIELD_ID;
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
    for (int i = 1; i <= 5; ++i) row.TextFields[static_cast<size_t>(i)].clear();
    row.NumberFields[0] = 0;
    if (connection == FPath || connection == FConnectionString) {
      const int32_t targetId = GetPathID(target);
      if (targetId == -1) return false;
      row.TextFields[0] = "Internal";
      row.NumberFields[0] = targetId;
    } else if (!connection.empty()) {
      row.TextFields[0] = "External";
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

// ---- Provider functions -------------------------------------------------------------------------

extern "C" {

void DDBFS_VirtualFileSystemFactory(IVirtualFileSystem** result, const char* connectionString) {
  if (!result) return;
  *result = nullptr;
  try {
    ComPtr<IVirtualFileSystem> fs(
        static_cast<IVirtualFileSystem*>(NewInstance<TDDBFileSystem>(connectionString ? connectionString : "")));
    if (fs->IsValid()) *result = fs.Detach();
  } catch (...) {
    *result = nullptr;
  }
}

int32_t DDBFS_CreateVirtualFileSystem(const char* connectionString) {
  if (!DDBFS_IsValidConnectionString(connectionString)) return 0;
  const std::string location = std::string(connectionString).substr(std::strlen(VFS_PREFIX_DDBFS));
  if (location.empty()) return 0;
  try {
    return TDBEConnection::CreateNewStorage(location) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t DDBFS_IsValidConnectionString(const char* connectionString) {
  return connectionString && std::strncmp(connectionString, VFS_PREFIX_DDBFS, std::strlen(VFS_PREFIX_DDBFS)) == 0;
}

const char* DDBFS_VirtualFileSystemType() { return "Access Database"; }
}
