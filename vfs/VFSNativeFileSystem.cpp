/*
 * Gives the operating system's own folders and files the operations of a virtual file system. An
 * incoming path is first turned to forward slashes, then handed to the platform functions, while a
 * failed operation leaves a text through Fail. The object holds no open files between calls:
 * reading and writing move whole contents between a file and a stream within one call. A search is
 * the exception, since its state lives on the heap and travels in the caller's record, from
 * FindFirst through FindNext until FindClose frees it. The C functions at the end create the
 * object and recognise its connection strings.
 */
#include "vfs/VFSNativeFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "common/RT_DateTime.h"
#include "common/RT_WildCard.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/NativeFiles.h"

namespace {

// Windows search results of the operating system's file search.
constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorPathNotFound = 3;
constexpr int32_t kErrorNoMoreFiles = 18;
// Kinds of entry that a search filter must name to be reported.
constexpr int32_t kFilteredKinds = VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM | 0x08 | VFS_ATTR_FOLDER;

std::string NativePath(const std::string& path) {
  std::string result = path;
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

// Removes a single slash and leaves the root "/" whole. NamePart needs this first, because "docs/"
// would otherwise give an empty name instead of "docs".
std::string WithoutTrailingSlash(const std::string& path) {
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

// Keeps the slash, so a name can be appended directly: "a/b.txt" gives "a/", and a bare "b.txt"
// gives an empty string, which stands for the current folder.
std::string FolderPart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

int32_t NativeAttributes(const std::string& name, const platform_files::TFileInfo& info) {
  int32_t attributes = 0;
  if (info.IsFolder) attributes |= VFS_ATTR_FOLDER;
  if (!info.OwnerWritable) attributes |= VFS_ATTR_READONLY;
  // A leading dot means hidden, as is the custom on Unix. "." and ".." are exempt, or a search
  // that does not ask for hidden entries would lose them.
  if (!name.empty() && name[0] == '.' && !IsDotEntry(name)) attributes |= VFS_ATTR_HIDDEN;
  return attributes;
}

// The low 32 bits of a file's size; a folder has no content.
int32_t ContentSize(const platform_files::TFileInfo& info) {
  // Going through uint32_t drops the high bits first: 4294967301 bytes are reported as 5. From
  // 2147483648 bytes on, the top bit lands in the sign, so 3221225472 bytes read as -1073741824,
  // and a caller has to take the value as unsigned.
  return info.IsFolder ? 0 : static_cast<int32_t>(static_cast<uint32_t>(info.Size));
}

TDateTime UtcDate(const platform_files::TFileTime& t) { return UnixTimeToDateTime(t.Seconds, t.Nanoseconds); }
TDateTime LocalDate(const platform_files::TFileTime& t) { return UtcToLocalDateTime(UtcDate(t)); }

bool MatchesMask(const std::string& mask, const std::string& name) {
  // Windows takes "*.*" as all names, even those without a dot, such as "Makefile". A literal
  // wildcard match would demand the dot.
  if (mask == "*" || mask == "*.*") return true;
  return MatchesWildCard(mask, name);
}

// The information of an entry; a dangling link reports the link itself.
bool EntryInfo(const std::string& path, platform_files::TFileInfo& info) {
  return platform_files::GetFileInfo(path, info) || platform_files::GetFileInfo(path, info, false);
}

// Everything a running search must remember between calls. Names is a snapshot taken by FindFirst,
// and Next is the index of the first name not yet looked at.
struct TOSSearchState {
  std::string Folder;  // with a trailing "/" unless empty
  std::string NameMask;
  int32_t Filter = 0;
  std::vector<std::string> Names;
  size_t Next = 0;
};

// Finds the next entry of the search that passes mask and filter and fills the record with it.
int32_t NextHit(TOSSearchState& state, TVFS_FileAttributes& attrs, int32_t noHit) {
  while (state.Next < state.Names.size()) {
    // Next moves on before the tests, so a rejected name is not looked at again by the following
    // call.
    const std::string& name = state.Names[state.Next++];
    if (!MatchesMask(state.NameMask, name)) continue;
    platform_files::TFileInfo info;
    // An entry may have vanished since the names were listed. It is passed over and does not end
    // the search.
    if (!EntryInfo(state.Folder + name, info)) continue;
    // Leaves the kinds that the entry has, the filter does not name, and the search cares about. A
    // folder under a filter without VFS_ATTR_FOLDER leaves that bit set and is skipped; a plain
    // file leaves 0 and is reported. This also applies to "." and "..", which are folders.
    if (NativeAttributes(name, info) & ~state.Filter & kFilteredKinds) continue;
    attrs.Clear();
    attrs.Name = name;
    attrs.Size = ContentSize(info);
    attrs.Modified = LocalDate(info.Modified);
    attrs.EditorName = info.IsFolder ? VFS_KIND_FOLDER : "TEXT";
    return 0;
  }
  return noHit;
}

}  // namespace

bool TOSFileSystem::CreateItem(const std::string& path, TVFS_FileAttributes& attributes) noexcept {
  return Attempt(false, "create", path, [&]() -> bool {
    std::string native = NativePath(path);
    // Only the folder flag of the given attributes is looked at; it decides between the two kinds
    // of item. In both branches errno is read right after the failing call, before another call
    // can change it.
    if (attributes.Attributes & VFS_ATTR_FOLDER)
      return platform_files::CreateFolder(WithoutTrailingSlash(native)) || Fail("create", path, std::strerror(errno));
    return platform_files::CreateOrTruncateFile(native) || Fail("create", path, std::strerror(errno));
  });
}

bool TOSFileSystem::DeleteItem(const std::string& path) noexcept {
  return Attempt(false, "delete", path, [&]() -> bool {
    std::string native = WithoutTrailingSlash(NativePath(path));
    platform_files::TFileInfo info;
    // The false asks about a link itself, not its target, so a link whose target is gone can still
    // be deleted. The trailing slash had to go beforehand, because the system would follow a link
    // written as "link/".
    if (!platform_files::GetFileInfo(native, info, false)) return Fail("delete", path, "it does not exist");
    // A folder that still holds items stays, and the answer says so.
    if (info.IsFolder) return platform_files::RemoveFolder(native) || Fail("delete", path, std::strerror(errno));
    std::string error;
    return platform_fs::RemoveFile(native, error) || Fail(error);
  });
}

bool TOSFileSystem::DestroyItem(const std::string& path) noexcept { return DeleteItem(path); }

void TOSFileSystem::FindClose(TVFS_SearchRec& searchRec) noexcept {
  // Must be called once a search is over, as nothing else frees the state. Clearing the handle
  // turns a second call into a delete of null, which does nothing, and makes a later FindNext
  // answer "no more files".
  delete reinterpret_cast<TOSSearchState*>(searchRec.FindHandle);
  searchRec.FindHandle = 0;
}

int32_t TOSFileSystem::FindFirst(const std::string& mask, int32_t attr, TVFS_SearchRec& searchRec) noexcept {
  return Attempt(kErrorFileNotFound, "search for", mask, [&]() -> int32_t {
    auto state = std::make_unique<TOSSearchState>();
    std::string native = NativePath(mask);
    state->Folder = FolderPart(native);
    state->NameMask = NamePart(native);
    state->Filter = attr;
    // The class has several bases, so the cast picks the part of the object that is the interface.
    searchRec.Internal = static_cast<IVirtualFileSystem*>(this);
    // Ownership passes to the record before the listing can fail. The handle is therefore set even
    // when the path is not found, and FindClose is needed after a failed FindFirst as well.
    TOSSearchState* raw = state.release();
    searchRec.FindHandle = reinterpret_cast<intptr_t>(raw);
    std::string error;
    if (!platform_fs::ListFolder(raw->Folder.empty() ? "." : raw->Folder, raw->Names, error)) {
      Fail("search for", mask, error);
      return kErrorPathNotFound;
    }
    // The system's listing also holds the folder itself and its parent.
    raw->Names.insert(raw->Names.begin(), {".", ".."});
    // "." and ".." first, then by name, for a stable order.
    std::sort(raw->Names.begin(), raw->Names.end(), [](const std::string& a, const std::string& b) {
      // Comparing bytes alone would put a name like "!a" ahead of ".", as "!" has the lower code.
      // Whether a name is a dot entry is therefore decided first, and the text only breaks ties.
      bool da = IsDotEntry(a), db = IsDotEntry(b);
      if (da != db) return da;
      return a < b;
    });
    return NextHit(*raw, searchRec.Attrs, kErrorFileNotFound);
  });
}

int32_t TOSFileSystem::FindNext(TVFS_SearchRec& searchRec) noexcept {
  return Attempt(kErrorNoMoreFiles, "search on after", searchRec.Attrs.Name, [&]() -> int32_t {
    auto* state = reinterpret_cast<TOSSearchState*>(searchRec.FindHandle);
    if (!state) return kErrorNoMoreFiles;
    return NextHit(*state, searchRec.Attrs, kErrorNoMoreFiles);
  });
}

// Shared by GetAttributes and GetFileAttributes, which differ only in the time zone of Modified;
// Created and Accessed are UTC for both. A path that does not exist leaves the caller's record
// untouched, because it is cleared only after that check.
bool TOSFileSystem::ReadAttributes(const std::string& path, TVFS_FileAttributes& attributes, bool modifiedInUtc) noexcept {
  return Attempt(false, "read the attributes of", path, [&]() -> bool {
    if (!Exists(path)) return false;
    attributes.Clear();
    std::string native = WithoutTrailingSlash(NativePath(path));
    platform_files::TFileInfo info;
    if (!platform_files::GetFileInfo(native, info)) return false;
    attributes.Name = NamePart(native);
    attributes.Size = ContentSize(info);
    attributes.EditorName = "TEXT";
    attributes.Modified = modifiedInUtc ? UtcDate(info.Modified) : LocalDate(info.Modified);
    attributes.Attributes = NativeAttributes(attributes.Name, info);
    attributes.Created = UtcDate(info.Created);
    attributes.Accessed = UtcDate(info.Accessed);
    return true;
  });
}

bool TOSFileSystem::GetAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t) noexcept {
  return ReadAttributes(path, attributes, false);
}

bool TOSFileSystem::GetFileAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t) noexcept {
  return ReadAttributes(path, attributes, true);
}

void TOSFileSystem::GetKindName(std::string& name) noexcept { name = "OSFS"; }

void TOSFileSystem::GetPath(std::string& path) noexcept { path = FPath; }

void TOSFileSystem::GetConnectionString(std::string& connectionString) noexcept { connectionString = FConnectionString; }

bool TOSFileSystem::SaveToStream(const std::string& path, IStream* stream) noexcept {
  if (!stream) return false;
  return Attempt(false, "read", path, [&]() -> bool {
    // Other programs may read the file meanwhile but not write to it, where the system enforces
    // share modes.
    TFileStream file(NativePath(path), fmOpenRead | fmShareDenyWrite);
    std::vector<uint8_t> buffer(65536);
    for (;;) {
      int64_t n = file.Read(buffer.data(), static_cast<int64_t>(buffer.size()));
      if (n <= 0) break;
      // Data goes in at the stream's current position, since it is not rewound beforehand. If a
      // write fails, the part already copied stays in the stream.
      if (!WriteWholeBuffer(*stream, buffer.data(), static_cast<size_t>(n))) return false;
    }
    // Back to the start, so the receiver can read the content at once.
    return Succeeded(stream->Seek(0, 0, nullptr));
  });
}

bool TOSFileSystem::MoveItem(const std::string& source, const std::string& target) noexcept {
  return Attempt(false, "move", source, [&]() -> bool {
    return platform_files::MoveItem(WithoutTrailingSlash(NativePath(source)), WithoutTrailingSlash(NativePath(target))) ||
           Fail("move", source, "'" + target + "' exists or cannot be written (" + std::strerror(errno) + ")");
  });
}

bool TOSFileSystem::Exists(const std::string& path) noexcept {
  return Attempt(false, "look for", path, [&]() -> bool {
    return platform_files::Exists(NativePath(path));
  });
}

bool TOSFileSystem::RenameItem(const std::string& path, const std::string& newName) noexcept {
  return Attempt(false, "rename", path, [&]() -> bool {
    std::string native = WithoutTrailingSlash(NativePath(path));
    // Only the last part of the new name counts: "x/b.txt" renames to "b.txt" in the item's
    // present folder. A name ending in a slash leaves nothing and is refused.
    std::string name = NamePart(NativePath(newName));
    if (name.empty() || IsDotEntry(name)) return Fail("rename", path, "'" + newName + "' is no name");
    return platform_files::MoveItem(native, FolderPart(native) + name) ||
           Fail("rename", path, "'" + name + "' exists or cannot be written (" + std::strerror(errno) + ")");
  });
}

bool TOSFileSystem::GetShortcutInfo(const std::string& path, std::string& connection, std::string& target) noexcept {
  return Attempt(false, "read the shortcut", path, [&]() -> bool {
    // A path here is its own target: the empty connection goes with the unchanged path.
    connection.clear();
    target = path;
    return true;
  });
}

bool TOSFileSystem::RestoreFromRecycleBin(const std::string&, std::string& newPath) noexcept {
  newPath.clear();
  return true;
}

bool TOSFileSystem::LoadFromStream(const std::string& path, IStream* stream) noexcept {
  if (!stream) return false;
  return Attempt(false, "write", path, [&]() -> bool {
    std::string content;
    // The content is taken from the beginning, wherever the stream stood. It is collected in
    // memory completely before the file is touched, so a read that fails halfway changes nothing
    // on disk.
    if (Failed(stream->Seek(0, 0, nullptr))) return false;
    std::vector<char> buffer(65536);
    for (;;) {
      uint32_t done = 0;
      if (Failed(stream->Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &done))) return false;
      // A read may deliver less than the buffer holds without being the last one; only zero bytes
      // mean the end.
      if (done == 0) break;
      content.append(buffer.data(), done);
    }
    stream->Seek(0, 0, nullptr);
    // The new content replaces the file through a temporary file beside it, so a failure leaves the
    // old content.
    std::string error;
    return ReplaceFileAtomically(NativePath(path), content, platform_files::kNewFileMode, error) ||
           Fail("write", path, error);
  });
}

bool TOSFileSystem::SetAttributes(const std::string& path, const TVFS_FileAttributes& attributes,
                                  uint64_t fields) noexcept {
  return Attempt(false, "set the attributes of", path, [&]() -> bool {
    if (!Exists(path)) return false;
    std::string native = WithoutTrailingSlash(NativePath(path));
    // The time is set before the rename, while the old path is still valid. If the rename is then
    // refused, the new time stays. Fields other than these two are ignored without an error.
    if (fields & VFS_FIELD_MODIFIED) {
      platform_files::TFileTime time;
      DateTimeToUnixTime(LocalToUtcDateTime(attributes.Modified), time.Seconds, time.Nanoseconds);
      if (!platform_files::SetModifiedTime(native, time)) return false;
    }
    if ((fields & VFS_FIELD_NAME) && attributes.Name != NamePart(native)) {
      // A name, not a path: nothing may move the item out of its folder.
      const std::string& name = attributes.Name;
      if (name.empty() || IsDotEntry(name) || name.find_first_of("/\\") != std::string::npos) return false;
      return platform_files::MoveItem(native, FolderPart(native) + name);
    }
    return true;
  });
}

bool TOSFileSystem::ReservedQuery() noexcept { return false; }

bool TOSFileSystem::MakeShortcut(const std::string&, const std::string&, const std::string&) noexcept { return false; }

bool TOSFileSystem::IsValid() noexcept { return true; }

// ---- Provider functions -------------------------------------------------------------------------

extern "C" {

void OSFS_VirtualFileSystemFactory(IVirtualFileSystem** result, const char* connectionString) {
  if (!result) return;
  *result = nullptr;
  // Exceptions must not cross the C interface, so a failed creation shows only as a null result.
  // On success the caller holds a reference and has to release it.
  try {
    auto* fs = NewInstance<TOSFileSystem>(connectionString ? connectionString : "");
    *result = static_cast<IVirtualFileSystem*>(fs);
    (*result)->AddRef();
  } catch (...) {
    *result = nullptr;
  }
}

int32_t OSFS_IsValidConnectionString(const char* connectionString) {
  // Only the beginning is compared, with case: "OSFS>" followed by anything is accepted, "osfs>"
  // is not, and null gives 0.
  return connectionString && std::strncmp(connectionString, VFS_PREFIX_OSFS, std::strlen(VFS_PREFIX_OSFS)) == 0;
}

const char* OSFS_VirtualFileSystemType() { return "Operating System Folder"; }

}
