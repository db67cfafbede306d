/*
 * Offers file operations that accept both virtual and disk paths, along with path text helpers and
 * a few module and product queries. VFS_IsVFSFileName picks the branch: virtual paths go to the
 * VFS routines, disk paths pass through DiskPath before the system sees them. Whole texts are
 * stored as UTF-16 and travel through a block record, which serves both kinds of path. Most
 * failures end in a plain false, zero or empty result instead of an exception.
 */
#include "vfs/VFSClientFiles.h"

#include <algorithm>
#include <vector>

#include "catalog/ProductInfo.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Util.h"
#include "common/Rt_EDMS.h"
#include "common/rt_FileUtil.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "platform/FileText.h"
#include "platform/NativeFiles.h"
#include "platform/Streams.h"
#include "vfs/VFSFileRecords.h"
#include "vfs/VFSRoutines.h"
#include "platform/DebugOutput.h"

namespace {

// Upper limit of a text read by GetPCharFromFile, in UTF-16 units of two bytes; anything beyond it
// is not read.
constexpr size_t kMaxTextUnits = 64000;
constexpr int32_t kMaxModuleReleases = 101;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A disk path as the system takes it ("\" written as "/", like the native storage does).
std::string DiskPath(const std::string& path) {
  std::string result = path;
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

// Writes the bytes into the file through a block record with the kind "Text".
bool WriteThroughRecord(const std::string& path, const std::string& bytes) {
  VFS_FileRec f{};
  if (!VFSAssignFile(f, path)) {
    VFS_IOResult();
    return false;
  }
  VFS_Rewrite(f, "Text");
  int32_t done = 0;
  // An empty text skips the write: done stays 0, equals the size, and still counts as written.
  if (!bytes.empty()) VFSBlockWrite(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
  // Both tests are needed, since a write can end short and leave fewer bytes than asked for.
  bool written = VFS_IOResult() == VFS_ERROR_NONE && static_cast<size_t>(done) == bytes.size();
  if (!written) f.Mode = VFS_MODE_READ;  // nothing half-written goes back to the item
  // Closing is what writes the content back, so success is known only after the second look at the
  // error code.
  VFSCloseFile(f);
  if (VFS_IOResult() != VFS_ERROR_NONE) {
    delete f.Stream;  // a refused write-back keeps the record open
    return false;
  }
  return written;
}

}  // namespace

// ---- File functions -----------------------------------------------------------------------------

bool ExistSpecific(const std::string& path) {
  if (VFS_IsVFSFileName(path)) return VFS_IsValidPath(path);
  return FileExists(DiskPath(path));
}

int32_t GetFileSizeFromPath(const std::string& path) {
  if (VFS_IsVFSFileName(path)) return VFS_FileSizeByName(path);
  std::string disk = DiskPath(path);
  if (!FileExists(disk)) return 0;
  try {
    TFileStream file(disk, fmOpenRead | fmShareDenyNone);
    // Only the low 32 bits are kept: a file of 3 GiB comes out as -1073741824.
    return static_cast<int32_t>(static_cast<uint32_t>(file.GetSize()));
  } catch (...) {
    // An unreadable disk file answers 0 like a missing one, so the caller cannot tell either from
    // an empty file.
    return 0;
  }
}

void EraseFile(const std::string& path) {
  if (VFS_IsVFSFileName(path)) {
    // False means deleted for good, not moved to the recycle bin.
    VFS_DeleteFile(path, false);
  } else {
    std::string disk = DiskPath(path);
    std::string error;
    if (FileExists(disk) && !platform_fs::RemoveFile(disk, error))
      OutputDebugString("\"" + disk + "\" cannot be deleted: " + error);
  }
  VFS_IOResult();
}

bool IsFileReadOnly(const std::string& path) {
  if (VFS_IsVFSFileName(path)) return false;
  const std::string disk = DiskPath(path);
  if (!FileExists(disk)) return false;
  // The owner write bit answers also where the caller could write anyway (as the superuser does).
  return IsLocalFileReadOnly(disk) || !platform_files::CanOpenForWriting(disk, false);
}

// The file is renamed, not copied: afterwards nothing exists under the old path until the caller
// writes it anew.
void MakeNewBackUp(const std::string& path) {
  if (!ExistSpecific(path)) return;
  std::string extension = ExtractFileExtFromPath(path);
  if (!extension.empty()) extension.erase(0, 1);
  if (extension.empty()) {
    extension = "~";
  } else {
    // The tilde replaces the first character of the extension, so "a.txt" becomes "a.~xt" and
    // "a.c" becomes "a.~". A whole code point is skipped so that a multi-byte letter is not split.
    size_t pos = 0;
    NextUtf8CodePoint(extension, pos);
    extension = "~" + extension.substr(pos);
  }
  std::string backup = ForceFileNameExtension(path, extension);
  // The earlier backup makes room for the new one, so one backup per name is kept.
  if (ExistSpecific(backup)) EraseFile(backup);
  std::string error;
  // The virtual rename takes a bare name, the disk rename a full path.
  if (VFS_IsVFSFileName(path))
    VFS_RenameFile(path, VFS_ExtractFileName(backup));
  else if (platform_fs::RenameEntry(DiskPath(path), DiskPath(backup), error) != platform_fs::TRenameResult::Done)
    OutputDebugString("The backup \"" + DiskPath(backup) + "\" cannot be made: " + error);
  VFS_IOResult();
}

std::string GetPCharFromFile(const std::string& path) {
  VFS_FileRec f{};
  if (!VFSAssignFile(f, path)) {
    VFS_IOResult();
    return {};
  }
  f.Mode = VFS_MODE_READ;  // a read never writes the file back
  VFS_Reset(f);
  // Room for 128000 bytes; the resize below cuts it to what was really read, so a failed read
  // gives an empty text.
  std::string bytes(kMaxTextUnits * 2, '\0');
  int32_t done = 0;
  VFSBlockRead(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
  VFSCloseFile(f);
  VFS_IOResult();
  bytes.resize(static_cast<size_t>(done));
  return Utf16BytesToUtf8(bytes, false);
}

bool SetFileFromPChar(const std::string& text, const std::string& path) {
  const std::string bytes = Utf8ToUtf16Bytes(text, false);
  if (VFS_IsVFSFileName(path)) return WriteThroughRecord(path, bytes);
  // A disk file is written to a temporary first and replaced only after that write succeeded, so a
  // failed write leaves the old content alone. Virtual files are written directly.
  std::string temporary = CreateTempFileName();
  if (temporary.empty()) return false;
  if (!WriteThroughRecord(temporary, bytes) || !ReplaceFileWithTemp(temporary, DiskPath(path))) {
    std::string error;
    // The write has failed already; a temporary left behind is the temporary folder's.
    platform_fs::RemoveFile(temporary, error);
    return false;
  }
  return true;
}

// ---- Path text ----------------------------------------------------------------------------------

std::string ExtractFileDirFromPath(const std::string& path) { return VFS_ExtractFilePath(path); }

std::string ExtractFileNameFromPath(const std::string& path) {
  std::string name = VFS_ExtractFileName(path);
  // Cuts at the first dot, so "archive.tar.gz" gives "archive" and ".txt" gives an empty name.
  size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtractFileExtFromPath(const std::string& path) { return VFS_ExtractFileExt(path); }

std::string ExtractWholeFileNameFromPath(const std::string& path) { return VFS_ExtractFileName(path); }

std::string ConvertFileNameToWildCard(const std::string& path) {
  std::string extension = VFS_ExtractFileExt(path);
  // The extension brings its own dot: "a.txt" gives "*.txt", and a name without an extension gives
  // "*.*".
  return VFS_ExtractFilePath(path) + "*" + (extension.empty() ? std::string(".*") : extension);
}

std::string ForceFileNameExtension(const std::string& path, const std::string& extension) {
  size_t dot = std::string::npos;
  for (size_t i = path.size(); i-- > 0;) {
    char c = path[i];
    // Stops at the end of the last path element, so a dot in a folder name is not taken: "a.b\c"
    // with "txt" gives "a.b\c.txt".
    if (IsSeparator(c) || c == ':') break;
    if (c == '.') {
      dot = i;
      break;
    }
  }
  if (dot == std::string::npos) return path + "." + extension;
  if (extension.empty()) return path.substr(0, dot);
  return path.substr(0, dot + 1) + extension;
}

// Keeps the first two elements and the file name and puts dots for the folders between:
// "C:\Projects\Alpha\Reports\2020\Quarterly.txt" becomes "C:\Projects\..\Quarterly.txt". Length is
// counted in characters, and the result has no upper limit because names are never cut.
std::string FilePathInShort(const std::string& path) {
  if (Utf8Length(path) < 40) return path;
  const std::string dots = "..";
  std::string rest = path, head, tail;
  auto takeElement = [&]() {
    size_t pos = 0;
    while (pos < rest.size() && !IsSeparator(rest[pos])) ++pos;
    head += rest.substr(0, pos);
    rest.erase(0, pos);
  };
  takeElement();
  if (!rest.empty()) {
    head += rest[0];
    rest.erase(0, 1);
  }
  takeElement();
  if (!rest.empty()) {
    head += rest[0] + dots;
    rest.erase(0, 1);
  }
  size_t end = rest.size();
  while (end > 0 && !IsSeparator(rest[end - 1])) --end;
  tail = rest.substr(end);
  rest.erase(end);
  // Takes the separator from the path itself, so either slash style is preserved.
  if (!rest.empty()) tail = std::string(1, rest.back()) + tail;
  return head + tail;
}

bool IsSameFileName(const std::string& path1, const std::string& path2, int32_t mode) {
  // Mode 1 ignores the folders, so "C:\a\f.txt" and "D:\f.txt" are the same; any other mode
  // compares the whole paths as given.
  if (mode == 1) return AsciiSameText(VFS_ExtractFileName(path1), VFS_ExtractFileName(path2));
  return AsciiSameText(path1, path2);
}

std::string ConvertFileNameToExeFileName(const std::string& name) {
  // No extension is added, and the folder is put in capitals together with the name.
  return UpperCase(GetProgramFolder() + ExtractFileNameFromPath(name));
}

int32_t RemoveModuleFromMemory(const std::string& name) {
  std::string path = FindLoadedLibrary(ExtractFileNameFromPath(name));
  if (path.empty()) return 0;
  // Each try first asks whether the module is still loaded: releasing a library that is gone would
  // use a stale handle. The try that finds it gone is the failing one and is counted.
  int32_t tries = 0;
  // A module held twice answers 3: two releases and the try that finds it gone. The limit ends the
  // loop for a module that never goes away.
  while (tries < kMaxModuleReleases) {
    ++tries;
    if (!ReleaseLoadedLibrary(path)) break;
  }
  return tries;
}

// ---- Other utilities ----------------------------------------------------------------------------

std::string ResolveImageFileName(const std::string& name) {
  return FindImageFile(name, kImageSearchProgramFolder | kImageSearchButtons | kImageSearchDocumentImages |
                                 kImageSearchExtensions);
}

int32_t GetPrimaryMouseButtonKey() {
  // The display server applies a swapped-buttons setting before events reach the program, so the
  // button events arrive already as primary and secondary: the primary one is the left button's key.
  return 1;
}

bool CanOpenFileForWriting(const std::string& path) { return platform_files::CanOpenForWriting(DiskPath(path), true); }

std::string GetProductHRIDVersion() {
  try {
    TProductInfo* info = GetProductInfo();
    // No product information and an exception both give an empty text.
    return info ? info->HRIDVersion() : std::string();
  } catch (...) {
    return {};
  }
}

std::string ExtractTextAfterLastDot(const std::string& text) {
  size_t dot = text.find_last_of('.');
  // "a.b.c" gives "c", a text without a dot comes back whole, and one ending in a dot gives an
  // empty text.
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

ComPtr<IInterface> QueryScriptingSystem() {
  // Only a module that is already loaded is used; this never loads it.
  std::string path = FindLoadedLibrary(ExtractFileNameFromPath("ScriptingSystem.dll"));
  if (path.empty()) return nullptr;
  TDynamicLibrary library;
  if (!library.AttachLoaded(path)) return nullptr;
  ComPtr<IInterface> result;
  if (auto entry = library.Entry<TGetScriptingSystemFunc>("GetScriptingSystem")) {
    IInterface* raw = nullptr;
    try {
      entry(&raw);
    } catch (...) {
      // After an exception the out pointer cannot be relied on, so it is not adopted.
      raw = nullptr;
    }
    // Adopt takes over the reference the entry handed out, without adding another.
    result = ComPtr<IInterface>::Adopt(raw);
  }
  // This ends only the local attachment. The code behind the returned interface lives in the
  // module, so its other holders must keep it loaded while the result is in use.
  library.Unload();
  return result;
}
