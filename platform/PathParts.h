// The parts of a native path as plain text: the same texts std::filesystem::path gives for its
// filename, parent path and extension (and replace_extension), without building a path object and
// splitting it into components. For code that takes apart many paths of a known form, e.g. one
// per installed server at start-up.
//
// Only "/" separates; "\" is an ordinary character, as in a native path.
#pragma once

#include <string>
#include <string_view>

namespace platform_fs {

// The text after the last "/" (all of it when there is none): empty for a path ending in "/".
std::string_view PathFileName(std::string_view path);
// The path without its file name and the separators before it: "/a/b" gives "/a", "/a" gives "/",
// "a" gives "", "a/b/" gives "a/b".
std::string_view PathParent(std::string_view path);
// The file name's extension with its dot: from the last "." of the file name, when that is not its
// first character; empty for ".", ".." and names without one (".profile" has none).
std::string_view PathExtension(std::string_view path);
// The path with its extension (if any) replaced by `extension` (a dot is put before an extension
// given without one; an empty one only removes).
std::string PathReplaceExtension(std::string_view path, std::string_view extension);
// The path made absolute as std::filesystem::absolute makes it (against the working folder); an
// absolute path as it stands, without path work; the path itself when it cannot be made absolute.
std::string PathAbsolute(const std::string& path);
// The folder path and the name joined with one "/" (none added when the folder ends with one or
// is empty).
std::string PathJoin(std::string_view folder, std::string_view name);

}  // namespace platform_fs
