#include "gui/GUIManager.h"

#include <algorithm>
#include <utility>

#include "client/StartupLogs.h"
#include "common/RT_ErrorInfo.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "preferences/SystemPreferences.h"

namespace {

int32_t Bool32(bool value) { return value ? -1 : 0; }

// An operation that needs document windows or layouts, which this build does not have.
HRESULT NotAvailable(const char* operation) {
  return SafeCall([&] {
    throw Exception(std::string(operation) + " needs document windows, which this build does not have");
  });
}

// Clears a window or view out-parameter and succeeds: there is none.
template <class T>
HRESULT NoneFound(T*& out) {
  out = nullptr;
  return S_OK;
}

// The text with every CR LF pair made one blank.
std::string JoinLines(const std::string& text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      joined += ' ';
      ++i;
    } else {
      joined += text[i];
    }
  }
  return joined;
}

}  // namespace

HRESULT TGUIManager::HandleNotification(INotification*) { return S_OK; }

// ---- IGUIManager ----------------------------------------------------------------------------------

// No key lookup has a window to look in, so nothing is ever pending or found.
HRESULT TGUIManager::LaunchPendingProcessLauncher() { return S_OK; }

HRESULT TGUIManager::HandleKey(int32_t, int32_t& handled) {
  handled = 0;
  return S_OK;
}

HRESULT TGUIManager::FindKeyBinding(int32_t, int32_t, int32_t, int32_t, int32_t& found) {
  found = 0;
  return S_OK;
}

HRESULT TGUIManager::HandleKeyMessage(uint32_t, uintptr_t, intptr_t, int32_t& handled) {
  handled = 0;
  return S_OK;
}

HRESULT TGUIManager::PopupTreeAtCursor(const std::string&) { return S_OK; }
HRESULT TGUIManager::BeginTransparency(const TRect&) { return S_OK; }
HRESULT TGUIManager::EndTransparency() { return S_OK; }
HRESULT TGUIManager::UpdateTransparency() { return S_OK; }

HRESULT TGUIManager::GetStatusBarText(int32_t index, std::string& text) {
  text.clear();
  return SafeCall([&] {
    auto it = FStatusPanes.find(index);
    if (it != FStatusPanes.end()) text = it->second;
  });
}

HRESULT TGUIManager::SetStatusBarText(int32_t index, const std::string& text) {
  return SafeCall([&] {
    if (index >= 0) {
      FStatusPanes[index] = text;
    } else if (index == -1) {
      FStatusPanes.clear();
    } else if (index == -3) {
      FKeptStatusPanes.push_back(FStatusPanes);
    } else if (index == -4 && !FKeptStatusPanes.empty()) {
      FStatusPanes = std::move(FKeptStatusPanes.back());
      FKeptStatusPanes.pop_back();
    }
  });
}

// ---- IClientGUIManager ----------------------------------------------------------------------------

HRESULT TGUIManager::StartGUI() {
  FStarted = true;
  return S_OK;
}

HRESULT TGUIManager::FinalizeGUI() {
  return SafeCall([&] {
    FServerViews.clear();
    FDocuments.clear();
  });
}

HRESULT TGUIManager::StartBulkClose() {
  ++FBulkCloseDepth;
  return S_OK;
}

HRESULT TGUIManager::FinishBulkClose() {
  if (FBulkCloseDepth > 0) --FBulkCloseDepth;
  return S_OK;
}

HRESULT TGUIManager::GetGUIManagerObject(TGUIManager*& manager) {
  manager = this;
  return S_OK;
}

HRESULT TGUIManager::GetLastActivatedDocForm(TDocumentForm*& form) { return NoneFound(form); }
HRESULT TGUIManager::FindDocumentForm(IServerDocument*, TDocumentForm*& form) { return NoneFound(form); }

HRESULT TGUIManager::CreateDocumentFormForLayout(TToolsLayout*, int32_t, TDocumentForm*& form) {
  form = nullptr;
  return NotAvailable("Creating a document window");
}

HRESULT TGUIManager::RemoveDocumentForm(TDocumentForm*) { return S_OK; }

HRESULT TGUIManager::FindEditorViewDropForm(int32_t, int32_t, int32_t& outside, TDocumentForm*& form) {
  outside = -1;
  return NoneFound(form);
}

HRESULT TGUIManager::FindPanelDropForm(int32_t, int32_t, TPanelSection*, int32_t& dockStyle, TRect& rect,
                                       TPanelSection*& section, TDocumentForm*& form) {
  dockStyle = 4;  // none
  rect = TRect{};
  section = nullptr;
  return NoneFound(form);
}

HRESULT TGUIManager::GetDocumentFormCount(int32_t& count) {
  count = 0;
  return S_OK;
}

HRESULT TGUIManager::GetDocumentForm(int32_t, TDocumentForm*& form) { return NoneFound(form); }
HRESULT TGUIManager::SetCurrentDocumentForm(TDocumentForm*) { return S_OK; }

void TGUIManager::AddDocument(IServerDocument* document) {
  if (!document) return;
  const bool known = std::any_of(FDocuments.begin(), FDocuments.end(),
                                 [&](const ComPtr<IServerDocument>& d) { return d.Get() == document; });
  if (!known) FDocuments.emplace_back(document);
}

HRESULT TGUIManager::ShowDocument(IServerDocument* document) {
  return SafeCall([&] { AddDocument(document); });
}

HRESULT TGUIManager::RemoveDocument(IServerDocument* document) {
  return SafeCall([&] {
    std::erase_if(FDocuments, [&](const ComPtr<IServerDocument>& d) { return d.Get() == document; });
  });
}

HRESULT TGUIManager::RegisterDocument(IServerDocument* document) {
  return SafeCall([&] { AddDocument(document); });
}

HRESULT TGUIManager::GetCurrentDocumentView(IServerDocumentView** view) {
  return SafeCallInterface(view, [] { return ComPtr<IServerDocumentView>(); });
}

HRESULT TGUIManager::ShowEditorView(IServerDocumentView*) { return S_OK; }

HRESULT TGUIManager::AddServerView(IServerView* view) {
  return SafeCall([&] {
    if (!view) throw Exception("No server view was given");
    std::string name;
    OleCheck(view->GetViewName(name));
    int32_t isPanel = 0;
    OleCheck(view->GetIsPanel(isPanel));
    if (!isPanel)
      throw Exception("Cannot add the server view " + name + ". Error: Non-panel server views are not currently supported.");
    ShowStartupMessage("Adding View: " + name);
    FServerViews.emplace_back(view);
  });
}

HRESULT TGUIManager::RemoveServerView(IServerView* view) {
  return SafeCall([&] {
    std::erase_if(FServerViews, [&](const ComPtr<IServerView>& v) { return v.Get() == view; });
  });
}

HRESULT TGUIManager::GetServerViewByName(const std::string& name, IServerView** view) {
  return SafeCallInterface(view, [&] {
    for (const ComPtr<IServerView>& candidate : FServerViews) {
      std::string candidateName;
      OleCheck(candidate->GetViewName(candidateName));
      if (SameText(candidateName, name)) return candidate;
    }
    return ComPtr<IServerView>();
  });
}

HRESULT TGUIManager::GetTitleBarErrorMessage(std::string& message) {
  message = FTitleBarErrorMessage;
  return S_OK;
}

HRESULT TGUIManager::SetTitleBarErrorMessage(const std::string& message) {
  return SafeCall([&] {
    if (SameText(message, FTitleBarErrorMessage)) return;
    FTitleBarErrorMessage = JoinLines(message);
  });
}

// Every window updates, rebuilds or remembers: there is no window.
HRESULT TGUIManager::UpdateDocumentCaptions(IServerDocument*) { return S_OK; }
HRESULT TGUIManager::UpdateAllCaptions() { return S_OK; }
HRESULT TGUIManager::UpdatePanelsForProject() { return S_OK; }
HRESULT TGUIManager::RememberOpenDocuments() { return S_OK; }

HRESULT TGUIManager::IsBarActive(const std::string&, int32_t& active) {
  active = 0;
  return S_OK;
}

HRESULT TGUIManager::ShowHideBar(const std::string&, int32_t) { return S_OK; }
HRESULT TGUIManager::HidePanelInOtherForms(const std::string&) { return S_OK; }
HRESULT TGUIManager::UpdatePanelButtonsLists() { return S_OK; }
HRESULT TGUIManager::ResourcesModified(const std::string&) { return S_OK; }
HRESULT TGUIManager::Customize() { return S_OK; }
HRESULT TGUIManager::SetDocumentFormsUseShadow(int32_t) { return S_OK; }
HRESULT TGUIManager::UpdateDocumentFormsHideBinderViewTabs() { return S_OK; }

HRESULT TGUIManager::GetStatusBarVisible(int32_t clientBar, int32_t& visible) {
  visible = 0;
  return SafeCall([&] {
    const TSystemPreferences& preferences = GetSystemPreferences();
    visible = Bool32(clientBar ? preferences.StatusBarVisible : preferences.CommandStatusBarVisible);
  });
}

HRESULT TGUIManager::SetStatusBarVisible(int32_t clientBar, int32_t visible) {
  return SafeCall([&] {
    TSystemPreferences& preferences = GetSystemPreferences();
    (clientBar ? preferences.StatusBarVisible : preferences.CommandStatusBarVisible) = visible != 0;
  });
}

HRESULT TGUIManager::ChangeActiveDocument(int32_t) { return S_OK; }

HRESULT TGUIManager::SetTransparentByUser(int32_t on) {
  FTransparentByUser = on != 0;
  return S_OK;
}

HRESULT TGUIManager::GetTransparentByUser(int32_t& on) {
  on = Bool32(FTransparentByUser);
  return S_OK;
}

HRESULT TGUIManager::FocusChanged() { return S_OK; }
HRESULT TGUIManager::BeginPanelDrag(TPanelSection*) { return S_OK; }
HRESULT TGUIManager::EndPanelDrag() { return S_OK; }

HRESULT TGUIManager::DisableInterface() {
  FInterfaceDisabled = true;
  return S_OK;
}

HRESULT TGUIManager::EnableInterface() {
  FInterfaceDisabled = false;
  return S_OK;
}

HRESULT TGUIManager::GetCurrentProject(IZebProject** project) {
  return SafeCallInterface(project, [] { return ComPtr<IZebProject>(); });
}

HRESULT TGUIManager::GetCurrentProjectKind(std::string& kind) {
  kind.clear();
  return S_OK;
}

HRESULT TGUIManager::FindViewInAnyForm(const std::string&, TViewComponent*& view) { return NoneFound(view); }

HRESULT TGUIManager::FindView(IServerDocument*, IZebProject*, const std::string&, TViewComponent*& view) {
  return NoneFound(view);
}

HRESULT TGUIManager::GetOrCreateView(IServerDocument*, IZebProject*, const std::string&, TViewComponent*& view) {
  view = nullptr;
  return NotAvailable("Creating a panel view");
}

HRESULT TGUIManager::GetEditorViewCount(IServerDocument*, int32_t& count) {
  count = 0;
  return S_OK;
}

HRESULT TGUIManager::GetDocumentView(IServerDocument*, int32_t, TViewComponent*& view) { return NoneFound(view); }

HRESULT TGUIManager::GetEditorViewByName(IServerDocument*, const std::string&, TViewComponent*& view) {
  return NoneFound(view);
}

HRESULT TGUIManager::GetPanelCategories(IServerDocument*, IZebProject*, int32_t, int32_t, TStringList*) {
  return NotAvailable("Listing the panel categories");
}

HRESULT TGUIManager::GetMultiplePanelInfos(IServerDocument*, IZebProject*, TStringList*) {
  return NotAvailable("Listing the panels of several instances");
}

HRESULT TGUIManager::GetViews(IServerDocument*, IZebProject*, TStringList*) {
  return NotAvailable("Listing the panel views");
}

HRESULT TGUIManager::ShowNewPanelInstance(IServerDocument*, IZebProject*, const std::string&) {
  return NotAvailable("Showing a new panel instance");
}

HRESULT TGUIManager::RemoveViewComponent(TViewComponent*) { return S_OK; }
HRESULT TGUIManager::ToggleHideFloating(int32_t) { return S_OK; }
HRESULT TGUIManager::GetSystemLevelHotkeys(TPLTree*& tree) { return NoneFound(tree); }
HRESULT TGUIManager::ToggleFocusPanelDocument() { return S_OK; }

HRESULT TGUIManager::ApplyWorkspaceLayout(TWorkspaceLayout*) { return NotAvailable("Applying a workspace layout"); }
HRESULT TGUIManager::MergeDefaultLayouts(TWorkspaceLayout*) { return NotAvailable("Merging the default layouts"); }

HRESULT TGUIManager::SaveWorkspaceLayout(const std::string&, int32_t, int32_t, int32_t, int32_t& saved) {
  saved = 0;
  return S_OK;
}

// ---- Accessors ------------------------------------------------------------------------------------

ComPtr<IGUIManager> CreateGUIManager() { return ComPtr<IGUIManager>(NewInstance<TGUIManager>()); }

ComPtr<IClientGUIManager> GetGUIManager() {
  ComPtr<IClient> client = GetClient();
  if (!client) return nullptr;
  ComPtr<IGUIManager> manager;
  OleCheck(client->GetGUIManager(manager.Put()));
  if (!manager) return nullptr;
  return manager.As<IClientGUIManager>();
}

std::string GetUserToolsLayoutFileName() { return SpecialFolder_KorvanApplicationData() + "/UserTools.TLT"; }
