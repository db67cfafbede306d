// The path text routines of the virtual file system.
#include <vector>

#include "base/RT_Text.h"
#include "common/rt_FileUtil.h"
#include "vfs/VFSManager.h"
#include "vfs/VFSRoutines.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDelimiter(char c) { return IsSeparator(c) || c == ':'; }

// Counts down with the decrement inside the test, so the unsigned index never wraps and an empty
// path gives npos. The ":" counts here as well, which is why "C:a" splits into "C:" and "a".
size_t LastDelimiter(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;)
    if (IsDelimiter(path[i])) return i;
  return std::string::npos;
}

void RemoveTrailingSeparator(std::string& path) {
  if (!path.empty() && IsSeparator(path.back())) path.pop_back();
}

}  // namespace

char VFS_PathSeparatorOf(const std::string& path) {
  for (char c : path)
    if (IsSeparator(c)) return c;
  // Reached only when the text holds no separator, as in "DB:" or "C:a". The drive then decides,
  // because paths with a drive are written with "\".
  if (ClassifyVFSPath(path) == TVFSPathKind::VirtualDrive || !VFS_ExtractFileDrive(path).empty()) return '\\';
  return '/';
}

std::string VFS_ExtractFilePath(const std::string& path) {
  size_t i = LastDelimiter(path);
  return i == std::string::npos ? std::string() : path.substr(0, i + 1);
}

std::string VFS_ExtractFileDir(const std::string& path) {
  size_t i = LastDelimiter(path);
  if (i == std::string::npos) return {};
  // The separator is dropped only after an ordinary character: "a\b" gives "a", but "\a" keeps "\"
  // and "C:\a" keeps "C:\". Cutting those would turn a root into an empty text or a bare drive.
  if (i > 0 && IsSeparator(path[i]) && !IsDelimiter(path[i - 1])) return path.substr(0, i);
  return path.substr(0, i + 1);
}

std::string VFS_ExtractFileName(const std::string& path) {
  size_t i = LastDelimiter(path);
  return i == std::string::npos ? path : path.substr(i + 1);
}

std::string VFS_ExtractFileExt(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t delimiter = LastDelimiter(path);
  // A dot before the last delimiter belongs to a folder name, so "a.b\c" has no extension. A name
  // that begins with its only dot, such as ".cfg", is returned whole.
  if (dot == std::string::npos || (delimiter != std::string::npos && dot < delimiter)) return {};
  return path.substr(dot);
}

std::string VFS_ExtractFileDrive(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // "\\server\share": up to the separator after the share name.
    int separators = 0;
    // For "\\server\share\dir" the first separator found ends the server and the second ends the
    // share, giving "\\server\share". With fewer than two, the whole text is the drive.
    for (size_t i = 2; i < path.size(); ++i) {
      if (IsSeparator(path[i]) && ++separators == 2) return path.substr(0, i);
    }
    return path;
  }
  return {};
}

void VFS_ProcessPath(const std::string& path, std::string& drive, std::string& folder, std::string& name) {
  std::string virtualDrive;
  if (ClassifyVFSPath(path, &virtualDrive) == TVFSPathKind::VirtualDrive)
    drive = virtualDrive;
  else
    drive = VFS_ExtractFileDrive(path);
  // A virtual drive comes without its colon and a drive letter with it, so the colon is removed
  // only if it is still there. One leading separator then goes: "DB:\a\b" leaves "a\b", hence
  // folder "a" and name "b". A final separator makes the name empty: "DB:\a\b\" gives folder
  // "a\b".
  std::string rest = path.substr(drive.size());
  if (!rest.empty() && rest[0] == ':') rest.erase(0, 1);
  if (!rest.empty() && IsSeparator(rest[0])) rest.erase(0, 1);
  folder = VFS_ExtractFileDir(rest);
  name = VFS_ExtractFileName(rest);
}

// Puts together what VFS_ProcessPath took apart. "DB", "a" and "b" give "DB:\a\b", and an empty
// drive gives "/a/b". The leading "/" is added even if the text first taken apart had none.
std::string VFS_MakePath(const std::string& drive, const std::string& folder, const std::string& name) {
  std::string result;
  char separator = '/';
  if (drive.empty()) {
    result = "/";
  } else {
    separator = '\\';
    result = drive;
    if (!IsSeparator(result.back())) {
      // A UNC drive such as "\\server\share" takes a separator but no colon. A virtual drive name
      // needs both, and "C:" already has its colon.
      bool unc = result.size() >= 3 && result[0] == '\\' && result[1] == '\\';
      if (result.back() != ':' && !unc) result += ':';
      result += '\\';
    }
  }
  if (!folder.empty()) {
    result += folder;
    // The folder may already end with a separator, as VFS_PreviousFolder leaves it, and must not
    // get a second one.
    if (!IsSeparator(folder.back())) result += separator;
  }
  result += name;
  return result;
}

std::string VFS_ChangeFileName(const std::string& path, const std::string& newName) {
  std::string drive, folder, name;
  VFS_ProcessPath(path, drive, folder, name);
  return VFS_MakePath(drive, folder, newName);
}

std::string VFS_PreviousFolder(const std::string& path) {
  std::string trimmed = path;
  // Without this, "DB:\a\b\" would split into folder "a\b" and an empty name, no branch below
  // would run, and the result would be the same folder instead of its parent.
  RemoveTrailingSeparator(trimmed);
  std::string drive, folder, name;
  VFS_ProcessPath(trimmed, drive, folder, name);
  // An item directly under the root has no folder, so dropping its name leaves the root: "DB:\a"
  // gives "DB:\".
  if (folder.empty()) {
    name.clear();
  } else if (!name.empty()) {
    size_t last = std::string::npos;
    for (size_t i = folder.size(); i-- > 0;)
      if (IsSeparator(folder[i])) {
        last = i;
        break;
      }
    if (last == std::string::npos) {
      name = folder;
      folder.clear();
    } else {
      // The last folder becomes the name. "DB:\a\b\c" has folder "a\b" and name "c"; they become
      // "a\" and "b", and the result is "DB:\a\b" without a trailing separator.
      name = folder.substr(last + 1);
      folder.erase(last + 1);
    }
  }
  return VFS_MakePath(drive, folder, name);
}

// True for a bare root: nothing remains once the drive and one separator after it are removed.
bool VFS_IsNullAddress(const std::string& path) {
  std::string drive, folder, name;
  VFS_ProcessPath(path, drive, folder, name);
  return folder.empty() && name.empty();
}

std::string VFS_GetFullPathForFile(const std::string& path) {
  std::string drive, folder, name;
  VFS_ProcessPath(path, drive, folder, name);
  if (!folder.empty() && !IsSeparator(folder.back())) folder += VFS_PathSeparatorOf(path);
  return folder + name;
}

std::string VFS_GetFullPathDisplay(const std::string& path) {
  std::string drive, folder, name;
  VFS_ProcessPath(path, drive, folder, name);
  char separator = VFS_PathSeparatorOf(path);
  std::string result(1, separator);
  result += folder;
  // With an empty folder the result is still the single leading separator, so a second one is not
  // added: "DB:\b" shows as "\b".
  if (!IsSeparator(result.back())) result += separator;
  return result + name;
}

std::string VFS_ExtractRelativePath(const std::string& baseName, const std::string& destName) {
  std::string baseDrive, baseFolder, baseFile, destDrive, destFolder, destFile;
  VFS_ProcessPath(VFS_ExtractFilePath(baseName), baseDrive, baseFolder, baseFile);
  VFS_ProcessPath(VFS_ExtractFilePath(destName), destDrive, destFolder, destFile);
  // No chain of ".." leads from one drive to another, so the destination is returned as it came.
  // Past this point both drives are equal, and testing the base drive alone is enough to choose
  // the comparison below.
  if (!SameText(baseDrive, destDrive)) return destName;
  // ProcessPath gives the last folder of a path ending with a separator as its name.
  std::vector<std::string> base = SplitPathComponents(baseFolder + "/" + baseFile);
  std::vector<std::string> dest = SplitPathComponents(destFolder + "/" + destFile);
  // Native names compare exactly; storages behind drives compare without regard to case.
  bool exact = baseDrive.empty();
  size_t common = 0;
  while (common < base.size() && common < dest.size() &&
         (exact ? base[common] == dest[common] : SameText(base[common], dest[common])))
    ++common;
  char separator = VFS_PathSeparatorOf(destName);
  std::string result;
  // One ".." for each base folder beyond the common start, then the destination's own folders.
  // Base folders a, b and destination folders a, c share one, giving "..\c\" before the file name.
  for (size_t i = common; i < base.size(); ++i) result += std::string("..") + separator;
  for (size_t i = common; i < dest.size(); ++i) result += dest[i] + separator;
  return result + VFS_ExtractFileName(destName);
}

std::string VFS_ExpandRelativePath(const std::string& baseName, const std::string& relativePath) {
  if (relativePath.find(':') != std::string::npos || relativePath.find("\\\\") != std::string::npos ||
      (!relativePath.empty() && relativePath[0] == '/'))
    return relativePath;
  std::string result = VFS_ExtractFilePath(baseName);
  if (result.empty() || relativePath.empty()) return result;
  char separator = VFS_PathSeparatorOf(baseName);
  std::string rest = relativePath;
  RemoveTrailingSeparator(result);
  RemoveTrailingSeparator(rest);
  // Takes one component from the front at a time. From the base folder "DB:\a\b", the text
  // "..\c\y" goes through "DB:\a" and "DB:\a\c" to "DB:\a\c\y".
  while (!rest.empty()) {
    size_t pos = 0;
    while (pos < rest.size() && !IsSeparator(rest[pos])) ++pos;
    if (pos == rest.size()) {
      result += separator + rest;
      rest.clear();
    } else {
      std::string component = rest.substr(0, pos);
      rest.erase(0, pos + 1);
      if (component == "..") {
        // Cuts the last folder. At "DB:" the ":" is itself the last delimiter, so further ".."
        // components leave the drive in place.
        result = VFS_ExtractFilePath(result);
        RemoveTrailingSeparator(result);
      } else if (component != ".") {
        result += separator + component;
      }
    }
    // The result must end without a separator before the next component is joined. An empty
    // component, as in "a//b", has just added a lone separator, which is removed here.
    RemoveTrailingSeparator(result);
  }
  return result;
}
