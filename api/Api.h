// The host's exported functions, the "ClientAPI_" family: plug-in libraries and the shared runtime
// find them by name in the running program (common/RT_ApiImports.h binds them) and call them
// directly. The rows of common/RT_ClientAPITable.h with an export give one function each, in the
// form of their shape; the Custom rows are declared below. The error-slot exports are declared in
// api/ApiErrorInfo.h. The exports catch no errors: an error raised inside reaches the calling plug-in
// as an exception. Texts go in as zero-terminated UTF-8 (null reads as empty); a text written into a
// caller's buffer is cut, at a character's start, to the buffer's capacity in bytes (terminator
// included); nothing is written for a null buffer or a capacity below 1. Interfaces go out as one
// counted reference stored into *out (nothing for a null pointer). Main thread only, except the
// synchronisation and wake-up exports.
#pragma once

#include <cstdint>
#include <string>

#include "api/ApiErrorInfo.h"
#include "common/RT_ClientServerInterface.h"

#define ZEB_CAPI_SIG_PathVoid(Name) void ClientAPI_##Name(const char* text)
#define ZEB_CAPI_SIG_PathText(Name) void ClientAPI_##Name(const char* path, char* buffer, int32_t capacity)
#define ZEB_CAPI_SIG_PathBool(Name) bool ClientAPI_##Name(const char* path)
#define ZEB_CAPI_SIG_PathInt(Name) int32_t ClientAPI_##Name(const char* path)
#define ZEB_CAPI_SIG_Void(Name) void ClientAPI_##Name()
#define ZEB_CAPI_SIG_GetBool(Name) bool ClientAPI_##Name()
#define ZEB_CAPI_SIG_SetBool(Name) void ClientAPI_##Name(bool value)
#define ZEB_CAPI_SIG_GetInt(Name) int32_t ClientAPI_##Name()
#define ZEB_CAPI_SIG_SetInt(Name) void ClientAPI_##Name(int32_t value)
#define ZEB_CAPI_SIG_Text(Name) void ClientAPI_##Name(std::string& text)

// Declarations of the shaped exports.
#define ZEB_CAPI_DECL_Custom(Name)
#define ZEB_CAPI_DECL_PathVoid(Name) ZEB_EXPORT ZEB_CAPI_SIG_PathVoid(Name);
#define ZEB_CAPI_DECL_PathText(Name) ZEB_EXPORT ZEB_CAPI_SIG_PathText(Name);
#define ZEB_CAPI_DECL_PathBool(Name) ZEB_EXPORT ZEB_CAPI_SIG_PathBool(Name);
#define ZEB_CAPI_DECL_PathInt(Name) ZEB_EXPORT ZEB_CAPI_SIG_PathInt(Name);
#define ZEB_CAPI_DECL_Void(Name) ZEB_EXPORT ZEB_CAPI_SIG_Void(Name);
#define ZEB_CAPI_DECL_GetBool(Name) ZEB_EXPORT ZEB_CAPI_SIG_GetBool(Name);
#define ZEB_CAPI_DECL_SetBool(Name) ZEB_EXPORT ZEB_CAPI_SIG_SetBool(Name);
#define ZEB_CAPI_DECL_GetInt(Name) ZEB_EXPORT ZEB_CAPI_SIG_GetInt(Name);
#define ZEB_CAPI_DECL_SetInt(Name) ZEB_EXPORT ZEB_CAPI_SIG_SetInt(Name);
#define ZEB_CAPI_DECL_Text(Name) ZEB_EXPORT ZEB_CAPI_SIG_Text(Name);
#define ZEB_CAPI_DECL_F0(Name, Shape)
#define ZEB_CAPI_DECL_F1(Name, Shape) ZEB_CAPI_DECL_##Shape(Name)
#define ZEB_CAPI_DECL_F2(Name, Shape) ZEB_CAPI_DECL_##Shape(Name)
#define ZEB_CAPI_DECL_F3(Name, Shape)
#define ZEB_CAPI_DECL_ROW(Name, Slot, Flat, Shape, Params) ZEB_CAPI_DECL_F##Flat(Name, Shape)
#define ZEB_CAPI_DECL_EXPORT_ROW(Name, Shape) ZEB_CAPI_DECL_##Shape(Name)

struct TSize;

extern "C" {
ZEB_CLIENT_API_TABLE(ZEB_CAPI_DECL_ROW)
ZEB_CLIENT_API_EXPORTS_ONLY(ZEB_CAPI_DECL_EXPORT_ROW)

// ---- Custom rows --------------------------------------------------------------------------------

ZEB_EXPORT bool ClientAPI_SameFileName(const char* name1, const char* name2, int32_t mode);
ZEB_EXPORT void ClientAPI_ForceFileNameExtension(const char* fileName, const char* extension, char* buffer,
                                                 int32_t capacity);
// The file's UTF-16 text, at most 64000 characters, into the buffer; the last text is not used.
ZEB_EXPORT void ClientAPI_GetPCharFromFile(char* buffer, int32_t capacity, const char* fileName, const char* unused);
// Raises when the file was not written (it then stays as it was).
ZEB_EXPORT void ClientAPI_SetFileFromPChar(const char* text, const char* fileName, const char* unused);
// An index not below the count leaves the buffer untouched; a negative index raises EListError.
ZEB_EXPORT void ClientAPI_GetPrefNoRestoreKind(int32_t index, char* buffer, int32_t capacity);
// Width, then height.
ZEB_EXPORT void ClientAPI_GetFavoritesThumbnailSize(TSize* size);
ZEB_EXPORT void ClientAPI_SetFavoritesThumbnailSize(int32_t width, int32_t height);
ZEB_EXPORT void ClientAPI_Synchronize(IThreadSynchronize* item);
ZEB_EXPORT bool ClientAPI_CheckSynchronize();
ZEB_EXPORT void ClientAPI_RemoveSynchronize(IThreadSynchronize* item);
ZEB_EXPORT void ClientAPI_GetCurrentOutputGenerator(IInterface** generator);
ZEB_EXPORT void ClientAPI_SetCurrentOutputGenerator(IInterface* generator);
// The topic (server name) is emptied first.
ZEB_EXPORT bool ClientAPI_GetHelpTopic(const std::string& alias, std::string& topic);
ZEB_EXPORT bool ClientAPI_GetServerName(const std::string& libraryName, std::string& serverName);
// A new options manager on every call; the caller's reference is its only one.
ZEB_EXPORT void ClientAPI_GetOptionsManager(IOptionsManager** manager);
ZEB_EXPORT void ClientAPI_GetClientInterface(IClient** client);
// The text is emptied first; it stays empty for an index below 0 or not below the count.
ZEB_EXPORT void ClientAPI_GetRecentLayout(std::string& layout, int32_t index);
}

// How many exports, and their names, in table order (the two that live with the translation
// manager included).
int ClientAPIExportCount();
const char* ClientAPIExportName(int index);
