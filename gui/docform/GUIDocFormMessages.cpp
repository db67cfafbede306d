// The document window's messages: requests delivered from the user's other processes (copy-data,
// the instance messages), dropped files, power and session events, system commands, the caption's
// context menu, keys, theme changes and the bar-item edit request.
#include <string>
#include <vector>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBars.h"
#include "gui/InternalClient.h"
#include "catalog/ProductInfo.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientImplementation.h"
#include "common/RT_WorkspaceBatch.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/Rt_Util.h"
#include "gui/ClientGUIManager.h"
#include "gui/InstanceReceiver.h"
#include "gui/docform/GUIDocForm.h"
#include "platform/gui/DeliveredMessages.h"
#include "platform/gui/DragDrop.h"

using namespace gui;

namespace {

TBarItemEditHandler& BarItemEditHandler() {
  static TBarItemEditHandler handler;
  return handler;
}

void OpenDocumentFileByClient(const std::string& path) {
  IInternalClient* client = GetInternalClient();
  if (!client) return;
  ComPtr<IServerDocument> document;
  client->OpenObjectFile(path, document.Put());
}

TDocumentFileOpener& DocumentFileOpener() {
  static TDocumentFileOpener opener = OpenDocumentFileByClient;
  return opener;
}

// The application object exists and is not being destroyed (its mark is set when its destructor
// starts, before its base part goes).
bool ClientIsAlive() {
  ComPtr<IClient> client = GetClient();
  return client && !IsClientDestroying();
}

bool LinksHold(const xpbars::TdxBarItemLinks* links, const void* candidate) {
  if (!links) return false;
  for (int i = 0; i < links->Count(); ++i)
    if (links->GetItem(i) == candidate) return true;
  return false;
}

// The link the message names when the bar manager still holds it (found by address only: the
// request may outlive the link).
xpbars::TdxBarItemLink* LiveItemLink(xpbars::TxpBarManager* manager, const void* candidate) {
  if (!manager || !candidate) return nullptr;
  for (int i = 0; i < manager->Bars()->Count(); ++i)
    if (LinksHold(manager->Bars()->GetItem(i)->ItemLinks(), candidate))
      return static_cast<xpbars::TdxBarItemLink*>(const_cast<void*>(candidate));
  for (int i = 0; i < manager->GetItemCount(); ++i)
    if (auto* sub = dynamic_cast<xpbars::TCustomxpBarSubItem*>(manager->GetItem(i)))
      if (LinksHold(sub->ItemLinks(), candidate))
        return static_cast<xpbars::TdxBarItemLink*>(const_cast<void*>(candidate));
  return nullptr;
}

}  // namespace

TBarItemEditHandler SetBarItemEditHandler(TBarItemEditHandler handler) {
  return std::exchange(BarItemEditHandler(), std::move(handler));
}

TDocumentFileOpener SetDocumentFileOpener(TDocumentFileOpener opener) {
  return std::exchange(DocumentFileOpener(), opener ? std::move(opener) : TDocumentFileOpener(OpenDocumentFileByClient));
}

bool TDocumentForm::Customizing() { return FCustomizing || (FxpBarManager && FxpBarManager->GetIsCustomizing()); }

void TDocumentForm::OpenFilesFromList(const std::vector<std::string>& files) {
  if (files.empty()) return;
  // Several files are one batch of the design workspace, told before the first and after the last.
  ComPtr<IZebWorkSpaceOpenBatch> workspace;
  if (files.size() > 1)
    if (ComPtr<IZebWorkSpace> space; Succeeded(GetWorkspace(space.Put())) && space)
      workspace = space.As<IZebWorkSpaceOpenBatch>();
  if (workspace) workspace->BeginOpenDocumentsBatch();
  const TDocumentFileOpener opener = DocumentFileOpener();
  for (const std::string& file : files) {
    try {
      opener(file);
    } catch (...) {
      // A file that does not open has reported itself; the rest of the list still opens.
    }
  }
  if (workspace) workspace->EndOpenDocumentsBatch();
}

bool TDocumentForm::HandleWindowMessage(TMessage& msg) {
  switch (msg.Msg) {
    case WM_COPYDATA:
      WMCopyData(msg);
      return true;
    case InstanceQueryMessage:
      msg.Result = HandleAllocated() && IsWindowEnabled(Handle()) ? kInstanceReady : kInstanceBusy;
      return true;
    case InstanceProtocolMessage:
      msg.Result = 1;
      return true;
    case InstanceHandOverMessage:
      msg.Result = HandleInstanceHandOver();
      return true;
    case InstallationIdentityMessage:
      msg.Result = static_cast<int32_t>(StringChecksum(GetInstallationUniqueID()));
      return true;
    case WM_DROPFILES:
      WMDropFiles(msg);
      return true;
    case WM_POWERBROADCAST:
      if (msg.WParam == PBT_APMRESUMEAUTOMATIC)
        if (ComPtr<IClient> client = GetClient()) {
          ComPtr<TSystemNotification> notification(NewInstance<TSystemNotification>(100));
          client->BroadcastNotification(static_cast<ISystemNotification*>(notification.Get()));
        }
      msg.Result = 1;
      return true;
    case WM_QUERYENDSESSION:
      FInQueryEndSession = true;
      msg.Result = CloseQuery() ? 1 : 0;
      return true;
    case WM_ENDSESSION:
      // A session that goes on after all lets later close queries ask again.
      if (msg.WParam == 0) FInQueryEndSession = false;
      msg.Result = 1;
      return true;
    case WM_SYSCOMMAND:
      WMSysCommand(msg);
      return true;
    case WM_CONTEXTMENU: {
      TTaskBarForm::Dispatch(msg);
      const LRESULT hit = SendMessage(Handle(), WM_NCHITTEST, 0, msg.LParam);
      if (hit == HTCAPTION) msg.Result = 1;
      return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return HandleKeyFirst(msg);
    case WM_THEMECHANGED:
      TTaskBarForm::Dispatch(msg);
      SetBackgroundPanelVisibility();
      return true;
    case BarItemEditMessage:
      WMBarItemEdit(msg);
      return true;
    default:
      return false;
  }
}

void TDocumentForm::WMCopyData(TMessage& msg) {
  msg.Result = 0;
  const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(msg.LParam);
  if (!record || !ClientIsAlive()) return;
  if (record->dwData != 1 && record->dwData != 2) return;
  const std::string data = record->lpData ? std::string(static_cast<const char*>(record->lpData), record->cbData)
                                          : std::string();
  const std::string text = InstanceCopyDataText(data);
  // Identifier 1 lets the sender go before the command runs; 2 keeps it waiting for the end.
  if (record->dwData == 1) ReplyMessage(0);
  RunInstanceCopyDataCommand(text);
}

void TDocumentForm::WMDropFiles(TMessage& msg) {
  msg.Result = 0;
  const auto drop = reinterpret_cast<HDROP>(msg.WParam);
  std::vector<std::string> files;
  const bool alive = ClientIsAlive();
  if (alive) {
    BringToFront();
    SetForegroundWindow(Handle());
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) files.push_back(DragQueryFileString(drop, i));
  }
  DragFinish(drop);
  if (alive) OpenFilesFromList(files);
}

void TDocumentForm::WMSysCommand(TMessage& msg) {
  const WPARAM command = msg.WParam & 0xFFF0;
  if (Customizing() && (command == SC_MINIMIZE || command == SC_CLOSE)) {
    ShowErrorBox(command == SC_MINIMIZE ? "Please close the customization dialog before minimizing."
                                        : "Please close the customization dialog before exiting.");
    msg.Result = 0;
    return;
  }
  // Alt with a character opens no window menu: the bars take those keys. Alt+Space and Alt+"-" do.
  if (command == SC_KEYMENU && msg.LParam != ' ' && msg.LParam != '-' && !GetCapture()) {
    msg.Result = 1;
    return;
  }
  TTaskBarForm::Dispatch(msg);
}

bool TDocumentForm::HandleKeyFirst(TMessage& msg) {
  if (!ClientIsAlive()) return true;
  ComPtr<IGUIManager> manager;
  if (ComPtr<IClient> client = GetClient(); client && Succeeded(client->GetGUIManager(manager.Put())) && manager) {
    int32_t handled = 0;
    manager->HandleKeyMessage(msg.Msg, msg.WParam, msg.LParam, handled);
    if (handled) {
      msg.Result = 0;
      return true;
    }
  }
  return false;
}

void TDocumentForm::WMBarItemEdit(TMessage& msg) {
  msg.Result = 0;
  const TBarItemEditHandler& handler = BarItemEditHandler();
  if (!handler || !ProductSupportsUIFeature("CustomizeResources", true)) return;
  int32_t loaded = 0;
  if (ComPtr<IClient> client = GetClient()) client->IsPreferenceSetLoaded("WorkspaceManager", "Customizations", loaded);
  if (loaded) return;
  if (xpbars::TdxBarItemLink* link = LiveItemLink(FxpBarManager, reinterpret_cast<const void*>(msg.WParam)))
    handler(FxpBarManager, link);
}
