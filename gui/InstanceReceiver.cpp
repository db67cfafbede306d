/*
 * Takes requests from other processes through a TInstanceListener and turns each into one integer
 * answer. The listener's callback passes a request to AnswerRequest, which sends it on to a
 * document window if it may go there and one exists, and otherwise answers it here. The exported
 * hand-over and copy-data functions give a window the same handler and command code, so both
 * routes share it. The listener and the hand-over handler live in function-local statics, filled
 * by StartInstanceReceiver and emptied by StopInstanceReceiver.
 */
#include "gui/InstanceReceiver.h"

#include <memory>

#include "common/RT_ApiImports.h"
#include "common/RT_ClientImplementation.h"
#include "base/RT_Text.h"
#include "common/RT_TextBuffer.h"
#include "gui/ClientGUIManager.h"
#include "platform/gui/DeliveredMessages.h"
#include "platform/gui/Forms.h"
#include "platform/InstanceListener.h"
#include "platform/gui/Winapi.h"

namespace {

TInstanceHandOverHandler& HandOverHandler() {
  static TInstanceHandOverHandler handler;
  return handler;
}

std::unique_ptr<TInstanceListener>& Listener() {
  static std::unique_ptr<TInstanceListener> listener;
  return listener;
}

// The copy-data text: byte count / 2 UTF-16 units, ending at the first zero unit.
std::string CopyDataText(const std::string& data) {
  // Integer division drops an odd last byte, which also keeps the index 2 * i + 1 inside the data.
  std::u16string units(data.size() / 2, u'\0');
  // The low byte comes first. The casts to unsigned char stop sign extension: bytes E9 00 must
  // give 00E9, but a signed E9 would fill the high byte with ones.
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                     (static_cast<unsigned char>(data[2 * i + 1]) << 8));
  // What follows the first zero is cut: the units "A", "|", 0, "B" become "A|".
  if (const size_t zero = units.find(u'\0'); zero != std::u16string::npos) units.resize(zero);
  return Utf16ToUtf8(units);
}

bool ClientCanRunCommands() {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  const auto* base = dynamic_cast<const TClient*>(client.Get());
  // A client that is not a TClient has no Destroying state to ask, so it counts as able to run
  // commands.
  return !base || !base->Destroying();
}

void RunCopyDataCommand(const std::string& text) {
  if (!ClientCanRunCommands()) return;
  // Only the first bar splits: "S:P|A=1|B=2" gives process "S:P" and parameters "A=1|B=2". Without
  // a bar, substr takes the whole text as the process and the parameters stay empty.
  const size_t bar = text.find('|');
  const std::string process = text.substr(0, bar);
  const std::string parameters = bar == std::string::npos ? std::string() : text.substr(bar + 1);
  // The parameters and no room for an answer.
  TTextBuffer buffer(static_cast<int32_t>(Utf8Length(parameters)) + 1, parameters);
  try {
    RunServerProcess(process, buffer, nullptr);
  } catch (...) {
    // A failing command has reported through its own status; the sender learns nothing of it.
  }
}

void BringMainFormToFront() {
  gui::TCustomForm* form = gui::Application ? gui::Application->MainForm() : nullptr;
  // HandleAllocated is asked before Handle is used, so a form without a window is left alone.
  if (!form || !form->HandleAllocated()) return;
  if (form->WindowState == gui::TWindowState::wsMinimized) {
    form->WindowState = gui::TWindowState::wsNormal;
    gui::ShowWindow(form->Handle(), gui::SW_RESTORE);
  }
  // The zero position and size are ignored because of the two flags; only the stacking order
  // changes.
  gui::SetWindowPos(form->Handle(), gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
}

// The window that takes outside requests: the GUI manager's current document window, else its
// first in creation order; nil before any window exists.
HWND RequestWindow() {
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  if (!manager) return nullptr;
  IDocumentWindow* window = nullptr;
  if (Failed(manager->GetCurrentDocumentForm(window)) || !window) manager->GetDocumentForm(0, window);
  if (!window) return nullptr;
  HWND handle = window->Handle();
  // A handle that is no longer a window counts as none, so AnswerRequest falls back to its own
  // answers.
  return gui::IsWindow(handle) ? handle : nullptr;
}

// Only the instance messages and copy-data cross to the window: nothing that carries a pointer.
bool IsDeliveredMessage(uint32_t msg) {
  return msg == InstanceQueryMessage || msg == InstanceHandOverMessage || msg == InstanceProtocolMessage ||
         msg == InstallationIdentityMessage;
}

int64_t DeliverToWindow(HWND window, TInstanceRequest& request) {
  // The scope must stay open across SendMessage: while it lasts, an early reply by the window
  // reaches the waiting sender through request.Reply.
  gui::TDeliveredRequestScope scope([&request](gui::LRESULT answer) { request.Reply(answer); });
  if (request.Kind == TInstanceRequest::TKind::CopyData) {
    gui::COPYDATASTRUCT record;
    record.dwData = static_cast<uintptr_t>(request.Identifier);
    record.cbData = static_cast<gui::DWORD>(request.Data.size());
    // The record points into the request's own buffer, which is enough because SendMessage returns
    // only after the window has handled it.
    record.lpData = request.Data.data();
    return gui::SendMessage(window, gui::WM_COPYDATA, 0, reinterpret_cast<gui::LPARAM>(&record));
  }
  return gui::SendMessage(window, request.Msg, 0, 0);
}

int64_t AnswerRequest(const TInstanceHandOverHandler& handOver, TInstanceRequest& request) {
  const bool copyData = request.Kind == TInstanceRequest::TKind::CopyData;
  // The window has precedence; the answers below apply only without one, or to messages that are
  // not delivered, such as InstanceBringToFrontMessage.
  if (copyData || IsDeliveredMessage(request.Msg))
    if (HWND window = RequestWindow()) return DeliverToWindow(window, request);
  if (copyData) {
    if (request.Identifier == 1 || request.Identifier == 2) RunCopyDataCommand(CopyDataText(request.Data));
    return 0;
  }
  switch (request.Msg) {
    case InstanceQueryMessage:
      return IsModalFormShowing() ? kInstanceBusy : kInstanceReady;
    case InstanceProtocolMessage:
      return 1;
    case InstanceBringToFrontMessage:
      BringMainFormToFront();
      return 1;
    case InstanceHandOverMessage:
      if (!handOver) return 0;
      // The reply function refers to this request, so the handler may call it only while it is
      // running and must not store it.
      return handOver([&request](int32_t answer) { request.Reply(answer); });
    default:
      return 0;
  }
}

}  // namespace

bool IsModalFormShowing() {
  if (!gui::Screen) return false;
  for (int i = 0; i < gui::Screen->FormCount(); ++i)
    if (gui::Screen->Forms(i)->FormState() & gui::fsModal) return true;
  return false;
}

bool StartInstanceReceiver(TInstanceHandOverHandler handOver, std::string& error) {
  // A second start reports success but discards the handler it was given.
  if (Listener()) return true;
  auto listener = std::make_unique<TInstanceListener>();
  // The handler is looked up for each request instead of being captured.
  auto handler = [](TInstanceRequest& request) -> int64_t {
    try {
      return AnswerRequest(HandOverHandler(), request);
    } catch (...) {
      // Nothing of a failure here crosses to the other process.
      return 0;
    }
  };
  // The listener is stored only once it has started, so after a failure the receiver counts as
  // stopped and can be started again.
  if (!listener->Start(std::move(handler), error)) return false;
  Listener() = std::move(listener);
  HandOverHandler() = std::move(handOver);
  return true;
}

void StopInstanceReceiver() {
  // The listener closes before the handler is cleared, so it cannot pass on a request that finds
  // the handler gone.
  Listener().reset();
  HandOverHandler() = nullptr;
}

int32_t HandleInstanceHandOver() {
  const TInstanceHandOverHandler& handOver = HandOverHandler();
  if (!handOver || !ClientCanRunCommands()) return 0;
  // ReplyMessage answers the message this thread is handling, so this must run inside the window's
  // message handler.
  return handOver([](int32_t answer) { gui::ReplyMessage(answer); });
}

std::string InstanceCopyDataText(const std::string& data) { return CopyDataText(data); }

void RunInstanceCopyDataCommand(const std::string& text) { RunCopyDataCommand(text); }

bool IsInstanceReceiverRunning() { return Listener() != nullptr; }
