/*
 * Wraps path text handling and file operations for the favourites and snippets code. The queries
 * answer false for an empty path instead of raising, while the operations that change the disk
 * mostly turn error codes into EDocumentDataError with the paths in the message. Where a path may
 * be a symbolic link, some functions look at the link and others at its target, and that choice
 * decides what counts as existing or removable.
 */
#include "vfs/docdata/DocumentDataDisk.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "vfs/docdata/DocumentDataItems.h"

namespace fs = std::filesystem;

namespace docdata {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

[[noreturn]] void Fail(const std::string& what, const std::error_code& ec) {
  throw EDocumentDataError(what + ": " + ec.message());
}

}  // namespace

std::string StripTrailingSeparators(const std::string& path) {
  // The first character always stays, so "/a//" gives "/a" while "//" gives "/" and not an empty
  // path.
  size_t end = path.size();
  while (end > 1 && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string base = StripTrailingSeparators(folder);
  // A root already ends in its separator; adding another would turn "/" and "x" into "//x".
  if (base.size() == 1 && IsSeparator(base[0])) return base + name;
  return base + "/" + name;
}

std::string FileExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t sep = path.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: "/a.b/c" has no extension, "/a.b/c.View"
  // has ".View".
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
  return path.substr(dot);
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const std::string current = FileExtension(path);
  return path.substr(0, path.size() - current.size()) + extension;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  if (path.empty()) return false;
  // Follows links, so a link to a file counts as a file and a dangling one does not.
  const fs::file_status status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  // Looks at the link itself, so a dangling link still occupies its name.
  return !path.empty() && fs::exists(fs::symlink_status(path, ec));
}

void ForceFolder(const std::string& folder) {
  std::string error;
  if (!ForceFolders(folder, 0755, error)) throw EDocumentDataError("Cannot create the folder \"" + folder + "\": " + error);
}

void CopyFileReplacing(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) Fail("Cannot copy \"" + from + "\" to \"" + to + "\"", ec);
}

void MovePath(const std::string& from, const std::string& to, bool replace) {
  std::error_code ec;
  if (from == to) return;
  // Two spellings of one existing entry, such as a change of letter case on a case-insensitive
  // disk, are no conflict and go on to the rename.
  if (PathExists(to) && !fs::equivalent(from, to, ec)) {
    // Replacing is for files only; a folder on either side is refused even with `replace`.
    if (!replace || IsFolder(to) || IsFolder(from))
      throw EDocumentDataError("Cannot move \"" + from + "\" to \"" + to + "\": the target already exists");
  }
  ec.clear();
  fs::rename(from, to, ec);
  if (!ec) return;
  // A rename cannot cross file systems (EXDEV). A file is then copied and its source removed; a
  // folder is not copied but reported as failed.
  if (ec.value() != EXDEV || IsFolder(from)) Fail("Cannot move \"" + from + "\" to \"" + to + "\"", ec);
  CopyFileReplacing(from, to);
  ec.clear();
  fs::remove(from, ec);
  // At this point the copy is complete, so after this error the file exists in both places.
  if (ec) Fail("Cannot remove \"" + from + "\" after copying it to \"" + to + "\"", ec);
}

void RemoveFileIfExists(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  // The link is examined, not its target, so a link to a folder is removed as a link and not
  // refused as a folder.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return;
  if (fs::is_directory(status)) throw EDocumentDataError("Cannot delete \"" + path + "\": it is a folder");
  fs::remove(path, ec);
  if (ec) Fail("Cannot delete \"" + path + "\"", ec);
}

bool RemoveEmptyFolder(const std::string& folder) {
  std::error_code ec;
  // A folder with content makes fs::remove fail, which gives false here; a link to a folder is
  // left alone.
  return !folder.empty() && fs::is_directory(fs::symlink_status(folder, ec)) && fs::remove(folder, ec) && !ec;
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  std::string error;
  if (!ReplaceFileAtomically(path, bytes, kSharedFileMode, error))
    throw EDocumentDataError("Cannot write \"" + path + "\": " + error);
}

// "." and ".." would lead to the folder itself or its parent once joined to a path.
bool IsSafeItemName(const std::string& name) { return IsValidItemName(name) && name != "." && name != ".."; }

void CheckItemName(const std::string& name) {
  if (!IsSafeItemName(name)) throw EDocumentDataError("The name \"" + name + "\" cannot be given to a favourite, snippet or folder");
}

}  // namespace docdata
