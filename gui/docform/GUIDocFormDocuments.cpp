// The documents of a document window: the list, adding and removing them with their editor views
// in the binder view, activation and the bulk close.
#include <algorithm>

#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "gui/InternalClient.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Param.h"
#include "platform/NativeFiles.h"
#include "platform/Screen.h"
#include "platform/gui/DragDrop.h"
#include "xp/XPExtPanels.h"

namespace {

// The manager is asked for the count and then for each view by index. A missing manager or a
// failed count gives an empty list, and a view that fails or comes back null is left out. The
// result is a separate vector, so callers may add or remove views while walking it.
std::vector<TViewComponent*> EditorViewsOf(IServerDocument* document) {
  std::vector<TViewComponent*> views;
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  int32_t count = 0;
  if (!manager || Failed(manager->GetEditorViewCount(document, count))) return views;
  for (int32_t i = 0; i < count; ++i) {
    TViewComponent* view = nullptr;
    if (Succeeded(manager->GetEditorView(document, i, view)) && view) views.push_back(view);
  }
  return views;
}

std::string KindOfDocument(IServerDocument* document) {
  std::string kind;
  if (document) document->GetKind(kind);
  return kind;
}

}  // namespace

// An index outside 0 to DocumentCount() - 1 gives nullptr. The range check comes before the cast
// to size_t, which would turn -1 into a huge index.
IServerDocument* TDocumentForm::GetDocument(int index) {
  return index >= 0 && index < DocumentCount() ? FDocuments[static_cast<size_t>(index)] : nullptr;
}

bool TDocumentForm::ContainsDocument(IServerDocument* document) {
  return document && std::find(FDocuments.begin(), FDocuments.end(), document) != FDocuments.end();
}

// The current document is not stored here: it is derived from the binder view's current view, so
// it is nullptr when there is no binder view or no view in it.
IServerDocument* TDocumentForm::CurrentDocument() {
  TViewComponent* view = BinderView ? BinderView->CurrentDocumentView() : nullptr;
  return view ? view->Document() : nullptr;
}

IServerDocumentView* TDocumentForm::ContextView() {
  TViewComponent* view = BinderView ? BinderView->CurrentDocumentView() : nullptr;
  return view ? view->ServerDocView() : nullptr;
}

// Null and duplicates are ignored, so FDocuments holds a document at most once. This touches the
// list alone; AddDocument and RemoveDocument look after the views.
void TDocumentForm::DoAddDocument(IServerDocument* document) {
  if (document && !ContainsDocument(document)) FDocuments.push_back(document);
}

void TDocumentForm::DoRemoveDocument(IServerDocument* document) { std::erase(FDocuments, document); }

// The list is updated before SetBackgroundPanelVisibility, which decides from FDocuments being
// empty whether the binder view or the background panel shows.
void TDocumentForm::AddDocument(IServerDocument* document) {
  if (!document) return;
  RememberFocusedPanel();
  DoAddDocument(document);
  // While hidden, the binder view is given the size of the workspace panel, which
  // ArrangeDocumentArea keeps at the same rectangle.
  if (!BinderView->Visible()) {
    BinderView->VisibleWidth = WorkspacePanel->Width();
    BinderView->VisibleHeight = WorkspacePanel->Height();
  }
  bool first = true;
  for (TViewComponent* view : EditorViewsOf(document)) {
    // The flag is true for the document's first view alone: three views are added with true,
    // false, false.
    BinderView->AddDocumentView(view, first, true);
    first = false;
  }
  SetBackgroundPanelVisibility();
  if (FToolsLayout) CurrentWorkspaceLayout().MakeLayoutHandle(FToolsLayout, KindOfDocument(document));
}

// Takes the document off the list, then its views out of the binder view. Outside a bulk close it
// also picks the group that becomes active; during one, that work is left to FinishBulkClose.
void TDocumentForm::RemoveDocument(IServerDocument* document) {
  if (!document) return;
  RememberFocusedPanel();
  DoRemoveDocument(document);
  // The first removal of a bulk close opens one update that stays open across the later removals.
  // FinishBulkClose must follow to end it.
  if (FBulkDocumentClose && !FClosedSomething) {
    BinderView->BeginUpdate();
    FBulkUpdateOpen = true;
    FClosedSomething = true;
  }
  BinderView->Updating(false, [&] {
    // The views come from the GUI manager, not from FDocuments, so they can still be found after
    // the document has left the list.
    for (TViewComponent* view : EditorViewsOf(document)) BinderView->RemoveDocumentView(view);
  });
  if (FBulkDocumentClose) return;
  SetBackgroundPanelVisibility();
  TFractalTabNode* group = BinderView->ActiveNode();
  if (!group || !group->IsLeaf()) {
    // The active group was merged away: the top group's other child takes its place.
    TFractalTabNode* top = BinderView->TopNode();
    // If the top node is itself a leaf, it is taken. Otherwise, when the old group was Node1, the
    // search starts at Node2, and in other cases at Node1; the loop then follows first children
    // down to a leaf.
    group = top->IsLeaf() ? top : group == top->Node1.get() ? top->Node2.get() : top->Node1.get();
    while (group && !group->IsLeaf()) group = group->Node1.get();
  }
  if (group == BinderView->ActiveNode()) {
    group->FocusCurrentDocumentView();
  } else {
    BinderView->SetActiveNode(group);
  }
  BinderView->Activate();
  // Dead nodes are freed last, after the final use of the node pointers held above.
  BinderView->FreeDeadNodes();
}

// Only flags are set here. The binder view's update begins with the first document really removed,
// so a bulk close that removes nothing leaves the binder view alone.
void TDocumentForm::StartBulkClose() {
  FBulkDocumentClose = true;
  FClosedSomething = false;
}

void TDocumentForm::FinishBulkClose() {
  // The flag is cleared first, so a RemoveDocument call from here on does its full work again.
  FBulkDocumentClose = false;
  if (FBulkUpdateOpen) {
    FBulkUpdateOpen = false;
    BinderView->EndUpdate(true);
  }
  // Makes up once for what RemoveDocument skipped for each document: background visibility and
  // freeing dead nodes.
  if (FClosedSomething) {
    SetBackgroundPanelVisibility();
    TabChanged();
    BinderView->FreeDeadNodes();
  }
}

// A document not in this window, already current or without editor views changes nothing.
// Otherwise its first view is activated, after the focused panel has been remembered.
void TDocumentForm::ActivateDocument(IServerDocument* document) {
  if (!ContainsDocument(document) || document == CurrentDocument()) return;
  std::vector<TViewComponent*> views = EditorViewsOf(document);
  if (views.empty()) return;
  RememberFocusedPanel();
  BinderView->ActivateDocumentView(views.front());
}

// Panel views are ignored. The editor is looked up by the view's name within the current document,
// so a view of another document leads to the current document's editor of the same name, if there
// is one.
void TDocumentForm::ShowEditorView(IServerDocumentView* view) {
  if (!view) return;
  int32_t panel = 0;
  if (Failed(view->GetIsPanel(panel)) || panel != 0) return;
  std::string name;
  if (Failed(view->GetViewName(name))) return;
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  TViewComponent* editor = nullptr;
  if (manager && Succeeded(manager->GetEditorViewByName(CurrentDocument(), name, editor)) && editor)
    BinderView->ActivateDocumentView(editor);
}

void TDocumentForm::ChangeActiveDocument(bool next) { BinderView->ChangeActiveDocument(next); }

void TDocumentForm::UpdateViewTabCaption(TViewComponent* view) { BinderView->UpdateViewCaption(view); }

void TDocumentForm::UpdateHideBinderViewTabs() { BinderView->UpdateHideButtons(); }

void TDocumentForm::UpdateHiddenDocumentsButton() { BinderView->UpdateHiddenDocsButtons(); }

bool TDocumentForm::BinderViewTabsVisible(bool left) { return BinderView->Visible() && BinderView->DocBarVisible(left); }

void TDocumentForm::UpdateDocumentBars(bool withPreferences) { BinderView->UpdateDocBars(withPreferences); }

// Whole documents move, even if only some of their views were passed. Returns false, with no
// document moved, when no view belongs to a document here, when a layout or manager is missing, or
// when the window cannot be created.
bool TDocumentForm::NewWindowForViews(const std::vector<TViewComponent*>& views, TPoint screen) {
  std::vector<IServerDocument*> documents;
  for (TViewComponent* view : views)
    if (IServerDocument* document = view->Document(); document && ContainsDocument(document) &&
                                                      std::find(documents.begin(), documents.end(), document) == documents.end())
      documents.push_back(document);
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  if (documents.empty() || !FToolsLayout || !manager) return false;
  std::unique_ptr<TToolsLayout> copy = FToolsLayout->Replicate();
  // This window's present placement goes into the copy, leaving its own layout as it is.
  UpdateFormLayout(&copy->FormLayout);
  TFormLayout& form = copy->FormLayout;
  const TScreenState state = GetScreenState();
  const int target = MonitorNearestPoint(state, screen);
  const bool sameMonitor = target == MonitorNearestPoint(state, form.NormalRect.TopLeft());
  if (sameMonitor) form.Cascade();
  TToolsLayout* layout = CurrentWorkspaceLayout().AddNewLayout(std::move(copy));
  layout->FormLayout.Position(screen);
  if (!sameMonitor && target >= 0) {
    // Into the drop monitor's work area: right, left, bottom, then top edge.
    const TRect& work = state.Monitors[static_cast<size_t>(target)].WorkareaRect;
    TRect& r = layout->FormLayout.NormalRect;
    // Left and top are checked last, so they win when the window is larger than the work area.
    // With a work area from 0 to 1920, a window from 100 to 2100 moves first to -80, then to 0,
    // and overhangs on the right.
    if (r.Right > work.Right) r.Offset(work.Right - r.Right, 0);
    if (r.Left < work.Left) r.Offset(work.Left - r.Left, 0);
    if (r.Bottom > work.Bottom) r.Offset(0, work.Bottom - r.Bottom);
    if (r.Top < work.Top) r.Offset(0, work.Top - r.Top);
  }
  IDocumentWindow* window = nullptr;
  if (Failed(manager->CreateDocumentFormForLayout(layout, -1, window)) || !window) return false;
  window->Show();
  if (window->Handle()) gui::SetForegroundWindow(window->Handle());
  for (IServerDocument* document : documents) {
    // Each document leaves this window before the new one takes it, so it is never listed in both.
    RemoveDocument(document);
    window->AddDocument(document);
  }
  window->SetFocus();
  return true;
}
