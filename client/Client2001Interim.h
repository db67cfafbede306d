// What the application object's start-up, idle pass and shut-down call of modules that are being
// built at the same time: the timing logs and
// the start-up screen, the main-thread call queue and the asynchronous notifications, the command
// line and the hand-off, the GUI manager and the small services of the window, preference and file
// subsystems. Each line here is the answer the application object can rely on until the module
// itself is there; the call sites use these names and stay as they are when the modules replace
// the lines.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "platform/Framework.h"

// ---- Timing logs and the start-up screen ----
void CreateStartupLog();
void CreateShutdownLog();
void ShowStartupScreen();
void RefreshBuildVersion();
void CloseStartupWindow();
// Hands the product's own splash to the start-up screen.
void UseCustomStartupSplash(IInterface* splash);

// ---- Main-thread call queue ----
bool RunPendingSynchronizations();

// Notifications queued from any thread, broadcast on the main thread by a 50 ms timer: each tick
// takes them off one by one (the lock released before each broadcast) until none is left; a
// broadcast that fails ends the tick and leaves the rest for the next one.
class TAsyncNotificationQueue {
 public:
  using TBroadcast = std::function<void(INotification* notification)>;
  static constexpr unsigned kIntervalMs = 50;
  explicit TAsyncNotificationQueue(TBroadcast broadcast);
  ~TAsyncNotificationQueue();
  // Any thread; after Close nothing is queued.
  HRESULT Queue(INotification* notification);
  // Stops the timer and drops what is queued. Main thread.
  void Close();
  // One tick. Main thread.
  void DeliverQueued();
  int Count() const;
  fw::TTimer* Timer() const { return FTimer.get(); }

 private:
  TBroadcast FBroadcast;
  mutable std::mutex FLock;
  std::deque<ComPtr<INotification>> FItems;
  bool FClosed = false;
  std::unique_ptr<fw::TTimer> FTimer;
};

// ---- Work threads ----
void ShutdownThreadManager();

// ---- Command line and hand-off ----
enum class TStartupMode { Normal, NoDocuments, EmptyWorkspace };
TStartupMode GetStartupMode();
bool HandOverToRunningInstance();
bool IsOtherInstanceRunning();

// ---- GUI manager ----
ComPtr<IGUIManager> CreateGUIManager();
void GUIStartGUI(IGUIManager* manager);
void GUIFinalizeGUI(IGUIManager* manager);
void GUIRememberOpenDocuments(IGUIManager* manager);
void GUIStartBulkClose(IGUIManager* manager);
void GUIFinishBulkClose(IGUIManager* manager);
bool GUISaveWorkspaceLayout(IGUIManager* manager, const std::string& path);
std::string GetUserToolsLayoutFileName();
ComPtr<IDocumentPreviewManager> CreateDocumentPreviewManager();
ComPtr<IDocumentPreviewHint> CreateDocumentPreviewHint();
// The ribbon layer's current-context hook and its finalisation.
void SetRibbonCurrentContextHook();
void FinalizeRibbonManager();

// ---- Small services ----
ComPtr<IInterface> CreateLabsManager(IClient* client);
ComPtr<ISaveLoadLayout> CreateLayoutSaveLoadManager();
ComPtr<IServerView> CreateFavoritesPanelView();
ComPtr<IServerView> CreateSnippetsPanelView();
void ImportPreviousVersionPreferencesAtStartup();
void FreeDocumentDataCollectionsManager();
void FreeTextEditorSearchSettings();
void OpenLink(const std::string& address);
