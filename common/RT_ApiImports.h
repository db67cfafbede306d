// The host's exported functions as the shared runtime reaches them: looked up by name in the running
// program, so that the same runtime works inside the host, inside a server library and in a program
// without the exports. Every wrapper answers its default while its export is not bound; the wrappers
// never bind by themselves (a module that needs the exports calls BindClientAPI or BindVFSAPI when
// it starts). The second binding does the same with the library of the product server: the host
// forwards four web-server entry points and three product services to it.
//
// Signatures of the exports, for the program that defines them and the runtime that calls them:
// - texts the host reads from a zero-terminated buffer go in as `const char*` (UTF-8; null reads
//   as empty); texts the host hands over as whole strings go in as `const std::string&` and come
//   out through `std::string&`;
// - a text written into the caller's buffer comes with the buffer's capacity in bytes, terminating
//   zero included, and is cut to fit;
// - Booleans are `bool` (`int16_t` -1/0 for the error slot's 16-bit ones; `int32_t` -1/0 where
//   marked 32-bit); interfaces go out as one counted reference stored into *out.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/RT_ClientServerInterface.h"

struct TVFS_SearchRec;

// ---- Export signatures ----------------------------------------------------------------------------

using TClientAPI_GetClientInterface = void (*)(IClient** client);
// ClientAPI_GetPrefUseLuna, ClientAPI_GetUseExternalWebBrowser, ClientAPI_GetUseSystemLocaleLanguage,
// ClientAPI_GetUseLocalizedDialogs.
using TClientAPI_GetBoolean = bool (*)();
// ClientAPI_AddStartupMessage, ClientAPI_AddShutdownMessage.
using TClientAPI_AddMessage = void (*)(const char* text);
using TClientAPI_GetCurrentOutputGenerator = void (*)(IInterface** generator);
using TClientAPI_SetCurrentOutputGenerator = void (*)(IInterface* generator);
using TClientAPI_RemoveSynchronize = void (*)(IThreadSynchronize* item);
// ClientAPI_ExtractFileNameFromPath, ClientAPI_ExtractWholeFileNameFromPath, ClientAPI_FilePathInShort.
using TClientAPI_PathToBuffer = void (*)(const char* path, char* buffer, int32_t capacity);
// The file's text (at most 64000 characters) into the buffer; the last text is not used.
using TClientAPI_GetPCharFromFile = void (*)(char* buffer, int32_t capacity, const char* fileName,
                                             const char* unused);
using TClientAPI_SetFileFromPChar = void (*)(const char* text, const char* fileName, const char* unused);
using TClientAPI_GetTranslationManager = void (*)(ITranslationManager** manager);
using TClientAPI_GetOptionsManager = void (*)(IOptionsManager** manager);
// The font record is changed in place; answers a 32-bit Boolean: whether it changed.
using TClientAPI_UpdateFont = int32_t (*)(void* logFont);
using TClientAPI_IsErrorInfoSet = HRESULT (*)(int16_t& set);
using TClientAPI_GetLastErrorInfo = void (*)(std::string& message, std::string& details, void*& data);
using TClientAPI_SetErrorInfo = void (*)(const std::string& message, const std::string& details, void* data);
using TClientAPI_SetSoftErrorInfo = HRESULT (*)(const std::string& message);
using TClientAPI_ClearErrorInfo = void (*)();
using TClientAPI_SetDisableClearFlag = HRESULT (*)(int16_t disable);
using TClientAPI_HandleException = void (*)(const std::string& text);
using TClientAPI_GetHelpTopic = bool (*)(const std::string& alias, std::string& topic);
using TClientAPI_GetServerName = bool (*)(const std::string& libraryName, std::string& serverName);

// The VFS exports take no capacity: the caller's buffer holds 4096 bytes, and the export writes at
// most 4095 bytes and the zero (a result that does not fit leaves the buffer empty).
using TVFSAPI_VFS_ExtractFileExt = void (*)(const char* path, char* buffer);
using TVFSAPI_VFS_FileExists = bool (*)(const char* path);
// 0 when an item was found.
using TVFSAPI_VFS_FindFirst = int32_t (*)(const char* path, int32_t attributeMask, TVFS_SearchRec& searchRec);
using TVFSAPI_VFS_FindClose = void (*)(TVFS_SearchRec& searchRec);

// The product server library's exports; the first three answer one counted reference (or nil).
using TProductServer_GetProductInfo = IProductInfo* (*)();
using TProductServer_GetZebWorkspace = IZebWorkSpace* (*)();
using TProductServer_SceneManager = IInterface* (*)();
// EntryProc, GetExtensionVersion, HttpExtensionProc, TerminateExtension.
using TProductServer_Entry = intptr_t (*)(intptr_t argument);

// ---- The client-API binding -----------------------------------------------------------------------

// When not yet bound: resolves every client-API name in the running program and sets the bound
// flag. Later calls return at once.
void BindClientAPI();
// Forgets the binding (for tests): the wrappers answer their defaults until BindClientAPI runs again.
void UnbindClientAPI();
bool IsClientAPIBound();
// Binds one name to the given function instead of the program's export and marks the table bound
// (for tests); false for a name outside the table.
bool SetClientAPIEntry(std::string_view name, void* entry);
// Binds "ClientAPI_GetOptionsManager" to the given function; nil unbinds it.
void BindClientAPI_GetOptionsManager(TClientAPI_GetOptionsManager entry);
// The bound function of a name; nil when unbound or not in the table.
void* ClientAPIEntry(std::string_view name);
// The 157 names, in binding order.
int ClientAPINameCount();
std::string_view ClientAPIName(int index);

// ---- The VFS binding ------------------------------------------------------------------------------

// Resolves every VFS name in the running program; a name the program does not export stays nil.
void BindVFSAPI();
// Every VFS entry nil again.
void UnbindVFSAPI();
void* VFSAPIEntry(std::string_view name);
// The 79 names, in binding order.
int VFSAPINameCount();
std::string_view VFSAPIName(int index);

// ---- Client-API wrappers (default while unbound in parentheses) -------------------------------------

ComPtr<IClient> CallClientAPI_GetClientInterface();                      // (nil)
bool CallClientAPI_GetPrefUseLuna();                                     // (false)
void CallClientAPI_AddStartupMessage(const std::string& text);           // (nothing)
void CallClientAPI_AddShutdownMessage(const std::string& text);          // (nothing)
ComPtr<IInterface> CallClientAPI_GetCurrentOutputGenerator();            // (nil)
void CallClientAPI_SetCurrentOutputGenerator(IInterface* generator);     // (nothing)
bool CallClientAPI_GetUseExternalWebBrowser();                           // (true)
void CallClientAPI_RemoveSynchronize(IThreadSynchronize* item);          // (nothing)
bool CallClientAPI_GetUseSystemLocaleLanguage();                         // (false)
bool CallClientAPI_GetUseLocalizedDialogs();                             // (false)
// A 4096-byte result buffer.
std::string CallClientAPI_ExtractFileNameFromPath(const std::string& path);        // (empty)
std::string CallClientAPI_ExtractWholeFileNameFromPath(const std::string& path);   // (empty)
std::string CallClientAPI_FilePathInShort(const std::string& path);                // (empty)
// The file's text through a buffer for 64000 characters.
std::string CallClientAPI_GetPCharFromFile(const std::string& fileName, const std::string& unused);  // (empty)
void CallClientAPI_SetFileFromPChar(const std::string& text, const std::string& fileName,
                                    const std::string& unused);                    // (nothing)
ComPtr<ITranslationManager> CallClientAPI_GetTranslationManager();                 // (nil)
ComPtr<IOptionsManager> CallClientAPI_GetOptionsManager();                         // (nil)
bool CallClientAPI_UpdateFont(void* logFont);                                      // (false)
// A failing status of the export answers false.
bool CallClientAPI_IsErrorInfoSet();                                               // (false)
void CallClientAPI_SetErrorInfo(const std::string& message, const std::string& details, void* data);  // (nothing)
// A failing status of the export raises EOleError.
void CallClientAPI_SetSoftErrorInfo(const std::string& message);                   // (nothing)
void CallClientAPI_ClearErrorInfo();                                               // (nothing)
void CallClientAPI_HandleException(const std::string& text);                       // (nothing)
// The topic is emptied first.
bool CallClientAPI_GetHelpTopic(const std::string& alias, std::string& topic);     // (false, empty)
std::string CallClientAPI_GetServerName(const std::string& libraryName);           // (empty)
// No analytics monitor exists: always nil.
ComPtr<IInterface> GetAnalyticsMonitor();

// ---- VFS wrappers ---------------------------------------------------------------------------------

std::string CallVFSAPI_VFS_ExtractFileExt(const std::string& path);  // (empty; a 4096-byte buffer)
bool CallVFSAPI_VFS_FileExists(const std::string& path);             // (false)
int32_t CallVFSAPI_VFS_FindFirst(const std::string& path, int32_t attributeMask, TVFS_SearchRec& searchRec);  // (-1)
void CallVFSAPI_VFS_FindClose(TVFS_SearchRec& searchRec);            // (nothing)

// ---- Running commands through the client ---------------------------------------------------------

// Sends the command (a process string) with the parameter buffer through the client's command router;
// the server's answer is left in the buffer. Nothing without a client; a failing status raises
// EOleError with the failure's message.
void RunServerProcess(const std::string& processString, TTextBuffer& parameters, IServerDocumentView* context);
// RunServerProcess in the client's current view, with a private copy of the parameters whose
// capacity is their length and the terminator.
void RunProcess(const std::string& processString, const std::string& parameters);

// ---- Product information through the client ------------------------------------------------------
// Without a client or product information each answers its default; a failing status of the client
// or the product information raises EOleError.

// ProductInfoGetValue (empty by default).
std::string GetClientProductInfoValue(const std::string& section, const std::string& name);
// Whether the descriptor's "UI" section switches the feature on (the given default).
bool ClientProductSupportsUIFeature(const std::string& feature, bool defaultValue);
// SupportsOptionsPage with the flag as its default (true without product information).
bool ClientProductSupportsOptionsPage(const std::string& pageFormName, bool defaultValue);
// The product's custom splash screen (nil).
ComPtr<IInterface> GetClientCustomSplash();
// The application window, the owner of dialogs and message forms (0).
HWND GetClientOwnerWindow();

// ---- The product server ---------------------------------------------------------------------------
// No binding raises: a missing client, server, module or export leaves nil entries.

// While no library handle is stored: starts the server that implements the product (the client's
// product information names it), takes its module's library handle and resolves the seven exports.
// Tried again at every later need while no handle is stored.
void BindProductServerLibrary();
// Forgets the product server library (for tests, and before that library is unloaded).
void UnbindProductServerLibrary();
// The bound library's handle; 0 while none is bound.
HMODULE BoundProductServerLibrary();
// The product server's own product information: nil, and nothing started, while the library is not
// bound and the product server is not running; else through "GetProductInfo".
ComPtr<IProductInfo> GetProductServerProductInfo();
// Through "GetZebWorkspace" and "SceneManager"; both bind first (which starts the product server)
// and answer nil when the export is missing.
ComPtr<IZebWorkSpace> GetProductServerWorkspace();
ComPtr<IInterface> GetProductServerSceneManager();
// The four web-server entries the program exports under the same names: bind first, then call the
// product server library's entry with the argument; 0 when the library lacks it.
intptr_t ForwardEntryProc(intptr_t argument);
intptr_t ForwardGetExtensionVersion(intptr_t argument);
intptr_t ForwardHttpExtensionProc(intptr_t argument);
intptr_t ForwardTerminateExtension(intptr_t argument);
// Test hook: answers the product server's own product information from the given entry instead of
// the bound library (nil restores the library binding).
void BindProductServer_GetProductInfo(TProductServer_GetProductInfo entry);
