/*
 * Runs the life of the application object, from registration as the one client through an ordered
 * start to a teardown that a failed start and the destructor share. The start creates the
 * managers, reads the installation, and then brings up commands, GUI manager, servers and the last
 * workspace before it announces completion and runs the command line. The first idle pass
 * afterwards creates the timers for changed files. Server start and library handling work on the
 * installed server records, and the interface methods towards the end answer from those records
 * and from members filled during the start or at the first request.
 */
#include "client/Client2001.h"
#include "gui/docform/GUIDocForm.h"

#include "client/AsyncNotifications.h"
#include "client/ChangedFilesWatch.h"
#include "client/ClientCommands.h"
#include "client/ClientRegistry.h"
#include "catalog/DotNetServers.h"
#include "gui/MainThreadQueue.h"
#include "catalog/PLProcessLaunchers.h"
#include "client/SmallClientServices.h"
#include "gui/startup/StartupScreen.h"
#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "gui/startup/StartupLogs.h"
#include "bars/RibbonManager.h"
#include "common/RT_ApiImports.h"
#include "common/RT_OpenLink.h"
#include "platform/SafeCall.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/Rt_EDMS.h"
#include "common/Rt_Param.h"
#include "base/RT_Numbers.h"
#include "common/rt_TimerManager.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileChangeWatch.h"
#include "platform/FolderListing.h"
#include "platform/dotnet/AssemblyFiles.h"
#include "platform/ProcessControl.h"
#include "portal/PortalPreferences.h"
#include "preferences/PluginsRegistry.h"
#include "preferences/UpdatesManager.h"
#include "preferences/PreferenceMigration.h"
#include "preferences/SettingsArchive.h"
#include "preferences/SystemPreferences.h"
#include "gui/DocumentPreview.h"
#include "gui/GUIManager.h"
#include "vfs/docdata/DocumentDataAdding.h"
#include "vfs/docdata/DocumentDataCollectionsManager.h"
#include "vfs/docdata/DocumentDataServerViews.h"
#include "vfs/VFSManager.h"
#include "xp/forms/FormServices.h"

namespace {

// The framework's hourglass cursor.
constexpr int16_t crHourGlass = -11;

// Callers test the result for null, which stands for a server that is not installed.
TServerRecord* RecordOf(const std::string& serverName) { return InstalledServers().GetState_Editor_ByName(serverName); }

// A kept text: read at the first request.
template <class Read>
const std::string& Kept(std::optional<std::string>& slot, Read&& read) {
  // An empty answer is kept too, because the slot then holds a value. A read that throws leaves
  // the slot unset, and the next request reads again.
  if (!slot) slot = read();
  return *slot;
}

}  // namespace

// ---- The one application object -------------------------------------------------------------------

namespace {

TClient2001* gClientInstance = nullptr;
std::string gCachedClientVersion;
std::string gCachedClientVersionBuild;

// The last dot-separated component of a version text ("21.0.8.123" -> "123").
std::string LastVersionComponent(const std::string& version) {
  const size_t dot = version.rfind('.');
  // A text without a dot comes back whole; one that ends with a dot gives an empty text.
  return dot == std::string::npos ? version : version.substr(dot + 1);
}

// The preference pages shown only when the product has the feature.
struct TProductPageFeature {
  const char* PageID;
  const char* Feature;
};
constexpr TProductPageFeature kProductPageFeatures[] = {
    {"VersionControl:LocalHistorySetupForm", "LocalHistory"},
    {"VersionControl:SVNDbLibSetupForm", "SVNLibraries"},
    {"EDMSInterface:InstalledVaults", "Vaults"},
    {"EDesignData:PublishingPreferences", "Publishing"},
};

// Walks the tree below `page` and sets the visibility of the pages named in the table; other pages
// keep theirs. The page passed in is not tested itself, so a root record is left as it is.
void ApplyPageFeatures(TOptionsPageRecord& page) {
  for (int i = 0; i < page.PageCount(); ++i) {
    TOptionsPageRecord& child = *page.GetPage(i);
    const std::string id = child.GetID();
    for (const TProductPageFeature& entry : kProductPageFeatures)
      if (AsciiSameText(id, entry.PageID)) child.FShowInOptionsDialog = ProductSupportsUIFeature(entry.Feature, false);
    ApplyPageFeatures(child);
  }
}

std::unique_ptr<gui::TTimer> MakeTimer(unsigned intervalMs, bool enabled, gui::TNotifyEvent onTimer) {
  auto timer = std::make_unique<gui::TTimer>(nullptr);
  // The timer is switched off while it is set up and switched on last, so it cannot fire with a
  // wrong interval or without its handler.
  timer->SetEnabled(false);
  timer->SetInterval(intervalMs);
  timer->SetOnTimer(std::move(onTimer));
  timer->SetEnabled(enabled);
  return timer;
}

}  // namespace

// The ribbon layer's current context of a document window: its active view. Document windows come
// with the main window; until then none has a context.
IServerDocumentView* DocumentFormCurrentContext(TDocumentForm* /*form*/) { return nullptr; }

TClientSingletonGuard::TClientSingletonGuard() {
  // Both pointers count: a client that is known only to the global accessor also blocks a second
  // one.
  if (gClientInstance || ::GetClient()) throw Exception("Can't create another instance. This is a singleton.");
}

void CreateClient(const TCommandLine& commandLine) {
  // A second call changes nothing, and its command line is ignored.
  if (gClientInstance) return;
  // The pointer is not stored here because the constructor enters the object in gClientInstance
  // itself.
  new TClient2001(TClientStartup::Full, commandLine);
}

TClient2001* GetClient2001() { return gClientInstance; }
// The pointer stays set until the end of the teardown, so the second test is what makes this false
// while the object is being taken apart.
bool IsClientAlive() { return gClientInstance && !IsClientDestroying(); }
std::string GetCachedClientVersion() { return gCachedClientVersion; }
std::string GetCachedClientVersionBuild() { return gCachedClientVersionBuild; }

void ShutdownClient() {
  if (gClientInstance) gClientInstance->Shutdown();
}

// ---- Construction and destruction ----------------------------------------------------------------

TClient2001::TClient2001(TClientStartup startup, TCommandLine commandLine)
    : FProcessControl(std::make_unique<TProcessControl>()), FCommandLine(std::move(commandLine)) {
  // Registered before anything else, so that code called during the start already finds the client
  // through the global accessors.
  gClientInstance = this;
  SetInternalClient(this);
  SetReopenRecordedDocuments(FCommandLine.StartupMode == TStartupMode::Normal);
  // Sorted because the list is searched with Find. Duplicates are accepted so that nested starts
  // of one server each have their own entry and each remove just one.
  FStartsUnderWay.SetSorted(true);
  FStartsUnderWay.SetDuplicates(dupAccept);
  FLoadedPrefList.SetSorted(true);
  RegisterProcessLauncherClasses();
  // This start gives the object its commands and its notification queue and nothing more: no
  // servers, no GUI manager and no file-system managers.
  if (startup == TClientStartup::BaseOnly) {
    CreateClientCommands();
    FAsynchronousNotifications = std::make_unique<TAsyncNotificationQueue>(
        [this](INotification* notification) { OleCheck(BroadcastNotification(notification)); });
    return;
  }
  // C++ runs no destructor for an object whose constructor throws, so the teardown has to be
  // called here before the exception goes on.
  try {
    RunStartup();
  } catch (...) {
    // The partly built object goes through the destruction sequence.
    Teardown();
    throw;
  }
}

void TClient2001::CreateClientCommands() {
  FCommandLauncher = std::make_unique<TCommandLauncher>("Client");
  // "QuitFromEDAClient": the quit with the exit code "ExitCode" (0 when absent or not a number).
  FCommandLauncher->RegisterCommand(
      "QuitFromEDAClient",
      [this](IServerDocumentView*, TTextBuffer& parameters) {
        std::string text;
        int32_t exitCode = 0;
        if (!GetParameterValueFromString(parameters.Text(), "ExitCode", text) || !TryStrToInt(text, exitCode))
          exitCode = 0;
        OleCheck(Quit(exitCode));
      },
      {});
  RegisterClientCommands(*this, *FCommandLauncher);
}

void TClient2001::RunStartup() {
  // The product's descriptor, the file-system providers, the installation and resource files and
  // the default layouts are all looked for in the System folder: while the start runs, they share
  // one listing of it (taken again when the folder changes).
  const platform_fs::TFolderListingScope listings;
  // Steps 3 to 10: managers and lists.
  FPluginsRegistry = CreatePluginsRegistry();
  ClientRegistry().SetPluginsRegistry(FPluginsRegistry.Get());
  GetSystemPreferences().InitProductSpecifiedPrefs();
  // Stays true until the closing steps of the start, thus also while servers start and the command
  // line runs.
  FStarting = true;
  FSaveRAFFile = true;
  FDocumentPreviewManager = CreateDocumentPreviewManager();
  FDocumentPreviewHint = CreateDocumentPreviewHint();
  FLabsManager = std::make_unique<TLabsManager>();
  FAsynchronousNotifications = std::make_unique<TAsyncNotificationQueue>(
      [this](INotification* notification) { OleCheck(BroadcastNotification(notification)); });
  FFilesChangedOutside = false;
  CreateVFSManagers();
  FLayoutLoadSaveManager = CreateLayoutSaveLoadManager();

  // Step 11: the installation; without it the object stays without servers and commands.
  FInstallationRead = ClientRegistry().InitializeFromIni();
  if (FInstallationRead) {
    // A product with its own splash screen gets it later, in StartSystemServers, because the
    // product server has to be running to supply it.
    if (!ProductSupportsUIFeature("CustomSplash", false) && !GetSystemPreferences().SuppressStartupScreen)
      ShowStartupScreen();
    {
      // A program without the options export (a test program) has no saved page settings.
      ComPtr<IOptionsManager> options;
      if (Succeeded(GetOptionsManager(options.Put())) && options) {
        ComPtr<IOptionsReader> reader;
        OleCheck(options->GetOptionsReader("Client", "", reader.Put()));
        if (reader) ImportAllOptionsPageSettings(*reader);
      }
    }
    // Until here the two cached version functions answer empty texts, and a start without an
    // installation leaves them so.
    gCachedClientVersion = GetClientVersion();
    gCachedClientVersionBuild = LastVersionComponent(gCachedClientVersion);
    CreateClientCommands();
    CreateGUIManagerObject();
    SetRibbonCurrentContextHook(&DocumentFormCurrentContext);
    StartSystemServers();
    if (IsFirstRun()) ImportPreviousVersionPreferencesAtStartup();
    if (ProductSupportsUIFeature("Panel_Favorites", false))
      if (ComPtr<IServerView> view = CreateFavoritesPanelView()) OleCheck(AddServerView(view.Get()));
    if (ProductSupportsUIFeature("Panel_Snippets", false))
      if (ComPtr<IServerView> view = CreateSnippetsPanelView()) OleCheck(AddServerView(view.Get()));
    // Step 22: the design workspace, when the product server offers one.
    ComPtr<IZebWorkSpace> workspace;
    // The reference is kept for the whole block: the same workspace is asked for its start-up item
    // after the GUI has started.
    OleCheck(GetWorkspace(workspace.Put()));
    if (workspace) OleCheck(workspace->Slot12());
    // Step 23: the design-data management server manager, when its library is there.
    ComPtr<IEDMS_ZebServerManager> serverManager;
    // A failed lookup just skips this step. Once the manager is there, a failure of one of its
    // calls ends the start through OleCheck.
    if (Succeeded(GetEDMSZebServerManager(serverManager.Put())) && serverManager) {
      ComPtr<IEDMS_ZebServer> current;
      OleCheck(serverManager->Slot12(current.Put()));
      if (!current) {
        ComPtr<IInterface> result;
        OleCheck(serverManager->Slot6(1, result.Put()));
      }
    }
    ShowStartupMessage("Opening last workspace");
    OpenLastWorkspace();
    ShowStartupMessage("Starting GUI manager");
    if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->StartGUI());
    if (GetConnectWithKorvan() == eCWK_Connect && GetPortalSigninAtStartup() &&
        !ProductSupportsUIFeature("LoginViaWebUI", false)) {
      ComPtr<IZebKorvanPortal> portal;
      OleCheck(GetPortalSession(portal.Put()));
      if (portal) {
        ShowStartupMessage("Signing in...");
        OleCheck(portal->SignIn(false, "", 8));
      }
    }
    if (workspace) {
      ComPtr<IZebWorkSpaceStartupItem> item;
      OleCheck(workspace->Slot15(item.Put()));
      if (item) {
        int32_t value = 0;
        OleCheck(item->Slot5(value));
        OleCheck(workspace->Slot13(value));
      }
    }
    // Hooked this late so that switching to and from the program during the earlier steps does not
    // reach the handler.
    HookApplicationActivation();
    ClientRegistry().StartupComplete();
    // Held while it is broadcast: a receiver that takes a reference and lets it go again must not
    // free it under the broadcast.
    ComPtr<TViewNotification> startupComplete(NewInstance<TViewNotification>(6));
    OleCheck(BroadcastNotification(startupComplete->AsNotification()));
    // Set before the command line runs, so that its commands meet a client that already counts as
    // initialised.
    SetInitialized(true);
    RunCommandLine();
  }

  // Step 32.
  bool quitting = false;
  IsQuitting(quitting);
  // The command line may already have asked to quit; the closing steps are then skipped, and no
  // home page opens in a program that is about to end.
  if (quitting) return;
  CloseStartupWindow();
  FStarting = false;
  TrimProcessMemory();
  ApplyProductOptionsPageFeatures();
  if (GetSystemPreferences().OpenTasksIfNothingOpen) {
    ComPtr<IServerDocumentView> view;
    OleCheck(GetCurrentView(view.Put()));
    if (!view) OpenLink("ZEB://Home");
  }
}

void TClient2001::HookApplicationActivation() {
  // Without an application object nothing is hooked and FActivationHooked stays false, so the
  // teardown has nothing to unhook.
  if (!gui::Application) return;
  gui::Application->HookMainWindow(
      [this](gui::TMessage& message) {
        // The handler only listens: it answers false on each path, for the activation message as
        // well as for others.
        if (message.Msg != gui::WM_ACTIVATEAPP || Destroying()) return false;
        if (message.WParam) {
          ApplicationActivated();
        } else {
          ComPtr<TViewNotification> deactivated(NewInstance<TViewNotification>(12));
          BroadcastNotification(deactivated->AsNotification());
        }
        return false;
      },
      this);
  FActivationHooked = true;
}

TClient2001::~TClient2001() { Teardown(); }

void TClient2001::Teardown() {
  // Makes a second call return at once, so the steps below run once per object.
  if (FTornDown) return;
  FTornDown = true;
  // From here on IsClientAlive is false, so a changed-files report still waiting for the main
  // thread returns without using this object.
  MarkClientDestroying();
  // The hook's handler captures this object and has to go while the object is still whole.
  if (FActivationHooked && gui::Application) gui::Application->UnhookMainWindow(this);
  if (IRibbonManagerClient* ribbon = GetRibbonManagerClient()) ribbon->FinalizeAll();
  if (FGUIManager) {
    AddShutdownLogMessage("Finalize GUI Manager");
    if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) gui->ShutdownGUI();
  }
  FCommands_AfterLoggedIn.clear();
  // The worker is ended before the lists and timers of the changed-files check are taken away.
  EndChangedFilesThread();
  FFolderWatch.reset();
  FFolderWatchTimer.reset();
  FChangedDirectoriesForReload.clear();
  FChangedDirectories.clear();
  FModifiedDocsToReload.clear();
  FCreatedDocsToReload.clear();
  FChangedDirectoriesTimer.reset();
  FCheckChangedDirectoriesTimer.reset();
  FFileCheckTimer.reset();
  FLabsManager = nullptr;
  FDocumentPreviewManager = nullptr;
  FDocumentPreviewHint = nullptr;
  // The registered quit command captures this object, so the launcher goes before the object does.
  FCommandLauncher.reset();
  FGUIManager = nullptr;
  if (FAsynchronousNotifications) {
    FAsynchronousNotifications->Close();
    // The null pointer left here is what QueueAsyncNotification tests to refuse late
    // notifications.
    FAsynchronousNotifications.reset();
  }
  FLastActiveDocs.clear();
  FLastActiveKinds.clear();
  FLayoutLoadSaveManager = nullptr;
  // The registry was given a plain pointer, so it must let go before the reference below is
  // released. A different plug-ins registry set in the meantime is left in place.
  if (FPluginsRegistry && ClientRegistry().PluginsRegistry() == FPluginsRegistry.Get())
    ClientRegistry().SetPluginsRegistry(nullptr);
  FPluginsRegistry = nullptr;
  DestroyClient();
  // A base-only start creates no file-system managers, which is why their presence is tested
  // first.
  if (GetVFSFileSystemManager() || GetVFSDriveManager()) {
    AddShutdownLogMessage("Shutting Down VFS System");
    AddShutdownLogMessage("Shutting Down File System");
    FreeVFSManagers();
  }
  FProcessControl.reset();
  FLoadedPrefList.Clear();
  // An object that is not the registered one leaves the global state alone.
  if (gClientInstance == this) {
    gClientInstance = nullptr;
    SetInternalClient(nullptr);
    SetReopenRecordedDocuments(true);
  }
}

// ---- Start of the system servers -----------------------------------------------------------------

void TClient2001::StartSystemServers() {
  if (InstalledServers().GetState_Editor_ByName("InstallationManager")) StartServerModule("InstallationManager");
  const bool customSplash = ProductSupportsUIFeature("CustomSplash", false);
  // With a custom splash the refresh waits until the product server's screen has been shown,
  // further down.
  if (!customSplash) RefreshBuildVersion();
  TServerRecord* product = ImplementingServer();
  const TProductInfo* info = ::GetProductInfo();
  // This name is for the error message: the record's name, or the descriptor's when no such server
  // is installed, or an empty text without a descriptor.
  const std::string productName = product ? product->Name : info ? info->ImplementingServerName() : std::string();
  // The program cannot run without this server, so a missing record, a failed start and a server
  // that is not among the running ones all end it. The exception leaves the constructor by way of
  // the teardown.
  if (!product || !StartServerModule(product->Name) || !RunningServerByName(product->Name)) {
    ShowErrorBox("Fatal error: Cannot load design space server " + productName + "! Application will now terminate.");
    if (gui::Application) gui::Application->Terminate();
    throw EAbort();
  }
  if (customSplash && !GetSystemPreferences().SuppressStartupScreen) {
    ComPtr<IInterface> splash;
    OleCheck(GetCustomSplash(splash.Put()));
    ShowStartupScreen(splash.As<ICustomSplashScreen>().Get());
    RefreshBuildVersion();
  }
  // The count is read anew in each round because a start may install servers. A server that
  // already runs, such as the product server, answers at once and is not started twice.
  for (int i = 0; i < InstalledServers().NumServers(); ++i) {
    TServerRecord* record = InstalledServers().GetServer(i);
    if (record->SystemExtension) StartServerModule(record->Name);
  }
}

void TClient2001::OpenLastWorkspace() {
  if (FCommandLine.StartupMode == TStartupMode::EmptyWorkspace) return;
  const std::string text = "ObjectKind=LastWorkspace";
  TTextBuffer parameters(static_cast<int32_t>(text.size()) + 1, text);
  OleCheck(SendCommand("%Workfield%:OpenObject", parameters, nullptr));
}

void TClient2001::ApplyProductOptionsPageFeatures() {
  for (int i = 0; i < InstalledServers().NumServers(); ++i)
    if (TOptionsPageRecord* root = InstalledServers().GetServer(i)->RootOptionsPageRecord()) ApplyPageFeatures(*root);
}

// ---- Idle pass -----------------------------------------------------------------------------------

void TClient2001::IdlePass() {
  // Work that threads hand over through TThread::Synchronize, such as the changed-files report, is
  // run first.
  RunPendingSynchronizations();
  TClient::IdlePass();
  if (!FFirstIdlePassDone) {
    FirstIdlePass();
    // Set after the call, so a first pass that throws is repeated at the next idle.
    FFirstIdlePassDone = true;
  }
}

void TClient2001::FirstIdlePass() {
  // This timer and the next are created switched off and wait to be enabled; the third starts at
  // once and runs one time.
  FChangedDirectoriesTimer = MakeTimer(300, false, [this](::TObject*) { NotifyChangedDirectories(false); });
  FCheckChangedDirectoriesTimer = MakeTimer(30000, false, [this](::TObject*) { RecheckTimerFired(); });
  FFileCheckTimer = MakeTimer(300, true, [this](::TObject*) {
    // Switched off before the check, so that the timer cannot fire again while the check is still
    // running.
    FFileCheckTimer->SetEnabled(false);
    FileCheck();
  });
  // The documents opened during the start-up are watched from here on.
  RenewFolderWatch();
}

HRESULT TClient2001::QueueAsyncNotification(INotification* notification) {
  // The list is gone once destruction has begun: nothing is queued then.
  return FAsynchronousNotifications ? FAsynchronousNotifications->Queue(notification) : S_OK;
}

void TClient2001::CreateGUIManagerObject() {
  // A manager that already exists is kept, so a repeated call does not replace it.
  if (!FGUIManager) FGUIManager = CreateGUIManager();
}

// ---- Server start --------------------------------------------------------------------------------

bool TClient2001::StartServerModule(const std::string& serverName) {
  AddStartupLogMessage("Starting server " + serverName);
  if (Destroying()) return false;
  if (RunningServerByName(serverName)) return true;

  TServerRecord* record = RecordOf(serverName);
  // A command the user chose says why nothing happens.
  if (!record && UserCommandUnderWay()) ReportServerNotInstalled(serverName);
  // The entry stays until this call returns, so the starts made further down can see that this
  // server is under way.
  FStartsUnderWay.Add(serverName);
  // Put back what the start changed, and log its end, however the start ends: the log says that the
  // server started only when it did.
  struct TStartEnd {
    TFastStringList& UnderWay;
    const std::string& Name;
    bool StatusBarKept = false;
    bool Started = false;
    ~TStartEnd() {
      // A destructor that threw while another exception is under way would end the program, so
      // errors in the clean-up are swallowed.
      try {
        int at = 0;
        if (UnderWay.Find(Name, at)) UnderWay.Delete(at);
        if (StatusBarKept) EndStatusBarOperation();
        EndCursor();
        AddStartupLogMessage(Started ? "Server " + Name + "  started" : "Server " + Name + " not started");
      } catch (...) {
      }
    }
  } end{FStartsUnderWay, serverName};
  BeginCursor(crHourGlass);
  if (record) {
    BeginStatusBarOperation();
    // Set after the operation has begun, so the destructor ends just what was really started.
    end.StatusBarKept = true;
    const std::string starting = "Starting " + record->Description + " ...";
    SetStatusBarText(1, starting);
    ShowStartupMessage(starting);
    record->LoadResources();
  }
  const bool started = TClient::StartServerModule(serverName);
  end.Started = started;
  if (record) {
    // A copy: a start may install servers and change the record's lists.
    // A server whose start is under way further up (servers updating each other) is not started
    // again from here.
    const std::vector<std::string> updating = record->UpdatingUIServers;
    for (const std::string& name : updating) {
      TServerRecord* other = RecordOf(name);
      int at = 0;
      // If A lists B and B lists A, starting A starts B, and B finds A still under way and skips
      // it; without the test the two would call each other without end. The results of these
      // starts do not change the answer for the named server.
      if (other && other != record && !FStartsUnderWay.Find(name, at)) StartServerModule(name);
    }
  }
  return started;
}

ComPtr<IServerModule> TClient2001::CreateServerModule(const std::string& serverName) {
  // The COM class is tested first, so a record that has both a COM class and a .NET path counts as
  // COM and gets no module.
  if (TServerRecord* record = RecordOf(serverName); record && !record->COMServer.empty()) {
    AddStartupLogMessage("Server " + serverName + " names the COM class " + record->COMServer +
                         ", which cannot be created on this system");
    return nullptr;
  }
  // A .NET server's library is its assembly, no shared object: the library steps do not apply.
  if (TServerRecord* record = RecordOf(serverName); record && IsDotNetServer(record->ExePath))
    return CreateDotNetServerModule(serverName);
  return TClient::CreateServerModule(serverName);
}

ComPtr<IServerModule> TClient2001::CreateDotNetServerModule(const std::string& serverName) {
  TServerRecord* record = RecordOf(serverName);
  if (!record) return nullptr;
  const std::string assembly = DotNetServerAssemblyFile(record->ExePath);
  // A file without a CLI header is no .NET assembly, so creation is not even tried and the log
  // says why.
  if (!HasCliHeader(assembly)) {
    AddStartupLogMessage("Server " + serverName + " has neither \"ServerFactory\" nor \"PluginFactory\"");
    return nullptr;
  }
  std::string failure;
  ComPtr<IServerModule> module = CreateDotNetServerModuleFrom(assembly, static_cast<IDispatch*>(this), failure);
  if (!module) AddStartupLogMessage("Cannot create the .NET server " + serverName + ": " + failure);
  return module;
}

std::string TClient2001::GetEditorServerName(const std::string& windowKind) {
  const TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName(windowKind);
  // An unknown window kind, or one without an editor, gives an empty name.
  return kind && kind->Editor ? kind->Editor->Name : std::string();
}

HMODULE TClient2001::LoadServerLibrary(const std::string& serverName) {
  TServerRecord* record = RecordOf(serverName);
  if (!record) return 0;
  // The handle is kept in the record, so the library is loaded once and later calls get the same
  // handle.
  if (record->HandleToDLL) return record->HandleToDLL;
  const std::string file = FindSharedLibraryFile(record->ExePath);
  // This preset text is what the log shows when no file was found and a load was never tried.
  std::string error = "no library file for " + record->ExePath;
  // A failed load stores 0, so the next request tries again.
  record->HandleToDLL = file.empty() ? 0 : LoadLibraryHandle(file, error);
  if (!record->HandleToDLL) AddStartupLogMessage("Cannot load the library of server " + serverName + ": " + error);
  return record->HandleToDLL;
}

void TClient2001::UnloadServerLibrary(const std::string& serverName) {
  TServerRecord* record = RecordOf(serverName);
  if (!record || !record->HandleToDLL) return;
  AddShutdownLogMessage("Removing Server DLL: " + serverName);
  // The product-server binding must not keep entries of a library that is gone.
  if (BoundProductServerLibrary() == record->HandleToDLL) UnbindProductServerLibrary();
  FreeLibraryHandle(record->HandleToDLL);
  // With the handle cleared, a second unload returns early and a later LoadServerLibrary loads the
  // file afresh.
  record->HandleToDLL = 0;
  AddShutdownLogMessage("Module successfully unloaded: " + serverName);
}

ComPtr<ITimerManager> TClient2001::CreateTimerManagerObject() { return CreateTimerManager(); }

void TClient2001::AddShutdownLogLine(const std::string& text) { AddShutdownLogMessage(text); }

void TClient2001::AddStartupScreenMessage(const std::string& text) { ShowStartupMessage(text); }

// ---- IClient -------------------------------------------------------------------------------------

HRESULT TClient2001::GetCommandLauncher(ICommandLauncher** launcher) {
  return SafeCallInterface(launcher, [&] { return ComPtr<ICommandLauncher>(FCommandLauncher.get()); });
}

HRESULT TClient2001::GetProcessControl(IProcessControl** control) {
  return SafeCallInterface(control, [&] { return ComPtr<IProcessControl>(FProcessControl.get()); });
}

HRESULT TClient2001::GetGUIManager(IGUIManager** manager) {
  return SafeCallInterface(manager, [&] { return FGUIManager; });
}

HRESULT TClient2001::GetServerRecordCount(int32_t& count) {
  // Set outside the guarded call, so the caller gets 0 when the count cannot be read.
  count = 0;
  return SafeCall([&] { count = InstalledServers().NumServers(); });
}

HRESULT TClient2001::GetServerRecord(int32_t index, IServerRecord** record) {
  return SafeCallInterface(record, [&] { return ComPtr<IServerRecord>(InstalledServers().GetServer(index)); });
}

HRESULT TClient2001::GetServerRecordByEditorName(const std::string& serverName, IServerRecord** record) {
  return SafeCallInterface(record, [&] { return ComPtr<IServerRecord>(RecordOf(serverName)); });
}

HRESULT TClient2001::GetWindowKindByName(const std::string& name, IServerWindowKind** kind) {
  return SafeCallInterface(kind, [&] {
    return ComPtr<IServerWindowKind>(InstalledServers().GetState_WindowKind_ByName(name));
  });
}

HRESULT TClient2001::GetOptionsSetCount(int32_t& count) {
  count = 0;
  return SafeCall([&] { count = InstalledServers().GetOptionsSetCount(); });
}

HRESULT TClient2001::GetOptionsSet(int32_t index, IDocumentOptionsSet** set) {
  return SafeCallInterface(set, [&] { return ComPtr<IDocumentOptionsSet>(InstalledServers().GetOptionsSet(index)); });
}

HRESULT TClient2001::GetOptionsSetByName(const std::string& name, IDocumentOptionsSet** set) {
  return SafeCallInterface(set, [&] {
    return ComPtr<IDocumentOptionsSet>(InstalledServers().GetOptionsSetByName(name));
  });
}

HRESULT TClient2001::GetServerRecordByFeature(const std::string& feature, IServerRecord** record) {
  return SafeCallInterface(record, [&] {
    return ComPtr<IServerRecord>(InstalledServers().GetState_Editor_ByFeature(feature));
  });
}

HRESULT TClient2001::BeginRecoverySave() {
  // Recovery saves may nest: the state stays active until each begin has met its end.
  ++FRecoverySaveCount;
  return S_OK;
}

HRESULT TClient2001::EndRecoverySave() {
  // A surplus end is ignored; a negative count would swallow the next begin and hide a running
  // save.
  if (FRecoverySaveCount > 0) --FRecoverySaveCount;
  return S_OK;
}

HRESULT TClient2001::IsRecoverySaveActive(int32_t& active) {
  active = Bool32(FRecoverySaveCount > 0);
  return S_OK;
}

HRESULT TClient2001::GetProcessLauncherSourceFile(const std::string& launcherId, std::string& fileName) {
  return SafeCallText(fileName, [&] {
    const TProcessLauncher* launcher = TProcessLauncher::ProcessLauncherFromID(launcherId);
    // An unknown launcher gives an empty file name.
    return launcher ? launcher->SourceFile : std::string();
  });
}

HRESULT TClient2001::GetPlatformVersion(std::string& version) {
  return SafeCallText(version, [&] { return Kept(FPlatformVersion, [] { return GetClientVersion(); }); });
}

HRESULT TClient2001::GetBuildText(std::string& text) {
  return SafeCallText(text, [&] { return Kept(FBuildText, [] { return GetFullBuild(); }); });
}

HRESULT TClient2001::GetProductName(std::string& name) {
  return SafeCallText(name, [&] {
    return Kept(FProductName, [] {
      // The leading colons pick the global function; the plain name would mean this class's own
      // method.
      const TProductInfo* info = ::GetProductInfo();
      return info ? info->ProductName() : std::string();
    });
  });
}

HRESULT TClient2001::GetZebUrlCommandData(const std::string& address, std::string& processText,
                                          std::string& parameterText, bool& runnable) {
  // Cleared first, so an address that does not start with the scheme leaves two empty texts and a
  // false flag.
  processText.clear();
  parameterText.clear();
  runnable = false;
  return SafeCall([&] {
    constexpr std::string_view kScheme = "ZEB://";
    if (address.size() < kScheme.size() || !AsciiSameText(std::string_view(address).substr(0, kScheme.size()), kScheme))
      return;
    const std::string rest = address.substr(kScheme.size());
    const size_t question = rest.find('?');
    // Without a "?" the position is npos and the whole rest is the process.
    std::string process = rest.substr(0, question);
    std::string parameters = question == std::string::npos ? std::string() : rest.substr(question);
    auto strip = [](std::string& text) { std::erase_if(text, [](char c) { return c == '/' || c == '?'; }); };
    strip(process);
    strip(parameters);
    constexpr std::string_view kRunnableEnd = "_URL";
    // Tested after the stripping, so "Item_URL/" with a closing slash is runnable as well.
    runnable = process.size() >= kRunnableEnd.size() &&
               AsciiSameText(std::string_view(process).substr(process.size() - kRunnableEnd.size()), kRunnableEnd);
    processText = std::move(process);
    parameterText = std::move(parameters);
  });
}

HRESULT TClient2001::GetProductInfo(IProductInfo** info) {
  return SafeCallInterface(info, [] { return ComPtr<IProductInfo>(::GetProductInfo()); });
}

HRESULT TClient2001::GetUpdatesManager(IUpdatesManager** manager) {
  return SafeCallInterface(manager, [this] {
    // Created at the first request and kept, so later callers share one manager.
    if (!FUpdatesManager) FUpdatesManager = CreateUpdatesManager();
    return FUpdatesManager;
  });
}

HRESULT TClient2001::GetPluginsRegistry(IPluginsRegistry** registry) {
  return SafeCallInterface(registry, [this] { return FPluginsRegistry; });
}

HRESULT TClient2001::AddCurrentViewToFavorites(IServerDocumentView* view, bool snippet, bool& added) {
  // The answer stays false when the call below throws.
  added = false;
  return SafeCall([&] {
    if (snippet) {
      added = CreateSnippetFromDocument(view, false, false);
      return;
    }
    TDocumentView* link = nullptr;
    added = AddDocumentViewToFavorites(view, GetDocumentDataCollectionsManager().CurrentDocViewFolder(), link);
  });
}

HRESULT TClient2001::SplitDocumentAreaVertically() {
  return SafeCall([] {
    ComPtr<IClientGUIManager> gui = ::GetGUIManager();
    // Stays null without a GUI manager or a current document window, and the split is then
    // skipped.
    IDocumentWindow* window = nullptr;
    if (gui) OleCheck(gui->GetCurrentDocumentForm(window));
    if (window) window->SplitDocsVertical();
  });
}

HRESULT TClient2001::GetAccessFeaturesInDevelopment(bool& access) {
  // Access is refused as well when the preference cannot be read.
  access = false;
  return SafeCall([&] { access = GetSystemPreferences().AccessFeaturesInDevelopment; });
}
