// File utilities of the runtime: the program's temporary files and their clean-up, path texts,
// tests on single files, and the file-open mode and pending I/O code of the classic file routines.
//
// Paths on disk are native and written with "/"; the path-splitting helpers accept "/" and "\" as
// separators. Folder results end in "/".
#pragma once

#include <string>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/FileModes.h"

// A file operation that failed; the message names the file or folder and the reason.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// ---------------------------------------------------------------------------------------------
// Path texts

// The part after the last "/" or "\" (the whole text when there is none).
std::string ExtractFileName(const std::string& path);
// The part up to and including the last "/" or "\" (empty when there is none).
std::string ExtractFilePath(const std::string& path);
// The non-empty parts of a path between its separators ("/" and "\").
std::vector<std::string> SplitPathComponents(const std::string& path);
// Disk folders: a "/" added when missing (an empty path stays empty).
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Removes one trailing "/" ("/" itself stays).
std::string ExcludeTrailingPathDelimiter(const std::string& path);

// True for an existing file (anything but a folder; a link counts as what it points to).
bool FileExists(const std::string& path);
// True for an existing folder (a link to a folder counts).
bool DirectoryExists(const std::string& path);

// "/" paths are the native form here; the path comes back unchanged.
std::string ConvertSlashPath(const std::string& path);
// Every "/" replaced by "\".
std::string ReplaceSlashes(const std::string& path);
// Paths have one form here; the path comes back unchanged.
std::string GetLongPath(const std::string& path);

// A name with a folder part comes back unchanged. A bare name is taken from the localised help
// folder (SpecialFolder_KorvanLocalHelp) when it is there, else it is the help folder
// (SpecialFolder_KorvanHelp) + the name, whether or not that exists.
std::string FindHelpFile(const std::string& fileName);

// Searches backwards from the end for "."; stops with false at "/", "\" or ":". position is the
// dot's place in characters from 1, or 0 when there is none.
bool FindExtensionDot(const std::string& fileName, int& position);

// ---------------------------------------------------------------------------------------------
// Temporary files

// The system's temporary folder ($TMPDIR when it is absolute, else "/tmp") with a trailing "/".
std::string GetTempPathText();
// The program's own temporary folder, "zeb-" + user id + "/" in GetTempPathText, created with mode
// 0700 when missing; when that one is refused (not a folder, owned by another user, or open to
// other users), the user's own stand-in for it (GetUserTempFolder). EInOutError when neither can
// be had.
std::string GetTempFolder();
// A new empty file "Pro" + hexadecimal digits + ".tmp" in GetTempFolder, created exclusively with
// mode 0600; empty when that fails.
std::string CreateTempFileName();
// Run once at program start: deletes every entry of GetTempFolder whose name begins with "Pro"
// (folders through DeleteDirectoryTree, files and links on their own). Every failure is ignored;
// nothing outside that folder is touched.
void DeleteTempFiles();

// ---------------------------------------------------------------------------------------------
// Single files

// True when the file exists and lacks the owner's write bit.
bool IsLocalFileReadOnly(const std::string& fileName);
// True when the text holds a folder part and names an existing file.
bool IsExistingFilePath(const std::string& text);
// True when the file can be read and its first 1024 bytes hold no byte 0-8, 11, 14-25 or 27-31
// (tab, line feed, form feed, carriage return and the end-of-file mark 26 are allowed).
bool IsTextFile(const std::string& fileName);
// Gives the owner's write bit to a file or folder that lacks it; a link, a missing file or a
// failure changes nothing.
void ClearReadOnlyAttribute(const std::string& fileName);

// ---------------------------------------------------------------------------------------------
// File-open mode and pending I/O code of the classic file routines


// The process-wide mode in which the classic file routines open files; fmOpenReadWrite at start.
int GetFileMode();
// Exception for a value other than the three modes.
void SetFileMode(int mode);

// The calling thread's pending I/O error code (0 when none); reading it clears it.
int IOResult();
// Records an I/O error code for the calling thread (the file routines do when they fail).
void SetIOResult(int code);

// Save the current file-open mode (one saved copy process-wide), set read-only (write-only) and
// clear any pending I/O error.
void SetFileModeReadOnly();
void SetFileModeWriteOnly();
// Restores the saved file-open mode.
void RestoreFileMode();
// Read and discard the pending I/O error code.
void ClearIOResult();
void DiscardIOResult();
