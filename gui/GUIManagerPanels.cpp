// The GUI manager's panel lists for servers and the host: the views filed by category, the panels
// that may be created several times, a new instance of such a panel; the step to the next
// document of the current document's project; and the panel operations on the document windows
// (visibility, showing and hiding, the home window of a server panel, focus and size).
#include <algorithm>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "catalog/ServerRecords.h"
#include "platform/SafeCall.h"
#include "gui/GUIManager.h"
#include "gui/GUIManagerHooks.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIAbstractPanelFrame.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Winapi.h"

namespace {

// No document gives the empty kind, which the panel filters then receive like any other; a failing
// GetKind throws.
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
    // Sorting is switched on first because Find below looks a category up in a sorted list.
    list->SetSorted(true);
    std::vector<std::pair<std::string, TViewComponent*>> views;
    GetViewsCore(document, project, views);
    for (const auto& [name, view] : views) {
      if ((skipHelpPanels && view->IsHelpPanel()) || (skipDuplicates && view->IsDuplicate())) continue;
      std::string category = view->Category();
      // Views without a category share one entry with views whose category really is "Other":
      // categories "", "Other" and "Tools" give two entries, the first holding two views.
      if (category.empty()) category = "Other";
      int index = 0;
      if (!list->Find(category, index)) index = list->AddObject(category, new TViewComponentList);
      // The cast holds only if each entry's object is a TViewComponentList, so the caller must
      // pass an empty list or one filled by this method.
      static_cast<TViewComponentList*>(list->Objects(index))->Views.push_back(view);
    }
  });
}

// ---- Panels created several times -----------------------------------------------------------------

std::vector<std::string> TGUIManager::MultiplePanelNames(IServerDocument* document, IZebProject* project) const {
  // Both kinds are empty when there is no document or project, and a panel must support both to be
  // listed. As KindOfProject returns an empty text for every project, the project test is made
  // with that.
  const std::string documentKind = KindOfDocument(document);
  const std::string projectKind = KindOfProject(project);
  std::vector<std::string> names;
  TInstalledServers& servers = InstalledServers();
  for (int s = 0; s < servers.NumServers(); ++s) {
    TServerRecord* server = servers.GetServer(s);
    for (int p = 0; p < server->NumPanels(); ++p) {
      const TServerPanelInfo* panel = server->GetServerPanelInfo(p);
      // Names are collected in server order, then panel order, and are not checked for repeats.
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

// Shows the panel as ShowPanel does (in the current window or the server panel's home window; without
// a window its first panel layout in the workspace layout is made visible).
void TGUIManager::ShowPanelInstance(const std::string& viewName) { OleCheck(ShowPanel(viewName, -1)); }

HRESULT TGUIManager::ShowNewPanelInstance(IServerDocument* document, IZebProject* project,
                                          const std::string& panelName) {
  // Picks the first instance name that is not both existing and shown, then shows the view of that
  // name or creates it.
  return SafeCall([&] {
    const std::vector<std::string> multiple = MultiplePanelNames(document, project);
    auto listed = std::find_if(multiple.begin(), multiple.end(), [&](const std::string& name) { return SameText(name, panelName); });
    // A name that is not among the multiple panels is ignored, and the call still succeeds.
    if (listed == multiple.end()) return;
    const std::string& base = *listed;  // the installed spelling
    std::vector<std::pair<std::string, TViewComponent*>> views;
    GetViewsCore(document, project, views);
    // Searches the list fetched above, so a view created later in this call would not be found by
    // it.
    auto viewNamed = [&](const std::string& name) {
      auto it = std::find_if(views.begin(), views.end(), [&](const auto& view) { return SameText(view.first, name); });
      return it == views.end() ? nullptr : it->second;
    };
    // Shown is judged by the current workspace layout, not by asking the windows; a name without a
    // panel layout counts as not shown.
    auto shownLayout = [](const std::string& name) {
      const TPanelLayout* panel = CurrentWorkspaceLayout().FindPanelLayoutByViewName(name);
      return panel && panel->Visible;
    };
    // For a base "Log" with "Log" and "Log (1)" both shown, the loop stops at "Log (2)" with
    // counter 2. If "Log (1)" exists but is hidden, it stops there with counter 1 and that view is
    // reused. Counter 0 means the plain name without a suffix.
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
    // When no view was created the pointer is still null and nothing is shown.
    if (created) ShowPanelInstance(created->ViewName());
  });
}

// ---- The next document of the project -------------------------------------------------------------

HRESULT TGUIManager::ShowNextProjectDocument(int32_t backwards) {
  // Walks the sibling entries in a circle from the current document's own position and opens the
  // first one of the same kind. Without a current document, a workspace or a matching sibling it
  // does nothing and succeeds.
  return SafeCall([&] {
    IServerDocument* current = LastActivatedDocForm ? LastActivatedDocForm->CurrentDocument() : nullptr;
    if (!current) return;
    ComPtr<IZebWorkSpace> workspace;
    if (Failed(::GetWorkspace(workspace.Put())) || !workspace) return;
    std::string fileName;
    OleCheck(current->GetFileName(fileName));
    int32_t count = 0, own = -1;
    OleCheck(workspace->GetSiblingEntryCount(fileName, count, own));
    // A single entry leaves nothing to step to, and an own index outside the list would make the
    // indexing below invalid.
    if (count < 2 || own < 0 || own >= count) return;
    std::vector<std::pair<std::string, std::string>> entries(static_cast<size_t>(count));  // kind text, file
    for (int32_t i = 0; i < count; ++i)
      OleCheck(workspace->GetSiblingEntry(fileName, i, entries[static_cast<size_t>(i)].first,
                                          entries[static_cast<size_t>(i)].second));
    const std::string& ownKind = entries[static_cast<size_t>(own)].first;
    // Going back is done by adding count - 1, which keeps the sum positive for the remainder. With
    // count 5 and own 1, backwards visits 0, 4, 3, 2; forwards visits 2, 3, 4, 0. As k stays below
    // count, the own entry is not reached.
    const int32_t step = backwards ? count - 1 : 1;
    for (int32_t k = 1; k < count; ++k) {
      const auto& [kind, file] = entries[static_cast<size_t>((own + k * step) % count)];
      if (!SameText(kind, ownKind)) continue;
      ComPtr<IClient> client = GetClient();
      if (!client) return;
      ComPtr<IServerDocument> opened;
      // The kind passed on comes from the current document itself; the entry's kind text serves
      // only for the comparison above.
      OleCheck(client->OpenAndShowDocument(KindOfDocument(current), file, opened.Put()));
      if (opened) OleCheck(client->ShowDocument(opened.Get()));
      // Only the first match is opened; further siblings of that kind are left for the next call.
      return;
    }
  });
}

// ---- Panels of the document windows -----------------------------------------------------------------

namespace {

// Whether a frame layout of the tools layout holds a visible panel layout of that name.
bool HoldsVisiblePanelLayout(const TToolsLayout* layout, const std::string& viewName) {
  // A window may have no tools layout yet callers pass it on unchecked, so null simply means that
  // no panel is held.
  if (!layout) return false;
  for (int i = 0; i < layout->NumPanelFrames(); ++i)
    if (layout->GetPanelFrame(i)->IsPanelLayoutVisible(viewName)) return true;
  return false;
}

// The application comes to the front with the window.
void BringToFront(IDocumentWindow* window) {
  if (window && window->Handle()) gui::SetForegroundWindow(window->Handle());
}

}  // namespace

bool FindFormShowingPanel(const std::string& viewName, IDocumentWindow*& window) {
  // Cleared first, so window is null whenever the answer is false, also when there is no manager.
  window = nullptr;
  TGUIManager* manager = GUIManagerObject();
  if (!manager) return false;
  for (int i = 0; i < manager->GetDocumentFormCount(); ++i)
    if (IDocumentWindow* candidate = manager->GetDocumentForm(i); candidate && candidate->IsPanelVisible(viewName)) {
      window = candidate;
      return true;
    }
  return false;
}

// Asks the windows about the panel's bar, which is a separate question from IsPanelVisible used
// above.
bool IsPanelBarVisibleInAnyForm(const std::string& viewName) {
  TGUIManager* manager = GUIManagerObject();
  if (!manager) return false;
  for (int i = 0; i < manager->GetDocumentFormCount(); ++i)
    if (IDocumentWindow* window = manager->GetDocumentForm(i); window && window->IsPanelBarVisible(viewName)) return true;
  return false;
}

// The home is not stored in the manager but derived from the tools layouts on each call, so it can
// change as soon as a layout does. The first match in window order wins.
IDocumentWindow* TGUIManager::HomeWindowOfServerView(const std::string& viewName) const {
  for (IDocumentWindow* window : FDocumentForms)
    if (window->ToolsLayout() && window->ToolsLayout()->HandlesServerView(viewName)) return window;
  return nullptr;
}

HRESULT TGUIManager::IsPanelVisible(const std::string& viewName, int32_t& visible) {
  // Set before the guarded call, so the caller reads 0 even when the call fails. The other queries
  // below do the same.
  visible = 0;
  return SafeCall([&] { visible = Bool32(LastActivatedDocForm && LastActivatedDocForm->IsPanelVisible(viewName)); });
}

// Answers whether a view of that name can be found for the current window's document and project;
// no kind is returned. Without a current window the answer stays 0.
HRESULT TGUIManager::QueryCurrentDocumentKind(const std::string& viewName, int32_t& available) {
  available = 0;
  return SafeCall([&] {
    if (IDocumentWindow* window = LastActivatedDocForm)
      available = Bool32(FindViewCore(window->CurrentDocument(), window->CurrentProject(), viewName) != nullptr);
  });
}

// Without an activated window this passes null, and ShowHidePanelInForm then changes only the
// workspace layout.
HRESULT TGUIManager::ShowPanel(const std::string& viewName, int32_t show) {
  return ShowHidePanelInForm(viewName, show, LastActivatedDocForm);
}

// The window comes to the front even if the panel is not visible in it; only the focus depends on
// that.
HRESULT TGUIManager::ApplyPanelOperation(const std::string& viewName) {
  return SafeCall([&] {
    IDocumentWindow* window = LastActivatedDocForm;
    BringToFront(window);
    if (window && window->IsPanelVisible(viewName)) OleCheck(FocusPanel(viewName, window));
  });
}

// Reads the tools layout of the current window, whereas IsPanelVisible asks the window itself.
HRESULT TGUIManager::IsPanelInCurrentForm(const std::string& viewName, int32_t& inForm) {
  inForm = 0;
  return SafeCall([&] {
    inForm = Bool32(LastActivatedDocForm && HoldsVisiblePanelLayout(LastActivatedDocForm->ToolsLayout(), viewName));
  });
}

HRESULT TGUIManager::CanResizePanel(const std::string& viewName, int32_t& canResize) {
  canResize = 0;
  return SafeCall([&] {
    // One window that can resize the panel is enough; -1 is the value for true.
    for (IDocumentWindow* window : FDocumentForms)
      if (window->CanResizePanel(viewName)) {
        canResize = -1;
        return;
      }
  });
}

HRESULT TGUIManager::ResizePanel(const std::string& viewName, int32_t width, int32_t height) {
  return SafeCall([&] { ForEachWindow([&](IDocumentWindow& window) { window.ResizePanel(viewName, width, height); }); });
}

HRESULT TGUIManager::IsPanelInAnyForm(const std::string& viewName, int32_t& inForm) {
  inForm = 0;
  return SafeCall([&] {
    for (IDocumentWindow* window : FDocumentForms)
      if (HoldsVisiblePanelLayout(window->ToolsLayout(), viewName)) {
        inForm = -1;
        return;
      }
  });
}

// Tells whether some window shows the panel, not whether a window merely exists.
HRESULT TGUIManager::DocumentFormExists(const std::string& viewName, int32_t& exists) {
  exists = 0;
  return SafeCall([&] {
    IDocumentWindow* window = nullptr;
    exists = Bool32(FindFormShowingPanel(viewName, window));
  });
}

HRESULT TGUIManager::HidePanelInOtherForms(const std::string& viewName) {
  return SafeCall([&] {
    // A server panel is one view: shown in the current window, it leaves the others, and the
    // current window becomes its home.
    if (!FindServerViewComponent(viewName)) return;
    IDocumentWindow* current = LastActivatedDocForm;
    // Without a current window no home is assigned and the view is hidden in each window visited.
    ForEachWindow([&](IDocumentWindow& window) {
      if (&window == current) return;
      // Visibility has to be asked before HideView, or the panel would no longer count as shown
      // there and the home would not move.
      if (current && window.IsPanelVisible(viewName)) current->SetFormToHandleServerView(viewName);
      window.HideView(viewName);
    });
    if (current) current->SetFocus();
  });
}

// Shows or hides a panel, sending a server panel to its home window and any other panel to the
// window given. Without a window only the layout's flag is set, and an unknown name is ignored.
HRESULT TGUIManager::ShowHidePanelInForm(const std::string& viewName, int32_t show, IDocumentWindow* window) {
  return SafeCall([&] {
    if (!window) {
      if (TPanelLayout* panel = CurrentWorkspaceLayout().FindPanelLayoutByViewName(viewName)) panel->Visible = show != 0;
      return;
    }
    const bool serverView = FindServerViewComponent(viewName) != nullptr;
    // The panel is already at home in this window, so it is shown directly and the other windows
    // are left untouched.
    if (show && serverView && HomeWindowOfServerView(viewName) == window) {
      window->ShowHidePanel(viewName, true);
      return;
    }
    // This step also runs when hiding, and it works from LastActivatedDocForm, not from the window
    // passed in.
    OleCheck(HidePanelInOtherForms(viewName));
    // Looked up only now because the previous step may have changed the home. If window A is
    // current and B is home and shows the panel, A is told to handle it and B hides it before the
    // target is chosen.
    IDocumentWindow* target = serverView ? HomeWindowOfServerView(viewName) : nullptr;
    if (!target) target = window;
    target->ShowHidePanel(viewName, show != 0);
  });
}

HRESULT TGUIManager::FocusPanel(const std::string& viewName, IDocumentWindow* window) {
  return SafeCall([&] {
    BringToFront(window);
    if (window && window->IsPanelVisible(viewName)) window->FocusPanel(viewName);
  });
}

// With the focus in a panel, its name is remembered and the document window gets the focus; the
// next call, with the focus outside the panels, returns to that panel. ApplyPanelOperation focuses
// it only if it is still visible, and with no name remembered nothing happens.
HRESULT TGUIManager::ToggleFocusPanelDocument() {
  return SafeCall([&] {
    IDocumentWindow* window = LastActivatedDocForm;
    if (!window) return;
    TAbstractPanelFrame* frame = PanelFrameOfWindow(gui::GetFocus());
    if (TViewComponent* view = frame ? frame->CurrentView() : nullptr) {
      FLastFocusedPanel = view->ViewName();
      window->SetFocus();
    } else if (!FLastFocusedPanel.empty()) {
      OleCheck(ApplyPanelOperation(FLastFocusedPanel));
    }
  });
}
