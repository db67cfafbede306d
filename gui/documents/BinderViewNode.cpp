// The tab groups of the binder view: their page control and the nodes of the split tree.
#include <algorithm>

#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "preferences/SystemPreferences.h"
#include "xp/edits/XPFormScaling.h"

using namespace gui;

namespace {

constexpr TColor kBarColor = 0xA9A9A9;
constexpr TColor kActiveButtonColor = 0xDEDEDE;

// The bar of a new group, configured from the document-bar preferences.
TGUIDocBarControl* NewGroupDocBar(TBinderView* binderView, TBinderViewControl* control) {
  const TSystemPreferences& preferences = GetSystemPreferences();
  TCustomForm* form = GetParentForm(binderView);
  // Created without an owner, so its node has to dispose of it, which FreeControl does.
  auto* bar = new TGUIDocBarControl(nullptr);
  bar->SetParent(control);
  bar->SetAlign(TAlign::alTop);
  // Keeps the settings below together as one update, closed by EndUpdate.
  bar->BeginUpdate();
  bar->SetAutoHide(preferences.AutoHideDocumentsBar);
  bar->FDragOptions = doAllowDragButtons | doAllowDropNowhere | doDrawDropLine;
  // Sizes are given for an unscaled form and adapted to the font scaling of the parent form.
  bar->SetBtnHeight(ScaleToFormFont(form, 24));
  bar->SetGap(0);
  bar->SetAutoHideHeight(8);
  bar->SetGrouping(preferences.GroupingInDocumentsBar != dbgNone);
  bar->SetEqualBtnWidths(preferences.EqualButtonsInDocumentsBar);
  bar->SetFadeButtonCaptions(false);
  bar->SetMargin(0);
  bar->SetMultiline(preferences.MultilineDocumentsBar);
  bar->Font().SetName("Segoe UI");
  bar->Font().SetHeight(ScaleToFormFont(form, -11));
  bar->Font().SetStyle({});
  bar->Font().SetColor(clWindowText);
  bar->FBtnPopupMenu = binderView->TabPopupMenu;
  bar->PopupMenu = binderView->TabPopupMenu;
  bar->DropdownHint = "Unhide documents";
  bar->DropdownMenu = binderView->DropdownMenu;
  bar->OnDblClick = [binderView](::TObject*) {
    // The handler is looked up at each double click, so it may be assigned or replaced after the
    // bar was made.
    if (binderView->OnDocBarControlDblClick) binderView->OnDocBarControlDblClick(binderView);
  };
  bar->SetColor(kBarColor);
  TXPDocBarColors colors;
  colors.FActiveColor = colors.FActiveHotColor = kActiveButtonColor;
  colors.FActiveTextColor = colors.FActiveHotTextColor = clBlack;
  colors.FInactiveColor = colors.FInactiveHotColor = kBarColor;
  colors.FInactiveTextColor = colors.FInactiveHotTextColor = clWhite;
  bar->SetBtnColors(colors);
  bar->EndUpdate();
  return bar;
}

}  // namespace

// ---- TBinderViewControl --------------------------------------------------------------------------------

TBinderViewControl::TBinderViewControl(TComponent* owner, TBinderView* binderView)
    : TWinXPPageControl(owner), BinderView(binderView) {
  // LayOut sets the bounds itself from the split tree, so automatic alignment would get in its
  // way.
  SetAlign(TAlign::alNone);
  TabStop = false;
}

TViewComponent* TBinderViewControl::GetDocumentView(int index) const {
  // Callers rely on null for a bad index: a group without an active page has no current view, and
  // the loop in Collapse ends when page 0 is gone.
  if (index < 0 || index >= PageCount()) return nullptr;
  return dynamic_cast<TViewComponent*>(Pages(index)->Data());
}

int TBinderViewControl::IndexOfView(const TViewComponent* view) const {
  for (int i = 0; i < PageCount(); ++i)
    if (GetDocumentView(i) == view) return i;
  // The view is not in this group; RemoveView and ActivateView then do nothing.
  return -1;
}

// The pages get the whole client area, with no room kept for the control's own tabs: AddView hides
// those, and the document bar takes their place.
void TBinderViewControl::AdjustClientRect(TRect& rect) { rect = ClientRect(); }

void TBinderViewControl::Dispatch(TMessage& msg) {
  // The control handles the message first, so the handlers below see it with focus and page
  // already up to date.
  TWinXPPageControl::Dispatch(msg);
  if (msg.Msg == WM_SETFOCUS && FOnFocus) FOnFocus(this);
  else if (msg.Msg == WM_LBUTTONDOWN && FOnActivate) FOnActivate(this);
}

// ---- TFractalTabNode -----------------------------------------------------------------------------------

TFractalTabNode::TFractalTabNode(TFractalTabNode* parent, TBinderView* binderView, bool withControls)
    : BinderView(binderView), ParentNode(parent) {
  // A node made without controls is an empty shell that takes over an existing pair, as Node1 does
  // when a group is split.
  if (!withControls) return;
  auto* control = new TBinderViewControl(nullptr, binderView);
  // Stays hidden until LayOut has given it a place and shows it.
  control->SetVisible(false);
  control->DoubleBuffered = false;
  control->SetParent(binderView);
  control->DoubleBuffered = true;
  UpdateWithBinderViewControl(parent, binderView, NewGroupDocBar(binderView, control), control);
  UpdateHiddenDocsButton(nullptr);
}

TFractalTabNode::~TFractalTabNode() { FreeControl(); }

void TFractalTabNode::FreeControl() {
  if (TGUIDocBarControl* bar = DocBarControl) {
    // The members are cleared before anything is destroyed, so events raised on the way find no
    // control here, and a second call, such as the one from the destructor, has nothing left to
    // do.
    DocBarControl = nullptr;
    // The bar may be inside its own event: it goes from its message queue while it has a window.
    if (bar->HandleAllocated() && !BinderView->Destroying()) {
      bar->SetVisible(false);
      // Moved to the binder view because its present parent is deleted below, while the bar still
      // has to wait for its message.
      bar->SetParent(BinderView);
      bar->Release();
    } else {
      delete bar;
    }
  }
  if (!BinderViewControl) return;
  TBinderViewControl* control = BinderViewControl;
  BinderViewControl = nullptr;
  // The views belong to the GUI manager: they leave the pages before the pages go.
  while (control->PageCount() > 0) {
    TWinXPTabSheet* page = control->Pages(control->PageCount() - 1);
    if (TViewComponent* view = dynamic_cast<TViewComponent*>(page->Data())) view->SetParent(nullptr);
    // Deleting the page also has to take it off the control, as the loop ends only when PageCount
    // reaches zero.
    delete page;
  }
  delete control;
}

// Turns the node into a plain group around the given pair of controls, dropping any children and
// resetting the split. The node owns the pair afterwards, so a former owner has to clear its own
// pointers.
void TFractalTabNode::UpdateWithBinderViewControl(TFractalTabNode* parentNode, TBinderView* binderView,
                                                  TGUIDocBarControl* docBar, TBinderViewControl* control) {
  ParentNode = parentNode;
  BinderView = binderView;
  // A placeholder away from the visible area, valid until the first LayOut.
  Rect = TRect{-1000, -1000, 100, 100};
  SplitPos = -1;
  SplitAxis = TFractalTabSplitAxis::eVertical;
  Node1.reset();
  Node2.reset();
  // Frees the old pair only when a different one comes in; a fresh node holds none, so nothing is
  // freed.
  if (control != BinderViewControl || docBar != DocBarControl) FreeControl();
  BinderViewControl = control;
  DocBarControl = docBar;
  if (DocBarControl) DocBarControl->SetToolTips(false);
  WireControl();
}

// The existing controls move to Node1 with all their pages, and Node2 starts as a new empty group.
// The caller still has to set SplitPos and SplitAxis, lay the node out, and move the active node
// if it was this one.
void TFractalTabNode::SplitIntoChildren() {
  if (!IsLeaf()) return;
  Node1 = std::make_unique<TFractalTabNode>(this, BinderView, false);
  Node1->UpdateWithBinderViewControl(this, BinderView, DocBarControl, BinderViewControl);
  // Node1 owns the controls now; if the pointers stayed here, this node's destructor would free
  // them a second time.
  BinderViewControl = nullptr;
  DocBarControl = nullptr;
  Node2 = std::make_unique<TFractalTabNode>(this, BinderView);
}

// Has to run again whenever the controls change nodes: their back pointer and the bar's OnChange
// refer to this particular node. The other handlers hold only the binder view and look the node up
// when needed.
void TFractalTabNode::WireControl() {
  if (!BinderViewControl) return;
  BinderViewControl->FractalTabNode = this;
  BinderViewControl->BinderView = BinderView;
  TBinderView* view = BinderView;
  BinderViewControl->OnChange = [view](::TObject* sender) {
    if (TFractalTabNode* node = view->FindNodeByTabControl(static_cast<TBinderViewControl*>(sender)))
      view->PageChanged(node);
  };
  BinderViewControl->FOnFocus = [view](::TObject*) {
    // Focus that lands on the page control is passed on to the document of the active group, which
    // need not be the group that received it.
    if (TFractalTabNode* active = view->ActiveNode()) active->FocusCurrentDocumentView();
  };
  if (DocBarControl) {
    DocBarControl->OnChange = [view, this](::TObject*) { view->DocBarChanged(this); };
    DocBarControl->OnItemActivate = [view](::TObject*) { view->Activate(); };
    DocBarControl->OnButtonDragOver = [view](TXPDocBarControl* bar, TXPDocBarButton* button, int index, bool& accept) {
      accept = view->AcceptsDocBarDrop(bar, button, index);
    };
    DocBarControl->OnButtonDragDrop = [view](TXPDocBarControl* bar, TXPDocBarButton* button, int index) {
      view->DropDocBarButton(bar, button, index);
    };
    DocBarControl->OnButtonMiddleClick = [view](::TObject*, TXPDocBarButton* button) {
      if (view->OnButtonMiddleClick) view->OnButtonMiddleClick(button);
    };
    DocBarControl->OnButtonOleDragDrop = [view](TXPDocBarControl*, TXPDocBarButton*, IDataObject* data) {
      if (view->OnFilesDropped) view->OnFilesDropped(data);
    };
    DocBarControl->OnButtonDropNowhere = [view](TXPDocBarControl*, TXPDocBarButton* button, TPoint screen,
                                                bool& accept) { accept = view->DropDocBarButtonNowhere(button, screen); };
    DocBarControl->OnGetDragTarget = [view](TXPDocBarControl* bar, TControl*& target) {
      if (view->OnGetDragTarget) view->OnGetDragTarget(bar, target);
    };
  }
  BinderViewControl->FOnActivate = [view](::TObject* sender) {
    TFractalTabNode* node = view->FindNodeByTabControl(static_cast<TBinderViewControl*>(sender));
    // A click in the group that is already active changes nothing, so OnTabChanged is raised only
    // on a real change of group.
    if (!node || node == view->ActiveNode()) return;
    view->SetActiveNode(node);
    if (view->OnTabChanged) view->OnTabChanged(view);
  };
}

void TFractalTabNode::LayOut(const TRect& rect) {
  Rect = rect;
  if (IsLeaf()) {
    // All views are detached from the page size first and only the current one is attached again,
    // so hidden documents are not resized with every layout. SetActivePageIndex attaches the
    // others when their turn comes.
    for (int i = 0; i < BinderViewControl->PageCount(); ++i)
      if (TViewComponent* view = GetDocumentView(i)) view->SetAlign(TAlign::alCustom);
    BinderViewControl->DisableAlign();
    BinderViewControl->SetBoundsRect(rect);
    BinderViewControl->EnableAlign();
    if (TViewComponent* current = CurrentDocumentView()) current->SetAlign(TAlign::alClient);
    if (!BinderViewControl->Visible()) BinderViewControl->SetVisible(true);
    return;
  }
  TRect first = rect, second = rect;
  if (SplitAxis == TFractalTabSplitAxis::eHorizontal) {
    // Here eHorizontal places the groups side by side. With the left edge at 0 and SplitPos 200
    // the first ends at 198 and the second begins at 202, and the 4 pixels between them are the
    // visible divider.
    first.Right = rect.Left + SplitPos - 2;
    second.Left = rect.Left + SplitPos + 2;
  } else {
    first.Bottom = rect.Top + SplitPos - 2;
    second.Top = rect.Top + SplitPos + 2;
  }
  Node1->LayOut(first);
  Node2->LayOut(second);
}

TViewComponent* TFractalTabNode::CurrentDocumentView() const { return GetDocumentView(ActivePageIndex()); }

void TFractalTabNode::SetActivePageIndex(int index) {
  if (!BinderViewControl || index < 0 || index >= BinderViewControl->PageCount()) return;
  // The view is fitted to its page before the page is shown, since LayOut may have left it at an
  // old size.
  if (TViewComponent* view = GetDocumentView(index)) view->SetAlign(TAlign::alClient);
  BinderViewControl->SetActivePageIndexValue(index);
  // The bar's pressed button follows the page (the item index equals the page index).
  if (DocBarControl && DocBarControl->ActiveItemIndex() != index) {
    // Above zero while the code itself moves the bar, so the bar's change event can be told from a
    // click by the user. It is a counter because such calls may nest, and it is lowered on an
    // exception too.
    ++BinderView->FSyncingBar;
    try {
      DocBarControl->SetActiveItemIndex(index);
    } catch (...) {
      --BinderView->FSyncingBar;
      throw;
    }
    --BinderView->FSyncingBar;
  }
}

void TFractalTabNode::InsertBarItem(TViewComponent* view, int index) {
  if (!DocBarControl) return;
  std::string key, caption, fullName;
  int glyph = -1;
  TBinderView::DocumentCategory(view->Document(), key, caption, fullName, glyph);
  std::string fileName;
  if (IServerDocument* document = view->Document()) document->GetFileName(fileName);
  // The index must be that of the page, as the bar and the pages are matched by position. The view
  // goes along as the item's data, by which RemoveView finds the item again.
  DocBarControl->AddItem(view->Text(), fileName, index, view, glyph, fullName, caption, key, -1);
}

void TFractalTabNode::AddView(TViewComponent* view, int insertIndex, bool makeActive, bool autozoom) {
  if (!view || !IsLeaf()) return;
  // Looked up before the new page exists, because afterwards the view would be found in this group
  // as well.
  TFractalTabNode* former = BinderView->FindNodeByDocument(view);
  auto* page = new TWinXPTabSheet(nullptr);
  page->SetData(view);
  page->SetText(view->Text());
  page->SetTabVisible(false);
  // The page joins the control first: the view's window needs the page's.
  const int count = BinderViewControl->PageCount();
  // Anything out of range appends: with 3 pages, both -1 and 7 give index 3.
  const int index = insertIndex < 0 || insertIndex > count ? count : insertIndex;
  BinderViewControl->InsertPageAt(page, index);
  InsertBarItem(view, index);
  int width = BinderView->VisibleWidth, height = BinderView->VisibleHeight;
  if (BinderView->Visible()) {
    LayOut(Rect);
    width = BinderViewControl->Width();
    height = BinderViewControl->Height();
  }
  view->SetParent(page);
  view->SetAlign(TAlign::alClient);
  if (autozoom) {
    // Zooming depends on the size, so the window and the bounds have to be there first.
    view->HandleNeeded();
    view->SetBounds(0, 0, width, height);
    if (IServerDocumentView* serverView = view->ServerDocView()) serverView->PerformAutoZoom();
  }
  view->SetVisible(true);
  // A group showing pages always has a current one.
  if (makeActive || ActivePageIndex() < 0) SetActivePageIndex(index);
  if (former && former != this) {
    // The old page goes only after the view has its new one, so the view is not left without a
    // parent in between. If this empties the former group, its parent collapses.
    former->RemoveView(view);
    view->SetParent(page);
    if (makeActive) ActivateView(view);
  }
}

void TFractalTabNode::RemoveView(TViewComponent* view) {
  if (!view || !IsLeaf()) return;
  const int removed = BinderViewControl->IndexOfView(view);
  if (removed < 0) return;
  BinderView->Updating(false, [&] {
    int chosen = ActivePageIndex();
    const TSystemPreferences& preferences = GetSystemPreferences();
    const std::vector<TViewComponent*>& stack = BinderView->FViewsStack;
    // When the current page is closed and the preferences ask for it, the most recently used view
    // comes next. The stack has the latest at its end, so if that is the view being removed, the
    // one before it is taken. If that one sits in another group, the first page is chosen.
    if (removed == chosen &&
        (preferences.ActivateLastActiveOnClose || (preferences.VSStyleCtrlTab && !stack.empty()))) {
      TViewComponent* recent = nullptr;
      if (!stack.empty()) recent = stack.back() == view && stack.size() > 1 ? stack[stack.size() - 2] : stack.back();
      const int inGroup = recent ? BinderViewControl->IndexOfView(recent) : -1;
      chosen = inGroup >= 0 ? inGroup : 0;
    }
    TWinXPTabSheet* page = BinderViewControl->Pages(removed);
    BinderViewControl->RemovePage(page);
    // In a move between groups the view already sits on its new page and must stay there.
    if (view->Parent() == page) view->SetParent(nullptr);
    delete page;
    if (DocBarControl) DocBarControl->RemoveItemByData(view);
    // The strip scrolls back to its first tab.
    BinderViewControl->ScrollTabs(-BinderViewControl->StartTab());
    if (BinderViewControl->PageCount() > 0) {
      // Pages behind the removed one move down by one. Closing page 1 when page 3 was chosen gives
      // 2, the same view as before; closing the current page 1 without a recent view gives its
      // left neighbour 0, and closing page 0 gives -1, raised to 0.
      if (chosen >= removed) --chosen;
      SetActivePageIndex(std::max(chosen, 0));
    } else if (ParentNode) {
      // The last page has gone, so the split is undone. The root has no parent and stays as an
      // empty group.
      ParentNode->Collapse(this);
    }
  });
}

void TFractalTabNode::ActivateView(TViewComponent* view) {
  if (!IsLeaf()) return;
  const int index = BinderViewControl->IndexOfView(view);
  if (index >= 0) SetActivePageIndex(index);
}

void TFractalTabNode::FocusCurrentDocumentView() {
  // During an update the current view may still change, so the focus is left alone.
  if (BinderView->IsUpdating() || !BinderView->Visible()) return;
  TViewComponent* view = CurrentDocumentView();
  if (view && view->CanFocus()) view->SetFocus();
}

void TFractalTabNode::Collapse(TFractalTabNode* emptyChild) {
  // A divider drag running in the tree ends: its node may go or turn into a group.
  BinderView->FTabResizer.reset();
  // One child is moved out first, so of Node1 and Node2 only the sibling is left for the next line
  // to pick. This node then takes over the sibling's content in place, and pointers to it from
  // above stay valid.
  std::unique_ptr<TFractalTabNode> child = std::move(emptyChild == Node1.get() ? Node1 : Node2);
  std::unique_ptr<TFractalTabNode> sibling = std::move(Node1 ? Node1 : Node2);
  TFractalTabNode* const active = BinderView->ActiveNode();
  const bool activeGone = active == child.get() || active == sibling.get();
  if (sibling->IsLeaf()) {
    BinderViewControl = sibling->BinderViewControl;
    DocBarControl = sibling->DocBarControl;
    // Cleared so that the sibling's destructor does not free controls that now belong to this
    // node.
    sibling->BinderViewControl = nullptr;
    sibling->DocBarControl = nullptr;
    WireControl();
  } else {
    Node1 = std::move(sibling->Node1);
    Node2 = std::move(sibling->Node2);
    // The grandchildren move up one level and must name this node as parent, or a later collapse
    // or divider drag would work on the dead sibling.
    Node1->ParentNode = this;
    Node2->ParentNode = this;
  }
  // Matters only if the sibling was split itself; a group has no use for these values.
  SplitPos = sibling->SplitPos;
  SplitAxis = sibling->SplitAxis;
  if (activeGone) BinderView->FActiveNode = IsLeaf() ? this : BinderView->FindFirstLeaf();
  // Pages still on the empty child join this subtree's first leaf.
  TFractalTabNode* first = this;
  while (!first->IsLeaf()) first = first->Node1.get();
  // Runs only if the child still has pages; after RemoveView has taken the last one, the first
  // test already gives null.
  while (TViewComponent* view = child->GetDocumentView(0)) {
    TWinXPTabSheet* page = child->BinderViewControl->Pages(0);
    // Off the old control before AddView searches for the view's former group, so that it does not
    // find the child and start another removal there.
    child->BinderViewControl->RemovePage(page);
    first->AddView(view, -1, false, false);
    delete page;
  }
  // The child lives on in DeadNodes, so its empty control has to be hidden.
  if (child->BinderViewControl) child->BinderViewControl->SetVisible(false);
  // Both nodes are kept instead of destroyed here, because RemoveView of the child, and possibly
  // AddView of the sibling, is still running and has to return into a live object.
  BinderView->DeadNodes.push_back(std::move(sibling));
  BinderView->DeadNodes.push_back(std::move(child));
  // The remaining groups spread over the whole rectangle that both children shared.
  LayOut(Rect);
  if (BinderView->HandleAllocated())
    RedrawWindow(BinderView->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Whichever group was active before, the first one of this subtree is active afterwards.
  BinderView->FActiveNode = first;
}
