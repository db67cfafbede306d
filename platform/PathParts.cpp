#include "platform/PathParts.h"

namespace platform_fs {

std::string_view PathFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view PathParent(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (path.find_first_not_of('/') == std::string_view::npos) return path;  // the root is its own parent
  std::string_view parent = path.substr(0, slash);
  while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
  // Only separators before the name: the parent is the root.
  return parent.empty() ? path.substr(0, 1) : parent;
}

std::string_view PathExtension(std::string_view path) {
  const std::string_view name = PathFileName(path);
  if (name == "." || name == "..") return {};
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

std::string PathReplaceExtension(std::string_view path, std::string_view extension) {
  const std::string_view stem = path.substr(0, path.size() - PathExtension(path).size());
  std::string result;
  result.reserve(stem.size() + 1 + extension.size());
  result += stem;
  if (!extension.empty() && extension.front() != '.') result += '.';
  result += extension;
  return result;
}

std::string PathJoin(std::string_view folder, std::string_view name) {
  std::string result;
  result.reserve(folder.size() + 1 + name.size());
  result += folder;
  if (!folder.empty() && folder.back() != '/') result += '/';
  result += name;
  return result;
}

}  // namespace platform_fs
