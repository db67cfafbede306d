// The GUI manager's panel lists for servers and the host: the views filed by category, the panels
// that may be created several times, a new instance of such a panel; and the step to the next
// document of the current document's project.
#include <algorithm>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "client/ServerRecords.h"
#include "common/RT_ErrorInfo.h"
#include "gui/GUIManager.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIViewComponent.h"

namespace {

std::string KindOfDocument(IServerDocument* document) {
  std::string kind;
  if (document) OleCheck(document->GetKind(kind));
  return kind;
}

// The workspace hands out no project file names, so a project has no kind here yet (as GetViews).
std::string KindOfProject(IZebProject*) { return {}; }

// " (n)"; empty for 0.
std::string InstanceSuffix(int counter) { return counter == 0 ? std::string() : " (" + std::to_string(counter) + ")"; }

}  // namespace

// ---- Categories -----------------------------------------------------------------------------------

HRESULT TGUIManager::GetPanelCategories(IServerDocument* document, IZebProject* project, int32_t skipDuplicates,
                                        int32_t skipHelpPanels, TStringList* list) {
  return SafeCall([&] {
    if (!list) throw Exception("No list was given for the panel categories");
    list->SetSorted(true);
    std::vector<std::pair<std::string, TViewComponent*>> views;
    GetViewsCore(document, project, views);
    for (const auto& [name, view] : views) {
      if ((skipHelpPanels && view->IsHelpPanel()) || (skipDuplicates && view->IsDuplicate())) continue;
      std::string category = view->Category();
      if (category.empty()) category = "Other";
      int index = 0;
      if (!list->Find(category, index)) index = list->AddObject(category, new TViewComponentList);
      static_cast<TViewComponentList*>(list->Objects(index))->Views.push_back(view);
    }
  });
}

// ---- Panels created several times -----------------------------------------------------------------

std::vector<std::string> TGUIManager::MultiplePanelNames(IServerDocument* document, IZebProject* project) const {
  const std::string documentKind = KindOfDocument(document);
  const std::string projectKind = KindOfProject(project);
  std::vector<std::string> names;
  TInstalledServers& servers = InstalledServers();
  for (int s = 0; s < servers.NumServers(); ++s) {
    TServerRecord* server = servers.GetServer(s);
    for (int p = 0; p < server->NumPanels(); ++p) {
      const TServerPanelInfo* panel = server->GetServerPanelInfo(p);
      if (panel->FMultipleCreation && panel->SupportsDocumentKind(documentKind) &&
          panel->SupportsProjectKind(projectKind))
        names.push_back(panel->FName);
    }
  }
  return names;
}

HRESULT TGUIManager::GetMultiplePanelInfos(IServerDocument* document, IZebProject* project, TStringList* list) {
  return SafeCall([&] {
    if (!list) throw Exception("No list was given for the panel descriptions");
    list->SetSorted(true);
    for (const std::string& name : MultiplePanelNames(document, project)) list->Add(name);
  });
}

// Shows the panel in the current window; without one, its first panel layout in the workspace
// layout is made visible. (The home window of a server view is not looked for yet: that comes with
// the panel operations of the main window.)
void TGUIManager::ShowPanelInstance(const std::string& viewName) {
  if (LastActivatedDocForm) {
    LastActivatedDocForm->ShowHidePanel(viewName, true);
  } else if (TPanelLayout* panel = CurrentWorkspaceLayout().FindPanelLayoutByViewName(viewName)) {
    panel->Visible = true;
  }
}

HRESULT TGUIManager::ShowNewPanelInstance(IServerDocument* document, IZebProject* project,
                                          const std::string& panelName) {
  return SafeCall([&] {
    const std::vector<std::string> multiple = MultiplePanelNames(document, project);
    auto listed = std::find_if(multiple.begin(), multiple.end(), [&](const std::string& name) { return SameText(name, panelName); });
    if (listed == multiple.end()) return;
    const std::string& base = *listed;  // the installed spelling
    std::vector<std::pair<std::string, TViewComponent*>> views;
    GetViewsCore(document, project, views);
    auto viewNamed = [&](const std::string& name) {
      auto it = std::find_if(views.begin(), views.end(), [&](const auto& view) { return SameText(view.first, name); });
      return it == views.end() ? nullptr : it->second;
    };
    auto shownLayout = [](const std::string& name) {
      const TPanelLayout* panel = CurrentWorkspaceLayout().FindPanelLayoutByViewName(name);
      return panel && panel->Visible;
    };
    int counter = 0;
    std::string candidate = base;
    while (viewNamed(candidate) && shownLayout(candidate)) candidate = base + InstanceSuffix(++counter);
    // An instance that exists but is not shown is shown instead of making another one.
    if (TViewComponent* existing = viewNamed(candidate)) {
      ShowPanelInstance(existing->ViewName());
      return;
    }
    TViewComponent* created = nullptr;
    CreateView(base, InstanceSuffix(counter), document, created);
    if (created) ShowPanelInstance(created->ViewName());
  });
}

// ---- The next document of the project -------------------------------------------------------------

HRESULT TGUIManager::ShowNextProjectDocument(int32_t backwards) {
  return SafeCall([&] {
    IServerDocument* current = LastActivatedDocForm ? LastActivatedDocForm->CurrentDocument() : nullptr;
    if (!current) return;
    ComPtr<IZebWorkSpace> workspace;
    if (Failed(::GetWorkspace(workspace.Put())) || !workspace) return;
    std::string fileName;
    OleCheck(current->GetFileName(fileName));
    int32_t count = 0, own = -1;
    OleCheck(workspace->GetSiblingEntryCount(fileName, count, own));
    if (count < 2 || own < 0 || own >= count) return;
    std::vector<std::pair<std::string, std::string>> entries(static_cast<size_t>(count));  // kind text, file
    for (int32_t i = 0; i < count; ++i)
      OleCheck(workspace->GetSiblingEntry(fileName, i, entries[static_cast<size_t>(i)].first,
                                          entries[static_cast<size_t>(i)].second));
    const std::string& ownKind = entries[static_cast<size_t>(own)].first;
    const int32_t step = backwards ? count - 1 : 1;
    for (int32_t k = 1; k < count; ++k) {
      const auto& [kind, file] = entries[static_cast<size_t>((own + k * step) % count)];
      if (!SameText(kind, ownKind)) continue;
      ComPtr<IClient> client = GetClient();
      if (!client) return;
      ComPtr<IServerDocument> opened;
      OleCheck(client->OpenAndShowDocument(KindOfDocument(current), file, opened.Put()));
      if (opened) OleCheck(client->ShowDocument(opened.Get()));
      return;
    }
  });
}
