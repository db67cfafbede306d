/*
 * Stands in for a client that has no documents, servers, views or managers. Calls that only act
 * return success and do nothing; calls that ask give null, zero, false or empty text, also with
 * success. A caller must therefore look at the output value, not at the result code, to learn
 * whether it got something. No method keeps anything, so the order of calls does not matter and
 * nothing set by one call shows up in another.
 */
#include "tests/support/NullClient.h"

#include "tests/support/HostOwned.h"

// Both interface ids get the same IClient pointer. Another id clears the output and gives
// E_NOINTERFACE, and a null output pointer gives E_POINTER.
HRESULT TNullClient::QueryInterface(const GUID& iid, void** obj) {
  return AnswerInterface(static_cast<IClient*>(this), iid, obj, {IInterface::IID, IClient::IID});
}

// No references are counted, so the lifetime is the owner's affair: an extra AddRef does not
// prolong it and a Release does not end it.
int32_t TNullClient::AddRef() { return 1; }

int32_t TNullClient::Release() { return 1; }

HRESULT TNullClient::ClearLoadedDocuments() { return S_OK; }

// The notification goes to no one, not even to a handler passed to RegisterNotificationHandler.
HRESULT TNullClient::BroadcastNotification(INotification* /*notification*/) { return S_OK; }

HRESULT TNullClient::CloseDocument(IServerDocument* /*document*/) { return S_OK; }

HRESULT TNullClient::SendNotification(IServerModule* /*module*/, INotification* /*notification*/) { return S_OK; }

HRESULT TNullClient::FlushLoadedDocuments(bool /*show*/) { return S_OK; }

HRESULT TNullClient::SetCurrentDocumentView(IServerDocumentView* /*view*/) { return S_OK; }

// Success with a zero handle: there is no window, and the caller has to test the handle itself.
HRESULT TNullClient::GetApplicationHandle(HWND& handle) {
  handle = 0;
  return S_OK;
}

// Nil clears the caller's pointer and returns S_OK, so success here does not mean there is a
// launcher. Only a null out-parameter gives an error, E_POINTER. The other getters built on Nil
// behave the same way.
HRESULT TNullClient::GetCommandLauncher(ICommandLauncher** launcher) { return Nil(launcher); }

// Zero agrees with GetServerModule, which has no module for any index; a loop up to this count
// does not run.
HRESULT TNullClient::GetServerModuleCount(int32_t& count) {
  count = 0;
  return S_OK;
}

HRESULT TNullClient::GetServerRecordCount(int32_t& count) {
  count = 0;
  return S_OK;
}

// Stays null even after SetCurrentDocumentView, which drops the view it is given.
HRESULT TNullClient::GetCurrentView(IServerDocumentView** view) { return Nil(view); }

// Agrees with IsDocumentOpen, which answers 0 for each file name.
HRESULT TNullClient::FindOpenDocument(const std::string& /*fileName*/, IServerDocument** document) {
  return Nil(document);
}

HRESULT TNullClient::GetApplicationWindow(HWND& handle) {
  handle = 0;
  return S_OK;
}

HRESULT TNullClient::GetProcessControl(IProcessControl** control) { return Nil(control); }

HRESULT TNullClient::GetGUIManager(IGUIManager** manager) { return Nil(manager); }

// The index is not checked against the count: -1 and 5 both give null and S_OK, not a range error.
HRESULT TNullClient::GetServerModule(int32_t /*index*/, IServerModule** module) { return Nil(module); }

HRESULT TNullClient::GetServerModuleByName(const std::string& /*name*/, IServerModule** module) { return Nil(module); }

HRESULT TNullClient::GetServerRecord(int32_t /*index*/, IServerRecord** record) { return Nil(record); }

HRESULT TNullClient::GetServerRecordByEditorName(const std::string& /*serverName*/, IServerRecord** record) {
  return Nil(record);
}

HRESULT TNullClient::GetWindowKindByName(const std::string& /*name*/, IServerWindowKind** kind) { return Nil(kind); }

HRESULT TNullClient::GetPanelInfoByName(const std::string& /*name*/, IServerPanelInfo** info) { return Nil(info); }

// The same pairing as for modules: no sets by count, and null from both lookups, by index and by
// name.
HRESULT TNullClient::GetOptionsSetCount(int32_t& count) {
  count = 0;
  return S_OK;
}

HRESULT TNullClient::GetOptionsSet(int32_t /*index*/, IDocumentOptionsSet** set) { return Nil(set); }

HRESULT TNullClient::GetOptionsSetByName(const std::string& /*name*/, IDocumentOptionsSet** set) { return Nil(set); }

HRESULT TNullClient::IsQuitting(bool& quitting) {
  quitting = false;
  return S_OK;
}

// The answer is a number, not a bool, and stays 0 after a call to OpenAndShowDocument for the same
// file.
HRESULT TNullClient::IsDocumentOpen(const std::string& /*fileName*/, int32_t& open) {
  open = 0;
  return S_OK;
}

// Nothing is opened, yet the result is S_OK, so a caller must test the document for null before
// using it.
HRESULT TNullClient::OpenAndShowDocument(const std::string& /*kind*/, const std::string& /*fileName*/,
                                         IServerDocument** document) {
  return Nil(document);
}

// The call succeeds but the server is reported as not running; the two answers are separate.
HRESULT TNullClient::StartServer(const std::string& /*serverName*/, bool& running) {
  running = false;
  return S_OK;
}

// Reports false whatever the unload flag says, since there was no server to stop.
HRESULT TNullClient::StopServer(const std::string& /*serverName*/, bool /*unload*/, bool& stopped) {
  stopped = false;
  return S_OK;
}

// Clearing matters because the string is the caller's: text left from an earlier call would
// otherwise pass for this path's kind.
HRESULT TNullClient::GetDocumentKindOfPath(const std::string& /*path*/, std::string& kind) {
  kind.clear();
  return S_OK;
}

HRESULT TNullClient::GetDefaultExtension(const std::string& /*kind*/, std::string& extension) {
  extension.clear();
  return S_OK;
}

HRESULT TNullClient::Reserved34() { return S_OK; }

HRESULT TNullClient::Reserved35() { return S_OK; }

// The view is not kept, so GetServerViewByName gives null for it afterwards and no ownership
// passes.
HRESULT TNullClient::AddServerView(IServerView* /*view*/) { return S_OK; }

HRESULT TNullClient::GetServerViewByName(const std::string& /*name*/, IServerView** view) { return Nil(view); }

HRESULT TNullClient::ShowDocument(IServerDocument* /*document*/) { return S_OK; }

HRESULT TNullClient::AnnounceDocumentShown(IServerDocument* /*document*/) { return S_OK; }

HRESULT TNullClient::HideDocument(IServerDocument* /*document*/) { return S_OK; }

HRESULT TNullClient::GetFirstShownDocumentOfKind(const std::string& /*kind*/, IServerDocument** document) {
  return Nil(document);
}

HRESULT TNullClient::Reserved42() { return S_OK; }

HRESULT TNullClient::Reserved43() { return S_OK; }

// Sets no mark: IsRecoverySaveActive answers 0 even between this call and EndRecoverySave.
HRESULT TNullClient::BeginRecoverySave() { return S_OK; }

HRESULT TNullClient::EndRecoverySave() { return S_OK; }

HRESULT TNullClient::IsRecoverySaveActive(int32_t& active) {
  active = 0;
  return S_OK;
}

HRESULT TNullClient::GetProcessLauncherSourceFile(const std::string& /*launcherId*/, std::string& fileName) {
  fileName.clear();
  return S_OK;
}

// The references serve both directions, and mode decides which. Mode 1 leaves the caller's values
// as they are; any other mode overwrites all six with false, empty or zero.
HRESULT TNullClient::AccessSystemFontPreferences(int32_t mode, bool& useSystemFont, std::string& fontName,
                                                 int32_t& size, uint8_t& style, int32_t& color, uint8_t& charset) {
  if (mode == 1) return S_OK;  // writing: nothing is kept
  useSystemFont = false;
  fontName.clear();
  size = 0;
  style = 0;
  color = 0;
  charset = 0;
  return S_OK;
}

// Callers get no navigation system here, so code that parses addresses through the client must
// cope with null.
HRESULT TNullClient::GetNavigationSystem(INavigationSystem** system) { return Nil(system); }

// The handler is neither stored nor called, so it may be destroyed without being unregistered
// first.
HRESULT TNullClient::RegisterNotificationHandler(INotificationHandler* /*handler*/) { return S_OK; }

HRESULT TNullClient::UnregisterNotificationHandler(INotificationHandler* /*handler*/) { return S_OK; }

HRESULT TNullClient::RunIdlePass() { return S_OK; }

HRESULT TNullClient::GetMainFormHandle(HWND& handle) {
  handle = 0;
  return S_OK;
}

HRESULT TNullClient::GetTimerManager(ITimerManager** manager) { return Nil(manager); }

// Succeeds for a view that was never added as well, since there is no list to search.
HRESULT TNullClient::RemoveServerView(IServerView* /*view*/) { return S_OK; }

HRESULT TNullClient::GetOptionsManager(IOptionsManager** manager) { return Nil(manager); }

// Stays 0 for the object's whole life; code that waits for another value would not get past this
// client.
HRESULT TNullClient::IsInitialized(int32_t& initialized) {
  initialized = 0;
  return S_OK;
}

HRESULT TNullClient::Reserved58() { return S_OK; }

// The path is not opened even when sniffing is asked for, so the file need not exist.
HRESULT TNullClient::GetDocumentKind(const std::string& /*path*/, bool /*sniff*/, std::string& kind) {
  kind.clear();
  return S_OK;
}

// The text is dropped without a window, so a test run does not stop at a message.
HRESULT TNullClient::ShowErrorText(const std::string& /*text*/) { return S_OK; }

// All four inputs are ignored, the reuse flag included; the outcome is the same null document as
// from OpenDocument.
HRESULT TNullClient::OpenDocumentEx(const std::string& /*kind*/, const std::string& /*fileName*/,
                                    const std::string& /*furtherName*/, bool /*reuse*/, IServerDocument** document) {
  return Nil(document);
}

HRESULT TNullClient::OpenDocument(const std::string& /*kind*/, const std::string& /*fileName*/, bool /*show*/,
                                  IServerDocument** document) {
  return Nil(document);
}

// S_OK says the call went through, and added says that no favourite came of it.
HRESULT TNullClient::AddCurrentViewToFavorites(IServerDocumentView* /*view*/, bool /*snippet*/, bool& added) {
  added = false;
  return S_OK;
}

HRESULT TNullClient::GetDynamicHelpManager(IDynamicHelpManager** manager) { return Nil(manager); }

HRESULT TNullClient::GetAccessFeaturesInDevelopment(bool& access) {
  access = false;
  return S_OK;
}

HRESULT TNullClient::GetPortalSession(IZebKorvanPortal** session) { return Nil(session); }

HRESULT TNullClient::GetDocumentPreviewManager(IDocumentPreviewManager** manager) { return Nil(manager); }

HRESULT TNullClient::GetDocumentPreviewHint(IDocumentPreviewHint** hint) { return Nil(hint); }

HRESULT TNullClient::GetPlatformVersion(std::string& version) {
  version.clear();
  return S_OK;
}

HRESULT TNullClient::GetBuildText(std::string& text) {
  text.clear();
  return S_OK;
}

HRESULT TNullClient::GetProductName(std::string& name) {
  name.clear();
  return S_OK;
}

HRESULT TNullClient::SplitDocumentAreaVertically() { return S_OK; }

HRESULT TNullClient::GetUpdatesManager(IUpdatesManager** manager) { return Nil(manager); }

HRESULT TNullClient::GetLabsManager(IInterface** manager) { return Nil(manager); }

// Returns at once and does not wait for the times passed in.
HRESULT TNullClient::ShowStartupSplash(const std::string& /*pictureFile*/, int32_t /*fadeInMs*/, int32_t /*displayMs*/,
                                       int32_t /*alphaStep*/, int32_t /*fadeOutMs*/) {
  return S_OK;
}

// Both texts are cleared, so neither can keep a value from an earlier path.
HRESULT TNullClient::GetDocumentKindAndSubKind(const std::string& /*path*/, std::string& kind, std::string& subKind) {
  kind.clear();
  subKind.clear();
  return S_OK;
}

// False even for an empty kind, although GetDocumentKind gives an empty kind for the same path.
HRESULT TNullClient::IsPathOfDocumentKind(const std::string& /*path*/, const std::string& /*kind*/, bool& isOfKind) {
  isOfKind = false;
  return S_OK;
}

HRESULT TNullClient::GetLayoutSaveLoadManager(ISaveLoadLayout** manager) { return Nil(manager); }

// The empty path means no file was written; the import calls below accept it, as they accept any
// path, without reading.
HRESULT TNullClient::SaveUserResourcesForExport(std::string& filePath) {
  filePath.clear();
  return S_OK;
}

HRESULT TNullClient::ImportUserResources(const std::string& /*filePath*/) { return S_OK; }

HRESULT TNullClient::ImportUserResourcesEx(const std::string& /*filePath*/) { return S_OK; }

// Nothing is queued, so the notification is not delivered later either.
HRESULT TNullClient::QueueAsyncNotification(INotification* /*notification*/) { return S_OK; }

// The caption is empty and does not fall back to the kind passed in.
HRESULT TNullClient::GetDocumentKindCaption(const std::string& /*kind*/, std::string& caption) {
  caption.clear();
  return S_OK;
}

HRESULT TNullClient::GetPathKindCaption(const std::string& /*path*/, std::string& caption) {
  caption.clear();
  return S_OK;
}

HRESULT TNullClient::GetSearchManager(IInterface** manager) { return Nil(manager); }

HRESULT TNullClient::GetServerRecordByFeature(const std::string& /*feature*/, IServerRecord** record) {
  return Nil(record);
}

HRESULT TNullClient::GetRibbonManager(IInterface** manager) { return Nil(manager); }

HRESULT TNullClient::GetWorkspace(IZebWorkSpace** workspace) { return Nil(workspace); }

HRESULT TNullClient::GetSceneManager(IInterface** manager) { return Nil(manager); }

HRESULT TNullClient::GetCustomSplash(IInterface** splash) { return Nil(splash); }

HRESULT TNullClient::CreateClientAPI(IClientAPI_Interface** api) { return Nil(api); }

HRESULT TNullClient::Reserved92() { return S_OK; }

HRESULT TNullClient::Reserved93() { return S_OK; }

HRESULT TNullClient::GetPluginsRegistry(IPluginsRegistry** registry) { return Nil(registry); }

HRESULT TNullClient::ReleasePreferencesToVault(const std::string& /*vaultId*/, const std::string& /*itemId*/) {
  return S_OK;
}

HRESULT TNullClient::GetPreferencesVaultGUID(std::string& guid) {
  guid.clear();
  return S_OK;
}

HRESULT TNullClient::GetPreferencesRevisionGUID(std::string& guid) {
  guid.clear();
  return S_OK;
}

// Stays 0 after LoadPreferencesFromVault, which loads nothing.
HRESULT TNullClient::IsPreferenceSetLoaded(const std::string& /*group*/, const std::string& /*name*/, int32_t& loaded) {
  loaded = 0;
  return S_OK;
}

// Does not reflect SetPreferencesChanged: after setting true, this still answers false.
HRESULT TNullClient::GetPreferencesChanged(bool& changed) {
  changed = false;
  return S_OK;
}

HRESULT TNullClient::SetPreferencesChanged(bool /*changed*/) { return S_OK; }

HRESULT TNullClient::LoadPreferencesFromVault(const std::string& /*vaultId*/, const std::string& /*revisionId*/) {
  return S_OK;
}

HRESULT TNullClient::Reserved102() { return S_OK; }

// Empty texts go together with runnable false, so a caller that checks the flag has nothing to
// run.
HRESULT TNullClient::GetZebUrlCommandData(const std::string& /*address*/, std::string& processText,
                                          std::string& parameterText, bool& runnable) {
  processText.clear();
  parameterText.clear();
  runnable = false;
  return S_OK;
}

HRESULT TNullClient::GetProductInfo(IProductInfo** info) { return Nil(info); }
