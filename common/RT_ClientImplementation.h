// The part of the application object shared with the plug-in runtime: the running servers with
// their start and stop, the command router (IProcessLauncher) with its posted-command queue, idle
// pass and command log, notifications, the document operations and every IClient operation with
// its base answer. The concrete application object derives from TClient and fills the steps that
// need the server registry, libraries and managers.
//
// Ownership: only the running list and the name dictionary hold counted references to a running
// module (one each). Notification handlers are not counted: a handler unregisters before it dies.
// TClient is host-owned (reference counting off) and registers itself as the process-wide client
// from the end of its construction until its destruction.
//
// Every IClient and IProcessLauncher operation catches its own failure and answers it as the
// status (the message goes with the thread's error information); out-interfaces and out-texts are
// cleared before work starts. Every call on a server object whose status fails raises inside.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "common/RT_StrUtils.h"
#include "platform/gui/Forms.h"

// One posted command: private copies of its process string and parameters and its context view.
class TMessageHolder {
 public:
  TMessageHolder(std::string processName, std::string parameters, IServerDocumentView* context);

  ComPtr<IServerDocumentView> Context;
  std::string Parameters;
  std::string ProcessName;
};


// The command log keeps this many lines.
inline constexpr int kCommandLogCapacity = 500;

// One line of the command log: the time of day "hh:nn:ss.zzz", a blank, the process string as given
// and, for non-empty parameters, " (" + parameters + ")".
std::string FormatCommandLogLine(TDateTime time, const std::string& processString, const std::string& parameters);

// The routine that empties the late-bound adapter cache, which lives above the runtime
// (api/DispAdaptersManager.h) and installs it when the adapters are registered. The application
// object's destructor runs it before it drops the portal session; nil (the default) runs nothing.
void SetDispAdapterCacheClearer(void (*clear)());

// Makes the client-API objects that CreateClientAPI hands out (the program's API module installs it
// at start); nil, the default, makes CreateClientAPI answer nil.
using TClientAPIFactory = ComPtr<IClientAPI_Interface> (*)();
void SetClientAPIFactory(TClientAPIFactory factory);

class TClient : public TDispatchObjectNoRef, public IProcessLauncher, public IClient {
  ZEB_CLASS(TClient, TDispatchObjectNoRef, IProcessLauncher, IClient)

 public:
  // Registers itself as the process-wide client (SetClient).
  TClient();
  TClient(const TClient&) = delete;
  TClient& operator=(const TClient&) = delete;
  // Runs DestroyClient when the derived object has not.
  ~TClient() override;

  // ---- Running servers ----
  int RunningServerCount() const { return static_cast<int>(FRunningServers.size()); }
  // In start order; nil outside the list.
  IServerModule* RunningServer(int index) const;
  // By name (ASCII case ignored); nil when not running.
  IServerModule* RunningServerByName(const std::string& name) const;
  // Starts the server when it is not running; true when it runs (see the override of the concrete
  // object for the wrapper around the base steps). Base steps: false once destruction has begun;
  // true for a running module of that name; false while a start of that server is under way
  // further up the call chain; otherwise the module is created, joins the running servers and a
  // module notification (code 0, the module's own name) is broadcast. The name leaves the starting
  // list in every case.
  virtual bool StartServerModule(const std::string& serverName);
  // Stops the running module of that name when only the running list and the name dictionary
  // hold it (a probed count of 3 or less), then unloads its library when asked; false (logged) when
  // anyone else holds it, false when it is not running.
  bool StopServerModule(const std::string& serverName, bool unloadLibrary);

  // ---- Commands ----
  // The command log, oldest first (at most kCommandLogCapacity lines).
  const std::deque<std::string>& CommandsLog() const { return FCommandsLog; }
  int PostedCommandCount() const { return static_cast<int>(FCommandQueue.size()); }

  // ---- State ----
  bool Destroying() const { return FDestroying; }
  void SetQuitting(bool quitting) { FIsQuitting = quitting; }
  void SetInitialized(bool initialized) { FIsInitialized = initialized; }
  int NotificationHandlerCount() const { return static_cast<int>(FNotificationHandlers.size()); }

  // ---- IProcessLauncher ----
  HRESULT PostCommand(const std::string& processString, const std::string& parameters, int32_t capacity,
                      IServerDocumentView* context) override;
  HRESULT SendCommand(const std::string& processString, TTextBuffer& parameters,
                      IServerDocumentView* context) override;
  HRESULT QueryCommandState(const std::string& processString, TTextBuffer& parameters, IServerDocumentView* context,
                            int32_t& enabled, int32_t& checked, int32_t& visible, TTextBuffer& caption,
                            TTextBuffer& imageFile) override;

  // ---- IClient, in slot order ----
  HRESULT ClearLoadedDocuments() override;                                                            // 3
  HRESULT BroadcastNotification(INotification* notification) override;                               // 4
  HRESULT CloseDocument(IServerDocument* document) override;                                          // 5
  HRESULT SendNotification(IServerModule* module, INotification* notification) override;              // 6
  HRESULT FlushLoadedDocuments(bool show) override;                                                   // 7
  HRESULT SetCurrentDocumentView(IServerDocumentView* view) override;                                 // 8
  HRESULT GetApplicationHandle(HWND& handle) override;                                                // 9
  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override;                                   // 10
  HRESULT GetServerModuleCount(int32_t& count) override;                                              // 11
  HRESULT GetServerRecordCount(int32_t& count) override;                                              // 12
  HRESULT GetCurrentView(IServerDocumentView** view) override;                                        // 13
  HRESULT FindOpenDocument(const std::string& fileName, IServerDocument** document) override;         // 14
  HRESULT GetApplicationWindow(HWND& handle) override;                                                // 15
  HRESULT GetProcessControl(IProcessControl** control) override;                                      // 16
  HRESULT GetGUIManager(IGUIManager** manager) override;                                              // 17
  HRESULT GetServerModule(int32_t index, IServerModule** module) override;                            // 18
  HRESULT GetServerModuleByName(const std::string& name, IServerModule** module) override;            // 19
  HRESULT GetServerRecord(int32_t index, IServerRecord** record) override;                            // 20
  HRESULT GetServerRecordByEditorName(const std::string& serverName, IServerRecord** record) override;  // 21
  HRESULT GetWindowKindByName(const std::string& name, IServerWindowKind** kind) override;            // 22
  HRESULT GetPanelInfoByName(const std::string& name, IServerPanelInfo** info) override;              // 23
  HRESULT GetOptionsSetCount(int32_t& count) override;                                                // 24
  HRESULT GetOptionsSet(int32_t index, IDocumentOptionsSet** set) override;                           // 25
  HRESULT GetOptionsSetByName(const std::string& name, IDocumentOptionsSet** set) override;           // 26
  HRESULT IsQuitting(bool& quitting) override;                                                        // 27
  HRESULT IsDocumentOpen(const std::string& fileName, int32_t& open) override;                        // 28
  HRESULT OpenAndShowDocument(const std::string& kind, const std::string& fileName,
                              IServerDocument** document) override;                                  // 29
  HRESULT StartServer(const std::string& serverName, bool& running) override;                         // 30
  HRESULT StopServer(const std::string& serverName, bool unload, bool& stopped) override;             // 31
  HRESULT GetDocumentKindOfPath(const std::string& path, std::string& kind) override;                 // 32
  HRESULT GetDefaultExtension(const std::string& kind, std::string& extension) override;              // 33
  HRESULT Reserved34() override;                                                                      // 34
  HRESULT Reserved35() override;                                                                      // 35
  HRESULT AddServerView(IServerView* view) override;                                                  // 36
  HRESULT GetServerViewByName(const std::string& name, IServerView** view) override;                  // 37
  HRESULT ShowDocument(IServerDocument* document) override;                                           // 38
  HRESULT AnnounceDocumentShown(IServerDocument* document) override;                                  // 39
  HRESULT HideDocument(IServerDocument* document) override;                                           // 40
  HRESULT GetFirstShownDocumentOfKind(const std::string& kind, IServerDocument** document) override;  // 41
  HRESULT Reserved42() override;                                                                      // 42
  HRESULT Reserved43() override;                                                                      // 43
  HRESULT BeginRecoverySave() override;                                                               // 44
  HRESULT EndRecoverySave() override;                                                                 // 45
  HRESULT IsRecoverySaveActive(int32_t& active) override;                                             // 46
  HRESULT GetProcessLauncherSourceFile(const std::string& launcherId, std::string& fileName) override;  // 47
  HRESULT AccessSystemFontPreferences(int32_t mode, bool& useSystemFont, std::string& fontName, int32_t& size,
                                      uint8_t& style, int32_t& color, uint8_t& charset) override;     // 48
  HRESULT GetNavigationSystem(INavigationSystem** system) override;                                   // 49
  HRESULT RegisterNotificationHandler(INotificationHandler* handler) override;                        // 50
  HRESULT UnregisterNotificationHandler(INotificationHandler* handler) override;                      // 51
  HRESULT RunIdlePass() override;                                                                     // 52
  HRESULT GetMainFormHandle(HWND& handle) override;                                                   // 53
  HRESULT GetTimerManager(ITimerManager** manager) override;                                          // 54
  HRESULT RemoveServerView(IServerView* view) override;                                               // 55
  HRESULT GetOptionsManager(IOptionsManager** manager) override;                                      // 56
  HRESULT IsInitialized(int32_t& initialized) override;                                               // 57
  HRESULT Reserved58() override;                                                                      // 58
  HRESULT GetDocumentKind(const std::string& path, bool sniff, std::string& kind) override;           // 59
  HRESULT ShowErrorText(const std::string& text) override;                                            // 60
  HRESULT OpenDocumentEx(const std::string& kind, const std::string& fileName, const std::string& furtherName,
                         bool reuse, IServerDocument** document) override;                            // 61
  HRESULT OpenDocument(const std::string& kind, const std::string& fileName, bool show,
                       IServerDocument** document) override;                                          // 62
  HRESULT AddCurrentViewToFavorites(IServerDocumentView* view, bool snippet, bool& added) override;   // 63
  HRESULT GetDynamicHelpManager(IDynamicHelpManager** manager) override;                              // 64
  HRESULT GetAccessFeaturesInDevelopment(bool& access) override;                                      // 65
  HRESULT GetPortalSession(IZebKorvanPortal** session) override;                                      // 66
  HRESULT GetDocumentPreviewManager(IDocumentPreviewManager** manager) override;                      // 67
  HRESULT GetDocumentPreviewHint(IDocumentPreviewHint** hint) override;                               // 68
  HRESULT GetPlatformVersion(std::string& version) override;                                          // 69
  HRESULT GetBuildText(std::string& text) override;                                                   // 70
  HRESULT GetProductName(std::string& name) override;                                                 // 71
  HRESULT SplitDocumentAreaVertically() override;                                                     // 72
  HRESULT GetUpdatesManager(IUpdatesManager** manager) override;                                      // 73
  HRESULT GetLabsManager(IInterface** manager) override;                                              // 74
  HRESULT ShowStartupSplash(const std::string& pictureFile, int32_t fadeInMs, int32_t displayMs, int32_t alphaStep,
                            int32_t fadeOutMs) override;                                              // 75
  HRESULT GetDocumentKindAndSubKind(const std::string& path, std::string& kind, std::string& subKind) override;  // 76
  HRESULT IsPathOfDocumentKind(const std::string& path, const std::string& kind, bool& isOfKind) override;  // 77
  HRESULT GetLayoutSaveLoadManager(ISaveLoadLayout** manager) override;                               // 78
  HRESULT SaveUserResourcesForExport(std::string& filePath) override;                                 // 79
  HRESULT ImportUserResources(const std::string& filePath) override;                                  // 80
  HRESULT ImportUserResourcesEx(const std::string& filePath) override;                                // 81
  HRESULT QueueAsyncNotification(INotification* notification) override;                              // 82
  HRESULT GetDocumentKindCaption(const std::string& kind, std::string& caption) override;             // 83
  HRESULT GetPathKindCaption(const std::string& path, std::string& caption) override;                 // 84
  HRESULT GetSearchManager(IInterface** manager) override;                                            // 85
  HRESULT GetServerRecordByFeature(const std::string& feature, IServerRecord** record) override;      // 86
  HRESULT GetRibbonManager(IInterface** manager) override;                                            // 87
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override;                                           // 88
  HRESULT GetSceneManager(IInterface** manager) override;                                             // 89
  HRESULT GetCustomSplash(IInterface** splash) override;                                              // 90
  HRESULT CreateClientAPI(IClientAPI_Interface** api) override;                                       // 91
  HRESULT Reserved92() override;                                                                      // 92
  HRESULT Reserved93() override;                                                                      // 93
  HRESULT GetPluginsRegistry(IPluginsRegistry** registry) override;                                   // 94
  HRESULT ReleasePreferencesToVault(const std::string& vaultId, const std::string& itemId) override;  // 95
  HRESULT GetPreferencesVaultGUID(std::string& guid) override;                                        // 96
  HRESULT GetPreferencesRevisionGUID(std::string& guid) override;                                     // 97
  HRESULT IsPreferenceSetLoaded(const std::string& group, const std::string& name, int32_t& loaded) override;  // 98
  HRESULT GetPreferencesChanged(bool& changed) override;                                              // 99
  HRESULT SetPreferencesChanged(bool changed) override;                                               // 100
  HRESULT LoadPreferencesFromVault(const std::string& vaultId, const std::string& revisionId) override;  // 101
  HRESULT Reserved102() override;                                                                     // 102
  HRESULT GetZebUrlCommandData(const std::string& address, std::string& processText, std::string& parameterText,
                               bool& runnable) override;                                              // 103
  HRESULT GetProductInfo(IProductInfo** info) override;                                               // 104

 protected:
  // ---- Steps of the derived object ----
  // The folder of every opened document that is not a project group; nothing here.
  virtual void DocumentFolderOpened(const std::string& folder);
  // The idle pass: the oldest posted command (at most one), then every running server's
  // ApplicationIdle in start order. A failing status raises out of the pass.
  virtual void IdlePass();
  // The server that edits a window kind; empty here.
  virtual std::string GetEditorServerName(const std::string& windowKind);
  // The server's library handle; 0 here (no library).
  virtual HMODULE LoadServerLibrary(const std::string& serverName);
  virtual void UnloadServerLibrary(const std::string& serverName);
  // The managers made on first request; nil here.
  virtual ComPtr<INavigationSystem> CreateNavigationSystemObject();
  virtual ComPtr<ITimerManager> CreateTimerManagerObject();
  virtual ComPtr<IZebKorvanPortal> CreatePortalSessionObject();
  // The server's module: its library's "ServerFactory" called with this client, else its
  // "PluginFactory" called with this client's dispatch interface and wrapped by the late-binding
  // library, else CreateDotNetServerModule. A library that gives no module is unloaded again.
  virtual ComPtr<IServerModule> CreateServerModule(const std::string& serverName);
  // A library with neither factory is taken for a .NET plug-in; no module here.
  virtual ComPtr<IServerModule> CreateDotNetServerModule(const std::string& serverName);
  // Where the base writes its shut-down log lines and start-up screen messages: the host's
  // exports by name here.
  virtual void AddShutdownLogLine(const std::string& text);
  virtual void AddStartupScreenMessage(const std::string& text);

  // The shut-down of the base object: no more idle passes, the portal session dropped, every
  // running server stopped from the last started to the first and the stopped ones' libraries
  // unloaded, the process-wide client cleared, the handlers still registered logged. A derived
  // object's destructor calls it first (its steps must still be there); later calls do nothing.
  void DestroyClient();

  // Adds a started module: appended to the running list and stored under its own upper-cased name.
  void AddRunningServer(const ComPtr<IServerModule>& module);
  // The command's targets for the server name "Client" (the host's own).
  void ClientTargets(ComPtr<IProcessControl>& control, ComPtr<ICommandLauncher>& launcher);

 private:
  void RouteCommand(const std::string& processString, TTextBuffer& parameters, IServerDocumentView* context);
  void RouteCommandState(const std::string& processString, TTextBuffer& parameters, IServerDocumentView* context,
                         int32_t& enabled, int32_t& checked, int32_t& visible, TTextBuffer& caption,
                         TTextBuffer& imageFile);
  void LogCommand(const std::string& processString, const std::string& parameters);
  void Broadcast(INotification* notification);
  ComPtr<IServerDocument> FindDocument(const std::string& fileName);
  ComPtr<IServerDocument> OpenDocumentFile(const std::string& kind, const std::string& fileName, bool show,
                                           bool reuse, const std::string& furtherName);
  void DoCloseDocument(IServerDocument* document);
  void BroadcastDocumentNotification(int32_t code, IServerDocument* document);

  bool FPreferencesChanged = false;
  std::deque<std::unique_ptr<TMessageHolder>> FCommandQueue;
  // Present between ClearLoadedDocuments and FlushLoadedDocuments.
  std::unique_ptr<std::vector<ComPtr<IServerDocument>>> FLoadedDocuments;
  std::vector<ComPtr<IServerModule>> FRunningServers;
  std::unordered_map<std::string, ComPtr<IServerModule>> FRunningServersByName;
  TFastStringList FStartingServers;
  ComPtr<INavigationSystem> FNavigationSystem;
  ComPtr<ITimerManager> FTimerManager;
  ComPtr<IZebKorvanPortal> FZebKorvanPortal;
  std::vector<INotificationHandler*> FNotificationHandlers;
  std::unique_ptr<gui::TApplicationEvents> FAppEvents;
  std::deque<std::string> FCommandsLog;
  bool FIsQuitting = false;
  bool FDestroying = false;
  bool FIsInitialized = false;
  bool FDestroyed = false;
};
