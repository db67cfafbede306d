/*
 * Works on path texts, asks the disk about single files, looks after the program's temporary files
 * and keeps the state of the classic file routines. The path functions only handle text, while the
 * disk questions go through platform_fs. Creating and cleaning up temporary files are tied
 * together by the folder from GetTempFolder and the name prefix "Pro". The file-open mode and its
 * saved copy are shared by the whole process, whereas the pending I/O code belongs to each thread.
 */
#include "common/rt_FileUtil.h"

#include <atomic>
#include <cstdio>
#include <random>
#include <vector>

#include "common/CommonFileUtils.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"
#include "platform/DebugOutput.h"

using platform_fs::TEntryInfo;
using platform_fs::TEntryKind;

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Whichever separator comes last counts, even in a mixed path: "a\b/c" is split after the "/".
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Path texts

std::string ExtractFileName(const std::string& path) {
  const size_t sep = LastSeparator(path);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Joined with ExtractFileName's result this gives the original text again, as both cut at the same
// separator.
std::string ExtractFilePath(const std::string& path) {
  const size_t sep = LastSeparator(path);
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

// Runs of separators give no empty parts, so "//a/b\c" yields a, b and c. A leading separator
// leaves no trace: "/a" and "a" give the same list.
std::vector<std::string> SplitPathComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Takes off one delimiter at most, so "a//" becomes "a/".
std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

bool FileExists(const std::string& path) {
  TEntryInfo info;
  return platform_fs::GetEntryInfo(path, info, true) && info.Kind != TEntryKind::Folder;
}

bool DirectoryExists(const std::string& path) {
  TEntryInfo info;
  return platform_fs::GetEntryInfo(path, info, true) && info.Kind == TEntryKind::Folder;
}

std::string ConvertSlashPath(const std::string& path) { return path; }

std::string ReplaceSlashes(const std::string& path) {
  std::string result = path;
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

std::string GetLongPath(const std::string& path) { return path; }

std::string FindHelpFile(const std::string& fileName) {
  if (!ExtractFilePath(fileName).empty()) return fileName;
  const std::string localised = SpecialFolder_KorvanLocalHelp() + fileName;
  if (FileExists(localised)) return localised;
  return SpecialFolder_KorvanHelp() + fileName;
}

// The dot is found by byte but reported by character. In "é.txt" the dot is at byte index 2, yet
// the position is 2 counted from 1, because "é" is one character of two bytes. In "a.b/c" the "/"
// is met first, so the dot in the folder name does not count.
bool FindExtensionDot(const std::string& fileName, int& position) {
  position = 0;
  for (size_t i = fileName.size(); i-- > 0;) {
    const char c = fileName[i];
    if (IsSeparator(c) || c == ':') return false;
    if (c == '.') {
      position = static_cast<int>(Utf8Length(std::string_view(fileName).substr(0, i))) + 1;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Temporary files

std::string GetTempPathText() { return IncludeTrailingPathDelimiter(GetSystemTempFolder()); }

std::string GetTempFolder() {
  std::string folder, error;
  if (!GetUserTempFolder(folder, error)) throw EInOutError(error);
  return folder + "/";
}

// Creating the file is also what claims the name, so two callers cannot end up with the same one.
// At most 100 numbers are tried, and exceptions, such as GetTempFolder's, end in the empty result
// as well.
std::string CreateTempFileName() {
  static std::atomic<uint32_t> counter{0};
  try {
    const std::string folder = GetTempFolder();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      // The counter is atomic, so calls running at the same time mix different values into their
      // random numbers.
      const uint32_t unique = random() ^ (counter.fetch_add(1) * 0x9E3779B9u);
      // Holds eight digits and the terminating zero; small numbers are padded, so 1A2B becomes
      // "00001A2B".
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08X", unique);
      const std::string path = folder + "Pro" + hex + ".tmp";
      std::string error;
      if (platform_fs::CreateNewFile(path, 0600, error)) return path;
      TEntryInfo info;
      // Taken by an earlier file: try another number; any other failure ends the attempt.
      if (!platform_fs::GetEntryInfo(path, info, false)) {
        OutputDebugString("A temporary file cannot be created: " + error);
        return {};
      }
    }
  } catch (const std::exception&) {
  }
  return {};
}

// The name prefix is the only test, so it must stay the same as the one CreateTempFileName writes.
void DeleteTempFiles() {
  try {
    const std::string folder = GetTempFolder();
    std::vector<std::string> names;
    std::string error;
    if (!platform_fs::ListFolder(folder, names, error)) return;
    for (const std::string& name : names) {
      if (!name.starts_with("Pro")) continue;
      const std::string path = folder + name;
      TEntryInfo info;
      // False asks about the entry itself rather than a link's target, so a link to a folder is
      // removed as a link and the folder's content stays. An entry that has gone since the listing
      // is skipped.
      if (!platform_fs::GetEntryInfo(path, info, false)) continue;
      if (info.Kind == TEntryKind::Folder)
        DeleteDirectoryTree(path, true);
      else
        platform_fs::RemoveFile(path, error);
    }
  } catch (const std::exception&) {
  }
}

// ---------------------------------------------------------------------------------------------
// Single files

bool IsLocalFileReadOnly(const std::string& fileName) {
  // Looks at the permission bits only: mode 0444 answers true and 0644 false. Folders and missing
  // files answer false.
  TEntryInfo info;
  if (!platform_fs::GetEntryInfo(fileName, info, true) || info.Kind == TEntryKind::Folder) return false;
  return (info.Permissions & 0200) == 0;
}

// The two texts differ exactly when there is a separator, so a bare "readme.txt" is refused even
// if it exists in the current folder.
bool IsExistingFilePath(const std::string& text) { return ExtractFileName(text) != text && FileExists(text); }

bool IsTextFile(const std::string& fileName) {
  std::string head;
  std::string error;
  // A file that cannot be read is no text file to its caller; opening it reports why.
  if (!platform_fs::ReadFileHead(fileName, 1024, head, error)) return false;
  for (const char ch : head) {
    // Where char is signed, bytes from 128 up would be negative and fall below 32; the cast lets
    // accented and other UTF-8 text pass. An empty file counts as text.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32) continue;
    if (c == 9 || c == 10 || c == 12 || c == 13 || c == 26) continue;
    return false;
  }
  return true;
}

void ClearReadOnlyAttribute(const std::string& fileName) {
  std::string error;
  if (!platform_fs::AddOwnerWritePermission(fileName, error))
    OutputDebugString("The file \"" + fileName + "\" cannot be made writable: " + error);
}

// ---------------------------------------------------------------------------------------------
// File-open mode and pending I/O code

namespace {
std::atomic<int> gFileMode{fmOpenReadWrite};
std::atomic<int> gSavedFileMode{fmOpenReadWrite};
// Kept per thread, so one thread's failure does not show up in another's IOResult.
thread_local int tPendingIOResult = 0;

// There is one saved mode, not a stack. Starting from read-write, SetFileModeReadOnly followed by
// SetFileModeWriteOnly leaves read-only as the saved mode, and RestoreFileMode then returns to
// that. Each change therefore needs its restore before the next one.
void SaveAndSetFileMode(int mode) {
  gSavedFileMode = gFileMode.load();
  gFileMode = mode;
  tPendingIOResult = 0;
}
}  // namespace

int GetFileMode() { return gFileMode; }

void SetFileMode(int mode) {
  // Checked before anything is stored, so a refused value leaves the mode as it was.
  if (mode != fmOpenRead && mode != fmOpenWrite && mode != fmOpenReadWrite)
    throw Exception("Invalid file-open mode " + std::to_string(mode) + " (0, 1 or 2 expected)");
  gFileMode = mode;
}

int IOResult() {
  const int code = tPendingIOResult;
  tPendingIOResult = 0;
  return code;
}

// Replaces a code that has not been read yet; only the latest one is kept.
void SetIOResult(int code) { tPendingIOResult = code; }

void SetFileModeReadOnly() { SaveAndSetFileMode(fmOpenRead); }

void SetFileModeWriteOnly() { SaveAndSetFileMode(fmOpenWrite); }

// Copies the saved mode without using it up, and leaves the pending I/O code alone.
void RestoreFileMode() { gFileMode = gSavedFileMode.load(); }

void ClearIOResult() { IOResult(); }

void DiscardIOResult() { IOResult(); }
