#include "client/Client2001Interim.h"

#include <algorithm>
#include <filesystem>

#include "client/ClientRegistry.h"
#include "client/ProductInfo.h"
#include "client/ResourceAllocation.h"
#include "client/ResourceFiles.h"
#include "client/ServerRecords.h"
#include "client/StartupLogs.h"
#include "common/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"

// ---- Client registry -----------------------------------------------------------------------------

namespace {

// The installation files of the System folder, sorted by name without regard to case.
std::vector<std::string> SystemInstallationFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(SpecialFolder_KorvanSystem(), ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && name.size() > 4 && AsciiSameText(name.substr(name.size() - 4), ".INS"))
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return AsciiCompareText(a, b) < 0;
  });
  return files;
}

const std::string* FindFile(const std::vector<std::string>& files, const std::string& name) {
  for (const std::string& file : files)
    if (AsciiSameText(std::filesystem::path(file).filename().string(), name)) return &file;
  return nullptr;
}

}  // namespace

bool RegistryInitializeFromIni() {
  const std::vector<std::string> files = SystemInstallationFiles();
  const std::string* platform = FindFile(files, "ZEB.INS");
  if (!platform) {
    ShowErrorBox("Fatal error: Cannot locate ZEB.INS! Application will now terminate.");
    return false;
  }
  if (!ClientRegistry().InstallServer(*platform)) {
    ShowErrorBox("Fatal error loading ZEB.INS! Application will now terminate.");
    return false;
  }
  if (!InstalledServers().GetState_WindowKind_ByName("DefaultEditor")) {
    ShowErrorBox(
        "Fatal error loading ZEB.INS! Could not find DefaultEditor window kind definition. Application will now "
        "terminate.");
    return false;
  }
  for (const std::string& file : files)
    if (&file != platform) ClientRegistry().InstallServer(file);
  if (!ImplementingServer()) {
    ShowErrorBox("Cannot find ProductInfo module");
    return false;
  }
  for (int i = 0; i < InstalledServers().NumServers(); ++i) InstalledServers().GetServer(i)->LoadResources();
  return true;
}

void RegistryStartupComplete() {}

bool RegistrySaveToIni(const std::string& userResourcePath, const std::string& allocationPath, bool writeAllocation,
                       bool /*destroyAllResources*/, std::string& error) {
  TRCSFile file(userResourcePath);
  CollectUserResourcesToSave(file.Resources());
  if (!file.WriteFile(userResourcePath, &error)) return false;
  return !writeAllocation || WriteResourceAllocationFile(allocationPath, InstalledServers(), &error);
}

std::string RegistryUserResourcePath() { return SpecialFolder_KorvanApplicationData() + "/ZEB.RCS"; }
std::string RegistryResourceAllocationPath() { return SpecialFolder_KorvanApplicationData() + "/ZEB.RAF"; }

// ---- Timing logs and the start-up screen ---------------------------------------------------------

void CreateStartupLog() {}
void CreateShutdownLog() {}
void ShowStartupScreen() {}
void RefreshBuildVersion() {}
void CloseStartupWindow() {}
void UseCustomStartupSplash(IInterface* /*splash*/) {}

// ---- Main-thread call queue ----------------------------------------------------------------------

bool RunPendingSynchronizations() { return false; }

TAsyncNotificationQueue::TAsyncNotificationQueue(TBroadcast broadcast)
    : FBroadcast(std::move(broadcast)), FTimer(std::make_unique<fw::TTimer>(nullptr)) {
  FTimer->SetInterval(50);
  FTimer->SetOnTimer([this](::TObject*) { Tick(); });
  FTimer->SetEnabled(true);
}

TAsyncNotificationQueue::~TAsyncNotificationQueue() { FTimer.reset(); }

void TAsyncNotificationQueue::Queue(INotification* notification) {
  std::lock_guard<std::mutex> guard(FLock);
  FItems.emplace_back(notification);
}

void TAsyncNotificationQueue::Tick() {
  for (;;) {
    ComPtr<INotification> next;
    {
      std::lock_guard<std::mutex> guard(FLock);
      if (FItems.empty()) return;
      next = std::move(FItems.front());
      FItems.pop_front();
    }
    FBroadcast(next.Get());
  }
}

size_t TAsyncNotificationQueue::Count() {
  std::lock_guard<std::mutex> guard(FLock);
  return FItems.size();
}

// ---- Work threads --------------------------------------------------------------------------------

void ShutdownThreadManager() {}

// ---- Command line and hand-off -------------------------------------------------------------------

TStartupMode GetStartupMode() { return TStartupMode::Normal; }
bool HandOverToRunningInstance() { return false; }
bool IsOtherInstanceRunning() { return false; }

// ---- GUI manager ---------------------------------------------------------------------------------

ComPtr<IGUIManager> CreateGUIManager() { return nullptr; }
void GUIStartGUI(IGUIManager*) {}
void GUIFinalizeGUI(IGUIManager*) {}
void GUIRememberOpenDocuments(IGUIManager*) {}
void GUIStartBulkClose(IGUIManager*) {}
void GUIFinishBulkClose(IGUIManager*) {}
bool GUISaveWorkspaceLayout(IGUIManager*, const std::string&) { return false; }
std::string GetUserToolsLayoutFileName() { return SpecialFolder_KorvanApplicationData() + "/UserTools.TLT"; }
ComPtr<IDocumentPreviewManager> CreateDocumentPreviewManager() { return nullptr; }
ComPtr<IDocumentPreviewHint> CreateDocumentPreviewHint() { return nullptr; }
void SetRibbonCurrentContextHook() {}
void FinalizeRibbonManager() {}

// ---- Small services ------------------------------------------------------------------------------

ComPtr<IPluginsRegistry> CreatePluginsRegistry() { return nullptr; }
ComPtr<IInterface> CreateLabsManager(IClient*) { return nullptr; }
ComPtr<ISaveLoadLayout> CreateLayoutSaveLoadManager() { return nullptr; }
ComPtr<IServerView> CreateFavoritesPanelView() { return nullptr; }
ComPtr<IServerView> CreateSnippetsPanelView() { return nullptr; }
void ImportPreviousVersionPreferencesAtStartup() {}
void FreeDocumentDataCollectionsManager() {}
void FreeTextEditorSearchSettings() {}
void OpenLink(const std::string&) {}

// ---- The application object's command-line operations -------------------------------------------

#include "client/Client2001.h"

void TClient2001::RunCommandLine() {}

HRESULT TClient2001::OpenAndShowDocumentFile(const std::string&, IServerDocument** document) {
  if (document) *document = nullptr;
  return E_NOTIMPL;
}

HRESULT TClient2001::OpenObjectFile(const std::string&, IServerDocument** document) {
  if (document) *document = nullptr;
  return E_NOTIMPL;
}

HRESULT TClient2001::RunExternalCommand(const std::string&, const std::string&) { return E_NOTIMPL; }
