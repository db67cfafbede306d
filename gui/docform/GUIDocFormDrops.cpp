// Where a dragged panel section would land in the document window: on one of its panel sections
// (found from the control under the pointer), on the dock zone along an edge of its client area,
// or nowhere; whether the dragged panels may dock at a site; and, for a document view dragged
// between windows, whether the control under the pointer belongs to this window. The drops
// themselves: GUIDocFormDropNodes.cpp.
#include <cstdlib>

#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPDockControls.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"

using namespace gui;

namespace {

// Dock zones reach this far into the client area from each edge.
constexpr int kDockZoneDepth = 100;

// The control's parent, or for a control without parent the control owning its parent window.
TControl* OuterControl(TControl* control) {
  if (TWinControl* parent = control->Parent()) return parent;
  if (auto* win = dynamic_cast<TWinControl*>(control))
    if (HWND owner = win->ParentWindow()) return FindControl(owner);
  return nullptr;
}

TRect ScreenRectOf(TControl* control, const TRect& clientRect) {
  const TPoint topLeft = control->ClientToScreen(clientRect.TopLeft());
  return Bounds(topLeft.X, topLeft.Y, clientRect.Width(), clientRect.Height());
}

}  // namespace

TPanelFrameSection* TDocumentForm::AnalysePanelViewDropControl(TControl* control, TSectionNode*) {
  TPanelFrameSection* section = nullptr;
  for (TControl* c = control; c; c = OuterControl(c)) {
    if (dynamic_cast<TBinderView*>(c)) return nullptr;
    if ((section = dynamic_cast<TPanelFrameSection*>(c))) break;
    if (auto* frame = dynamic_cast<TPanelFrame*>(c)) {
      section = frame->GetFirstSection();
      break;
    }
  }
  if (!section) return nullptr;
  // Only a section of a frame whose bar is one of this window's own bar manager.
  for (TPanelFrame* frame : FFrames)
    if (frame->OwnsSection(section->GetSectionNode()))
      return frame->Bar() && frame->Bar()->GetBarManager() == FxpBarManager ? section : nullptr;
  return nullptr;
}

bool TDocumentForm::AnalysePanelViewDropPoint(TControl*, TSectionNode* source, int32_t& dockStyle, TRect& dockRect,
                                              TPoint point) {
  dockStyle = eDSNone;
  // The area between the four dock controls of the own bar manager.
  xpbars::TdxBars* bars = FxpBarManager ? FxpBarManager->Bars() : nullptr;
  auto dock = [bars](TxpBarDockingStyle side) { return bars ? bars->GetDockControl(side) : nullptr; };
  const TRect client = ScreenRectOf(this, ClientRect());
  TRect inner{0, 0, ClientWidth(), ClientHeight()};
  if (xpbars::TdxDockControl* left = dock(dsLeft)) inner.Left = left->BoundsRect().Right;
  if (xpbars::TdxDockControl* top = dock(dsTop)) inner.Top = top->BoundsRect().Bottom;
  if (xpbars::TdxDockControl* right = dock(dsRight)) inner.Right = right->BoundsRect().Left;
  if (xpbars::TdxDockControl* bottom = dock(dsBottom)) inner.Bottom = bottom->BoundsRect().Top;
  const TPoint innerTopLeft = ClientToScreen(inner.TopLeft());
  dockRect = Bounds(innerTopLeft.X, innerTopLeft.Y, inner.Width(), inner.Height());
  if (!client.Contains(point)) return false;

  // A side takes the drop unless a visible frame docked there holds other panels than the dragged
  // ones; sides are tried top, bottom, left, right.
  struct TSide {
    TDockSite site;
    int distance;
  };
  const TSide sides[] = {
      {eDSTop, std::abs(point.Y - client.Top)},
      {eDSBottom, std::abs(point.Y - client.Bottom)},
      {eDSLeft, std::abs(point.X - client.Left)},
      {eDSRight, std::abs(point.X - client.Right)},
  };
  TPanelFrame* docked = nullptr;
  bool found = false;
  for (const TSide& side : sides) {
    TPanelFrame* frame = DockedFrame(DockSiteToDockingStyle(side.site), true, false);
    if ((frame && !frame->OwnsSection(source)) || side.distance >= kDockZoneDepth) continue;
    dockStyle = side.site;
    docked = frame;
    found = true;
    break;
  }
  if (!found) return false;
  switch (dockStyle) {
    case eDSTop: dockRect.Bottom = dockRect.Top; break;
    case eDSBottom: dockRect.Top = dockRect.Bottom; break;
    case eDSLeft: dockRect.Right = dockRect.Left; break;
    default: dockRect.Left = dockRect.Right; break;
  }
  if (!docked) {
    if (dockStyle == eDSTop || dockStyle == eDSBottom) {
      dockRect.Left = client.Left;
      dockRect.Right = client.Right;
    }
  } else {
    // The dragged panels' own frame is docked there: the zone is that frame.
    dockRect = docked->BoundsRect();
    if (xpbars::TdxDockControl* holder = docked->DockControl()) dockRect = ScreenRectOf(holder, dockRect);
  }
  return true;
}

bool TDocumentForm::CanDropSection(TSectionNode* frameSection, int32_t dockSite) {
  TPanelFrameSection* first = frameSection ? frameSection->GetFirstSection() : nullptr;
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  TViewComponent* view = nullptr;
  if (!first || !manager || Failed(manager->FindViewInAnyForm(first->CurrentPageName(), view))) return false;
  return CanDockView(view, dockSite);
}

bool TDocumentForm::FrameIsMine(TSectionNode* node) {
  if (!node) return false;
  for (TPanelFrame* frame : FFrames)
    if (frame->OwnsSection(node)) return true;
  return false;
}

void TDocumentForm::AnalyseEditorViewDrop(TControl* dropTarget, bool& canDrop, bool& isThisDocForm) {
  canDrop = isThisDocForm = false;
  TControl* control = dropTarget;
  while (control && control->Parent() && !dynamic_cast<TBinderView*>(control) && !dynamic_cast<TPanelFrame*>(control))
    control = control->Parent();
  if (!control) return;
  if (control == this) {
    canDrop = isThisDocForm = true;
    return;
  }
  if (auto* binder = dynamic_cast<TBinderView*>(control)) {
    // Documents are dropped onto this window's tab groups by the binder view itself.
    isThisDocForm = binder == BinderView;
    return;
  }
  if (auto* barWindow = dynamic_cast<xpbars::TCustomdxBarControl*>(control))
    isThisDocForm = barWindow->BarManager() == FxpBarManager;
  else if (auto* dock = dynamic_cast<xpbars::TdxDockControl*>(control))
    isThisDocForm = dock->BarManager() == FxpBarManager;
  else if (auto* frame = dynamic_cast<TPanelFrame*>(control))
    isThisDocForm = frame->Bar() && frame->Bar()->GetBarManager() == FxpBarManager;
  canDrop = isThisDocForm;
}
