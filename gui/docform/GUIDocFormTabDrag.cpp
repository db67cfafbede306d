// Document-bar buttons dragged onto a document window: where a drag over a control lands (a document
// bar or the document window the control belongs to), and a button of another window dropped here,
// whose documents join the end of the top tab group's bar.
#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/panels/GUIPanel.h"
#include "platform/gui/Forms.h"

using namespace gui;

void TDocumentForm::DocFormGetDragTarget(::TObject*, TControl*& target) {
  if (!target || dynamic_cast<TXPDocBarControl*>(target)) return;
  if (auto* button = dynamic_cast<TXPDocBarButton*>(target)) {
    target = button->Bar();
    return;
  }
  if (dynamic_cast<TXPDocBarPopupPanel*>(target) && dynamic_cast<TXPDocBarControl*>(target->Parent())) {
    target = target->Parent();
    return;
  }
  // Up to a panel frame, a bar window or the top: a bar window or a panel frame stands for the
  // document window of its bar manager.
  TControl* control = target;
  while (control->Parent() && !dynamic_cast<TPanelFrame*>(control) &&
         !dynamic_cast<xpbars::TCustomdxBarControl*>(control))
    control = control->Parent();
  target = control;
  if (dynamic_cast<TDocumentForm*>(control)) return;
  if (auto* barWindow = dynamic_cast<xpbars::TCustomdxBarControl*>(control)) {
    if (TDocumentForm* form = DocumentFormOfBarManager(barWindow->BarManager())) target = form;
  } else if (auto* frame = dynamic_cast<TPanelFrame*>(control)) {
    if (xpbars::TxpDxBar* bar = frame->Bar())
      if (TDocumentForm* form = DocumentFormOfBarManager(bar->GetBarManager())) target = form;
  }
}

void TDocumentForm::DocFormDragOver(::TObject*, ::TObject* source, int, int, TDragState, bool& accept) {
  // Buttons of this window move between its own bars; only another window's come here.
  auto* button = dynamic_cast<TXPDocBarButton*>(source);
  accept = button && button->GetItemCount() > 0 && GetParentForm(button) != this;
}

void TDocumentForm::DocFormDragDrop(::TObject* sender, ::TObject* source, int x, int y) {
  bool accept = false;
  DocFormDragOver(sender, source, x, y, TDragState::dsDragMove, accept);
  if (!accept) return;
  auto* button = static_cast<TXPDocBarButton*>(source);
  TFractalTabNode* top = BinderView->TopNode();
  TXPDocBarControl* bar = top && top->IsLeaf() ? top->DocBarControl : nullptr;
  if (!bar && BinderView->ActiveNode()) bar = BinderView->ActiveNode()->DocBarControl;
  if (!bar) return;
  // At the end of the bar; the binder view shows or hides the background and focuses the group.
  BinderView->DropDocBarButton(bar, button, bar->GetButtonCount());
  SetBackgroundPanelVisibility();
  if (TFractalTabNode* active = BinderView->ActiveNode()) active->FocusCurrentDocumentView();
}
