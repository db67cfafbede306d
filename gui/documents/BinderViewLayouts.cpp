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
constexpr int kVerticalDividerMargin = 100;
constexpr int kHorizontalDividerMargin = 50;

std::string FileNameOf(IServerDocument* document) {
  std::string name;
  if (document) document->GetFileName(name);
  return name;
}

}  // namespace

// ---- Layouts ------------------------------------------------------------------------------------------

void TBinderView::RememberOpenDocuments(TFormLayout& formLayout) {
  TFractalOpenDocsLayout& top = *formLayout.TopDocumentNode;
  top.Clear();
  std::function<void(TFractalTabNode&, TFractalOpenDocsLayout&)> mirror = [&](TFractalTabNode& node,
                                                                               TFractalOpenDocsLayout& layout) {
    if (!node.IsLeaf()) {
      layout.Split(node.SplitPos, node.SplitAxis == TFractalTabSplitAxis::eVertical ? eSTHorizontal : eSTVertical);
      mirror(*node.Node1, *layout.SubNode1);
      mirror(*node.Node2, *layout.SubNode2);
      return;
    }
    for (int i = 0; i < node.DocumentViewCount(); ++i) {
      TViewComponent* view = node.GetDocumentView(i);
      std::string state;
      if (IServerView* serverView = view->ServerView()) serverView->GetViewState(state);
      layout.AddDocument(FileNameOf(view->Document()), view->ViewName(), state);
    }
  };
  mirror(*FTopNode, top);
  TViewComponent* current = CurrentDocumentView();
  formLayout.TopDocumentNode->ActiveDocument = current ? FileNameOf(current->Document()) : std::string();
}

void TBinderView::RestoreOpenDocuments(TFormLayout& formLayout) {
  Updating(true, [&] {
    std::function<void(TFractalTabNode&, TFractalOpenDocsLayout&)> rebuild = [&](TFractalTabNode& node,
                                                                                  TFractalOpenDocsLayout& layout) {
      if (!layout.IsLeaf()) {
        if (node.IsLeaf()) {
          node.SplitIntoChildren();
          if (FActiveNode == &node) FActiveNode = node.Node1.get();
        }
        node.SplitPos = layout.SplitPosition;
        node.SplitAxis = layout.SplitType == eSTHorizontal ? TFractalTabSplitAxis::eVertical
                                                            : TFractalTabSplitAxis::eHorizontal;
        node.LayOut(node.Rect);
        rebuild(*node.Node1, *layout.SubNode1);
        rebuild(*node.Node2, *layout.SubNode2);
        return;
      }
      for (int i = 0; i < layout.OpenDocumentCount(); ++i) {
        TViewComponent* view = layout.GetOpenDocumentViewPtr(i);
        if (!view) continue;
        if (std::find(Documents.begin(), Documents.end(), view) == Documents.end()) Documents.push_back(view);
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
      if (node.IsLeaf()) return;
      walk(*node.Node1, *layout.SubNode1);
      walk(*node.Node2, *layout.SubNode2);
      return;
    }
    if (!node.IsLeaf()) return;
    for (int i = 0; i < layout.OpenDocumentCount(); ++i) {
      TViewComponent* view = layout.GetOpenDocumentViewPtr(i);
      if (!view) continue;
      int width = VisibleWidth, height = VisibleHeight;
      if (Visible()) {
        node.LayOut(node.Rect);
        width = node.BinderViewControl->ClientWidth();
        height = node.BinderViewControl->ClientHeight();
      }
      view->HandleNeeded();
      view->SetBounds(0, 0, width, height);
      if (IServerView* serverView = view->ServerView()) serverView->SetViewState(layout.GetOpenDocumentViewState(i));
    }
  };
  walk(*FTopNode, *formLayout.TopDocumentNode);
}

// ---- The divider drag -----------------------------------------------------------------------------------

TFractalTabNode* TBinderView::FindNodeByEdge(int x, int y, bool& verticalDivider) const {
  std::function<TFractalTabNode*(TFractalTabNode*)> search = [&](TFractalTabNode* node) -> TFractalTabNode* {
    if (!node) return nullptr;
    const TRect& r = node->Rect;
    const bool topBottom = x >= r.Left && x <= r.Right &&
                           (std::abs(y - r.Top) < kEdgeDistance || std::abs(y - r.Bottom) < kEdgeDistance);
    const bool leftRight = y >= r.Top && y <= r.Bottom &&
                           (std::abs(x - r.Left) < kEdgeDistance || std::abs(x - r.Right) < kEdgeDistance);
    if (topBottom || leftRight) {
      verticalDivider = !topBottom;
      return node;
    }
    if (node->IsLeaf()) return nullptr;
    if (TFractalTabNode* found = search(node->Node1.get())) return found;
    return search(node->Node2.get());
  };
  TFractalTabNode* hit = search(FTopNode.get());
  return hit == FTopNode.get() ? nullptr : hit;
}

int TBinderView::LimitedSplitPos(const TFractalTabNode& parent, bool verticalDivider, int delta) {
  const int extent = verticalDivider ? parent.Rect.Width() : parent.Rect.Height();
  const int margin = verticalDivider ? kVerticalDividerMargin : kHorizontalDividerMargin;
  int position = parent.SplitPos + delta;
  position = std::max(position, margin);
  position = std::min(position, extent - margin);
  return position;
}

void TBinderView::MouseMove(TShiftState shift, int x, int y) {
  TXPExtPanel::MouseMove(shift, x, y);
  if (FResizeNode) {
    // The tracked position stays within the parent less its margins.
    return;
  }
  bool vertical = false;
  TFractalTabNode* hit = FindNodeByEdge(x, y, vertical);
  SetCursor(!hit ? crDefault : vertical ? crHSplit : crVSplit);
}

void TBinderView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPExtPanel::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || FResizeNode) return;
  bool vertical = false;
  TFractalTabNode* hit = FindNodeByEdge(x, y, vertical);
  if (!hit || !hit->ParentNode) return;
  FResizeNode = hit->ParentNode;
  FResizeVertical = vertical;
  FResizeStart = TPoint{x, y};
  SetCaptureControl(this);
}

void TBinderView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TXPExtPanel::MouseUp(button, shift, x, y);
  if (!FResizeNode || button != TMouseButton::mbLeft) return;
  TFractalTabNode* node = FResizeNode;
  FResizeNode = nullptr;
  SetCaptureControl(nullptr);
  const int delta = FResizeVertical ? x - FResizeStart.X : y - FResizeStart.Y;
  node->SplitPos = LimitedSplitPos(*node, FResizeVertical, delta);
  node->LayOut(node->Rect);
}
