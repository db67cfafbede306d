#include "client/Client2001Interim.h"
#include "client/Client2001.h"
#include "common/Rt_Locations.h"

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
  FTimer->SetInterval(kIntervalMs);
  FTimer->SetOnTimer([this](::TObject*) { DeliverQueued(); });
  FTimer->SetEnabled(true);
}

TAsyncNotificationQueue::~TAsyncNotificationQueue() { FTimer.reset(); }

HRESULT TAsyncNotificationQueue::Queue(INotification* notification) {
  if (!notification) return E_POINTER;
  std::lock_guard<std::mutex> guard(FLock);
  if (!FClosed) FItems.emplace_back(notification);
  return S_OK;
}

void TAsyncNotificationQueue::Close() {
  FTimer->SetEnabled(false);
  std::lock_guard<std::mutex> guard(FLock);
  FClosed = true;
  FItems.clear();
}

void TAsyncNotificationQueue::DeliverQueued() {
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

int TAsyncNotificationQueue::Count() const {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FItems.size());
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

ComPtr<IInterface> CreateLabsManager(IClient*) { return nullptr; }
ComPtr<ISaveLoadLayout> CreateLayoutSaveLoadManager() { return nullptr; }
ComPtr<IServerView> CreateFavoritesPanelView() { return nullptr; }
ComPtr<IServerView> CreateSnippetsPanelView() { return nullptr; }
void ImportPreviousVersionPreferencesAtStartup() {}
void FreeDocumentDataCollectionsManager() {}
void FreeTextEditorSearchSettings() {}
void OpenLink(const std::string&) {}

// ---- The application object's command-line operations -------------------------------------------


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
