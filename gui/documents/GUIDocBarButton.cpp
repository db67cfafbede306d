// The hover preview of the binder view's document-bar buttons.
#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/documents/XPDocBar.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Winapi.h"

using namespace gui;

namespace {

// Asks the client for the hint object afresh on each call and answers null when there is no client
// or it gives none, which is why both users test the result.
ComPtr<IDocumentPreviewHint> PreviewHint() {
  ComPtr<IDocumentPreviewHint> hint;
  if (ComPtr<IClient> client = GetClient()) client->GetDocumentPreviewHint(hint.Put());
  return hint;
}

void Deactivate(bool immediate) {
  if (ComPtr<IDocumentPreviewHint> hint = PreviewHint()) hint->DeActivate(immediate ? 1 : 0);
}

}  // namespace

void TGUIDocBarButton::MouseMove(TShiftState shift, int x, int y) {
  TXPDocBarButton::MouseMove(shift, x, y);
  const TPoint corner = ClientToScreen(TPoint{0, Height()});
  if (FHasHintPoint && corner.X == FLastHintPoint.X && corner.Y == FLastHintPoint.Y) return;
  ComPtr<IDocumentPreviewHint> hint = PreviewHint();
  if (!hint) return;
  // While the mouse is captured, moves keep coming with coordinates outside the button; the
  // preview is dropped then.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
    hint->DeActivate(0);
    return;
  }
  FHasHintPoint = true;
  FLastHintPoint = corner;
  TXPDocBarItem* item = CurrentItem();
  // The cast holds only for items whose data pointer was stored as a TViewComponent*.
  auto* view = item ? static_cast<TViewComponent*>(item->FData) : nullptr;
  if (!view || !view->Document()) {
    hint->DeActivate(0);
    return;
  }
  std::string fileName, active;
  view->Document()->GetFileName(fileName);
  hint->Get_ActivatedPath(active);
  // A preview that already shows this file is left standing rather than closed and started again.
  if (SameText(fileName, active)) return;
  hint->DeActivate(0);
  hint->ActivateDocumentPreview(fileName, corner.X, corner.Y, 0);
  FHasHintPoint = false;
}

void TGUIDocBarButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The preview closes at once, before the base class acts on the press.
  Deactivate(true);
  TXPDocBarButton::MouseDown(button, shift, x, y);
}

void TGUIDocBarButton::MouseLeave(TMessage& msg) {
  TXPDocBarButton::MouseLeave(msg);
  Deactivate(false);
}

void TGUIDocBarButton::KeyDown(WORD& key, TShiftState shift) {
  Deactivate(true);
  TXPDocBarButton::KeyDown(key, shift);
}
