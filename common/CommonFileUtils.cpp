#include "common/CommonFileUtils.h"

#include <vector>

#include "common/rt_FileUtil.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

namespace {

// Absolute, without empty, "." and ".." parts and without a trailing "/" ("/" for the root);
// empty for an empty path. ".." is taken by the text, not by the file system.
std::string NormalizePath(const std::string& path) {
  if (path.empty()) return {};
  const std::string full = path[0] == '/' ? path : platform_fs::GetCurrentFolder() + "/" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

// The entry the file system means by the path: the folders above it with their links resolved,
// the last part as it is (so that a link there stays a link); a last part "." or ".." is resolved
// too. Empty when the folders above do not exist.
std::string ResolveEntryPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return {};
  if (p == "/") return "/";
  const size_t slash = p.find_last_of('/');
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (name == "." || name == "..") return platform_fs::ResolvePath(p);
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  const std::string resolved = platform_fs::ResolvePath(folder);
  if (resolved.empty()) return {};
  return (resolved == "/" ? std::string() : resolved) + "/" + name;
}

size_t PartCount(const std::string& normalized) {
  size_t count = 0;
  for (const char c : normalized)
    if (c == '/') ++count;
  return normalized == "/" ? 0 : count;
}

std::string ParentOf(const std::string& normalized) {
  const size_t slash = normalized.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return normalized.substr(0, slash);
}

std::string AbsoluteEnvFolder(const char* name) {
  const std::string value = platform_fs::GetEnvironmentValue(name);
  return !value.empty() && value[0] == '/' ? value : std::string();
}

// The protected folders, each in its normalised and (when it exists) its resolved form.
std::vector<std::string> ProtectedFolders() {
  std::vector<std::string> folders;
  const std::string home = GetHomeFolder();
  auto add = [&folders](const std::string& folder) {
    if (folder.empty()) return;
    folders.push_back(NormalizePath(folder));
    const std::string resolved = platform_fs::ResolvePath(folder);
    if (!resolved.empty()) folders.push_back(resolved);
  };
  if (!home.empty()) {
    add(home);
    add(ParentOf(NormalizePath(home)));
    for (const char* under : {"/.config", "/.local", "/.local/share", "/.local/state", "/.cache"}) add(home + under);
  }
  add(SpecialFolder_ApplicationData());
  add(SpecialFolder_LocalApplicationData());
  for (const char* name : {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) add(AbsoluteEnvFolder(name));
  add(GetSystemTempFolder());
  return folders;
}

bool IsProtectedForm(const std::string& form, const std::vector<std::string>& protectedFolders) {
  if (form.empty() || PartCount(form) <= 1) return true;
  for (const std::string& folder : protectedFolders)
    if (form == folder) return true;
  return false;
}

}  // namespace

bool IsSafeToDeleteRecursively(const std::string& folder) {
  if (folder.empty()) return false;
  const std::vector<std::string> protectedFolders = ProtectedFolders();
  if (IsProtectedForm(NormalizePath(folder), protectedFolders)) return false;
  const std::string resolved = ResolveEntryPath(folder);
  // A folder whose place cannot be resolved does not exist; the normalised form decided.
  return resolved.empty() || !IsProtectedForm(resolved, protectedFolders);
}

bool DeleteDirectoryTree(const std::string& folder, bool continueOnError) {
  try {
    const std::string withDelimiter = IncludeTrailingPathDelimiter(folder);
    try {
      if (!IsSafeToDeleteRecursively(withDelimiter))
        throw ESanityCheck("Attempt to delete " + withDelimiter + " recursively");
    } catch (const ESanityCheck&) {
      return false;
    }
    // What is removed is the entry that was checked, not the path read again.
    const std::string target = ResolveEntryPath(withDelimiter);
    if (target.empty()) return false;
    return platform_fs::RemoveFolderTree(target, continueOnError);
  } catch (const std::exception&) {
    return false;
  }
}
