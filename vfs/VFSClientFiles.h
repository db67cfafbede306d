// The file and path functions behind the client interface's exported file functions, and the small
// utilities beside them. A path whose drive part is a mapped virtual drive goes to the virtual file
// system, any other path to the disk. Texts are UTF-8. None of these raises.
#pragma once

#include "catalog/SystemButtons.h"

#include <cstdint>
#include <string>

#include "platform/ComBase.h"

// ---- File functions -----------------------------------------------------------------------------

// Virtual path: any item exists; disk: a file (not a folder) exists, links followed.
bool ExistSpecific(const std::string& path);
// Virtual path: the item's size (-1 when missing); disk: 0 for a missing file, else its size (32-bit).
int32_t GetFileSizeFromPath(const std::string& path);
// Virtual path: deleted for good; disk: deleted when it exists. Any pending error is discarded.
void EraseFile(const std::string& path);
// False for a missing file and every virtual path; for a disk file true when its owner write bit is
// clear or it cannot be opened for writing.
bool IsFileReadOnly(const std::string& path);
// Renames an existing file to its backup name (the first character of its extension becomes "~";
// no extension gives ".~"), replacing an older backup. On a virtual drive the item is renamed there.
void MakeNewBackUp(const std::string& path);
// The file's content read as UTF-16LE text without byte-order mark, at most 64000 units, as UTF-8;
// a missing or unreadable file gives an empty text. The file is only read.
std::string GetPCharFromFile(const std::string& path);
// Writes every unit of the text as UTF-16LE without byte-order mark: a disk file through a new
// temporary file that then replaces it (refused, changing nothing, when that cannot be done); a
// virtual item through the virtual file system with the kind "Text". True when written.
bool SetFileFromPChar(const std::string& text, const std::string& path);

// ---- Path text ----------------------------------------------------------------------------------

// The folder part with its trailing separator.
std::string ExtractFileDirFromPath(const std::string& path);
// The file name cut before its first "." ("a.b.c" gives "a").
std::string ExtractFileNameFromPath(const std::string& path);
std::string ExtractFileExtFromPath(const std::string& path);
std::string ExtractWholeFileNameFromPath(const std::string& path);
// The folder part, "*" and the extension (".*" for none).
std::string ConvertFileNameToWildCard(const std::string& path);
// The extension (given without its dot) forced on the name; an empty one removes the extension, and
// a name without one then gets a trailing ".". The dot is looked for back to the last separator or ":".
std::string ForceFileNameExtension(const std::string& path, const std::string& extension);
// A path of at most 39 characters unchanged; a longer one as its first two elements, "..", and its
// last element, in the path's own separator.
std::string FilePathInShort(const std::string& path);
// Mode 1: the file names with extension; any other mode: the whole texts; both without regard to
// the case of A to Z. Two empty texts are the same, an empty and a non-empty text never.
bool IsSameFileName(const std::string& path1, const std::string& path2, int32_t mode);
// The program folder followed by the name's ExtractFileNameFromPath, all in upper case (a name that
// is shown, never opened).
std::string ConvertFileNameToExeFileName(const std::string& name);
// Releases the loaded library whose module name is the name's ExtractFileNameFromPath until it is
// no longer loaded, at most 101 tries (the try that finds it gone counts); 0 when it is not loaded.
int32_t RemoveModuleFromMemory(const std::string& name);

// ---- Other utilities ----------------------------------------------------------------------------

// FindImageFile of the name with the program, button and document-image folders and extensions.
std::string ResolveImageFileName(const std::string& name);
// The virtual key of the primary mouse button: 1 (left), or 2 when the system swaps the buttons.
int32_t GetPrimaryMouseButtonKey();
// Opens the file for writing, creating it when missing, and closes it; whether that worked.
bool CanOpenFileForWriting(const std::string& path);
// The product descriptor's "HRIDVersion"; empty without a descriptor.
std::string GetProductHRIDVersion();
// The text after the last "."; the whole text without one.
std::string ExtractTextAfterLastDot(const std::string& text);
// The scripting system's interface from the export "GetScriptingSystem" of "ScriptingSystem.dll"
// when that module is already loaded (it is never loaded here); nil otherwise.
ComPtr<IInterface> QueryScriptingSystem();

extern "C" {
// The export a scripting system module offers: sets *result to a counted reference.
typedef void (*TGetScriptingSystemFunc)(IInterface** result);
}
