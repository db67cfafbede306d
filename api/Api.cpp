/*
 * Turns plain C calls into calls of the client_api functions. The table of operations is expanded
 * here into function definitions, with signatures from api/Api.h and bodies from the shape macros
 * below, and again into the list of export names. Operations that fit no shape are written out by
 * hand. Incoming C texts become std::string, and results go back in the form the signature asks
 * for, such as a return value, a caller's buffer or an interface reference. Compile-time checks
 * tie many of the signatures to the types the runtime binds them with.
 */
#include "api/Api.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "api/ClientAPIImpl.h"
#include "base/RT_Text.h"
#include "common/RT_ApiImports.h"

namespace {

// A std::string cannot be built from a null pointer, so null is turned into an empty text before a
// client_api function sees it.
std::string TextOf(const char* text) { return text ? std::string(text) : std::string(); }

// The text into the caller's buffer, cut at a character's start to fit the capacity.
void CopyToBuffer(const std::string& text, char* buffer, int32_t capacity) {
  // The clamp comes before the cast: a capacity of -1 cast straight to size_t would become the
  // largest possible size, and the copy would take the buffer for unlimited.
  CopyUtf8ToBuffer(text, buffer, capacity < 1 ? 0 : static_cast<size_t>(capacity));
}

template <class T>
void StoreInterface(const ComPtr<T>& object, T** out) {
  if (out) object.CopyTo(out);
}

}  // namespace

// The bodies use the parameter names text, path, buffer, capacity and value exactly as the
// ZEB_CAPI_SIG_ macros in api/Api.h spell them; renaming one there breaks the body of that shape
// here.
#define ZEB_CAPI_BODY_PathVoid(Impl) { Impl(TextOf(text)); }
#define ZEB_CAPI_BODY_PathText(Impl) { CopyToBuffer(Impl(TextOf(path)), buffer, capacity); }
#define ZEB_CAPI_BODY_PathBool(Impl) { return Impl(TextOf(path)); }
#define ZEB_CAPI_BODY_PathInt(Impl) { return Impl(TextOf(path)); }
#define ZEB_CAPI_BODY_Void(Impl) { Impl(); }
#define ZEB_CAPI_BODY_GetBool(Impl) { return Impl(); }
#define ZEB_CAPI_BODY_SetBool(Impl) { Impl(value); }
#define ZEB_CAPI_BODY_GetInt(Impl) { return Impl(); }
#define ZEB_CAPI_BODY_SetInt(Impl) { Impl(value); }
// The client_api function returns its text by value, so if it raises, the assignment does not
// happen and the caller's string keeps its former content.
#define ZEB_CAPI_BODY_Text(Impl) { text = Impl(); }
#define ZEB_CAPI_DEFINE_Custom(Name, Impl)
// Joins signature and body by pasting the shape's name onto both prefixes. EraseFile with shape
// PathVoid, for example, becomes void ClientAPI_EraseFile(const char* text) {
// client_api::EraseFile(TextOf(text)); }
#define ZEB_CAPI_DEFINE_SHAPE(Name, Shape, Impl) ZEB_CAPI_SIG_##Shape(Name) ZEB_CAPI_BODY_##Shape(Impl)
#define ZEB_CAPI_DEFINE_PathVoid(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, PathVoid, Impl)
#define ZEB_CAPI_DEFINE_PathText(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, PathText, Impl)
#define ZEB_CAPI_DEFINE_PathBool(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, PathBool, Impl)
#define ZEB_CAPI_DEFINE_PathInt(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, PathInt, Impl)
#define ZEB_CAPI_DEFINE_Void(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, Void, Impl)
#define ZEB_CAPI_DEFINE_GetBool(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, GetBool, Impl)
#define ZEB_CAPI_DEFINE_SetBool(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, SetBool, Impl)
#define ZEB_CAPI_DEFINE_GetInt(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, GetInt, Impl)
#define ZEB_CAPI_DEFINE_SetInt(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, SetInt, Impl)
#define ZEB_CAPI_DEFINE_Text(Name, Impl) ZEB_CAPI_DEFINE_SHAPE(Name, Text, Impl)
// The Flat column picks the implementation: 1 calls client_api::Name, 2 calls the function with
// Flat put before the name, and 0 and 3 define no function here. A row marked 3 still puts its
// name into kExportNames below, while one marked 0 does not.
#define ZEB_CAPI_DEFINE_F0(Name, Shape)
#define ZEB_CAPI_DEFINE_F1(Name, Shape) ZEB_CAPI_DEFINE_##Shape(Name, client_api::Name)
#define ZEB_CAPI_DEFINE_F2(Name, Shape) ZEB_CAPI_DEFINE_##Shape(Name, client_api::Flat##Name)
#define ZEB_CAPI_DEFINE_F3(Name, Shape)
#define ZEB_CAPI_DEFINE_ROW(Name, Slot, Flat, Shape, Params) ZEB_CAPI_DEFINE_F##Flat(Name, Shape)
#define ZEB_CAPI_DEFINE_EXPORT_ROW(Name, Shape) ZEB_CAPI_DEFINE_##Shape(Name, client_api::Name)

extern "C" {

// The expansion stands inside extern "C", so the names stay unmangled and can be looked up as
// "ClientAPI_" plus the row's name.
ZEB_CLIENT_API_TABLE(ZEB_CAPI_DEFINE_ROW)
ZEB_CLIENT_API_EXPORTS_ONLY(ZEB_CAPI_DEFINE_EXPORT_ROW)

// ---- Custom rows --------------------------------------------------------------------------------

bool ClientAPI_SameFileName(const char* name1, const char* name2, int32_t mode) {
  return client_api::SameFileName(TextOf(name1), TextOf(name2), mode);
}

void ClientAPI_ForceFileNameExtension(const char* fileName, const char* extension, char* buffer, int32_t capacity) {
  CopyToBuffer(client_api::ForceFileNameExtension(TextOf(fileName), TextOf(extension)), buffer, capacity);
}

// The buffer comes first here, unlike in the PathText shape. The last parameter has no name
// because it is ignored; it stays because the runtime's binding passes it.
void ClientAPI_GetPCharFromFile(char* buffer, int32_t capacity, const char* fileName, const char*) {
  CopyToBuffer(client_api::GetPCharFromFile(TextOf(fileName)), buffer, capacity);
}

void ClientAPI_SetFileFromPChar(const char* text, const char* fileName, const char*) {
  client_api::SetFileFromPChar(TextOf(text), TextOf(fileName));
}

void ClientAPI_GetPrefNoRestoreKind(int32_t index, char* buffer, int32_t capacity) {
  // No value means the index is past the last kind. The buffer is then left alone rather than set
  // to an empty text, so a caller can recognise the end of the list by what it put there
  // beforehand.
  if (const std::optional<std::string> kind = client_api::GetPrefNoRestoreKind(index))
    CopyToBuffer(*kind, buffer, capacity);
}

void ClientAPI_GetFavoritesThumbnailSize(TSize* size) {
  if (size) *size = client_api::GetFavoritesThumbnailSize();
}

void ClientAPI_SetFavoritesThumbnailSize(int32_t width, int32_t height) {
  client_api::SetFavoritesThumbnailSize(width, height);
}

void ClientAPI_Synchronize(IThreadSynchronize* item) { client_api::Synchronize(item); }
bool ClientAPI_CheckSynchronize() { return client_api::CheckSynchronize(); }
void ClientAPI_RemoveSynchronize(IThreadSynchronize* item) { client_api::RemoveSynchronize(item); }

void ClientAPI_GetCurrentOutputGenerator(IInterface** generator) {
  StoreInterface(client_api::GetCurrentOutputGenerator(), generator);
}

void ClientAPI_SetCurrentOutputGenerator(IInterface* generator) { client_api::SetCurrentOutputGenerator(generator); }

bool ClientAPI_GetHelpTopic(const std::string& alias, std::string& topic) {
  return client_api::GetHelpTopic(alias, topic);
}

bool ClientAPI_GetServerName(const std::string& libraryName, std::string& serverName) {
  return client_api::GetServerName(libraryName, serverName);
}

void ClientAPI_GetOptionsManager(IOptionsManager** manager) {
  StoreInterface(client_api::GetOptionsManager(), manager);
}

void ClientAPI_GetClientInterface(IClient** client) { StoreInterface(client_api::GetClientInterface(), client); }

void ClientAPI_GetRecentLayout(std::string& layout, int32_t index) {
  // Emptying first matters when GetRecentLayout raises: the assignment is then skipped, and the
  // caller would otherwise keep its old text.
  layout.clear();
  layout = client_api::GetRecentLayout(index);
}

}  // extern "C"

// ---- The runtime's view of the exports ----------------------------------------------------------
// The runtime (common/RT_ApiImports.h) calls these exports through its own declared signatures.

#define ZEB_CAPI_SAME_SIGNATURE(Name, Type) \
  static_assert(std::is_same_v<decltype(&ClientAPI_##Name), Type>, "ClientAPI_" #Name " differs from its binding")
// A function looked up by name comes back as a bare address without a type, so a changed parameter
// would go unnoticed until a call went wrong. These checks stop the build instead.
ZEB_CAPI_SAME_SIGNATURE(GetClientInterface, TClientAPI_GetClientInterface);
ZEB_CAPI_SAME_SIGNATURE(GetPrefUseLuna, TClientAPI_GetBoolean);
ZEB_CAPI_SAME_SIGNATURE(GetUseExternalWebBrowser, TClientAPI_GetBoolean);
ZEB_CAPI_SAME_SIGNATURE(GetUseSystemLocaleLanguage, TClientAPI_GetBoolean);
ZEB_CAPI_SAME_SIGNATURE(GetUseLocalizedDialogs, TClientAPI_GetBoolean);
ZEB_CAPI_SAME_SIGNATURE(AddStartupMessage, TClientAPI_AddMessage);
ZEB_CAPI_SAME_SIGNATURE(AddShutdownMessage, TClientAPI_AddMessage);
ZEB_CAPI_SAME_SIGNATURE(GetCurrentOutputGenerator, TClientAPI_GetCurrentOutputGenerator);
ZEB_CAPI_SAME_SIGNATURE(SetCurrentOutputGenerator, TClientAPI_SetCurrentOutputGenerator);
ZEB_CAPI_SAME_SIGNATURE(RemoveSynchronize, TClientAPI_RemoveSynchronize);
ZEB_CAPI_SAME_SIGNATURE(ExtractFileNameFromPath, TClientAPI_PathToBuffer);
ZEB_CAPI_SAME_SIGNATURE(ExtractWholeFileNameFromPath, TClientAPI_PathToBuffer);
ZEB_CAPI_SAME_SIGNATURE(FilePathInShort, TClientAPI_PathToBuffer);
ZEB_CAPI_SAME_SIGNATURE(GetPCharFromFile, TClientAPI_GetPCharFromFile);
ZEB_CAPI_SAME_SIGNATURE(SetFileFromPChar, TClientAPI_SetFileFromPChar);
ZEB_CAPI_SAME_SIGNATURE(GetOptionsManager, TClientAPI_GetOptionsManager);
ZEB_CAPI_SAME_SIGNATURE(IsErrorInfoSet, TClientAPI_IsErrorInfoSet);
ZEB_CAPI_SAME_SIGNATURE(GetLastErrorInfo, TClientAPI_GetLastErrorInfo);
ZEB_CAPI_SAME_SIGNATURE(SetErrorInfo, TClientAPI_SetErrorInfo);
ZEB_CAPI_SAME_SIGNATURE(SetSoftErrorInfo, TClientAPI_SetSoftErrorInfo);
ZEB_CAPI_SAME_SIGNATURE(ClearErrorInfo, TClientAPI_ClearErrorInfo);
ZEB_CAPI_SAME_SIGNATURE(SetDisableClearFlag, TClientAPI_SetDisableClearFlag);
ZEB_CAPI_SAME_SIGNATURE(HandleException, TClientAPI_HandleException);
ZEB_CAPI_SAME_SIGNATURE(GetHelpTopic, TClientAPI_GetHelpTopic);
ZEB_CAPI_SAME_SIGNATURE(GetServerName, TClientAPI_GetServerName);
#undef ZEB_CAPI_SAME_SIGNATURE

// ---- Names --------------------------------------------------------------------------------------

namespace {
#define ZEB_CAPI_NAME_ROW(Name, Slot, Flat, Shape, Params) ZEB_CAPI_NAME_F##Flat(Name)
#define ZEB_CAPI_NAME_F0(Name)
#define ZEB_CAPI_NAME_F1(Name) "ClientAPI_" #Name,
#define ZEB_CAPI_NAME_F2(Name) "ClientAPI_" #Name,
#define ZEB_CAPI_NAME_F3(Name) "ClientAPI_" #Name,
#define ZEB_CAPI_NAME_EXPORT_ROW(Name, Shape) "ClientAPI_" #Name,
// A row expands to a string literal with a trailing comma, or to nothing when Flat is 0, so the
// two macros join without a separator. The table's rows come before the export-only ones.
constexpr const char* kExportNames[] = {ZEB_CLIENT_API_TABLE(ZEB_CAPI_NAME_ROW)
                                            ZEB_CLIENT_API_EXPORTS_ONLY(ZEB_CAPI_NAME_EXPORT_ROW)};
static_assert(std::size(kExportNames) == kClientAPIExportCount, "the client API has 161 exports");
}  // namespace

int ClientAPIExportCount() { return static_cast<int>(std::size(kExportNames)); }

// An index outside the list gives null: with 161 names, 0 and 160 are the ends of the range, and
// -1 and 161 answer null.
const char* ClientAPIExportName(int index) {
  return index >= 0 && index < ClientAPIExportCount() ? kExportNames[index] : nullptr;
}
