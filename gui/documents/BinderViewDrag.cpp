// Document-bar buttons dragged within a binder view, to another window's binder view, or out of
// every window.
#include <algorithm>

#include "catalog/GUIIconLibrary.h"
#include "gui/ClientCapabilities.h"
#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/panels/GUIViewComponent.h"

using namespace gui;

namespace {

// The binder view holding the bar; nil for a bar of no tab group.
TBinderView* BinderViewOfBar(const TXPDocBarControl* bar) {
  // A tab group's bar has the group's page control as its parent, so the cast fails for a bar
  // hosted elsewhere and the result is nil, as it is for a nil bar.
  auto* control = bar ? dynamic_cast<TBinderViewControl*>(bar->Parent()) : nullptr;
  return control ? control->BinderView : nullptr;
}

}  // namespace

std::vector<TViewComponent*> TBinderView::ViewsOf(const TXPDocBarButton* button) {
  std::vector<TViewComponent*> views;
  // A nil button gives an empty list, and items without a view are skipped, so the result can be
  // shorter than the item count.
  for (int i = 0; button && i < button->GetItemCount(); ++i)
    if (auto* view = static_cast<TViewComponent*>(button->GetItem(i)->FData)) views.push_back(view);
  return views;
}

bool TBinderView::MultipleWindowsAllowed() const {
  return MayOpenMoreWindows ? MayOpenMoreWindows() : SupportsMultipleDocForms();
}

TFractalTabNode* TBinderView::FindNodeByDocBar(const TXPDocBarControl* bar) const {
  for (TFractalTabNode* leaf : Leaves())
    if (leaf->DocBarControl == bar) return leaf;
  return nullptr;
}

bool TBinderView::AcceptsDocBarDrop(TXPDocBarControl* target, TXPDocBarButton* source, int dropIndex) const {
  if (!target || !source || source->GetItemCount() == 0) return false;
  if (source->Bar() == target) {
    // Onto the gap right before or after itself: the button would stay where it is.
    const int own = target->IndexOfButton(source);
    // With the button at index 2, gaps 2 and 3 are refused, while 1 and 4 are real moves.
    return dropIndex != own && dropIndex != own + 1;
  }
  // A source bar outside every binder view gives nil here, so it passes only when more windows are
  // allowed.
  return BinderViewOfBar(source->Bar()) == this || MultipleWindowsAllowed();
}

void TBinderView::DropDocBarButton(TXPDocBarControl* target, TXPDocBarButton* source, int dropIndex) {
  if (!AcceptsDocBarDrop(target, source, dropIndex)) return;
  TBinderView* from = BinderViewOfBar(source->Bar());
  // Such a bar can pass the check above, but there is no binder view to take the views from.
  if (!from) return;
  const int insertIndex = target->ItemIndexForDropLine(dropIndex, source);
  // Position and views are read before the removals below; the button is not used after this.
  const std::vector<TViewComponent*> views = ViewsOf(source);
  TFractalTabNode* group = nullptr;
  // Both updates nest on the same object when the bar belongs to this binder view. Only the inner
  // one asks for the focus.
  from->Updating(false, [&] {
    Updating(true, [&] {
      for (TViewComponent* view : views) {
        from->RemoveDocumentView(view);
        if (from != this && from->OnDocumentLeaves) from->OnDocumentLeaves(view->Document());
      }
      // A group that emptied has collapsed: the bar now belongs to its parent.
      group = FindNodeByDocBar(target);
      if (!group) group = FindFirstLeaf();
      // Removals may have shortened the group: index 5 with 3 views left becomes 3, the end.
      int index = std::min(insertIndex, group->DocumentViewCount());
      for (size_t i = 0; i < views.size(); ++i) {
        if (std::find(Documents.begin(), Documents.end(), views[i]) == Documents.end()) Documents.push_back(views[i]);
        // Three views dropped at index 2 land at 2, 3 and 4, and only the last becomes active.
        group->AddView(views[i], index++, i + 1 == views.size(), false);
        if (from != this && OnDocumentArrives) OnDocumentArrives(views[i]->Document());
      }
      SetActiveNode(group);
    });
  });
  // Collapsed nodes are freed only once both updates have ended.
  from->FreeDeadNodes();
  if (from != this) FreeDeadNodes();
  if (from->OnUpdateBackground) from->OnUpdateBackground();
  if (OnUpdateBackground) OnUpdateBackground();
  if (FActiveNode) FActiveNode->FocusCurrentDocumentView();
}

bool TBinderView::DropDocBarButtonNowhere(TXPDocBarButton* source, TPoint screen) {
  if (!source || source->GetItemCount() == 0 || !MultipleWindowsAllowed() || !OnNewWindowForViews) return false;
  return OnNewWindowForViews(ViewsOf(source), screen);
}
