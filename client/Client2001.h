// The application object: TClient with the steps that need the server registry, the product
// descriptor, server libraries and the host's own commands. Built with TClientStartup::Full (what
// CreateClient does) its constructor runs the whole start-up of the program: managers and lists,
// the installation read, the GUI manager, the host's commands, the system servers, the last
// workspace and the command line. Built with TClientStartup::BaseOnly it is the base with the
// host's own command launcher and process control (server name "Client"), for the tests of
// routing and server start.
//
// Only one application object exists at a time: a second construction raises "Can't create
// another instance. This is a singleton." before anything is built.
//
// Server start wraps the base steps: the start-up log gets "Starting server " + name, status-bar
// pane 1 and the start-up screen show "Starting " + the record's description + " ...", the record's
// resources are loaded, the servers that update the server's user interface start too, and the
// start-up log gets "Server " + name + "  started". Libraries are loaded from the record's library
// path through the one library-name mapping and kept in the record (HandleToDLL).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/CommandLine.h"
#include "gui/InternalClient.h"
#include "common/RT_ClientImplementation.h"
#include "common/RT_ServerImplementation.h"
#include "platform/gui/ExtCtrls.h"

class TAsyncNotificationQueue;
class TChangedFilesDirectoriesNotificationThread;
class TFileChangeWatch;
class TDocumentPreviewHint;
class TDocumentPreviewManager;
class TLabsManager;

enum class TClientStartup { BaseOnly, Full };

// Checks, before the base is built, that no client exists yet.
class TClientSingletonGuard {
 protected:
  TClientSingletonGuard();
};

class TClient2001 : private TClientSingletonGuard, public TClient, public IInternalClient {
  ZEB_CLASS_DESCRIPTOR(TClient2001, TClient)

 public:
  // The command line is the program's, parsed once by its entry; the object keeps it.
  explicit TClient2001(TClientStartup startup = TClientStartup::BaseOnly, TCommandLine commandLine = {});
  ~TClient2001() override;

  // ---- IInternalClient ----
  // Asks the servers whether the program may end; when all agree the message loop is told to end.
  HRESULT Quit(int32_t exitCode) override;                                                           // 105
  // OpenAndShowDocumentFile, OpenObjectFile and RunExternalCommand: the command-line block below.
  // Writes "ZEB.RCS" (and "ZEB.RAF" unless skipped) through "._RCS" and "._RAF" temporaries; after a
  // start whose installation read failed nothing is written (the files were never read).
  HRESULT SaveUserResources(bool destroyAllResources) override;                                      // 108
  HRESULT SkipResourceAllocationSave() override;                                                     // 109
  HRESULT SavePreferencesToFile(const std::string& path) override;                                   // 110
  const std::deque<std::string>& GetCommandsLog() override { return CommandsLog(); }                 // 111
  TDocumentPreviewManager* GetDocumentPreviewManagerObject() override { return FDocumentPreviewManager.Get(); }  // 112
  TDocumentPreviewHint* GetDocumentPreviewHintObject() override { return FDocumentPreviewHint.Get(); }  // 113

  // The shut-down after the message loop: documents closed, "korvan.zeb.shutdown" broadcast, the
  // tools layout, the user resources, the system preferences and the preference-page settings
  // saved, then the updates manager's pending installer started (when a manager was made). Raises
  // what fails.
  void Shutdown();

  // The start-up sequence's milestones.
  bool Starting() const { return FStarting; }
  bool InstallationRead() const { return FInstallationRead; }
  bool SavesResourceAllocation() const { return FSaveRAFFile; }
  // The timers of the changed-files watch, made by the first idle pass (nil before).
  gui::TTimer* ChangedDirectoriesTimer() const { return FChangedDirectoriesTimer.get(); }
  gui::TTimer* CheckChangedDirectoriesTimer() const { return FCheckChangedDirectoriesTimer.get(); }
  gui::TTimer* FileCheckTimer() const { return FFileCheckTimer.get(); }
  TAsyncNotificationQueue& AsynchronousNotifications() { return *FAsynchronousNotifications; }

  // Puts every temporary file in place of its target, one by one, each by one rename; nothing
  // happens unless every temporary exists. A rename that fails keeps that target and its temporary
  // beside it and names both in the shut-down log; the others still go. False when one failed.
  static bool ReplaceFilesWithTemporaries(const std::vector<std::string>& targets,
                                          const std::vector<std::string>& temporaries);

  // The host's own commands (server "Client") and their process control.
  TCommandLauncher& ClientCommandLauncher() { return *FCommandLauncher; }
  TProcessControl& ClientProcessControl() { return *FProcessControl; }

  // The start-up's GUI manager (CreateGUIManager), kept as the object's own; nothing when it has
  // one. The full start-up makes it once the installation is read; an object built base-only (the
  // tests of routing and server start) gets the same interim manager through this call.
  void CreateGUIManagerObject();

  bool StartServerModule(const std::string& serverName) override;

  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override;                                   // 10
  HRESULT GetServerRecordCount(int32_t& count) override;                                              // 12
  HRESULT GetProcessControl(IProcessControl** control) override;                                      // 16
  HRESULT GetGUIManager(IGUIManager** manager) override;                                              // 17
  HRESULT GetServerRecord(int32_t index, IServerRecord** record) override;                            // 20
  HRESULT GetServerRecordByEditorName(const std::string& serverName, IServerRecord** record) override;  // 21
  HRESULT GetWindowKindByName(const std::string& name, IServerWindowKind** kind) override;            // 22
  HRESULT GetOptionsSetCount(int32_t& count) override;                                                // 24
  HRESULT GetOptionsSet(int32_t index, IDocumentOptionsSet** set) override;                           // 25
  HRESULT GetOptionsSetByName(const std::string& name, IDocumentOptionsSet** set) override;           // 26
  HRESULT BeginRecoverySave() override;                                                               // 44
  // Not below 0.
  HRESULT EndRecoverySave() override;                                                                 // 45
  HRESULT IsRecoverySaveActive(int32_t& active) override;                                             // 46
  HRESULT GetProcessLauncherSourceFile(const std::string& launcherId, std::string& fileName) override;  // 47
  // The version text of the installed server "Client", read at the first request and kept.
  HRESULT GetPlatformVersion(std::string& version) override;                                          // 69
  // The installation's build text, read at the first request and kept.
  HRESULT GetBuildText(std::string& text) override;                                                   // 70
  // The product descriptor's product name, read once and kept; empty without a descriptor.
  HRESULT GetProductName(std::string& name) override;                                                 // 71
  // With the flag a snippet of the view (CreateSnippetFromDocument with both flags off), else the
  // view added to the favourites panel's current folder (AddDocumentViewToFavorites).
  HRESULT AddCurrentViewToFavorites(IServerDocumentView* view, bool snippet, bool& added) override;   // 63
  // The last activated document window splits its active group's documents side by side.
  HRESULT SplitDocumentAreaVertically() override;                                                     // 72
  // The system preference AccessFeaturesInDevelopment.
  HRESULT GetAccessFeaturesInDevelopment(bool& access) override;                                      // 65
  // Queued under the list's own lock from any thread; after the list is gone nothing is queued.
  HRESULT QueueAsyncNotification(INotification* notification) override;                              // 82
  HRESULT GetServerRecordByFeature(const std::string& feature, IServerRecord** record) override;      // 86
  // A "ZEB://" address (any case): the process text before the first "?", the parameter text
  // after it, both without "/" and "?"; runnable when the process text ends in "_URL" (any case).
  // Any other address: both empty, not runnable.
  HRESULT GetZebUrlCommandData(const std::string& address, std::string& processText, std::string& parameterText,
                               bool& runnable) override;                                              // 103
  // The process-wide product descriptor; nil without one.
  HRESULT GetProductInfo(IProductInfo** info) override;                                               // 104
  // The error dialog of the exception handler with the text (client/ExceptionHandler.h).
  HRESULT ShowErrorText(const std::string& text) override;                                            // 60
  // The extensions registry made by the start-up; nil before it (and in a base-only object).
  HRESULT GetPluginsRegistry(IPluginsRegistry** registry) override;                                   // 94
  // One updates manager, made on the first request and kept.
  HRESULT GetUpdatesManager(IUpdatesManager** manager) override;                                      // 73

 protected:
  // Every idle pass: the main-thread call queue, the base's pass, then once FirstIdlePass.
  void IdlePass() override;
  // The three timers of the changed-files watch: changed directories (300 ms, off), their re-check
  // (30000 ms, off) and the file check (300 ms, on; it switches itself off and runs FileCheck).
  virtual void FirstIdlePass();
  // What the file-check timer checks: CheckFilesForReload.
  virtual void FileCheck();
  // Starts the installation manager, the product's server and the system extensions; a product
  // server that does not start is fatal (error box, the application told to terminate, EAbort).
  virtual void StartSystemServers();
  // "%Workfield%:OpenObject" with "ObjectKind=LastWorkspace", unless the start mode is the empty
  // workspace.
  virtual void OpenLastWorkspace();
  // The preference pages that only some products show take their flag from a product feature.
  void ApplyProductOptionsPageFeatures();
  // The reaction to the application's activation: StartChangedFilesWatch.
  virtual void ApplicationActivated();


  // The editor record of the window kind; empty when the kind is unknown.
  std::string GetEditorServerName(const std::string& windowKind) override;
  HMODULE LoadServerLibrary(const std::string& serverName) override;
  // Only for an installed server whose library is loaded: "Removing Server DLL: " + name, the
  // library freed (the product-server binding forgotten first when it is that library), then
  // "Module successfully unloaded: " + name, both in the shut-down log.
  void UnloadServerLibrary(const std::string& serverName) override;
  // A timer manager that groups handlers by interval.
  ComPtr<ITimerManager> CreateTimerManagerObject() override;
  // A record that names a COM class gives no module: COM classes cannot be created here (the
  // start-up log says so). Otherwise the base steps.
  ComPtr<IServerModule> CreateServerModule(const std::string& serverName) override;
  // No .NET hosting: no module, and the start-up log says so.
  ComPtr<IServerModule> CreateDotNetServerModule(const std::string& serverName) override;
  void AddShutdownLogLine(const std::string& text) override;
  void AddStartupScreenMessage(const std::string& text) override;

 private:
  void RunStartup();
  void CreateClientCommands();
  void HookApplicationActivation();
  void Teardown();
  void DoQuit();
  // Sends a quit step's command with the buffer "ObjectKind=All|Quit=True" or the given text and
  // answers its "Result" value (empty, with found false, when it gave none).
  std::string SendQuitStep(const std::string& processString, const std::string& parameters, bool& found);
  void CloseAllDocuments();
  void SaveToolsLayoutAndResources();
  void WriteOptionsPageSettings();

  std::unique_ptr<TAsyncNotificationQueue> FAsynchronousNotifications;
  std::vector<std::string> FLastActiveDocs;
  std::vector<std::string> FLastActiveKinds;
  ComPtr<TDocumentPreviewManager> FDocumentPreviewManager;
  ComPtr<TDocumentPreviewHint> FDocumentPreviewHint;
  std::unique_ptr<TLabsManager> FLabsManager;
  std::unique_ptr<gui::TTimer> FFileCheckTimer;
  bool FFilesChangedOutside = false;
  std::unique_ptr<gui::TTimer> FChangedDirectoriesTimer;
  std::unique_ptr<gui::TTimer> FCheckChangedDirectoriesTimer;
  std::vector<std::string> FChangedDirectoriesForReload;
  std::vector<std::string> FChangedDirectories;
  // Each path with its reload decision (0 or 1).
  std::vector<std::pair<std::string, int>> FModifiedDocsToReload;
  std::vector<std::pair<std::string, int>> FCreatedDocsToReload;
  ComPtr<IPluginsRegistry> FPluginsRegistry;
  ComPtr<IUpdatesManager> FUpdatesManager;
  ComPtr<ISaveLoadLayout> FLayoutLoadSaveManager;
  TFastStringList FLoadedPrefList;
  ComPtr<IGUIManager> FGUIManager;
  bool FStarting = false;
  bool FSaveRAFFile = true;
  bool FInstallationRead = false;
  bool FFirstIdlePassDone = false;
  bool FTornDown = false;
  bool FActivationHooked = false;
  std::unique_ptr<TCommandLauncher> FCommandLauncher;
  std::unique_ptr<TProcessControl> FProcessControl;
  // The servers whose start (with its updating servers) is under way, innermost included.
  TFastStringList FStartsUnderWay;
  int32_t FRecoverySaveCount = 0;
  std::optional<std::string> FPlatformVersion;
  std::optional<std::string> FBuildText;
  std::optional<std::string> FProductName;

  // ==== Command line, commands from outside and the hand-off reader (Client2001CommandLine.cpp) ====
 public:
  // The program's command line this object was built with.
  const TCommandLine& CommandLine() const { return FCommandLine; }
  // Handles every argument of the command line in order: an existing item (through the virtual file
  // system; a file, a folder, a pipe or a device) is sent to "%Workfield%:OpenObject" in its long
  // form, so that the product server opens it or says why not; a runnable "ZEB://" address runs its
  // command; a "ZebProcess://" address whose text before "?" ends with "_URL" is opened as a link; a
  // "-R" argument is kept; the settings folder, "ShutdownAfterStart" and the start modes were read
  // at the start. Every other argument is passed over with one line on standard error naming it and
  // why (PassedOverReason, or that the address may not run from outside). Then each kept "-R"
  // command runs, in order (RunExternalCommand). A failing argument does not stop the others.
  void RunCommandLine();
  // The file's long form when it exists; when it exists through the virtual file system,
  // "%Workfield%:OpenObject" is sent with "FileName=" + the escaped path and the answer is the open
  // document of that file (nil when none); a missing path sends nothing and answers nil.
  HRESULT OpenObjectFile(const std::string& path, IServerDocument** document) override;              // 107
  // The same existence rule; then the document kind of the path (content sniffed), the document
  // opened and shown (OpenAndShowDocument) and, when there is one, shown (ShowDocument).
  HRESULT OpenAndShowDocumentFile(const std::string& path, IServerDocument** document) override;     // 106
  // Sends the command at once with the parameters in a buffer of 4096 characters (the parameters'
  // length + 256 when that is more) and the current view as context; an answer with
  // "Result=AddToQueue" and a "Queue" queues the command with the parameters as they were given.
  HRESULT RunExternalCommand(const std::string& processString, const std::string& parameters) override;  // 116
  // Only the queue "AfterLoggedIn" (any case) exists; a command for any other queue is dropped.
  void QueueCommand(const std::string& queueName, const std::string& processString, const std::string& parameters);
  // A text handed over by a later start, handled like one argument: a runnable "ZEB://" address
  // or a "-R" text answers 1 at once (through replyNow, when given) and then runs; a "ZebProcess://"
  // address answers 1 when it was opened (only those ending in "_URL" before "?" are); an existing
  // item is sent to "%Workfield%:OpenObject" as on the command line and answers 1 when that gave a
  // document; an absolute file name (as a later start hands one over) that names nothing is passed
  // over with its line on standard error and answers 1 (there is nothing left for the later start
  // to do). Every other case answers 0.
  int32_t HandleHandedOverText(const std::string& text, const std::function<void(int32_t)>& replyNow = {});
  // The commands waiting for the portal sign-in, oldest first.
  std::deque<std::unique_ptr<TCommandInfo>>& CommandsAfterLoggedIn() { return FCommands_AfterLoggedIn; }

 private:
  TCommandLine FCommandLine;
  std::deque<std::unique_ptr<TCommandInfo>> FCommands_AfterLoggedIn;
  // ==== End of the command-line block ====

  // ==== Reactions, documents and plain overrides (Client2001Reactions.cpp) ====
 public:
  // The base delivers; then the reactions to document, panel-button, portal, system, view and
  // web sign-in notifications run, in that order.
  HRESULT SendNotification(IServerModule* module, INotification* notification) override;          // 6
  // To every running server and handler (the base), then the reactions.
  HRESULT BroadcastNotification(INotification* notification) override;                            // 4
  // Document notification 8 first, then marked as being closed, taken from its window, closed by
  // the base; status-bar pane 1 emptied.
  HRESULT CloseDocument(IServerDocument* document) override;                                       // 5
  HRESULT ShowDocument(IServerDocument* document) override;                                        // 38
  HRESULT AnnounceDocumentShown(IServerDocument* document) override;                               // 39
  HRESULT HideDocument(IServerDocument* document) override;                                        // 40
  // The last active document of the kind when it is open and shown, else the base's search.
  HRESULT GetFirstShownDocumentOfKind(const std::string& kind, IServerDocument** document) override;  // 41
  HRESULT GetCurrentView(IServerDocumentView** view) override;                                     // 13
  HRESULT SetCurrentDocumentView(IServerDocumentView* view) override;                              // 8
  HRESULT GetDocumentKindOfPath(const std::string& path, std::string& kind) override;              // 32
  HRESULT GetDefaultExtension(const std::string& kind, std::string& extension) override;           // 33
  HRESULT GetDocumentKind(const std::string& path, bool sniff, std::string& kind) override;        // 59
  HRESULT GetDocumentKindAndSubKind(const std::string& path, std::string& kind, std::string& subKind) override;  // 76
  HRESULT IsPathOfDocumentKind(const std::string& path, const std::string& kind, bool& isOfKind) override;  // 77
  HRESULT GetDocumentKindCaption(const std::string& kind, std::string& caption) override;          // 83
  HRESULT GetPathKindCaption(const std::string& path, std::string& caption) override;              // 84
  HRESULT AddServerView(IServerView* view) override;                                               // 36
  HRESULT GetServerViewByName(const std::string& name, IServerView** view) override;               // 37
  HRESULT RemoveServerView(IServerView* view) override;                                            // 55
  HRESULT GetDynamicHelpManager(IDynamicHelpManager** manager) override;                           // 64
  HRESULT GetDocumentPreviewManager(IDocumentPreviewManager** manager) override;                   // 67
  HRESULT GetDocumentPreviewHint(IDocumentPreviewHint** hint) override;                            // 68
  HRESULT GetLabsManager(IInterface** manager) override;                                           // 74
  // The process-wide search manager (made on first request) as ISearchManager.
  HRESULT GetSearchManager(IInterface** manager) override;                                         // 85
  // The process-wide ribbon manager as IRibbonManager.
  HRESULT GetRibbonManager(IInterface** manager) override;                                         // 87
  HRESULT GetLayoutSaveLoadManager(ISaveLoadLayout** manager) override;                            // 78
  // The registry's export of the user's command customisations; its path.
  HRESULT SaveUserResourcesForExport(std::string& filePath) override;                              // 79
  // Imports a user resource file, then every installed server's resources are read again.
  HRESULT ImportUserResources(const std::string& filePath) override;                               // 80
  HRESULT ImportUserResourcesEx(const std::string& filePath) override;                             // 81
  HRESULT GetPreferencesVaultGUID(std::string& guid) override;                                     // 96
  HRESULT GetPreferencesRevisionGUID(std::string& guid) override;                                  // 97
  // Group + ":" + name among the preference sets loaded from the vault, any case.
  HRESULT IsPreferenceSetLoaded(const std::string& group, const std::string& name, int32_t& loaded) override;  // 98
  // The sets loaded from the vault (for the vault's loader).
  TFastStringList& LoadedPreferenceSets() { return FLoadedPrefList; }

 private:
  void ReactToNotification(INotification* notification);
  void RunCommandsAfterLoggedIn();
  void SignInThroughWebPage(IInterface* notification);
  ComPtr<IInterface> FDynamicHelpManager;
  std::string FGlobalPrefsVaultGUID;
  std::string FGlobalPrefsRevisionGUID;
  // ==== End of the reactions block ====

  // ==== Preferences through the vault (Client2001Vault.cpp) ====
 public:
  // The user picks preference pages, written to "preferences.zip" in PreferencesReleaseFolder();
  // when that succeeds the folder is released as a new revision of the item that the revision
  // revisionId of the vault vaultId belongs to. Success shows "Preferences have been released to
  // Vault", a failed release an error box with the release's text; a cancelled pick does nothing.
  HRESULT ReleasePreferencesToVault(const std::string& vaultId, const std::string& revisionId) override;  // 95
  // Without the vault file cache or the vault nothing happens; otherwise the revision is fetched
  // into the cache. When its folder holds "released/preferences.zip" the preferences are imported
  // from it silently, the loaded sets become the section names of the archive's list of included
  // files and system notification 22 is broadcast; otherwise "Failed to load revision data" is
  // shown and the loaded sets stay.
  HRESULT LoadPreferencesFromVault(const std::string& vaultId, const std::string& revisionId) override;  // 101
  // When the server manager's current environment configuration has a preferences part with a
  // revision, the vault manager exists and there is a current vault connection: loads the
  // preferences of that revision from the connection's vault and answers true; otherwise false.
  HRESULT ImportPreferencesFromConfiguration(bool& imported);
  // The working folder of a release: the program's temporary folder + "PreferencesData/".
  static std::string PreferencesReleaseFolder();

 private:
  // System notification 24 (an environment configuration was applied): with the same chain as
  // ImportPreferencesFromConfiguration, loads its preferences, remembers the vault and revision,
  // and has the vault manager take the vault (when it has one of that identifier) and then the
  // connection.
  void ApplyConfigurationPreferences();
  // ==== End of the vault block ====

  // ==== The changed-files watch and reload (Client2001ChangedFiles.cpp) ====
 public:
  // On activation and by the re-check timer: nothing before the first idle pass, while a check
  // runs, while quitting or while a reload is pending; otherwise a new check thread gets every
  // running server's documents in start and index order (project groups never) and starts when it
  // has any; the re-check timer is switched on. The folder watch is renewed on the documents' files.
  void StartChangedFilesWatch();
  HRESULT ReportChangedFiles(const std::vector<std::string>& directories, const std::vector<std::string>& modified,
                             const std::vector<std::string>& created) override;                     // 114
  HRESULT CheckFilesChangedOutside() override;                                                       // 115
  // Tells DocumentDirectoryChanged to every document (all) or to those in a reported folder, then
  // forgets the reported folders.
  void NotifyChangedDirectories(bool all);
  // The file-check timer's work (main thread): asks or reloads as ReloadDocumentsModifiedOutside
  // says; the lists are emptied afterwards, also when a step raises.
  void CheckFilesForReload();
  // The open document of the path records the date on disk and, with the decision, reloads itself
  // or is closed and opened again through the design-space server.
  void ReloadChangedDocument(const std::string& path, bool reload);
  // Renews the folder watch on the files of every open document (not project groups).
  void RenewFolderWatch();
  // The running check thread, or the finished one kept until the next start; nil when none.
  TChangedFilesDirectoriesNotificationThread* ChangedFilesThread() const { return FChangedFilesDirectoriesThread.get(); }
  // The one-shot that a watched file's change arms (300 ms, restarted by each further change).
  gui::TTimer* FolderWatchTimer() const { return FFolderWatchTimer.get(); }
  TFileChangeWatch* FolderWatch() const { return FFolderWatch.get(); }
  bool ReloadPending() const { return !FChangedDirectoriesForReload.empty(); }

 private:
  void FolderWatchEvent(const std::string& path);
  void RecheckTimerFired();
  // Waits for a running check thread (its report dropped) and frees it; for the destruction.
  void EndChangedFilesThread();

  std::unique_ptr<TChangedFilesDirectoriesNotificationThread> FChangedFilesDirectoriesThread;
  std::unique_ptr<TFileChangeWatch> FFolderWatch;
  std::unique_ptr<gui::TTimer> FFolderWatchTimer;
  bool FFolderWatchFailureLogged = false;
  // ==== End of the changed-files block ====
};

// ---- The one application object -------------------------------------------------------------------

// Builds the application object on the program's command line with its whole start-up when none
// exists; what the construction raises goes to the caller.
void CreateClient(const TCommandLine& commandLine);
// The instance, or nil.
TClient2001* GetClient2001();
// True while the instance exists and its destructor has not started.
bool IsClientAlive();
// The client version text cached at start-up, and its last dot-separated component.
std::string GetCachedClientVersion();
std::string GetCachedClientVersionBuild();
// Runs the instance's shut-down (ShutdownClient of the program's end).
void ShutdownClient();
