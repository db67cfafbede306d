// The one implementation of every client-API operation, shared by the exports (api/Api.h) and the
// client-API object (api/ClientAPIObject.h). The operations of the shaped rows of
// common/RT_ClientAPITable.h are declared from the table, in the shape's plain form:
//   PathVoid  void Name(const std::string&)        PathText  std::string Name(const std::string&)
//   PathBool  bool Name(const std::string&)        PathInt   int32_t Name(const std::string&)
//   Void      void Name()                          Text      std::string Name()
//   GetBool   bool Name()                          SetBool   void Name(bool)
//   GetInt    int32_t Name()                       SetInt    void Name(int32_t)
// A row whose export behaves differently has a second implementation, "Flat" + Name. The Custom
// rows are declared by hand below. These raise on failure: the exports let errors through, the
// object turns them into status results. Main thread only unless a function says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/RT_ClientServerInterface.h"

namespace client_api {

#define ZEB_CAPI_IMPL_PathVoid(Name) void Name(const std::string& text);
#define ZEB_CAPI_IMPL_PathText(Name) std::string Name(const std::string& path);
#define ZEB_CAPI_IMPL_PathBool(Name) bool Name(const std::string& path);
#define ZEB_CAPI_IMPL_PathInt(Name) int32_t Name(const std::string& path);
#define ZEB_CAPI_IMPL_Void(Name) void Name();
#define ZEB_CAPI_IMPL_GetBool(Name) bool Name();
#define ZEB_CAPI_IMPL_SetBool(Name) void Name(bool value);
#define ZEB_CAPI_IMPL_GetInt(Name) int32_t Name();
#define ZEB_CAPI_IMPL_SetInt(Name) void Name(int32_t value);
#define ZEB_CAPI_IMPL_Text(Name) std::string Name();
#define ZEB_CAPI_IMPL_Custom(Name)
#define ZEB_CAPI_IMPL_FLAT_0(Name, Shape)
#define ZEB_CAPI_IMPL_FLAT_1(Name, Shape)
#define ZEB_CAPI_IMPL_FLAT_2(Name, Shape) ZEB_CAPI_IMPL_##Shape(Flat##Name)
#define ZEB_CAPI_IMPL_FLAT_3(Name, Shape)
#define ZEB_CAPI_IMPL_ROW(Name, Slot, Flat, Shape, Params) ZEB_CAPI_IMPL_##Shape(Name) ZEB_CAPI_IMPL_FLAT_##Flat(Name, Shape)
#define ZEB_CAPI_IMPL_EXPORT_ROW(Name, Shape) ZEB_CAPI_IMPL_##Shape(Name)
ZEB_CLIENT_API_TABLE(ZEB_CAPI_IMPL_ROW)
ZEB_CLIENT_API_EXPORTS_ONLY(ZEB_CAPI_IMPL_EXPORT_ROW)

// ---- Custom rows --------------------------------------------------------------------------------

// Mode 1 compares the file names with extension, any other mode the whole texts.
bool SameFileName(const std::string& name1, const std::string& name2, int32_t mode);
std::string ForceFileNameExtension(const std::string& fileName, const std::string& extension);
// At most 64000 characters of the file's UTF-16 text; empty for a missing file.
std::string GetPCharFromFile(const std::string& fileName);
// Raises Exception naming the file when it was not written (the target then stays as it was).
void SetFileFromPChar(const std::string& text, const std::string& fileName);
// The kind at the index; nothing for an index not below the count; a negative index raises
// EListError.
std::optional<std::string> GetPrefNoRestoreKind(int32_t index);
TSize GetFavoritesThumbnailSize();
void SetFavoritesThumbnailSize(int32_t width, int32_t height);
// Any thread.
void Synchronize(IThreadSynchronize* item);
// Main thread only; elsewhere raises EThread.
bool CheckSynchronize();
// Any thread.
void RemoveSynchronize(IThreadSynchronize* item);
ComPtr<IInterface> GetCurrentOutputGenerator();
void SetCurrentOutputGenerator(IInterface* generator);
// The topic is emptied first.
bool GetHelpTopic(const std::string& alias, std::string& topic);
bool GetServerName(const std::string& libraryName, std::string& serverName);
ComPtr<IOptionsManager> GetOptionsManager();
ComPtr<IClient> GetClientInterface();
// Empty for an index below 0 or not below the count.
std::string GetRecentLayout(int32_t index);
std::string GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(int32_t index);

// ---- Shared state -------------------------------------------------------------------------------

// The busy-cursor stack, top last (for tests).
std::vector<int16_t> BusyCursorStack();
// The system cursor identifier of a cursor kind (-22 to 0); raises Exception for others.
int32_t CursorIdentifierOfKind(int32_t kind);
// The wake-up disable counter (any thread).
int32_t MainThreadWakeupDisableCount();
// The framework's wake-up hook: posts a null message to the application window while the counter
// is 0 and the application exists.
void WakeMainThreadIfNeeded();

}  // namespace client_api
