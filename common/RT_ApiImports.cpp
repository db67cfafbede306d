/*
 * Lets the program call functions that are found by export name at run time: two tables of
 * entries, for the client API and the VFS, and a smaller set taken from the product server's
 * library. Binding fills the slots; a wrapper then reads its slot, converts strings and interface
 * pointers to what the entry takes, and gives a fixed answer or does nothing while the slot is
 * nil. Commands and product questions go to the client object from GetClient instead. That same
 * client starts the product server and supplies its module handle, which stays bound until it is
 * explicitly dropped.
 */
#include "common/RT_ApiImports.h"

#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#include "base/RT_Text.h"
#include "common/RT_ExceptionHooks.h"
#include "platform/ExportBinding.h"

namespace {

// A name's position here is its slot in TClientAPIBinding::Table and the index ClientAPIName
// takes. Adding a name means raising 157 both here and in that struct; Resolve accepts only a
// names array of the table's own size, so a mismatch does not compile.
constexpr std::array<std::string_view, 157> kClientAPINames = {
    "ClientAPI_GetClientInterface", "ClientAPI_GetPrefAnimatedPanels", "ClientAPI_GetPrefSaveToolsLayout",
    "ClientAPI_GetPrefAutoTransparency", "ClientAPI_GetPrefDynamicAutoTransparency",
    "ClientAPI_GetPrefSuppressStartupScreen", "ClientAPI_GetPrefTransparencyHighest",
    "ClientAPI_GetPrefTransparencyLowest", "ClientAPI_GetPrefTransparencyForce",
    "ClientAPI_GetPrefPathInTitleBar", "ClientAPI_GetPrefUseShadow", "ClientAPI_GetPrefUseLuna",
    "ClientAPI_GetPrefHideFloatingPanels", "ClientAPI_SetPrefAnimatedPanels",
    "ClientAPI_SetPrefSaveToolsLayout", "ClientAPI_SetPrefAutoTransparency",
    "ClientAPI_SetPrefDynamicAutoTransparency", "ClientAPI_SetPrefSuppressStartupScreen",
    "ClientAPI_SetPrefTransparencyHighest", "ClientAPI_SetPrefTransparencyLowest",
    "ClientAPI_SetPrefTransparencyForce", "ClientAPI_GetPrefPopupDelay", "ClientAPI_SetPrefPopupDelay",
    "ClientAPI_GetPrefHideDelay", "ClientAPI_SetPrefHideDelay", "ClientAPI_SetPrefPathInTitleBar",
    "ClientAPI_SetPrefUseShadow", "ClientAPI_SetPrefUseLuna", "ClientAPI_SetPrefHideFloatingPanels",
    "ClientAPI_GetPrefAnimationSpeed", "ClientAPI_SetPrefAnimationSpeed",
    "ClientAPI_GetPrefRestoreOpenDocuments", "ClientAPI_SetPrefRestoreOpenDocuments",
    "ClientAPI_GetPrefNoRestoreKindCount", "ClientAPI_GetPrefEnableDocumentInsight",
    "ClientAPI_GetPrefEnableProjectInsight", "ClientAPI_GetPrefEnableConnectivityInsight",
    "ClientAPI_GetPrefEnableSupplyChainInsight", "ClientAPI_GetPrefEnableHyperlinkInsight",
    "ClientAPI_GetPrefConnectivityInsightHoverDelay", "ClientAPI_GetPrefConnectivityInsightHoverTree",
    "ClientAPI_GetPrefConnectivityInsightHoverPreview", "ClientAPI_GetPrefConnectivityInsightHoverTextHint",
    "ClientAPI_GetPrefConnectivityInsightClickTree", "ClientAPI_GetPrefConnectivityInsightClickPreview",
    "ClientAPI_GetPrefConnectivityInsightClickTextHint", "ClientAPI_GetPrefHyperlinkInsightHoverEnabled",
    "ClientAPI_GetPrefHyperlinkInsightClickEnabled", "ClientAPI_GetPrefNoRestoreKind",
    "ClientAPI_SetPrefNoRestoreKindClear", "ClientAPI_SetPrefNoRestoreKindAdd",
    "ClientAPI_GetPrefOpenTasksIfNothingOpen", "ClientAPI_SetPrefOpenTasksIfNothingOpen",
    "ClientAPI_GetPrefHideBinderViewTabs", "ClientAPI_SetPrefHideBinderViewTabs",
    "ClientAPI_GetPrefRememberFormForDocKind", "ClientAPI_SetPrefRememberFormForDocKind",
    "ClientAPI_SetAutoShowComponentSymbols", "ClientAPI_GetAutoShowComponentSymbols",
    "ClientAPI_GetUseExternalWebBrowser", "ClientAPI_SetUseExternalWebBrowser",
    "ClientAPI_SetPrefEnableDocumentInsight", "ClientAPI_SetPrefEnableProjectInsight",
    "ClientAPI_SetPrefEnableConnectivityInsight", "ClientAPI_SetPrefEnableSupplyChainInsight",
    "ClientAPI_SetPrefEnableHyperlinkInsight", "ClientAPI_SetPrefConnectivityInsightHoverDelay",
    "ClientAPI_SetPrefConnectivityInsightHoverTree", "ClientAPI_SetPrefConnectivityInsightHoverPreview",
    "ClientAPI_SetPrefConnectivityInsightHoverTextHint", "ClientAPI_SetPrefConnectivityInsightClickTree",
    "ClientAPI_SetPrefConnectivityInsightClickPreview", "ClientAPI_SetPrefConnectivityInsightClickTextHint",
    "ClientAPI_SetPrefHyperlinkInsightHoverEnabled", "ClientAPI_SetPrefHyperlinkInsightClickEnabled",
    "ClientAPI_GetBuiltInNavigationBar", "ClientAPI_SetBuiltInNavigationBar",
    "ClientAPI_GetAlwaysShowNavBarInTasks", "ClientAPI_SetAlwaysShowNavBarInTasks",
    "ClientAPI_GetFavoritesThumbnailSize", "ClientAPI_SetFavoritesThumbnailSize",
    "ClientAPI_ShowProductStartup", "ClientAPI_HideProductStartup", "ClientAPI_AddStartupMessage",
    "ClientAPI_AddShutdownMessage", "ClientAPI_Synchronize", "ClientAPI_CheckSynchronize",
    "ClientAPI_RemoveSynchronize", "ClientAPI_DisableMainThreadWakeup", "ClientAPI_EnableMainThreadWakeup",
    "ClientAPI_GetGroupingInDocumentsBar", "ClientAPI_SetGroupingInDocumentsBar",
    "ClientAPI_GetEqualButtonsInDocumentsBar", "ClientAPI_SetEqualButtonsInDocumentsBar",
    "ClientAPI_GetAutoHideDocumentsBar", "ClientAPI_SetAutoHideDocumentsBar",
    "ClientAPI_GetMultilineDocumentsBar", "ClientAPI_SetMultilineDocumentsBar",
    "ClientAPI_GetMiddleClickClosesDocumentTab", "ClientAPI_SetMiddleClickClosesDocumentTab",
    "ClientAPI_GetIntegratedHelpSystem", "ClientAPI_SetIntegratedHelpSystem",
    "ClientAPI_GetUseSystemLocaleLanguage", "ClientAPI_SetUseSystemLocaleLanguage",
    "ClientAPI_GetUseLocalizedDialogs", "ClientAPI_SetUseLocalizedDialogs",
    "ClientAPI_GetUseLocalizedResources", "ClientAPI_SetUseLocalizedResources", "ClientAPI_GetVSStyleCtrlTab",
    "ClientAPI_SetVSStyleCtrlTab", "ClientAPI_GetActivateLastActiveOnClose",
    "ClientAPI_SetActivateLastActiveOnClose", "ClientAPI_GetReloadDocumentsModifiedOutside",
    "ClientAPI_SetReloadDocumentsModifiedOutside", "ClientAPI_GetWin7TaskbarProgress",
    "ClientAPI_SetWin7TaskbarProgress", "ClientAPI_GetWin7TaskbarJumpLists",
    "ClientAPI_SetWin7TaskbarJumpLists", "ClientAPI_GetWin7TaskbarThumbnails",
    "ClientAPI_SetWin7TaskbarThumbnails", "ClientAPI_GetCurrentOutputGenerator",
    "ClientAPI_SetCurrentOutputGenerator", "ClientAPI_ConvertFileNameToWildCard", "ClientAPI_EraseFile",
    "ClientAPI_ExistSpecific", "ClientAPI_ExtractFileDirFromPath", "ClientAPI_ExtractFileExtFromPath",
    "ClientAPI_ExtractFileNameFromPath", "ClientAPI_ExtractWholeFileNameFromPath", "ClientAPI_FilePathInShort",
    "ClientAPI_GetPCharFromFile", "ClientAPI_ForceFileNameExtension", "ClientAPI_GetFileSize",
    "ClientAPI_IsFileReadOnly", "ClientAPI_MakeNewBackUp", "ClientAPI_RemoveModuleFromMemory",
    "ClientAPI_SameFileName", "ClientAPI_SetFileFromPChar", "ClientAPI_ConvertFileNameToExeFileName",
    "ClientAPI_SpecialFolder_KorvanLocalApplicationData",
    "ClientAPI_SpecialFolder_KorvanAllUserApplicationData", "ClientAPI_SpecialFolder_KorvanApplicationData",
    "ClientAPI_GetHelpTopic", "ClientAPI_GetServerName", "ClientAPI_GetTranslationManager",
    "ClientAPI_GetOptionsManager", "ClientAPI_UpdateFont", "ClientAPI_IsErrorInfoSet",
    "ClientAPI_GetLastErrorInfo", "ClientAPI_SetErrorInfo", "ClientAPI_SetSoftErrorInfo",
    "ClientAPI_ClearErrorInfo", "ClientAPI_HandleException", "ClientAPI_SetDisableClearFlag",
    "ClientAPI_GetRecentLayoutCount", "ClientAPI_GetRecentLayout", "ClientAPI_IsKorvanViewer",
};

// The same arrangement for the VFS: the position is the slot in the table of VFSBinding, and the
// size 79 has to agree with the one given there.
constexpr std::array<std::string_view, 79> kVFSAPINames = {
    "VFSAPI_VFS_MapVirtualDrive", "VFSAPI_VFS_UnMapVirtualDrive", "VFSAPI_VFS_RenameVirtualDrive",
    "VFSAPI_VFS_GetMappedDriveCount", "VFSAPI_VFS_GetMappedDriveName", "VFSAPI_VFSAssign",
    "VFSAPI_VFSAssignFile", "VFSAPI_VFSCloseFile", "VFSAPI_VFS_Reset", "VFSAPI_VFS_Rewrite",
    "VFSAPI_VFS_Truncate", "VFSAPI_VFS_Seek", "VFSAPI_VFSBlockRead", "VFSAPI_VFSBlockWrite", "VFSAPI_VFS_EOF",
    "VFSAPI_VFS_FilePos", "VFSAPI_VFS_FileSize", "VFSAPI_VFS_IOResult", "VFSAPI_VFS_CreateDir",
    "VFSAPI_VFSCreateFile", "VFSAPI_VFS_DeleteDir", "VFSAPI_VFS_DeleteFile", "VFSAPI_VFS_RenameFile",
    "VFSAPI_CopyFileToVFSFile", "VFSAPI_CopyVFSFileToFile", "VFSAPI_VFS_ExportToFile", "VFSAPI_VFS_ImportFile",
    "VFSAPI_VFS_ChangeFileName", "VFSAPI_VFS_MakeShortCut", "VFSAPI_VFS_CopyFile", "VFSAPI_VFS_CopyLink",
    "VFSAPI_VFS_MoveFile", "VFSAPI_VFS_MakePath", "VFSAPI_VFS_DirectoryExists", "VFSAPI_VFS_IsValidPath",
    "VFSAPI_VFS_FileExists", "VFSAPI_VFS_IsVFSFileName", "VFSAPI_VFS_IsNullAddress",
    "VFSAPI_VFS_FileSizeByName", "VFSAPI_VFS_GetExternalPathForDrive", "VFSAPI_VFS_GetExternalPathForFile",
    "VFSAPI_VFS_GetFullPathForFile", "VFSAPI_VFS_GetFullPathDisplay", "VFSAPI_VFS_ExpandRelativePath",
    "VFSAPI_VFS_ExtractFileDir", "VFSAPI_VFS_ExtractFilePath", "VFSAPI_VFS_ExtractFileDrive",
    "VFSAPI_VFS_ExtractFileOffset", "VFSAPI_VFS_ExtractFileExt", "VFSAPI_VFS_ExtractFileName",
    "VFSAPI_VFS_ExtractRelativePath", "VFSAPI_VFS_PreviousFolder", "VFSAPI_VFS_ProcessPath",
    "VFSAPI_VFS_ResolveShortCut", "VFSAPI_VFS_FindClose", "VFSAPI_VFS_FindNext", "VFSAPI_VFS_FindFirst",
    "VFSAPI_VFS_StreamCreate", "VFSAPI_VFS_StreamDestroy", "VFSAPI_VFS_StreamLoadFromFile",
    "VFSAPI_VFS_StreamRead", "VFSAPI_VFS_StreamSaveToFile", "VFSAPI_VFS_StreamSeek",
    "VFSAPI_VFS_StreamSetSize", "VFSAPI_VFS_StreamWrite", "VFSAPI_VFS_GetFileAttributesByName",
    "VFSAPI_VFS_GetFileAttributesByNameNew", "VFSAPI_VFS_GetFileEditorName",
    "VFSAPI_VFS_RestoreFromRecycleBin", "VFSAPI_VFS_SetFileAttributesByName", "VFSAPI_VFS_SetFileEditorName",
    "VFSAPI_VFS_ExportToFileEx", "VFSAPI_VFS_ImportFileEx", "VFSAPI_VFS_CopyFileEx", "VFSAPI_VFS_CopyLinkEx",
    "VFSAPI_VFS_MoveFileEx", "VFSAPI_VFS_GetShortcutInfo", "VFSAPI_VFS_UpdateShortCut",
    "VFSAPI_VFS_CreateStorageDevice",
};

// Exact, case-sensitive search from the front, answering -1 for an unknown name. Being constexpr,
// it lets the entry macros settle their slot during compilation, while the lookups by a name given
// at run time walk the array on each call.
template <size_t N>
constexpr int IndexIn(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// A table of entries, one per name, all nil until bound.
template <size_t N>
struct TEntryTable {
  // Each slot is atomic by itself, but the table as a whole is not: a thread that calls a wrapper
  // while Resolve runs may find one entry bound and the next still nil.
  std::array<std::atomic<void*>, N> Entries{};

  void Resolve(const std::array<std::string_view, N>& names) {
    // Every slot is overwritten with what the lookup answers, so an entry that was set by hand
    // before does not survive a Resolve.
    for (size_t i = 0; i < N; ++i)
      Entries[i].store(FindProgramExport(std::string(names[i])), std::memory_order_release);
  }
  void Clear() {
    for (auto& e : Entries) e.store(nullptr, std::memory_order_release);
  }
};

// Bound records that binding has taken place, not that each slot is filled. The wrappers do not
// look at it; they test their own entry.
struct TClientAPIBinding {
  TEntryTable<157> Table;
  std::atomic<bool> Bound{false};
};

TClientAPIBinding& ClientBinding() {
  // A local static is built on first use, and C++ makes that safe between threads, so binding also
  // works from the initialisation of globals in other source files.
  static TClientAPIBinding binding;
  return binding;
}

TEntryTable<79>& VFSBinding() {
  static TEntryTable<79> table;
  return table;
}

// The bound entry of a name known at compile time, as its function type.
template <class Fn, size_t N>
Fn EntryOf(const TEntryTable<N>& table, int index) {
  // The cast checks nothing: Fn must have exactly the signature and calling convention of the
  // exported function. The acquire load pairs with the release store that filled the slot.
  return reinterpret_cast<Fn>(table.Entries[static_cast<size_t>(index)].load(std::memory_order_acquire));
}

// A macro and not a function, because a function parameter could not be used in a constant
// expression. The slot is computed at compile time and a misspelt name stops the build, so at run
// time a wrapper pays for just one atomic load.
#define ZEB_CLIENT_ENTRY(Fn, Name)                                                  \
  ([] {                                                                             \
    constexpr int index = IndexIn(kClientAPINames, Name);                           \
    static_assert(index >= 0, "not a client-API name");                             \
    return EntryOf<Fn>(ClientBinding().Table, index);                               \
  }())

// The VFS counterpart, which searches the other name array and reads the other table; a client-API
// name used here fails the static_assert.
#define ZEB_VFS_ENTRY(Fn, Name)                                                     \
  ([] {                                                                             \
    constexpr int index = IndexIn(kVFSAPINames, Name);                              \
    static_assert(index >= 0, "not a VFS name");                                    \
    return EntryOf<Fn>(VFSBinding(), index);                                        \
  }())

constexpr int32_t kResultBufferSize = 4096;
// 64000 characters of up to four bytes each, and the terminator.
constexpr int32_t kFileTextBufferSize = 64000 * 4 + 1;

// The zero-terminated text in a buffer of `size` bytes (cut at its end should the terminator miss).
std::string BufferText(const std::vector<char>& buffer) {
  // The length is bounded by the buffer: a zero at position 5 gives 5 bytes, and a 4096-byte
  // buffer without any zero gives 4096 instead of reading on.
  return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

std::string PathResult(TClientAPI_PathToBuffer entry, const std::string& path) {
  if (!entry) return {};
  // Filled with zeros so that an entry which writes nothing yields an empty string. An empty
  // result can therefore mean an unbound entry as well as a path with nothing to extract.
  std::vector<char> buffer(kResultBufferSize, '\0');
  entry(path.c_str(), buffer.data(), kResultBufferSize);
  return BufferText(buffer);
}

// For entries that deliver an interface through an out pointer. Entry is deduced from the
// argument, so the compiler checks that the entry accepts a T** even though its slot was untyped.
template <class T, class Entry>
ComPtr<T> InterfaceResult(Entry entry) {
  if (!entry) return nullptr;
  // Starts as null so that an entry which leaves it untouched does not hand an indeterminate
  // pointer to Adopt.
  T* out = nullptr;
  entry(&out);
  return ComPtr<T>::Adopt(out);
}

}  // namespace

// ---- The client-API binding -----------------------------------------------------------------------

namespace {

// The protected-block hooks reach the error slot through the client-API exports: once those are
// bound, the interface frame (platform/SafeCall.h) calls the hooks too.
void MarkClientAPIBound(TClientAPIBinding& binding) {
  // The hooks go in before Bound is published, so a thread that reads Bound as true can count on
  // them being installed. SetClientAPIEntry comes through here on each successful call and
  // installs the same pair again.
  SetSafeCallHooks({[]() noexcept { NotifyExceptionCaught(); }, &NotifyExceptionFinished});
  binding.Bound.store(true, std::memory_order_release);
}

}  // namespace

void BindClientAPI() {
  TClientAPIBinding& binding = ClientBinding();
  // Setting a single entry through SetClientAPIEntry already counts as bound. After one such call
  // this returns at once and the other 156 slots keep what they had, so to combine both, bind
  // first and replace single entries afterwards.
  if (binding.Bound.load(std::memory_order_acquire)) return;
  binding.Table.Resolve(kClientAPINames);
  MarkClientAPIBound(binding);
}

void UnbindClientAPI() {
  TClientAPIBinding& binding = ClientBinding();
  // The slots are cleared before the flag drops. In the opposite order another thread could see
  // the flag down, bind the table anew and then lose its fresh entries to this Clear.
  binding.Table.Clear();
  binding.Bound.store(false, std::memory_order_release);
}

bool IsClientAPIBound() { return ClientBinding().Bound.load(std::memory_order_acquire); }

// Replaces one slot by name, overwriting whatever was there. An unknown name changes nothing and
// answers false; a nil entry is accepted, empties the slot and still marks the binding as bound.
bool SetClientAPIEntry(std::string_view name, void* entry) {
  const int index = IndexIn(kClientAPINames, name);
  if (index < 0) return false;
  TClientAPIBinding& binding = ClientBinding();
  binding.Table.Entries[static_cast<size_t>(index)].store(entry, std::memory_order_release);
  MarkClientAPIBound(binding);
  return true;
}

void BindClientAPI_GetOptionsManager(TClientAPI_GetOptionsManager entry) {
  // The result can be ignored because the name is one of kClientAPINames. The cast drops the
  // function type, which the parameter has enforced up to this point.
  SetClientAPIEntry("ClientAPI_GetOptionsManager", reinterpret_cast<void*>(entry));
}

void* ClientAPIEntry(std::string_view name) {
  const int index = IndexIn(kClientAPINames, name);
  // Nil means either an unknown name or a known one that is not bound; the two cannot be told
  // apart from the answer.
  if (index < 0) return nullptr;
  return ClientBinding().Table.Entries[static_cast<size_t>(index)].load(std::memory_order_acquire);
}

int ClientAPINameCount() { return static_cast<int>(kClientAPINames.size()); }

std::string_view ClientAPIName(int index) {
  // Any index outside the array gives an empty view, so a caller may probe without checking first.
  // The views refer to string literals and stay valid for the whole run.
  if (index < 0 || index >= ClientAPINameCount()) return {};
  return kClientAPINames[static_cast<size_t>(index)];
}

// ---- The VFS binding ------------------------------------------------------------------------------

void BindVFSAPI() { VFSBinding().Resolve(kVFSAPINames); }

// The VFS table has no bound flag: BindVFSAPI resolves all its names again on every call, and
// after this Clear the wrappers fall back because their slots are nil.
void UnbindVFSAPI() { VFSBinding().Clear(); }

void* VFSAPIEntry(std::string_view name) {
  const int index = IndexIn(kVFSAPINames, name);
  // IndexIn's -1 has to be caught before the cast to size_t, which would turn it into a huge
  // index.
  if (index < 0) return nullptr;
  return VFSBinding().Entries[static_cast<size_t>(index)].load(std::memory_order_acquire);
}

int VFSAPINameCount() { return static_cast<int>(kVFSAPINames.size()); }

std::string_view VFSAPIName(int index) {
  if (index < 0 || index >= VFSAPINameCount()) return {};
  return kVFSAPINames[static_cast<size_t>(index)];
}

// ---- Client-API wrappers --------------------------------------------------------------------------

ComPtr<IClient> CallClientAPI_GetClientInterface() {
  return InterfaceResult<IClient>(ZEB_CLIENT_ENTRY(TClientAPI_GetClientInterface, "ClientAPI_GetClientInterface"));
}

bool CallClientAPI_GetPrefUseLuna() {
  // The entry is read once into a local, so the test and the call use the same pointer even if
  // UnbindClientAPI clears the slot in between. The other wrappers follow the same pattern.
  auto entry = ZEB_CLIENT_ENTRY(TClientAPI_GetBoolean, "ClientAPI_GetPrefUseLuna");
  return entry ? entry() : false;
}

void CallClientAPI_AddStartupMessage(const std::string& text) {
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_AddMessage, "ClientAPI_AddStartupMessage")) entry(text.c_str());
}

void CallClientAPI_AddShutdownMessage(const std::string& text) {
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_AddMessage, "ClientAPI_AddShutdownMessage")) entry(text.c_str());
}

ComPtr<IInterface> CallClientAPI_GetCurrentOutputGenerator() {
  return InterfaceResult<IInterface>(
      ZEB_CLIENT_ENTRY(TClientAPI_GetCurrentOutputGenerator, "ClientAPI_GetCurrentOutputGenerator"));
}

void CallClientAPI_SetCurrentOutputGenerator(IInterface* generator) {
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_SetCurrentOutputGenerator, "ClientAPI_SetCurrentOutputGenerator"))
    entry(generator);
}

bool CallClientAPI_GetUseExternalWebBrowser() {
  auto entry = ZEB_CLIENT_ENTRY(TClientAPI_GetBoolean, "ClientAPI_GetUseExternalWebBrowser");
  // The fallback is true here, while the other boolean wrappers answer false: without a bound
  // client API the external browser is the choice.
  return entry ? entry() : true;
}

void CallClientAPI_RemoveSynchronize(IThreadSynchronize* item) {
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_RemoveSynchronize, "ClientAPI_RemoveSynchronize")) entry(item);
}

bool CallClientAPI_GetUseSystemLocaleLanguage() {
  auto entry = ZEB_CLIENT_ENTRY(TClientAPI_GetBoolean, "ClientAPI_GetUseSystemLocaleLanguage");
  return entry ? entry() : false;
}

bool CallClientAPI_GetUseLocalizedDialogs() {
  auto entry = ZEB_CLIENT_ENTRY(TClientAPI_GetBoolean, "ClientAPI_GetUseLocalizedDialogs");
  return entry ? entry() : false;
}

std::string CallClientAPI_ExtractFileNameFromPath(const std::string& path) {
  return PathResult(ZEB_CLIENT_ENTRY(TClientAPI_PathToBuffer, "ClientAPI_ExtractFileNameFromPath"), path);
}

std::string CallClientAPI_ExtractWholeFileNameFromPath(const std::string& path) {
  return PathResult(ZEB_CLIENT_ENTRY(TClientAPI_PathToBuffer, "ClientAPI_ExtractWholeFileNameFromPath"), path);
}

std::string CallClientAPI_FilePathInShort(const std::string& path) {
  return PathResult(ZEB_CLIENT_ENTRY(TClientAPI_PathToBuffer, "ClientAPI_FilePathInShort"), path);
}

std::string CallClientAPI_GetPCharFromFile(const std::string& fileName, const std::string& unused) {
  // Despite its name, the last parameter is not dropped but passed on to the entry. Note the order
  // too: buffer and size come first here, whereas the path entries take the path first.
  auto entry = ZEB_CLIENT_ENTRY(TClientAPI_GetPCharFromFile, "ClientAPI_GetPCharFromFile");
  if (!entry) return {};
  // The buffer holds 64000 * 4 + 1 = 256001 bytes, too much to place on the stack lightly, and is
  // allocated for each call.
  std::vector<char> buffer(kFileTextBufferSize, '\0');
  entry(buffer.data(), kFileTextBufferSize, fileName.c_str(), unused.c_str());
  return BufferText(buffer);
}

void CallClientAPI_SetFileFromPChar(const std::string& text, const std::string& fileName, const std::string& unused) {
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_SetFileFromPChar, "ClientAPI_SetFileFromPChar"))
    entry(text.c_str(), fileName.c_str(), unused.c_str());
}

ComPtr<ITranslationManager> CallClientAPI_GetTranslationManager() {
  return InterfaceResult<ITranslationManager>(
      ZEB_CLIENT_ENTRY(TClientAPI_GetTranslationManager, "ClientAPI_GetTranslationManager"));
}

ComPtr<IOptionsManager> CallClientAPI_GetOptionsManager() {
  return InterfaceResult<IOptionsManager>(
      ZEB_CLIENT_ENTRY(TClientAPI_GetOptionsManager, "ClientAPI_GetOptionsManager"));
}

bool CallClientAPI_UpdateFont(void* logFont) {
  auto entry = ZEB_CLIENT_ENTRY(TClientAPI_UpdateFont, "ClientAPI_UpdateFont");
  // Any value other than zero counts as success, so the entry need not answer exactly 1.
  return entry ? entry(logFont) != 0 : false;
}

bool CallClientAPI_IsErrorInfoSet() {
  auto entry = ZEB_CLIENT_ENTRY(TClientAPI_IsErrorInfoSet, "ClientAPI_IsErrorInfoSet");
  if (!entry) return false;
  int16_t set = 0;
  // Both parts are needed: a failed call counts as no error set, whatever it may have left in the
  // variable.
  return Succeeded(entry(set)) && set != 0;
}

void CallClientAPI_SetErrorInfo(const std::string& message, const std::string& details, void* data) {
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_SetErrorInfo, "ClientAPI_SetErrorInfo")) entry(message, details, data);
}

void CallClientAPI_SetSoftErrorInfo(const std::string& message) {
  // The entry's result goes to OleCheck, so a failure to record the error is reported to the
  // caller, while an unbound entry is passed over in silence.
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_SetSoftErrorInfo, "ClientAPI_SetSoftErrorInfo")) OleCheck(entry(message));
}

void CallClientAPI_ClearErrorInfo() {
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_ClearErrorInfo, "ClientAPI_ClearErrorInfo")) entry();
}

void CallClientAPI_HandleException(const std::string& text) {
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_HandleException, "ClientAPI_HandleException")) entry(text);
}

bool CallClientAPI_GetHelpTopic(const std::string& alias, std::string& topic) {
  // Cleared first so that the caller's previous text cannot be taken for the answer when the entry
  // is unbound.
  topic.clear();
  auto entry = ZEB_CLIENT_ENTRY(TClientAPI_GetHelpTopic, "ClientAPI_GetHelpTopic");
  return entry ? entry(alias, topic) : false;
}

std::string CallClientAPI_GetServerName(const std::string& libraryName) {
  // Remains empty when the entry is unbound or writes nothing, so callers should treat an empty
  // name as no answer.
  std::string name;
  if (auto entry = ZEB_CLIENT_ENTRY(TClientAPI_GetServerName, "ClientAPI_GetServerName")) entry(libraryName, name);
  return name;
}

ComPtr<IInterface> GetAnalyticsMonitor() { return nullptr; }

// ---- VFS wrappers ---------------------------------------------------------------------------------

std::string CallVFSAPI_VFS_ExtractFileExt(const std::string& path) {
  auto entry = ZEB_VFS_ENTRY(TVFSAPI_VFS_ExtractFileExt, "VFSAPI_VFS_ExtractFileExt");
  if (!entry) return {};
  std::vector<char> buffer(kResultBufferSize, '\0');
  entry(path.c_str(), buffer.data());
  return BufferText(buffer);
}

bool CallVFSAPI_VFS_FileExists(const std::string& path) {
  auto entry = ZEB_VFS_ENTRY(TVFSAPI_VFS_FileExists, "VFSAPI_VFS_FileExists");
  return entry ? entry(path.c_str()) : false;
}

int32_t CallVFSAPI_VFS_FindFirst(const std::string& path, int32_t attributeMask, TVFS_SearchRec& searchRec) {
  auto entry = ZEB_VFS_ENTRY(TVFSAPI_VFS_FindFirst, "VFSAPI_VFS_FindFirst");
  // With the entry unbound the answer is -1 and searchRec is left as the caller passed it.
  return entry ? entry(path.c_str(), attributeMask, searchRec) : -1;
}

void CallVFSAPI_VFS_FindClose(TVFS_SearchRec& searchRec) {
  if (auto entry = ZEB_VFS_ENTRY(TVFSAPI_VFS_FindClose, "VFSAPI_VFS_FindClose")) entry(searchRec);
}

// ---- Running commands through the client ---------------------------------------------------------

void RunServerProcess(const std::string& processString, TTextBuffer& parameters, IServerDocumentView* context) {
  ComPtr<IClient> client = GetClient();
  // Having no client at all is tolerated and the command is dropped, whereas a client that does
  // not offer IProcessLauncher is treated as an error and throws. A caller that must know whether
  // the command ran has to check for a client itself.
  if (!client) return;
  ComPtr<IProcessLauncher> launcher = client.As<IProcessLauncher>();
  if (!launcher) throw Exception("The application object has no command router");
  OleCheck(launcher->SendCommand(processString, parameters, context));
}

void RunProcess(const std::string& processString, const std::string& parameters) {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<IServerDocumentView> view;
  // The command runs in the context of the view that is current now. If the client leaves the view
  // empty, a nil context is passed on.
  OleCheck(client->GetCurrentView(view.Put()));
  const size_t length = Utf8Length(parameters);
  // The capacity below is length + 1 in an int32_t, whose maximum is 2147483647. A length of
  // 2147483646 still fits, while 2147483647 would overflow in the addition, hence the
  // greater-or-equal test before the cast.
  if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw Exception("The parameters of " + processString + " are too long to be sent");
  // The parameters are copied into a buffer of their own because SendCommand takes a modifiable
  // TTextBuffer; whatever it writes there is discarded when this function returns.
  TTextBuffer buffer(static_cast<int32_t>(length) + 1, parameters);
  RunServerProcess(processString, buffer, view.Get());
}

// ---- Product information through the client ------------------------------------------------------

namespace {

// The client's product information; nil without a client or without product information.
ComPtr<IProductInfo> ClientProductInfo() {
  ComPtr<IClient> client = GetClient();
  if (!client) return nullptr;
  ComPtr<IProductInfo> info;
  // A failed call is handed to OleCheck and not treated as missing information. ProductServerName
  // asks the same question but turns a failure into an empty name.
  OleCheck(client->GetProductInfo(info.Put()));
  return info;
}

}  // namespace

std::string GetClientProductInfoValue(const std::string& section, const std::string& name) {
  ComPtr<IProductInfo> info = ClientProductInfo();
  if (!info) return {};
  std::string value;
  // An empty result thus comes from missing product information or from a value that is itself
  // empty; a failing query goes to OleCheck.
  OleCheck(info->ProductInfoGetValue(section, name, value));
  return value;
}

bool ClientProductSupportsUIFeature(const std::string& feature, bool defaultValue) {
  ComPtr<IProductInfo> info = ClientProductInfo();
  if (!info) return defaultValue;
  // The variable serves as both the default passed in and the place for the answer, so it still
  // holds the default if the call writes nothing.
  int32_t on = Bool32(defaultValue);
  OleCheck(info->SupportsUIFeature(feature, on, on));
  return on != 0;
}

bool ClientProductSupportsOptionsPage(const std::string& pageFormName, bool defaultValue) {
  ComPtr<IProductInfo> info = ClientProductInfo();
  // Without product information the page counts as supported whatever defaultValue says. The
  // default matters only once there is a product to ask, unlike in ClientProductSupportsUIFeature.
  if (!info) return true;
  int32_t on = Bool32(defaultValue);
  OleCheck(info->SupportsOptionsPage(pageFormName, on, on));
  return on != 0;
}

ComPtr<IInterface> GetClientCustomSplash() {
  ComPtr<IProductInfo> info = ClientProductInfo();
  if (!info) return nullptr;
  ComPtr<IInterface> splash;
  OleCheck(info->CustomSplash(splash.Put()));
  return splash;
}

HWND GetClientOwnerWindow() {
  ComPtr<IClient> client = GetClient();
  if (!client) return 0;
  // Stays 0 if the client supplies no window, the same answer as without a client.
  HWND window = 0;
  OleCheck(client->GetApplicationWindow(window));
  return window;
}

// ---- The product server ---------------------------------------------------------------------------

namespace {

// The values index both kProductExports and TProductServerBinding::Entries, so a new export needs
// its value and its name at the same position. peCount must stay last, since it gives both arrays
// their size.
enum TProductExport { peGetProductInfo, peGetZebWorkspace, peSceneManager, peEntryProc, peGetExtensionVersion,
                      peHttpExtensionProc, peTerminateExtension, peCount };

// Same order as TProductExport. A name left out would compile and leave a null pointer at the end,
// which BindProductServerLibrary would then look up.
constexpr std::array<const char*, peCount> kProductExports = {
    "GetProductInfo", "GetZebWorkspace", "SceneManager", "EntryProc", "GetExtensionVersion",
    "HttpExtensionProc", "TerminateExtension"};

// A nonzero Handle marks the library as bound. These are plain fields, not atomics as in the
// client table, so binding, unbinding and use from several threads need ordering by the callers.
struct TProductServerBinding {
  HMODULE Handle = 0;
  std::array<void*, peCount> Entries{};
};

TProductServerBinding& ProductBinding() {
  static TProductServerBinding binding;
  return binding;
}

// The name of the server that implements the product; empty when the client cannot tell.
std::string ProductServerName(IClient* client) {
  ComPtr<IProductInfo> info;
  // A call that succeeds but yields no object is treated like a failed one, so info can be used
  // below without another test.
  if (Failed(client->GetProductInfo(info.Put())) || !info) return {};
  std::string name;
  if (Failed(info->ImplementingServerName(name))) return {};
  return name;
}

ComPtr<IServerModule> RunningModule(IClient* client, const std::string& name) {
  ComPtr<IServerModule> module;
  // An empty name, which is how ProductServerName reports that it has no answer, is refused before
  // the client is asked.
  if (name.empty() || Failed(client->GetServerModuleByName(name, module.Put()))) return nullptr;
  return module;
}

bool ProductServerRunning() {
  ComPtr<IClient> client = GetClient();
  // This merely looks the module up and does not start it, which is why
  // GetProductServerProductInfo can use it as its test before binding.
  return client && RunningModule(client.Get(), ProductServerName(client.Get()));
}

template <class Fn>
Fn ProductEntry(TProductExport which, bool bindFirst) {
  // With bindFirst the call may start the server. Without it the slot is read as it stands, and
  // the result is nil if nothing is bound or the library lacks the export.
  if (bindFirst) BindProductServerLibrary();
  return reinterpret_cast<Fn>(ProductBinding().Entries[which]);
}

intptr_t Forward(TProductExport which, intptr_t argument) {
  auto entry = ProductEntry<TProductServer_Entry>(which, true);
  // A result of 0 may come from the entry itself or mean that there was no entry to call.
  return entry ? entry(argument) : 0;
}

}  // namespace

void BindProductServerLibrary() {
  TProductServerBinding& binding = ProductBinding();
  // Once bound, later calls cost only this test. Every early return below leaves Handle at 0, so a
  // failed attempt is not remembered and the next call tries again from the start.
  if (binding.Handle) return;
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  const std::string name = ProductServerName(client.Get());
  if (name.empty()) return;
  bool running = false;
  // Success of the call is not enough; the running flag must be set as well. The start has to
  // precede the module lookup, because the handle is taken from the running module.
  if (Failed(client->StartServer(name, running)) || !running) return;
  ComPtr<IServerModule> module = RunningModule(client.Get(), name);
  HMODULE handle = 0;
  if (!module || Failed(module->GetHandle(handle)) || !handle) return;
  // Stored only after every check has passed. From here on the exports are looked up once, and one
  // that is missing is not searched for again until the library is unbound.
  binding.Handle = handle;
  for (size_t i = 0; i < peCount; ++i) binding.Entries[i] = FindModuleExport(handle, kProductExports[i]);
}

// Forgets the handle and the entries but does not unload anything. Call it before the library goes
// away, because the stored entries are bare addresses that would otherwise point into unloaded
// code.
void UnbindProductServerLibrary() { ProductBinding() = TProductServerBinding{}; }

HMODULE BoundProductServerLibrary() { return ProductBinding().Handle; }

namespace {
// Kept apart from TProductServerBinding, so it outlasts UnbindProductServerLibrary; storing nil
// through BindProductServer_GetProductInfo lifts it.
std::atomic<TProductServer_GetProductInfo> gProductInfoOverride{nullptr};
}  // namespace

void BindProductServer_GetProductInfo(TProductServer_GetProductInfo entry) {
  gProductInfoOverride.store(entry, std::memory_order_release);
}

ComPtr<IProductInfo> GetProductServerProductInfo() {
  // An override wins over a bound library, and with one in place neither the client nor the server
  // is consulted.
  if (auto overridden = gProductInfoOverride.load(std::memory_order_acquire))
    return ComPtr<IProductInfo>::Adopt(overridden());
  if (!ProductBinding().Handle) {
    // Asking for product information must not start the server: if it is not running already, the
    // answer is nil and nothing is bound.
    if (!ProductServerRunning()) return nullptr;
    BindProductServerLibrary();
  }
  // Passing false keeps ProductEntry from binding again, as that step has been decided above. If
  // the binding failed, the slot is still nil and so is the result.
  auto entry = ProductEntry<TProductServer_GetProductInfo>(peGetProductInfo, false);
  return entry ? ComPtr<IProductInfo>::Adopt(entry()) : nullptr;
}

ComPtr<IZebWorkSpace> GetProductServerWorkspace() {
  // Unlike the product information query, this binds on demand and may therefore start the product
  // server, as the scene manager query below does too.
  auto entry = ProductEntry<TProductServer_GetZebWorkspace>(peGetZebWorkspace, true);
  return entry ? ComPtr<IZebWorkSpace>::Adopt(entry()) : nullptr;
}

ComPtr<IInterface> GetProductServerSceneManager() {
  auto entry = ProductEntry<TProductServer_SceneManager>(peSceneManager, true);
  return entry ? ComPtr<IInterface>::Adopt(entry()) : nullptr;
}

// The argument passes through as an opaque integer; the four forwards differ only in the slot they
// pick, and each binds the library on demand.
intptr_t ForwardEntryProc(intptr_t argument) { return Forward(peEntryProc, argument); }
intptr_t ForwardGetExtensionVersion(intptr_t argument) { return Forward(peGetExtensionVersion, argument); }
intptr_t ForwardHttpExtensionProc(intptr_t argument) { return Forward(peHttpExtensionProc, argument); }
intptr_t ForwardTerminateExtension(intptr_t argument) { return Forward(peTerminateExtension, argument); }
