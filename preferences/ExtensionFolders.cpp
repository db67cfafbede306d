/*
 * Compares extension paths and decides which of them are real subfolders. ExtensionPathKey works
 * on the text alone, while IsExtensionSubfolder asks the file system and follows links.
 * ListExtensionSubfolders passes each directory it finds through that same test.
 */
#include "preferences/ExtensionFolders.h"

#include <algorithm>
#include <filesystem>

#include "base/RT_Text.h"

namespace fs = std::filesystem;

namespace {

// Stops at one character, so a lone "/" stays the root instead of becoming empty.
std::string WithoutTrailingSeparators(std::string text) {
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return text;
}

}  // namespace

std::string ExtensionPathKey(const std::string& path) {
  std::string text = WithoutTrailingSeparators(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  std::string key = fs::path(text).lexically_normal().string();
  // Normalising can bring a trailing separator back ("a/b/.." becomes "a/"), hence the second
  // strip.
  return AsciiUpperCase(WithoutTrailingSeparators(key));
}

bool IsExtensionSubfolder(const std::string& path, const std::string& extensionsFolder) {
  const std::string text = WithoutTrailingSeparators(path);
  if (text.empty() || extensionsFolder.empty()) return false;
  const std::string name = fs::path(text).filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  std::error_code error;
  const fs::path base = fs::canonical(WithoutTrailingSeparators(extensionsFolder), error);
  if (error) return false;
  const fs::path target = fs::weakly_canonical(fs::absolute(text, error), error);
  if (error) return false;
  // Compares the parent instead of a prefix: "ext/a/b" has the parent "ext/a" and is refused.
  return target.parent_path() == base && !target.filename().empty() && target.filename() != "..";
}

std::vector<std::string> ListExtensionSubfolders(const std::string& extensionsFolder) {
  std::vector<std::string> folders;
  std::error_code error;
  const std::string base = WithoutTrailingSeparators(extensionsFolder);
  if (base.empty() || !fs::is_directory(base, error)) return folders;
  for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
    // Kept apart from `error`, which ends the loop; an entry of unreadable type is just skipped.
    std::error_code kind;
    if (!it->is_directory(kind)) continue;
    const std::string path = it->path().string();
    if (IsExtensionSubfolder(path, base)) folders.push_back(path);
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}
