#include "gui/InstanceReceiver.h"

#include <memory>

#include "common/RT_ApiImports.h"
#include "common/RT_ClientImplementation.h"
#include "base/RT_Text.h"
#include "common/RT_TextBuffer.h"
#include "platform/gui/Forms.h"
#include "platform/InstanceListener.h"
#include "platform/gui/Winapi.h"

namespace {

std::unique_ptr<TInstanceListener>& Listener() {
  static std::unique_ptr<TInstanceListener> listener;
  return listener;
}

// The copy-data text: byte count / 2 UTF-16 units, ending at the first zero unit.
std::string CopyDataText(const std::string& data) {
  std::u16string units(data.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                     (static_cast<unsigned char>(data[2 * i + 1]) << 8));
  if (const size_t zero = units.find(u'\0'); zero != std::u16string::npos) units.resize(zero);
  return Utf16ToUtf8(units);
}

bool ClientCanRunCommands() {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  const auto* base = dynamic_cast<const TClient*>(client.Get());
  return !base || !base->Destroying();
}

void RunCopyDataCommand(const std::string& text) {
  if (!ClientCanRunCommands()) return;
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
  if (!form || !form->HandleAllocated()) return;
  if (form->WindowState == gui::TWindowState::wsMinimized) {
    form->WindowState = gui::TWindowState::wsNormal;
    gui::ShowWindow(form->Handle(), gui::SW_RESTORE);
  }
  gui::SetWindowPos(form->Handle(), gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
}

int64_t AnswerRequest(const TInstanceHandOverHandler& handOver, TInstanceRequest& request) {
  if (request.Kind == TInstanceRequest::TKind::CopyData) {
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
  if (Listener()) return true;
  auto listener = std::make_unique<TInstanceListener>();
  auto handler = [handOver = std::move(handOver)](TInstanceRequest& request) -> int64_t {
    try {
      return AnswerRequest(handOver, request);
    } catch (...) {
      // Nothing of a failure here crosses to the other process.
      return 0;
    }
  };
  if (!listener->Start(std::move(handler), error)) return false;
  Listener() = std::move(listener);
  return true;
}

void StopInstanceReceiver() { Listener().reset(); }

bool IsInstanceReceiverRunning() { return Listener() != nullptr; }
