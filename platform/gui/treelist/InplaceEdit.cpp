// The base of the tree list's in-place editors.
#include "platform/gui/treelist/InplaceEdit.h"

#include "platform/gui/treelist/TreeList.h"

namespace gui {

TdxInplaceEdit::TdxInplaceEdit(TComponent* owner) : TCustomControl(owner) {
  TabStop = true;
  // Null when the owner is not a tree list; the grid keys and the closing on lost focus are then
  // skipped.
  FTreeList = dynamic_cast<TdxTreeList*>(owner);
}

void TdxInplaceEdit::Prepare(const TdxInplaceEditParams& params) {
  SetEditingText(params.Text);
  if (HandleAllocated()) ClearUndo();
}

void TdxInplaceEdit::TypeFirstChar(char16_t ch) {
  if (!HandleAllocated()) return;
  SendMessage(Handle(), WM_CHAR, ch, 0);
}

bool TdxInplaceEdit::GridKeyDown(WORD& key, TShiftState shift) {
  // Only the list's current editor hands keys over, and WantsKey lets a derived editor keep one
  // first.
  if (!FTreeList || FTreeList->InplaceEditor() != this || WantsKey(key, shift)) return false;
  switch (key) {
    case VK_RETURN:
      if (shift.Contains(ssCtrl)) return false;  // Ctrl+Enter belongs to the editor
      break;
    case VK_ESCAPE:
    case VK_TAB:
      break;
    case VK_UP:
    case VK_DOWN:
      if (shift.Contains(ssAlt)) return false;
      break;
    default: return false;
  }
  FTreeList->EditorKeyDown(key, shift);
  // The list takes the key by reference and sets it to 0 when it has used it.
  return key == 0;
}

void TdxInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // A key the base class has already set to 0 does not reach the list.
  if (key) GridKeyDown(key, shift);
}

void TdxInplaceEdit::DoExit() {
  TCustomControl::DoExit();
  if (FTreeList && FTreeList->InplaceEditor() == this) FTreeList->HideEditor(true);
}

void TdxInplaceEdit::WndProc(TMessage& msg) {
  if (msg.Msg == WM_GETDLGCODE) {
    TCustomControl::WndProc(msg);
    // Added to the base's flags, so that dialog navigation leaves Tab, Enter and the arrows to the
    // editor.
    msg.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    return;
  }
  if (msg.Msg == WM_KILLFOCUS) {
    TCustomControl::WndProc(msg);
    // Focus going to a window of our own (a drop-down list) keeps the editor open.
    HWND to = reinterpret_cast<HWND>(msg.WParam);
    if (FTreeList && FTreeList->InplaceEditor() == this && to != Handle()) {
      TWinControl* target = FindControl(to);
      bool ours = false;
      // The walk up the owners also accepts a list owned by a part of this editor. A focus that
      // goes to no known control leaves ours false and closes the editor.
      for (TComponent* c = target; c; c = c->Owner()) ours = ours || c == this;
      if (!ours) FTreeList->HideEditor(true);
    }
    return;
  }
  TCustomControl::WndProc(msg);
}

}  // namespace gui
