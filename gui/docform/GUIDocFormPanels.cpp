// The document window's panel frames: one frame per frame layout of the tools layout, living in a
// bar of the own bar manager; finding them, finding or making the frame of a view, showing, hiding
// and focusing single panels, the home window of server panels, following the current document,
// rebuilding them from a layout, and what every frame is told at once (hiding floating frames,
// enabling, clearing, panel drags). Panel sizes and the hand-over of floating frames to another
// window when this one closes: GUIDocFormPanelSize.cpp.
#include <algorithm>

#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPDockControls.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "gui/panels/XPcxSplitter.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"

using namespace gui;

namespace {

// The bar decides when there is one; the frame's own visibility counts only for a frame without a
// bar.
bool FrameBarVisible(const TPanelFrame* frame) {
  if (xpbars::TxpDxBar* bar = frame->Bar()) return bar->Visible();
  return frame->Visible();
}

// The bar's docking style of the frame layout's dock site.
TxpBarDockingStyle StyleOfLayout(const TPanelFrameLayout* layout) {
  return layout ? DockSiteToDockingStyle(layout->DockSite) : dsNone;
}

// A missing layout counts as floating, so a false answer also tells the caller that the layout
// exists and can be read.
bool LayoutFloats(const TPanelFrameLayout* layout) {
  return !layout || layout->State == ePSFloating || layout->DockSite == eDSNone;
}

// No manager or a failed query counts as not registered.
bool ServerViewRegistered(IClientGUIManager* manager, const std::string& viewName) {
  int32_t registered = 0;
  return manager && Succeeded(manager->IsServerViewRegistered(viewName, registered)) && registered != 0;
}

// The GUI manager's windows in creation order.
std::vector<IDocumentWindow*> DocumentWindows(IClientGUIManager* manager) {
  std::vector<IDocumentWindow*> windows;
  int32_t count = 0;
  if (!manager || Failed(manager->GetDocumentFormCount(count))) return windows;
  for (int32_t i = 0; i < count; ++i) {
    IDocumentWindow* window = nullptr;
    // A window that cannot be fetched is left out, so the list can be shorter than the manager's
    // count and holds no nil.
    if (Succeeded(manager->GetDocumentForm(i, window)) && window) windows.push_back(window);
  }
  return windows;
}

}  // namespace

// ---- The frame list --------------------------------------------------------------------------------

TPanelFrame* TDocumentForm::AddFrame(TPanelFrameLayout* layout) {
  // Makes the frame of a layout, ties its events to this window and adds it to FFrames. It does
  // not look for a frame the layout already has, and FrameOfLayout finds only the first, so
  // callers use it only for layouts without one.
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(this, FxpBarManager, layout);
  frame->OnFrameHidden = [this](::TObject*, TPanelFrame* hidden) { FrameHidden(hidden); };
  frame->OnGetResizeRect = [this](::TObject*, TRect& rect) {
    // The document area is in client coordinates and the frame wants screen ones. An area from
    // (10, 20) to (810, 620) whose corner lands at (110, 70) on screen becomes (110, 70) to (910,
    // 670).
    const TRect area = DocumentAreaRect();
    const TPoint topLeft = ClientToScreen(area.TopLeft());
    rect = TRect(topLeft.X, topLeft.Y, topLeft.X + area.Width(), topLeft.Y + area.Height());
  };
  if (xpbars::TxpDxBar* bar = frame->Bar())
    bar->OnBarActivate = [this](::TObject*, TMessage& msg) {
      // A floating bar's window counts as part of this window for activation. The low word of
      // WParam is the activation state and LParam the other window; during a bulk close these
      // changes are ignored.
      if (!FBulkDocumentClose) Activated(LOWORD(msg.WParam) != WA_INACTIVE, reinterpret_cast<HWND>(msg.LParam));
    };
  // A frame made while a bar update is open joins it with a single BeginSizeUpdate, however deep
  // the count is.
  if (FBarUpdateCount > 0) frame->BeginSizeUpdate();
  FFrames.push_back(frame);
  return frame;
}

TPanelFrame* TDocumentForm::FrameOfLayout(const TPanelFrameLayout* layout) const {
  // Nil is accepted so that the result of a failed layout lookup can be passed straight in.
  if (!layout) return nullptr;
  for (TPanelFrame* frame : FFrames)
    if (frame->FrameLayout() == layout) return frame;
  return nullptr;
}

void TDocumentForm::RemoveFrame(TPanelFrame* frame) {
  auto it = std::find(FFrames.begin(), FFrames.end(), frame);
  if (it == FFrames.end()) return;
  // The frame leaves the list before it is finalized, so nothing that walks FFrames meanwhile
  // meets a half-dismantled frame. A frame not in the list is left alone and not deleted.
  FFrames.erase(it);
  // The focused panel is compared while the frame can still name its current view.
  if (FFocusedPanel && frame->CurrentView() == FFocusedPanel) FFocusedPanel = nullptr;
  frame->Finalize();
  delete frame;
}

// Moves the panels of one frame into another and deletes the first frame; callers must go on with
// `into`, since their pointer to `frame` is dead afterwards. Both frames must have a layout.
void TDocumentForm::MergeFrameInto(TPanelFrame* frame, TPanelFrame* into) {
  if (!frame || !into || frame == into) return;
  // The layout is fetched first because RemoveFrame deletes the frame. It is taken out of the
  // tools layout last, when no frame uses it any more.
  TPanelFrameLayout* layout = frame->FrameLayout();
  into->FrameLayout()->CombineWith(*layout);
  RemoveFrame(frame);
  if (FToolsLayout) FToolsLayout->RemovePanelFrame(layout);
}

void TDocumentForm::FreeAllFrames() {
  // The list is read afresh on each turn and the frame popped before Finalize, so the loop holds
  // no iterator that a change to the list could invalidate.
  while (!FFrames.empty()) {
    TPanelFrame* frame = FFrames.back();
    FFrames.pop_back();
    frame->Finalize();
    delete frame;
  }
  FFocusedPanel = nullptr;
}

// Only the frames are rebuilt, one per layout and in the layouts' order. Without a tools layout
// the window is left with none.
void TDocumentForm::RecreateFrames() {
  FreeAllFrames();
  if (!FToolsLayout) return;
  for (int i = 0; i < FToolsLayout->NumPanelFrames(); ++i) AddFrame(FToolsLayout->GetPanelFrame(i));
}

void TDocumentForm::FrameHidden(TPanelFrame* frame) {
  PlaceSplitters();
  const TPanelFrameLayout* layout = frame ? frame->FrameLayout() : nullptr;
  // Only a frame at a side takes room next to the documents, so a floating one does not concern
  // the binder view.
  if (!layout || !BinderView || layout->DockSite == eDSNone || layout->State == ePSFloating) return;
  // The dock site is cast straight to a spacer style, so both enumerations must number the sides
  // alike.
  BinderView->SpacerChanged(static_cast<TBinderSpacerStyle>(layout->DockSite), frame->Unpinned());
}

IServerDocument* TDocumentForm::FrameActiveDocument(TPanelFrame* frame) {
  // A floating frame belongs to no one window's documents: it follows the GUI manager's current
  // window, and this window's document only when there is no such window.
  if (frame && LayoutFloats(frame->FrameLayout()))
    if (ComPtr<IClientGUIManager> manager = GetGUIManager()) {
      IDocumentWindow* current = nullptr;
      if (Succeeded(manager->GetCurrentDocumentForm(current)) && current) return current->CurrentDocument();
    }
  return CurrentDocument();
}

// ---- Finding frames --------------------------------------------------------------------------------

TPanelFrame* TDocumentForm::DockedFrame(int32_t dockStyle, bool includeUnpinned, bool includeInvisible) {
  // The first match in list order wins. A layout in the floating state never matches, even if it
  // still names a side.
  for (TPanelFrame* frame : FFrames) {
    const TPanelFrameLayout* layout = frame->FrameLayout();
    if (!layout || (!includeInvisible && !FrameBarVisible(frame))) continue;
    const bool state = layout->State == ePSDocked || (includeUnpinned && layout->State == ePSUnpinned);
    if (state && StyleOfLayout(layout) == dockStyle) return frame;
  }
  return nullptr;
}

void TDocumentForm::DockedFramesExist(bool& left, bool& top, bool& right, bool& bottom) {
  left = top = right = bottom = false;
  for (TPanelFrame* frame : FFrames) {
    const TPanelFrameLayout* layout = frame->FrameLayout();
    // Unpinned frames do not count here, unlike in DockedFrame, which can be asked to include
    // them.
    if (!layout || layout->State != ePSDocked || !FrameBarVisible(frame)) continue;
    switch (layout->DockSite) {
      case eDSLeft: left = true; break;
      case eDSTop: top = true; break;
      case eDSRight: right = true; break;
      case eDSBottom: bottom = true; break;
      case eDSNone: break;
    }
  }
}

TPanelFrame* TDocumentForm::FindOrCreateFrame(const std::string& viewName, bool showing) {
  if (!FToolsLayout) return nullptr;
  // A view that already has a place in the layout gets its frame whether it is being shown or
  // hidden; only showing may add a view to the layout.
  if (TPanelFrameLayout* layout = FToolsLayout->GetPanelFrameByViewName(viewName)) return FrameOfLayout(layout);
  if (!showing) return nullptr;
  bool created = false;
  FToolsLayout->AddToDefaultFrame(viewName, created);
  // The view is looked up again because AddToDefaultFrame may have put it into an existing frame
  // layout or a new one; `created` tells which, and only a new one needs a frame.
  TPanelFrameLayout* layout = FToolsLayout->GetPanelFrameByViewName(viewName);
  if (!layout) return nullptr;
  if (!created) return FrameOfLayout(layout);
  TPanelFrame* frame = AddFrame(layout);
  // A new frame has missed the last refresh, so it is told the current document at once.
  frame->SetCurrentDocument(CurrentDocument(), FrameActiveDocument(frame), nullptr);
  return frame;
}

// Without canCreate this is a plain lookup that leaves the tools layout as it is.
TPanelFrame* TDocumentForm::GetFrame(const std::string& viewName, bool canCreate) {
  if (!FToolsLayout) return nullptr;
  if (TPanelFrameLayout* layout = FToolsLayout->GetPanelFrameByViewName(viewName)) return FrameOfLayout(layout);
  return canCreate ? FindOrCreateFrame(viewName, true) : nullptr;
}

// ---- Docking permission ----------------------------------------------------------------------------

bool TDocumentForm::CanDockView(TViewComponent* view, int32_t dockSite) {
  if (!view) return false;
  // Floating is always allowed; a locked or forbidden panel layout allows no side.
  if (dockSite == eDSNone) return true;
  // The range check relies on eDSLeft being the lowest dock site and eDSNone the highest.
  if (dockSite < eDSLeft || dockSite > eDSNone) return false;
  if (PanelLayoutLocked() || !PanelLayoutChangeAllowed()) return false;
  // At the left or right a panel stands upright, at the top or bottom it lies flat, and the view
  // must agree to that direction.
  if ((dockSite == eDSLeft || dockSite == eDSRight) && !view->CanDockVertical()) return false;
  if ((dockSite == eDSTop || dockSite == eDSBottom) && !view->CanDockHorizontal()) return false;
  return true;
}

// ---- Panels ------------------------------------------------------------------------------------------

void TDocumentForm::ShowHidePanel(const std::string& panelName, bool show) {
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  TViewComponent* view = nullptr;
  if (!manager || Failed(manager->FindViewInAnyForm(panelName, view)) || !view) return;
  // When hiding, `show` is false, so a panel that has no place yet is not given one just to be
  // hidden.
  TPanelFrame* frame = FindOrCreateFrame(panelName, show);
  if (frame) {
    if (show) {
      // A panel at a side cannot be shown in full-screen mode, so that mode ends first; a floating
      // one leaves it on.
      if (!LayoutFloats(frame->FrameLayout())) SetFullScreenMode(false);
      if (!FrameBarVisible(frame)) {
        // A hidden frame does not open a second frame at a side that already shows one: its
        // layout joins the frame there.
        TPanelFrame* other = DockedFrame(StyleOfLayout(frame->FrameLayout()), true, false);
        if (other && other != frame && !LayoutFloats(frame->FrameLayout())) {
          MergeFrameInto(frame, other);
          // The merge deleted the old frame, so the rest of the method must work with the one that
          // took its panels. That frame is told the document again, as its layout has just grown.
          frame = other;
          frame->SetCurrentDocument(CurrentDocument(), FrameActiveDocument(frame), nullptr);
        }
      } else if (xpbars::TxpDxBar* bar = frame->Bar(); bar && bar->GetDockingStyle() == dsNone) {
        // A floating frame that is already visible may lie behind other windows.
        if (xpbars::TxpBarControl* window = bar->BarControl()) window->BringToFront();
      }
      frame->ShowView(panelName);
      // A server panel has one home window: showing it here makes this window its home and takes
      // it from the others.
      if (ServerViewRegistered(manager.Get(), panelName)) SetFormToHandleServerView(panelName);
    } else {
      frame->HideView(panelName);
      // The other windows are reached through HideView, which hides only in its own window, so the
      // request does not come back here.
      HideViewInOtherForms(panelName);
    }
  }
  PlaceSplitters();
}

void TDocumentForm::HideView(const std::string& viewName) {
  if (TPanelFrame* frame = FToolsLayout ? FrameOfLayout(FToolsLayout->GetPanelFrameByViewName(viewName)) : nullptr)
    frame->HideView(viewName);
}

void TDocumentForm::HideViewInOtherForms(const std::string& viewName) {
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  // The comparison is made on the interface pointer, the type the manager hands out.
  for (IDocumentWindow* window : DocumentWindows(manager.Get()))
    if (window != static_cast<IDocumentWindow*>(this)) window->HideView(viewName);
}

void TDocumentForm::SetFormToHandleServerView(const std::string& viewName) {
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  // The other windows give the view up before this one claims it, so no two layouts handle it at
  // the same time.
  for (IDocumentWindow* window : DocumentWindows(manager.Get()))
    if (window != static_cast<IDocumentWindow*>(this) && window->ToolsLayout())
      window->ToolsLayout()->DontHandleServerView(viewName);
  if (FToolsLayout) FToolsLayout->HandleServerView(viewName);
}

void TDocumentForm::FocusPanel(const std::string& panelName) {
  // Queued messages run before the view is looked up: they may close or rebuild panels, and a view
  // found earlier could be gone by then.
  Application->ProcessMessages();
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  TViewComponent* view = nullptr;
  if (!manager || Failed(manager->FindViewInAnyForm(panelName, view)) || !view) return;
  if (view->CanFocus()) view->SetFocus();
}

bool TDocumentForm::IsPanelVisible(const std::string& viewName) {
  TPanelFrame* frame = FToolsLayout ? FrameOfLayout(FToolsLayout->GetPanelFrameByViewName(viewName)) : nullptr;
  // The frame must exist in this window, its bar must be visible and the frame itself must show
  // this panel.
  return frame && FrameBarVisible(frame) && frame->IsPanelVisible(viewName);
}

// Looser than IsPanelVisible: it is enough that the bar of the view's frame is visible, whichever
// panel the frame shows.
bool TDocumentForm::IsPanelBarVisible(const std::string& viewName) {
  TPanelFrame* frame = FToolsLayout ? FrameOfLayout(FToolsLayout->GetPanelFrameByViewName(viewName)) : nullptr;
  return frame && FrameBarVisible(frame);
}

// Asks the layouts and not the frames, so the state of the bars plays no part in the answer.
bool TDocumentForm::PanelLayoutVisibleInFrames(const std::string& viewName) {
  if (!FToolsLayout) return false;
  for (int i = 0; i < FToolsLayout->NumPanelFrames(); ++i)
    if (FToolsLayout->GetPanelFrame(i)->IsPanelLayoutVisible(viewName)) return true;
  return false;
}

void TDocumentForm::RemovePanelLayoutsExcept(const std::string& viewName, const TPanelLayout* keep) {
  if (!FToolsLayout) return;
  for (int i = 0; i < FToolsLayout->NumPanelFrames(); ++i)
    FToolsLayout->GetPanelFrame(i)->TopSection->RemovePanelLayout(viewName, keep);
}

// ---- Following the current document ----------------------------------------------------------------

void TDocumentForm::RememberFocusedPanel() {
  TViewComponent* view = nullptr;
  // A focused window outside the panels leaves the view nil, which also forgets the panel
  // remembered before. The window in front is tried only when GetFocus gives nothing.
  if (HWND focused = GetFocus()) {
    if (TAbstractPanelFrame* frame = PanelFrameOfWindow(focused)) view = frame->CurrentView();
  } else if (TWinControl* control = FindControl(GetForegroundWindow())) {
    // No window has the focus: a panel bar's window in front stands for its frame.
    if (auto* barWindow = dynamic_cast<xpbars::TxpBarControl*>(control))
      if (xpbars::TxpDxBar* bar = barWindow->xpBar())
        if (auto* frame = dynamic_cast<TPanelFrame*>(bar->InPlaceControl())) view = frame->CurrentView();
  }
  // The free notification lets Notification clear the pointer when the view is destroyed. It is
  // withdrawn only from a different view, since the same one goes on being watched.
  if (FFocusedPanel && FFocusedPanel != view) FFocusedPanel->RemoveFreeNotification(this);
  FFocusedPanel = view;
  if (FFocusedPanel) FFocusedPanel->FreeNotification(this);
}

void TDocumentForm::Notification(TComponent* component, TOperation operation) {
  TTaskBarForm::Notification(component, operation);
  if (operation != TOperation::opRemove || !component) return;
  // The remembered focused panel, and the view that had the focus before customising.
  if (component == FFocusedPanel) FFocusedPanel = nullptr;
  if (component == FFocusedView) FFocusedView = nullptr;
}

// Follows the current document in two passes: first, hidden frames about to appear at a side that
// already shows one are merged into it, then each remaining frame is told the document. Merging
// first keeps two frames from opening at the same side.
void TDocumentForm::RefreshFramesForCurrentDocument() {
  IServerDocument* document = CurrentDocument();
  IZebProject* project = CurrentProject();
  // Walked backwards because a merge erases entry i, which leaves the lower indexes unchanged.
  // With a shown left, a shown right and a hidden left frame, entry 2 joins entry 0 and the walk
  // goes on at 1.
  for (size_t i = FFrames.size(); i-- > 0;) {
    TPanelFrame* frame = FFrames[i];
    const TPanelFrameLayout* layout = frame->FrameLayout();
    if (FrameBarVisible(frame) || LayoutFloats(layout) || !frame->WillBeVisible(document, project)) continue;
    TPanelFrame* other = DockedFrame(StyleOfLayout(layout), true, false);
    if (!other || other == frame) continue;
    if (FFocusedPanel && frame->CurrentView() == FFocusedPanel) FFocusedPanel = nullptr;
    MergeFrameInto(frame, other);
  }
  // A frame can be taken away while another one follows (its last panel closed): a copy is walked.
  const std::vector<TPanelFrame*> frames = FFrames;
  for (TPanelFrame* frame : frames)
    if (std::find(FFrames.begin(), FFrames.end(), frame) != FFrames.end())
      frame->SetCurrentDocument(document, FrameActiveDocument(frame), FFocusedPanel);
  // The remembered panel serves one refresh; RememberFocusedPanel has to run again before the
  // next.
  FFocusedPanel = nullptr;
}

void TDocumentForm::RefreshFramesOfEveryWindow() {
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  std::vector<IDocumentWindow*> windows = DocumentWindows(manager.Get());
  // This window may not be in the manager's list, or there may be no manager; it is refreshed all
  // the same.
  if (std::find(windows.begin(), windows.end(), static_cast<IDocumentWindow*>(this)) == windows.end())
    windows.push_back(this);
  for (IDocumentWindow* window : windows)
    if (auto* form = dynamic_cast<TDocumentForm*>(window)) form->RefreshFramesForCurrentDocument();
}

bool TDocumentForm::IsDockedFrameWindow(HWND window) const {
  if (!window) return false;
  for (TPanelFrame* frame : FFrames)
    if (xpbars::TxpDxBar* bar = frame->Bar(); bar && bar->GetDockingStyle() != dsNone)
      if (xpbars::TxpBarControl* control = bar->BarControl(); control && control->HandleAllocated() && control->Handle() == window)
        return true;
  return false;
}

void TDocumentForm::UpdatePanelsForProject() {
  // During a bulk close a refresh for every closing document would be wasted. Otherwise all
  // windows refresh their frames, but only this one rebuilds its buttons.
  if (FBulkDocumentClose) return;
  RefreshFramesOfEveryWindow();
  RebuildPanelButtons();
}

// ---- Every frame at once -----------------------------------------------------------------------------

void TDocumentForm::HideFloatingPanels() {
  for (size_t i = FFrames.size(); i-- > 0;) {
    TPanelFrame* frame = FFrames[i];
    if (!FrameBarVisible(frame) || !LayoutFloats(frame->FrameLayout())) continue;
    // The bar is hidden, not the frame in it, so FrameBarVisible answers false afterwards.
    if (xpbars::TxpDxBar* bar = frame->Bar()) bar->SetVisible(false);
  }
}

namespace {

// The frame's bar: its window and the frame in it.
void EnableFrameBar(TPanelFrame* frame, bool enabled) {
  frame->SetEnabled(enabled);
  // The frame is switched even when its bar has no window at the moment.
  if (xpbars::TxpDxBar* bar = frame->Bar())
    if (xpbars::TxpBarControl* window = bar->BarControl()) window->SetEnabled(enabled);
}

}  // namespace

// Calls are not counted: one EnableAllPanelFrames undoes any number of these.
void TDocumentForm::DisableAllPanelFrames() {
  for (TPanelFrame* frame : FFrames) EnableFrameBar(frame, false);
}

void TDocumentForm::EnableAllPanelFrames() {
  for (TPanelFrame* frame : FFrames) EnableFrameBar(frame, true);
}

void TDocumentForm::SetPanelFramesEnabled(bool enabled) {
  if (enabled) EnableAllPanelFrames();
  else DisableAllPanelFrames();
}

void TDocumentForm::ClearViews() {
  // The frames lose their pages but stay in FFrames with their layouts.
  for (TPanelFrame* frame : FFrames) frame->RemoveAllPages();
}

void TDocumentForm::BeginPanelDrag(TSectionNode* source) {
  // Each frame of this window is told, including the one the dragged section comes from;
  // EndPanelDrag reaches the same list.
  for (TPanelFrame* frame : FFrames) frame->BeginPanelDrag(source);
}

void TDocumentForm::EndPanelDrag() {
  for (TPanelFrame* frame : FFrames) frame->EndPanelDrag();
}
