// Private to vfs/docdata/: the disk operations of the favourites and snippets model. Every failure
// raises EDocumentDataError naming the path and the reason; nothing here asks the user.
#pragma once

#include <string>
#include <string_view>

namespace docdata {

// The folder, one "/" and the name; separators at the end of the folder are not doubled.
std::string JoinPath(const std::string& folder, const std::string& name);
// The path without separators ("/" or "\") at its end ("/" itself stays).
std::string StripTrailingSeparators(const std::string& path);
// The path with its extension (from the last "." of the file part) replaced; an empty extension
// removes it.
std::string ReplaceExtension(const std::string& path, const std::string& extension);
// The extension of the file part with its dot; empty when there is none.
std::string FileExtension(const std::string& path);

// Whether something other than a folder exists at the path (a link counts as what it points to).
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
bool PathExists(const std::string& path);

// Creates the folder with its missing parents.
void ForceFolder(const std::string& folder);
// Moves a file or folder. A target that exists (and is not the source itself) is refused unless
// `replace` is set, which replaces a file. A file that cannot be renamed across file systems is
// copied and the source removed.
void MovePath(const std::string& from, const std::string& to, bool replace = false);
// Copies a file, replacing the target.
void CopyFileReplacing(const std::string& from, const std::string& to);
// Removes a file when it exists.
void RemoveFileIfExists(const std::string& path);
// Removes an empty folder; false (nothing raised) when it is not empty or cannot be removed.
bool RemoveEmptyFolder(const std::string& folder);
// Replaces the file with the bytes through a temporary file beside it; the old file stays when that
// fails.
void ReplaceFile(const std::string& path, std::string_view bytes);

// Whether the name may be given to an item on disk: IsValidItemName, and not "." or "..".
bool IsSafeItemName(const std::string& name);
// Raises EDocumentDataError naming the name when it is not safe.
void CheckItemName(const std::string& name);

}  // namespace docdata
