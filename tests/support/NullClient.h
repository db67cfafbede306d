// A client that does nothing: every operation succeeds with nil, zero, false or empty results.
// Tests derive from it and override what they need. Host-owned: AddRef and Release change nothing,
// so an instance may live on the stack.
#pragma once

#include "common/RT_ClientServerInterface.h"

// Stands in for the application's client in tests, so code that talks to an IClient can run
// without a real host. A test derives from TNullClient, overrides the calls it cares about and
// installs the object with TScopedClient, which passes it to SetClient and later passes null. The
// class declares no data members, so a value given to one method cannot show up in another's
// answer unless a derived class adds that state. Create the client before the scope: locals are
// destroyed in reverse order, so the process-wide pointer is cleared before the client dies.
class TNullClient : public IClient {
 public:
  // Has to be spelled out, because declaring the copy constructor below, even as deleted, stops
  // the compiler from supplying a default one.
  TNullClient() = default;
  // Copying is ruled out because callers hold the address of one particular instance. No move
  // constructor is generated either, so derived test clients can be neither copied nor moved by
  // default.
  TNullClient(const TNullClient&) = delete;
  TNullClient& operator=(const TNullClient&) = delete;
  // Virtual, so deleting a derived test client through a TNullClient pointer runs the derived
  // destructor too.
  virtual ~TNullClient() = default;

  // Answers IInterface and IClient.
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override;
  int32_t Release() override;

  // From here on, override ties each declaration to a virtual of the same signature in the
  // interface. If a signature changes there, this class stops compiling instead of quietly gaining
  // an unrelated method.
  HRESULT ClearLoadedDocuments() override;
  HRESULT BroadcastNotification(INotification* notification) override;
  HRESULT CloseDocument(IServerDocument* document) override;
  HRESULT SendNotification(IServerModule* module, INotification* notification) override;
  HRESULT FlushLoadedDocuments(bool show) override;
  HRESULT SetCurrentDocumentView(IServerDocumentView* view) override;
  HRESULT GetApplicationHandle(HWND& handle) override;
  // Interface results come back through a pointer to a pointer, while numbers, flags, handles and
  // strings come back through a reference. The HRESULT tells only whether the call succeeded, so a
  // caller must still test the returned pointer before using it.
  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override;
  HRESULT GetServerModuleCount(int32_t& count) override;
  HRESULT GetServerRecordCount(int32_t& count) override;
  HRESULT GetCurrentView(IServerDocumentView** view) override;
  HRESULT FindOpenDocument(const std::string& fileName, IServerDocument** document) override;
  HRESULT GetApplicationWindow(HWND& handle) override;
  HRESULT GetProcessControl(IProcessControl** control) override;
  HRESULT GetGUIManager(IGUIManager** manager) override;
  HRESULT GetServerModule(int32_t index, IServerModule** module) override;
  HRESULT GetServerModuleByName(const std::string& name, IServerModule** module) override;
  HRESULT GetServerRecord(int32_t index, IServerRecord** record) override;
  HRESULT GetServerRecordByEditorName(const std::string& serverName, IServerRecord** record) override;
  HRESULT GetWindowKindByName(const std::string& name, IServerWindowKind** kind) override;
  HRESULT GetPanelInfoByName(const std::string& name, IServerPanelInfo** info) override;
  HRESULT GetOptionsSetCount(int32_t& count) override;
  HRESULT GetOptionsSet(int32_t index, IDocumentOptionsSet** set) override;
  HRESULT GetOptionsSetByName(const std::string& name, IDocumentOptionsSet** set) override;
  HRESULT IsQuitting(bool& quitting) override;
  // The flag is an int32_t here but a bool in IsQuitting just above. An override in a test must
  // repeat the exact type, since bool& would not match int32_t&.
  HRESULT IsDocumentOpen(const std::string& fileName, int32_t& open) override;
  HRESULT OpenAndShowDocument(const std::string& kind, const std::string& fileName,
                              IServerDocument** document) override;
  HRESULT StartServer(const std::string& serverName, bool& running) override;
  HRESULT StopServer(const std::string& serverName, bool unload, bool& stopped) override;
  HRESULT GetDocumentKindOfPath(const std::string& path, std::string& kind) override;
  HRESULT GetDefaultExtension(const std::string& kind, std::string& extension) override;
  // The Reserved methods take nothing and return only a status. They override virtuals of the
  // interface, so their place in its method table is set there and not by the order of
  // declarations here.
  HRESULT Reserved34() override;
  HRESULT Reserved35() override;
  HRESULT AddServerView(IServerView* view) override;
  HRESULT GetServerViewByName(const std::string& name, IServerView** view) override;
  HRESULT ShowDocument(IServerDocument* document) override;
  HRESULT AnnounceDocumentShown(IServerDocument* document) override;
  HRESULT HideDocument(IServerDocument* document) override;
  HRESULT GetFirstShownDocumentOfKind(const std::string& kind, IServerDocument** document) override;
  HRESULT Reserved42() override;
  HRESULT Reserved43() override;
  HRESULT BeginRecoverySave() override;
  HRESULT EndRecoverySave() override;
  HRESULT IsRecoverySaveActive(int32_t& active) override;
  HRESULT GetProcessLauncherSourceFile(const std::string& launcherId, std::string& fileName) override;
  // Only mode is a plain input. The six other parameters are non-const references, so an override
  // may read the caller's values as well as replace them.
  HRESULT AccessSystemFontPreferences(int32_t mode, bool& useSystemFont, std::string& fontName, int32_t& size,
                                      uint8_t& style, int32_t& color, uint8_t& charset) override;
  HRESULT GetNavigationSystem(INavigationSystem** system) override;
  HRESULT RegisterNotificationHandler(INotificationHandler* handler) override;
  HRESULT UnregisterNotificationHandler(INotificationHandler* handler) override;
  HRESULT RunIdlePass() override;
  HRESULT GetMainFormHandle(HWND& handle) override;
  HRESULT GetTimerManager(ITimerManager** manager) override;
  HRESULT RemoveServerView(IServerView* view) override;
  HRESULT GetOptionsManager(IOptionsManager** manager) override;
  HRESULT IsInitialized(int32_t& initialized) override;
  HRESULT Reserved58() override;
  HRESULT GetDocumentKind(const std::string& path, bool sniff, std::string& kind) override;
  HRESULT ShowErrorText(const std::string& text) override;
  // The first three parameters share one type, so the compiler does not notice if kind, fileName
  // and furtherName are passed in the wrong order.
  HRESULT OpenDocumentEx(const std::string& kind, const std::string& fileName, const std::string& furtherName,
                         bool reuse, IServerDocument** document) override;
  HRESULT OpenDocument(const std::string& kind, const std::string& fileName, bool show,
                       IServerDocument** document) override;
  HRESULT AddCurrentViewToFavorites(IServerDocumentView* view, bool snippet, bool& added) override;
  HRESULT GetDynamicHelpManager(IDynamicHelpManager** manager) override;
  HRESULT GetAccessFeaturesInDevelopment(bool& access) override;
  HRESULT GetPortalSession(IZebKorvanPortal** session) override;
  HRESULT GetDocumentPreviewManager(IDocumentPreviewManager** manager) override;
  HRESULT GetDocumentPreviewHint(IDocumentPreviewHint** hint) override;
  HRESULT GetPlatformVersion(std::string& version) override;
  HRESULT GetBuildText(std::string& text) override;
  HRESULT GetProductName(std::string& name) override;
  HRESULT SplitDocumentAreaVertically() override;
  HRESULT GetUpdatesManager(IUpdatesManager** manager) override;
  // Typed as plain IInterface, so a caller that wants a more specific interface has to ask the
  // returned object for it through QueryInterface, after checking for null.
  HRESULT GetLabsManager(IInterface** manager) override;
  // The four numbers share one type, and alphaStep sits between two durations. Arguments of 200,
  // 1500, 5, 300 mean a fade-in of 200 ms, a display time of 1500 ms, an alpha step of 5 and a
  // fade-out of 300 ms.
  HRESULT ShowStartupSplash(const std::string& pictureFile, int32_t fadeInMs, int32_t displayMs, int32_t alphaStep,
                            int32_t fadeOutMs) override;
  HRESULT GetDocumentKindAndSubKind(const std::string& path, std::string& kind, std::string& subKind) override;
  HRESULT IsPathOfDocumentKind(const std::string& path, const std::string& kind, bool& isOfKind) override;
  HRESULT GetLayoutSaveLoadManager(ISaveLoadLayout** manager) override;
  HRESULT SaveUserResourcesForExport(std::string& filePath) override;
  HRESULT ImportUserResources(const std::string& filePath) override;
  HRESULT ImportUserResourcesEx(const std::string& filePath) override;
  HRESULT QueueAsyncNotification(INotification* notification) override;
  HRESULT GetDocumentKindCaption(const std::string& kind, std::string& caption) override;
  HRESULT GetPathKindCaption(const std::string& path, std::string& caption) override;
  HRESULT GetSearchManager(IInterface** manager) override;
  HRESULT GetServerRecordByFeature(const std::string& feature, IServerRecord** record) override;
  HRESULT GetRibbonManager(IInterface** manager) override;
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override;
  HRESULT GetSceneManager(IInterface** manager) override;
  HRESULT GetCustomSplash(IInterface** splash) override;
  HRESULT CreateClientAPI(IClientAPI_Interface** api) override;
  HRESULT Reserved92() override;
  HRESULT Reserved93() override;
  HRESULT GetPluginsRegistry(IPluginsRegistry** registry) override;
  HRESULT ReleasePreferencesToVault(const std::string& vaultId, const std::string& itemId) override;
  HRESULT GetPreferencesVaultGUID(std::string& guid) override;
  HRESULT GetPreferencesRevisionGUID(std::string& guid) override;
  HRESULT IsPreferenceSetLoaded(const std::string& group, const std::string& name, int32_t& loaded) override;
  HRESULT GetPreferencesChanged(bool& changed) override;
  HRESULT SetPreferencesChanged(bool changed) override;
  HRESULT LoadPreferencesFromVault(const std::string& vaultId, const std::string& revisionId) override;
  HRESULT Reserved102() override;
  HRESULT GetZebUrlCommandData(const std::string& address, std::string& processText, std::string& parameterText,
                               bool& runnable) override;
  HRESULT GetProductInfo(IProductInfo** info) override;
};

// Makes a client the process-wide one for the lifetime of the scope, then clears it again.
class TScopedClient {
 public:
  // Stores nothing, so the scope does not own the client, and the caller keeps it alive until the
  // scope ends. Give the scope object a name: an unnamed temporary is destroyed at the end of its
  // statement, which would clear the client again at once.
  explicit TScopedClient(IClient* client) { SetClient(client); }
  // Installs null, not the client that was there before. Scopes therefore do not nest: if B is
  // opened inside A, the end of B leaves no client installed while A is still open.
  ~TScopedClient() { SetClient(nullptr); }
  // A copy would run the destructor a second time and clear the client while the first scope is
  // still in use.
  TScopedClient(const TScopedClient&) = delete;
  TScopedClient& operator=(const TScopedClient&) = delete;
};
