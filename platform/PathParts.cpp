/*
 * Cuts and joins path text by searching for slashes and dots. The cutting functions return views
 * into the caller's text, which must outlive them; the joining ones build new strings. Only
 * PathAbsolute may consult the system, for the working folder.
 */
#include "platform/PathParts.h"

#include <filesystem>
#include <system_error>

namespace platform_fs {

std::string_view PathFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view PathParent(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (path.find_first_not_of('/') == std::string_view::npos) return path;  // the root is its own parent
  // For "/a//b" the last slash is at 3, so the cut leaves "/a/" and the loop trims it to "/a".
  std::string_view parent = path.substr(0, slash);
  while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
  // Only separators before the name: the parent is the root.
  return parent.empty() ? path.substr(0, 1) : parent;
}

std::string_view PathExtension(std::string_view path) {
  // Searching the file name alone keeps folder dots out: "/x.d/run" has no extension.
  const std::string_view name = PathFileName(path);
  if (name == "." || name == "..") return {};
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  // "a.tar.gz" gives ".gz", and "a." gives the dot alone.
  return name.substr(dot);
}

namespace {

// first, the separator when `separate`, then second, in one allocation.
std::string Joined(std::string_view first, bool separate, char separator, std::string_view second) {
  std::string result;
  result.reserve(first.size() + 1 + second.size());
  result += first;
  if (separate) result += separator;
  result += second;
  return result;
}

}  // namespace

std::string PathReplaceExtension(std::string_view path, std::string_view extension) {
  // The extension is the tail of the path, so its length is enough: "/a/b.txt" has 8 characters,
  // and dropping 4 leaves "/a/b".
  const std::string_view stem = path.substr(0, path.size() - PathExtension(path).size());
  return Joined(stem, !extension.empty() && extension.front() != '.', '.', extension);
}

std::string PathAbsolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

std::string PathJoin(std::string_view folder, std::string_view name) {
  return Joined(folder, !folder.empty() && folder.back() != '/', '/', name);
}

}  // namespace platform_fs
