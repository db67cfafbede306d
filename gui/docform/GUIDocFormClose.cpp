// Closing a document window: the close query (one window quits the application, several ask
// whether to close only this one), what happens when the window closes, and its documents' list.
#include <algorithm>
#include <string>

#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Param.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/Form_QueryExit.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/gui/DragDrop.h"

using namespace gui;

namespace {

TFloatingPanelHandOver& FloatingPanelHandOver() {
  static TFloatingPanelHandOver handOver;
  return handOver;
}

ComPtr<IProcessLauncher> CommandRouter() {
  ComPtr<IClient> client = GetClient();
  return client ? client.As<IProcessLauncher>() : ComPtr<IProcessLauncher>();
}

// The application's quit command: it closes the documents, asks the servers and ends the loop.
void StartQuit() {
  if (ComPtr<IProcessLauncher> router = CommandRouter()) {
    TTextBuffer parameters(256, "");
    router->SendCommand("Client:QuitFromEDAClient", parameters, nullptr);
  }
}

bool ClientIsQuitting() {
  ComPtr<IClient> client = GetClient();
  bool quitting = false;
  if (client) client->IsQuitting(quitting);
  return quitting;
}

}  // namespace

TFloatingPanelHandOver SetFloatingPanelHandOver(TFloatingPanelHandOver handOver) {
  return std::exchange(FloatingPanelHandOver(), std::move(handOver));
}

void TDocumentForm::FormCloseQuery(::TObject*, bool& canClose) {
  canClose = FInQueryEndSession;
  int32_t count = 0;
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->GetDocumentFormCount(count);
  const int answer = count == 1 ? qeaCloseApplication : QueryExit();
  if (answer == qeaCancel) {
    canClose = false;
    return;
  }
  if (answer == qeaCloseApplication) {
    // The window stays open unless the session ends: the quit closes it with the others.
    StartQuit();
    return;
  }
  std::string list;
  int index = 0;
  for (IServerDocument* document : FDocuments) {
    std::string fileName;
    if (document) document->GetFileName(fileName);
    if (!list.empty()) list += "|";
    list += "Document" + std::to_string(++index) + "=" + EscapeParameterValue(fileName);
  }
  if (list.empty()) {
    canClose = true;
    return;
  }
  const std::string parameters = "FromDocBar=True|ObjectKind=DocumentList|" + list;
  const std::string command = "%Workfield%:CloseObject";
  ComPtr<IProcessLauncher> router = CommandRouter();
  if (!router) return;
  // The server writes its answer into the same buffer: it needs room beyond the list.
  TTextBuffer buffer(CommandBufferCapacity(parameters, command), parameters);
  if (Failed(router->SendCommand(command, buffer, nullptr))) return;
  std::string result;
  if (GetParameterValueFromString(buffer.Text(), "Result", result) && SameText(result, "True")) canClose = true;
}

void TDocumentForm::FormClose(::TObject*, TCloseAction& action) {
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  if (manager && !ClientIsQuitting()) {
    int32_t count = 0;
    manager->GetDocumentFormCount(count);
    IDocumentWindow* other = nullptr;
    for (int32_t i = 0; i < count && !other; ++i) {
      IDocumentWindow* window = nullptr;
      if (Succeeded(manager->GetDocumentForm(i, window)) && window && window != this) other = window;
    }
    if (other && FloatingPanelHandOver()) FloatingPanelHandOver()(*this, *other);
  }
  if (FLastHandle) {
    DragAcceptFiles(FLastHandle, false);
    FLastHandle = nullptr;
  }
  UpdateLayout();
  if (TFormLayout* layout = OwnFormLayout()) layout->IsOpen = false;
  if (manager) manager->RemoveDocumentForm(this);
  action = TCloseAction::caFree;
}
