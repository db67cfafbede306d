/*
 * Runs commands by identifier and connects actions and window events to the application object. A
 * launcher finds the identifier's procedures in its own table, runs them inside SafeCall and
 * refreshes the status bar after an execute. The data module works from the other side: it puts
 * parameters into its one text buffer, sends that through the client's command router and reads
 * the answer from the same buffer. The navigation broadcast uses a file-wide flag to drop nested
 * calls, and the destroyer leaves its work to a posted call.
 */
#include "common/RT_ServerImplementation.h"

#include <memory>

#include "platform/SafeCall.h"
#include "base/RT_Text.h"
#include "common/Rt_Param.h"
#include "platform/gui/ActnList.h"

// ---- TCommandLauncher -----------------------------------------------------------------------------

TCommandLauncher::TCommandLauncher(std::string moduleName) : FModuleName(std::move(moduleName)) {
  // Set while the table is empty, so every identifier is placed by the same comparison that Find
  // later uses on the sorted list.
  FCommandHandlers.SetCaseSensitive(false);
  FCommandHandlers.SetDuplicates(dupIgnore);
  FCommandHandlers.SetSorted(true);
}

TCommandLauncher::~TCommandLauncher() {
  // The table holds plain pointers, so the handlers are freed here, before their entries go.
  for (int i = 0; i < FCommandHandlers.Count(); ++i) delete FCommandHandlers.Objects(i);
  FCommandHandlers.Clear();
}

void TCommandLauncher::RegisterCommand(const std::string& commandId, TCommandExecuteProc execute,
                                       TCommandGetStateProc getState) {
  int index = 0;
  // Looked up before a handler is made: after "Open", registering "OPEN" changes nothing and the
  // new procedures are dropped.
  if (FCommandHandlers.Find(commandId, index)) return;
  auto handler = std::make_unique<TCommandHandler>();
  handler->OnExecute = std::move(execute);
  handler->OnGetState = std::move(getState);
  FCommandHandlers.AddObject(commandId, handler.get());
  // Given up only once the table holds the pointer; if AddObject throws, the unique_ptr still
  // frees the handler.
  handler.release();
}

TCommandHandler* TCommandLauncher::FindHandler(const std::string& commandId) const {
  int index = 0;
  if (!FCommandHandlers.Find(commandId, index)) return nullptr;
  return static_cast<TCommandHandler*>(FCommandHandlers.Objects(index));
}

HRESULT TCommandLauncher::LaunchCommand(const std::string& commandId, TTextBuffer& parameters,
                                        IServerDocumentView* context) {
  return SafeCall([&] {
    TCommandHandler* handler = FindHandler(commandId);
    if (!handler || !handler->OnExecute) return;
    handler->OnExecute(context, parameters);
    // Asked after the command has run, because the command may have changed which view is current;
    // the context passed in is not used for the refresh. A failure from here on makes the whole
    // call answer a failure, although the command itself has already run.
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    ComPtr<IServerDocumentView> current;
    OleCheck(client->GetCurrentView(current.Put()));
    if (current) {
      OleCheck(current->UpdateStatusBar());
    } else {
      ComPtr<IGUIManager> gui;
      OleCheck(client->GetGUIManager(gui.Put()));
      if (gui)
        for (int pane = 1; pane <= 3; ++pane) OleCheck(gui->SetStatusBarText(pane, ""));
    }
  });
}

HRESULT TCommandLauncher::GetCommandState(const std::string& commandId, TTextBuffer& parameters,
                                          IServerDocumentView* context, int32_t& enabled, int32_t& checked,
                                          int32_t& visible, TTextBuffer& caption, TTextBuffer& imageFile) {
  // Set before SafeCall, so the outputs are defined even when the get-state procedure throws. -1
  // is true as a 32-bit Boolean; UpdateActionStateFunc takes any value but 0 as true.
  enabled = -1;
  checked = 0;
  visible = -1;
  caption.Clear();
  imageFile.Clear();
  return SafeCall([&] {
    TCommandHandler* handler = FindHandler(commandId);
    if (!handler || !handler->OnExecute) {
      enabled = 0;
      visible = 0;
      return;
    }
    if (handler->OnGetState) handler->OnGetState(context, parameters, enabled, checked, visible, caption, imageFile);
  });
}

// ---- TProcessControl ------------------------------------------------------------------------------

HRESULT TProcessControl::GetProcessDepth(int32_t& depth) {
  depth = FProcessDepth;
  return S_OK;
}

HRESULT TProcessControl::PostProcess(IServerDocumentView*, const std::string&) {
  // A plain count without a floor, so each PreProcess needs exactly one PostProcess: two nested
  // commands take it from 0 to 2 and back to 0.
  --FProcessDepth;
  return S_OK;
}

HRESULT TProcessControl::PreProcess(IServerDocumentView*, const std::string&) {
  ++FProcessDepth;
  return S_OK;
}

HRESULT TProcessControl::SetProcessDepth(int32_t depth) {
  FProcessDepth = depth;
  return S_OK;
}

// ---- TServerDataModule ----------------------------------------------------------------------------

namespace {

// The application object's command router; nil without an application object.
ComPtr<IProcessLauncher> ClientProcessLauncher() {
  ComPtr<IClient> client = GetClient();
  if (!client) return nullptr;
  return client.As<IProcessLauncher>();
}

// Puts the parameters into the buffer; raises when they do not fit.
void FillBuffer(TTextBuffer& buffer, const std::string& command, const std::string& params) {
  // The capacity includes the terminator, hence ">=": with 65537, a text of 65536 characters fits
  // and one of 65537 raises. The check comes first, so a refused text leaves the buffer as it was.
  if (Utf8Length(params) >= static_cast<size_t>(buffer.Capacity()))
    throw Exception("The parameters of " + command + " are longer than " + std::to_string(buffer.Capacity() - 1) +
                    " characters");
  buffer.SetText(params);
}

}  // namespace

TServerDataModule::TServerDataModule(gui::TComponent* owner) : gui::TDataModule(owner) {}

void TServerDataModule::ExecuteCommandFunc(::TObject*, const std::string& command, std::string& result,
                                           const std::string& params) {
  // The buffer carries the parameters out and the answer back, so without a launcher the result is
  // simply the parameters.
  FillBuffer(FGetStateMem, command, params);
  if (ComPtr<IProcessLauncher> launcher = ClientProcessLauncher())
    OleCheck(launcher->SendCommand(command, FGetStateMem, FDocumentView));
  result = FGetStateMem.Text();
}

void TServerDataModule::UpdateActionStateFunc(::TObject* sender, const std::string& command, std::string& result,
                                              const std::string& extraParams, const std::string& params) {
  std::string all = params;
  // The separator goes in only between two non-empty parts: "A=1" and "B=2" give "A=1|B=2", while
  // one part alone stays as it is.
  if (!params.empty() && !extraParams.empty()) all += "|";
  all += extraParams;
  FillBuffer(FGetStateMem, command, all);
  // These values reach the action unchanged when there is no launcher to ask: enabled, unchecked
  // and visible.
  int32_t enabled = -1;
  int32_t checked = 0;
  int32_t visible = -1;
  TTextBuffer caption(kCaptionCapacity);
  TTextBuffer imageFile(kCaptionCapacity);
  if (ComPtr<IProcessLauncher> launcher = ClientProcessLauncher())
    OleCheck(launcher->QueryCommandState(command, FGetStateMem, FDocumentView, enabled, checked, visible, caption,
                                         imageFile));
  std::string updateCaption;
  // Looked up in params alone, not in extraParams. Clearing the caption is enough, since an empty
  // one leaves the action's own caption in place below.
  if (GetParameterValueFromString(params, "UpdateCaption", updateCaption) && AsciiSameText(updateCaption, "False"))
    caption.Clear();
  if (auto* action = dynamic_cast<gui::TAction*>(sender)) {
    if (!caption.Empty()) action->SetCaption(caption.Text());
    action->SetEnabled(enabled != 0);
    action->SetChecked(checked != 0);
    action->SetVisible(visible != 0);
  }
  result = FGetStateMem.Text();
}

// ---- Navigation -----------------------------------------------------------------------------------

TEventNavigated::TEventNavigated(int32_t code, HWND wnd) : TNotificationWithCode(code), FWnd(wnd) {}

HRESULT TEventNavigated::GetCode(int32_t& code) {
  code = FCode;
  return S_OK;
}

HRESULT TEventNavigated::GetWnd(HWND& window) {
  window = FWnd;
  return S_OK;
}

namespace {
bool gBroadcastingNavigated = false;

// Clears the flag on every way out, also when OleCheck throws. It sets false instead of restoring
// an earlier value, so it may be created only after the flag was seen to be false.
class TBroadcastGuard {
 public:
  TBroadcastGuard() { gBroadcastingNavigated = true; }
  ~TBroadcastGuard() { gBroadcastingNavigated = false; }
  TBroadcastGuard(const TBroadcastGuard&) = delete;
  TBroadcastGuard& operator=(const TBroadcastGuard&) = delete;
};
}  // namespace

void BroadcastNavigatedEvent(HWND wnd, int32_t code) {
  // A receiver that navigates while handling the event comes back here and returns at once;
  // otherwise the two could call each other without end.
  if (gBroadcastingNavigated) return;
  TBroadcastGuard guard;
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<TEventNavigated> event(NewInstance<TEventNavigated>(code, wnd));
  OleCheck(client->BroadcastNotification(event->AsNotification()));
}

// ---- TDelayedDestroyer ----------------------------------------------------------------------------

TDelayedDestroyer::TDelayedDestroyer(TObject* objectToDestroy) : FObjectToDestroy(objectToDestroy) {
  // The captured pointer stays valid until the call runs, because the destructor is private and
  // Destroy is what deletes this object.
  gui::PostCall([this] { Destroy(); });
}

TDelayedDestroyer::~TDelayedDestroyer() = default;

void TDelayedDestroyer::Destroy() {
  // The pointer is not tracked: nobody else may free the object between the posting and this call.
  delete FObjectToDestroy;
  // Must stay last, as no member may be touched afterwards.
  delete this;
}
