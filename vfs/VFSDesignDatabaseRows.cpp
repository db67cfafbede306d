/*
 * Turns a 32-bit field mask into SQL on the Items table and answers paths, names and IDs from it.
 * ColumnList, BindFields and ReadColumns walk the mask from the low bit up, so column text,
 * parameter numbers and result columns agree only while they keep that common order. Row
 * statements share FStmt and lookups share FResolveStmt, so each use sets its own SQL and a result
 * must be read before the next use. The lookups and the probe hold the object's lock, which is
 * recursive because GetPathID calls IsValid under it. The provider functions build the object,
 * probe it, and hand it out only when the probe succeeds.
 */
#include "vfs/VFSDesignDatabase.h"

#include <cstring>

#include "base/RT_Text.h"
#include "platform/DebugOutput.h"
#include "vfs/VFSDesignDatabaseRows.h"
#include "vfs/VFSResolveTree.h"

// The provider's rows: statements built from the field mask, the validity probe, the lookups, the
// protection rule, and the provider functions. The operations are in VFSDesignDatabase.cpp.

namespace ddb_rows {

namespace {
// The columns of Items in the order of the field mask, bit 0 to bit 31.
const char* const kColumns[32] = {
    "ID",          "ParentID",     "Name",         "Attributes",   "Size",         "Created",      "Modified",
    "Accessed",    "Description",  "Comments",     "EditorName",   "TextField1",   "TextField2",   "TextField3",
    "TextField4",  "TextField5",   "TextField6",   "TextField7",   "TextField8",   "TextField9",   "TextField10",
    "NumberField1", "NumberField2", "NumberField3", "NumberField4", "NumberField5", "NumberField6", "NumberField7",
    "NumberField8", "NumberField9", "NumberField10", "Data"};

// More distinct names than a path lookup binds in one statement.
constexpr size_t kMaxLookupNames = 500;

// IsProtected compares these with a path's names joined by single backslashes and no leading one,
// so a new entry must be written in that form.
const char* const kProtectedPaths[] = {"Recycle Bin",         "Design Team",         "Design Team\\Sessions",
                                       "Design Team\\Permissions", "Design Team\\Members", "Design Team\\Members\\Admin"};

// Folder bit and system bit of a kind.
int32_t KindBits(const std::string& kind) {
  // The kind is the text kept in the EditorName column. A kind not named here gets neither bit, so
  // WithKindRule then clears both from the stored attributes.
  if (SameText(kind, "Folder")) return VFS_ATTR_FOLDER;
  if (SameText(kind, "RecycleBin")) return VFS_ATTR_FOLDER | VFS_ATTR_SYSTEM;
  for (const char* system : {"Workgroup", "Members", "Permissions", "Sessions", "Session", "Permission", "Member"})
    if (SameText(kind, system)) return VFS_ATTR_SYSTEM;
  return 0;
}

}  // namespace

// The caller keeps count within names.size(), as there is no check here. With A, B, C and a count
// of 2 the answer is "A\B"; a count of 0 gives an empty text.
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
  // The last name is the item itself and is left out: A, B, C gives "\A\B", while A alone gives
  // "". The size test also keeps an empty list from wrapping size() - 1 round to a huge count.
  return names.size() <= 1 ? std::string() : "\\" + Joined(names, names.size() - 1);
}

std::string NameFault(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name.find_first_of("\\/") != std::string::npos) return "the name \"" + name + "\" holds a separator";
  if (name.find(':') != std::string::npos) return "the name \"" + name + "\" holds a \":\"";
  // The message quotes only the part before the NUL, so that the sentence is still whole when it
  // is read as a zero-terminated text.
  if (name.find('\0') != std::string::npos)
    return "the name \"" + name.substr(0, name.find('\0')) + "...\" holds a NUL character";
  return {};
}

std::string PathFault(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (std::string fault = NameFault(name); !fault.empty()) return fault;
  return {};
}

// Reads the masked columns, selected in bit order, into the record.
void ReadColumns(TDBEQuery& query, uint64_t fields, TVFS_FileAttributes& a) {
  // Counts the selected columns, not the bits, because result columns are numbered from 1 in the
  // order of the select list. A mask with bits 1 and 4 reads ParentID from column 1 and Size from
  // column 2.
  int col = 0;
  // Stops before bit 31, so the Data column is not read here even if the mask has it.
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
        // Bits 11 to 20 are TextField1 to TextField10 and bits 21 to 30 are NumberField1 to
        // NumberField10. Bit 11 lands in TextFields[0], bit 20 in TextFields[9] and bit 21 in
        // NumberFields[0].
        if (bit <= 20)
          query.GetColString(col, a.TextFields[static_cast<size_t>(bit - 11)]);
        else
          query.GetColDouble(col, a.NumberFields[static_cast<size_t>(bit - 21)]);
    }
  }
}

// The separator goes before every column but the first, and the suffix follows the closing quote.
// Bits 2 and 4 with ", " and "=?" give "Name"=?, "Size"=? for an update; an empty suffix gives a
// plain list for select or insert.
std::string ColumnList(uint64_t fields, const char* separator, const char* suffix) {
  std::string text;
  for (int bit = 0; bit < 32; ++bit) {
    if (!(fields & (1ull << bit))) continue;
    if (!text.empty()) text += separator;
    text += std::string("\"") + kColumns[bit] + "\"" + suffix;
  }
  return text;
}

int32_t WithKindRule(int32_t attributes, const std::string& kind, int32_t id) {
  // Both bits are cleared before the kind's own are set, so stale bits in the stored number have
  // no effect. The root gains the folder bit whatever its kind: for a root of kind "Workgroup" the
  // answer has both the system and the folder bit.
  attributes = (attributes & ~(VFS_ATTR_FOLDER | VFS_ATTR_SYSTEM)) | KindBits(kind);
  return id == kRootID ? attributes | VFS_ATTR_FOLDER : attributes;
}

}  // namespace ddb_rows

using namespace ddb_rows;

// ---- TDDBFileSystem -----------------------------------------------------------------------------

TDDBFileSystem::TDDBFileSystem(const std::string& connectionString) : FConnectionString(connectionString) {
  // The location is what follows the prefix. The prefix itself is not compared here;
  // DDBFS_IsValidConnectionString does that. A text no longer than the prefix leaves FPath empty.
  const size_t prefix = std::strlen(VFS_PREFIX_DDBFS);
  FPath = connectionString.size() > prefix ? connectionString.substr(prefix) : std::string();
  try {
    FHdbc = TDBEConnection::CreateConnection(FPath);
    // Without a connection the object still exists, with null statements. IsValid then answers
    // false and the reason stays in FConnectError, which KeptFailure reads while FHdbc is null.
    if (!FHdbc) {
      FConnectError = DBELastConnectionError();
      return;
    }
    FStmt = FHdbc->CreateQuery();
    FResolveStmt = FHdbc->CreateQuery();
  } catch (const std::exception& e) {
    // The statements go before the connection they were created from. With FHdbc null, KeptFailure
    // turns to FConnectError, so the text kept below is the one reported.
    FStmt.reset();
    FResolveStmt.reset();
    FHdbc.reset();
    FConnectError = e.what();
  }
}

TDDBFileSystem::~TDDBFileSystem() {
  // Every statement is released before Disconnect, since each belongs to the connection; a new
  // statement member needs its reset here too.
  FProbeStmt.reset();
  FStmt.reset();
  FResolveStmt.reset();
  if (FHdbc) FHdbc->Disconnect();
}

// Reads from the same place KeepFailure writes to: the connection's own last error while there is
// a connection, otherwise FConnectError.
std::string TDDBFileSystem::KeptFailure() const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FHdbc ? FHdbc->LastError() : FConnectError;
}

void TDDBFileSystem::KeepFailure(const std::string& text) {
  if (FHdbc) {
    FHdbc->NoteError(text);
  } else {
    FConnectError = text;
    OutputDebugString(text);
  }
}

bool TDDBFileSystem::IsValid() noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // GetPathID uses FResolveStmt without a check of its own after this call, so the test for it
  // here is needed.
  if (!FHdbc || !FHdbc->Valid() || !FResolveStmt) return false;
  try {
    // The probe is prepared once and then executed again on each call. It moves into the member
    // only after Prepare went through, so when Prepare throws, the next call starts with a new
    // statement.
    if (!FProbeStmt) {
      std::unique_ptr<TDBEQuery> probe = FHdbc->CreateQuery();
      probe->SetSQL("Select * from Items Where ID=1");
      probe->Prepare();
      FProbeStmt = std::move(probe);
    }
    // Only the execution counts: no row is fetched, so the answer tells that Items can be queried,
    // not that row 1 exists.
    return FProbeStmt->Execute();
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
}

bool TDDBFileSystem::ReadRow(int32_t id, TVFS_FileAttributes& attributes, uint64_t fields) {
  fields &= VFS_FIELDS_ALL;
  const bool kindRule = (fields & VFS_FIELD_ATTRIBUTES) != 0;
  // The folder and system bits come from the kind, so asking for Attributes also reads EditorName.
  // The caller's EditorName is therefore filled in too, even when its bit was not asked for.
  if (kindRule) fields |= VFS_FIELD_EDITORNAME;
  // An empty mask would leave the select list empty. Selecting ID instead keeps the statement
  // valid and turns the call into a test whether the row exists, with the record unchanged.
  const uint64_t selected = fields ? fields : VFS_FIELD_ID;
  FStmt->SetSQL("Select " + ColumnList(selected, ", ", "") + " From Items Where \"ID\"=?");
  FStmt->Prepare();
  // The value is bound from a member rather than from the parameter, so it outlives this call. The
  // other row statements do the same.
  FBindingId = id;
  FStmt->BindColInteger(1, FBindingId);
  if (!FStmt->Execute() || !FStmt->Fetch()) return false;
  // Only the fields read change in the caller's record, and only when all of them were read.
  TVFS_FileAttributes row = attributes;
  if (fields) ReadColumns(*FStmt, fields, row);
  if (kindRule) row.Attributes = WithKindRule(row.Attributes, row.EditorName, id);
  attributes = std::move(row);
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
      // The converted time goes into the caller's array because the bind call needs a variable
      // that is still there when the statement executes, after this function has returned. Each of
      // the three dates has its own slot, so one does not overwrite another.
      case 5: times[0] = DateTimeToTimeStamp(a.Created); query.BindColTimeStamp(param, times[0]); break;
      case 6: times[1] = DateTimeToTimeStamp(a.Modified); query.BindColTimeStamp(param, times[1]); break;
      case 7: times[2] = DateTimeToTimeStamp(a.Accessed); query.BindColTimeStamp(param, times[2]); break;
      case 8: query.BindColString(param, a.Description); break;
      case 9: query.BindColString(param, a.Comments); break;
      case 10: query.BindColString(param, a.EditorName); break;
      // The content comes from the separate data stream, not from the record. A caller that sets
      // bit 31 must have filled FBindingData beforehand.
      case 31: query.BindColMemory(param, data); break;
      default:
        if (bit <= 20)
          query.BindColString(param, a.TextFields[static_cast<size_t>(bit - 11)]);
        else
          query.BindColDouble(param, a.NumberFields[static_cast<size_t>(bit - 21)]);
    }
  }
  // With two fields in the mask they take parameters 1 and 2 and the answer is 3, which UpdateRow
  // uses for the ID in its Where clause.
  return param + 1;
}
}  // namespace

bool TDDBFileSystem::UpdateRow(int32_t id, const TVFS_FileAttributes& attributes, uint64_t fields) {
  // The ID picks the row and is not itself updated. A mask that held nothing else runs no
  // statement and answers true, which does not show that the row exists.
  fields &= ~VFS_FIELD_ID;
  if (!fields) return true;
  // The binding needs variables that can be written to and that last until Execute, so the
  // constant record is copied into a member first.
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
  // One mark for each masked bit, so the marks match ColumnList and BindFields in number: three
  // fields give "?, ?, ?". The ID bit is already gone, so the statement supplies no ID.
  for (int bit = 0; bit < 32; ++bit)
    if (fields & (1ull << bit)) marks += marks.empty() ? "?" : ", ?";
  FStmt->SetSQL("Insert Into Items (" + ColumnList(fields, ", ", "") + ") Values (" + marks + ")");
  FStmt->Prepare();
  BindFields(*FStmt, fields, FBindingAttributes, FBindingTimes, FBindingData);
  return FStmt->Execute();
}

// The statement must have the ID as its first parameter and no other, because nothing else is
// bound.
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
  std::string rest = DDBStoragePath(path);
  // Takes off one closing separator, so "\A\" is looked up as "\A".
  if (!rest.empty() && (rest.back() == '\\' || rest.back() == '/')) rest.pop_back();
  if (rest.empty() || rest == "\\" || rest == "/") return kRootID;
  // A name no item can have (a further ":", a NUL byte) is not found, never cut to another name.
  const std::vector<std::string> pathNames = DDBPathNames(rest);
  if (!PathFault(pathNames).empty()) return -1;
  // Comes after the checks that need no database, so the root and impossible names are answered
  // without a query.
  if (!IsValid()) return -1;
  std::vector<std::string> names;
  for (const std::string& name : pathNames) {
    bool known = false;
    // A name that occurs twice in the path needs one parameter only: A, B, A is looked up with two
    // marks. The tree still walks the full path afterwards, so the repeated name is not lost.
    for (const std::string& n : names) known = known || SameDDBName(n, name);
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
    // The query matches by name in whatever folder, so rows from unrelated folders arrive as well.
    // The tree sorts them out by their parent IDs, and one query serves a path of any permitted
    // depth.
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

// Looks in one folder only and takes the first row found; the name is compared by the database,
// not by SameDDBName. No match and a failure both answer -1, but an exception also leaves its text
// as the last failure.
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

// Climbs from the item to the root with one query a level, putting each name in front. If row 7 is
// "b" under 5 and row 5 is "a" under the root, the path grows from "\b" to "\a\b". A missing row
// or an exception ends the walk with the names gathered so far.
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
    if (SameDDBName(whole, p)) return true;
  // Covers the direct children of two folders, not what lies deeper. "Recycle Bin\x" is protected,
  // but for "Recycle Bin\x\y" the folder part is "Recycle Bin\x", which matches neither.
  const std::string folder = Joined(names, names.size() - 1);
  return SameDDBName(folder, "Recycle Bin") || SameDDBName(folder, "Design Team\\Sessions");
}

// ---- Provider functions -------------------------------------------------------------------------

extern "C" {

void DDBFS_VirtualFileSystemFactory(IVirtualFileSystem** result, const char* connectionString) {
  if (!result) return;
  *result = nullptr;
  try {
    ComPtr<IVirtualFileSystem> fs(
        static_cast<IVirtualFileSystem*>(NewInstance<TDDBFileSystem>(connectionString ? connectionString : "")));
    // Detach passes the reference on to the caller, who must release it. When the probe fails, the
    // ComPtr keeps it and lets the object go, and the result stays null.
    if (fs->IsValid()) *result = fs.Detach();
  } catch (...) {
    *result = nullptr;
  }
}

int32_t DDBFS_CreateVirtualFileSystem(const char* connectionString) {
  // Settles null and a wrong prefix first, so the substr below starts within the text. A prefix
  // with nothing after it passes this check and is refused by the empty test.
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

// Answers a string literal, which lasts as long as the module is loaded and must not be freed.
const char* DDBFS_VirtualFileSystemType() { return "Access Database"; }
}
