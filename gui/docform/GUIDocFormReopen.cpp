// The documents a document window's form layout records: written from the binder view, and reopened
// at start, each tab group's project documents first, then the others, each pass from the group's
// last recorded document to its first; what does not open leaves the layout, and the binder view
// then rebuilds the tab groups.
#include <array>
#include <functional>
#include <string>

#include "base/RT_Text.h"
#include "catalog/ServerRecords.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "common/rt_FileUtil.h"
#include "platform/gui/Winapi.h"
#include "preferences/SystemPreferences.h"
#include "xp/XPExtPanels.h"

namespace {

bool IsProjectKind(const std::string& kind) {
  static constexpr std::array<const char*, 7> kProjectKinds = {
      "PCBPROJECT", "FPGAPROJECT", "EMBEDDEDPROJECT", "SCRIPTPROJECT", "TessanProject", "TessanProjectSource",
      "COREPROJECT"};
  for (const char* project : kProjectKinds)
    if (SameText(kind, project)) return true;
  return false;
}

std::string KindOfPath(IClient& client, const std::string& path) {
  std::string kind;
  if (Failed(client.GetDocumentKind(path, true, kind))) kind.clear();
  return kind;
}

bool gReopenRecordedDocuments = true;

void BroadcastDocument(IClient& client, int32_t code, IServerDocument* document) {
  ComPtr<TDocumentNotification> notification(NewInstance<TDocumentNotification>(code, document));
  client.BroadcastNotification(notification->AsNotification());
}

// The editor view the entry recorded, else the document's first one; nil when it has none.
TViewComponent* EditorViewFor(IClientGUIManager& manager, IServerDocument* document, const std::string& viewName) {
  TViewComponent* view = nullptr;
  if (!viewName.empty() && Succeeded(manager.GetEditorViewByName(document, viewName, view)) && view) return view;
  int32_t count = 0;
  if (Failed(manager.GetEditorViewCount(document, count)) || count <= 0) return nullptr;
  if (Failed(manager.GetEditorView(document, 0, view))) return nullptr;
  return view;
}

}  // namespace

void SetReopenRecordedDocuments(bool on) { gReopenRecordedDocuments = on; }

void TDocumentForm::RememberOpenDocuments() {
  if (FToolsLayout) BinderView->RememberOpenDocuments(FToolsLayout->FormLayout);
}

void TDocumentForm::RestoreDocumentsState() {
  if (FToolsLayout) BinderView->RestoreOpenDocumentsState(FToolsLayout->FormLayout);
}

void TDocumentForm::RestoreLayoutDocuments(bool canOpenDocuments) {
  const TSystemPreferences& preferences = GetSystemPreferences();
  if (!canOpenDocuments || !preferences.RestoreOpenDocuments || !FToolsLayout) return;
  // Ctrl held down while the window opens leaves the recorded documents closed.
  if ((gui::GetKeyState(VK_CONTROL) & 0x8000) == 0 && gReopenRecordedDocuments) ReopenLayoutDocuments();
  // The layout's active document, else the window's first one.
  IServerDocument* active = nullptr;
  const std::string& activeName = FToolsLayout->FormLayout.ActiveDocument;
  if (ComPtr<IClient> client = GetClient(); client && !activeName.empty()) {
    ComPtr<IServerDocument> found;
    if (Succeeded(client->FindOpenDocument(activeName, found.Put())) && ContainsDocument(found.Get()))
      active = found.Get();
  }
  if (!active) active = GetDocument(0);
  if (active) ActivateDocument(active);
}

void TDocumentForm::ReopenLayoutDocuments() {
  ComPtr<IClient> client = GetClient();
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  if (!client || !manager || !FToolsLayout) return;
  if (!BinderView->Visible()) {
    BinderView->VisibleWidth = WorkspacePanel->Width();
    BinderView->VisibleHeight = WorkspacePanel->Height();
  }
  const TSystemPreferences& preferences = GetSystemPreferences();
  TFormLayout& form = FToolsLayout->FormLayout;

  // One recorded document of the leaf; it leaves the leaf when it does not open or shows nowhere.
  const auto reopen = [&](TFractalOpenDocsLayout& leaf, int index, const std::string& kind) {
    TOpenDocumentLayout* entry = leaf.GetOpenDocumentLayout(index);
    const std::string path = entry->DocPath;
    TServerWindowKind* windowKind = InstalledServers().GetState_WindowKind_ByName(kind);
    if (kind.empty() || !windowKind || !preferences.DoRestoreKind(kind)) return;
    ComPtr<IServerDocument> document;
    // Control panels and web applications have no file of their own.
    if (FileExists(path) || windowKind->IsOfWindowKindClass("ControlPanel") ||
        windowKind->IsOfWindowKindClass("WebApp"))
      if (Failed(client->OpenAndShowDocument(kind, path, document.Put()))) document = nullptr;
    if (!document) {
      leaf.RemoveDocument(path);
      return;
    }
    IDocumentWindow* holder = nullptr;
    TDocumentViewComponents* views = nullptr;
    manager->RegisterDocument(document.Get(), holder, views);
    TViewComponent* view = EditorViewFor(*manager, document.Get(), entry->ViewName);
    if (!view) {
      leaf.RemoveDocument(path);
      client->CloseDocument(document.Get());
      return;
    }
    if (holder && holder != this) {
      // Shown in another window already: it stays there.
      leaf.RemoveDocument(path);
      return;
    }
    entry->PointerData = view;
    DoAddDocument(document.Get());
    document->SetIsShown(true);
    BroadcastDocument(*client, 1, document.Get());
    BroadcastDocument(*client, 3, document.Get());
  };

  std::function<void(TFractalOpenDocsLayout&)> walk = [&](TFractalOpenDocsLayout& node) {
    if (!node.IsLeaf()) {
      walk(*node.SubNode1);
      walk(*node.SubNode2);
      return;
    }
    for (bool projects : {true, false})
      for (int i = node.OpenDocumentCount() - 1; i >= 0; --i) {
        const std::string kind = KindOfPath(*client, node.GetOpenDocument(i));
        if (IsProjectKind(kind) == projects) reopen(node, i, kind);
      }
  };
  walk(*form.TopDocumentNode);
  form.TopDocumentNode->RemoveEmptyLeafs();
  BinderView->RestoreOpenDocuments(form);
  SetBackgroundPanelVisibility();
}
