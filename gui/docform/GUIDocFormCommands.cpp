// What the document-tab menu asks of the design space: closing, hiding and saving documents of the
// window, of a document-bar button, of one kind or all but the current one. Every command goes to
// the server that implements the feature "Workfield" ("%Workfield%"), whatever the product server
// is called, synchronously through the application object's command router.
//
// Every document list names its files through EscapeParameterValue, close and hide lists alike and
// also a single document: "|" is legal in a file name here, and unescaped it would split the list so
// that the wrong document is closed or hidden. Every buffer leaves the server room for its answer.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_TextBuffer.h"
#include "common/RT_WorkspaceProjects.h"
#include "common/Rt_Param.h"
#include "catalog/ServerRecords.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/panels/GUIViewComponent.h"

namespace {

constexpr char kFromDocBarList[] = "FromDocBar=True|ObjectKind=DocumentList";

std::string FileNameOf(IServerDocument* document) {
  std::string name;
  if (document) document->GetFileName(name);
  return name;
}

std::string FileNameOf(TViewComponent* view) { return FileNameOf(view ? view->Document() : nullptr); }

// The parameters for the files: "|Document1=" + the first escaped name, and so on.
std::string DocumentListPairs(const std::vector<std::string>& fileNames) {
  std::string pairs;
  int number = 0;
  for (const std::string& name : fileNames) {
    pairs += "|Document";
    pairs += std::to_string(++number);
    pairs += "=";
    pairs += EscapeParameterValue(name);
  }
  return pairs;
}

// Sends "%Workfield%:" + verb with the parameters; the context view goes with it.
void SendToDesignSpace(const std::string& verb, const std::string& parameters, IServerDocumentView* context = nullptr) {
  const std::string command = MakeFeatureServerName("Workfield") + ":" + verb;
  ComPtr<IClient> client = GetClient();
  ComPtr<IProcessLauncher> launcher = client ? client.As<IProcessLauncher>() : ComPtr<IProcessLauncher>();
  if (!launcher) return;
  TTextBuffer buffer(CommandBufferCapacity(parameters, command), parameters);
  launcher->SendCommand(command, buffer, context);
}

// The documents' list as one command, nothing for an empty list.
void SendDocumentList(const std::string& verb, const std::vector<std::string>& fileNames) {
  if (!fileNames.empty()) SendToDesignSpace(verb, kFromDocBarList + DocumentListPairs(fileNames));
}

// A bulk close of the window for the scope, finished also when the scope is left by an exception.
class TBulkCloseScope {
 public:
  explicit TBulkCloseScope(TDocumentForm& form) : FForm(form) { FForm.StartBulkClose(); }
  ~TBulkCloseScope() { FForm.FinishBulkClose(); }
  TBulkCloseScope(const TBulkCloseScope&) = delete;
  TBulkCloseScope& operator=(const TBulkCloseScope&) = delete;

 private:
  TDocumentForm& FForm;
};

TXPDocBarButton* PopupButton(gui::TPopupMenu* menu) {
  return menu ? dynamic_cast<TXPDocBarButton*>(menu->PopupComponent) : nullptr;
}

TViewComponent* ItemView(const TXPDocBarItem* item) { return item ? static_cast<TViewComponent*>(item->FData) : nullptr; }

// Whether the design workspace knows the file as a project.
bool IsWorkspaceProject(const std::string& fileName) {
  ComPtr<IZebWorkSpace> workspace;
  if (Failed(GetWorkspace(workspace.Put())) || !workspace) return false;
  ComPtr<IZebWorkSpaceProjects> projects = workspace.As<IZebWorkSpaceProjects>();
  ComPtr<IZebProject> project;
  return projects && Succeeded(projects->GetProjectForPath(fileName, project.Put())) && project;
}

}  // namespace

// The installed window kind of the file's document kind (content sniffed); nil when none is installed.
TServerWindowKind* InstalledWindowKindOfFile(const std::string& fileName) {
  ComPtr<IClient> client = GetClient();
  std::string kind;
  if (!client || Failed(client->GetDocumentKind(fileName, true, kind)) || kind.empty()) return nullptr;
  return InstalledServers().GetState_WindowKind_ByName(kind);
}

void TDocumentForm::CloseViewComponent(TViewComponent* view) {
  if (!view || !view->Document()) return;
  SendDocumentList("CloseObject", {FileNameOf(view)});
}

void TDocumentForm::CloseDocumentsFromDocBar(gui::TComponent* component) {
  if (auto* button = dynamic_cast<TXPDocBarButton*>(component)) {
    TBulkCloseScope bulk(*this);
    std::vector<std::string> names;
    for (TViewComponent* view : TBinderView::ViewsOf(button))
      if (view->Document()) names.push_back(FileNameOf(view));
    SendDocumentList("CloseObject", names);
    return;
  }
  if (auto* bar = dynamic_cast<TXPDocBarControl*>(component))
    if (TXPDocBarItem* item = bar->ActiveItem()) CloseViewComponent(ItemView(item));
}

void TDocumentForm::HideDocumentView(IServerDocumentView* view) {
  if (!view) return;
  ComPtr<IServerDocument> document;
  if (Failed(view->GetOwnerDocument(document.Put())) || !document) return;
  SendToDesignSpace("HideObject", kFromDocBarList + DocumentListPairs({FileNameOf(document.Get())}), view);
}

void TDocumentForm::MenuItemCloseOneClick(::TObject*) {
  TXPDocBarButton* button = PopupButton(BinderViewPopup);
  TViewComponent* view = button ? ItemView(button->CurrentItem()) : BinderView->CurrentDocumentView();
  CloseViewComponent(view);
}

void TDocumentForm::HideOneInGroup1Click(::TObject*) {
  if (TViewComponent* view = BinderView->CurrentDocumentView()) HideDocumentView(view->ServerDocView());
}

void TDocumentForm::MenuItemCloseClick(::TObject*) {
  if (BinderViewPopup->PopupComponent) CloseDocumentsFromDocBar(BinderViewPopup->PopupComponent);
}

void TDocumentForm::MenuItemHideClick(::TObject*) {
  if (TXPDocBarButton* button = PopupButton(BinderViewPopup)) {
    std::vector<std::string> names;
    for (TViewComponent* view : TBinderView::ViewsOf(button)) names.push_back(FileNameOf(view));
    SendDocumentList("HideObject", names);
    return;
  }
  if (!dynamic_cast<TXPDocBarControl*>(BinderViewPopup->PopupComponent)) return;
  ComPtr<IClient> client = GetClient();
  ComPtr<IServerDocumentView> current;
  if (client && Succeeded(client->GetCurrentView(current.Put()))) HideDocumentView(current.Get());
}

void TDocumentForm::MenuItemCloseAllClick(::TObject*) {
  TBulkCloseScope bulk(*this);
  std::vector<std::string> names;
  for (IServerDocument* document : FDocuments) names.push_back(FileNameOf(document));
  SendDocumentList("CloseObject", names);
}

void TDocumentForm::MenuItemHideAllClick(::TObject*) {
  TBulkCloseScope bulk(*this);
  SendToDesignSpace("HideObject", "FromDocBar=True|ObjectKind=All");
}

void TDocumentForm::MenuItemSaveDocClick(::TObject*) {
  TXPDocBarButton* button = PopupButton(BinderViewPopup);
  TXPDocBarItem* item = button ? button->CurrentItem() : nullptr;
  if (!item) return;
  SendToDesignSpace("SaveObject",
                    "SaveMode=Standard|ObjectKind=DocumentList|Document1=" + EscapeParameterValue(item->FullName()));
}

void TDocumentForm::CloseOrHideAllOther(const std::string& verb) {
  TBulkCloseScope bulk(*this);
  const std::string current = FileNameOf(BinderView->CurrentDocumentView());
  std::vector<std::string> names;
  for (IServerDocument* document : FDocuments) {
    const std::string name = FileNameOf(document);
    if (!SameText(name, current) && !IsWorkspaceProject(name)) names.push_back(name);
  }
  SendDocumentList(verb, names);
}

void TDocumentForm::CloseOrHideOthersInGroup(const std::string& verb) {
  TXPDocBarButton* button = PopupButton(BinderViewPopup);
  if (!button) return;
  std::vector<std::string> names;
  for (int i = 0; i < button->GetItemCount(); ++i)
    if (button->GetItem(i) != button->CurrentItem()) names.push_back(FileNameOf(ItemView(button->GetItem(i))));
  SendDocumentList(verb, names);
}

void TDocumentForm::CloseOrHideDocKind(const std::string& verb) {
  TXPDocBarButton* button = PopupButton(BinderViewPopup);
  TXPDocBarItem* item = button ? button->CurrentItem() : nullptr;
  TServerWindowKind* kind = item ? InstalledWindowKindOfFile(item->FullName()) : nullptr;
  if (!kind) return;
  TBulkCloseScope bulk(*this);
  std::set<std::string> names;
  ComPtr<IClient> client = GetClient();
  int32_t modules = 0;
  if (client) client->GetServerModuleCount(modules);
  for (int32_t m = 0; m < modules; ++m) {
    ComPtr<IServerModule> module;
    if (Failed(client->GetServerModule(m, module.Put())) || !module) continue;
    int32_t count = 0;
    module->GetDocumentCount(count);
    for (int32_t d = 0; d < count; ++d) {
      ComPtr<IServerDocument> document;
      if (Failed(module->GetDocuments(d, document.Put())) || !document) continue;
      std::string documentKind;
      document->GetKind(documentKind);
      if (SameText(documentKind, kind->Name)) names.insert(FileNameOf(document.Get()));
    }
  }
  SendDocumentList(verb, std::vector<std::string>(names.begin(), names.end()));
}
