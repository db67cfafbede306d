// The client API's file and path operations: the virtual file system's routines for virtual drives,
// the disk's for everything else (vfs/VFSClientFiles.h).
#include "api/ClientAPIImpl.h"

#include "base/RT_Exceptions.h"
#include "common/Rt_Locations.h"
#include "vfs/VFSClientFiles.h"

namespace client_api {

// The leading :: picks the global function of the same name. Without it the call would find this
// namespace's own function and recurse without end; the same-named forwards below depend on the
// prefix too.
void EraseFile(const std::string& text) { ::EraseFile(text); }
int32_t GetFileSize(const std::string& path) { return ::GetFileSizeFromPath(path); }
bool IsFileReadOnly(const std::string& path) { return ::IsFileReadOnly(path); }
bool ExistSpecific(const std::string& path) { return ::ExistSpecific(path); }
std::string ConvertFileNameToWildCard(const std::string& path) { return ::ConvertFileNameToWildCard(path); }
std::string ExtractFileDirFromPath(const std::string& path) { return ::ExtractFileDirFromPath(path); }
std::string ExtractFileExtFromPath(const std::string& path) { return ::ExtractFileExtFromPath(path); }
std::string ExtractFileNameFromPath(const std::string& path) { return ::ExtractFileNameFromPath(path); }
std::string ExtractWholeFileNameFromPath(const std::string& path) { return ::ExtractWholeFileNameFromPath(path); }
std::string FilePathInShort(const std::string& path) { return ::FilePathInShort(path); }
std::string ConvertFileNameToExeFileName(const std::string& path) { return ::ConvertFileNameToExeFileName(path); }
void MakeNewBackUp(const std::string& text) { ::MakeNewBackUp(text); }
int32_t RemoveModuleFromMemory(const std::string& path) { return ::RemoveModuleFromMemory(path); }
std::string GetContractedEnvironmentPath(const std::string& path) { return ::GetContractedEnvironmentPath(path); }
std::string GetExpandedEnvironmentPath(const std::string& path) { return ::GetExpandedEnvironmentPath(path); }

// The mode is passed through unread; IsSameFileName gives it its meaning.
bool SameFileName(const std::string& name1, const std::string& name2, int32_t mode) {
  return ::IsSameFileName(name1, name2, mode);
}

std::string ForceFileNameExtension(const std::string& fileName, const std::string& extension) {
  return ::ForceFileNameExtension(fileName, extension);
}

// Returns the whole text it gets; cutting it to a caller's capacity is left to the export in
// api/Api.cpp.
std::string GetPCharFromFile(const std::string& fileName) { return ::GetPCharFromFile(fileName); }

void SetFileFromPChar(const std::string& text, const std::string& fileName) {
  // The global function reports a failed write by returning false, which this void signature could
  // not pass on. Raising instead gives the export's caller an exception, and a SafeCall around the
  // operation can answer it as a failing status.
  if (!::SetFileFromPChar(text, fileName))
    throw Exception("The file \"" + fileName + "\" could not be written; it is left as it was");
}

}  // namespace client_api
