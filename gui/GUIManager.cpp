/*
 * Holds the GUI's central state: the list of document windows, the last activated one, the
 * registry of server and document views, the focused panel frame and the status bar counters. A
 * request goes either through ForEachWindow to the listed windows or to LastActivatedDocForm
 * alone. Interface methods that can throw run their body in SafeCall and answer with an HRESULT,
 * while the Core methods do the work and let exceptions out. A document first gets an entry in
 * FViews and is then added to a window. Windows can be made only once a window factory is set, and
 * ShutdownGUI empties the windows before the views are freed.
 */
#include "gui/GUIManager.h"

#include <algorithm>
#include <utility>

#include "base/RT_Classes.h"
#include "base/RT_Text.h"
#include "catalog/CommandTrees.h"
#include "gui/MainThreadQueue.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerRecords.h"
#include "catalog/ServerResources.h"
#include "gui/startup/StartupScreen.h"
#include "platform/SafeCall.h"
#include "common/RT_Win7TaskbarAPI.h"
#include "common/Rt_RuntimeUtils.h"
#include "gui/GUIFloatingWindows.h"
#include "gui/GUIManagerHooks.h"
#include "gui/GUIManagerPrivate.h"
#include "gui/GUIViewRegistry.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/notifications/AnimatedNotificationRunner.h"
#include "gui/panels/GUIAbstractPanelFrame.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/ActiveNotifier.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "preferences/SystemPreferences.h"

namespace {

// Empty until SetDocumentWindowFactory is called. Until then NewDocumentForm returns null and no
// window is added to the list.
TDocumentWindowFactory gWindowFactory;

// The text with every CR LF pair made one blank.
std::string JoinLines(const std::string& text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the pair counts: a lone CR or LF is copied as it is. "a\r\nb" gives "a b", and
    // "a\r\n\r\nb" gives two blanks. The length test keeps a CR at the very end from reading past
    // the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      joined += ' ';
      ++i;
    } else {
      joined += text[i];
    }
  }
  return joined;
}

// The view must not be null, as it is used without a test; the callers check it first.
std::string ViewNameOf(IServerView* view) {
  std::string name;
  OleCheck(view->GetViewName(name));
  return name;
}

// A null document gives an empty kind, so callers can pass on a document they may not have.
std::string KindOf(IServerDocument* document) {
  std::string kind;
  if (document) OleCheck(document->GetKind(kind));
  return kind;
}

// The document kind of the project: the kind of the document open under its file name. The
// workspace does not hand out project file names, so a project has no kind here yet.
std::string ProjectKindOf(IZebProject*) { return {}; }

// The codes of the notifications the GUI manager reacts to.
// System notification: the system preferences changed (the navigation bar setting among them).
constexpr int32_t kSystemPreferencesChanged = 1;
// Document notifications: a document was shown, was destroyed, or its project's documents changed.
constexpr int32_t kDocumentShown = 1;
constexpr int32_t kDocumentProjectChanged = 9;
constexpr int32_t kDocumentDestroyed = 19;

}  // namespace

// ---- Window factory -------------------------------------------------------------------------------

TDocumentWindowFactory SetDocumentWindowFactory(TDocumentWindowFactory factory) {
  // The previous factory is handed back, so a caller can put it in place again later.
  return std::exchange(gWindowFactory, std::move(factory));
}

const TDocumentWindowFactory& DocumentWindowFactory() { return gWindowFactory; }

// ---- Construction ---------------------------------------------------------------------------------

TGUIManager::TGUIManager()
    : FViews(std::make_unique<TGUIViewRegistry>()),
      FSysLevelHotkeys(std::make_unique<TOwnedResource>()),
      FUserPLs(std::make_unique<TUserProcessLauncherList>()),
      FFloating(std::make_unique<TGUIFloatingWindows>()) {
  // The callback keeps a plain pointer to this manager, so the hook must not outlive it. It calls
  // FocusChangedCore without SafeCall, so an exception travels on to the notifier.
  FocusHook = std::make_unique<gui::TCustomActiveNotifier>(nullptr);
  FocusHook->OnActiveControlChange = [this](::TObject*) { FocusChangedCore(); };
  *FSysLevelHotkeys = TOwnedResource(new TPLTree("SystemLevel_", true));
  // Without a client there is nothing to register with. The flag is set from the result of the
  // registration, and the destructor unregisters only if it is set.
  if (ComPtr<IClient> client = GetClient())
    FRegisteredAsHandler = Succeeded(client->RegisterNotificationHandler(this));
}

// Unregistering comes first, so that no notification reaches HandleNotification while the views
// are being freed. The hooks are released next, before the registry they could lead to is emptied.
TGUIManager::~TGUIManager() {
  if (FRegisteredAsHandler)
    if (ComPtr<IClient> client = GetClient()) client->UnregisterNotificationHandler(this);
  ReleaseGUIManagerHooks(*this);
  FViews->ClearServerViews();
  FViews->ClearDocuments();
}

// WM_NULL carries no work of its own, so it serves as a wake-up for the main thread to run queued
// synchronizations. Other messages return early with handled untouched, so they go on to normal
// processing.
void TGUIManager::ApplicationMessage(gui::TMsg& msg, bool& handled) {
  if (msg.message != gui::WM_NULL) return;
  RunPendingSynchronizations();
  handled = true;
}

void TGUIManager::ForEachWindow(const std::function<void(IDocumentWindow&)>& action) const {
  const std::vector<IDocumentWindow*> windows = FDocumentForms;  // an action may close a window
  // The walk uses a copy, and each pointer is looked up in the live list before use. If the action
  // on window A removes window B, B is skipped and C still gets its turn. A window added during
  // the walk is not visited.
  for (IDocumentWindow* window : windows)
    if (std::find(FDocumentForms.begin(), FDocumentForms.end(), window) != FDocumentForms.end()) action(*window);
}

IDocumentWindow* TGUIManager::GetDocumentForm(int index) const {
  // With three windows the valid indexes are 0 to 2; an index outside the range, or any index into
  // an empty list, goes to RaiseListIndexError.
  if (index < 0 || index >= GetDocumentFormCount()) RaiseListIndexError(index);
  return FDocumentForms[static_cast<size_t>(index)];
}

IDocumentWindow* TGUIManager::NewDocumentForm() {
  if (!gWindowFactory) return nullptr;
  // The list keeps plain pointers and nothing here deletes a window. A window must therefore leave
  // through RemoveDocumentForm before it is destroyed, or later walks would use a dead pointer.
  IDocumentWindow* window = gWindowFactory();
  if (window) FDocumentForms.push_back(window);
  return window;
}

// ---- Focus ----------------------------------------------------------------------------------------

void TGUIManager::FocusChangedCore() {
  // Focus moves during a lock are dropped, not queued. LockFocus calls this method once when the
  // last lock goes, which then compares the old frame with wherever the focus is by that time.
  if (FFocusLockCount > 0) return;
  TAbstractPanelFrame* found = PanelFrameOfWindow(gui::GetFocus());
  // The look is refreshed before the comparison, so a focus move within the same frame still
  // redraws it. When the frame did change, both the old and the new one are refreshed.
  if (LastFocusedFrame) LastFocusedFrame->UpdateLook();
  if (found == LastFocusedFrame) return;
  if (found) found->UpdateLook();
  LastFocusedFrame = found;
}

HRESULT TGUIManager::FocusChanged() {
  return SafeCall([&] { FocusChangedCore(); });
}

HRESULT TGUIManager::LockFocus(int32_t lock) {
  return SafeCall([&] {
    // Locks nest: after lock, lock, unlock, unlock the count runs 1, 2, 1, 0 and only the last
    // step catches up on the focus. A surplus unlock is ignored, so the count does not fall below
    // zero.
    if (lock) {
      ++FFocusLockCount;
    } else if (FFocusLockCount > 0 && --FFocusLockCount == 0) {
      FocusChangedCore();
    }
  });
}

// A frame must report its end here, because LastFocusedFrame is a plain pointer and the next focus
// change would call UpdateLook on it. Frames other than the remembered one need no action.
HRESULT TGUIManager::PanelFrameDestroyed(TAbstractPanelFrame* frame) {
  if (frame && frame == LastFocusedFrame) LastFocusedFrame = nullptr;
  return S_OK;
}

// The name stays empty when the focus is outside a panel frame or the frame has no current view.
HRESULT TGUIManager::GetFocusedViewName(std::string& viewName) {
  viewName.clear();
  return SafeCall([&] {
    if (TAbstractPanelFrame* frame = PanelFrameOfWindow(gui::GetFocus()))
      if (TViewComponent* view = frame->CurrentView()) viewName = view->ViewName();
  });
}

// ---- Windows --------------------------------------------------------------------------------------

HRESULT TGUIManager::GetCurrentDocumentForm(IDocumentWindow*& window) {
  // The result can be null, for instance after the last window has been removed, so callers must
  // test it.
  window = LastActivatedDocForm;
  return S_OK;
}

IDocumentWindow* TGUIManager::WindowHoldingDocument(IServerDocument* document) const {
  // A null document is in no window, which lets callers pass on an owner document without testing
  // it. The first window that reports the document wins, so a document is expected in one window
  // at a time.
  if (!document) return nullptr;
  for (IDocumentWindow* window : FDocumentForms)
    if (window->ContainsDocument(document)) return window;
  return nullptr;
}

HRESULT TGUIManager::FindDocumentFormOfDocument(IServerDocument* document, IDocumentWindow*& window) {
  window = nullptr;
  return SafeCall([&] { window = WindowHoldingDocument(document); });
}

HRESULT TGUIManager::CreateDocumentFormForLayout(TToolsLayout* layout, int32_t mayOpenDocuments,
                                                 IDocumentWindow*& window) {
  window = nullptr;
  return SafeCall([&] {
    if (!layout) throw Exception("No tools layout was given for the new document window");
    // The panels of registered server views are marked hidden in the layout before Initialize gets
    // it, so the new window does not start out with them visible.
    for (const auto& [name, view] : FViews->ServerViews())
      if (TPanelLayout* panel = layout->GetPanelLayoutByViewName(name)) panel->Visible = false;
    // With no factory set this ends without a window and without an exception. Callers have to
    // test window as well as the result; ShowDocument falls back to the last activated window in
    // that case.
    window = NewDocumentForm();
    if (window) window->Initialize(layout, mayOpenDocuments != 0);
  });
}

HRESULT TGUIManager::RemoveDocumentForm(IDocumentWindow* window) {
  return SafeCall([&] {
    auto it = std::find(FDocumentForms.begin(), FDocumentForms.end(), window);
    // A window that is not in the list, or was removed before, is ignored, so a second call cannot
    // end the application.
    if (it == FDocumentForms.end()) return;
    FDocumentForms.erase(it);
    // The current window must not point to a removed one, so the first remaining window takes
    // over. With A and B listed and A current, removing A makes B current; removing B leaves A as
    // it is.
    if (LastActivatedDocForm == window) LastActivatedDocForm = FDocumentForms.empty() ? nullptr : FDocumentForms[0];
    // The application ends with its last document window. The null test covers a run without an
    // application object.
    if (FDocumentForms.empty() && gui::Application) gui::Application->Terminate();
  });
}

HRESULT TGUIManager::GetDocumentFormCount(int32_t& count) {
  count = GetDocumentFormCount();
  return S_OK;
}

HRESULT TGUIManager::GetDocumentForm(int32_t index, IDocumentWindow*& window) {
  window = nullptr;
  return SafeCall([&] { window = GetDocumentForm(static_cast<int>(index)); });
}

HRESULT TGUIManager::SetCurrentDocumentForm(IDocumentWindow* window) {
  // The pointer is stored as given and later used directly, so it must be null or a live window.
  // With null, requests meant for the current window do nothing.
  LastActivatedDocForm = window;
  return S_OK;
}

HRESULT TGUIManager::GetCurrentDocumentFormHandle(HWND& handle) {
  handle = LastActivatedDocForm ? LastActivatedDocForm->Handle() : nullptr;
  return S_OK;
}

// ---- Server views ---------------------------------------------------------------------------------

TViewComponent* TGUIManager::FindServerViewComponent(const std::string& viewName) const {
  return FViews->FindServerView(viewName);
}

int TGUIManager::ServerViewCount() const { return static_cast<int>(FViews->ServerViews().size()); }

int TGUIManager::DocumentEntryCount() const { return static_cast<int>(FViews->Documents().size()); }

void TGUIManager::AddServerViewCore(IServerView* view) {
  if (!view) throw Exception("No server view was given");
  const std::string viewName = ViewNameOf(view);
  ShowStartupMessage("Adding View: " + viewName);
  // This case is shown to the user and is not thrown, so the caller of AddServerView sees no error
  // although nothing was registered.
  if (!IsPanelView(view)) {
    ShowErrorBox(GetProductName() + " Error: Non-panel server views are not currently supported.");
    return;
  }
  std::unique_ptr<TViewComponent> component = WrapView(view);
  std::string name = component->ViewName();
  const std::string base = component->BaseName();
  // True when the current workspace layout has a panel of this name that is marked visible; a name
  // without a panel layout counts as not visible.
  auto visibleLayout = [](const std::string& candidate) {
    const TPanelLayout* panel = CurrentWorkspaceLayout().FindPanelLayoutByViewName(candidate);
    return panel && panel->Visible;
  };
  // Looks for a free name by counting up. If "Files" and "Files 1" are both registered and visible
  // in the layout, the view becomes "Files 2". The search also stops at a registered name whose
  // panel is not visible, and that name is refused just below.
  for (int counter = 1; FindServerViewComponent(name) && visibleLayout(name); ++counter)
    name = base + " " + std::to_string(counter);
  if (FindServerViewComponent(name))
    throw Exception("The panel view " + name + " is registered already");
  // The suffix is all that follows the base name, blank included: "Files 2" with base "Files"
  // gives " 2". It is set before registration so that the component's name and the registry key
  // agree.
  if (!SameText(name, component->ViewName())) component->SetSuffix(name.substr(base.size()));
  // The registry owns the component from here on. The windows rebuild their buttons only
  // afterwards, when the new view can be found.
  FViews->AddServerView(name, std::move(component));
  ForEachWindow([](IDocumentWindow& window) { window.RebuildPanelButtons(); });
}

HRESULT TGUIManager::AddServerView(IServerView* view) {
  return SafeCall([&] { AddServerViewCore(view); });
}

// Takes the quick way first, through the record of the installed server that lists the panel, and
// falls back to asking the loaded modules. The result is null without a client or when no module
// has the panel.
ComPtr<IServerModule> TGUIManager::OwnerModuleOfPanel(const std::string& panelName) const {
  ComPtr<IClient> client = GetClient();
  if (!client) return nullptr;
  if (TServerRecord* server = InstalledServers().GetState_Editor_ForPanelInfo(panelName)) {
    ComPtr<IServerModule> module;
    OleCheck(client->GetServerModuleByName(server->Name, module.Put()));
    // A record may exist while its module is not to be had; the search then goes on below.
    if (module) return module;
  }
  // The slow way: each module is asked for its views, and the first view whose own name matches
  // decides the owner.
  int32_t moduleCount = 0;
  OleCheck(client->GetServerModuleCount(moduleCount));
  for (int32_t m = 0; m < moduleCount; ++m) {
    ComPtr<IServerModule> module;
    OleCheck(client->GetServerModule(m, module.Put()));
    if (!module) continue;
    int32_t viewCount = 0;
    OleCheck(module->GetViewCount(viewCount));
    for (int32_t v = 0; v < viewCount; ++v) {
      ComPtr<IServerView> view;
      OleCheck(module->GetViews(v, view.Put()));
      if (view && SameText(ViewNameOf(view.Get()), panelName)) return module;
    }
  }
  return nullptr;
}

void TGUIManager::RemoveServerViewComponent(const std::string& viewName) {
  // Taking the component out of the registry makes this method its owner, so lookups no longer
  // find it while it is being torn down. An unknown name ends the call.
  std::unique_ptr<TViewComponent> component = FViews->TakeServerView(viewName);
  if (!component) return;
  // The module knows the panel by its base name, so a copy registered as "Files 2" is looked up as
  // "Files". The module drops its view while the component still exists to supply the pointer.
  if (ComPtr<IServerModule> owner = OwnerModuleOfPanel(component->BaseName()))
    if (component->ServerView()) owner->RemoveServerView(component->ServerView());
  component.reset();
  // The component is gone and out of the registry by now, so the rebuilt buttons cannot refer to
  // it.
  ForEachWindow([](IDocumentWindow& window) { window.RebuildPanelButtons(); });
}

HRESULT TGUIManager::RemoveServerViewByName(IServerView* view) {
  return SafeCall([&] {
    if (!view) throw Exception("No server view was given");
    const std::string name = ViewNameOf(view);
    // A view that is not registered is silently accepted, so removing the same view twice does no
    // harm.
    if (!FindServerViewComponent(name)) return;
    // The panel is hidden wherever it is shown before its component goes.
    ForEachWindow([&](IDocumentWindow& window) { window.ShowHidePanel(name, false); });
    RemoveServerViewComponent(name);
  });
}

HRESULT TGUIManager::RemoveViewComponent(TViewComponent* view) {
  return SafeCall([&] {
    // Finds the registry name from the component itself. An empty name means that it is not a
    // registered server view, for example a document's own view, and nothing is removed.
    const std::string name = FViews->NameOfServerView(view);
    if (!name.empty()) RemoveServerViewComponent(name);
  });
}

// Compares the name the server view reports, not the key it is registered under. The two can
// differ, since AddServerViewCore may have put a number on the component's name.
HRESULT TGUIManager::FindServerView(const std::string& viewName, IServerView** view) {
  return SafeCallInterface(view, [&] {
    for (const auto& [name, component] : FViews->ServerViews())
      if (IServerView* candidate = component->ServerView())
        if (SameText(ViewNameOf(candidate), viewName)) return ComPtr<IServerView>(candidate);
    return ComPtr<IServerView>();
  });
}

HRESULT TGUIManager::IsServerViewRegistered(const std::string& viewName, int32_t& registered) {
  registered = Bool32(FindServerViewComponent(viewName) != nullptr);
  return S_OK;
}

// ---- Documents ------------------------------------------------------------------------------------

bool TGUIManager::DocumentHasEditorView(IServerDocument* document) const {
  // An editor view is a document view that is not a panel view. A null document, or one with panel
  // views only, has none and so gets no entry and no place in a window.
  if (!document) return false;
  int32_t count = 0;
  OleCheck(document->GetCount(count));
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IServerDocumentView> view;
    OleCheck(document->GetView(i, view.Put()));
    if (view && !IsPanelView(view.Get())) return true;
  }
  return false;
}

TDocumentViewComponents* TGUIManager::FindDocumentEntry(IServerDocument* document) const {
  return FViews->FindDocument(document);
}

// Finds or makes the document's entry but does not put the document into a window. The window
// result is set only if a window holds the document already. Calling it again returns the existing
// entry, and a document without an editor view gives null.
TDocumentViewComponents* TGUIManager::RegisterDocumentEntry(IServerDocument* document, IDocumentWindow*& window) {
  window = nullptr;
  if (!DocumentHasEditorView(document)) return nullptr;
  window = WindowHoldingDocument(document);
  if (window) return FindDocumentEntry(document);
  if (TDocumentViewComponents* entry = FindDocumentEntry(document)) return entry;
  return FViews->AddDocument(document);
}

HRESULT TGUIManager::RegisterDocument(IServerDocument* document, IDocumentWindow*& window,
                                      TDocumentViewComponents*& entry) {
  window = nullptr;
  entry = nullptr;
  return SafeCall([&] { entry = RegisterDocumentEntry(document, window); });
}

HRESULT TGUIManager::ShowDocument(IServerDocument* document) {
  return SafeCall([&] {
    if (!document) throw Exception("No document was given to show");
    // Leaves the whole method, so such a document does not reach the list of recent files either.
    if (!DocumentHasEditorView(document)) return;
    if (IDocumentWindow* holder = WindowHoldingDocument(document)) {
      holder->ActivateDocument(document);
    } else {
      IDocumentWindow* window = nullptr;
      // The entry must exist before a window takes the document, because the entry holds the view
      // components. The window result is not needed: no window holds the document on this path.
      RegisterDocumentEntry(document, window);
      IDocumentWindow* chosen = nullptr;
      // With this preference a document goes to the window whose layout handles its kind. If that
      // layout is open, its window is searched for; if it is closed, a new window is made for it.
      if (GetSystemPreferences().RememberFormForDocKind) {
        if (TToolsLayout* layout = CurrentWorkspaceLayout().LayoutWhichHandles(KindOf(document))) {
          if (layout->FormLayout.IsOpen) {
            for (IDocumentWindow* candidate : FDocumentForms)
              if (candidate->ToolsLayout() == layout) {
                chosen = candidate;
                break;
              }
          } else {
            // Clears the document nodes left in the closed layout, so the new window does not
            // begin with them. The -1 passed next counts as true for mayOpenDocuments.
            layout->FormLayout.TopDocumentNode->Clear();
            IDocumentWindow* created = nullptr;
            OleCheck(CreateDocumentFormForLayout(layout, -1, created));
            chosen = created;
          }
        }
      }
      // Used when the preference is off, when no layout handles the kind, or when no window was
      // found or made. If there is no last activated window either, the document keeps its entry
      // but is shown nowhere.
      if (!chosen) chosen = LastActivatedDocForm;
      if (chosen) {
        // The document is marked as shown before the window adds it, and a failure here keeps it
        // out of the window.
        OleCheck(document->SetIsShown(true));
        chosen->AddDocument(document);
        // The current window needs no extra Show; another one does, or the document could open out
        // of sight.
        if (chosen != LastActivatedDocForm) chosen->Show();
        chosen->UpdateHiddenDocumentsButton();
      }
    }
    // Runs for a document that was already open as well, so showing it again also passes its file
    // name to the taskbar's recent documents.
    std::string fileName;
    OleCheck(document->GetFileName(fileName));
    TWin7Taskbar::AddRecentItem(fileName, tbcRecentDocuments);
  });
}

HRESULT TGUIManager::RemoveDocument(IServerDocument* document) {
  return SafeCall([&] {
    // The window lets go first, since removing the entry frees the view components the window may
    // still be showing.
    if (IDocumentWindow* holder = WindowHoldingDocument(document)) holder->RemoveDocument(document);
    FViews->RemoveDocument(document);
  });
}

HRESULT TGUIManager::UpdateDocumentCaptions(IServerDocument* document) {
  return SafeCall([&] {
    TDocumentViewComponents* entry = FindDocumentEntry(document);
    IDocumentWindow* holder = WindowHoldingDocument(document);
    // Each view refreshes its own caption before the window refreshes the tab made for it. The
    // window's caption follows only if this document is the current one there.
    if (entry && holder) {
      for (const auto& [name, view] : entry->EditorViews()) {
        view->UpdateCaption();
        holder->UpdateViewTabCaption(view.get());
      }
      if (holder->CurrentDocument() == document) holder->UpdateCaption();
      return;
    }
    // Reached when the document has no entry or is in no window. Only windows with a project but
    // no current document are updated, as no open document decides their caption.
    ForEachWindow([](IDocumentWindow& window) {
      if (!window.CurrentDocument() && window.CurrentProject()) window.UpdateCaption();
    });
  });
}

HRESULT TGUIManager::GetCurrentDocumentView(IServerDocumentView** view) {
  return SafeCallInterface(view, [&] {
    return ComPtr<IServerDocumentView>(LastActivatedDocForm ? LastActivatedDocForm->ContextView() : nullptr);
  });
}

HRESULT TGUIManager::ShowEditorView(IServerDocumentView* view) {
  return SafeCall([&] {
    if (!view) throw Exception("No document view was given to show");
    ComPtr<IServerDocument> document;
    OleCheck(view->GetOwnerDocument(document.Put()));
    // A view whose document is in no window is left alone; this method does not open the document.
    if (IDocumentWindow* holder = WindowHoldingDocument(document.Get())) holder->ShowEditorView(view);
  });
}

HRESULT TGUIManager::GetEditorViewCount(IServerDocument* document, int32_t& count) {
  const TDocumentViewComponents* entry = FindDocumentEntry(document);
  count = entry ? static_cast<int32_t>(entry->EditorViews().size()) : 0;
  return S_OK;
}

HRESULT TGUIManager::GetEditorView(IServerDocument* document, int32_t index, TViewComponent*& view) {
  view = nullptr;
  return SafeCall([&] {
    const TDocumentViewComponents* entry = FindDocumentEntry(document);
    // A missing entry counts as zero views, so each index is refused and the entry is used below
    // only when it exists.
    const int count = entry ? static_cast<int>(entry->EditorViews().size()) : 0;
    if (index < 0 || index >= count) RaiseListIndexError(index);
    view = entry->EditorViews()[static_cast<size_t>(index)].second.get();
  });
}

HRESULT TGUIManager::GetEditorViewByName(IServerDocument* document, const std::string& viewName,
                                         TViewComponent*& view) {
  view = nullptr;
  if (const TDocumentViewComponents* entry = FindDocumentEntry(document))
    for (const auto& [name, component] : entry->EditorViews())
      if (SameText(name, viewName)) {
        view = component.get();
        break;
      }
  return S_OK;
}

// ---- Views for documents and projects -------------------------------------------------------------

void TGUIManager::GetViewsCore(IServerDocument* document, IZebProject* project,
                               std::vector<std::pair<std::string, TViewComponent*>>& views) const {
  // Appends to the given list without clearing it. A null document is fine here, as its kind is
  // simply empty.
  const TGUIViewRegistry::TViewList found = FViews->ViewsFor(document, KindOf(document), ProjectKindOf(project));
  views.insert(views.end(), found.begin(), found.end());
}

HRESULT TGUIManager::GetViews(IServerDocument* document, IZebProject* project, TStringList* list) {
  return SafeCall([&] {
    if (!list) throw Exception("No list was given for the views");
    std::vector<std::pair<std::string, TViewComponent*>> views;
    GetViewsCore(document, project, views);
    // The list receives plain pointers. The components stay owned by the registry, so the pointers
    // hold only until the view or its document is removed.
    for (const auto& [name, view] : views) list->AddObject(name, view);
  });
}

TViewComponent* TGUIManager::FindViewCore(IServerDocument* document, IZebProject* project,
                                          const std::string& viewName) const {
  std::vector<std::pair<std::string, TViewComponent*>> views;
  GetViewsCore(document, project, views);
  for (const auto& [name, view] : views)
    if (SameText(name, viewName)) return view;
  return nullptr;
}

HRESULT TGUIManager::FindView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                              TViewComponent*& view) {
  view = nullptr;
  return SafeCall([&] { view = FindViewCore(document, project, viewName); });
}

HRESULT TGUIManager::FindViewInAnyForm(const std::string& viewName, TViewComponent*& view) {
  view = nullptr;
  return SafeCall([&] {
    // Only the current document and project of each window are searched, not its other documents.
    // The first hit ends the walk, and view is null if there is none.
    for (IDocumentWindow* window : FDocumentForms)
      if ((view = FindViewCore(window->CurrentDocument(), window->CurrentProject(), viewName))) return;
  });
}

// Asks the panel's module for a server view first and, if there is none, for a view that belongs
// to the document. On the ways out without a view, created stays as the caller set it.
void TGUIManager::CreateView(const std::string& base, const std::string& suffix, IServerDocument* document,
                             TViewComponent*& created) {
  ComPtr<IServerModule> owner = OwnerModuleOfPanel(base);
  if (!owner) return;
  ComPtr<IServerView> view;
  OleCheck(owner->CreateServerView(base, view.Put()));
  if (view) {
    std::unique_ptr<TViewComponent> component = WrapView(view.Get(), suffix);
    // Taken before the move below, which leaves component empty. The registry owns the object
    // afterwards and the caller only borrows it.
    created = component.get();
    // The suffix brings its own blank: "Files" and " 2" make "Files 2".
    const std::string name = base + suffix;
    if (!FViews->AddServerView(name, std::move(component)))
      throw Exception("The panel view " + name + " is registered already");
    ForEachWindow([](IDocumentWindow& window) { window.RebuildPanelButtons(); });
    return;
  }
  if (!document) return;
  ComPtr<IServerDocumentView> docView;
  OleCheck(owner->CreateServerDocView(base, document, docView.Put()));
  if (!docView) return;
  // The document may not be registered yet. RegisterDocumentEntry makes the entry, but refuses a
  // document without an editor view, and then no panel is added.
  TDocumentViewComponents* entry = FindDocumentEntry(document);
  if (!entry) {
    IDocumentWindow* holder = nullptr;
    entry = RegisterDocumentEntry(document, holder);
    if (!entry) return;
  }
  std::unique_ptr<TViewComponent> component = WrapView(docView.Get(), suffix);
  created = component.get();
  const std::string name = component->ViewName();
  // The document's entry owns this panel, so it goes away with the document, unlike a server view,
  // which stays in the registry on its own.
  entry->AddPanelView(name, std::move(component));
}

TViewComponent* TGUIManager::GetOrCreateViewCore(IServerDocument* document, IZebProject* project,
                                                 const std::string& viewName) {
  // The search goes from the server views to the document's own panels and only then to making a
  // new view. A server view must match in name and also support both kinds, or the search goes on.
  const std::string documentKind = KindOf(document);
  const std::string projectKind = ProjectKindOf(project);
  for (const auto& [name, view] : FViews->ServerViews())
    if (SameText(name, viewName) && view->SupportsDocumentKind(documentKind) && view->SupportsProjectKind(projectKind))
      return view.get();
  // A document panel of this name settles the matter: if it does not support the project kind the
  // answer is null, and no second panel of the same name is made.
  if (document)
    if (const TDocumentViewComponents* docEntry = FindDocumentEntry(document))
      if (TViewComponent* panel = docEntry->FindPanelView(viewName))
        return panel->SupportsProjectKind(projectKind) ? panel : nullptr;
  // Splits at the last blank and leaves the blank in the suffix: "Files 2" becomes "Files" and "
  // 2", while "Files" has an empty suffix. The base is what the installed servers list their
  // panels under.
  const size_t blank = viewName.rfind(' ');
  const std::string base = blank == std::string::npos ? viewName : viewName.substr(0, blank);
  const std::string suffix = blank == std::string::npos ? std::string() : viewName.substr(blank);
  TViewComponent* created = nullptr;
  TInstalledServers& servers = InstalledServers();
  for (int s = 0; s < servers.NumServers(); ++s) {
    TServerRecord* server = servers.GetServer(s);
    for (int p = 0; p < server->NumPanels(); ++p) {
      TServerPanelInfo* panel = server->GetServerPanelInfo(p);
      if (!SameText(panel->FName, base)) continue;
      // Only panels that may exist several times are made on demand. Another panel ends the
      // search, with null unless an earlier match has made a view.
      if (!panel->FMultipleCreation) return created;
      CreateView(base, suffix, document, created);
    }
  }
  return created;
}

HRESULT TGUIManager::GetOrCreateView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                                     TViewComponent*& view) {
  view = nullptr;
  return SafeCall([&] { view = GetOrCreateViewCore(document, project, viewName); });
}

// Unlike the overload that returns an HRESULT, this one lets exceptions through to the caller.
TViewComponent* TGUIManager::GetOrCreateView(IServerDocument* document, IZebProject* project,
                                             const std::string& viewName) {
  return GetOrCreateViewCore(document, project, viewName);
}

std::vector<std::pair<std::string, TViewComponent*>> TGUIManager::GetViews(IServerDocument* document,
                                                                           IZebProject* project) {
  std::vector<std::pair<std::string, TViewComponent*>> views;
  GetViewsCore(document, project, views);
  return views;
}

TViewComponent* TGUIManager::FindViewInAnyForm(const std::string& viewName) {
  TViewComponent* view = nullptr;
  // The interface overload reports trouble as an HRESULT; OleCheck turns a failure back into an
  // exception for callers of this form.
  OleCheck(FindViewInAnyForm(viewName, view));
  return view;
}

// A snapshot of each window's layout, current document and current project. It does not follow
// later changes.
std::vector<TLayoutWindow> TGUIManager::GetOpenWindows() {
  std::vector<TLayoutWindow> windows;
  for (IDocumentWindow* window : FDocumentForms)
    windows.push_back({window->ToolsLayout(), window->CurrentDocument(), window->CurrentProject()});
  return windows;
}

// ---- Status bar -----------------------------------------------------------------------------------

void TGUIManager::StatusCommand(int32_t index, const std::string& text) {
  // Resetting, pushing and popping the status bar concern the listed windows; progress and
  // operation commands go to the current window and are dropped when there is none.
  IDocumentWindow* current = LastActivatedDocForm;
  switch (index) {
    case sbcResetStatusBar: ForEachWindow([](IDocumentWindow& w) { w.ResetStatusBar(); }); break;
    case sbcPushStatusBar: ForEachWindow([](IDocumentWindow& w) { w.PushStatusBar(); }); break;
    case sbcPopStatusBar: ForEachWindow([](IDocumentWindow& w) { w.PopStatusBar(); }); break;
    case sbcStartProgressBar: if (current) current->StartProgressBar(text); break;
    case sbcStopProgressBar: if (current) current->StopProgressBar(); break;
    case sbcStepProgressBar: if (current) current->StepProgressBar(); break;
    case sbcBeginComplexOperation:
      // Complex operations nest. For begin, begin, end, end the count runs 1, 2, 1, 0 and the
      // window hears only the first begin and the last end. The count also rises without a current
      // window, so that each end still finds its begin.
      if (FComplexOpCount == 0 && current) current->BeginComplexOperation(text);
      ++FComplexOpCount;
      break;
    case sbcEndComplexOperation:
      // An end without a begin is ignored, which keeps the count from going negative. The count is
      // lowered before the window test, so it stays right even with no current window.
      if (FComplexOpCount > 0 && --FComplexOpCount == 0 && current) current->EndComplexOperation();
      break;
    case sbcBeginUndeterminedOperation: if (current) current->BeginUndeterminedOperation(text); break;
    case sbcEndUndeterminedOperation: if (current) current->EndUndeterminedOperation(); break;
    default: break;  // -2 and below -11 name no command
  }
}

HRESULT TGUIManager::GetStatusBarText(int32_t index, std::string& text) {
  text.clear();
  return SafeCall([&] {
    if (LastActivatedDocForm) text = LastActivatedDocForm->GetStatusBarText(index);
  });
}

HRESULT TGUIManager::SetStatusBarText(int32_t index, const std::string& text) {
  return SafeCall([&] {
    // Negative indexes are commands for StatusCommand; zero and above name a text field in the
    // current window's status bar.
    if (index < 0)
      StatusCommand(index, text);
    else if (LastActivatedDocForm)
      LastActivatedDocForm->SetStatusBarText(index, text);
  });
}

HRESULT TGUIManager::IsComplexOperationRunning(int32_t& running) {
  running = Bool32(FComplexOpCount != 0);
  return S_OK;
}

HRESULT TGUIManager::GetStatusBarVisible(int32_t clientBar, int32_t& visible) {
  visible = 0;
  return SafeCall([&] {
    const TSystemPreferences& preferences = GetSystemPreferences();
    // A nonzero clientBar selects the status bar setting, zero the command status bar setting;
    // SetStatusBarVisible makes the same choice.
    visible = Bool32(clientBar ? preferences.StatusBarVisible : preferences.CommandStatusBarVisible);
  });
}

HRESULT TGUIManager::SetStatusBarVisible(int32_t clientBar, int32_t visible) {
  return SafeCall([&] {
    // The windows change first, so the preference keeps its old value if one of them throws.
    ForEachWindow([&](IDocumentWindow& w) { w.SetStatusBarVisible(clientBar != 0, visible != 0); });
    TSystemPreferences& preferences = GetSystemPreferences();
    (clientBar ? preferences.StatusBarVisible : preferences.CommandStatusBarVisible) = visible != 0;
  });
}

// ---- Captions -------------------------------------------------------------------------------------

HRESULT TGUIManager::GetTitleBarErrorMessage(std::string& message) {
  message = FTitleBarErrorMessage;
  return S_OK;
}

HRESULT TGUIManager::SetTitleBarErrorMessage(const std::string& message) {
  return SafeCall([&] {
    // An unchanged message ends the call, which spares a caption update in each window.
    if (SameText(message, FTitleBarErrorMessage)) return;
    // Stored before the captions are updated, so a window that asks for the message meanwhile gets
    // the new text.
    FTitleBarErrorMessage = JoinLines(message);
    ForEachWindow([](IDocumentWindow& w) { w.UpdateCaption(); });
  });
}

HRESULT TGUIManager::UpdateAllCaptions() {
  return SafeCall([&] { ForEachWindow([](IDocumentWindow& w) { w.UpdateCaption(); }); });
}

// ---- Requests handed to every window or the current one -------------------------------------------

HRESULT TGUIManager::OnEveryWindow(const std::function<void(IDocumentWindow&)>& action) const {
  return SafeCall([&] { ForEachWindow(action); });
}

// Having no current window is not an error: the action is skipped and the call still ends
// normally.
HRESULT TGUIManager::OnCurrentWindow(const std::function<void(IDocumentWindow&)>& action) const {
  return SafeCall([&] {
    if (LastActivatedDocForm) action(*LastActivatedDocForm);
  });
}

HRESULT TGUIManager::StartBulkClose() {
  return OnEveryWindow([](IDocumentWindow& w) { w.StartBulkClose(); });
}

HRESULT TGUIManager::FinishBulkClose() {
  return OnEveryWindow([](IDocumentWindow& w) { w.FinishBulkClose(); });
}

// The result is cleared even though the call is refused, so a caller that ignores E_NOTIMPL finds
// null and not a stray pointer.
HRESULT TGUIManager::ReservedSlot7(void** unused) {
  if (unused) *unused = nullptr;
  return E_NOTIMPL;
}

HRESULT TGUIManager::UpdatePanelsForProject() {
  return OnEveryWindow([](IDocumentWindow& w) { w.UpdatePanelsForProject(); });
}

HRESULT TGUIManager::RememberOpenDocuments() {
  return OnEveryWindow([](IDocumentWindow& w) { w.RememberOpenDocuments(); });
}

HRESULT TGUIManager::UpdatePanelButtonsLists() {
  return OnEveryWindow([](IDocumentWindow& w) { w.RebuildPanelButtons(); });
}

HRESULT TGUIManager::FlagPanelButtonUpdate() {
  return OnEveryWindow([](IDocumentWindow& w) { w.FlagPanelButtonUpdate(); });
}

HRESULT TGUIManager::ResourcesModified(const std::string& windowKind) {
  return OnEveryWindow([&](IDocumentWindow& w) { w.ResourcesModified(windowKind); });
}

HRESULT TGUIManager::SetUseShadow(int32_t on) {
  return OnEveryWindow([&](IDocumentWindow& w) { w.SetUseShadow(on != 0); });
}

HRESULT TGUIManager::UpdateHideBinderViewTabs() {
  return OnEveryWindow([](IDocumentWindow& w) { w.UpdateHideBinderViewTabs(); });
}

HRESULT TGUIManager::UpdateActions() {
  return OnEveryWindow([](IDocumentWindow& w) { w.UpdateActions(); });
}

HRESULT TGUIManager::BeginPanelDrag(TSectionNode* dragged) {
  return OnEveryWindow([&](IDocumentWindow& w) { w.BeginPanelDrag(dragged); });
}

HRESULT TGUIManager::EndPanelDrag() {
  return OnEveryWindow([](IDocumentWindow& w) { w.EndPanelDrag(); });
}

HRESULT TGUIManager::ShowHideBar(const std::string& barName, int32_t show) {
  return OnCurrentWindow([&](IDocumentWindow& w) { w.ShowHideBar(barName, show != 0); });
}

HRESULT TGUIManager::Customize() {
  return OnCurrentWindow([](IDocumentWindow& w) { w.Customize(); });
}

HRESULT TGUIManager::ChangeActiveDocument(int32_t next) {
  return OnCurrentWindow([&](IDocumentWindow& w) { w.ChangeActiveDocument(next != 0); });
}

// Each window is given the name of its own kind, whereas ResourcesModified gives the same kind to
// all. A window without a kind gets an empty name.
HRESULT TGUIManager::ResourcesModifiedAll() {
  return SafeCall([&] {
    ForEachWindow([](IDocumentWindow& w) {
      const TServerWindowKind* kind = w.WindowKind();
      w.ResourcesModified(kind ? kind->Name : std::string());
    });
  });
}

HRESULT TGUIManager::IsBarActive(const std::string& barName, int32_t& active) {
  active = 0;
  return SafeCall([&] {
    // Without a current window or a layout the bar counts as inactive, and so does a bar the
    // layout does not know for the window's kind.
    if (!LastActivatedDocForm || !LastActivatedDocForm->ToolsLayout()) return;
    const TServerWindowKind* kind = LastActivatedDocForm->WindowKind();
    const TBarLayout* bar =
        LastActivatedDocForm->ToolsLayout()->GetBarLayoutByName(barName, kind ? kind->Name : std::string());
    active = Bool32(bar && bar->Active);
  });
}

HRESULT TGUIManager::DisableInterface() {
  return SafeCall([&] {
    // A plain flag, not a count: one EnableInterface undoes any number of calls to
    // DisableInterface.
    FInterfaceDisabled = true;
    ForEachWindow([](IDocumentWindow& w) { w.SetPanelFramesEnabled(false); });
  });
}

HRESULT TGUIManager::EnableInterface() {
  return SafeCall([&] {
    FInterfaceDisabled = false;
    ForEachWindow([](IDocumentWindow& w) { w.SetPanelFramesEnabled(true); });
  });
}

HRESULT TGUIManager::GetCurrentProject(IZebProject** project) {
  return SafeCallInterface(project, [] {
    ComPtr<IZebWorkSpace> workspace;
    ComPtr<IZebProject> answer;
    // The project is asked for only if there is a workspace. A failure at either step gives a null
    // project instead of an error, so callers must test the pointer.
    if (Succeeded(::GetWorkspace(workspace.Put())) && workspace && Failed(workspace->GetFocusedProject(answer.Put())))
      answer = nullptr;
    return answer;
  });
}

// The workspace hands out no project file name, so no document of the project can be found.
HRESULT TGUIManager::GetCurrentProjectKind(std::string& kind) {
  kind.clear();
  return S_OK;
}

// ---- Floating windows and transparency (handed to TGUIFloatingWindows) ----------------------------

void TGUIManager::ShowFloatingWindows(bool show) { FFloating->ShowFloatingWindows(show); }

int TGUIManager::GetTransparencyLevel(HWND window) const { return FFloating->TransparencyLevel(window); }

int TGUIManager::FloatingWindowCount() const { return FFloating->Count(); }

// These interface methods wrap the call in SafeCall because they answer with an HRESULT; the plain
// forwarders above let exceptions through.
HRESULT TGUIManager::BeginTransparency(const TRect& rect) {
  return SafeCall([&] { FFloating->BeginTransparency(rect); });
}

HRESULT TGUIManager::UpdateTransparency() {
  return SafeCall([&] { FFloating->UpdateTransparency(); });
}

HRESULT TGUIManager::EndTransparency() {
  return SafeCall([&] { FFloating->EndTransparency(); });
}

HRESULT TGUIManager::SetTransparentByUser(int32_t on) {
  return SafeCall([&] { FFloating->SetTransparentByUser(on != 0); });
}

HRESULT TGUIManager::GetTransparentByUser(int32_t& on) {
  on = Bool32(FFloating->TransparentByUser());
  return S_OK;
}

HRESULT TGUIManager::RegisterFloatingWindow(IFloatingWindow* window) {
  return SafeCall([&] { FFloating->Register(window); });
}

HRESULT TGUIManager::UnregisterFloatingWindow(IFloatingWindow* window) {
  return SafeCall([&] { FFloating->Unregister(window); });
}

HRESULT TGUIManager::ToggleHideFloating(int32_t selector) {
  return SafeCall([&] { FFloating->ToggleHideFloating(selector); });
}

// ---- Notifications --------------------------------------------------------------------------------

HRESULT TGUIManager::HandleNotification(INotification* notification) {
  return SafeCall([&] {
    if (!notification) return;
    // The notification is only looked at: no counted reference of ours may be its last one.
    ComPtr<ISystemNotification> system;
    ComPtr<IDocumentNotification> document;
    ComPtr<IEventNavigated> navigated;
    // The interfaces are tried in turn, system, document, then navigation, and the first one
    // supported decides. Both of the first two branches return even for codes they do not act on.
    if (Supports(notification, system)) {
      int32_t code = 0;
      OleCheck(system->GetCode(code));
      if (code == kSystemPreferencesChanged) {
        OleCheck(UpdateNavigationFrame());
        // The separate navigation bar is offered only while the built-in one is switched off. The
        // window kinds must learn this before the windows refresh their bars.
        const bool available = !GetSystemPreferences().BuiltInNavigationBar;
        TInstalledServers& servers = InstalledServers();
        for (int k = 0; k < servers.NumWindowKinds(); ++k)
          servers.GetWindowKind(k)->SetIsBarAvailable("TBNavigation", available);
        ForEachWindow([](IDocumentWindow& w) { w.UpdateDocumentBars(true); });
        if (LastActivatedDocForm) LastActivatedDocForm->UpdateAllBars();
      }
      return;
    }
    if (Supports(notification, document)) {
      int32_t code = 0;
      OleCheck(document->GetCode(code));
      // Showing or destroying a document matters to the bars only if its file belongs to a
      // project. Without a workspace, a document or a project for the file, nothing is refreshed.
      if (code == kDocumentShown || code == kDocumentDestroyed) {
        ComPtr<IZebWorkSpace> workspace;
        if (Failed(::GetWorkspace(workspace.Put())) || !workspace) return;
        ComPtr<IServerDocument> serverDocument;
        OleCheck(document->GetServerDocument(serverDocument.Put()));
        if (!serverDocument) return;
        std::string fileName;
        OleCheck(serverDocument->GetFileName(fileName));
        ComPtr<IZebProject> project;
        if (Succeeded(workspace->GetProjectOfFile(fileName, project.Put())) && project)
          ForEachWindow([](IDocumentWindow& w) { w.UpdateDocumentBars(false); });
      } else if (code == kDocumentProjectChanged) {
        // No lookup is needed here, as the notification itself says that a project's documents
        // changed.
        ForEachWindow([](IDocumentWindow& w) { w.UpdateDocumentBars(false); });
      }
      return;
    }
    if (Supports(notification, navigated)) {
      int32_t code = 0;
      OleCheck(navigated->GetCode(code));
      // Only code 0 is acted on, and it is taken to concern the view in the last activated window.
      if (code != 0 || !LastActivatedDocForm) return;
      IServerDocumentView* view = LastActivatedDocForm->ContextView();
      if (!view) return;
      ComPtr<IServerDocument> owner;
      OleCheck(view->GetOwnerDocument(owner.Put()));
      // The glyph belongs to the window that holds the document, so that window is searched for
      // instead of assuming the current one. One holder is enough, hence the break.
      for (IDocumentWindow* window : FDocumentForms)
        if (window->ContainsDocument(owner.Get())) {
          window->UpdateDocumentGlyph(owner.Get());
          break;
        }
    }
  });
}

HRESULT TGUIManager::UpdateNavigationFrame() {
  return SafeCall([&] {
    // Only the first window with an active layout gets the update; windows without a layout are
    // passed over.
    for (IDocumentWindow* window : FDocumentForms)
      if (window->ToolsLayout() && window->ToolsLayout()->FormLayout.IsActive) {
        window->UpdateNavigationTarget();
        return;
      }
  });
}

// ---- Shut-down ------------------------------------------------------------------------------------

HRESULT TGUIManager::ShutdownGUI() {
  return SafeCall([&] {
    // Running notification animations are ended before the windows start to go away.
    gui::TAnimatedNotificationRunner::FinalizeAll();
    // Each step covers the windows completely before the next begins, so all of them are hidden
    // before the first one loses its views.
    ForEachWindow([](IDocumentWindow& w) { w.Hide(); });
    ForEachWindow([](IDocumentWindow& w) { w.HideFloatingPanels(); });
    // The windows give up their views before the components are freed. The loop that follows asks
    // for the first name afresh each time, because each removal shortens the list it reads from.
    ForEachWindow([](IDocumentWindow& w) { w.ClearViews(); });
    while (!FViews->ServerViews().empty()) RemoveServerViewComponent(FViews->ServerViews().front().first);
    // The document entries go last, when the windows have been cleared and the server views have
    // left their modules.
    FViews->ClearDocuments();
  });
}

// ---- Accessors ------------------------------------------------------------------------------------

ComPtr<IGUIManager> CreateGUIManager() {
  auto* manager = NewInstance<TGUIManager>();
  // The hooks are bound only if they are installed already; the destructor releases them again.
  // The returned pointer keeps the manager alive.
  if (GUIManagerHooksInstalled()) BindGUIManagerHooks(*manager);
  return ComPtr<IGUIManager>(manager);
}

ComPtr<IClientGUIManager> GetGUIManager() {
  ComPtr<IClient> client = GetClient();
  // Gives null, not an exception, when there is no client, when the client has no manager or when
  // asking for it fails, so callers only need to test the pointer.
  if (!client) return nullptr;
  ComPtr<IGUIManager> manager;
  if (Failed(client->GetGUIManager(manager.Put())) || !manager) return nullptr;
  return manager.As<IClientGUIManager>();
}

// Goes through the manager's interface and not its private list. Without a manager the answer is
// an empty list.
std::vector<IDocumentWindow*> GUIDocumentWindows() {
  std::vector<IDocumentWindow*> windows;
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  int32_t count = 0;
  if (!manager || Failed(manager->GetDocumentFormCount(count))) return windows;
  for (int32_t i = 0; i < count; ++i) {
    IDocumentWindow* window = nullptr;
    // An index that has become invalid since the count was read fails and is left out, so the
    // result can be shorter than count.
    if (Succeeded(manager->GetDocumentForm(i, window))) windows.push_back(window);
  }
  return windows;
}

