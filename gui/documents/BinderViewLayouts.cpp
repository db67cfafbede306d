// The binder view's arrangement in the form layout, and the drag of the divider between groups.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "gui/documents/BinderView.h"
#include "gui/layout/FormLayout.h"
#include "gui/layout/OpenDocsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Controls.h"

using namespace gui;

namespace {

constexpr int kEdgeDistance = 5;  // a divider is hit within 4 pixels
// The margins are the least space a drag leaves on either side of a divider, in pixels: this one
// for the left and right groups, the next for the upper and lower ones.
constexpr int kVerticalDividerMargin = 100;
constexpr int kHorizontalDividerMargin = 50;

// A view without a document gives an empty name.
std::string FileNameOf(IServerDocument* document) {
  std::string name;
  if (document) document->GetFileName(name);
  return name;
}

}  // namespace

// ---- Layouts ------------------------------------------------------------------------------------------

void TBinderView::RememberOpenDocuments(TFormLayout& formLayout) {
  // The two trees are walked in step: each split node splits the layout entry in the same way, and
  // each group writes its views in page order, with file name, view name and state. Page order
  // matters because restoring appends the views one after the other.
  TFractalOpenDocsLayout& top = *formLayout.TopDocumentNode;
  top.Clear();
  std::function<void(TFractalTabNode&, TFractalOpenDocsLayout&)> mirror = [&](TFractalTabNode& node,
                                                                               TFractalOpenDocsLayout& layout) {
    if (!node.IsLeaf()) {
      // The names cross over on purpose: the node's eVertical stacks its groups one above the
      // other, which the layout calls eSTHorizontal. RestoreOpenDocuments applies the reverse
      // mapping, so the two must be changed together.
      layout.Split(node.SplitPos, node.SplitAxis == TFractalTabSplitAxis::eVertical ? eSTHorizontal : eSTVertical);
      mirror(*node.Node1, *layout.SubNode1);
      mirror(*node.Node2, *layout.SubNode2);
      return;
    }
    for (int i = 0; i < node.DocumentViewCount(); ++i) {
      TViewComponent* view = node.GetDocumentView(i);
      std::string state;
      // A view without a server view is still recorded, with an empty state.
      if (IServerView* serverView = view->ServerView()) serverView->GetViewState(state);
      layout.AddDocument(FileNameOf(view->Document()), view->ViewName(), state);
    }
  };
  mirror(*FTopNode, top);
  TViewComponent* current = CurrentDocumentView();
  // The form layout's own entry is the one the layout file keeps.
  formLayout.ActiveDocument = current ? FileNameOf(current->Document()) : std::string();
  formLayout.TopDocumentNode->ActiveDocument = formLayout.ActiveDocument;
}

void TBinderView::RestoreOpenDocuments(TFormLayout& formLayout) {
  // Rebuilds the groups and puts the views into them, but leaves their saved states alone;
  // RestoreOpenDocumentsState applies those and needs the tree built here.
  Updating(true, [&] {
    std::function<void(TFractalTabNode&, TFractalOpenDocsLayout&)> rebuild = [&](TFractalTabNode& node,
                                                                                  TFractalOpenDocsLayout& layout) {
      if (!layout.IsLeaf()) {
        // A node that is already split keeps its children and only takes over the saved position
        // and axis.
        if (node.IsLeaf()) {
          node.SplitIntoChildren();
          // Splitting hands this node's controls and pages to Node1, so the active group has to
          // move there too; otherwise FActiveNode would point at a node that is no longer a group.
          if (FActiveNode == &node) FActiveNode = node.Node1.get();
        }
        node.SplitPos = layout.SplitPosition;
        node.SplitAxis = layout.SplitType == eSTHorizontal ? TFractalTabSplitAxis::eVertical
                                                            : TFractalTabSplitAxis::eHorizontal;
        // Must follow the position and axis, which it uses, and come before the recursion: the
        // children's rectangles are set here, and their own layout starts from them.
        node.LayOut(node.Rect);
        rebuild(*node.Node1, *layout.SubNode1);
        rebuild(*node.Node2, *layout.SubNode2);
        return;
      }
      for (int i = 0; i < layout.OpenDocumentCount(); ++i) {
        TViewComponent* view = layout.GetOpenDocumentViewPtr(i);
        // An entry whose view could not be supplied is skipped; the others keep their order.
        if (!view) continue;
        // Documents holds a view only once, even if it was already listed before the restore.
        if (std::find(Documents.begin(), Documents.end(), view) == Documents.end()) Documents.push_back(view);
        // Appended without being made current and without zooming. The first view of an empty
        // group still becomes its current one, because AddView does not leave a group with pages
        // but no active page.
        node.AddView(view, -1, false, false);
        AddToViewStack(view);
      }
    };
    rebuild(*FTopNode, *formLayout.TopDocumentNode);
  });
}

void TBinderView::RestoreOpenDocumentsState(TFormLayout& formLayout) {
  std::function<void(TFractalTabNode&, TFractalOpenDocsLayout&)> walk = [&](TFractalTabNode& node,
                                                                             TFractalOpenDocsLayout& layout) {
    if (!layout.IsLeaf()) {
      // Where the groups no longer have the shape of the saved layout, that branch is left out, as
      // there would be no matching children to descend into.
      if (node.IsLeaf()) return;
      walk(*node.Node1, *layout.SubNode1);
      walk(*node.Node2, *layout.SubNode2);
      return;
    }
    if (!node.IsLeaf()) return;
    for (int i = 0; i < layout.OpenDocumentCount(); ++i) {
      TViewComponent* view = layout.GetOpenDocumentViewPtr(i);
      if (!view) continue;
      // While the binder view is hidden its groups have no real size yet, so the remembered
      // visible size is used instead.
      int width = VisibleWidth, height = VisibleHeight;
      if (Visible()) {
        node.LayOut(node.Rect);
        width = node.BinderViewControl->ClientWidth();
        height = node.BinderViewControl->ClientHeight();
      }
      // The view gets its window and size before its state, so that the state is applied at the
      // size the view will have.
      view->HandleNeeded();
      view->SetBounds(0, 0, width, height);
      if (IServerView* serverView = view->ServerView()) serverView->SetViewState(layout.GetOpenDocumentViewState(i));
    }
  };
  walk(*FTopNode, *formLayout.TopDocumentNode);
}

// ---- The divider drag -----------------------------------------------------------------------------------

TFractalTabNode* TBinderView::FindNodeByEdge(int x, int y, bool& verticalDivider) const {
  // Parents are tested before their children, so a line shared by several nodes goes to the
  // outermost one. With a right-hand group split into upper and lower halves, the left edge of
  // both halves finds the right-hand node, and the drag moves the divider of the whole tree, not
  // the one between the halves.
  std::function<TFractalTabNode*(TFractalTabNode*)> search = [&](TFractalTabNode* node) -> TFractalTabNode* {
    if (!node) return nullptr;
    const TRect& r = node->Rect;
    // With an edge at 198, positions 194 to 202 count as a hit.
    const bool topBottom = x >= r.Left && x <= r.Right &&
                           (std::abs(y - r.Top) < kEdgeDistance || std::abs(y - r.Bottom) < kEdgeDistance);
    const bool leftRight = y >= r.Top && y <= r.Bottom &&
                           (std::abs(x - r.Left) < kEdgeDistance || std::abs(x - r.Right) < kEdgeDistance);
    if (topBottom || leftRight) {
      // In a corner both tests are true, and the top or bottom edge wins.
      verticalDivider = !topBottom;
      return node;
    }
    if (node->IsLeaf()) return nullptr;
    if (TFractalTabNode* found = search(node->Node1.get())) return found;
    return search(node->Node2.get());
  };
  TFractalTabNode* hit = search(FTopNode.get());
  // The edge of the root is the border of the binder view itself, with no divider to drag.
  return hit == FTopNode.get() ? nullptr : hit;
}

// Both the old position and the result are measured from the parent's left or top edge. For a
// vertical divider at 200 in a parent 500 wide, a delta of -150 gives 50, raised to 100, and a
// delta of 250 gives 450, lowered to 400.
int TBinderView::LimitedSplitPos(const TFractalTabNode& parent, bool verticalDivider, int delta) {
  const int extent = verticalDivider ? parent.Rect.Width() : parent.Rect.Height();
  const int margin = verticalDivider ? kVerticalDividerMargin : kHorizontalDividerMargin;
  int position = parent.SplitPos + delta;
  position = std::max(position, margin);
  position = std::min(position, extent - margin);
  return position;
}

// Lives from mouse press to release and holds the split node by reference, so it must go before
// that node does; Collapse resets it for this reason.
TFractalTabResizer::TFractalTabResizer(TBinderView& binderView, TFractalTabNode& node, bool draggingAxis,
                                       TPoint start)
    : BinderView(binderView), Node(node), DraggingAxis(draggingAxis), StartPos(start), PreviousPos(start) {
  const TRect& r = node.Rect;
  ClipRect = r;
  if (draggingAxis) {
    // Only the direction of the drag is narrowed, by the same margins that LimitedSplitPos uses.
    ClipRect.Left += kVerticalDividerMargin;
    ClipRect.Right -= kVerticalDividerMargin;
    // A band three pixels wide around the divider: with the left edge at 0 and a position of 200
    // it covers 199 up to, but not including, 202.
    SpliterRect = TRect{r.Left + node.SplitPos - 1, r.Top, r.Left + node.SplitPos + 2, r.Bottom};
  } else {
    ClipRect.Top += kHorizontalDividerMargin;
    ClipRect.Bottom -= kHorizontalDividerMargin;
    SpliterRect = TRect{r.Left, r.Top + node.SplitPos - 1, r.Right, r.Top + node.SplitPos + 2};
  }
  // With the mouse captured, moves and the release still reach the binder view when the cursor is
  // over a document or outside the window.
  SetCaptureControl(&binderView);
}

TFractalTabResizer::~TFractalTabResizer() {
  // Released only if the binder view still holds it, so a capture that another control has taken
  // since is left alone.
  if (GetCaptureControl() == &BinderView) SetCaptureControl(nullptr);
}

TPoint TFractalTabResizer::Clipped(TPoint point) const {
  // A rectangle narrower than its margins holds the cursor at its lower bound.
  point.X = std::max(ClipRect.Left, std::min(point.X, std::max(ClipRect.Left, ClipRect.Right)));
  point.Y = std::max(ClipRect.Top, std::min(point.Y, std::max(ClipRect.Top, ClipRect.Bottom)));
  return point;
}

void TFractalTabResizer::MoveTo(TPoint point) {
  // The clipped point is also the one remembered, so the band waits at the limit. With a limit of
  // 400, going from 390 to 450 shifts it by 10, and going on to 500 shifts it by 0.
  point = Clipped(point);
  if (DraggingAxis)
    SpliterRect.Offset(point.X - PreviousPos.X, 0);
  else
    SpliterRect.Offset(0, point.Y - PreviousPos.Y);
  PreviousPos = point;
}

int TFractalTabResizer::ReleasedSplitPos(TPoint point) const {
  point = Clipped(point);
  // The distance from the press is used, not the cursor position, because the press may be up to 4
  // pixels off the edge and the divider would otherwise jump. Pressed at 203 with the divider at
  // 200 and released at 230, it ends at 227.
  const int delta = DraggingAxis ? point.X - StartPos.X : point.Y - StartPos.Y;
  return TBinderView::LimitedSplitPos(Node, DraggingAxis, delta);
}

void TBinderView::MouseMove(TShiftState shift, int x, int y) {
  TXPExtPanel::MouseMove(shift, x, y);
  // During a drag only the resizer's band moves; the groups are laid out again on release.
  if (FTabResizer) {
    FTabResizer->MoveTo(TPoint{x, y});
    return;
  }
  bool vertical = false;
  TFractalTabNode* hit = FindNodeByEdge(x, y, vertical);
  // The horizontal split cursor belongs to the vertical divider, which moves left and right.
  SetCursor(!hit ? crDefault : vertical ? crHSplit : crVSplit);
}

void TBinderView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPExtPanel::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || FTabResizer) return;
  bool vertical = false;
  TFractalTabNode* hit = FindNodeByEdge(x, y, vertical);
  // The divider belongs to the parent of the node that was hit: its SplitPos separates that node
  // from its sibling.
  if (!hit || !hit->ParentNode) return;
  FTabResizer = std::make_unique<TFractalTabResizer>(*this, *hit->ParentNode, vertical, TPoint{x, y});
}

void TBinderView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TXPExtPanel::MouseUp(button, shift, x, y);
  if (!FTabResizer || button != TMouseButton::mbLeft) return;
  // Taken out of the member first, so that from here on MouseMove no longer finds a drag in
  // progress.
  std::unique_ptr<TFractalTabResizer> resizer = std::move(FTabResizer);
  TFractalTabNode& node = resizer->Node;
  node.SplitPos = resizer->ReleasedSplitPos(TPoint{x, y});
  // Gives up the mouse capture before the layout. The node reference stays valid, since it refers
  // to the tree and not to the resizer.
  resizer.reset();
  node.LayOut(node.Rect);
}
