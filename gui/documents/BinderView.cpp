/*
 * Arranges document views in a binary tree of split groups, where each leaf holds pages and may
 * have a document bar. Documents lists the views, FActiveNode is the group in use, and FViewsStack
 * keeps views by recent use, the latest at the back, for Ctrl+Tab. Changes to the tree run inside
 * Updating; the outermost EndUpdate paints, lays the tree out from its root and reports the
 * change. A click in a bar comes back through DocBarChanged, which FSyncingBar silences while the
 * binder sets the bar itself.
 */
#include "gui/documents/BinderView.h"

#include <algorithm>
#include <functional>

#include "base/RT_ScopedCounter.h"
#include "base/RT_Text.h"
#include "catalog/ServerRecords.h"
#include "common/RT_DocumentImages.h"
#include "common/rt_FileUtil.h"
#include "gui/ClientGUIManager.h"
#include "gui/documents/XPDocBar.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "preferences/SystemPreferences.h"

using namespace gui;

namespace {

// Taken off the tree's rectangle on each side that has a spacer.
constexpr int kSpacer = 3;

// Depth first, Node1 before Node2; stops at the first node the test accepts.
TFractalTabNode* FindNode(TFractalTabNode* node, const std::function<bool(TFractalTabNode&)>& test) {
  // Ends the recursion below leaves and for an empty tree. Inner nodes are offered to the test
  // too, so a search for leaves has to ask IsLeaf itself.
  if (!node) return nullptr;
  if (test(*node)) return node;
  if (TFractalTabNode* found = FindNode(node->Node1.get(), test)) return found;
  return FindNode(node->Node2.get(), test);
}

// Appends the leaves with Node1 before Node2. Tiling places its strips in this order and Ctrl+Tab
// walks the groups in it.
void CollectLeaves(TFractalTabNode* node, std::vector<TFractalTabNode*>& leaves) {
  if (!node) return;
  if (node->IsLeaf()) {
    leaves.push_back(node);
    return;
  }
  CollectLeaves(node->Node1.get(), leaves);
  CollectLeaves(node->Node2.get(), leaves);
}

int CountLeaves(const TFractalTabNode* node) {
  if (!node) return 0;
  return node->IsLeaf() ? 1 : CountLeaves(node->Node1.get()) + CountLeaves(node->Node2.get());
}

// Stays 0 without a GUI manager. ChangeActiveDocument only compares the value with the one it saw
// last.
int32_t ControlPressedCount() {
  int32_t count = 0;
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->GetControlPressedCount(count);
  return count;
}

}  // namespace

TBinderView::TBinderView(TComponent* owner) : TXPExtPanel(owner) {
  SetKind(epkSimple);
  SetUseDefaultColor(false);
  SetColor(0xA9A9A9);
  SetBeginColor(0xA9A9A9);
  SetEndColor(0xA9A9A9);
  SetTransparent(false);
  SetShowBorder(false);
  // The tree starts as a single group, which is also the active one. The tree never starts empty,
  // so AddDocumentView always has a leaf to fall back on.
  FTopNode = std::make_unique<TFractalTabNode>(nullptr, this);
  FActiveNode = FTopNode.get();
  FHiddenDocsWatcher = std::make_unique<THiddenDocsWatcher>(*this);
}

TBinderView::~TBinderView() {
  // Set first: from here on Destroying answers true, and LayOutTree and Activate do nothing while
  // the parts go. FActiveNode is cleared before the tree that owns its node.
  FDestroying = true;
  FHiddenDocsWatcher.reset();
  FTabResizer.reset();
  FActiveNode = nullptr;
  FTopNode.reset();
  DeadNodes.clear();
}

bool TBinderView::Destroying() const { return FDestroying || (ComponentState() & csDestroying) != 0; }

// ---- Views ----------------------------------------------------------------------------------------------

void TBinderView::AddDocumentView(TViewComponent* view, bool makeActive, bool autozoom) {
  // A view is listed once; adding it again changes nothing, not even the active page.
  if (!view || std::find(Documents.begin(), Documents.end(), view) != Documents.end()) return;
  // The view being left goes on the stack before the new one can take its place.
  AddToViewStack(CurrentDocumentView());
  Updating(false, [&] {
    Documents.push_back(view);
    TFractalTabNode* group = FActiveNode ? FActiveNode : FindFirstLeaf();
    // The new page goes right after the active one: with page 2 active it gets index 3. Without an
    // active group the first leaf takes it.
    group->AddView(view, group->ActivePageIndex() + 1, makeActive, autozoom);
  });
}

void TBinderView::RemoveDocumentView(TViewComponent* view) {
  if (!view) return;
  std::erase(Documents, view);
  if (TFractalTabNode* node = FindNodeByDocument(view)) node->RemoveView(view);
  // Comes last, so that an entry pushed while the node removed the view is dropped as well. The
  // stack must not keep a pointer to a view that has left.
  std::erase(FViewsStack, view);
}

void TBinderView::ActivateDocumentView(TViewComponent* view) {
  if (!view || IsUpdating()) return;
  // Read before the active node changes, since the current view is found through it. A view that
  // no group holds leaves the binder without an active node.
  TViewComponent* previous = CurrentDocumentView();
  TFractalTabNode* node = FindNodeByDocument(view);
  SetActiveNode(node);
  if (node) node->ActivateView(view);
  if (!FDontAddViewToStack && previous != view) AddToViewStack(previous);
}

TViewComponent* TBinderView::CurrentDocumentView() const {
  return FActiveNode ? FActiveNode->CurrentDocumentView() : nullptr;
}

TViewComponent* TBinderView::DocumentView(int index) const {
  return index >= 0 && index < DocumentViewCount() ? Documents[static_cast<size_t>(index)] : nullptr;
}

void TBinderView::Activate() {
  if (FClosingView || Destroying() || IsUpdating()) return;
  TViewComponent* view = CurrentDocumentView();
  if (!view) return;
  // A hidden control cannot take the focus, so the view is shown before CanFocus is asked.
  if (!view->Visible()) view->SetVisible(true);
  if (view->CanFocus()) view->SetFocus();
}

// Moves the view to the back, so each view stands on the stack once: A, B, C becomes B, C, A when
// A is added.
void TBinderView::AddToViewStack(TViewComponent* view) {
  if (!view) return;
  std::erase(FViewsStack, view);
  FViewsStack.push_back(view);
}

void TBinderView::SetActiveNode(TFractalTabNode* node) {
  if (node == FActiveNode) return;
  if (FActiveNode && FActiveNode->DocBarControl) {
    // The group being left shows no selected item. The raised counter makes DocBarChanged ignore
    // this change, which is not a choice of the user.
    RunWithCounterRaised(FSyncingBar, [&] { FActiveNode->DocBarControl->SetActiveItemIndex(-1); });
  }
  FActiveNode = node;
}

void TBinderView::DocBarChanged(TFractalTabNode* node) {
  if (FSyncingBar > 0 || !node->DocBarControl) return;
  const int index = node->DocBarControl->ActiveItemIndex();
  // An index of -1 means no selected item and leaves the page alone. The page is changed only when
  // it differs from the bar's item.
  if (index >= 0 && index != node->ActivePageIndex()) node->SetActivePageIndex(index);
  AddToViewStack(node->CurrentDocumentView());
  Activate();
}

void TBinderView::UpdateViewCaption(TViewComponent* view) {
  TFractalTabNode* node = FindNodeByDocument(view);
  if (!node) return;
  // The node was found through the same IndexOfView test, so the index is valid.
  const int index = node->BinderViewControl->IndexOfView(view);
  node->BinderViewControl->Pages(index)->SetText(view->Text());
  TXPDocBarControl* bar = node->DocBarControl;
  // The item's data is the view pointer. The page has its new text already, so a missing bar or
  // item only ends the work on the bar.
  TXPDocBarItem* item = bar ? bar->GetItem(bar->GetItemIndexByData(view)) : nullptr;
  if (!item) return;
  bar->BeginUpdate();
  item->SetCaption(view->Text());
  std::string fileName;
  if (IServerDocument* document = view->Document()) document->GetFileName(fileName);
  item->SetFullName(fileName);
  bar->UpdateItemCategory(item, [view](const std::string&, std::string& key, std::string& caption,
                                       std::string& fullName, int& glyph) {
    DocumentCategory(view->Document(), key, caption, fullName, glyph);
  });
  bar->EndUpdate();
}

void TBinderView::UpdateDocBars(bool withPreferences) {
  const TSystemPreferences& preferences = GetSystemPreferences();
  for (TFractalTabNode* leaf : Leaves()) {
    TXPDocBarControl* bar = leaf->DocBarControl;
    if (!bar) continue;
    bar->BeginUpdate();
    if (withPreferences) {
      bar->SetAutoHide(preferences.AutoHideDocumentsBar);
      // The bar only learns whether to group. What it groups by is decided in DocumentCategory,
      // which reads the preference again.
      bar->SetGrouping(preferences.GroupingInDocumentsBar != dbgNone);
      bar->SetEqualBtnWidths(preferences.EqualButtonsInDocumentsBar);
      bar->SetMultiline(preferences.MultilineDocumentsBar);
    }
    // The bar asks by full name, so the items are searched for the first one with that name and a
    // view. If none fits, the results are left as they came in.
    bar->UpdateItemsCategories([bar](const std::string& fullName, std::string& key, std::string& caption,
                                     std::string& categoryFullName, int& glyph) {
      // The item's own document: its view is the item's data.
      for (int i = 0; i < bar->GetItemCount(); ++i)
        if (bar->GetItem(i)->FullName() == fullName)
          if (auto* view = static_cast<TViewComponent*>(bar->GetItem(i)->FData)) {
            DocumentCategory(view->Document(), key, caption, categoryFullName, glyph);
            return;
          }
    });
    bar->EndUpdate();
  }
}

void TBinderView::UpdateHideButtons() {
  for (TFractalTabNode* leaf : Leaves())
    if (leaf->DocBarControl) leaf->DocBarControl->SetVisible(true);
}

bool TBinderView::DocBarVisible(bool left) const {
  TFractalTabNode* node = FActiveNode;
  // An inner node is followed down to a leaf. A vertical split takes Node1 for either side, since
  // its parts lie one above the other; otherwise left chooses between the two. For an active leaf,
  // left makes no difference.
  while (node && !node->IsLeaf())
    node = node->SplitAxis == TFractalTabSplitAxis::eVertical || left ? node->Node1.get() : node->Node2.get();
  return node && node->DocBarControl && node->DocBarControl->Visible();
}

void TBinderView::DocumentCategory(IServerDocument* document, std::string& key, std::string& caption,
                                   std::string& fullName, int& glyph) {
  // Cleared first, so that an early return means no category and no image, whatever the caller
  // passed in.
  key.clear();
  caption.clear();
  fullName.clear();
  glyph = -1;
  if (!document) return;
  switch (GetSystemPreferences().GroupingInDocumentsBar) {
    case dbgNone:
      return;
    case dbgByDocKind: {
      document->GetKind(key);
      caption = key;
      // The kind's description serves as caption when there is one; otherwise the kind's name
      // stays.
      if (TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName(key)) {
        std::string description;
        if (Succeeded(kind->GetWindowKindDescription(description)) && !description.empty()) caption = description;
      }
      fullName = caption;
      return;
    }
    case dbgByProject: {
      // The document's project, or the project of loose documents; none without a workspace.
      glyph = 6;
      ComPtr<IZebWorkSpace> workspace;
      if (Failed(GetWorkspace(workspace.Put())) || !workspace) return;
      std::string fileName;
      document->GetFileName(fileName);
      ComPtr<IZebProject> project, loose;
      if (Failed(workspace->GetProjectOfFile(fileName, project.Put()))) project = nullptr;
      if (Failed(workspace->GetFreeDocumentsProject(loose.Put()))) loose = nullptr;
      // A document outside any project falls under the loose documents. When neither project gives
      // a path the key stays empty, with only the default image 6 set.
      if (!project) project = loose;
      if (!project || Failed(project->GetProjectFullPath(key))) key.clear();
      if (key.empty()) return;
      caption = ExtractFileName(key);
      fullName = key;
      std::string loosePath;
      // The loose documents' project keeps the default image. Other projects get the image for
      // their path, or 6 when the lookup answers a negative index.
      if (loose && Succeeded(loose->GetProjectFullPath(loosePath)) && SameText(loosePath, key)) return;
      glyph = GetDocumentImageIndex(key, "");
      if (glyph < 0) glyph = 6;
      return;
    }
  }
}

void TBinderView::PageChanged(TFractalTabNode* node) {
  // The navigation frame hears of each page change, also during an update. OnTabChanged waits, as
  // EndUpdate calls it once at the end.
  if (OnSetNavigationFrame) {
    TViewComponent* view = node->CurrentDocumentView();
    TWinControl* page = node->BinderViewControl ? node->BinderViewControl->ActivePage() : nullptr;
    OnSetNavigationFrame(view ? view->Document() : nullptr, page);
  }
  if (!IsUpdating() && OnTabChanged) OnTabChanged(this);
}

// ---- Updates ----------------------------------------------------------------------------------------------

void TBinderView::BeginUpdate() {
  // Only the outermost call stops the painting; nested ones just raise the count.
  if (UpdateCount++ == 0 && Visible() && HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

void TBinderView::EndUpdate(bool reFocus) {
  // A call without a matching BeginUpdate is ignored, which keeps the count from falling below
  // zero.
  if (UpdateCount == 0) return;
  if (--UpdateCount > 0) return;
  if (Visible() && HandleAllocated()) {
    SendMessage(Handle(), WM_SETREDRAW, 1, 0);
    // Turning redraw back on paints nothing by itself, so the window and its children are redrawn
    // here at once.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  if (OnUpdateBackground) OnUpdateBackground();
  if (OnTabChanged) OnTabChanged(this);
  // Uses the rectangle kept in the root instead of asking TreeRect. Whoever changes the tree
  // during an update has to leave the root's Rect and the split positions right.
  FTopNode->LayOut(FTopNode->Rect);
  if (reFocus && Visible() && FActiveNode) FActiveNode->FocusCurrentDocumentView();
}

// ---- Arrangement ------------------------------------------------------------------------------------------

void TBinderView::SplitActive(TFractalTabSplitAxis axis) {
  Updating(true, [&] {
    if (FActiveNode && FActiveNode->IsLeaf() && FActiveNode->DocumentViewCount() > 1) SplitNode(FActiveNode, axis, false);
  });
}

// Turns a leaf into an inner node with two groups and moves views from the first to the second.
// Half moves half of them, as tiling needs; otherwise just the current view goes. Fewer than two
// views are refused, since one side would be left empty.
void TBinderView::SplitNode(TFractalTabNode* node, TFractalTabSplitAxis axis, bool half) {
  if (!node || !node->IsLeaf() || node->DocumentViewCount() < 2) return;
  Updating(true, [&] {
    const bool wasActive = node == FActiveNode;
    node->SplitAxis = axis;
    // A vertical split divides the height, any other the width: on 800 by 600 the position is 300
    // or 400.
    node->SplitPos = (axis == TFractalTabSplitAxis::eVertical ? node->Rect.Height() : node->Rect.Width()) / 2;
    node->SplitIntoChildren();
    TFractalTabNode* first = node->Node1.get();
    TFractalTabNode* second = node->Node2.get();
    // Assigned directly, so that the active node is a leaf again before views move and no bar
    // loses its selection yet.
    if (wasActive) FActiveNode = first;
    node->LayOut(node->Rect);
    if (half) {
      // Five views move two and leave three. The number is fixed before the loop because the first
      // group shrinks with each move, and view 0 is read anew each time.
      for (int moving = first->DocumentViewCount() / 2; moving > 0; --moving)
        second->AddView(first->GetDocumentView(0), -1, false, false);
    } else {
      TViewComponent* view = first->CurrentDocumentView();
      second->AddView(view ? view : first->GetDocumentView(0), -1, false, false);
    }
    MakeDocBarsVisible();
    if (wasActive) SetActiveNode(second);
  });
}

void TBinderView::MergeTabs() {
  if (Documents.size() <= 1) return;
  Updating(true, [&] {
    TViewComponent* firstView = Documents.front();
    for (size_t i = 1; i < Documents.size(); ++i) {
      // Both groups are looked up on each pass, because moving a view can change the tree.
      TFractalTabNode* target = FindNodeByDocument(firstView);
      TFractalTabNode* node = FindNodeByDocument(Documents[i]);
      if (node && target && node != target) target->AddView(Documents[i], -1, false, false);
    }
    MakeDocBarsVisible();
    // SetActiveNode does nothing for the node already active. Going through nil clears the bar's
    // selection even then, and ActivateView below selects the page again.
    SetActiveNode(nullptr);
    TFractalTabNode* group = FindNodeByDocument(firstView);
    SetActiveNode(group);
    if (group) group->ActivateView(group->CurrentDocumentView());
  });
  // Done after this method's own update block, when its moves no longer use the old nodes.
  FreeDeadNodes();
}

void TBinderView::TileAll() {
  Updating(true, [&] {
    MergeTabs();
    // Ends because each split takes at least one view and leaves at least one. Five views become 3
    // and 2, and in the end five groups of one.
    while (TFractalTabNode* leaf = FindFirstLeafWithMoreThanOneDocument()) {
      bool sideBySide;
      if (!leaf->ParentNode) sideBySide = Width() > Height();
      else sideBySide = leaf->ParentNode->Rect.Height() >= leaf->ParentNode->Rect.Width();
      SplitNode(leaf, sideBySide ? TFractalTabSplitAxis::eHorizontal : TFractalTabSplitAxis::eVertical, true);
    }
  });
}

void TBinderView::TileAllInSpecificWay(bool horizontally) {
  Updating(true, [&] {
    MergeTabs();
    // Horizontal tiling means rows, and it is the vertical axis that divides the height.
    const TFractalTabSplitAxis axis = horizontally ? TFractalTabSplitAxis::eVertical : TFractalTabSplitAxis::eHorizontal;
    while (TFractalTabNode* leaf = FindFirstLeafWithMoreThanOneDocument()) SplitNode(leaf, axis, true);
    const int count = std::max(DocumentViewCount(), 1);
    const TRect area = TreeRect();
    // At least 1 pixel, also when there are more documents than pixels. With a height of 600 and 3
    // documents the rows start 200 apart, from the top of the area.
    const int size = std::max((horizontally ? Height() : Width()) / count, 1);
    int start = horizontally ? area.Top : area.Left;
    FTopNode->Rect = area;
    for (TFractalTabNode* leaf : Leaves()) {
      TRect strip = area;
      if (horizontally) {
        strip.Top = start;
        strip.Bottom = start + size - 1;
      } else {
        strip.Left = start;
        strip.Right = start + size - 1;
      }
      leaf->LayOut(strip);
      start += size;
    }
    std::function<void(TFractalTabNode*)> place = [&](TFractalTabNode* node) {
      if (!node || node->IsLeaf()) return;
      // The split lies behind all strips of Node1. Three views give Node1 two leaves, so with
      // strips of 200 the root splits at 400 and Node1 at 200. The layout in EndUpdate starts from
      // the root and needs these positions to agree with the strips.
      node->SplitPos = CountLeaves(node->Node1.get()) * size;
      place(node->Node1.get());
      place(node->Node2.get());
    };
    place(FTopNode.get());
  });
}

// ---- Ctrl+Tab ---------------------------------------------------------------------------------------------

TViewComponent* TBinderView::TreeOrderNeighbour(bool next) const {
  if (!FActiveNode) return nullptr;
  const int index = FActiveNode->ActivePageIndex() + (next ? 1 : -1);
  if (index >= 0 && index < FActiveNode->DocumentViewCount()) return FActiveNode->GetDocumentView(index);
  const std::vector<TFractalTabNode*> leaves = Leaves();
  const auto at = std::find(leaves.begin(), leaves.end(), FActiveNode);
  if (at == leaves.end()) return nullptr;
  const size_t n = leaves.size();
  const size_t position = static_cast<size_t>(at - leaves.begin());
  // Wraps around at both ends. Adding n before taking 1 off keeps the unsigned value from going
  // below zero: with three groups, the one before 0 is 2.
  TFractalTabNode* other = leaves[next ? (position + 1) % n : (position + n - 1) % n];
  return other->GetDocumentView(next ? 0 : other->DocumentViewCount() - 1);
}

TViewComponent* TBinderView::CtrlTabTarget(bool next, bool newSequence) const {
  if (!GetSystemPreferences().VSStyleCtrlTab) return TreeOrderNeighbour(next);
  if (FViewsStack.empty()) return nullptr;
  TViewComponent* current = CurrentDocumentView();
  const size_t n = FViewsStack.size();
  // A new sequence goes to the view used last. With A, B, C on the stack and C current that is B;
  // if C is not on the stack, its back is already the view wanted.
  if (newSequence) return FViewsStack.back() == current && n > 1 ? FViewsStack[n - 2] : FViewsStack.back();
  const auto at = std::find(FViewsStack.begin(), FViewsStack.end(), current);
  if (at == FViewsStack.end()) return next ? FViewsStack.back() : FViewsStack.front();
  const size_t position = static_cast<size_t>(at - FViewsStack.begin());
  // Within a sequence, next steps towards older views and wraps. On A, B, C it goes from B to A
  // and then to C.
  return FViewsStack[next ? (position + n - 1) % n : (position + 1) % n];
}

void TBinderView::ChangeActiveDocument(bool next) {
  const int32_t count = ControlPressedCount();
  const bool newSequence = count != FLastControlPressedCount;
  TViewComponent* target = CtrlTabTarget(next, newSequence);
  // Leaves the stored count alone, so the next call still counts as a new sequence.
  if (!target) return;
  // Pushed only after the target is chosen, because the push changes the order the choice rests
  // on.
  if (newSequence) AddToViewStack(CurrentDocumentView());
  FLastControlPressedCount = count;
  // Keeps ActivateDocumentView from moving the view being left to the back. The order has to stand
  // still during a sequence, or repeated steps would swap between two views. The flag is cleared
  // on an exception too.
  FDontAddViewToStack = true;
  try {
    ActivateDocumentView(target);
  } catch (...) {
    FDontAddViewToStack = false;
    throw;
  }
  FDontAddViewToStack = false;
  if (FActiveNode) FActiveNode->FocusCurrentDocumentView();
}

// ---- Spacers and alignment --------------------------------------------------------------------------------

TRect TBinderView::TreeRect() {
  // With spacers on the left and top, a client area of 800 by 600 gives the tree 3, 3 to 800, 600.
  TRect r = ClientRect();
  if (FSpacerStyles.count(bssLeft)) r.Left += kSpacer;
  if (FSpacerStyles.count(bssTop)) r.Top += kSpacer;
  if (FSpacerStyles.count(bssRight)) r.Right -= kSpacer;
  if (FSpacerStyles.count(bssBottom)) r.Bottom -= kSpacer;
  return r;
}

void TBinderView::LayOutTree() {
  if (FClosingView || Destroying() || !FTopNode) return;
  FTopNode->LayOut(TreeRect());
}

// The binder's tree places its own controls, so the framework's align pass only starts a layout
// and its arguments are not used.
void TBinderView::AlignControls(TControl*, TRect&) { LayOutTree(); }

void TBinderView::UpdateSpacers(const TDockedFramesExistEvent& onGetDockedFramesExist) {
  bool left = false, top = false, right = false, bottom = false;
  if (onGetDockedFramesExist) onGetDockedFramesExist(left, top, right, bottom);
  std::set<TBinderSpacerStyle> styles;
  // A side without docked frames gets a spacer. Without a handler all four flags stay false and
  // all sides get one.
  if (!left) styles.insert(bssLeft);
  if (!top) styles.insert(bssTop);
  if (!right) styles.insert(bssRight);
  if (!bottom) styles.insert(bssBottom);
  if (styles == FSpacerStyles) return;
  FSpacerStyles = std::move(styles);
  LayOutTree();
}

void TBinderView::SpacerChanged(TBinderSpacerStyle spacer, bool show) {
  // The set itself tells whether anything changed, so showing a spacer twice lays the tree out
  // once.
  const bool changed = show ? FSpacerStyles.insert(spacer).second : FSpacerStyles.erase(spacer) > 0;
  if (changed) LayOutTree();
}

// ---- Searches ---------------------------------------------------------------------------------------------

TFractalTabNode* TBinderView::FindNodeByDocument(const TViewComponent* view) const {
  if (!view) return nullptr;
  return FindNode(FTopNode.get(), [&](TFractalTabNode& node) {
    // IsLeaf comes first, so the control is only used on nodes that show pages.
    return node.IsLeaf() && node.BinderViewControl->IndexOfView(view) >= 0;
  });
}

TFractalTabNode* TBinderView::FindNodeByTabControl(const TBinderViewControl* control) const {
  // A nil control would match a node that has none.
  if (!control) return nullptr;
  return FindNode(FTopNode.get(), [&](TFractalTabNode& node) { return node.BinderViewControl == control; });
}

TFractalTabNode* TBinderView::FindFirstLeaf() const {
  return FindNode(FTopNode.get(), [](TFractalTabNode& node) { return node.IsLeaf(); });
}

// The tiling loops split what this finds and stop when it answers nil.
TFractalTabNode* TBinderView::FindFirstLeafWithMoreThanOneDocument() const {
  return FindNode(FTopNode.get(), [](TFractalTabNode& node) { return node.DocumentViewCount() > 1; });
}

int TBinderView::LeafCount() const { return CountLeaves(FTopNode.get()); }

std::vector<TFractalTabNode*> TBinderView::Leaves() const {
  std::vector<TFractalTabNode*> leaves;
  CollectLeaves(FTopNode.get(), leaves);
  return leaves;
}

void TBinderView::FreeDeadNodes() {
  // The navigation frame may have been given a page of one of these nodes by PageChanged, so it
  // lets go before they are freed.
  if (OnSetNavigationFrame) OnSetNavigationFrame(nullptr, nullptr);
  DeadNodes.clear();
}
