// The folders of extensions: every extension lives in a direct subfolder of the extensions folder,
// and the host deletes, moves, runs from or reads installation files only from such folders.
#pragma once

#include <string>
#include <vector>

// The path as the registry compares paths: trailing separators removed, "\" taken as "/", lexically
// normal, the letters A to Z folded to one case.
std::string ExtensionPathKey(const std::string& path);

// True when the path, with symbolic links followed as far as it exists, names a direct subfolder of
// the extensions folder (which must exist); the folder itself need not exist.
bool IsExtensionSubfolder(const std::string& path, const std::string& extensionsFolder);

// The direct subfolders of the extensions folder that stay inside it (links out of it are left
// out), as full paths without a trailing separator, sorted by name; nothing when the folder is
// missing.
std::vector<std::string> ListExtensionSubfolders(const std::string& extensionsFolder);
